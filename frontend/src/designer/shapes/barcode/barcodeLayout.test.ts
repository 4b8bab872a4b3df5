import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getShapeDefaults } from '../model';
import type { ShapeOf } from '../types';
import { barRuns, layoutSymbol, type SymbolDrawing } from './barcodeLayout';
import { barcodeDotsFit, barcodeDotsPicture, barcodeRenderOptions } from './barcodePicture';
import { encodeBarcode, symbolParts } from './symbology';

const barcode = (fields: Partial<ShapeOf<'barcode'>> = {}) => ({ ...getShapeDefaults('barcode'), ...fields }) as ShapeOf<'barcode'>;

// Text is measured on a canvas, which this environment lacks: every character is 0.55 of the font size.
const measure = (text: string, font: string) => text.length * 0.55 * Number(/([\d.]+)px/.exec(font)![1]);
beforeEach(() => {
  const context = {
    font: '',
    measureText(text: string) {
      return { width: measure(text, this.font) };
    },
  };
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(context as unknown as CanvasRenderingContext2D);
});
afterEach(() => vi.restoreAllMocks());

/** The pattern read back from the bars: module i is a bar when a bar covers its centre. */
function patternOf(drawing: SymbolDrawing, left: number, moduleWidth: number, modules: number): string {
  let pattern = '';
  for (let i = 0; i < modules; i++) {
    const centre = left + (i + 0.5) * moduleWidth;
    pattern += drawing.bars.some((b) => b.x <= centre && centre < b.x + b.width) ? '1' : '0';
  }
  return pattern;
}

describe('the bars of a symbol drawn in parts', () => {
  it('splits a pattern into its bar runs', () => {
    expect(barRuns('1101000111')).toEqual([
      [0, 2],
      [3, 1],
      [7, 3],
    ]);
    expect(barRuns('000')).toEqual([]);
  });

  // The default "Add Barcode" box (80 x 40, value 9 px) on a 60 x 30 mm label and two other widths: the
  // module width is fractional, and the guard patterns are parts of their own.
  it.each([
    ['EAN13', '5901234123457', 80],
    ['EAN13', '5901234123457', 137],
    ['UPC', '036000291452', 80],
    ['EAN8', '96385074', 80],
    ['EAN8', '96385074', 203],
    ['EAN5', '54495', 80],
    ['EAN2', '53', 75],
  ])('%s %s in a %s px box: every bar edge lies on its module, parts edge to edge', (format, value, width) => {
    const shape = barcode({ format, text: value, width, height: 40, fontSize: 9 });
    const options = barcodeRenderOptions(shape);
    const parts = symbolParts(format, value, options);
    const drawing = layoutSymbol(parts, measure);
    const w = options.width;
    expect(Number.isInteger(w)).toBe(false);
    // The room for a leading digit is a part of empty modules before the first guard.
    const lead = parts[0]!.data.includes('1') ? 0 : parts[0]!.data.length;
    const left = options.margin + lead * w;
    const pattern = encodeBarcode(format, value).join('');
    expect(patternOf(drawing, left, w, pattern.length)).toBe(pattern);
    for (const bar of drawing.bars) {
      const start = (bar.x - left) / w;
      const count = bar.width / w;
      expect(Math.abs(start - Math.round(start)), `bar at ${bar.x}`).toBeLessThan(1e-9);
      expect(Math.abs(count - Math.round(count))).toBeLessThan(1e-9);
    }
    // One rectangle per run of the pattern, none more.
    expect(drawing.bars).toHaveLength(barRuns(pattern).length);
  });

  it('lengthens the guard bars of a guarded EAN-13 and writes its value in three groups', () => {
    const shape = barcode({ format: 'EAN13', text: '5901234123457', width: 110, height: 40, fontSize: 9 });
    const drawing = layoutSymbol(symbolParts('EAN13', shape.text, barcodeRenderOptions(shape)), measure);
    const heights = new Set(drawing.bars.map((b) => b.height));
    expect(heights.size).toBe(2);
    expect(drawing.texts.map((t) => t.text)).toEqual(['5', '901234', '123457']);
  });

  // EAN-2 of 12: 20 modules of 1 px under a value 2 x 0.55 x 60 = 66 px wide.
  it.each([
    ['center', 23],
    ['left', 0],
    ['right', 46],
  ] as const)('widens a one-part symbol to a value wider than its bars, the bars placed %s', (textAlign, barsLeft) => {
    const shape = barcode({ format: 'EAN2', text: '12', textAlign });
    const options = { ...barcodeRenderOptions(shape), width: 1, margin: 0, fontSize: 60 };
    const drawing = layoutSymbol(symbolParts('EAN2', '12', options), measure);
    expect(drawing.width).toBeCloseTo(66, 9);
    expect(drawing.bars[0]!.x).toBeCloseTo(barsLeft, 9);
  });
});

describe('a barcode on whole dots', () => {
  const ean = barcode({ format: 'EAN13', text: '5901234123457', width: 80, height: 40, fontSize: 9 });

  it.each([
    [203, 1],
    [300, 2],
    [600, 4],
  ])('the default EAN-13 box at %s dpi takes %s dots per module, the most that fit its 107 modules', (dpi, k) => {
    const dotsPerPixel = dpi / 96;
    expect(barcodeDotsFit(ean, dotsPerPixel)).toEqual({ dotsPerModule: k, modules: 107 });
    const picture = barcodeDotsPicture(ean, dotsPerPixel)!;
    expect(picture.width).toBe(107 * k);
    expect(picture.width).toBeLessThanOrEqual(80 * dotsPerPixel);
    expect(picture.height).toBeLessThanOrEqual(Math.ceil(40 * dotsPerPixel));
    const svg = new DOMParser().parseFromString(picture.markup, 'image/svg+xml').documentElement;
    expect(svg.querySelector('parsererror')).toBeNull();
    expect(svg.querySelector('path')!.getAttribute('shape-rendering')).toBe('crispEdges');
    // Every edge of every bar on a whole dot, every bar a whole number of modules.
    const numbers = svg.querySelector('path')!.getAttribute('d')!.match(/-?[\d.]+/g)!.map(Number);
    expect(numbers.every(Number.isInteger)).toBe(true);
    const widths = [...svg.querySelector('path')!.getAttribute('d')!.matchAll(/h(\d+)v/g)].map((m) => Number(m[1]));
    expect(widths.every((w) => w % k === 0)).toBe(true);
  });

  it('has no picture when the box is too narrow for one dot per module, and says how many modules it needs', () => {
    // CODE39 of 123456789 has 176 modules; 80 canvas pixels are 169 dots at 203 dpi.
    const code39 = barcode({ format: 'CODE39', text: '123456789', width: 80 });
    expect(barcodeDotsFit(code39, 203 / 96)).toEqual({ dotsPerModule: 0, modules: 176 });
    expect(barcodeDotsPicture(code39, 203 / 96)).toBeNull();
    expect(barcodeDotsFit(code39, 300 / 96).dotsPerModule).toBe(1);
  });

  it('fails for a value its format refuses', () => {
    expect(() => barcodeDotsPicture(barcode({ format: 'EAN13', text: 'ABC' }), 2)).toThrow();
    expect(() => barcodeDotsFit(barcode({ format: 'pharmacode', text: '12abc' }), 2)).toThrow();
  });
});
