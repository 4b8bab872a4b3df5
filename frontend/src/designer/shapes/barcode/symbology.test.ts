import { describe, expect, it } from 'vitest';
import { getShapeDefaults } from '../model';
import type { ShapeOf } from '../types';
import { barcodeFontOptions, barcodeMetrics, barcodeRenderOptions, paintStretchedBarcode } from './barcodePicture';
import { barcodeFormats, isValidBarcodeValue } from './barcodeFormats';
import { barcodeModuleCount, encodeBarcode } from './symbology';

// [format, values the encoder accepts, values it refuses]
const validity: [string, string[], string[]][] = [
  ['CODE39', ['ABC-123456', 'abc-123', 'A B.$/+%'], ['', 'ABC_1', 'a*b']],
  ['CODE93', ['ABC-123456', 'A B.$/+%'], ['', 'abc']],
  // The codes 200 to 211 are the encoder's own shift, function and start symbols, not letters it can carry.
  ['CODE128', ['ABC-123456', 'any ASCII ~!', 'tab\there', '\x00\x7f'], ['', 'é', 'È', 'Ñ', 'AÓ', String.fromCharCode(207)]],
  ['EAN13', ['123456789012', '1234567890128'], ['1234567890123', 'ABC', '12345678901', '12345678901234']],
  ['EAN8', ['1234567', '12345670'], ['12345671', '123456']],
  ['EAN5', ['01234'], ['0123', '012345', 'abcde']],
  ['EAN2', ['01'], ['012', '1']],
  ['UPC', ['01234567890', '012345678905'], ['012345678901', '0123456789']],
  ['ITF14', ['1001234500001', '10012345000017'], ['10012345000018', '123']],
  ['ITF', ['123456', '12'], ['12345', '', '12ab']],
  ['MSI', ['1234567890', '7'], ['12a', '']],
  ['pharmacode', ['3', '131070', '1234', '0012'], ['2', '131071', 'abc', '12abc', ' 12', '+12', '12.0']],
  ['codabar', ['1234567890', 'A123B', 'a123b', '-$:/+.'], ['A12', 'E123E', '']],
];

describe('barcode values per format', () => {
  it('covers the thirteen formats in the order offered', () => {
    expect(validity.map(([format]) => format)).toEqual([...barcodeFormats]);
  });

  // What the panel accepts is exactly what the renderer can encode: a disagreement would draw the
  // placeholder for a value the panel calls valid, or a symbol for one it calls invalid.
  it.each(validity)('%s: the panel test and the renderer encoding agree', (format, good, bad) => {
    for (const value of good) {
      expect(isValidBarcodeValue(format, value), `${format} ${value}`).toBe(true);
      expect(encodeBarcode(format, value).join(''), `${format} ${value}`).toMatch(/^[01]*1[01]*$/);
    }
    for (const value of bad) {
      expect(isValidBarcodeValue(format, value), `${format} ${value}`).toBe(false);
      expect(() => encodeBarcode(format, value), `${format} ${value}`).toThrow();
    }
  });

  it('refuses every value in a format that is none of the thirteen, also names the encoder knows', () => {
    for (const format of ['QR', 'UPCE', 'CODE128A', 'ean13', '', undefined]) {
      expect(isValidBarcodeValue(format, '123456789012')).toBe(false);
      expect(() => encodeBarcode(format, '123456789012')).toThrow();
    }
  });

  it('counts the modules of the guarded EAN and UPC symbols, guard patterns included', () => {
    expect(barcodeModuleCount('EAN13', '123456789012')).toBe(95);
    expect(barcodeModuleCount('EAN8', '1234567')).toBe(67);
    expect(barcodeModuleCount('UPC', '01234567890')).toBe(95);
    expect(barcodeModuleCount('EAN5', '01234')).toBe(47);
    expect(barcodeModuleCount('EAN2', '01')).toBe(20);
    expect(encodeBarcode('EAN13', '123456789012')).toHaveLength(5);
    expect(encodeBarcode('CODE128', 'A').join('')).toMatch(/^[01]+$/);
    expect(() => barcodeModuleCount('EAN13', 'ABC')).toThrow();
  });
});

const barcode = (fields: Partial<ShapeOf<'barcode'>> = {}) => ({ ...getShapeDefaults('barcode'), ...fields }) as ShapeOf<'barcode'>;

describe('sizing a barcode to its box', () => {
  it.each([
    ['guarded EAN-13 leaves room for its leading digit', { format: 'EAN13', text: '123456789012', width: 110, flat: false }, 1],
    ['flat EAN-13 uses the whole width', { format: 'EAN13', text: '123456789012', width: 110, flat: true }, 110 / 95],
    ['an EAN-8 is never given the leading-digit room', { format: 'EAN8', text: '1234567', width: 67, flat: false }, 1],
    ['a box narrower than half a pixel per module', { format: 'EAN13', text: '123456789012', width: 20, flat: true }, 0.5],
  ])('%s', (_name, fields, moduleWidth) => {
    const shape = barcode(fields);
    expect(barcodeMetrics(shape, barcodeModuleCount(shape.format, shape.text)).moduleWidth).toBeCloseTo(moduleWidth, 9);
  });

  it.each([
    [{ height: 30, fontSize: 9, textMargin: 0, displayValue: true }, 21],
    [{ height: 30, fontSize: 9, textMargin: 4, displayValue: true }, 17],
    [{ height: 30, fontSize: 9, textMargin: 0, displayValue: false }, 30],
    [{ height: 5, fontSize: 9, textMargin: 0, displayValue: true }, 1],
  ])('bar height for %o is %d', (fields, barHeight) => {
    expect(barcodeMetrics(barcode(fields), 10).barHeight).toBe(barHeight);
  });

  it('writes bold before italic in the font options', () => {
    expect(barcodeFontOptions({ bold: true, italic: true })).toBe('bold italic ');
    expect(barcodeFontOptions({ bold: false, italic: true })).toBe('italic ');
    expect(barcodeFontOptions({ bold: false, italic: false })).toBe('');
  });

  it('passes the colours, font and value settings to the encoder with a tenth of a pixel of margin', () => {
    const options = barcodeRenderOptions(
      barcode({ fill: '#ffff00', stroke: '#0000ff', fontFamily: 'Oswald', fontSize: 11, bold: true, textAlign: 'left', textMargin: 3 }),
    );
    expect(options).toMatchObject({
      format: 'CODE128',
      margin: 0.1,
      background: '#ffff00',
      lineColor: '#0000ff',
      font: 'Oswald',
      fontSize: 11,
      fontOptions: 'bold ',
      textAlign: 'left',
      textMargin: 3,
      displayValue: true,
      flat: false,
    });
  });
});

/** A 2D context that records what is drawn: fills with their colour, and texts. */
function recordingContext() {
  const calls: Array<[string, ...unknown[]]> = [];
  const context = {
    fillStyle: '',
    font: '',
    textAlign: '',
    textBaseline: '',
    save: () => {},
    restore: () => {},
    scale: (x: number, y: number) => calls.push(['scale', x, y]),
    fillRect(x: number, y: number, w: number, h: number) {
      calls.push(['fillRect', context.fillStyle, x, y, w, h]);
    },
    fillText(text: string, x: number, y: number) {
      calls.push(['fillText', context.fillStyle, context.font, text, x, y]);
    },
  };
  return { context: context as unknown as CanvasRenderingContext2D, calls };
}

describe('the barcode stretched over its box', () => {
  const measure = (text: string) => text.length * 5;

  it('draws the bars and the value in the stroke colour, in the value font', () => {
    const { context, calls } = recordingContext();
    paintStretchedBarcode(context, barcode({ stroke: '#112233', text: 'Q-1', fontFamily: 'Oswald', bold: true }), measure);
    expect(calls.filter(([kind]) => kind === 'fillRect').every(([, colour]) => colour === '#112233')).toBe(true);
    expect(calls.filter(([kind]) => kind === 'fillText').map(([, colour, font, text]) => [colour, font, text])).toEqual([
      ['#112233', 'bold  9px "Oswald", sans-serif', 'Q-1'],
    ]);
  });

  it('keeps what reaches below the base line of the value inside the box', () => {
    const { context, calls } = recordingContext();
    paintStretchedBarcode(context, barcode({ text: 'Qgp', height: 30, fontSize: 9, textMargin: 0 }), measure);
    // Bars 21 high from 0.1 down; the drawing ends at 30.2, scaled into the box's 30; the base line sits a
    // fifth of the size above the end.
    const [, , sy] = calls.find(([kind]) => kind === 'scale') as [string, number, number];
    expect(sy).toBeCloseTo(30 / 30.2, 9);
    const text = calls.find(([kind]) => kind === 'fillText')!;
    expect(text[5]).toBeCloseTo(0.1 + 21 + 9 - 1.8, 9);
  });

  it.each([
    ['a value the format refuses', { format: 'EAN13', text: 'ABC' }],
    ['a format that is none of the thirteen', { format: 'QR', text: '123' }],
    ['an empty value', { text: '' }],
  ])('is a solid box in the stroke colour for %s', (_name, fields) => {
    const { context, calls } = recordingContext();
    paintStretchedBarcode(context, barcode({ ...fields, width: 80, height: 30 }), measure);
    expect(calls).toEqual([['fillRect', '#000000', 0, 0, 80, 30]]);
  });
});
