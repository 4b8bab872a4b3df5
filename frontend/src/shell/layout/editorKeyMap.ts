// The editor's keyboard map: one listener on the whole document that does the action (shell/actions) the
// shortcut table (designer/shortcuts) gives each key, acting on the current shapes and selection. It hears
// only presses meant for the editor: none typed into a text field (but Save), none that another part
// already handled, and none while a dialog, an open list or an alert has the keys (but the user guide's
// key, which opens the guide over a dialog).

import { shortcutFor, type ShortcutAction } from '../../designer/shortcuts/shortcuts';
import { isModifierHeld } from '../../kit/keyChords';
import { whatIsInFront } from '../../kit/keyHolders';
import { runPageAction, type ActionStores } from '../actions/pageActions';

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
export function editorKeyMap(event: KeyboardEvent, stores?: ActionStores): boolean {
  const action = shortcutFor(event);
  if (!action || action.native || event.defaultPrevented) return false;
  if (!action.inTextFields && isTextEntryTarget(event.target)) return false;
  if (!actsWithWhatIsInFront(action)) return false;
  runPageAction(action.id, stores, action.fasterWith !== null && isModifierHeld(event, action.fasterWith));
  if (!action.keepsDefault) event.preventDefault();
  return true;
}

/** Installs the key map on the document; returns the function that removes it. */
export function installEditorKeyMap(stores?: ActionStores): () => void {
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
