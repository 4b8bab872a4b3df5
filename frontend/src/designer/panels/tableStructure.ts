// Rows, columns and their sizes of a table, rebuilt from the bottom-most selected table. Every change keeps
// the table's invariants: one height per row, one width per column, rows x cols cells, and the box the sum
// of the sizes.

import { DEFAULT_COL_WIDTH, DEFAULT_ROW_HEIGHT } from '../shapes/table/table.schema';
import { tableCellDefaults } from '../shapes/table/tableCells';
import type { Shape, ShapeChanges, TableCell } from '../shapes/types';

export const TABLE_MIN_COUNT = 1;
export const TABLE_MAX_COUNT = 20;

const sum = (list: readonly number[]) => list.reduce((a, b) => a + b, 0);

function countOf(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 3;
}

/** A typed count held within 1 to 20; an emptied field counts as 0, hence 1. */
export function heldCount(text: string): number {
  const n = text.trim() === '' ? 0 : Math.trunc(Number(text));
  return Math.min(TABLE_MAX_COUNT, Math.max(TABLE_MIN_COUNT, Number.isFinite(n) ? n : 0));
}

function copyCells(table: Shape): TableCell[][] {
  return (Array.isArray(table.cells) ? table.cells : []).map((row) => (Array.isArray(row) ? row.map((cell) => ({ ...cell })) : []));
}

/** A new cell has no style of its own, so the table's default text style applies to it. */
const newCell = (): TableCell => ({ text: '' });

function sizes(list: unknown, length: number, fallback: number): number[] {
  const given = Array.isArray(list) ? list.map((n) => (typeof n === 'number' && Number.isFinite(n) ? n : fallback)) : [];
  const next = given.slice(0, length);
  while (next.length < length) next.push(fallback);
  return next;
}

export function withRows(table: Shape, n: number): ShapeChanges {
  const cols = countOf(table.cols);
  const cells = copyCells(table).slice(0, n);
  while (cells.length < n) cells.push(Array.from({ length: cols }, newCell));
  const rowHeights = sizes(table.rowHeights, n, DEFAULT_ROW_HEIGHT);
  return { rows: n, cells, rowHeights, height: sum(rowHeights) };
}

export function withCols(table: Shape, n: number): ShapeChanges {
  const rows = countOf(table.rows);
  const given = copyCells(table);
  const cells = Array.from({ length: rows }, (_, i) => {
    const row = (given[i] ?? []).slice(0, n);
    while (row.length < n) row.push(newCell());
    return row;
  });
  const colWidths = sizes(table.colWidths, n, DEFAULT_COL_WIDTH);
  return { cols: n, cells, colWidths, width: sum(colWidths) };
}

export function distributedRows(table: Shape): ShapeChanges {
  const m = countOf(table.rows);
  const given = Array.isArray(table.rowHeights) ? sum(table.rowHeights) : 0;
  const total = given > 0 ? given : m * DEFAULT_ROW_HEIGHT;
  return { rowHeights: Array.from({ length: m }, () => total / m), height: total };
}

export function distributedCols(table: Shape): ShapeChanges {
  const m = countOf(table.cols);
  const given = Array.isArray(table.colWidths) ? sum(table.colWidths) : 0;
  const total = given > 0 ? given : m * DEFAULT_COL_WIDTH;
  return { colWidths: Array.from({ length: m }, () => total / m), width: total };
}

type CellStyleKey = Exclude<keyof TableCell, 'text'>;

/** Keys a cell may leave to its table; the rest fall back on the cell defaults. */
const tableLevelKeys: ReadonlySet<CellStyleKey> = new Set(['fontSize', 'fontFamily', 'horizontalAlign', 'verticalAlign']);

export function pickedCell(table: Shape, row: number, col: number): TableCell | undefined {
  const cells = Array.isArray(table.cells) ? table.cells : [];
  return Array.isArray(cells[row]) ? cells[row][col] : undefined;
}

/** A cell's style as drawn: its own value, else the table's (for font and alignment), else the default. */
export function effectiveCellStyle(table: Shape, row: number, col: number, key: CellStyleKey): unknown {
  const cell = pickedCell(table, row, col);
  if (cell && cell[key] !== undefined) return cell[key];
  if (tableLevelKeys.has(key)) {
    const own = (table as unknown as Record<string, unknown>)[key];
    if (own !== undefined) return own;
  }
  return (tableCellDefaults() as Record<string, unknown>)[key];
}

/** The table's grid with the props merged into one cell; null when that cell does not exist. */
export function cellsWithStyle(table: Shape, row: number, col: number, props: Partial<TableCell>): TableCell[][] | null {
  const cells = copyCells(table);
  if (!cells[row] || !cells[row][col]) return null;
  cells[row][col] = { ...cells[row][col], ...props };
  return cells;
}
