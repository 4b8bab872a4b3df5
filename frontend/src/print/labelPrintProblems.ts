// What keeps the label from printing or exporting as a picture at a resolution. A barcode whose value its
// format refuses, or a QR code that cannot hold its text, is drawn as a solid box: on a label that wastes
// the label and the ribbon. A barcode too narrow for one dot per module at that resolution prints bars
// that no scanner reads. The canvas keeps showing such shapes as they are; only the picture is refused.
// A barcode on one dot per module prints, but many scanners miss it: the user is asked first.

import { useDesignStore } from '../designer/designStore';
import { barcodePrintRefusal, barcodePrintWarning } from '../designer/shapes/barcode/barcodePrintFit';
import { getShapeDefaults } from '../designer/shapes/model';
import { qrTextProblem } from '../designer/shapes/qrcode/qrSymbol';
import type { Shape, ShapeOf } from '../designer/shapes/types';
import { showConfirm, showErrorAlert } from '../kit';

function qrCodeProblem(shape: ShapeOf<'qrcode'>): string | null {
  const problem = qrTextProblem(shape.text, shape.level);
  return problem && `The QR code "${shape.name}" cannot be drawn. ${problem.reason}`;
}

/** The shapes a picture of the label shows, each laid over its type's defaults as the renderers draw it. */
function printedShapes(shapes: readonly Shape[]): Shape[] {
  return shapes.filter((record) => record.visible !== false).map((record) => ({ ...getShapeDefaults(record.type), ...record }) as Shape);
}

/** One sentence for each shape of the design that keeps it from a picture at `dpi`; none when it prints. */
export function labelPrintProblems(dpi: number, shapes: readonly Shape[] = useDesignStore.getState().shapes): string[] {
  return printedShapes(shapes)
    .map((shape) =>
      shape.type === 'barcode'
        ? barcodePrintRefusal(shape as ShapeOf<'barcode'>, dpi)
        : shape.type === 'qrcode'
          ? qrCodeProblem(shape as ShapeOf<'qrcode'>)
          : null,
    )
    .filter((problem): problem is string => !!problem);
}

/**
 * One sentence for each barcode that prints at `dpi` but on fewer dots per module than scanners read
 * reliably; none when every barcode prints at that or more.
 */
export function labelPrintWarnings(dpi: number, shapes: readonly Shape[] = useDesignStore.getState().shapes): string[] {
  return printedShapes(shapes)
    .filter((shape) => shape.type === 'barcode')
    .map((shape) => barcodePrintWarning(shape as ShapeOf<'barcode'>, dpi))
    .filter((warning): warning is string => !!warning);
}

/**
 * Asks before a picture of the label at `dpi` whose barcodes print on too few dots per module: the
 * sentences above with `anyway` ("Print Anyway") and "Cancel". True when there is nothing to ask or the
 * user goes on.
 */
export async function confirmFineBarcodes(dpi: number, anyway: string): Promise<boolean> {
  const warnings = labelPrintWarnings(dpi);
  if (warnings.length === 0) return true;
  return showConfirm(warnings.length === 1 ? 'Barcode May Not Scan' : 'Barcodes May Not Scan', warnings.join(' '), {
    confirmText: anyway,
    icon: 'warning',
  });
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
