import { afterEach, describe, expect, it } from 'vitest';
import { followNumberText, readsAs } from './numberFieldText';

afterEach(() => {
  document.body.innerHTML = '';
});

/**
 * A step as the engine hands it over: the key pressed, and what the field then reports as its value, or
 * null when the engine refuses the key (no edit, no input event). A step without a key is an edit the keys
 * do not explain (a paste, a step button).
 */
type Step = [key: string | null, reported: string | null, modifiers?: KeyboardEventInit];

function follow(start: string, steps: Step[]) {
  const field = document.createElement('input');
  field.type = 'number';
  document.body.appendChild(field);
  field.value = start;
  const follower = followNumberText(field);
  for (const [key, reported, modifiers = {}] of steps) {
    if (key !== null) field.dispatchEvent(new KeyboardEvent('keydown', { key, cancelable: true, ...modifiers }));
    if (reported === null) continue;
    field.value = reported;
    field.dispatchEvent(new Event('input'));
  }
  const text = follower.text();
  follower.stop();
  return text;
}

describe('the text of a number field as its keys made it', () => {
  it.each<[string, string, Step[], string]>([
    ['a trailing point the engine leaves out', '7', [['a', null, { ctrlKey: true }], ['4', '4'], ['2', '42'], ['.', '42']], '42.'],
    ['a lone minus the engine reports as nothing', '7', [['a', null, { ctrlKey: true }], ['-', '']], '-'],
    ['an exponent not yet written', '', [['1', '1'], ['e', '']], '1e'],
    ['a key the engine refuses', '42', [['x', null]], '42'],
    ['Backspace after the point', '7', [['a', null, { ctrlKey: true }], ['4', '4'], ['.', '4'], ['Backspace', '4']], '4'],
    ['a paste, which the keys do not explain', '42', [[null, '13.5']], '13.5'],
    ['a step the engine made with an arrow key', '42', [['ArrowUp', '43']], '43'],
    ['a caret the pointer put mid-text, seen by an edit that reads otherwise', '42', [['1', '412']], '412'],
  ])('%s', (_, start, steps, text) => {
    expect(follow(start, steps).value).toBe(text);
  });

  it('keeps the caret at the end of the text, and Ctrl+A selects the whole of it', () => {
    expect(follow('42', [])).toMatchObject({ start: 2, end: 2 });
    expect(follow('42', [['a', null, { ctrlKey: true }]])).toMatchObject({ start: 0, end: 2 });
  });

  it.each([
    ['42.', '42', true],
    ['42.5', '42', false],
    ['-', '', true],
    ['', '', true],
    ['0', '', false],
    ['1e', '', true],
    ['', '0', false],
  ])('"%s" reads as the reported "%s": %s', (text, reported, reads) => {
    expect(readsAs(text, reported)).toBe(reads);
  });
});
