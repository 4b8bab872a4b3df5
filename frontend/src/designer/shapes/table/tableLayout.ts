// How a table is drawn, as a function of its fields: the sizes as drawn, the cells' boxes, the grid lines,
// the resize handles and each cell's text style. The canvas, the cell editor and the resize all use it.

import { roundedUpSide } from '../numbers';
import { fontStyleOf } from '../text/textStyle';
import type { HorizontalAlign, Shape, TableCell, TextTransform, VerticalAlign } from '../types';
import { DEFAULT_COL_WIDTH, DEFAULT_ROW_HEIGHT } from './table.schema';

export const DEFAULT_TABLE_FONT_SIZE = 12;
export const DEFAULT_TABLE_FONT_FAMILY = 'Arial';
export const DEFAULT_CELL_PADDING = 2;
/** Width of a resize handle across its border. */
export const RESIZE_HANDLE_SIZE = 6;

export type TableFields = Pick<
  Shape,
  | 'rows'
  | 'cols'
  | 'rowHeights'
  | 'colWidths'
  | 'cells'
  | 'cellPadding'
  | 'fontSize'
  | 'fontFamily'
  | 'horizontalAlign'
  | 'verticalAlign'
  | 'fill'
  | 'stroke'
  | 'strokeWidth'
  | 'opacity'
  | 'rotation'
>;

export interface TableLayout {
  rows: number;
  cols: number;
  /** One width per drawn column and one height per drawn row. */
  colWidths: number[];
  rowHeights: number[];
  width: number;
  height: number;
  padding: number;
  gridWidth: number;
  gridColor: string;
  background: string;
  opacity: number;
  rotation: number;
}

/** A positive finite number, or the fallback (missing, 0, negative and unreadable values). */
function positiveOr(value: unknown, fallback: number): number {
  const n = Number(value);
  return Number.isFinite(n) && n > 0 ? n : fallback;
}

/** A finite number held within the range, or the fallback (missing and unreadable values). */
function withinOr(value: unknown, min: number, max: number, fallback: number): number {
  if (value === undefined || value === null || value === '') return fallback;
  const n = Number(value);
  return Number.isFinite(n) ? Math.min(max, Math.max(min, n)) : fallback;
}

function nonEmpty(value: unknown, fallback: string): string {
  return typeof value === 'string' && value !== '' ? value : fallback;
}

const sum = (values: readonly number[]) => values.reduce((total, v) => total + v, 0);

export function tableLayout(table: TableFields): TableLayout {
  const rows = Math.floor(positiveOr(table.rows, 3));
  const cols = Math.floor(positiveOr(table.cols, 3));
  const colWidths = Array.from({ length: cols }, (_, j) => positiveOr(table.colWidths?.[j], DEFAULT_COL_WIDTH));
  const rowHeights = Array.from({ length: rows }, (_, i) => positiveOr(table.rowHeights?.[i], DEFAULT_ROW_HEIGHT));
  return {
    rows,
    cols,
    colWidths,
    rowHeights,
    // The sum of the columns drawn: the stored width equals it whenever the table's lists are whole.
    width: sum(colWidths),
    height: sum(rowHeights),
    // The stored padding and opacity as they are, 0 included; only a missing or unreadable one takes the default.
    padding: withinOr(table.cellPadding, 0, Number.POSITIVE_INFINITY, DEFAULT_CELL_PADDING),
    gridWidth: positiveOr(table.strokeWidth, 1),
    gridColor: nonEmpty(table.stroke, '#000000'),
    background: nonEmpty(table.fill, '#ffffff'),
    opacity: withinOr(table.opacity, 0, 1, 1),
    rotation: Number(table.rotation) || 0,
  };
}

/** The cell's top-left corner in the table's own frame. */
export function cellOrigin(layout: TableLayout, row: number, col: number): { x: number; y: number } {
  return { x: sum(layout.colWidths.slice(0, col)), y: sum(layout.rowHeights.slice(0, row)) };
}

/**
 * The box of a cell's text: the cell less the padding on every side, its height rounded up to a thousandth
 * of a pixel: rows scaled to fill a typed height have sizes such as 15.118, and a box a last bit lower than
 * the lines that fit in it would drop the last of them for an ellipsis.
 */
export function cellTextBox(layout: TableLayout, row: number, col: number) {
  const origin = cellOrigin(layout, row, col);
  const p = layout.padding;
  return {
    x: origin.x + p,
    y: origin.y + p,
    width: Math.max(0, layout.colWidths[col] - 2 * p),
    height: Math.max(0, roundedUpSide(layout.rowHeights[row] - 2 * p)),
  };
}

/**
 * The cell a step away in reading order (row by row, left to right), or null past the first or the last
 * cell: Tab in the last cell ends editing rather than coming round to the first, whose text the editor
 * would select for overwriting.
 */
export function steppedCell(layout: Pick<TableLayout, 'rows' | 'cols'>, row: number, col: number, step: 1 | -1): { row: number; col: number } | null {
  const index = row * layout.cols + col + step;
  if (index < 0 || index >= layout.rows * layout.cols) return null;
  return { row: Math.floor(index / layout.cols), col: index % layout.cols };
}

/** The offsets of the grid lines: every row and column border, the outer ones included. */
export function gridLines(layout: TableLayout): { horizontal: number[]; vertical: number[] } {
  const running = (sizes: number[]) => sizes.reduce<number[]>((at, size) => [...at, at[at.length - 1] + size], [0]);
  return { horizontal: running(layout.rowHeights), vertical: running(layout.colWidths) };
}

/**
 * The grid lines as drawn: the outer ones lie half their width inside the table, so that the grid ends at
 * the table's edges, as an outline shape's stroke ends at its box; the table is then exactly as large on the
 * label and in its pictures as its width and height say. The inner ones lie on the borders.
 */
export function drawnGridLines(layout: TableLayout): { horizontal: number[]; vertical: number[] } {
  const inset = (lines: number[]) => {
    const half = Math.min(layout.gridWidth, lines[lines.length - 1]) / 2;
    return lines.map((at, i) => (i === 0 ? at + half : i === lines.length - 1 ? at - half : at));
  };
  const { horizontal, vertical } = gridLines(layout);
  return { horizontal: inset(horizontal), vertical: inset(vertical) };
}

export type TrackType = 'col' | 'row';

export interface ResizeHandle {
  type: TrackType;
  /** The column or row before the border. */
  index: number;
  x: number;
  y: number;
  width: number;
  height: number;
}

/** A handle centred on every inner border, across the whole table. */
export function resizeHandles(layout: TableLayout): ResizeHandle[] {
  const { horizontal, vertical } = gridLines(layout);
  const half = RESIZE_HANDLE_SIZE / 2;
  const handles: ResizeHandle[] = [];
  for (let j = 0; j < layout.cols - 1; j++) {
    handles.push({ type: 'col', index: j, x: vertical[j + 1] - half, y: 0, width: RESIZE_HANDLE_SIZE, height: layout.height });
  }
  for (let i = 0; i < layout.rows - 1; i++) {
    handles.push({ type: 'row', index: i, x: 0, y: horizontal[i + 1] - half, width: layout.width, height: RESIZE_HANDLE_SIZE });
  }
  return handles;
}

/** Raises the first letter, digit or underscore of every word; the rest stays as typed. */
export function capitalizeWords(text: string): string {
  return text.replace(/\b\w/g, (c) => c.toUpperCase());
}

export function cellTextTransform(text: string, transform: TextTransform | undefined): string {
  switch (transform) {
    case 'uppercase':
      return text.toUpperCase();
    case 'lowercase':
      return text.toLowerCase();
    case 'capitalize':
      return capitalizeWords(text);
    default:
      return text;
  }
}

export interface CellStyle {
  /** The text as stored, before the case transform. */
  text: string;
  /** The text as drawn. */
  shownText: string;
  fontSize: number;
  fontFamily: string;
  horizontalAlign: HorizontalAlign;
  verticalAlign: VerticalAlign;
  bold: boolean;
  italic: boolean;
  underline: boolean;
  /** The scene graph's font style word. */
  fontStyle: string;
  color: string;
}

export function cellAt(table: Pick<Shape, 'cells'>, row: number, col: number): TableCell | undefined {
  const line = Array.isArray(table.cells) ? table.cells[row] : undefined;
  const cell = Array.isArray(line) ? line[col] : undefined;
  return cell && typeof cell === 'object' ? cell : undefined;
}

/** A cell's own value where it has one, else the table's, else the default. */
function cascade<T>(own: T | undefined, table: T | undefined, fallback: T): T {
  if (own !== undefined && own !== null && (own as unknown) !== '') return own;
  if (table !== undefined && table !== null && (table as unknown) !== '' && (table as unknown) !== 0) return table;
  return fallback;
}

/** The style a cell is drawn in. Strike-through is never drawn in cells. */
export function cellStyle(table: TableFields, row: number, col: number): CellStyle {
  const cell = cellAt(table, row, col);
  const text = typeof cell?.text === 'string' ? cell.text : String(cell?.text ?? '');
  const bold = cell?.bold === true;
  const italic = cell?.italic === true;
  const background = nonEmpty(table.fill, '#ffffff');
  const color =
    cell?.fill !== undefined && cell.fill !== ''
      ? cell.fill
      : background.toLowerCase() === '#ffffff'
        ? '#000000'
        : nonEmpty(table.stroke, '#000000');
  return {
    text,
    shownText: cellTextTransform(text, cell?.textTransform),
    fontSize: positiveOr(cascade(cell?.fontSize, table.fontSize, DEFAULT_TABLE_FONT_SIZE), DEFAULT_TABLE_FONT_SIZE),
    fontFamily: cascade(cell?.fontFamily, table.fontFamily, DEFAULT_TABLE_FONT_FAMILY),
    horizontalAlign: cascade(cell?.horizontalAlign, table.horizontalAlign as HorizontalAlign | undefined, 'center'),
    verticalAlign: cascade(cell?.verticalAlign, table.verticalAlign, 'middle'),
    bold,
    italic,
    underline: cell?.underline === true,
    fontStyle: bold && italic ? 'bold italic' : fontStyleOf({ bold, italic }),
    color,
  };
}
