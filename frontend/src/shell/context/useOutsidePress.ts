import { useEffect, type RefObject } from 'react';

/**
 * While `active`, calls `onOutside` for every listed event that starts outside the element. Listened to in
 * the capture phase, so a canvas or a dialog that stops the event on its way up cannot hide it.
 */
export function useOutsidePress(
  ref: RefObject<HTMLElement | null>,
  active: boolean,
  onOutside: () => void,
  events: readonly ('mousedown' | 'wheel')[] = ['mousedown'],
): void {
  const names = events.join(',');
  useEffect(() => {
    if (!active) return;
    const listener = (event: Event) => {
      const element = ref.current;
      if (element && event.target instanceof Node && element.contains(event.target)) return;
      onOutside();
    };
    const list = names.split(',');
    for (const name of list) document.addEventListener(name, listener, { capture: true, passive: true });
    return () => {
      for (const name of list) document.removeEventListener(name, listener, { capture: true });
    };
  }, [active, onOutside, ref, names]);
}
