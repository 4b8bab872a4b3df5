import type { Shape, ShapeChanges } from '../types';

/**
 * The transformer's scale folded into a table: every column and row keeps its share, and the box is the
 * sum of its columns and rows, so the table's invariants hold after a resize.
 */
export function scaleTable(shape: Shape, kx: number, ky: number): ShapeChanges {
  const colWidths = (shape.colWidths ?? []).map((w) => w * kx);
  const rowHeights = (shape.rowHeights ?? []).map((h) => h * ky);
  const sum = (values: number[]) => values.reduce((total, v) => total + v, 0);
  return { colWidths, rowHeights, width: sum(colWidths), height: sum(rowHeights) };
}
