// The text a number field shows, as its keys made it. The engine reports a number field's value cleaned
// ("42" while "42." is on screen, nothing while a lone "-" is) and keeps its caret to itself, so keys that
// reach the page after the field was left are typed onto this text: onto the value alone, "42." and a late
// "5" would make 425.

import { typedKey, type TypedText } from './lateKeys';

const atEnd = (value: string): TypedText => ({ value, start: value.length, end: value.length, multiline: false });

/** Whether a text the keys made is one the engine reports as `reported`. */
export function readsAs(text: string, reported: string): boolean {
  if (reported === '') return text.trim() === '' || !Number.isFinite(Number(text));
  return text.trim() !== '' && Number(text) === Number(reported);
}

export interface NumberTextFollower {
  /** The field's text with its caret as the keys left them. */
  text(): TypedText;
  stop(): void;
}

/**
 * Follows a focused number field's text from its value (caret at the end) through every key typed into it.
 * An edit the keys do not explain (a paste, a step, a click that moved the caret) takes the value as reported.
 */
export function followNumberText(field: HTMLInputElement): NumberTextFollower {
  let current = atEnd(field.value);
  // What the key being handled would make of the text, until the field reports what it made.
  let expected: TypedText | null = null;
  const onKeyDown = (event: KeyboardEvent) => {
    expected = null;
    if (event.defaultPrevented) return;
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'a') {
      current = { ...current, start: 0, end: current.value.length };
      return;
    }
    const next = typedKey(current, event);
    if (!next) return;
    // A key that only moves the caret makes no edit to wait for.
    if (next.value === current.value) current = next;
    else expected = next;
  };
  const onInput = () => {
    current = expected && readsAs(expected.value, field.value) ? expected : atEnd(field.value);
    expected = null;
  };
  field.addEventListener('keydown', onKeyDown);
  field.addEventListener('input', onInput);
  return {
    text: () => current,
    stop() {
      field.removeEventListener('keydown', onKeyDown);
      field.removeEventListener('input', onInput);
    },
  };
}
