// Key chords as the program writes them ("cmd+shift+z", "alt+cmd+]", "Delete"), matched against key presses
// as the web view hands them to the page, and written out for people to read.
//
// What the web view hands over is not what a browser on another desktop would: with Caps Lock on, Ctrl+S
// arrives as the key "S" with Shift up, and a real Shift+Tab as the key "Unidentified" with the code "Tab".
// So letters are matched whatever their case, with Shift only where a chord asks for it, and a named key
// the web view could not name is known by its code.

export type Modifier = 'cmd' | 'ctrl' | 'alt' | 'shift';

export interface Chord {
  /** A character ("a", "/", "[") or a key's name as key presses give it ("Delete", "ArrowLeft", "Tab"). */
  key: string;
  /** Ctrl, or the Command (meta) key. */
  cmd: boolean;
  /** The Control key alone; the Command key does not count. */
  ctrl: boolean;
  alt: boolean;
  shift: boolean;
}

/** The fields of a key press that matching reads. */
export interface KeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const MODIFIERS: readonly Modifier[] = ['cmd', 'ctrl', 'alt', 'shift'];

const isCharacter = (key: string) => [...key].length === 1;
const isLatinLetter = (key: string) => /^[a-z]$/.test(key);

/** A chord from its text: modifiers and the key joined by "+", the key last. Throws on a text that is none. */
export function parseChord(text: string): Chord {
  const parts = text.split('+');
  const key = parts.pop()!;
  const chord: Chord = { key, cmd: false, ctrl: false, alt: false, shift: false };
  if (key === '' || (isCharacter(key) && key !== key.toLowerCase())) throw new Error(`Not a key chord: "${text}"`);
  for (const part of parts) {
    if (!MODIFIERS.includes(part as Modifier) || chord[part as Modifier]) throw new Error(`Not a key chord: "${text}"`);
    chord[part as Modifier] = true;
  }
  if (chord.cmd && chord.ctrl) throw new Error(`Not a key chord: "${text}" names both cmd and ctrl`);
  return chord;
}

/** The chord's text as `parseChord` reads it, modifiers in a fixed order. */
export function chordText(chord: Chord): string {
  return [...MODIFIERS.filter((m) => chord[m]), chord.key].join('+');
}

/** Whether a press is of the chord's key, whatever the modifiers. */
export function isKey(event: KeyPress, key: string): boolean {
  if (isLatinLetter(key)) {
    if (event.key.toLowerCase() === key) return true;
    // A layout without Latin letters (Cyrillic, Greek …) still has the key where the letter would be.
    return isCharacter(event.key) && !/^[\x20-\x7e]$/.test(event.key) && event.code === `Key${key.toUpperCase()}`;
  }
  if (isCharacter(key)) return event.key === key;
  return event.key === key || (event.key === 'Unidentified' && event.code === key);
}

/** Tab and Shift+Tab, also as the web view hands over the latter. */
export const isTabKey = (event: KeyPress) => isKey(event, 'Tab');

/**
 * Whether a press is the chord. With `anyModifiers` only the key counts. Otherwise Ctrl/Command, Alt and
 * Shift must be held exactly as the chord says, except that Shift is free for a character other than a
 * letter: the character tells the key already, and some layouts need Shift to type "/" or "[".
 */
export function pressMatches(event: KeyPress, chord: Chord, anyModifiers = false): boolean {
  if (!isKey(event, chord.key)) return false;
  if (anyModifiers) return true;
  const command = event.ctrlKey || event.metaKey;
  const commandHeld = chord.ctrl ? event.ctrlKey && !event.metaKey : chord.cmd ? command : !command;
  if (!commandHeld || event.altKey !== chord.alt) return false;
  const shiftFree = isCharacter(chord.key) && !isLatinLetter(chord.key) && !chord.shift;
  return shiftFree || event.shiftKey === chord.shift;
}

/** Whether a modifier is held in a press ("cmd": Ctrl or Command). */
export function isModifierHeld(event: KeyPress, modifier: Modifier): boolean {
  switch (modifier) {
    case 'cmd':
      return event.ctrlKey || event.metaKey;
    case 'ctrl':
      return event.ctrlKey;
    case 'alt':
      return event.altKey;
    case 'shift':
      return event.shiftKey;
  }
}

/** How a list of shortcuts writes chords. */
export interface ChordStyle {
  /** The order in which held modifiers are written. */
  modifierOrder: readonly Modifier[];
  /** Names of keys written otherwise than as they are named ("ArrowLeft" as "←"). */
  keyNames?: Readonly<Record<string, string>>;
}

/** The words a person reads for the modifiers on this platform. */
export const MODIFIER_NAMES: Readonly<Record<Modifier, string>> = { cmd: 'Ctrl', ctrl: 'Ctrl', alt: 'Alt', shift: 'Shift' };

/** A chord as a person reads it: "Alt + Ctrl + ]", "Ctrl + A", "Delete". */
export function formatChord(chord: Chord, style: ChordStyle): string {
  const key = style.keyNames?.[chord.key] ?? (isCharacter(chord.key) ? chord.key.toUpperCase() : chord.key);
  return [...style.modifierOrder.filter((m) => chord[m]).map((m) => MODIFIER_NAMES[m]), key].join(' + ');
}
