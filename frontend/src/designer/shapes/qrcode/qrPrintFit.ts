// What a QR code's box means for printing it at a resolution, in words for the user, as for barcodes:
// refused when a module would get less than one dot, a warning when it gets fewer dots than scanners read
// reliably. Print, export and the QR code panel say the same.

import { lengthInRulerUnit } from '../barcode/barcodePrintFit';
import { CANVAS_DPI } from '../../labelParameters';
import type { ShapeOf } from '../types';
import { QR_WARN_BELOW_DOTS_PER_MODULE, qrDotsFit, type QrDotsFit } from './qrDots';
import { qrTextProblem } from './qrSymbol';

/** The size of a side in the ruler unit that `dotsPerModule` dots per module need at `dpi`. */
function sideFor(fit: QrDotsFit, dotsPerModule: number, dpi: number): string {
  return lengthInRulerUnit((fit.modules * dotsPerModule * CANVAS_DPI) / dpi);
}

/** How the code fits at `dpi`; null when it has no symbol (its own problem, told elsewhere). */
function fitAt(shape: ShapeOf<'qrcode'>, dpi: number): QrDotsFit | null {
  if (qrTextProblem(shape.text, shape.level)) return null;
  return qrDotsFit(shape, dpi / CANVAS_DPI);
}

/** Why the QR code cannot print at `dpi` though it has a symbol; null when it prints. */
export function qrPrintRefusal(shape: ShapeOf<'qrcode'>, dpi: number): string | null {
  const fit = fitAt(shape, dpi);
  if (!fit || fit.dotsPerModule >= 1) return null;
  return `The QR code "${shape.name}" is too small for ${dpi} dpi: it needs a width and height of at least ${sideFor(fit, 1, dpi)}.`;
}

/** Why the QR code may not scan at `dpi`, though it prints; null when it prints on enough dots per module. */
export function qrPrintWarning(shape: ShapeOf<'qrcode'>, dpi: number): string | null {
  const fit = fitAt(shape, dpi);
  if (!fit || fit.dotsPerModule < 1 || fit.dotsPerModule >= QR_WARN_BELOW_DOTS_PER_MODULE) return null;
  return (
    `The QR code "${shape.name}" prints at ${dpi} dpi with ${fit.dotsPerModule} dot per module, which many scanners cannot read: ` +
    `for ${QR_WARN_BELOW_DOTS_PER_MODULE} dots per module it needs a width and height of at least ${sideFor(fit, QR_WARN_BELOW_DOTS_PER_MODULE, dpi)}.`
  );
}
