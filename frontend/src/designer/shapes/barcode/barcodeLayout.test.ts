import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getShapeDefaults } from '../model';
import type { ShapeOf } from '../types';
import { barRuns, layoutSymbol, type SymbolDrawing } from './barcodeLayout';
import { barcodeDotsDrawing, barcodeDotsFit, fitDots, placeOnDots, ratioText, thresholdCoverage } from './barcodeDots';
import { barcodeRenderOptions } from './barcodePicture';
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
    expect(barcodeDotsFit(ean, dotsPerPixel)).toMatchObject({ dotsPerModule: k, wideDots: 0, twoWidth: false });
    const drawing = barcodeDotsDrawing(ean, dotsPerPixel, measure)!;
    expect(drawing.width).toBe(107 * k);
    expect(drawing.width).toBeLessThanOrEqual(80 * dotsPerPixel);
    expect(drawing.height).toBeLessThanOrEqual(Math.ceil(40 * dotsPerPixel));
    // Every edge of every bar on a whole dot, every bar a whole number of modules.
    expect(drawing.bars.flatMap((b) => [b.x, b.y, b.width, b.height]).every(Number.isInteger)).toBe(true);
    expect(drawing.bars.every((b) => b.width % k === 0)).toBe(true);
    // The guarded digits are sized by the module, as the encoder sizes them: ten modules at most.
    expect(Math.max(...drawing.texts.map((t) => t.fontSize))).toBe(Math.min(10 * k, 9 * dotsPerPixel));
  });

  // CODE39 of 123456789: 77 narrow elements and 33 wide ones (176 modules at the encoder's 3:1). The most
  // dots a module at 2:1 first, then the widest ratio up to 3:1 in what is left.
  it.each([
    [142, 0, 0],
    [143, 1, 2],
    [169, 1, 2],
    [175, 1, 2],
    [176, 1, 3],
    [285, 1, 3],
    [286, 2, 4],
    [319, 2, 5],
    [352, 2, 6],
    [429, 3, 6],
  ])('two widths in %s dots: %s dots a module, wide bars of %s', (boxDots, module, wide) => {
    expect(fitDots({ narrow: 77, wide: 33 }, boxDots)).toEqual({ dotsPerModule: module, wideDots: wide });
  });

  it.each([
    ['CODE39', '123456789', 80, 1, 2, '2:1'],
    ['CODE39', 'PART-42', 80, 1, 3, '3:1'],
    ['ITF14', '10012345678902', 160, 3, 6, '2:1'],
    ['codabar', 'A40156B', 80, 2, 5, '2.5:1'],
    // ITF-14: 48 narrow, 29 wide in 338 dots; Codabar: 39 narrow, 16 wide in 169 dots.
  ] as const)('%s %s in %s px at 203 dpi: %s dots a module, wide %s, %s', (format, text, width, module, wide, ratio) => {
    const shape = barcode({ format, text, width, height: 40 });
    const fit = barcodeDotsFit(shape, 203 / 96);
    expect([fit.dotsPerModule, fit.wideDots, ratioText(fit)]).toEqual([module, wide, ratio]);
    // The same elements in the same order as the encoder's, narrow ones a module wide, wide ones `wide`.
    const drawing = barcodeDotsDrawing(shape, 203 / 96, measure)!;
    const edges = drawing.bars.flatMap((b) => [b.x, b.x + b.width]);
    const runs = edges.slice(1).map((x, i) => x - edges[i]!);
    const encoded = (encodeBarcode(format, text).join('').match(/1+|0+/g) ?? []).map((r) => (r.length === 1 ? module : wide));
    expect(runs).toEqual(encoded.slice(0, runs.length));
    expect(runs.length).toBe(encoded.length - (encodeBarcode(format, text).join('').endsWith('0') ? 1 : 0));
  });

  it('has no drawing when the box is too narrow for one dot per module even at 2:1, and says what it needs', () => {
    const code39 = barcode({ format: 'CODE39', text: '123456789', width: 60 });
    const fit = barcodeDotsFit(code39, 203 / 96);
    expect(fit.dotsPerModule).toBe(0);
    expect(fit.dotsAcross(1)).toBe(143);
    expect(fit.dotsAcross(2)).toBe(286);
    expect(barcodeDotsDrawing(code39, 203 / 96, measure)).toBeNull();
  });

  it('fails for a value its format refuses', () => {
    expect(() => barcodeDotsDrawing(barcode({ format: 'EAN13', text: 'ABC' }), 2, measure)).toThrow();
    expect(() => barcodeDotsFit(barcode({ format: 'pharmacode', text: '12abc' }), 2)).toThrow();
  });
});

describe('placing the dots in the box', () => {
  it.each([
    ['upright', [2, 0, 0, 2, 10.3, 4], { a: 1, b: 0, c: 0, d: 1, x: 16, y: 8 }],
    ['a quarter turn clockwise', [0, 2, -2, 0, 50, 4], { a: 0, b: 1, c: -1, d: 0, x: 47, y: 10 }],
  ] as const)('%s, the corner on a whole dot', (_name, m, placed) => {
    // A box of 10 x 6 units at 2 dots a unit holding 9 x 5 dots.
    expect(placeOnDots(m, 2, 10, 6, 9, 5)).toEqual(placed);
  });

  it('is none for a node off the dot grid', () => {
    const c = Math.cos(Math.PI / 6) * 2;
    const s = Math.sin(Math.PI / 6) * 2;
    expect(placeOnDots([c, s, -s, c, 0, 0], 2, 10, 6, 9, 5)).toBeNull();
    expect(placeOnDots([3, 0, 0, 3, 0, 0], 2, 10, 6, 9, 5)).toBeNull();
    expect(placeOnDots([-2, 0, 0, 2, 0, 0], 2, 10, 6, 9, 5)).toBeNull();
  });
});

describe('the letters of the value at a printer resolution', () => {
  it('are cut at half coverage: every pixel opaque or clear', () => {
    const rgba = Uint8ClampedArray.from([0, 0, 0, 127, 0, 0, 0, 128, 9, 9, 9, 0, 9, 9, 9, 255, 9, 9, 9, 200]);
    thresholdCoverage(rgba);
    expect([...rgba].filter((_, i) => i % 4 === 3)).toEqual([0, 255, 0, 255, 255]);
  });
});
