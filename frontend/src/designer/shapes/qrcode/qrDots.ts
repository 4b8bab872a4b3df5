// A QR code as a printer at a resolution prints it: every module a square of the same whole number of
// dots, the symbol centred in its box. A symbol stretched over its box instead puts its module edges
// between dots, and the printer's threshold makes modules of 4 and 5 dots side by side, which scanners
// misread. The canvas shows these dots for the print dialog's resolution, and every picture of the label
// at a resolution draws them dot for dot.

import type { ShapeOf } from '../types';
import { encodeQr, type QrMatrix } from './qrSymbol';

type QrFields = Pick<ShapeOf<'qrcode'>, 'text' | 'level' | 'stroke' | 'width' | 'height'>;

/** Below this many dots per module a scanner may not read a QR code: print and export ask first. */
export const QR_WARN_BELOW_DOTS_PER_MODULE = 2;

export interface QrDotsFit {
  /** Modules on a side of the symbol. */
  modules: number;
  /** Dots on a side of a module: the most that fit the box's shorter side; 0 when not even one does. */
  dotsPerModule: number;
}

/** How the shape's symbol fits its box at `dotsPerPixel` dots per canvas pixel. Fails where the encoding fails. */
export function qrDotsFit(shape: QrFields, dotsPerPixel: number, matrix: QrMatrix = encodeQr(shape.text, shape.level)): QrDotsFit {
  const side = Math.min(Number(shape.width) || 0, Number(shape.height) || 0) * dotsPerPixel;
  return { modules: matrix.size, dotsPerModule: Math.max(0, Math.floor(side / matrix.size + 1e-9)) };
}

type Raster = { width: number; height: number; getContext(kind: '2d'): CanvasRenderingContext2D | null };

function newRaster(): Raster | null {
  return typeof document === 'undefined' ? null : document.createElement('canvas');
}

/**
 * The symbol's dark modules painted in the stroke colour on a raster of one pixel a dot, clear elsewhere
 * (the box's fill goes under it); null when the text cannot be encoded, a module would get less than one
 * dot, or nothing can paint.
 */
export function qrDotsRaster(shape: QrFields, dotsPerPixel: number, makeRaster: () => Raster | null = newRaster): Raster | null {
  let matrix: QrMatrix;
  try {
    matrix = encodeQr(shape.text, shape.level);
  } catch {
    return null;
  }
  const { modules, dotsPerModule: k } = qrDotsFit(shape, dotsPerPixel, matrix);
  if (k < 1) return null;
  const raster = makeRaster();
  const context = raster?.getContext('2d');
  if (!raster || !context) return null;
  raster.width = modules * k;
  raster.height = modules * k;
  context.fillStyle = String(shape.stroke);
  for (let row = 0; row < modules; row++) {
    // A run of dark modules along a row is one rectangle.
    for (let col = 0; col < modules; ) {
      if (!matrix.isDark(row, col)) {
        col++;
        continue;
      }
      const start = col;
      while (col < modules && matrix.isDark(row, col)) col++;
      context.fillRect(start * k, row * k, (col - start) * k, k);
    }
  }
  return raster;
}
