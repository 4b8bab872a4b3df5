// What the native menu tells the page: About opens the about dialog, and a user manual that could not be
// opened is explained to the user, with where the file lies so that it can be opened by hand.

import { isInsideShell, listen, type UnlistenFn } from '../../bridge';
import { showErrorAlert } from '../../kit';
import { useUiStore, type UiStore } from '../../designer/uiStore';

export const SHOW_ABOUT_EVENT = 'show-about';
export const USER_MANUAL_FAILED_EVENT = 'user-manual-failed';

/** Sent when Help > User Manual could not be opened. */
export interface UserManualFailure {
  /** The manual's full path. */
  path: string;
  /** Whether the file is there; when it is, no program could be started for it. */
  found: boolean;
  /** The system's own words. */
  error: string;
}

export const USER_MANUAL_FAILED_TITLE = 'Failed to Open User Manual';

export function userManualFailureText({ path, found, error }: UserManualFailure): string {
  if (!found) return `The user manual is missing. It belongs at ${path}`;
  const reason = error.trim() === '' ? '' : ` (${error.trim().replace(/[.\s]+$/, '')})`;
  return `No program could open the user manual${reason}. Open it in a web browser yourself: ${path}`;
}

interface StoreApi {
  getState(): UiStore;
}

/** Listens to the menu's events while the page runs inside the shell; the returned function stops it. */
export function listenToMenuEvents(ui: StoreApi = useUiStore): () => void {
  if (!isInsideShell()) return () => undefined;
  let stopped = false;
  const unlisteners: UnlistenFn[] = [];
  const subscribe = <T>(event: string, handler: (payload: T) => void) => {
    listen<T>(event, (record) => handler(record.payload)).then(
      (unlisten) => (stopped ? unlisten() : unlisteners.push(unlisten)),
      (error) => console.warn(`Failed to listen to ${event}:`, error),
    );
  };
  subscribe(SHOW_ABOUT_EVENT, () => ui.getState().openAboutDialog());
  subscribe<UserManualFailure>(USER_MANUAL_FAILED_EVENT, (failure) => {
    void showErrorAlert(USER_MANUAL_FAILED_TITLE, userManualFailureText(failure));
  });
  return () => {
    stopped = true;
    for (const unlisten of unlisteners.splice(0)) unlisten();
  };
}
