// The encoder's options for a barcode shape, and the symbol stretched over its box where it cannot be
// drawn on whole printer dots (barcodeDots draws it as it prints).

import type { ShapeOf } from '../types';
import { isBarcodeFormat } from './barcodeFormats';
import { layoutSymbol, setValueText, type MeasureText, type SymbolDrawing } from './barcodeLayout';
import { barcodeModuleCount, symbolParts } from './symbology';

export type BarcodeFields = Pick<
  ShapeOf<'barcode'>,
  | 'text'
  | 'format'
  | 'flat'
  | 'displayValue'
  | 'textMargin'
  | 'textAlign'
  | 'fontFamily'
  | 'fontSize'
  | 'bold'
  | 'italic'
  | 'fill'
  | 'stroke'
  | 'width'
  | 'height'
>;

/** Room the guarded EAN-13 needs left of its bars for the leading digit, roughly. */
export const EAN13_LEADING_DIGIT_ROOM = 15;
export const MIN_MODULE_WIDTH = 0.5;
export const QUIET_MARGIN = 0.1;

/** The style words for the value's font: "bold " then "italic ". */
export function barcodeFontOptions(shape: Pick<BarcodeFields, 'bold' | 'italic'>): string {
  return (shape.bold ? 'bold ' : '') + (shape.italic ? 'italic ' : '');
}

/** Module width and bar height for a symbol of `modules` modules in the shape's box. */
export function barcodeMetrics(shape: BarcodeFields, modules: number) {
  const available = shape.format === 'EAN13' && !shape.flat ? shape.width - EAN13_LEADING_DIGIT_ROOM : shape.width;
  const moduleWidth = Math.max(MIN_MODULE_WIDTH, available / Math.max(1, modules));
  const valueBand = shape.displayValue ? (Number(shape.textMargin) || 0) + (Number(shape.fontSize) || 0) : 0;
  const barHeight = Math.max(1, shape.height - valueBand);
  return { moduleWidth, barHeight };
}

/** The encoder's options for the shape; fails for a value the format does not accept. */
export function barcodeRenderOptions(shape: BarcodeFields) {
  if (!isBarcodeFormat(shape.format)) throw new Error(`Unknown barcode format: ${String(shape.format)}`);
  const { moduleWidth, barHeight } = barcodeMetrics(shape, barcodeModuleCount(shape.format, shape.text));
  return {
    format: shape.format,
    flat: shape.flat === true,
    width: moduleWidth,
    height: barHeight,
    margin: QUIET_MARGIN,
    background: shape.fill,
    lineColor: shape.stroke,
    displayValue: shape.displayValue === true,
    font: shape.fontFamily,
    fontSize: shape.fontSize,
    fontOptions: barcodeFontOptions(shape),
    textMargin: shape.textMargin,
    textAlign: shape.textAlign,
  };
}

/**
 * Draws the symbol stretched over the box, its modules as wide as the box allows (the old drawing of the
 * canvas, kept for a box too narrow for one printer dot per module, which print and export refuse), or
 * the solid box of the stroke colour when the symbol cannot be made. `context` draws in the box's units
 * with its corner at (0, 0).
 */
export function paintStretchedBarcode(context: CanvasRenderingContext2D, shape: BarcodeFields, measure: MeasureText): void {
  const { width, height } = shape;
  let drawing: SymbolDrawing;
  try {
    const options = barcodeRenderOptions(shape);
    drawing = layoutSymbol(symbolParts(options.format, shape.text, options), measure);
  } catch {
    context.fillStyle = shape.stroke;
    context.fillRect(0, 0, width, height);
    return;
  }
  if (!(drawing.width > 0 && drawing.height > 0)) return;
  context.save();
  context.scale(width / drawing.width, height / drawing.height);
  context.fillStyle = shape.stroke;
  for (const bar of drawing.bars) context.fillRect(bar.x, bar.y, bar.width, bar.height);
  context.textBaseline = 'alphabetic';
  for (const text of drawing.texts) {
    setValueText(context, text, { fontOptions: barcodeFontOptions(shape), font: shape.fontFamily });
    context.fillText(text.text, text.x, text.y);
  }
  context.restore();
}
