// Which part of the page has the keys. While a dialog, an open drop-down list or a modal alert is in front,
// the keys are its own: the editor's keyboard map leaves them alone, so no press changes the design behind.
// Holders stand in the order in which they took the keys, the last one in front; a modal alert is in front
// of them all.

import { useLayoutEffect } from 'react';
import { isModalAlertOpen } from './alertPopup';

export type HolderKind = 'dialog' | 'list';

export interface KeyHolder {
  readonly kind: HolderKind;
  /** The element that holds the focus while the holder is in front (a dialog's panel). */
  readonly container: () => HTMLElement | null;
}

const holders: KeyHolder[] = [];

/** Holds the keys until the returned function is called. */
export function holdKeys(kind: HolderKind, container: () => HTMLElement | null = () => null): { holder: KeyHolder; release: () => void } {
  const holder: KeyHolder = { kind, container };
  holders.push(holder);
  return {
    holder,
    release: () => {
      const at = holders.indexOf(holder);
      if (at >= 0) holders.splice(at, 1);
    },
  };
}

/**
 * An open list holds the keys while `active`. Taken in the commit that shows it, before any press can
 * reach it, and given back in the one that removes it.
 */
export function useListHoldsKeys(active: boolean): void {
  useLayoutEffect(() => (active ? holdKeys('list').release : undefined), [active]);
}

/** What is in front of the editor: a modal alert, a dialog, an open list, or nothing. */
export function whatIsInFront(): 'alert' | HolderKind | null {
  if (isModalAlertOpen()) return 'alert';
  return holders.at(-1)?.kind ?? null;
}

/** Whether something in front of the editor has the keys. */
export function keysHeldInFront(): boolean {
  return whatIsInFront() !== null;
}

/** Whether this holder is the one in front: no alert, no list and no other dialog before it. */
export function isInFront(holder: KeyHolder): boolean {
  return !isModalAlertOpen() && holders.at(-1) === holder;
}

/** The dialog nearest the front (the one whose list may be open before it), or undefined. */
export function frontDialog(): KeyHolder | undefined {
  for (let i = holders.length - 1; i >= 0; i--) if (holders[i]!.kind === 'dialog') return holders[i];
  return undefined;
}
