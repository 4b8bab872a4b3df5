import { fontFieldDefaults } from '../base';
import type { TableCell } from '../types';

/** The style that `createTableCells` writes into every new cell: a new shape's font, centred; `fill` stays absent. */
export function tableCellDefaults(): Omit<TableCell, 'text'> {
  return {
    ...fontFieldDefaults(),
    horizontalAlign: 'center',
    verticalAlign: 'middle',
  };
}

/** A new grid of rows x cols cells, each with an empty text and the cell defaults. */
export function createTableCells(rows: number, cols: number): TableCell[][] {
  return Array.from({ length: Math.max(0, rows) }, () =>
    Array.from({ length: Math.max(0, cols) }, () => ({ text: '', ...tableCellDefaults() })),
  );
}
