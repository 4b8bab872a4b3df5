// The native Edit menu's items in the page. The shell asks the page first: with the focus in a text field
// the item is the field's (the shell then runs the browser's own editing command there); otherwise it does
// the shortcut table's action that the item carries, exactly as its key would, under the same rule that a
// dialog, an open list or an alert in front keeps it from the design.

import { useDesignStore, type DesignStore } from '../../designer/designStore';
import { shortcutOfMenuItem } from '../../designer/shortcuts/shortcuts';
import { useUiStore } from '../../designer/uiStore';
import { keysHeldInFront } from '../../kit/keyHolders';
import { runPageAction } from '../actions/pageActions';
import { isTextEntryTarget } from './editorKeyMap';

/** What the page did with an item: left it to the focused text field, or took it (acted or not). */
export type EditMenuAnswer = 'field' | 'page';

declare global {
  interface Window {
    /** Called by the shell with the id of a chosen Edit item. */
    __QUORIX_EDIT__?: (item: string) => EditMenuAnswer;
  }
}

interface StoreApi {
  getState(): DesignStore;
}

export function runEditMenuItem(item: string, store: StoreApi = useDesignStore): EditMenuAnswer {
  const action = shortcutOfMenuItem(item);
  if (!action || action.native || isTextEntryTarget(document.activeElement)) return 'field';
  if (!keysHeldInFront()) runPageAction(action.id, { design: store, ui: useUiStore });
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
