import type { TableCell } from '../types';

/** The style that `createTableCells` writes into every new cell; `fill` stays absent. */
export function tableCellDefaults(): Omit<TableCell, 'text'> {
  return {
    fontSize: 12,
    fontFamily: 'Arial',
    bold: false,
    italic: false,
    underline: false,
    strikethrough: false,
    textTransform: 'none',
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
