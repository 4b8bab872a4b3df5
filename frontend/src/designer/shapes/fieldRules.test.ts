import { describe, expect, it } from 'vitest';
import { MAX_SHAPE_SIZE, POSITION_RANGE } from './base';
import { applyFieldUpdate, clampLoadedShape } from './fieldRules';
import { MAX_OUTLINE_VALUES } from './geometry/geometry.schema';
import { getShapeDefaults } from './model';
import type { Shape, ShapeType } from './types';

const loaded = (fields: Record<string, unknown>) =>
  ({ id: 'a', name: 'A', x: 10, y: 10, width: 50, height: 50, ...fields }) as unknown as Shape;

describe('clamping a loaded shape to what its panels allow', () => {
  it.each([
    ['polygon sides above 20', { type: 'polygon', sides: 1e9 }, { sides: 20 }],
    ['polygon sides below 4, rounded', { type: 'polygon', sides: 2.6 }, { sides: 4 }],
    ['polygon sides that are no number take the default', { type: 'polygon', sides: 'many' }, { sides: 5 }],
    ['a numeric text is read as a number', { type: 'polygon', sides: '7' }, { sides: 7 }],
    ['wave cycles', { type: 'path-text', pathStyleWaveCycles: 500 }, { pathStyleWaveCycles: 15 }],
    ['path offset keeps the circle range on a wave', { type: 'path-text', pathStyle: 'wave', pathOffset: -60 }, { pathOffset: -60 }],
    ['path offset beyond both ranges', { type: 'path-text', pathOffset: 1e6 }, { pathOffset: 100 }],
    ['font size', { type: 'text', fontSize: 1e7 }, { fontSize: 1000 }],
    ['letter spacing', { type: 'text', letterSpacing: -40 }, { letterSpacing: -5 }],
    ['line height', { type: 'text', lineHeight: 0.0001 }, { lineHeight: 0.5 }],
    ['stroke width', { type: 'rectangle', strokeWidth: 5000 }, { strokeWidth: 30 }],
    ['a table grid line is at least 1', { type: 'table', strokeWidth: 0 }, { strokeWidth: 1 }],
    ['corner radius', { type: 'rectangle', cornerRadius: -3 }, { cornerRadius: 0 }],
    ['arrow size', { type: 'line', arrowSize: 900 }, { arrowSize: 30 }],
    ['barcode value margin', { type: 'barcode', textMargin: 99 }, { textMargin: 30 }],
    ['cell padding', { type: 'table', cellPadding: 50 }, { cellPadding: 10 }],
    ['opacity', { type: 'circle', opacity: 7 }, { opacity: 1 }],
    ['size below the minimum', { type: 'circle', width: 0.5 }, { width: 2.01 }],
    ['size beyond any label', { type: 'image', height: 1e9 }, { height: MAX_SHAPE_SIZE }],
    ['a line keeps its own height', { type: 'line', height: 1 }, { height: 1 }],
    ['rotation within one turn', { type: 'rectangle', rotation: -90 }, { rotation: 270 }],
    ['a position far beyond the label', { type: 'text', x: 1e308, y: '-1e308' }, { x: POSITION_RANGE.max, y: POSITION_RANGE.min }],
    ['a position beside the label is kept', { type: 'text', x: -500, y: 10_700 }, { x: -500, y: 10_700 }],
    ['dash within the dash slider', { type: 'rectangle', strokeDash: [0.001, 1e9, 4] }, { strokeDash: [1, 25] }],
    ['a dash that is no list', { type: 'rectangle', strokeDash: 'dotted' }, { strokeDash: [5, 5] }],
  ])('%s', (_, fields, expected) => {
    expect(clampLoadedShape(loaded(fields))).toMatchObject(expected);
  });

  it('keeps values inside the ranges as they are and adds no missing field', () => {
    const shape = loaded({ type: 'polygon', sides: 8, rotation: 45.5, opacity: 0.3, custom: 'kept' });
    expect(clampLoadedShape(shape)).toStrictEqual(shape);
  });

  it('gives a table the grid its panels keep: rows x cols cells, one size per row and column', () => {
    const shape = loaded({
      type: 'table',
      rows: 1e6,
      cols: 2,
      rowHeights: [30, 'x', -4],
      colWidths: [50, 70, 90, 110],
      cells: [[{ text: 'a', fontSize: 1e6 }, { text: 'b' }, { text: 'surplus' }], 'not a row'],
      width: 9999,
      height: 1,
    });
    const table = clampLoadedShape(shape);
    expect(table.rows).toBe(20);
    expect(table.cols).toBe(2);
    expect(table.rowHeights).toHaveLength(20);
    expect(table.rowHeights!.slice(0, 4)).toEqual([30, 20, 2.01, 20]);
    expect(table.colWidths).toEqual([50, 70]);
    expect(table.cells).toHaveLength(20);
    expect(table.cells![0]).toEqual([{ text: 'a', fontSize: 1000 }, { text: 'b' }]);
    expect(table.cells![1]).toEqual([{ text: '' }, { text: '' }]);
    expect(table.width).toBe(120);
    expect(table.height).toBeCloseTo(table.rowHeights!.reduce((a, b) => a + b, 0));
  });

  it('keeps an outline to finite x, y pairs of bounded length', () => {
    expect(clampLoadedShape(loaded({ type: 'geometry', points: [0, 0, 'a', 5, 10, '10', 3] })).points).toEqual([0, 0, 10, 10]);
    const huge = Array.from({ length: MAX_OUTLINE_VALUES * 50 }, (_, i) => i % 40);
    expect(clampLoadedShape(loaded({ type: 'geometry', points: huge })).points).toHaveLength(MAX_OUTLINE_VALUES);
    expect(clampLoadedShape(loaded({ type: 'geometry', points: { 0: 1 } })).points).toEqual([]);
  });

  it('keeps a crop window inside the picture and at least one pixel wide', () => {
    const image = clampLoadedShape(
      loaded({ type: 'image', originalWidth: 300, originalHeight: 200, cropLeft: 500, cropRight: 10, cropTop: -8, cropBottom: 900 }),
    );
    expect(image).toMatchObject({ cropLeft: 299, cropRight: 300, cropTop: 0, cropBottom: 200 });
  });
});

describe('an update stores what loading keeps', () => {
  it.each([
    ['a negative font size', 'text', { fontSize: -3 }, { fontSize: 1 }],
    ['a huge font size', 'text', { fontSize: 99999 }, { fontSize: 1000 }],
    ['a font size typed as text', 'barcode', { fontSize: '14' }, { fontSize: 14 }],
    ['a negative stroke width', 'rectangle', { strokeWidth: -4 }, { strokeWidth: 0 }],
    ['a table grid line thinner than 1', 'table', { strokeWidth: 0 }, { strokeWidth: 1 }],
    ['a width below the minimum', 'circle', { width: 1 }, { width: 2.01 }],
    ['a width beyond any label', 'image', { width: 1e9 }, { width: MAX_SHAPE_SIZE }],
    ['a rotation below 0', 'rectangle', { rotation: -30 }, { rotation: 330 }],
    ['a fractional count', 'polygon', { sides: 3.6 }, { sides: 4 }],
    ['an opacity above 1', 'text', { opacity: 5 }, { opacity: 1 }],
    ['a cell padding beyond the slider', 'table', { cellPadding: 40 }, { cellPadding: 10 }],
    ['a line height of 0', 'text', { lineHeight: 0 }, { lineHeight: 0.5 }],
  ])('%s', (_, type, update, expected) => {
    const updated = applyFieldUpdate(loaded({ ...getShapeDefaults(type as ShapeType) }), update);
    expect(updated).toMatchObject(expected);
    // Saving and opening the design gives back what the update stored.
    expect(clampLoadedShape(updated)).toStrictEqual(updated);
  });

  it('keeps a value that is no number out, and a position within the band that loading keeps', () => {
    const updated = applyFieldUpdate(loaded({ type: 'text', fontSize: 12 }), { fontSize: 'big', x: -5e6, y: 10_700 });
    expect(updated).toMatchObject({ fontSize: 12, x: POSITION_RANGE.min, y: 10_700 });
    expect(clampLoadedShape(updated)).toStrictEqual(updated);
  });
});
