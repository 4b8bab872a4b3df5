import { describe, expect, it } from 'vitest';
import { applyFieldUpdate } from './fieldRules';
import { getShapeDefaults, getShapeTypeName, nextShapeName } from './model';
import { shapeRegistry, shapeTypes } from './registry';
import { tableCellDefaults } from './table/tableCells';
import type { Shape, ShapeType } from './types';

describe('shape defaults', () => {
  it('a table without fields of its own is 3 x 3 cells of 60 x 20 with the cell defaults', () => {
    const table = getShapeDefaults('table');
    expect(table).toMatchObject({ type: 'table', rows: 3, cols: 3, width: 180, height: 60, strokeWidth: 1 });
    expect(table.width).toBe(table.colWidths.reduce((a, b) => a + b, 0));
    expect(table.height).toBe(table.rowHeights.reduce((a, b) => a + b, 0));
    expect(table.cells.flat()).toHaveLength(9);
    for (const cell of table.cells.flat()) expect(cell).toEqual({ text: '', ...tableCellDefaults() });
    expect(table.cells.flat().some((cell) => 'fill' in cell)).toBe(false);
  });

  it('a new text is black, without outline, left and middle aligned and not wrapped', () => {
    expect(getShapeDefaults('text')).toMatchObject({
      fill: '#000000',
      strokeWidth: 0,
      horizontalAlign: 'left',
      verticalAlign: 'middle',
      wrap: 'none',
      fontSize: 12,
      fontFamily: 'Arial',
      text: 'Please enter text here',
    });
  });

  it.each([
    ['line', false, true, { lineCap: 'square', hasArrow: false, arrowSize: 5 }],
    ['geometry', true, true, { points: [] }],
    ['rectangle', true, true, { cornerRadius: 0 }],
    ['circle', true, true, { strokeWidth: 1 }],
    ['polygon', true, true, { sides: 5 }],
    ['path-text', true, true, { text: 'Double click to edit', pathStyle: 'circle', pathStyleWaveCycles: 3, horizontalAlign: 'center' }],
    ['image', true, false, { src: '', originalWidth: 100, cropRight: 100, cropBottom: 100, strokeWidth: 0 }],
    ['barcode', true, false, { fontSize: 9, text: '123456789', format: 'CODE128', displayValue: true, strokeWidth: 0 }],
    ['qrcode', true, false, { level: 'M', strokeWidth: 0 }],
  ] as const)('%s: hasFill %s, hasStrokeWidth %s, own fields', (type, hasFill, hasStrokeWidth, own) => {
    expect(getShapeDefaults(type)).toMatchObject({ type, hasFill, hasStrokeWidth, ...own });
  });

  it('only text, path text, barcode and table carry the font fields', () => {
    const withFont = shapeTypes.filter((type) => 'fontFamily' in getShapeDefaults(type));
    expect(withFont).toEqual(['text', 'path-text', 'barcode', 'table']);
  });

  it('a QR code encodes the product address without its final slash', () => {
    expect(getShapeDefaults('qrcode').text).toMatch(/^https?:\/\/.*[^/]$/);
  });

  it('every call builds fresh lists, so one shape never shares a list with another', () => {
    const a = getShapeDefaults('table');
    const b = getShapeDefaults('table');
    a.cells[0][0].text = 'changed';
    a.strokeDash.push(1);
    expect(b.cells[0][0].text).toBe('');
    expect(b.strokeDash).toEqual([5, 5]);
  });

  it('an unknown type gives the common defaults alone', () => {
    expect(getShapeDefaults('star')).toEqual({
      x: 0, y: 0, width: 50, height: 50, rotation: 0, opacity: 1, fill: 'transparent', stroke: '#000000',
      strokeWidth: 1, hasStrokeDash: false, strokeDash: [5, 5], visible: true, locked: false,
    });
  });

  it('registers all eleven types under their own names', () => {
    expect(Object.keys(shapeRegistry)).toHaveLength(11);
    for (const [type, schema] of Object.entries(shapeRegistry)) expect(schema.type).toBe(type);
  });
});

describe('display names', () => {
  it.each([
    ['path-text', true, 'Path Texts'],
    ['', true, 'Objects'],
    ['', false, 'Object'],
    ['qrcode', false, 'QR Code'],
    ['geometry', true, 'Geometries'],
    ['polygon', undefined, 'Polygon'],
    ['nonsense', false, 'Object'],
  ] as const)('%j (plural %s) is %s', (type, plural, name) => {
    expect(getShapeTypeName(type, plural)).toBe(name);
  });
});

describe('nextShapeName', () => {
  const named = (...names: string[]) => names.map((name) => ({ name }));

  it.each([
    ['text', [], 'Text 1'],
    ['text', ['Text 1', 'Text 3'], 'Text 2'],
    ['table', ['Text 1', 'Table 2'], 'Table 1'],
    ['qrcode', ['QR Code 1'], 'QR Code 2'],
  ] as const)('%s among %j gives %s', (type, names, expected) => {
    expect(nextShapeName(type as ShapeType, named(...names))).toBe(expected);
  });
});

describe('numeric field rule of updates', () => {
  const line = { ...getShapeDefaults('line'), id: 'l', name: 'Line 1', height: 1 } as Shape;
  const text = { ...getShapeDefaults('text'), id: 't', name: 'Text 1' } as Shape;

  it.each([
    ['a line keeps its height', line, { height: 40 }, { height: 1 }],
    ['width is raised to 2.01', text, { width: 1 }, { width: 2.01 }],
    ['height is raised to 2.01', text, { height: -5 }, { height: 2.01 }],
    ['a line width is raised too', line, { width: 0 }, { width: 2.01 }],
    ['a numeric text is stored as a number', text, { fontSize: '14' }, { fontSize: 14 }],
    ['a non-number leaves the field', text, { opacity: 'abc' }, { opacity: 1 }],
    ['infinity leaves the field', text, { x: Number.POSITIVE_INFINITY }, { x: 0 }],
    ['an empty text leaves the field', text, { rotation: '' }, { rotation: 0 }],
    ['texts are stored unchanged', text, { text: '42' }, { text: '42' }],
    ['a field the defaults lack is stored unchanged', text, { note: 7 }, { note: 7 }],
    ['lists are stored unchanged', text, { strokeDash: ['3', 3] }, { strokeDash: ['3', 3] }],
  ] as const)('%s', (_, shape, props, expected) => {
    const before = structuredClone(shape);
    expect(applyFieldUpdate(shape, props)).toMatchObject(expected);
    expect(shape).toEqual(before);
  });
});
