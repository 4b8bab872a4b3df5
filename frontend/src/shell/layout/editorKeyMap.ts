// The editor's keyboard map: one listener on the whole document, acting on the current shapes and
// selection. It hears only presses meant for the editor: none typed into a text field, none that another
// part already handled, and none while a dialog, an open list or an alert has the keys.

import { useDesignStore, type DesignStore } from '../../designer/designStore';
import { useUiStore, type UiStore } from '../../designer/uiStore';
import { keysHeldInFront } from '../../kit/keyHolders';
import { bringForward, bringToFront, selectedInZOrder, sendBackward, sendToBack } from '../context/contextMenuActions';

interface StoreApi<T> {
  getState(): T;
}

export interface KeyMapStores {
  design: StoreApi<DesignStore>;
  ui: StoreApi<UiStore>;
}

const defaultStores: KeyMapStores = { design: useDesignStore, ui: useUiStore };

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

/** The editing commands that both keys and the Edit menu give; each acts on the design as it stands. */
export type EditorCommand = 'delete' | 'selectAll' | 'undo' | 'redo' | 'cut' | 'copy' | 'paste';

export function runEditorCommand(command: EditorCommand, store: StoreApi<DesignStore>): void {
  const design = store.getState();
  switch (command) {
    case 'delete':
      design.deleteShapes(design.selectedShapes);
      return;
    case 'selectAll':
      design.selectAllShapes();
      return;
    case 'undo':
      if (design.history.canUndo()) design.history.undo();
      return;
    case 'redo':
      if (design.history.canRedo()) design.history.redo();
      return;
    case 'cut':
      design.copyShapes();
      store.getState().deleteShapes(design.selectedShapes);
      return;
    case 'copy':
      design.copyShapes();
      return;
    case 'paste':
      design.pasteShapes();
      return;
  }
}

/** The editing command of a key press, by the rows of the map; null for any other press. */
function editorCommandOf(event: KeyboardEvent): EditorCommand | null {
  const command = event.ctrlKey || event.metaKey;
  const { key } = event;
  if (key === 'Delete' || key === 'Backspace') return 'delete';
  if (command && key === 'a') return 'selectAll';
  if (command && key === 'z') return 'undo';
  if (command && (key === 'y' || (key === 'Z' && event.shiftKey))) return 'redo';
  if (command && key === 'x') return 'cut';
  if (command && key === 'c') return 'copy';
  if (command && key === 'v') return 'paste';
  return null;
}

/**
 * Select All with something in front and no text field to act in would select the text of the whole
 * interface, the editor behind the dialog included. Listened to before anything else sees the press: an
 * alert stops the presses made in it from going further.
 */
function keepSelectAllFromTheInterface(event: KeyboardEvent): void {
  if ((event.ctrlKey || event.metaKey) && event.key === 'a' && !isTextEntryTarget(event.target) && keysHeldInFront()) {
    event.preventDefault();
  }
}

/** Whether a press is the editor's to act on; see the head of this file. */
export function isPressForEditor(event: KeyboardEvent): boolean {
  return !isTextEntryTarget(event.target) && !event.defaultPrevented && !keysHeldInFront();
}

/**
 * Handles one key press; true when a row of the map matched. The caller installs it on the document.
 */
export function editorKeyMap(event: KeyboardEvent, stores: KeyMapStores = defaultStores): boolean {
  if (!isPressForEditor(event)) return false;
  const command = event.ctrlKey || event.metaKey;
  const { key } = event;
  const design = stores.design.getState();
  const suppress = () => {
    event.preventDefault();
    return true;
  };

  if (key === 'Escape') {
    design.clearSelection();
    return suppress();
  }
  const editing = editorCommandOf(event);
  if (editing) {
    runEditorCommand(editing, stores.design);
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
  document.addEventListener('keydown', keepSelectAllFromTheInterface, true);
  return () => {
    document.removeEventListener('keydown', listener);
    document.removeEventListener('keydown', keepSelectAllFromTheInterface, true);
  };
}
