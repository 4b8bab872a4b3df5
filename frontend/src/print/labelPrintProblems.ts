// What keeps the label from printing or exporting as a picture at a resolution. A barcode whose value its
// format refuses, or a QR code that cannot hold its text, is drawn as a solid box: on a label that wastes
// the label and the ribbon. A barcode too narrow for one dot per module at that resolution prints bars
// that no scanner reads. The canvas keeps showing such shapes as they are; only the picture is refused.
// A barcode or QR code on one dot per module prints, but many scanners miss it: the user is asked first.
// A QR code too small for one dot per module is refused as such a barcode is.

import { useDesignStore } from '../designer/designStore';
import { getLabelSize } from '../designer/labelParameters';
import { barcodePrintRefusal, barcodePrintWarning } from '../designer/shapes/barcode/barcodePrintFit';
import { getShapeDefaults } from '../designer/shapes/model';
import { qrPrintRefusal, qrPrintWarning } from '../designer/shapes/qrcode/qrPrintFit';
import { qrTextProblem } from '../designer/shapes/qrcode/qrSymbol';
import type { Shape, ShapeOf } from '../designer/shapes/types';
import { useUiStore } from '../designer/uiStore';
import { showConfirm, showErrorAlert } from '../kit';

function qrCodeProblem(shape: ShapeOf<'qrcode'>, dpi: number): string | null {
  const problem = qrTextProblem(shape.text, shape.level);
  return problem ? `The QR code "${shape.name}" cannot be drawn. ${problem.reason}` : qrPrintRefusal(shape, dpi);
}

/** What one shape says about a picture of the label at a resolution: why it cannot print, why it may not scan. */
interface PrintFit {
  problem: string | null;
  warning: string | null;
}

const FITS_NOTHING: PrintFit = { problem: null, warning: null };

/**
 * Each record's fits, by resolution and by what the sentences measure lengths in. A record is replaced,
 * never changed, when the shape is edited, so a fit stays true for as long as its record lives. Encoding a
 * symbol takes milliseconds, and Print asks twice for every code, right after the click.
 */
const fits = new WeakMap<Shape, Map<string, PrintFit>>();

function printFit(record: Shape, dpi: number): PrintFit {
  if ((record.type !== 'barcode' && record.type !== 'qrcode') || record.visible === false) return FITS_NOTHING;
  const unit = useUiStore.getState().rulerUnit;
  const key = `${dpi} ${unit} ${getLabelSize(unit).scale}`;
  let known = fits.get(record);
  const fit = known?.get(key);
  if (fit) return fit;
  // Laid over its type's defaults, as the renderers draw it.
  const shape = { ...getShapeDefaults(record.type), ...record } as Shape;
  const made: PrintFit =
    shape.type === 'barcode'
      ? { problem: barcodePrintRefusal(shape as ShapeOf<'barcode'>, dpi), warning: barcodePrintWarning(shape as ShapeOf<'barcode'>, dpi) }
      : { problem: qrCodeProblem(shape as ShapeOf<'qrcode'>, dpi), warning: qrPrintWarning(shape as ShapeOf<'qrcode'>, dpi) };
  if (!known) fits.set(record, (known = new Map()));
  known.set(key, made);
  return made;
}

/** Works out what every code of the design says at `dpi`, so that the questions asked later find it known. */
export function knowPrintFits(dpi: number, shapes: readonly Shape[] = useDesignStore.getState().shapes): void {
  for (const shape of shapes) printFit(shape, dpi);
}

/** One sentence for each shape of the design that keeps it from a picture at `dpi`; none when it prints. */
export function labelPrintProblems(dpi: number, shapes: readonly Shape[] = useDesignStore.getState().shapes): string[] {
  return shapes.map((shape) => printFit(shape, dpi).problem).filter((problem): problem is string => !!problem);
}

/** What prints at `dpi` on fewer dots per module than scanners read reliably, one sentence each, by kind. */
function fineCodes(dpi: number, shapes: readonly Shape[]): { barcodes: string[]; qrCodes: string[] } {
  const sentences = (type: 'barcode' | 'qrcode') =>
    shapes
      .filter((shape) => shape.type === type)
      .map((shape) => printFit(shape, dpi).warning)
      .filter((sentence): sentence is string => !!sentence);
  return { barcodes: sentences('barcode'), qrCodes: sentences('qrcode') };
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
