// Keys that reach the page after the click that ended an edit, though they were typed before it. The web
// engine hands the page one key at a time, each only once the page has handled the one before, but lets a
// press of the pointer through meanwhile; on a machine whose cores are all busy a click at once after
// typing then arrives while the last keys are still on their way, ends the edit, and those keys land on the
// canvas, where Backspace or an arrow would act on the design. Every event carries the time it was made at,
// so such keys are known: they are taken from the page and typed into the text they were meant for.

import { useCallback, useRef } from 'react';

/** A text with its caret or selection, as a field holds it. */
export interface TypedText {
  value: string;
  start: number;
  end: number;
  /** Enter inserts a line break (a text's editor); elsewhere it ends the edit and adds nothing. */
  multiline: boolean;
}

interface KeyLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
}

/** The text after one key, as a text field would change it; null for a key it would not change it by. */
export function typedKey(text: TypedText, event: KeyLike): TypedText | null {
  const { value, start, end } = text;
  const replace = (inserted: string, from: number, to: number): TypedText => ({
    ...text,
    value: value.slice(0, from) + inserted + value.slice(to),
    start: from + inserted.length,
    end: from + inserted.length,
  });
  const caret = (at: number): TypedText => ({ ...text, start: at, end: at });
  if (event.ctrlKey || event.metaKey) return null;
  if (event.key.length === 1 || [...event.key].length === 1) return replace(event.key, start, end);
  switch (event.key) {
    case 'Enter':
      return text.multiline ? replace('\n', start, end) : null;
    case 'Backspace':
      return start !== end ? replace('', start, end) : start > 0 ? replace('', start - 1, start) : text;
    case 'Delete':
      return start !== end ? replace('', start, end) : replace('', start, Math.min(value.length, start + 1));
    case 'ArrowLeft':
      return caret(start !== end ? start : Math.max(0, start - 1));
    case 'ArrowRight':
      return caret(start !== end ? end : Math.min(value.length, end + 1));
    case 'Home':
      return caret(value.lastIndexOf('\n', start - 1) + 1);
    case 'End': {
      const lineEnd = value.indexOf('\n', end);
      return caret(lineEnd < 0 ? value.length : lineEnd);
    }
    default:
      return null;
  }
}

/**
 * How long after an edit ended keys typed before its end may still arrive: seconds on a machine whose
 * cores are all busy. Keys typed after the end are never taken, so waiting long costs nothing.
 */
export const LATE_KEYS_MS = 15000;

let handledAt: number | null = null;
let watching = false;

/**
 * Notes the time each press of the pointer or of a key was made at while it is being handled, for
 * `editEndedAt`: the focus moves as such an event's own default action, in the same task.
 */
function watchInput(): void {
  if (watching || typeof window === 'undefined') return;
  watching = true;
  const note = (event: Event) => {
    handledAt = event.timeStamp;
    setTimeout(() => {
      handledAt = null;
    }, 0);
  };
  for (const type of ['pointerdown', 'mousedown', 'keydown']) window.addEventListener(type, note, true);
}

/**
 * The moment an edit ended that is ending now by a loss of focus: the time the press of the pointer (or
 * the key, Tab) that moves the focus was made at; without one (the window was left), now.
 */
export function editEndedAt(): number {
  watchInput();
  return handledAt ?? performance.now();
}

/** To be called once an editor is open, so that the press that ends it is noted. */
export function notePresses(): void {
  watchInput();
}

interface CatchUnderWay {
  /** When the catch began or last took a key. */
  lastKeyAt: number;
  /** Reports the text with the keys taken so far, if they changed it. */
  report(): void;
}

const catching = new Set<CatchUnderWay>();
/** What waits for the catches to settle; asked again whenever one stops. */
const settling = new Set<() => void>();

/**
 * How long a catch of late keys must go without one before what waits for them goes ahead. Once the
 * press that ended the edit has been handled, the engine hands over the next key it holds within some
 * tens of milliseconds, more on a machine whose cores are all busy (up to 120 ms measured there).
 */
export const LATE_KEYS_QUIET_MS = 300;

/**
 * Settles once every catch of late keys under way has gone `quietMs` without a key, with what they took
 * reported: at once when none is under way. A button that acts on fields (a dialog's Apply, its Print)
 * waits for it, so that a click at once after typing acts on every key typed before it.
 */
export function lateKeysSettled(quietMs = LATE_KEYS_QUIET_MS): Promise<void> {
  return new Promise((resolve) => {
    let timer: ReturnType<typeof setTimeout> | null = null;
    const check = () => {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      const now = performance.now();
      let wait = 0;
      for (const underWay of catching) wait = Math.max(wait, underWay.lastKeyAt + quietMs - now);
      if (wait > 0) {
        timer = setTimeout(check, wait);
        return;
      }
      settling.delete(check);
      for (const underWay of [...catching]) underWay.report();
      resolve();
    };
    settling.add(check);
    check();
  });
}

/**
 * `action` as a handler that runs once the keys typed before the click that calls it have arrived (see
 * `lateKeysSettled`), in its latest form, so that it reads what they changed. Calls made while one waits
 * are dropped: a double click acts once.
 */
export function useAfterLateKeys<A extends unknown[]>(action: (...args: A) => void): (...args: A) => void {
  const latest = useRef(action);
  latest.current = action;
  const waiting = useRef(false);
  return useCallback((...args: A) => {
    if (waiting.current) return;
    waiting.current = true;
    void lateKeysSettled().then(() => {
      waiting.current = false;
      latest.current(...args);
    });
  }, []);
}

/**
 * Takes the keys that arrive after an edit ended at `endedAt` but were typed before it, types them into the
 * text as the field would have, and reports the text after them (at the next frame, and when it stops). The
 * first key typed after the end, or `LATE_KEYS_MS` without one, stops it. Answers the function that stops
 * it at once.
 */
export function catchLateKeys(text: TypedText, endedAt: number, apply: (value: string) => void, lingerMs = LATE_KEYS_MS): () => void {
  let current = text;
  let reported = text.value;
  let frame: number | null = null;
  const report = () => {
    if (frame !== null) cancelAnimationFrame(frame);
    frame = null;
    if (current.value === reported) return;
    reported = current.value;
    apply(current.value);
  };
  const underWay: CatchUnderWay = { lastKeyAt: performance.now(), report };
  catching.add(underWay);
  const onKey = (event: KeyboardEvent) => {
    if (event.timeStamp >= endedAt) {
      stop();
      return;
    }
    event.preventDefault();
    event.stopImmediatePropagation();
    underWay.lastKeyAt = performance.now();
    if (event.type !== 'keydown') return;
    const next = typedKey(current, event);
    if (!next) return;
    current = next;
    if (frame === null) frame = requestAnimationFrame(report);
  };
  const types = ['keydown', 'keypress', 'keyup'] as const;
  for (const type of types) window.addEventListener(type, onKey, true);
  const timer = setTimeout(() => stop(), lingerMs);
  let stopped = false;
  function stop(): void {
    if (stopped) return;
    stopped = true;
    catching.delete(underWay);
    clearTimeout(timer);
    for (const type of types) window.removeEventListener(type, onKey, true);
    if (frame !== null) cancelAnimationFrame(frame);
    report();
    for (const check of [...settling]) check();
  }
  return stop;
}

/** The text of a field with its caret; a number field, which has none, with the caret at its end. */
export function fieldText(field: HTMLInputElement | HTMLTextAreaElement, multiline: boolean): TypedText {
  const value = field.value;
  let start = value.length;
  let end = value.length;
  try {
    start = field.selectionStart ?? value.length;
    end = field.selectionEnd ?? value.length;
  } catch {
    // Fields without a caret throw on these in some engines.
  }
  return { value, start, end, multiline };
}
