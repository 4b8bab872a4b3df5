// The commands of the context menu over the document store; the keyboard map makes the same calls.

import { useDesignStore, type DesignStore } from '../../designer/designStore';
import type { Shape } from '../../designer/shapes/types';

export type ContextMenuAction =
  | 'duplicate'
  | 'delete'
  | 'lock'
  | 'bringForward'
  | 'sendBackward'
  | 'bringToFront'
  | 'sendToBack'
  | 'selectAll';

interface StoreApi {
  getState(): DesignStore;
}

/** The selected shapes in drawing order, bottom first. */
export function selectedInZOrder(state: Pick<DesignStore, 'shapes' | 'selectedShapes'>): Shape[] {
  const selected = new Set(state.selectedShapes);
  return state.shapes.filter((shape) => selected.has(shape.id));
}

/** Selected ids from the lowest to the highest place in the drawing order. */
export function selectedBottomUp(state: Pick<DesignStore, 'shapes' | 'selectedShapes'>): string[] {
  return selectedInZOrder(state).map((shape) => shape.id);
}

/** Selected ids from the highest to the lowest place in the drawing order. */
export function selectedTopDown(state: Pick<DesignStore, 'shapes' | 'selectedShapes'>): string[] {
  return selectedBottomUp(state).reverse();
}

// Each move goes in the order in which no selected shape overtakes another, so the selection keeps its
// own order among itself.
export const bringForward = (s: DesignStore) => s.moveShapesUpLayer(selectedTopDown(s));
export const sendBackward = (s: DesignStore) => s.moveShapesDownLayer(selectedBottomUp(s));
export const bringToFront = (s: DesignStore) => s.moveShapesToLayer(selectedBottomUp(s), s.shapes.length - 1);
export const sendToBack = (s: DesignStore) => s.moveShapesToLayer(selectedTopDown(s), 0);

/** Locks the selection, or unlocks it when every selected shape is locked already. */
export function toggleSelectionLock(state: DesignStore): void {
  const selected = selectedInZOrder(state);
  const allLocked = selected.length > 0 && selected.every((shape) => shape.locked);
  state.toggleShapesLocked(allLocked ? state.selectedShapes : selected.filter((shape) => !shape.locked).map((shape) => shape.id));
}

/** Runs a menu action on the current selection. */
export function runContextMenuAction(action: ContextMenuAction, store: StoreApi = useDesignStore): void {
  const state = store.getState();
  switch (action) {
    case 'duplicate':
      state.duplicateShapes(state.selectedShapes);
      return;
    case 'delete':
      state.deleteShapes(state.selectedShapes);
      return;
    case 'lock':
      toggleSelectionLock(state);
      return;
    case 'bringForward':
      bringForward(state);
      return;
    case 'sendBackward':
      sendBackward(state);
      return;
    case 'bringToFront':
      bringToFront(state);
      return;
    case 'sendToBack':
      sendToBack(state);
      return;
    case 'selectAll':
      state.selectAllShapes();
      return;
    default: {
      const unknown: never = action;
      console.warn('Unknown context menu action:', unknown);
    }
  }
}
