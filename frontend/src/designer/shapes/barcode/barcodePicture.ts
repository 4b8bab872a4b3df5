// The barcode as a picture: on the canvas the symbol sized to the box by its module count and stretched to
// fill it; in a picture of the label at a resolution, drawn on whole dots per module.

import { makePlaceholderImage, svgDataUrl } from '../image/pictureUrl';
import type { ShapeOf } from '../types';
import { isBarcodeFormat } from './barcodeFormats';
import { layoutSymbol, symbolMarkup, type SymbolLook } from './barcodeLayout';
import { barcodeModuleCount, symbolParts } from './symbology';

type BarcodeFields = Pick<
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

/** The width of a text in a CSS font, measured as the encoder measures it; 0 where nothing can measure. */
function measureValue(text: string, font: string): number {
  const context = typeof document === 'undefined' ? null : document.createElement('canvas').getContext('2d');
  if (!context) return 0;
  context.font = font;
  return context.measureText(text)?.width ?? 0;
}

function symbolLook(shape: BarcodeFields): SymbolLook {
  return { background: shape.fill, lineColor: shape.stroke, font: shape.fontFamily, fontOptions: barcodeFontOptions(shape) };
}

/** The symbol's SVG markup; fails for an unknown format or a value that the format refuses. */
export function barcodeSvgMarkup(shape: BarcodeFields): string {
  const options = barcodeRenderOptions(shape);
  const drawing = layoutSymbol(symbolParts(options.format, shape.text, options), measureValue);
  return symbolMarkup(drawing, symbolLook(shape));
}

/** The picture the shape draws: its symbol, or the placeholder when the symbol cannot be made. */
export function barcodePictureUrl(shape: BarcodeFields): string {
  try {
    return svgDataUrl(barcodeSvgMarkup(shape));
  } catch {
    return makePlaceholderImage(shape);
  }
}

/** How a barcode fits a picture of the label at `dotsPerPixel` picture pixels (dots) per canvas pixel. */
export interface DotsFit {
  /** Whole dots per module: the most that let the symbol fit the box's width; 0 when not even one does. */
  dotsPerModule: number;
  /** Modules across the whole symbol, the room for a guarded symbol's outer digits included. */
  modules: number;
}

/** Fails for an unknown format or a value that the format refuses. */
export function barcodeDotsFit(shape: BarcodeFields, dotsPerPixel: number): DotsFit {
  const options = barcodeRenderOptions(shape);
  const modules = symbolParts(options.format, shape.text, { ...options, width: 1 }).reduce((n, part) => n + part.data.length, 0);
  return { dotsPerModule: Math.floor((shape.width * dotsPerPixel + 1e-9) / Math.max(1, modules)), modules };
}

export interface DotsPicture {
  markup: string;
  /** Dots. */
  width: number;
  height: number;
}

/**
 * The symbol drawn for a picture of the label at `dotsPerPixel` dots per canvas pixel: a whole number of
 * dots per module, every bar edge on a dot, font and bar height scaled with the box. Null when the box is
 * too narrow for one dot per module; fails for an unknown format or a value the format refuses.
 */
export function barcodeDotsPicture(shape: BarcodeFields, dotsPerPixel: number): DotsPicture | null {
  const { dotsPerModule } = barcodeDotsFit(shape, dotsPerPixel);
  if (dotsPerModule < 1) return null;
  const options = barcodeRenderOptions(shape);
  const fontSize = (Number(shape.fontSize) || 0) * dotsPerPixel;
  const textMargin = (Number(shape.textMargin) || 0) * dotsPerPixel;
  const valueBand = shape.displayValue ? fontSize + textMargin : 0;
  const parts = symbolParts(options.format, shape.text, {
    ...options,
    width: dotsPerModule,
    height: Math.max(1, Math.round(shape.height * dotsPerPixel - valueBand)),
    margin: 0,
    fontSize,
    textMargin,
  });
  const drawing = layoutSymbol(parts, measureValue, true);
  return { markup: symbolMarkup(drawing, symbolLook(shape), true), width: drawing.width, height: drawing.height };
}
