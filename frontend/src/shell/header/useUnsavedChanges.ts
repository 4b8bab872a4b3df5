// The editor's unsaved-changes flag: set by any change of the drawn content and by a rename, cleared by
// "resetUnsavedChanges". While it is set, leaving the page asks first and a step back in the history goes
// through the save prompt.

import { useCallback, useEffect, useRef } from 'react';
import { useDesignStore } from '../../designer/designStore';

export const RESET_UNSAVED_CHANGES_EVENT = 'resetUnsavedChanges';

interface SaveDialogEntries {
  handleSave?: () => unknown;
  showSavePrompt?: (address: string) => unknown;
}

/** Page navigation, one seam so that tests can watch it. */
export const navigation = {
  /** Loads an address into the page, which starts the front end afresh. */
  load(address: string): void {
    window.location.href = address;
  },
};

export function useUnsavedChanges(): { markUnsaved: () => void; hasUnsavedChanges: () => boolean } {
  const unsaved = useRef(false);

  useEffect(
    () =>
      useDesignStore.subscribe((next, prev) => {
        if (next.shapes !== prev.shapes) unsaved.current = true;
      }),
    [],
  );

  useEffect(() => {
    const onReset = () => {
      unsaved.current = false;
    };
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      if (!unsaved.current) return;
      event.preventDefault();
      event.returnValue = '';
    };
    const onPopState = () => {
      if (!unsaved.current) {
        navigation.load('/');
        return;
      }
      const ref = (window as unknown as { saveDialogRef?: SaveDialogEntries }).saveDialogRef;
      void Promise.resolve(ref?.showSavePrompt?.('/')).catch(() => undefined);
    };
    window.addEventListener(RESET_UNSAVED_CHANGES_EVENT, onReset);
    window.addEventListener('beforeunload', onBeforeUnload);
    window.addEventListener('popstate', onPopState);
    return () => {
      window.removeEventListener(RESET_UNSAVED_CHANGES_EVENT, onReset);
      window.removeEventListener('beforeunload', onBeforeUnload);
      window.removeEventListener('popstate', onPopState);
    };
  }, []);

  const markUnsaved = useCallback(() => {
    unsaved.current = true;
  }, []);
  const hasUnsavedChanges = useCallback(() => unsaved.current, []);
  return { markUnsaved, hasUnsavedChanges };
}
