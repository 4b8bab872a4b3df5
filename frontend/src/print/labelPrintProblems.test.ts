import { beforeEach, describe, expect, it } from 'vitest';
import { useDesignStore } from '../designer/designStore';
import type { ShapeProps, ShapeType } from '../designer/shapes/types';
import { useUiStore } from '../designer/uiStore';
import { setLabelGlobals } from '../library/dialogTesting';
import { labelPrintProblems } from './labelPrintProblems';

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
      // 176 modules need 176 dots: 83.23 canvas pixels, 22.03 mm rounded up.
      'a CODE39 of 176 modules in 169 dots, with the width it needs',
      [['barcode', { name: 'Part', format: 'CODE39', text: '123456789', width: 80, height: 40 }]],
      203,
      ['The barcode "Part" is too narrow for 203 dpi: it needs a width of at least 22.03 mm.'],
    ],
    ['the same barcode at 300 dpi', [['barcode', { name: 'Part', format: 'CODE39', text: '123456789', width: 80, height: 40 }]], 300, []],
    [
      'a QR code whose text its level cannot hold',
      [['qrcode', { name: 'Link', text: 'x'.repeat(1300), level: 'H', width: 60, height: 60 }]],
      203,
      ['The QR code "Link" cannot be drawn. The text takes 1300 bytes; at error correction level H a QR code holds at most 1273.'],
    ],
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
    design([['barcode', { name: 'Part', format: 'CODE39', text: '123456789', width: 80, height: 40 }]]);
    // 22.0217 mm are 0.8670 inch.
    expect(labelPrintProblems(203)).toEqual(['The barcode "Part" is too narrow for 203 dpi: it needs a width of at least 0.87 in.']);
    const id = useDesignStore.getState().shapes[0]!.id;
    useDesignStore.getState().updateShapes([{ id, props: { width: 0.87 * 25.4 * 3.779528 } }]);
    expect(labelPrintProblems(203)).toEqual([]);
  });
});
