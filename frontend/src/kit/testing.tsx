// Small helpers for component tests: mount with react-dom/client inside act(), and fire DOM events the
// way a browser delivers them.

import { act, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Rendered {
  container: HTMLDivElement;
  rerender(node: ReactNode): void;
  unmount(): void;
}

const mounted = new Set<Rendered>();

export function render(node: ReactNode): Rendered {
  const container = document.createElement('div');
  document.body.appendChild(container);
  let root: Root | null = null;
  act(() => {
    root = createRoot(container);
    root.render(node);
  });
  const rendered: Rendered = {
    container,
    rerender(next) {
      act(() => root!.render(next));
    },
    unmount() {
      if (!mounted.delete(rendered)) return;
      act(() => root!.unmount());
      container.remove();
    },
  };
  mounted.add(rendered);
  return rendered;
}

/** Unmounts everything `render` mounted; call from afterEach. */
export function cleanup(): void {
  for (const rendered of [...mounted]) rendered.unmount();
  // A field unmounted with the focus in it waits for keys typed before that; a key made after
  // everything ends the wait, so that the next test's keys are its own.
  const last = new KeyboardEvent('keydown', { key: 'Shift' });
  Object.defineProperty(last, 'timeStamp', { value: Number.POSITIVE_INFINITY });
  window.dispatchEvent(last);
}

export function click(element: Element): void {
  act(() => {
    element.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0 }));
    element.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, cancelable: true, button: 0 }));
    element.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));
  });
}

export function mouse(element: Element | Document, type: string, init: MouseEventInit = {}): MouseEvent {
  const event = new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, ...init });
  act(() => {
    element.dispatchEvent(event);
  });
  return event;
}

/** Presses a key on the element (the document when none is given); returns the event to inspect. */
export function key(keyName: string, init: KeyboardEventInit = {}, target: Element | Document = document): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key: keyName, bubbles: true, cancelable: true, ...init });
  act(() => {
    target.dispatchEvent(event);
  });
  return event;
}

/** The event as made at `at` on the page's clock: the engine may hand events over later than they were made. */
export function madeAt<E extends Event>(event: E, at: number): E {
  Object.defineProperty(event, 'timeStamp', { value: at });
  return event;
}

/**
 * Keys typed one by one into a number field, 30 ms apart from `from`, each with the value the engine then
 * reports for the field (it reports "42" while "42." is in it).
 */
export function typeNumberKeys(field: HTMLInputElement, keys: [key: string, reported: string][], from = 1000): void {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  keys.forEach(([keyName, reported], i) => {
    act(() => {
      field.dispatchEvent(madeAt(new KeyboardEvent('keydown', { key: keyName, bubbles: true, cancelable: true }), from + 30 * i));
      setter.call(field, reported);
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
  });
}

/** A press of the pointer made at `at`, and what handling it does (moving the focus, clearing a selection). */
export function pressAt(at: number, handling: () => void = () => undefined): void {
  act(() => {
    window.dispatchEvent(madeAt(new Event('pointerdown'), at));
    handling();
  });
}

/** A key made at `at`, handed to `target` (where the focus is now, when none is given); returns the event. */
export function keyMadeAt(keyName: string, at: number, target: Element = document.activeElement ?? document.body): KeyboardEvent {
  const event = madeAt(new KeyboardEvent('keydown', { key: keyName, bubbles: true, cancelable: true }), at);
  act(() => {
    target.dispatchEvent(event);
  });
  return event;
}

/** Types a whole new text into a field as one edit, as React's change handling expects it. */
export function typeInto(field: HTMLInputElement, text: string): void {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    setter.call(field, text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

export function blur(field: HTMLElement): void {
  act(() => {
    field.dispatchEvent(new FocusEvent('focusout', { bubbles: true }));
    field.dispatchEvent(new FocusEvent('blur'));
  });
}

export function byText(root: ParentNode, text: string, selector = '*'): HTMLElement | undefined {
  return [...root.querySelectorAll<HTMLElement>(selector)].find((el) => el.textContent === text && [...el.children].every((c) => c.textContent !== text));
}
