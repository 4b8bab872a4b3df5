// The title bar's side of the unsaved-changes mark (kept by the save service the shell hands down, which
// follows the drawn shapes from where the shell makes it): it asks the page's host to confirm an unload
// while the mark is set, and sends a step back in the history through the unsaved-changes question.

import { useEffect } from 'react';
import { useSaveService } from '../../library/SaveFlow';

/** Page navigation, one seam so that tests can watch it. */
export const navigation = {
  /** Loads an address into the page, which starts the front end afresh. */
  load(address: string): void {
    window.location.href = address;
  },
};

export function useUnsavedChanges(): { markUnsaved: () => void; hasUnsavedChanges: () => boolean } {
  const saveFlow = useSaveService();
  useEffect(() => {
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      if (!saveFlow.hasUnsavedChanges()) return;
      event.preventDefault();
      event.returnValue = '';
    };
    const onPopState = () => {
      if (!saveFlow.hasUnsavedChanges()) {
        navigation.load('/');
        return;
      }
      saveFlow.askBeforeLeaving('/');
    };
    window.addEventListener('beforeunload', onBeforeUnload);
    window.addEventListener('popstate', onPopState);
    return () => {
      window.removeEventListener('beforeunload', onBeforeUnload);
      window.removeEventListener('popstate', onPopState);
    };
  }, [saveFlow]);

  return { markUnsaved: saveFlow.markUnsaved, hasUnsavedChanges: saveFlow.hasUnsavedChanges };
}
