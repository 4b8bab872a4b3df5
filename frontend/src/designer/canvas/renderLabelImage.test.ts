import { describe, expect, it } from 'vitest';
import { pictureGeometry } from './renderLabelImage';

const MM = 3.779528;
const canvasOf = (w: number, h: number) => ({ width: w * MM, height: h * MM });

describe('the size of a picture of the label', () => {
  it.each([
    [60, 30, 203, 480, 240],
    [60, 30, 300, 709, 354],
    [60, 30, 600, 1417, 709],
    [100, 150, 600, 2362, 3543],
    [50.8, 25.4, 203, 406, 203],
  ])('%s x %s mm at %s dpi is round(mm / 25.4 x dpi): %s x %s', (w, h, dpi, pw, ph) => {
    const g = pictureGeometry(canvasOf(w, h), { width: w, height: h }, { dpi });
    expect([g.width, g.height]).toEqual([pw, ph]);
    expect(g.pixelRatio).toBe(dpi / 96);
  });

  it('a 200 px wide thumbnail of a 60 x 30 mm label is 200 x 100', () => {
    const canvas = canvasOf(60, 30);
    const g = pictureGeometry(canvas, { width: 60, height: 30 }, { pixelRatio: 200 / canvas.width, minimumArea: true });
    expect([g.width, g.height]).toEqual([200, 100]);
  });

  it('raises each side to 1 pixel only when asked, and refuses a resolution that is not a positive number', () => {
    const tiny = { width: 0.1, height: 0.1 };
    expect(pictureGeometry(tiny, tiny, { pixelRatio: 1 })).toMatchObject({ width: 0, height: 0 });
    expect(pictureGeometry(tiny, tiny, { pixelRatio: 1, minimumArea: true })).toMatchObject({ width: 1, height: 1 });
    for (const dpi of [0, -300, Number.NaN]) expect(() => pictureGeometry(tiny, tiny, { dpi })).toThrow(/resolution/);
    expect(() => pictureGeometry(tiny, tiny, { pixelRatio: Infinity })).toThrow(/pixel ratio/);
  });
});
