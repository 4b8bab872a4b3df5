// The title bar's side of the unsaved-changes flag (kept by the library's save flow): it tracks the flag
// while the bar is mounted, asks the page's host to confirm an unload while it is set, and sends a step
// back in the history through the save prompt.

import { useEffect } from 'react';
import { hasUnsavedChanges, markUnsaved, publishedSaveDialog, trackUnsavedChanges } from '../../library/unsavedChanges';

/** Page navigation, one seam so that tests can watch it. */
export const navigation = {
  /** Loads an address into the page, which starts the front end afresh. */
  load(address: string): void {
    window.location.href = address;
  },
};

export function useUnsavedChanges(): { markUnsaved: () => void; hasUnsavedChanges: () => boolean } {
  useEffect(() => {
    const stopTracking = trackUnsavedChanges();
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      if (!hasUnsavedChanges()) return;
      event.preventDefault();
      event.returnValue = '';
    };
    const onPopState = () => {
      if (!hasUnsavedChanges()) {
        navigation.load('/');
        return;
      }
      try {
        publishedSaveDialog()?.showSavePrompt('/');
      } catch {
        // Nothing to ask with; the page stays.
      }
    };
    window.addEventListener('beforeunload', onBeforeUnload);
    window.addEventListener('popstate', onPopState);
    return () => {
      stopTracking();
      window.removeEventListener('beforeunload', onBeforeUnload);
      window.removeEventListener('popstate', onPopState);
    };
  }, []);

  return { markUnsaved, hasUnsavedChanges };
}
