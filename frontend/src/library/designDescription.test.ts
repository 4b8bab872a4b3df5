import { describe, expect, it } from 'vitest';
import type { Shape } from '../designer/shapes/types';
import { buildDescription } from './designDescription';

const shape = (type: string, fields: Record<string, unknown> = {}) => ({ id: type, type, ...fields }) as unknown as Shape;

describe('buildDescription', () => {
  it.each([
    ['nothing for no shapes', [], ''],
    [
      'whole texts lower-cased, repeats once, in order of first appearance',
      [shape('text', { text: 'Hello World' }), shape('barcode', { text: 'ABC-123' }), shape('text', { text: 'hello world' })],
      'hello world abc-123',
    ],
    ['line breaks and inner blanks kept', [shape('text', { text: 'Two\nLines  here' })], 'two\nlines  here'],
    ['a barcode and a QR code of one text give one entry', [shape('barcode', { text: 'X1' }), shape('qrcode', { text: 'x1' })], 'x1'],
    ['an empty text contributes nothing', [shape('text', { text: '' }), shape('qrcode', { text: 'Q' })], 'q'],
    [
      'path texts, tables and other types contribute nothing',
      [shape('path-text', { text: 'Curve' }), shape('table', { text: 'T' }), shape('rectangle', { text: 'R' })],
      '',
    ],
    ['a value text follows the text of its shape', [shape('barcode', { text: 'Code', value: 'VALUE' })], 'code value'],
    ['texts that are no strings are skipped', [shape('text', { text: 42 }), shape('text', { value: ['x'] })], ''],
    ['empty entries are skipped', [null, undefined, shape('text', { text: 'Kept' })], 'kept'],
    ['lower-casing covers all of Unicode, not only ASCII', [shape('text', { text: 'ÄÖÜ ΣΑΣ İ' })], 'äöü σας i̇'],
  ] as const)('%s', (_, shapes, expected) => {
    expect(buildDescription(shapes as unknown as Shape[])).toBe(expected);
  });
});
