import { describe, expect, it } from 'vitest';
import { chordText, formatChord, isTabKey, parseChord, pressMatches, type KeyPress } from './keyChords';

const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key,
  code: /^[a-z]$/i.test(key) ? `Key${key.toUpperCase()}` : key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});
const ctrl = { ctrlKey: true };

describe('matching a press against a chord', () => {
  it.each([
    ['cmd+s', press('s', ctrl), true],
    ['cmd+s', press('S', ctrl), true], // Caps Lock on: the web view hands over "S" with Shift up
    ['cmd+s', press('s', { metaKey: true }), true],
    ['cmd+s', press('S', { ctrlKey: true, shiftKey: true }), false], // Shift where the chord asks none
    ['cmd+s', press('s', { ctrlKey: true, altKey: true }), false],
    ['cmd+s', press('s'), false],
    ['ctrl+s', press('s', { metaKey: true }), false], // the Command key is not Control
    ['ctrl+s', press('S', ctrl), true],
    ['cmd+shift+z', press('Z', { ctrlKey: true, shiftKey: true }), true],
    ['cmd+shift+z', press('z', { ctrlKey: true, shiftKey: true }), true], // Caps Lock and Shift: lower case
    ['cmd+shift+z', press('Z', ctrl), false], // Caps Lock alone is no Shift
    ['cmd+z', press('Z', ctrl), true],
    ['cmd+/', press('/', { ctrlKey: true, shiftKey: true }), true], // a layout that needs Shift for "/"
    ['cmd+]', press(']', { ctrlKey: true, altKey: true }), false],
    ['cmd+alt+]', press(']', { ctrlKey: true, altKey: true }), true],
    ['cmd+a', { ...press('ф', ctrl), code: 'KeyA' }, true], // a Cyrillic layout: the key where "a" would be
    ['cmd+a', { ...press('ф', ctrl), code: 'KeyB' }, false],
    ['cmd+a', { ...press('b', ctrl), code: 'KeyA' }, false], // a Latin layout goes by the letter it types
    ['Delete', press('Delete', { ctrlKey: true, shiftKey: true }), false],
    ['ArrowLeft', press('ArrowLeft', { shiftKey: true }), false],
  ])('%s against %o: %s', (chord, event, expected) => {
    expect(pressMatches(event, parseChord(chord))).toBe(expected);
  });

  it('with any modifiers only the key counts', () => {
    expect(pressMatches(press('Delete', { ctrlKey: true, shiftKey: true }), parseChord('Delete'), true)).toBe(true);
    expect(pressMatches(press('Backspace'), parseChord('Delete'), true)).toBe(false);
  });

  it.each([
    [press('Tab'), true],
    [press('Tab', { shiftKey: true }), true],
    [{ ...press('Unidentified', { shiftKey: true }), code: 'Tab' }, true], // Shift+Tab from the web view
    [{ ...press('Unidentified'), code: 'Escape' }, false],
  ])('Tab, also as the web view names Shift+Tab: %o', (event, expected) => {
    expect(isTabKey(event)).toBe(expected);
  });
});

describe('reading and writing chords', () => {
  it('reads modifiers in any order and writes them in one', () => {
    expect(parseChord('shift+cmd+z')).toEqual({ key: 'z', cmd: true, ctrl: false, alt: false, shift: true });
    expect(chordText(parseChord('alt+cmd+]'))).toBe('cmd+alt+]');
  });

  it.each(['', 'cmd+', 'cmd+A', 'meta+a', 'cmd+cmd+a', 'cmd+ctrl+a'])('refuses "%s"', (text) => {
    expect(() => parseChord(text)).toThrow(/Not a key chord/);
  });

  it.each([
    ['cmd+alt+]', ['alt', 'cmd'], 'Alt + Ctrl + ]'],
    ['cmd+alt+]', ['cmd', 'alt'], 'Ctrl + Alt + ]'],
    ['cmd+a', ['cmd'], 'Ctrl + A'],
    ['Backspace', [], 'Backspace'],
  ] as const)('writes %s as %s would: %s', (chord, order, text) => {
    expect(formatChord(parseChord(chord), { modifierOrder: order })).toBe(text);
  });

  it('writes a key under the name a list gives it', () => {
    expect(formatChord(parseChord('shift+ArrowLeft'), { modifierOrder: ['shift'], keyNames: { ArrowLeft: '←' } })).toBe('Shift + ←');
  });
});
