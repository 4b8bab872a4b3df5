// Which part of the page has the keys. While a dialog, an open drop-down list or a modal alert is in front,
// the keys are its own: the editor's keyboard map leaves them alone, so no press changes the design behind.

import { useLayoutEffect } from 'react';
import { isModalAlertOpen } from './alerts';

const holders = new Set<object>();

/** Holds the keys until the returned function is called. */
export function holdKeys(): () => void {
  const holder = {};
  holders.add(holder);
  return () => {
    holders.delete(holder);
  };
}

/**
 * Holds the keys while `active`. Taken in the commit that shows the part, before any press can reach it,
 * and given back in the one that removes it.
 */
export function useHoldKeys(active = true): void {
  useLayoutEffect(() => (active ? holdKeys() : undefined), [active]);
}

/** Whether something in front of the editor has the keys. */
export function keysHeldInFront(): boolean {
  return holders.size > 0 || isModalAlertOpen();
}
