// A barcode as a printer at a resolution prints it: a whole number of dots per module, the wide bars of
// the two-width symbologies a whole number of dots too, every edge on a dot, the value's letters drawn
// black or clear with no grey edge for the printer's threshold to eat. The canvas shows this same drawing
// at the print dialog's resolution, and every picture of the label at a resolution draws it dot for dot.

import { isBarcodeFormat } from './barcodeFormats';
import { layoutSymbol, setValueText, type MeasureText, type SymbolDrawing } from './barcodeLayout';
import { barcodeRenderOptions, type BarcodeFields } from './barcodePicture';
import { symbolParts, type SymbolPart } from './symbology';

/** Symbologies made of narrow and wide elements, whose wide:narrow ratio may be anything from 2:1 to 3:1. */
const TWO_WIDTH_FORMATS: ReadonlySet<string> = new Set(['CODE39', 'ITF', 'ITF14', 'codabar']);

export const MIN_WIDE_RATIO = 2;
export const MAX_WIDE_RATIO = 3;

/** Below this many dots per module a retail scanner may not read a symbol: print and export warn. */
export const WARN_BELOW_DOTS_PER_MODULE = 2;

/**
 * How a stroke of the value's letters is widened before the threshold, in dots: a stroke at least one dot
 * wide always darkens some dot to more than half, so no stroke is lost, at any place on the dot grid.
 */
const VALUE_STROKE_GROWTH = 0.5;

/** The elements of an encoded symbol: runs of one module, and (two-width symbologies) wide runs. */
interface Elements {
  /** Modules drawn one module wide (every module of a one-width symbology). */
  narrow: number;
  /** Wide elements; 0 for one-width symbologies. */
  wide: number;
}

function elementsOf(format: string, parts: readonly SymbolPart[]): Elements {
  const modules = parts.reduce((n, part) => n + part.data.length, 0);
  if (!TWO_WIDTH_FORMATS.has(format)) return { narrow: Math.max(1, modules), wide: 0 };
  let narrow = 0;
  let wide = 0;
  for (const part of parts) {
    for (const run of part.data.match(/1+|0+/g) ?? []) {
      if (run.length === 1) narrow += 1;
      else wide += 1;
    }
  }
  return { narrow: Math.max(1, narrow), wide };
}

/** How a barcode fits its box at a resolution. */
export interface DotsFit {
  /** Dots of a narrow element (a module): the most that fit; 0 when not even one does. */
  dotsPerModule: number;
  /** Dots of a wide element, from 2 to 3 times the module, the widest that fits; 0 for one-width symbologies. */
  wideDots: number;
  /** Whether the symbology has wide elements, so that a ratio applies. */
  twoWidth: boolean;
  /** Dots across the symbol at `k` dots per module (and the least ratio, 2:1, where one applies). */
  dotsAcross(k: number): number;
}

/** The ratio of wide to narrow as written for people: "3:1", "2.5:1". */
export function ratioText(fit: Pick<DotsFit, 'dotsPerModule' | 'wideDots'>): string {
  const ratio = fit.dotsPerModule > 0 ? fit.wideDots / fit.dotsPerModule : MIN_WIDE_RATIO;
  return `${Number(ratio.toFixed(2))}:1`;
}

/**
 * The fit rule: the most whole dots per module that fit the box's width (the wide elements at 2:1 at
 * least); then, for that module, the widest wide element up to 3:1 that still fits. A wider module reads
 * better than a wider ratio, so the module comes first.
 */
export function fitDots(elements: Elements, boxDots: number): Pick<DotsFit, 'dotsPerModule' | 'wideDots'> {
  const room = boxDots + 1e-9;
  const across = elements.narrow + MIN_WIDE_RATIO * elements.wide;
  const dotsPerModule = Math.max(0, Math.floor(room / across));
  if (elements.wide === 0 || dotsPerModule === 0) return { dotsPerModule, wideDots: elements.wide === 0 ? 0 : MIN_WIDE_RATIO * dotsPerModule };
  const wideDots = Math.min(MAX_WIDE_RATIO * dotsPerModule, Math.floor((room - elements.narrow * dotsPerModule) / elements.wide));
  return { dotsPerModule, wideDots };
}

/** Fails for an unknown format or a value that the format refuses. */
export function barcodeDotsFit(shape: BarcodeFields, dotsPerPixel: number): DotsFit {
  const options = barcodeRenderOptions(shape);
  const elements = elementsOf(options.format, symbolParts(options.format, shape.text, { ...options, width: 1 }));
  const fit = fitDots(elements, shape.width * dotsPerPixel);
  return {
    ...fit,
    twoWidth: elements.wide > 0,
    dotsAcross: (k) => k * (elements.narrow + MIN_WIDE_RATIO * elements.wide),
  };
}

/** The pattern in dots: each narrow element `module` dots, each wide one `wide` dots. */
function patternInDots(data: string, twoWidth: boolean, module: number, wide: number): string {
  return (data.match(/1+|0+/g) ?? [])
    .map((run) => (run[0] === '1' ? '1' : '0').repeat(twoWidth ? (run.length === 1 ? module : wide) : run.length * module))
    .join('');
}

/**
 * The symbol laid out in dots for `dotsPerPixel` dots per canvas pixel, the font and the bar height scaled
 * with the box; null when the box is too narrow for one dot per module. Fails for an unknown format or a
 * value the format refuses.
 */
export function barcodeDotsDrawing(shape: BarcodeFields, dotsPerPixel: number, measure: MeasureText): SymbolDrawing | null {
  const fit = barcodeDotsFit(shape, dotsPerPixel);
  if (fit.dotsPerModule < 1) return null;
  const options = barcodeRenderOptions(shape);
  const fontSize = (Number(shape.fontSize) || 0) * dotsPerPixel;
  const textMargin = (Number(shape.textMargin) || 0) * dotsPerPixel;
  const valueBand = shape.displayValue ? fontSize + textMargin : 0;
  // The encoder sees the real module width (its guarded digits are sized by it), the layout one dot per
  // "module" of the pattern in dots.
  const parts = symbolParts(options.format, shape.text, {
    ...options,
    width: fit.dotsPerModule,
    height: Math.max(1, Math.round(shape.height * dotsPerPixel - valueBand)),
    margin: 0,
    fontSize,
    textMargin,
  }).map((part) => ({
    ...part,
    data: patternInDots(part.data, fit.twoWidth, fit.dotsPerModule, fit.wideDots),
    options: { ...part.options, width: 1 },
  }));
  return layoutSymbol(parts, measure, true);
}

/** Clears every pixel under half covered and makes the rest opaque: RGBA rows as a 2D context gives them. */
export function thresholdCoverage(rgba: Uint8ClampedArray): void {
  for (let i = 3; i < rgba.length; i += 4) rgba[i] = rgba[i]! >= 128 ? 255 : 0;
}

export interface DotsLook {
  lineColor: string;
  font: string;
  fontOptions: string;
}

type Raster = { width: number; height: number; getContext(kind: '2d'): CanvasRenderingContext2D | null };

/**
 * Paints the drawing onto a raster of its size, one pixel per dot, clear where no bar or letter is: bars
 * on whole dots, and the value's letters, a little heavier, cut to black or clear at half coverage. Null
 * where no raster can be had.
 */
export function paintDots(drawing: SymbolDrawing, look: DotsLook, makeRaster: () => Raster | null = newCanvas): Raster | null {
  const raster = makeRaster();
  const context = raster?.getContext('2d');
  if (!raster || !context || drawing.width < 1 || drawing.height < 1) return null;
  raster.width = drawing.width;
  raster.height = drawing.height;
  context.fillStyle = look.lineColor;
  for (const bar of drawing.bars) context.fillRect(bar.x, bar.y, bar.width, bar.height);
  if (drawing.texts.length === 0) return raster;

  const letters = makeRaster();
  const pen = letters?.getContext('2d');
  if (!letters || !pen) return raster;
  letters.width = drawing.width;
  letters.height = drawing.height;
  pen.fillStyle = look.lineColor;
  pen.strokeStyle = look.lineColor;
  pen.lineWidth = VALUE_STROKE_GROWTH;
  pen.lineJoin = 'round';
  pen.textBaseline = 'alphabetic';
  for (const text of drawing.texts) {
    setValueText(pen, text, look);
    pen.fillText(text.text, text.x, text.y);
    pen.strokeText(text.text, text.x, text.y);
  }
  const pixels = pen.getImageData(0, 0, letters.width, letters.height);
  thresholdCoverage(pixels.data);
  pen.putImageData(pixels, 0, 0);
  context.drawImage(letters as unknown as CanvasImageSource, 0, 0);
  return raster;
}

function newCanvas(): Raster | null {
  return typeof document === 'undefined' ? null : document.createElement('canvas');
}

/** The width of a text in a CSS font, as the layout measures it; 0 where nothing can measure. */
export function measureValue(text: string, font: string): number {
  const context = typeof document === 'undefined' ? null : document.createElement('canvas').getContext('2d');
  if (!context) return 0;
  context.font = font;
  return context.measureText(text)?.width ?? 0;
}

/** The barcode's dots for `dotsPerPixel`, painted; null when it does not fit or nothing can paint. */
export function barcodeDotsRaster(shape: BarcodeFields, dotsPerPixel: number): Raster | null {
  if (!isBarcodeFormat(shape.format)) return null;
  try {
    const drawing = barcodeDotsDrawing(shape, dotsPerPixel, measureValue);
    if (!drawing) return null;
    const options = barcodeRenderOptions(shape);
    return paintDots(drawing, { lineColor: shape.stroke, font: options.font, fontOptions: options.fontOptions });
  } catch {
    return null;
  }
}

/** Where the dots go in a picture: the picture's axes (a quarter turn or none) and its corner, in dots. */
export interface DotsPlacement {
  a: number;
  b: number;
  c: number;
  d: number;
  x: number;
  y: number;
}

/**
 * Places `width` x `height` dots centred in a box of `boxWidth` x `boxHeight` (the node's own units), for a
 * node whose transform to the picture's dots is `m` ([a, b, c, d, e, f], `dotsPerUnit` dots per unit):
 * the corner on a whole dot. Null when the node does not lie on the dot grid (turned by an angle that is
 * no multiple of 90 degrees, scaled, or mirrored).
 */
export function placeOnDots(
  m: readonly number[],
  dotsPerUnit: number,
  boxWidth: number,
  boxHeight: number,
  width: number,
  height: number,
): DotsPlacement | null {
  const axes = m.slice(0, 4).map((v) => v / dotsPerUnit);
  const rounded = axes.map(Math.round);
  if (axes.some((v, i) => Math.abs(v - rounded[i]!) > 1e-6)) return null;
  const [a, b, c, d] = rounded as [number, number, number, number];
  if (a * d - b * c !== 1 || Math.abs(a) + Math.abs(b) !== 1) return null;
  const [ma, mb, mc, md, me, mf] = m as [number, number, number, number, number, number];
  const cx = ma * (boxWidth / 2) + mc * (boxHeight / 2) + me;
  const cy = mb * (boxWidth / 2) + md * (boxHeight / 2) + mf;
  return { a, b, c, d, x: Math.round(cx - (a * width + c * height) / 2), y: Math.round(cy - (b * width + d * height) / 2) };
}
