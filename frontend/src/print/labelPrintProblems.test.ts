import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useDesignStore } from '../designer/designStore';
import type { ShapeProps, ShapeType } from '../designer/shapes/types';
import { useUiStore } from '../designer/uiStore';
import { setLabelGlobals } from '../library/dialogTesting';
import { showConfirm } from '../kit';
import { confirmFineBarcodes, labelPrintProblems, labelPrintWarnings } from './labelPrintProblems';

vi.mock('../kit', async (original) => ({ ...(await original<typeof import('../kit')>()), showConfirm: vi.fn(async () => true) }));

function design(shapes: ReadonlyArray<[ShapeType, ShapeProps]>) {
  useDesignStore.getState().loadDesign(shapes.map(([type, props], i) => ({ id: `s${i}`, type, x: 100, y: 50, width: 80, height: 40, ...props })));
}

beforeEach(() => {
  setLabelGlobals({ labelWidth: 60, labelHeight: 30 });
  useUiStore.setState({ rulerUnit: 'mm' });
});

// 80 canvas pixels are 169 dots at 203 dpi, 250 at 300, 500 at 600.
describe('what keeps a label from a picture at a resolution', () => {
  it.each<[string, ReadonlyArray<[ShapeType, ShapeProps]>, number, string[]]>([
    ['the default barcode prints', [['barcode', { name: 'Barcode 1', width: 80, height: 40 }]], 203, []],
    [
      'a value its format refuses, named with the shape',
      [['barcode', { name: 'Price', format: 'EAN13', text: 'ABC', width: 80, height: 40 }]],
      600,
      ['The barcode "Price" has a value that EAN13 does not accept.'],
    ],
    [
      'a pharmacode with letters, shown as the panels show the format',
      [['barcode', { name: 'Lot', format: 'pharmacode', text: '12abc', width: 80, height: 40 }]],
      203,
      ['The barcode "Lot" has a value that Pharmacode does not accept.'],
    ],
    [
      // 101 modules need 101 dots: 47.76 canvas pixels, 12.64 mm rounded up.
      'a CODE128 of 101 modules in 84 dots, with the width it needs',
      [['barcode', { name: 'Part', text: '123456789', width: 40, height: 40 }]],
      203,
      ['The barcode "Part" is too narrow for 203 dpi: it needs a width of at least 12.64 mm.'],
    ],
    [
      // 77 narrow and 33 wide elements need 77 + 2 x 33 = 143 dots even at the least ratio: 17.9 mm.
      'a CODE39 in 127 dots, with the ratio tried',
      [['barcode', { name: 'Part', format: 'CODE39', text: '123456789', width: 60, height: 40 }]],
      203,
      ['The barcode "Part" is too narrow for 203 dpi, even with its wide bars at 2:1: it needs a width of at least 17.9 mm.'],
    ],
    ['the same CODE39 in the default box, at 2:1', [['barcode', { name: 'Part', format: 'CODE39', text: '123456789', width: 80, height: 40 }]], 203, []],
    [
      'a QR code whose text its level cannot hold',
      [['qrcode', { name: 'Link', text: 'x'.repeat(1300), level: 'H', width: 60, height: 60 }]],
      203,
      ['The QR code "Link" cannot be drawn. The text takes 1300 bytes; at error correction level H a QR code holds at most 1273.'],
    ],
    [
      // 'HELLO' is a symbol of 21 modules; 9 canvas pixels are 19 dots at 203 dpi, 21 dots are 2.63 mm.
      'a QR code too small for a dot a module, with the size it needs',
      [['qrcode', { name: 'Tiny', text: 'HELLO', level: 'M', width: 9, height: 12 }]],
      203,
      ['The QR code "Tiny" is too small for 203 dpi: it needs a width and height of at least 2.63 mm.'],
    ],
    ['the same QR code at 300 dpi, on a dot a module', [['qrcode', { name: 'Tiny', text: 'HELLO', level: 'M', width: 9, height: 12 }]], 300, []],
    ['a hidden barcode, which is not in the picture', [['barcode', { name: 'Off', format: 'EAN13', text: 'ABC', visible: false }]], 203, []],
    [
      'every shape that fails, in the design order',
      [
        ['qrcode', { name: 'Empty', text: '' }],
        ['rectangle', { name: 'Frame' }],
        ['barcode', { name: 'Bad', format: 'EAN8', text: '1', width: 80 }],
      ],
      203,
      ['The QR code "Empty" cannot be drawn. The QR code has no text to encode.', 'The barcode "Bad" has a value that EAN8 does not accept.'],
    ],
  ])('%s', (_name, shapes, dpi, problems) => {
    design(shapes);
    expect(labelPrintProblems(dpi)).toEqual(problems);
  });

  it('gives the width needed in the ruler unit, rounded up, so that typing it is enough', () => {
    useUiStore.setState({ rulerUnit: 'in' });
    design([['barcode', { name: 'Part', format: 'CODE39', text: '123456789', width: 60, height: 40 }]]);
    // 143 dots are 0.7044 inch.
    expect(labelPrintProblems(203)).toEqual(['The barcode "Part" is too narrow for 203 dpi, even with its wide bars at 2:1: it needs a width of at least 0.71 in.']);
    const id = useDesignStore.getState().shapes[0]!.id;
    useDesignStore.getState().updateShapes([{ id, props: { width: 0.71 * 25.4 * 3.779528 } }]);
    expect(labelPrintProblems(203)).toEqual([]);
  });

  it('answers again for the same design after its name, the ruler unit, the label or the resolution changed', () => {
    design([['barcode', { name: 'Part', format: 'CODE39', text: '123456789', width: 60, height: 40 }]]);
    const refusal = (name: string, dpi: number, width: string) =>
      `The barcode "${name}" is too narrow for ${dpi} dpi, even with its wide bars at 2:1: it needs a width of at least ${width}.`;
    expect(labelPrintProblems(203)).toEqual([refusal('Part', 203, '17.9 mm')]);
    useUiStore.setState({ rulerUnit: 'in' });
    expect(labelPrintProblems(203)).toEqual([refusal('Part', 203, '0.71 in')]);
    useUiStore.setState({ rulerUnit: 'mm' });
    expect(labelPrintProblems(203)).toEqual([refusal('Part', 203, '17.9 mm')]);
    // A canvas of twice the pixels to the millimetre: the same box is half as wide on the label.
    const page = window as unknown as { pixelsPerMm?: number };
    page.pixelsPerMm = 2 * 3.779528;
    try {
      expect(labelPrintProblems(203)).toEqual([refusal('Part', 203, '8.95 mm')]);
    } finally {
      delete page.pixelsPerMm;
    }
    const id = useDesignStore.getState().shapes[0]!.id;
    useDesignStore.getState().updateShapes([{ id, props: { name: 'Lot' } }]);
    expect(labelPrintProblems(203)).toEqual([refusal('Lot', 203, '17.9 mm')]);
    expect(labelPrintProblems(600)).toEqual([]);
    expect(labelPrintWarnings(300)).toEqual([
      'The barcode "Lot" prints at 300 dpi with 1 dot per module (wide bars at 3:1), which many scanners cannot read: for 2 dots per module it needs a width of at least 24.22 mm.',
    ]);
  });
});

// 80 canvas pixels are 169 dots at 203 dpi, 250 at 300.
describe('barcodes that print on fewer than 2 dots per module', () => {
  const fine = (name: string, width: string, ratio = '') =>
    `The barcode "${name}" prints at 203 dpi with 1 dot per module${ratio}, which many scanners cannot read: for 2 dots per module it needs a width of at least ${width}.`;
  it.each<[string, ReadonlyArray<[ShapeType, ShapeProps]>, number, string[]]>([
    // 101 modules: 202 dots are 25.275 mm.
    ['the default barcode at 203 dpi', [['barcode', { name: 'Barcode 1' }]], 203, [fine('Barcode 1', '25.28 mm')]],
    ['the default barcode at 300 dpi, on 2 dots per module', [['barcode', { name: 'Barcode 1' }]], 300, []],
    // 107 modules with the leading digit's room: 214 dots.
    ['an EAN-13', [['barcode', { name: 'Price', format: 'EAN13', text: '4006381333931' }]], 203, [fine('Price', '26.78 mm')]],
    ['the same EAN-13 two modules a dot wider', [['barcode', { name: 'Price', format: 'EAN13', text: '4006381333931', width: 102 }]], 203, []],
    // 63 narrow and 27 wide elements: 3:1 fits one dot a module; 2 x 117 dots are 29.28 mm.
    ['a CODE39 with its ratio', [['barcode', { name: 'Part', format: 'CODE39', text: 'PART-42' }]], 203, [fine('Part', '29.28 mm', ' (wide bars at 3:1)')]],
    ['a barcode refused instead', [['barcode', { name: 'Bad', format: 'EAN13', text: 'ABC' }]], 203, []],
    ['a barcode too narrow, refused instead', [['barcode', { name: 'Part', width: 40 }]], 203, []],
    ['a hidden barcode', [['barcode', { name: 'Off', visible: false }]], 203, []],
    // 15 canvas pixels are 31 dots: 1 dot for each of 21 modules; 42 dots are 5.26 mm.
    [
      'a QR code on 1 dot per module',
      [['qrcode', { name: 'Link', text: 'HELLO', level: 'L', width: 15, height: 40 }]],
      203,
      ['The QR code "Link" prints at 203 dpi with 1 dot per module, which many scanners cannot read: for 2 dots per module it needs a width and height of at least 5.26 mm.'],
    ],
    ['the same QR code a little larger, on 2 dots per module', [['qrcode', { name: 'Link', text: 'HELLO', level: 'L', width: 20, height: 20 }]], 203, []],
    ['a QR code too small, refused instead', [['qrcode', { name: 'Tiny', text: 'HELLO', width: 9, height: 9 }]], 203, []],
  ])('%s', (_name, shapes, dpi, warnings) => {
    design(shapes);
    expect(labelPrintWarnings(dpi)).toEqual(warnings);
  });
});

describe('the question before a picture with codes on 1 dot per module', () => {
  const fineBarcode: [ShapeType, ShapeProps] = ['barcode', { name: 'Part' }];
  const fineQr = (name: string): [ShapeType, ShapeProps] => ['qrcode', { name, text: 'HELLO', level: 'L', width: 15, height: 15 }];
  it.each<[string, ReadonlyArray<[ShapeType, ShapeProps]>, string | null]>([
    ['a barcode', [fineBarcode], 'Barcode May Not Scan'],
    ['a QR code', [fineQr('Link')], 'QR Code May Not Scan'],
    ['two QR codes', [fineQr('Link'), fineQr('Menu')], 'QR Codes May Not Scan'],
    ['a barcode and a QR code', [fineBarcode, fineQr('Link')], 'Barcodes and QR Codes May Not Scan'],
    ['nothing on too few dots', [['qrcode', { name: 'Link', text: 'HELLO', width: 40, height: 40 }]], null],
  ])('about %s is titled for them', async (_name, shapes, title) => {
    vi.mocked(showConfirm).mockClear();
    design(shapes);
    expect(await confirmFineBarcodes(203, 'Print Anyway')).toBe(true);
    if (title === null) expect(showConfirm).not.toHaveBeenCalled();
    else expect(showConfirm).toHaveBeenCalledWith(title, labelPrintWarnings(203).join(' '), { confirmText: 'Print Anyway', icon: 'warning' });
  });
});
