// The native Edit menu's items in the page. The shell asks the page first: with the focus in a text field
// the item is the field's (the shell then runs the browser's own editing command there); otherwise it acts
// on the design exactly as the matching editor key would, under the same rule that a dialog, an open list
// or an alert in front keeps it from the design.

import { useDesignStore, type DesignStore } from '../../designer/designStore';
import { keysHeldInFront } from '../../kit/keyHolders';
import { isTextEntryTarget, runEditorCommand, type EditorCommand } from './editorKeyMap';

/** What the page did with an item: left it to the focused text field, or took it (acted or not). */
export type EditMenuAnswer = 'field' | 'page';

declare global {
  interface Window {
    /** Called by the shell with the id of a chosen Edit item. */
    __QUORIX_EDIT__?: (item: string) => EditMenuAnswer;
  }
}

const ITEM_COMMANDS: Readonly<Record<string, EditorCommand>> = {
  undo: 'undo',
  redo: 'redo',
  cut: 'cut',
  copy: 'copy',
  paste: 'paste',
  select_all: 'selectAll',
};

interface StoreApi {
  getState(): DesignStore;
}

export function runEditMenuItem(item: string, store: StoreApi = useDesignStore): EditMenuAnswer {
  const command = ITEM_COMMANDS[item];
  if (!command || isTextEntryTarget(document.activeElement)) return 'field';
  if (!keysHeldInFront()) runEditorCommand(command, store);
  return 'page';
}

/** Offers the Edit items to the shell; the returned function withdraws them. */
export function installEditMenu(store?: StoreApi): () => void {
  const handler = (item: string) => runEditMenuItem(item, store);
  window.__QUORIX_EDIT__ = handler;
  return () => {
    if (window.__QUORIX_EDIT__ === handler) delete window.__QUORIX_EDIT__;
  };
}
