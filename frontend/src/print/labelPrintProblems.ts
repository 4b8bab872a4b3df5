// What keeps the label from printing or exporting as a picture at a resolution. A barcode whose value its
// format refuses, or a QR code that cannot hold its text, is drawn as a solid box: on a label that wastes
// the label and the ribbon. A barcode too narrow for one dot per module at that resolution prints bars
// that no scanner reads. The canvas keeps showing such shapes as they are; only the picture is refused.

import { useDesignStore } from '../designer/designStore';
import { getLabelSize } from '../designer/labelParameters';
import { barcodeFormatLabel, isValidBarcodeValue } from '../designer/shapes/barcode/barcodeFormats';
import { barcodeDotsFit } from '../designer/shapes/barcode/barcodePicture';
import { getShapeDefaults } from '../designer/shapes/model';
import { qrTextProblem } from '../designer/shapes/qrcode/qrSymbol';
import type { Shape, ShapeOf } from '../designer/shapes/types';
import { showErrorAlert } from '../kit';
import { useUiStore } from '../designer/uiStore';

/** Canvas pixels per inch. */
const CANVAS_DPI = 96;

/** A length in the ruler's unit, rounded up to the hundredth that the panels show, so that it is enough. */
function lengthInRulerUnit(pixels: number): string {
  const unit = useUiStore.getState().rulerUnit;
  const value = Math.ceil(pixels / getLabelSize(unit).scale * 100 - 1e-9) / 100;
  return `${value} ${unit === 'mm' ? 'mm' : 'in'}`;
}

function barcodeProblem(shape: ShapeOf<'barcode'>, dpi: number): string | null {
  const name = `The barcode "${shape.name}"`;
  if (!isValidBarcodeValue(shape.format, shape.text)) {
    return `${name} has a value that ${barcodeFormatLabel(String(shape.format))} does not accept.`;
  }
  const fit = barcodeDotsFit(shape, dpi / CANVAS_DPI);
  if (fit.dotsPerModule >= 1) return null;
  const needed = (fit.modules * CANVAS_DPI) / dpi;
  return `${name} is too narrow for ${dpi} dpi: it needs a width of at least ${lengthInRulerUnit(needed)}.`;
}

function qrCodeProblem(shape: ShapeOf<'qrcode'>): string | null {
  const problem = qrTextProblem(shape.text, shape.level);
  return problem && `The QR code "${shape.name}" cannot be drawn. ${problem.reason}`;
}

/** One sentence for each shape of the design that keeps it from a picture at `dpi`; none when it prints. */
export function labelPrintProblems(dpi: number, shapes: readonly Shape[] = useDesignStore.getState().shapes): string[] {
  const problems: string[] = [];
  for (const record of shapes) {
    if (record.visible === false) continue;
    const shape = { ...getShapeDefaults(record.type), ...record } as Shape;
    const problem =
      shape.type === 'barcode'
        ? barcodeProblem(shape as ShapeOf<'barcode'>, dpi)
        : shape.type === 'qrcode'
          ? qrCodeProblem(shape as ShapeOf<'qrcode'>)
          : null;
    if (problem) problems.push(problem);
  }
  return problems;
}

/**
 * Refuses a picture of the label at `dpi` that would carry a shape of the kinds above: shows them in an
 * alert under `title` and answers true; answers false, showing nothing, when the label prints.
 */
export function refuseUnprintableLabel(title: string, dpi: number): boolean {
  const problems = labelPrintProblems(dpi);
  if (problems.length === 0) return false;
  void showErrorAlert(title, problems.join(' '));
  return true;
}
