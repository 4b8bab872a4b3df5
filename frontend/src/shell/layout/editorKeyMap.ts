// The editor's keyboard map: one listener on the whole document, acting on the current shapes and
// selection. Presses typed into a text field reach none of its rows.

import { useDesignStore, type DesignStore } from '../../designer/designStore';
import { useUiStore, type UiStore } from '../uiStore';
import { bringForward, bringToFront, selectedInZOrder, sendBackward, sendToBack } from '../context/contextMenuActions';

interface StoreApi<T> {
  getState(): T;
}

export interface KeyMapStores {
  design: StoreApi<DesignStore>;
  ui: StoreApi<UiStore>;
}

/** Arrow steps in canvas pixels. */
export const ARROW_STEP = 1;
export const ARROW_STEP_SHIFT = 10;

const NON_TEXT_INPUTS = new Set(['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit']);

/** Whether a key press lands in something the user types into. */
export function isTextEntryTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLInputElement) return !NON_TEXT_INPUTS.has(target.type);
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  // jsdom (and detached nodes) leave isContentEditable unset; the attribute says the same.
  const editable = target.closest('[contenteditable]');
  return editable !== null && editable.getAttribute('contenteditable') !== 'false';
}

function nudge(design: DesignStore, axis: 'x' | 'y', delta: number): void {
  design.updateShapes(selectedInZOrder(design).map((shape) => ({ id: shape.id, props: { [axis]: shape[axis] + delta } })));
}

/**
 * Handles one key press; true when a row of the map matched. The caller installs it on the document.
 */
export function editorKeyMap(event: KeyboardEvent, stores: KeyMapStores = { design: useDesignStore, ui: useUiStore }): boolean {
  if (isTextEntryTarget(event.target)) return false;
  const command = event.ctrlKey || event.metaKey;
  const { key } = event;
  const design = stores.design.getState();
  const suppress = () => {
    event.preventDefault();
    return true;
  };

  if (key === 'Delete' || key === 'Backspace') {
    design.deleteShapes(design.selectedShapes);
    return suppress();
  }
  if (command && key === 'a') {
    design.selectAllShapes();
    return suppress();
  }
  if (key === 'Escape') {
    design.clearSelection();
    return suppress();
  }
  if (command && key === 'z') {
    if (design.history.canUndo()) design.history.undo();
    return suppress();
  }
  if (command && (key === 'y' || (key === 'Z' && event.shiftKey))) {
    if (design.history.canRedo()) design.history.redo();
    return suppress();
  }
  if (command && key === 'x') {
    design.copyShapes();
    stores.design.getState().deleteShapes(design.selectedShapes);
    return suppress();
  }
  if (command && key === 'c') {
    design.copyShapes();
    return suppress();
  }
  if (command && key === 'v') {
    design.pasteShapes();
    return suppress();
  }
  if (command && key === ']') {
    if (event.altKey) bringToFront(design);
    else bringForward(design);
    return suppress();
  }
  if (command && key === '[') {
    if (event.altKey) sendToBack(design);
    else sendBackward(design);
    return suppress();
  }
  const step = event.shiftKey ? ARROW_STEP_SHIFT : ARROW_STEP;
  switch (key) {
    case 'ArrowLeft':
      nudge(design, 'x', -step);
      return true;
    case 'ArrowUp':
      nudge(design, 'y', -step);
      return true;
    case 'ArrowRight':
      nudge(design, 'x', step);
      return true;
    case 'ArrowDown':
      nudge(design, 'y', step);
      return true;
    default:
      break;
  }
  if (command && key === '/') {
    stores.ui.getState().openShortcutsHelp();
    return suppress();
  }
  return false;
}

/** Installs the key map on the document; returns the function that removes it. */
export function installEditorKeyMap(stores?: KeyMapStores): () => void {
  const listener = (event: KeyboardEvent) => {
    editorKeyMap(event, stores);
  };
  document.addEventListener('keydown', listener);
  return () => document.removeEventListener('keydown', listener);
}
