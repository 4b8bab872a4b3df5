import { MIN_SHAPE_SIZE } from '../shapes/base';
import type { Shape, ShapeChanges } from '../shapes/types';
import type { TextSize } from '../shapes/text/measureText';

/** A text box is refitted only when its text needs more than this much more or less room. */
export const TEXT_FIT_TOLERANCE = 0.5;
/** The fit runs this long after a change of the design or the selection. */
export const TEXT_FIT_DELAY_MS = 10;

/**
 * The change that fits a text's box to the measured size of its text, keeping the box's top-left corner;
 * null when the box already fits.
 */
export function fitTextBox(shape: Pick<Shape, 'x' | 'y' | 'width' | 'height'>, measured: TextSize): ShapeChanges | null {
  const width = Math.max(MIN_SHAPE_SIZE, measured.width);
  const height = Math.max(MIN_SHAPE_SIZE, measured.height);
  if (Math.abs(width - shape.width) <= TEXT_FIT_TOLERANCE && Math.abs(height - shape.height) <= TEXT_FIT_TOLERANCE) {
    return null;
  }
  const left = shape.x - shape.width / 2;
  const top = shape.y - shape.height / 2;
  return { width, height, x: left + width / 2, y: top + height / 2 };
}

interface AutoSizeStore {
  getState(): {
    shapes: readonly Shape[];
    selectedShapes: readonly string[];
    updateShapes(updates: readonly { id: string; props: ShapeChanges }[], record?: boolean): void;
  };
}

/**
 * `autoSizeSelectedText`: while exactly one text is selected, fits its box to its drawn text. The fit is no
 * edit of the user's and is applied without an undo record, so it never pushes real steps out of the
 * history, and undoing the text's addition is not answered by a fresh record. `measureNode` measures the
 * shape's node; it answers null (or throws) when there is no node, and then nothing changes.
 */
export function autoSizeSelectedText(store: AutoSizeStore, measureNode: (id: string) => TextSize | null): void {
  const { shapes, selectedShapes, updateShapes } = store.getState();
  if (selectedShapes.length !== 1) return;
  const shape = shapes.find((s) => s.id === selectedShapes[0]);
  if (!shape || shape.type !== 'text') return;
  let measured: TextSize | null;
  try {
    measured = measureNode(shape.id);
  } catch {
    return;
  }
  if (!measured) return;
  const change = fitTextBox(shape, measured);
  if (change) updateShapes([{ id: shape.id, props: change }], false);
}
