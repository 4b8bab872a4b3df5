import { describe, expect, it } from 'vitest';
import { getShapeDefaults } from '../model';
import type { ShapeOf } from '../types';
import { qrDotsFit, qrDotsRaster } from './qrDots';
import { encodeQr } from './qrSymbol';

const qr = (fields: Partial<ShapeOf<'qrcode'>> = {}) =>
  ({ ...getShapeDefaults('qrcode'), text: 'HELLO', level: 'M', width: 40, height: 40, stroke: '#112233', ...fields }) as ShapeOf<'qrcode'>;

/** A raster whose context notes the rectangles painted, one pixel a dot. */
function recordingRaster() {
  const painted: Array<{ x: number; y: number; w: number; h: number; colour: string }> = [];
  const context = {
    fillStyle: '',
    fillRect(x: number, y: number, w: number, h: number) {
      painted.push({ x, y, w, h, colour: context.fillStyle });
    },
  };
  const raster = { width: 0, height: 0, getContext: () => context as unknown as CanvasRenderingContext2D };
  const dots = () => {
    const grid = Array.from({ length: raster.height }, () => Array<boolean>(raster.width).fill(false));
    for (const r of painted) for (let y = r.y; y < r.y + r.h; y++) for (let x = r.x; x < r.x + r.w; x++) grid[y]![x] = true;
    return grid;
  };
  return { raster, painted, dots };
}

// 'HELLO' is a symbol of 21 modules at every level. 40 canvas pixels are 84.6 dots at 203 dpi, 125 at
// 300 and 250 at 600.
describe('a QR code on whole dots', () => {
  it.each([
    ['40 x 40 at 203 dpi', { width: 40, height: 40 }, 203, 4],
    ['40 x 40 at 300 dpi', { width: 40, height: 40 }, 300, 5],
    ['40 x 40 at 600 dpi', { width: 40, height: 40 }, 600, 11],
    ['a box wider than high takes its height', { width: 80, height: 40 }, 203, 4],
    ['a box of exactly 21 dots', { width: 21 * (96 / 203), height: 21 * (96 / 203) }, 203, 1],
    ['a box a hair under that', { width: 20.9 * (96 / 203), height: 40 }, 203, 0],
  ] as const)('%s gets the most whole dots a module that fit', (_name, box, dpi, dotsPerModule) => {
    expect(qrDotsFit(qr(box), dpi / 96)).toEqual({ modules: 21, dotsPerModule });
  });

  it('paints each dark module as a square of the same dots, in the stroke colour, the light ones clear', () => {
    const shape = qr();
    const { raster, painted, dots } = recordingRaster();
    expect(qrDotsRaster(shape, 203 / 96, () => raster)).toBe(raster);
    expect([raster.width, raster.height]).toEqual([84, 84]);
    expect(new Set(painted.map((r) => r.colour))).toEqual(new Set(['#112233']));
    const matrix = encodeQr(shape.text, shape.level);
    const grid = dots();
    for (let y = 0; y < 84; y++) for (let x = 0; x < 84; x++) expect(grid[y]![x]).toBe(matrix.isDark(Math.floor(y / 4), Math.floor(x / 4)));
  });

  it.each([
    ['no text', { text: '' }],
    ['a box too small for a dot a module', { width: 9, height: 9 }],
  ])('has no dots for %s: the symbol is drawn as a picture over the box instead', (_name, fields) => {
    const { raster } = recordingRaster();
    expect(qrDotsRaster(qr(fields), 203 / 96, () => raster)).toBeNull();
  });
});
