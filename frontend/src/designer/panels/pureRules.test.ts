import { describe, expect, it } from 'vitest';
import { getShapeDefaults } from '../shapes/model';
import type { Shape } from '../shapes/types';
import { cropEdgeMove, cropFieldsOf, cropSwitch } from './imageCrop';
import { cellsWithStyle, distributedCols, distributedRows, effectiveCellStyle, heldCount, withCols, withRows } from './tableStructure';

const table = (fields: Partial<Shape> = {}): Shape => ({ ...(getShapeDefaults('table') as unknown as Shape), id: 't', name: 't', ...fields });

describe('table structure', () => {
  const sidebarTable = () => table({ rows: 2, cols: 3, rowHeights: [20, 20], colWidths: [60, 60, 60], height: 40, cells: [[{ text: 'a' }, { text: 'b' }, { text: 'c' }], [{ text: 'd' }, { text: 'e' }, { text: 'f' }]] });

  it('appends empty rows of the current width with rows of 20', () => {
    const changes = withRows(sidebarTable(), 4);
    expect(changes).toMatchObject({ rows: 4, rowHeights: [20, 20, 20, 20], height: 80 });
    expect(changes.cells).toHaveLength(4);
    expect((changes.cells as Shape['cells'])![3]).toEqual([{ text: '' }, { text: '' }, { text: '' }]);
    expect((changes.cells as Shape['cells'])![0][0]).toEqual({ text: 'a' });
  });

  it('drops columns from every row and their widths', () => {
    const changes = withCols(sidebarTable(), 1);
    expect(changes).toMatchObject({ cols: 1, colWidths: [60], width: 60, cells: [[{ text: 'a' }], [{ text: 'd' }]] });
  });

  it('never shares cells with the table it came from', () => {
    const source = sidebarTable();
    const changes = withRows(source, 2);
    (changes.cells as NonNullable<Shape['cells']>)[0][0].text = 'changed';
    expect(source.cells![0][0].text).toBe('a');
  });

  it.each([
    ['25', 20],
    ['', 1],
    ['0', 1],
    ['-3', 1],
    ['7', 7],
    ['4.6', 4],
  ])('holds a typed count %j at %i', (typed, n) => {
    expect(heldCount(typed)).toBe(n);
  });

  it('distributes row heights and column widths evenly over their sum', () => {
    expect(distributedRows(table({ rows: 2, rowHeights: [10, 30] }))).toEqual({ rowHeights: [20, 20], height: 40 });
    expect(distributedRows(table({ rows: 2, rowHeights: [] }))).toEqual({ rowHeights: [20, 20], height: 40 });
    expect(distributedCols(table({ cols: 2, colWidths: [50, 10] }))).toEqual({ colWidths: [30, 30], width: 60 });
  });

  it('reads a cell style from the cell, then from the table for font and alignment, then from the defaults', () => {
    const t = table({ fontFamily: 'Oswald', fontSize: 20, cells: [[{ text: '', fontSize: 9 }, { text: '' }]] });
    expect(effectiveCellStyle(t, 0, 0, 'fontSize')).toBe(9);
    expect(effectiveCellStyle(t, 0, 1, 'fontSize')).toBe(20);
    expect(effectiveCellStyle(t, 0, 1, 'fontFamily')).toBe('Oswald');
    expect(effectiveCellStyle(t, 0, 1, 'bold')).toBe(false);
    expect(effectiveCellStyle(t, 0, 1, 'textTransform')).toBe('none');
  });

  it('styles one cell of a copied grid, and nothing for a cell that does not exist', () => {
    const t = table({ cells: [[{ text: 'x' }, { text: 'y' }]] });
    expect(cellsWithStyle(t, 0, 1, { bold: true })).toEqual([[{ text: 'x' }, { text: 'y', bold: true }]]);
    expect(t.cells![0][1].bold).toBeUndefined();
    expect(cellsWithStyle(t, 1, 0, { bold: true })).toBeNull();
  });
});

describe('image crop', () => {
  const picture = (fields: Partial<Shape> = {}) =>
    cropFieldsOf({ ...(getShapeDefaults('image') as unknown as Shape), id: 'i', name: 'i', originalWidth: 300, originalHeight: 200, cropRight: 300, cropBottom: 200, width: 100, height: 66.67, ...fields });

  it('halves the width when the left edge moves to the middle, and switching off restores it', () => {
    const moved = cropEdgeMove(picture(), 'left', 150);
    expect(moved).toEqual({ cropLeft: 150, width: 50 });
    expect(cropSwitch(picture({ cropLeft: 150, width: 50 }), false)).toEqual({ hasCrop: false, width: 100, height: 66.67 });
  });

  it('shrinks the box to the window when switched on', () => {
    const on = cropSwitch(picture({ cropLeft: 75, cropBottom: 100 }), true);
    expect(on.width).toBeCloseTo(75, 9);
    expect(on.height).toBeCloseTo(33.335, 9);
    expect(on.hasCrop).toBe(true);
  });

  it.each([
    ['left', 400, { cropLeft: 299 }],
    ['right', -5, { cropRight: 1 }],
    ['top', 500, { cropTop: 199 }],
    ['bottom', 0, { cropBottom: 1 }],
  ] as const)('keeps the window one picture pixel wide when the %s edge overshoots', (edge, v, expected) => {
    const big = picture({ width: 3000, height: 2000 });
    expect(cropEdgeMove(big, edge, v)).toMatchObject(expected);
  });

  it('ignores a move that would make the box smaller than a shape may be', () => {
    expect(cropEdgeMove(picture(), 'left', 299)).toBeNull();
    expect(cropEdgeMove(picture(), 'right', 300)).toEqual({ cropRight: 300, width: 100 });
  });

  it('brings the right and bottom edges back to the whole picture', () => {
    const cropped = picture({ cropRight: 150, cropBottom: 100, width: 50, height: 33 });
    expect(cropEdgeMove(cropped, 'right', 300)).toEqual({ cropRight: 300, width: 100 });
    expect(cropEdgeMove(cropped, 'bottom', 200)).toEqual({ cropBottom: 200, height: 66 });
  });
});
