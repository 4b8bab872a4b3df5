// The program's one table of actions and shortcuts (shortcuts.json): every action a key or a menu does,
// its keys, the native menu item that carries it, and the rows of the two help lists (the user guide's and
// the side panel's). The page's key handling, its menus, the help lists and the native menu's accelerators
// (the shell reads the same file when it is built) are all made from it, so none of them can name a key
// that does something else. What each action does is the page's half of the table (shell/actions).
//
// An action of the table:
//   id            the action's name; the page has one action of that id (none for `native`)
//   keys          the chords that do it (see kit/keyChords); the first match in table order acts; none for
//                 an action that only a menu of the page offers
//   listed        the chords the help lists name, when not all of `keys`
//   anyModifiers  the key alone counts, whatever else is held (Delete, Escape, the arrows)
//   fasterWith    the modifier that makes a move ten times as large
//   keepsDefault  the press keeps its default action (the arrows); every other match prevents it
//   inTextFields  acts also while the focus is in a text field
//   overDialogs   acts also while a dialog holds the keys
//   native        the native menu's own action: the page leaves the key to the menu
//   menu, menuKey the native menu item that shows the action, and its key there (the first key unless given)
// A help row names actions (their listed keys are shown) or a pointer gesture (shown as written).

import table from './shortcuts.json';
import { MODIFIER_NAMES, chordText, formatChord, parseChord, pressMatches, type Chord, type ChordStyle, type KeyPress, type Modifier } from '../../kit/keyChords';

export interface ShortcutAction {
  id: string;
  keys: readonly Chord[];
  listed: readonly Chord[];
  anyModifiers: boolean;
  fasterWith: Modifier | null;
  keepsDefault: boolean;
  inTextFields: boolean;
  overDialogs: boolean;
  native: boolean;
  menu: { id: string; key: Chord } | null;
}

export interface HelpRow {
  /** The keys as the list shows them. */
  keys: string;
  description: string;
  /** The actions whose keys the row shows; empty for a pointer gesture. */
  actions: readonly string[];
  /** The row shows the faster form of its actions' keys. */
  faster: boolean;
}

export interface HelpGroup {
  heading: string;
  rows: readonly HelpRow[];
}

interface TableRow {
  actions?: string[];
  pointer?: string;
  faster?: boolean;
  description: string;
}

function readModifier(id: string, value: unknown): Modifier | null {
  if (value === undefined) return null;
  if (typeof value !== 'string' || !(value in MODIFIER_NAMES)) throw new Error(`Shortcut "${id}": "${String(value)}" is no modifier`);
  return value as Modifier;
}

function readAction(entry: (typeof table.actions)[number]): ShortcutAction {
  const raw: Partial<Record<string, unknown>> = entry;
  const keys = entry.keys.map(parseChord);
  const listed = Array.isArray(raw.listed) ? (raw.listed as string[]).map(parseChord) : keys;
  const menuId = typeof raw.menu === 'string' ? raw.menu : null;
  const menuKey: Chord | undefined = typeof raw.menuKey === 'string' ? parseChord(raw.menuKey) : keys[0];
  const known = (chord: Chord | undefined) => chord !== undefined && keys.some((key) => chordText(key) === chordText(chord));
  if (!listed.every(known) || (menuId && !known(menuKey))) throw new Error(`Shortcut "${entry.id}": a listed or menu key it does not have`);
  return {
    id: entry.id,
    keys,
    listed,
    anyModifiers: raw.anyModifiers === true,
    fasterWith: readModifier(entry.id, raw.fasterWith),
    keepsDefault: raw.keepsDefault === true,
    inTextFields: raw.inTextFields === true,
    overDialogs: raw.overDialogs === true,
    native: raw.native === true,
    menu: menuId && menuKey ? { id: menuId, key: menuKey } : null,
  };
}

/** Every action, in the order in which presses are matched. */
export const SHORTCUTS: readonly ShortcutAction[] = table.actions.map(readAction);

const byId = new Map(SHORTCUTS.map((action) => [action.id, action]));

export function shortcut(id: string): ShortcutAction {
  const action = byId.get(id);
  if (!action) throw new Error(`No shortcut "${id}"`);
  return action;
}

/** The action a key press does, or undefined. */
export function shortcutFor(event: KeyPress): ShortcutAction | undefined {
  return SHORTCUTS.find((action) => action.keys.some((chord) => pressMatches(event, chord, action.anyModifiers)));
}

/** The action the native menu item of that id carries, or undefined. */
export function shortcutOfMenuItem(item: string): ShortcutAction | undefined {
  return SHORTCUTS.find((action) => action.menu?.id === item);
}

const ARROWS = ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown'];

interface ListStyle extends ChordStyle {
  /** How the list names the four arrow keys together. */
  allArrows: string;
}

/** The user guide writes Alt first ("Alt + Ctrl + ]") and names the arrows "Arrow keys". */
export const GUIDE_STYLE: ListStyle = { modifierOrder: ['alt', 'cmd', 'ctrl', 'shift'], allArrows: 'Arrow keys' };

/** The side panel writes Ctrl first ("Ctrl + Alt + ]") and shows the arrows as arrows. */
export const PANEL_STYLE: ListStyle = {
  modifierOrder: ['cmd', 'ctrl', 'alt', 'shift'],
  keyNames: { ArrowLeft: '←', ArrowUp: '↑', ArrowRight: '→', ArrowDown: '↓' },
  allArrows: 'Arrow',
};

function rowKeys(row: TableRow, style: ListStyle): string {
  if (row.pointer !== undefined) return row.pointer;
  const actions = (row.actions ?? []).map(shortcut);
  const chords = actions.flatMap((action) => action.listed);
  if (actions.some((action) => action.listed.length === 0)) throw new Error(`Help row "${row.description}": an action without keys`);
  const plain = chords.every((chord) => !chord.cmd && !chord.ctrl && !chord.alt && !chord.shift);
  const arrows = plain && chords.length === ARROWS.length && ARROWS.every((key) => chords.some((chord) => chord.key === key));
  const keys = arrows ? style.allArrows : chords.map((chord) => formatChord(chord, style)).join(' / ');
  if (!row.faster) return keys;
  const faster = actions[0]?.fasterWith;
  if (!faster || actions.some((action) => action.fasterWith !== faster)) throw new Error(`Help row "${row.description}": its actions have no faster form`);
  return `${MODIFIER_NAMES[faster]} + ${keys}`;
}

function helpRow(row: TableRow, style: ListStyle): HelpRow {
  return { keys: rowKeys(row, style), description: row.description, actions: row.actions ?? [], faster: row.faster === true };
}

/** The user guide's rows, in order. */
export const GUIDE_ROWS: readonly HelpRow[] = (table.guide as TableRow[]).map((row) => helpRow(row, GUIDE_STYLE));

/** The side panel's groups of rows, in order. */
export const PANEL_GROUPS: readonly HelpGroup[] = table.panel.map((group) => ({
  heading: group.heading,
  rows: (group.rows as TableRow[]).map((row) => helpRow(row, PANEL_STYLE)),
}));
