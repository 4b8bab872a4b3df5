// The editor's keyboard map: one listener on the whole document that does what the shortcut table
// (designer/shortcuts) says each key does, acting on the current shapes and selection. It hears only
// presses meant for the editor: none typed into a text field (but Save), none that another part already
// handled, and none while a dialog, an open list or an alert has the keys (but the user guide's key, which
// opens the guide over a dialog).

import { useDesignStore, type DesignStore } from '../../designer/designStore';
import { shortcutFor, type ShortcutAction } from '../../designer/shortcuts/shortcuts';
import { useUiStore, type UiStore } from '../../designer/uiStore';
import { isModifierHeld } from '../../kit/keyChords';
import { whatIsInFront } from '../../kit/keyHolders';
import type { SaveService } from '../../library/saveService';
import { bringForward, bringToFront, selectedInZOrder, sendBackward, sendToBack } from '../context/contextMenuActions';

interface StoreApi<T> {
  getState(): T;
}

export interface KeyMapStores {
  design: StoreApi<DesignStore>;
  ui: StoreApi<UiStore>;
  /** The save flow Save asks; without one, Save does nothing. */
  saveFlow?: Pick<SaveService, 'save'>;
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

/** What one action of the table does; `faster` when its faster modifier is held. */
type ActionHandler = (stores: KeyMapStores, faster: boolean) => void;

const move =
  (axis: 'x' | 'y', sign: 1 | -1): ActionHandler =>
  ({ design }, faster) => {
    const state = design.getState();
    const delta = sign * (faster ? ARROW_STEP_SHIFT : ARROW_STEP);
    state.updateShapes(selectedInZOrder(state).map((shape) => ({ id: shape.id, props: { [axis]: shape[axis] + delta } })));
  };

/** The page's handler of every action of the table that is not the native menu's own. */
const PAGE_ACTIONS: Readonly<Record<string, ActionHandler>> = {
  delete: ({ design }) => design.getState().deleteShapes(design.getState().selectedShapes),
  selectAll: ({ design }) => design.getState().selectAllShapes(),
  clearSelection: ({ design }) => design.getState().clearSelection(),
  undo: ({ design }) => {
    const { history } = design.getState();
    if (history.canUndo()) history.undo();
  },
  redo: ({ design }) => {
    const { history } = design.getState();
    if (history.canRedo()) history.redo();
  },
  cut: ({ design }) => {
    const state = design.getState();
    state.copyShapes();
    design.getState().deleteShapes(state.selectedShapes);
  },
  copy: ({ design }) => design.getState().copyShapes(),
  paste: ({ design }) => design.getState().pasteShapes(),
  bringToFront: ({ design }) => bringToFront(design.getState()),
  bringForward: ({ design }) => bringForward(design.getState()),
  sendToBack: ({ design }) => sendToBack(design.getState()),
  sendBackward: ({ design }) => sendBackward(design.getState()),
  moveLeft: move('x', -1),
  moveUp: move('y', -1),
  moveRight: move('x', 1),
  moveDown: move('y', 1),
  openGuide: ({ ui }) => ui.getState().openShortcutsHelp(),
  // Its answer is not waited for: a failure shows its own alert.
  save: ({ saveFlow }) => void saveFlow?.save().catch(() => undefined),
};

/** The actions of the table that the page does: every one but the native menu's own. */
export const PAGE_ACTION_IDS: readonly string[] = Object.keys(PAGE_ACTIONS);

/** Does one action of the table on the current design, as its key would. */
export function runShortcutAction(id: string, stores: KeyMapStores = defaultStores, faster = false): void {
  const handler = PAGE_ACTIONS[id];
  if (!handler) throw new Error(`The page does not do the shortcut "${id}"`);
  handler(stores, faster);
}

/** The shortcuts whose keys the web view also takes for its own Select All: Ctrl+A, and Ctrl+/ as in GTK's fields. */
const SELECT_ALL_KEYS: ReadonlySet<string> = new Set(['selectAll', 'openGuide']);

/**
 * Select All with something in front and no text field to act in would select the text of the whole
 * interface, the editor behind the dialog included. Listened to before anything else sees the press: an
 * alert stops the presses made in it from going further.
 */
function keepSelectAllFromTheInterface(event: KeyboardEvent): void {
  const action = shortcutFor(event);
  if (action && SELECT_ALL_KEYS.has(action.id) && !isTextEntryTarget(event.target) && !actsWithWhatIsInFront(action)) event.preventDefault();
}

/** Whether an action acts with what is in front now: with nothing, or (the guide's key) with a dialog. */
function actsWithWhatIsInFront(action: ShortcutAction): boolean {
  const front = whatIsInFront();
  return front === null || (front === 'dialog' && action.overDialogs);
}

/**
 * Handles one key press; true when an action of the table acted. The caller installs it on the document.
 */
export function editorKeyMap(event: KeyboardEvent, stores: KeyMapStores = defaultStores): boolean {
  const action = shortcutFor(event);
  if (!action || action.native || event.defaultPrevented) return false;
  if (!action.inTextFields && isTextEntryTarget(event.target)) return false;
  if (!actsWithWhatIsInFront(action)) return false;
  runShortcutAction(action.id, stores, action.fasterWith !== null && isModifierHeld(event, action.fasterWith));
  if (!action.keepsDefault) event.preventDefault();
  return true;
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
