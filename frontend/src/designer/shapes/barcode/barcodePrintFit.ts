// What a barcode's box means for printing it at a resolution, in words for the user: refused when it
// cannot be drawn at all (an invalid value, less than one dot per module), a warning when it prints on
// fewer dots per module than scanners read reliably. Print, export and the barcode panel say the same.

import { CANVAS_DPI, getLabelSize } from '../../labelParameters';
import { useUiStore } from '../../uiStore';
import type { ShapeOf } from '../types';
import { barcodeFormatLabel, isValidBarcodeValue } from './barcodeFormats';
import { barcodeDotsFit, MIN_WIDE_RATIO, ratioText, WARN_BELOW_DOTS_PER_MODULE, type DotsFit } from './barcodeDots';

/** A length in the ruler's unit, rounded up to the hundredth that the panels show, so that it is enough. */
export function lengthInRulerUnit(pixels: number): string {
  const unit = useUiStore.getState().rulerUnit;
  const value = Math.ceil((pixels / getLabelSize(unit).scale) * 100 - 1e-9) / 100;
  return `${value} ${unit === 'mm' ? 'mm' : 'in'}`;
}

/** The width in the ruler unit that `dotsPerModule` dots per module need at `dpi`. */
function widthFor(fit: DotsFit, dotsPerModule: number, dpi: number): string {
  return lengthInRulerUnit((fit.dotsAcross(dotsPerModule) * CANVAS_DPI) / dpi);
}

/** Why the barcode cannot print at `dpi`; null when it prints. */
export function barcodePrintRefusal(shape: ShapeOf<'barcode'>, dpi: number): string | null {
  const name = `The barcode "${shape.name}"`;
  if (!isValidBarcodeValue(shape.format, shape.text)) {
    return `${name} has a value that ${barcodeFormatLabel(String(shape.format))} does not accept.`;
  }
  const fit = barcodeDotsFit(shape, dpi / CANVAS_DPI);
  if (fit.dotsPerModule >= 1) return null;
  const ratio = fit.twoWidth ? `, even with its wide bars at ${MIN_WIDE_RATIO}:1` : '';
  return `${name} is too narrow for ${dpi} dpi${ratio}: it needs a width of at least ${widthFor(fit, 1, dpi)}.`;
}

/** Why the barcode may not scan at `dpi`, though it prints; null when it prints on enough dots per module. */
export function barcodePrintWarning(shape: ShapeOf<'barcode'>, dpi: number): string | null {
  if (!isValidBarcodeValue(shape.format, shape.text)) return null;
  const fit = barcodeDotsFit(shape, dpi / CANVAS_DPI);
  if (fit.dotsPerModule < 1 || fit.dotsPerModule >= WARN_BELOW_DOTS_PER_MODULE) return null;
  const ratio = fit.twoWidth ? ` (wide bars at ${ratioText(fit)})` : '';
  return (
    `The barcode "${shape.name}" prints at ${dpi} dpi with ${fit.dotsPerModule} dot per module${ratio}, which many scanners cannot read: ` +
    `for ${WARN_BELOW_DOTS_PER_MODULE} dots per module it needs a width of at least ${widthFor(fit, WARN_BELOW_DOTS_PER_MODULE, dpi)}.`
  );
}
