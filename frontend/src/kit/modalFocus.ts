// The keyboard focus while a dialog or a modal alert is in front. When a dialog opens the focus moves into
// it (to the control it names with "data-autofocus", else its first control other than a close button);
// Tab and Shift+Tab go round inside it; focus put behind it comes back into it; and when it closes the focus
// goes back where it was. Without this, Tab walked the controls behind the dimmed overlay and Enter pressed
// one of them, changing a design the user could not see.
//
// The alert library keeps Tab inside its alerts by the key's name only, and the web view names Shift+Tab
// "Unidentified": the rules here serve the alerts too.

import { useCallback, useEffect, useLayoutEffect, useRef } from 'react';
import { modalAlertPopup } from './alertPopup';
import { isTabKey } from './keyChords';
import { frontDialog, holdKeys, isInFront, type KeyHolder } from './keyHolders';

const CANDIDATES = 'a[href], area[href], button, input, select, textarea, iframe, summary, [tabindex], [contenteditable]';

function isShown(element: HTMLElement): boolean {
  if (typeof element.checkVisibility === 'function') {
    return element.checkVisibility({ visibilityProperty: true, checkVisibilityCSS: true } as CheckVisibilityOptions);
  }
  for (let at: HTMLElement | null = element; at; at = at.parentElement) {
    const style = getComputedStyle(at);
    if (style.display === 'none' || style.visibility === 'hidden') return false;
  }
  return true;
}

function isTabbable(element: HTMLElement): boolean {
  if (element.tabIndex < 0 || (element as HTMLButtonElement).disabled) return false;
  if (element instanceof HTMLInputElement && element.type === 'hidden') return false;
  return !element.closest('[inert]') && isShown(element);
}

/** The elements that Tab visits inside a container, in the order it visits them. */
export function tabbableElements(container: HTMLElement): HTMLElement[] {
  const found = [...container.querySelectorAll<HTMLElement>(CANDIDATES)].filter(isTabbable);
  const ordered = found.filter((element) => element.tabIndex > 0).sort((a, b) => a.tabIndex - b.tabIndex);
  return [...ordered, ...found.filter((element) => element.tabIndex === 0)];
}

const isCloseButton = (element: Element) => element.matches('[data-dialog-close], [aria-label="Close"]');

/** Where the focus goes when a dialog opens. */
export function initialFocusTarget(container: HTMLElement): HTMLElement {
  const elements = tabbableElements(container);
  const named = elements.find((element) => element.hasAttribute('data-autofocus'));
  const target = named ?? elements.find((element) => !isCloseButton(element)) ?? elements[0];
  if (target) return target;
  // Nothing to focus inside: the panel itself takes the focus, so that it is not left behind.
  if (!container.hasAttribute('tabindex')) container.tabIndex = -1;
  return container;
}

/** The element that holds the focus now: the alert on screen, else the dialog in front. */
function frontContainer(): HTMLElement | null {
  return modalAlertPopup() ?? frontDialog()?.container() ?? null;
}

/** The last element that had the focus inside each container. */
const lastFocused = new WeakMap<HTMLElement, HTMLElement>();

// Tab moves the focus here by script, which the web view takes for a script's focus: after a dialog opened
// with a click it drew no ring on any control Tab reached. The focus is moved as the keyboard moves it.
const BY_KEYBOARD: FocusOptions = { focusVisible: true };

function moveFocus(container: HTMLElement, backwards: boolean): void {
  const elements = tabbableElements(container);
  if (elements.length === 0) {
    initialFocusTarget(container).focus(BY_KEYBOARD);
    return;
  }
  const at = elements.indexOf(document.activeElement as HTMLElement);
  const next = at < 0 ? (backwards ? elements.length - 1 : 0) : (at + (backwards ? -1 : 1) + elements.length) % elements.length;
  elements[next]!.focus(BY_KEYBOARD);
}

function onKeyDown(event: KeyboardEvent): void {
  if (!isTabKey(event)) return;
  const container = frontContainer();
  if (!container) return;
  event.preventDefault();
  event.stopPropagation();
  moveFocus(container, event.shiftKey);
}

function onFocusIn(event: FocusEvent): void {
  const container = frontContainer();
  const target = event.target;
  if (!container || !(target instanceof HTMLElement)) return;
  if (container.contains(target)) {
    lastFocused.set(container, target);
    return;
  }
  // A script, or a press that reached past the overlay, put the focus behind what is in front.
  const back = lastFocused.get(container);
  (back?.isConnected && container.contains(back) ? back : initialFocusTarget(container)).focus();
}

let rulesInstalled = false;

/** The page-wide rules; installed once, before the first dialog or alert can open. */
export function installFocusRules(): void {
  if (rulesInstalled || typeof document === 'undefined') return;
  rulesInstalled = true;
  document.addEventListener('keydown', onKeyDown, true);
  document.addEventListener('focusin', onFocusIn, true);
}

interface Trap {
  holder: KeyHolder;
  release: () => void;
  /** Where the focus goes back to when the dialog closes, the first that is still there. */
  restore: HTMLElement[];
}

/**
 * What the focus should go back to from a dialog that closed in this same commit: a dialog that takes its
 * place (the name prompt after the unsaved-changes question) gives the focus back there in its turn.
 */
let closingRestore: HTMLElement[] | null = null;

function openTrap(container: () => HTMLElement | null): Trap {
  installFocusRules();
  const active = document.activeElement;
  const restore = [...(active instanceof HTMLElement && active !== document.body ? [active] : []), ...(closingRestore ?? [])];
  closingRestore = null;
  const { holder, release } = holdKeys('dialog', container);
  const element = container();
  if (element && !modalAlertPopup() && !element.contains(document.activeElement)) initialFocusTarget(element).focus();
  return { holder, release, restore };
}

function closeTrap(trap: Trap): void {
  trap.release();
  closingRestore = trap.restore;
  // After the commit: by then every dialog that closed with this one is gone, and one that opened is there.
  queueMicrotask(() => {
    if (closingRestore === trap.restore) closingRestore = null;
    const front = frontContainer();
    const active = document.activeElement;
    if (front && active && front.contains(active)) return;
    const target = trap.restore.find((element) => element.isConnected && (!front || front.contains(element)) && isTabbable(element));
    if (target) target.focus();
    else if (front) initialFocusTarget(front).focus();
  });
}

export interface ModalFocus {
  /** The ref of the element that holds the focus (the dialog's panel). */
  ref: (element: HTMLElement | null) => void;
  /** Whether this dialog is in front: no alert, no open list and no other dialog before it. */
  isInFront: () => boolean;
}

/** A modal dialog's hold on the keys and the focus while `active`. */
export function useModalFocus(active = true): ModalFocus {
  const element = useRef<HTMLElement | null>(null);
  const holder = useRef<KeyHolder | null>(null);
  useLayoutEffect(() => {
    if (!active) return;
    const trap = openTrap(() => element.current);
    holder.current = trap.holder;
    return () => {
      holder.current = null;
      closeTrap(trap);
    };
  }, [active]);
  const ref = useCallback((node: HTMLElement | null) => {
    element.current = node;
  }, []);
  const inFront = useCallback(() => holder.current !== null && isInFront(holder.current), []);
  return { ref, isInFront: inFront };
}

/**
 * While `active`, Escape closes the dialog through `close`. Listened to on the whole document and never
 * stopped; the editor's keyboard map hears the same press but leaves it alone while a dialog holds the
 * keys. Only the dialog in front closes, and not for a press that something in it took already (Escape
 * on its open list closes the list alone).
 */
export function useEscapeCloses(active: boolean, isInFront: () => boolean, close: (() => void) | undefined): void {
  const closeRef = useRef(close);
  closeRef.current = close;
  useEffect(() => {
    if (!active) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !event.defaultPrevented && isInFront()) closeRef.current?.();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, [active, isInFront]);
}

installFocusRules();
