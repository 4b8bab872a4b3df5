// What keeps the label from printing or exporting as a picture at a resolution. A barcode whose value its
// format refuses, or a QR code that cannot hold its text, is drawn as a solid box: on a label that wastes
// the label and the ribbon. A barcode too narrow for one dot per module at that resolution prints bars
// that no scanner reads. The canvas keeps showing such shapes as they are; only the picture is refused.
// A barcode or QR code on one dot per module prints, but many scanners miss it: the user is asked first.
// A QR code too small for one dot per module is refused as such a barcode is.

import { useDesignStore } from '../designer/designStore';
import { barcodePrintRefusal, barcodePrintWarning } from '../designer/shapes/barcode/barcodePrintFit';
import { getShapeDefaults } from '../designer/shapes/model';
import { qrPrintRefusal, qrPrintWarning } from '../designer/shapes/qrcode/qrPrintFit';
import { qrTextProblem } from '../designer/shapes/qrcode/qrSymbol';
import type { Shape, ShapeOf } from '../designer/shapes/types';
import { showConfirm, showErrorAlert } from '../kit';

function qrCodeProblem(shape: ShapeOf<'qrcode'>, dpi: number): string | null {
  const problem = qrTextProblem(shape.text, shape.level);
  return problem ? `The QR code "${shape.name}" cannot be drawn. ${problem.reason}` : qrPrintRefusal(shape, dpi);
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
          ? qrCodeProblem(shape as ShapeOf<'qrcode'>, dpi)
          : null,
    )
    .filter((problem): problem is string => !!problem);
}

/** What prints at `dpi` on fewer dots per module than scanners read reliably, one sentence each, by kind. */
function fineCodes(dpi: number, shapes: readonly Shape[]): { barcodes: string[]; qrCodes: string[] } {
  const shown = printedShapes(shapes);
  const sentences = <T extends 'barcode' | 'qrcode'>(type: T, warning: (shape: ShapeOf<T>, dpi: number) => string | null) =>
    shown
      .filter((shape) => shape.type === type)
      .map((shape) => warning(shape as ShapeOf<T>, dpi))
      .filter((sentence): sentence is string => !!sentence);
  return { barcodes: sentences('barcode', barcodePrintWarning), qrCodes: sentences('qrcode', qrPrintWarning) };
}

/**
 * One sentence for each barcode and QR code that prints at `dpi` but on fewer dots per module than
 * scanners read reliably; none when every code prints at that or more.
 */
export function labelPrintWarnings(dpi: number, shapes: readonly Shape[] = useDesignStore.getState().shapes): string[] {
  const { barcodes, qrCodes } = fineCodes(dpi, shapes);
  return [...barcodes, ...qrCodes];
}

/** The question's title, named for the kinds of code it is asked about. */
function fineCodesTitle({ barcodes, qrCodes }: { barcodes: string[]; qrCodes: string[] }): string {
  if (qrCodes.length === 0) return barcodes.length === 1 ? 'Barcode May Not Scan' : 'Barcodes May Not Scan';
  if (barcodes.length === 0) return qrCodes.length === 1 ? 'QR Code May Not Scan' : 'QR Codes May Not Scan';
  return 'Barcodes and QR Codes May Not Scan';
}

/**
 * Asks before a picture of the label at `dpi` whose barcodes or QR codes print on too few dots per
 * module: the sentences above with `anyway` ("Print Anyway") and "Cancel". True when there is nothing to
 * ask or the user goes on.
 */
export async function confirmFineBarcodes(dpi: number, anyway: string): Promise<boolean> {
  const codes = fineCodes(dpi, useDesignStore.getState().shapes);
  const warnings = [...codes.barcodes, ...codes.qrCodes];
  if (warnings.length === 0) return true;
  return showConfirm(fineCodesTitle(codes), warnings.join(' '), {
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
