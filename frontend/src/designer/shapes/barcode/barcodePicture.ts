// The barcode as a picture that fills the shape's box: the symbol sized to the box by its module count,
// drawn by the encoder as SVG.

import JsBarcode from 'jsbarcode';
import { makePlaceholderImage, SVG_NS, svgDataUrl } from '../image/pictureUrl';
import type { ShapeOf } from '../types';
import { isBarcodeFormat } from './barcodeFormats';
import { barcodeModuleCount } from './symbology';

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

/** How far below its base line a letter reaches, as a share of the font size ("Q", "g", "p"). */
export const VALUE_DESCENT = 0.2;

/**
 * The encoder sets the value's base line on the picture's bottom edge, so whatever reaches below it is cut
 * off and a "Q" reads as an "O". The value is lifted into the empty top of its band instead; bars and box
 * stay as they are.
 */
function liftValueText(svg: SVGSVGElement): void {
  for (const text of Array.from(svg.querySelectorAll('text'))) {
    const y = Number(text.getAttribute('y'));
    const size = Number(text.getAttribute('font-size'));
    if (Number.isFinite(y) && Number.isFinite(size)) text.setAttribute('y', String(y - VALUE_DESCENT * size));
  }
}

/** The symbol's SVG markup; fails for an unknown format or a value that the format refuses. */
export function barcodeSvgMarkup(shape: BarcodeFields): string {
  const options = barcodeRenderOptions(shape);
  const svg = document.createElementNS(SVG_NS, 'svg');
  let valid = true;
  JsBarcode(svg, String(shape.text ?? ''), { ...options, valid: (ok: boolean) => (valid = ok) });
  if (!valid) throw new Error(`The value is not valid for ${options.format}`);
  liftValueText(svg);
  // The encoder also writes the namespace as a plain attribute, which some serialisers then write twice,
  // making markup that no XML reader takes; the serialiser declares it anyway.
  svg.removeAttribute('xmlns');
  return new XMLSerializer().serializeToString(svg);
}

/** The picture the shape draws: its symbol, or the placeholder when the symbol cannot be made. */
export function barcodePictureUrl(shape: BarcodeFields): string {
  try {
    return svgDataUrl(barcodeSvgMarkup(shape));
  } catch {
    return makePlaceholderImage(shape);
  }
}
