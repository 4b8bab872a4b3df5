// The editor's unsaved-changes flag and the one guard in front of everything that would replace or close
// the design on screen: leaving the page, closing the window, and loading another design from the library.
// The flag is set by any change of the drawn shapes (a loaded design included) and by a rename, and
// cleared by "resetUnsavedChanges" after a save or a "Don't Save", and when a stored design has just been
// opened as it is in the library.

import { useDesignStore } from '../designer/designStore';
import { RESET_UNSAVED_CHANGES_EVENT } from './saveDesign';
import type { SaveDialogRef } from './SaveButton';

let unsaved = false;

export function hasUnsavedChanges(): boolean {
  return unsaved;
}

export function markUnsaved(): void {
  unsaved = true;
}

/**
 * The design on screen is the one stored in the library: a design opened from the library is unchanged
 * until the user changes it, so leaving it asks nothing (a question asked for nothing teaches "Don't Save").
 */
export function markUnchanged(): void {
  unsaved = false;
}

/**
 * Keeps the flag up to date for as long as the editor lives; the returned function stops it. The flag
 * starts cleared: what the page shows at that moment counts as saved.
 */
export function trackUnsavedChanges(): () => void {
  unsaved = false;
  const stop = useDesignStore.subscribe((next, prev) => {
    // A text box fitted to its text (its font arrived, it was selected) is no change of the design.
    if (next.shapes !== prev.shapes && !next.isFittingTexts()) unsaved = true;
  });
  const onReset = () => {
    unsaved = false;
  };
  window.addEventListener(RESET_UNSAVED_CHANGES_EVENT, onReset);
  return () => {
    stop();
    window.removeEventListener(RESET_UNSAVED_CHANGES_EVENT, onReset);
  };
}

/** Something that would drop the design on screen, waiting for the user's answer. */
export interface PendingAction {
  /**
   * Runs once the design is safe: saved, or given up with "Don't Save". Answers false when it did not
   * replace the design after all (it was refused on the way); the unsaved flag then stays as it was.
   */
  proceed(): boolean | void;
  /** The user chose to stay: nothing is replaced or closed. */
  stayed?(): void;
}

export function publishedSaveDialog(): SaveDialogRef | undefined {
  return (window as unknown as { saveDialogRef?: SaveDialogRef }).saveDialogRef;
}

/**
 * Runs `action` at once when nothing is unsaved; otherwise asks first through the "Unsaved Changes"
 * question. Without a save flow on the page there is nobody to ask, and the action goes ahead.
 */
export function guardUnsavedChanges(action: PendingAction): void {
  const saveDialog = publishedSaveDialog();
  if (!unsaved || !saveDialog) {
    action.proceed();
    return;
  }
  saveDialog.showSavePrompt(action);
}
