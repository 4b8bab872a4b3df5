// Dragging an inner border of a table: the column (or row) before it and the one after it trade size, so
// the table's total size stays as it was.

import type { RecordMode } from '../../history';
import type { Shape, ShapeChanges } from '../types';
import { DEFAULT_COL_WIDTH, DEFAULT_ROW_HEIGHT } from './table.schema';
import type { TrackType } from './tableLayout';

export const MIN_COL_WIDTH = 20;
export const MIN_ROW_HEIGHT = 15;

/** The resize in progress. */
export interface TableResizeDrag {
  type: TrackType;
  /** The column or row before the dragged border. */
  index: number;
  /** The pointer's place along the table's own x (columns) or y (rows) axis at the press, canvas pixels. */
  startPos: number;
  startSize: number;
  nextSize: number;
  /** The list and the box side at the press, for the one undo step of the resize. */
  original: { list: number[]; side: number };
}

const listField = (type: TrackType) => (type === 'col' ? 'colWidths' : 'rowHeights');
const sideField = (type: TrackType) => (type === 'col' ? 'width' : 'height');
const fallbackSize = (type: TrackType) => (type === 'col' ? DEFAULT_COL_WIDTH : DEFAULT_ROW_HEIGHT);

function sizeOr(value: unknown, fallback: number): number {
  const n = Number(value);
  return Number.isFinite(n) && n > 0 ? n : fallback;
}

export function startTableResize(
  table: Pick<Shape, 'colWidths' | 'rowHeights' | 'width' | 'height'>,
  type: TrackType,
  index: number,
  pointerPos: number,
): TableResizeDrag {
  const list = [...((table[listField(type)] as number[] | undefined) ?? [])];
  return {
    type,
    index,
    startPos: pointerPos,
    startSize: sizeOr(list[index], fallbackSize(type)),
    nextSize: sizeOr(list[index + 1], fallbackSize(type)),
    original: { list, side: Number(table[sideField(type)]) },
  };
}

/**
 * A point of the window (client pixels) in a table's own frame, canvas pixels: the canvas's corner on the
 * page taken off, then the inverse of the table's whole transform (`inverse`, [a, b, c, d, e, f]: the zoom,
 * the stage's place, the table's place and turn). A border dragged in this frame stays under the pointer
 * at any zoom and turned with its table.
 */
export function windowPointInTable(
  client: { x: number; y: number },
  canvasCorner: { left: number; top: number },
  inverse: readonly number[],
): { x: number; y: number } {
  const [a, b, c, d, e, f] = inverse as [number, number, number, number, number, number];
  const x = client.x - canvasCorner.left;
  const y = client.y - canvasCorner.top;
  return { x: a * x + c * y + e, y: b * x + d * y + f };
}

/**
 * The fields for the pointer at `pointerPos` (along the table's axis, canvas pixels): the two sizes around
 * the border moved by the pointer's travel, each held at its minimum, and the box side their sum.
 */
export function tableResizeChanges(drag: TableResizeDrag, pointerPos: number): ShapeChanges {
  const minimum = drag.type === 'col' ? MIN_COL_WIDTH : MIN_ROW_HEIGHT;
  const travel = pointerPos - drag.startPos;
  const delta = Math.min(Math.max(travel, -(drag.startSize - minimum)), drag.nextSize - minimum);
  const list = [...drag.original.list];
  list[drag.index] = drag.startSize + delta;
  list[drag.index + 1] = drag.nextSize - delta;
  const sizes = list.map((size) => sizeOr(size, fallbackSize(drag.type)));
  return { [listField(drag.type)]: sizes, [sideField(drag.type)]: sizes.reduce((a, b) => a + b, 0) };
}

/** The fields as they were at the press. */
export function tableResizeOriginal(drag: TableResizeDrag): ShapeChanges {
  return { [listField(drag.type)]: [...drag.original.list], [sideField(drag.type)]: drag.original.side };
}

interface Updater {
  updateShapes(updates: readonly { id: string; props: ShapeChanges }[], mode?: RecordMode): void;
}

/**
 * Ends a resize with `final` shown (null when the pointer never moved): the running sizes are put back
 * unrecorded, and the final ones recorded over them, so that one undo step brings back the sizes at the
 * press. A resize that changed nothing leaves no step.
 */
export function finishTableResize(store: Updater, id: string, drag: TableResizeDrag, final: ShapeChanges | null): void {
  const original = tableResizeOriginal(drag);
  store.updateShapes([{ id, props: original }], 'ignore');
  if (final && JSON.stringify(final) !== JSON.stringify(original)) store.updateShapes([{ id, props: final }], 'record');
}
