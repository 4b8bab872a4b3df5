import { MIN_SHAPE_SIZE } from '../base';
import type { Shape, ShapeChanges } from '../types';
import { tableLayout } from './tableLayout';

const sum = (values: readonly number[]) => values.reduce((total, v) => total + v, 0);

/**
 * The transformer's scale folded into a table: every column and row keeps its share, and the box is the
 * sum of its columns and rows, so the table's invariants hold after a resize.
 */
export function scaleTable(shape: Shape, kx: number, ky: number): ShapeChanges {
  const colWidths = (shape.colWidths ?? []).map((w) => w * kx);
  const rowHeights = (shape.rowHeights ?? []).map((h) => h * ky);
  return { colWidths, rowHeights, width: sum(colWidths), height: sum(rowHeights) };
}

/** Tracks scaled so that they add up to `total`, none below the smallest size a design keeps. */
function filling(tracks: readonly number[], total: number): number[] {
  const k = Math.max(MIN_SHAPE_SIZE, total) / sum(tracks);
  return tracks.map((track) => Math.max(MIN_SHAPE_SIZE, track * k));
}

/**
 * A typed width or height given to a table: its columns or rows as drawn keep their shares and fill the
 * new size, and the box is their sum. A table is drawn from its columns and rows, so a box changed alone
 * would say one size in the panel and show another on the label.
 */
export function tableSizedTo(shape: Shape, size: { width?: number; height?: number }): ShapeChanges {
  const layout = tableLayout(shape);
  const changes: ShapeChanges = {};
  if (size.width !== undefined) {
    changes.colWidths = filling(layout.colWidths, size.width);
    changes.width = sum(changes.colWidths);
  }
  if (size.height !== undefined) {
    changes.rowHeights = filling(layout.rowHeights, size.height);
    changes.height = sum(changes.rowHeights);
  }
  return changes;
}
