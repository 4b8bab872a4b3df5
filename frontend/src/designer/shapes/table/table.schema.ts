import { fontRanges, MAX_SHAPE_SIZE, MIN_SHAPE_SIZE } from '../base';
import { clampToRange, toFiniteNumber } from '../numbers';
import { defineShape, type NumericRange } from '../schema';
import type { Shape, TableCell } from '../types';
import { createTableCells } from './tableCells';

export const DEFAULT_ROW_HEIGHT = 20;
export const DEFAULT_COL_WIDTH = 60;

const gridCount: NumericRange = { min: 1, max: 20, integer: true };
const trackSize: NumericRange = { min: MIN_SHAPE_SIZE, max: MAX_SHAPE_SIZE };

function count(value: unknown, fallback: number): number {
  const n = toFiniteNumber(value);
  return Number.isFinite(n) ? clampToRange(n, gridCount) : fallback;
}

function tracks(list: unknown, length: number, fallback: number): number[] {
  const given = Array.isArray(list) ? list : [];
  return Array.from({ length }, (_, i) => {
    const n = toFiniteNumber(given[i]);
    return Number.isFinite(n) ? clampToRange(n, trackSize) : fallback;
  });
}

function repairCell(cell: unknown): TableCell {
  if (typeof cell !== 'object' || cell === null || Array.isArray(cell)) return { text: '' };
  const repaired = { ...(cell as TableCell) };
  if ('fontSize' in repaired) {
    const n = toFiniteNumber(repaired.fontSize);
    if (Number.isFinite(n)) repaired.fontSize = clampToRange(n, fontRanges.fontSize);
    else delete repaired.fontSize;
  }
  return repaired;
}

/**
 * A loaded table as its panels keep it: rows x cols cells, one height per row and one width per column,
 * and the box the sum of them. Surplus rows, columns and sizes are dropped (the panels would append new
 * rows after them otherwise), missing ones take the new-row and new-column defaults.
 */
function repairGrid(shape: Shape): Shape {
  const rows = count(shape.rows, 3);
  const cols = count(shape.cols, 3);
  const rowHeights = tracks(shape.rowHeights, rows, DEFAULT_ROW_HEIGHT);
  const colWidths = tracks(shape.colWidths, cols, DEFAULT_COL_WIDTH);
  const givenRows: unknown[] = Array.isArray(shape.cells) ? shape.cells : [];
  const cells = Array.from({ length: rows }, (_, i) => {
    const row: unknown[] = Array.isArray(givenRows[i]) ? (givenRows[i] as unknown[]) : [];
    return Array.from({ length: cols }, (_, j) => repairCell(row[j]));
  });
  return {
    ...shape,
    rows,
    cols,
    rowHeights,
    colWidths,
    cells,
    width: colWidths.reduce((a, b) => a + b, 0),
    height: rowHeights.reduce((a, b) => a + b, 0),
  };
}

type CellKind = 'string' | 'number' | 'boolean';

/** The kinds of a cell's members; a style member that is present overrides the table's value. */
const CELL_KINDS: Readonly<Record<string, CellKind>> = {
  text: 'string',
  fontSize: 'number',
  fontFamily: 'string',
  bold: 'boolean',
  italic: 'boolean',
  underline: 'boolean',
  strikethrough: 'boolean',
  textTransform: 'string',
  horizontalAlign: 'string',
  verticalAlign: 'string',
  fill: 'string',
};

function cellMemberFits(kind: CellKind, value: unknown): boolean {
  return kind === 'number' ? Number.isFinite(toFiniteNumber(value)) : typeof value === kind;
}

/**
 * A loaded table whose cells hold members of their kinds: a cell text of the wrong kind becomes empty, a
 * style member of the wrong kind is dropped so that the table's own value applies. Named as "cells" once.
 */
function repairCellMembers(shape: Shape): { shape: Shape; reset: string[] } {
  if (!Array.isArray(shape.cells)) return { shape, reset: [] };
  let changed = false;
  const cells = (shape.cells as unknown[]).map((row) => {
    if (!Array.isArray(row)) return row;
    return row.map((cell: unknown) => {
      if (typeof cell !== 'object' || cell === null || Array.isArray(cell)) return cell;
      const fields = cell as Record<string, unknown>;
      const wrong = Object.keys(CELL_KINDS).filter((m) => m in fields && !cellMemberFits(CELL_KINDS[m], fields[m]));
      if (wrong.length === 0) return cell;
      changed = true;
      const repaired: Record<string, unknown> = { ...fields };
      for (const member of wrong) {
        if (member === 'text') repaired.text = '';
        else delete repaired[member];
      }
      return repaired;
    });
  });
  return changed ? { shape: { ...shape, cells: cells as TableCell[][] }, reset: ['cells'] } : { shape, reset: [] };
}

export const tableSchema = defineShape<'table'>({
  type: 'table',
  displayName: { singular: 'Table', plural: 'Tables' },
  capabilities: { hasFill: true, hasStrokeWidth: true, hasFont: true, fixedHeight: false },
  ownDefaults: () => ({
    rows: 3,
    cols: 3,
    rowHeights: [DEFAULT_ROW_HEIGHT, DEFAULT_ROW_HEIGHT, DEFAULT_ROW_HEIGHT],
    colWidths: [DEFAULT_COL_WIDTH, DEFAULT_COL_WIDTH, DEFAULT_COL_WIDTH],
    cells: createTableCells(3, 3),
    cellPadding: 2,
    horizontalAlign: 'center',
    verticalAlign: 'middle',
    fill: '#ffffff',
    stroke: '#000000',
    strokeWidth: 1,
    width: 180,
    height: 60,
  }),
  ranges: {
    rows: gridCount,
    cols: gridCount,
    cellPadding: { min: 0, max: 10 },
    // A table's grid lines are never thinner than 1 px, as its stroke field allows.
    strokeWidth: { min: 1, max: 30 },
  },
  repairLoaded: repairGrid,
  repairLoadedMembers: repairCellMembers,
});
