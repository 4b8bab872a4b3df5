import { describe, expect, it } from 'vitest';
import { unite, wholePixels } from './canvasParts';
import { opaqueBounds } from './dragSnapshot';

describe('the part of a still picture that is pasted on every frame', () => {
  /** A 5 x 4 picture whose alpha is set at the given pixels. */
  const picture = (...pixels: Array<[number, number]>) => {
    const rgba = new Uint8ClampedArray(5 * 4 * 4);
    for (const [x, y] of pixels) rgba[(y * 5 + x) * 4 + 3] = 1;
    return rgba;
  };
  it.each([
    ['nothing drawn', picture(), null],
    ['one pixel', picture([2, 1]), { x: 2, y: 1, width: 1, height: 1 }],
    ['pixels far apart', picture([4, 0], [0, 3]), { x: 0, y: 0, width: 5, height: 4 }],
    ['a row with a gap', picture([1, 2], [3, 2]), { x: 1, y: 2, width: 3, height: 1 }],
  ])('%s', (_, rgba, expected) => {
    expect(opaqueBounds(rgba, 5, 4)).toEqual(expected);
  });
});

describe('the part of the canvas a frame of a drag draws again', () => {
  const nothing = { x: 0, y: 0, width: 0, height: 0 };
  it.each([
    ['rounded outwards by the margin', { x: 10.4, y: 20.6, width: 5.2, height: 1 }, 2, { x: 8, y: 18, width: 10, height: 6 }],
    ['cut to the canvas', { x: -5, y: 95, width: 20, height: 20 }, 0, { x: 0, y: 95, width: 15, height: 5 }],
    ['wholly off the canvas', { x: 120, y: 10, width: 5, height: 5 }, 2, nothing],
    ['nothing stays nothing', nothing, 2, nothing],
  ])('%s', (_, box, pad, expected) => {
    expect(wholePixels(box, pad, 100, 100)).toEqual(expected);
  });

  it('unites two places, and a place with nothing is the place itself', () => {
    const a = { x: 0, y: 10, width: 5, height: 5 };
    expect(unite(a, { x: 20, y: 0, width: 5, height: 5 })).toEqual({ x: 0, y: 0, width: 25, height: 15 });
    expect(unite(nothing, a)).toBe(a);
    expect(unite(a, nothing)).toBe(a);
  });
});
