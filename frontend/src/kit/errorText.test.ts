import { describe, expect, it } from 'vitest';
import { cutText, quotedValue } from './errorText';

describe('values quoted in messages', () => {
  const long = 'a'.repeat(1 << 20);
  it.each([
    ['a number as it is', 5000, '5000'],
    ['a short text in quotes', 'hexagon', '"hexagon"'],
    ['a megabyte of text cut to 40 characters', long, `"${'a'.repeat(40)}…"`],
    ['a text with quotes and line ends escaped', 'a"b\nc', '"a\\"b\\nc"'],
    ['a list as JSON', [1, 2], '[1,2]'],
    ['a long record cut short', { key: long }, `{"key":"${'a'.repeat(32)}…`],
    ['null', null, 'null'],
    ['nothing', undefined, 'undefined'],
  ])('%s', (_, value, expected) => {
    expect(quotedValue(value)).toBe(expected);
  });

  it('a cut never splits a character written as two units', () => {
    expect(cutText(`${'a'.repeat(39)}😀b`, 40)).toBe(`${'a'.repeat(39)}…`);
    expect(cutText('short', 40)).toBe('short');
  });
});
