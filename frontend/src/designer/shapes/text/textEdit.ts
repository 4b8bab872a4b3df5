import type { RecordMode, ShapeUpdate } from '../../designStore';
import type { Shape, ShapeChanges } from '../types';
import type { TextEditChange } from './editTextInPlace';

interface Updater {
  updateShapes(updates: readonly ShapeUpdate[], mode?: RecordMode): void;
}

/**
 * Commits the final value as one undo step whose originals are the values from before the edit. The running
 * updates were applied without a record, so the store already holds the edited values; they are put back
 * first, unrecorded, and the final change is then recorded over them.
 */
function commitOver(store: Updater, id: string, original: ShapeChanges, change: ShapeChanges): void {
  store.updateShapes([{ id, props: original }], 'ignore');
  store.updateShapes([{ id, props: change }], 'record');
}

/**
 * The editor's change handler for a text box: the box keeps its top-left corner as it was when editing
 * began and takes the measured size.
 */
export function textBoxEditHandler(getStore: () => Updater, start: Shape): TextEditChange {
  const left = start.x - start.width / 2;
  const top = start.y - start.height / 2;
  const original: ShapeChanges = { text: start.text, width: start.width, height: start.height, x: start.x, y: start.y };
  return (text, size, live) => {
    const change: ShapeChanges = { text };
    if (size) {
      change.width = size.width;
      change.height = size.height;
      change.x = left + size.width / 2;
      change.y = top + size.height / 2;
    }
    if (live) getStore().updateShapes([{ id: start.id, props: change }], 'ignore');
    else commitOver(getStore(), start.id, original, change);
  };
}

/** The editor's change handler for a text on a path: only the text changes, never the box. */
export function pathTextEditHandler(getStore: () => Updater, start: Shape): TextEditChange {
  return (text, _size, live) => {
    if (live) getStore().updateShapes([{ id: start.id, props: { text } }], 'ignore');
    else commitOver(getStore(), start.id, { text: start.text }, { text });
  };
}
