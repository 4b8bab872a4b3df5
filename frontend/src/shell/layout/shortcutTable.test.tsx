// The one table of shortcuts against everything made from it: what the user guide and the side panel show,
// what the editor's keys and the Edit menu's items do. (The native menu's keys: tests/menu_test.cpp.)

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { GUIDE_ROWS, PANEL_GROUPS, SHORTCUTS, shortcut, shortcutFor, type HelpRow } from '../../designer/shortcuts/shortcuts';
import { TestDesigner } from '../../designer/testDesigner';
import { createUiStore } from '../../designer/uiStore';
import { NoSelectionHelp } from '../../designer/panels/NoSelectionHelp';
import type { Chord } from '../../kit/keyChords';
import { cleanup, render } from '../../kit/testing';
import { ShortcutsHelp } from '../guide/ShortcutsHelp';
import { PAGE_ACTION_IDS } from '../actions/pageActions';
import { editorKeyMap } from './editorKeyMap';
import { runEditMenuItem } from './editMenu';

afterEach(() => {
  cleanup();
  document.body.innerHTML = '';
});

/** A chord pressed as the web view hands it to the page, with Caps Lock off or on. */
function asPressed(chord: Chord, capsLock: boolean): KeyboardEventInit {
  const letter = /^[a-z]$/.test(chord.key);
  return {
    key: letter && chord.shift !== capsLock ? chord.key.toUpperCase() : chord.key,
    code: letter ? `Key${chord.key.toUpperCase()}` : chord.key,
    ctrlKey: chord.cmd || chord.ctrl,
    altKey: chord.alt,
    shiftKey: chord.shift,
    bubbles: true,
    cancelable: true,
  };
}

describe('the help lists show the rows and words they were given, with the keys of the table', () => {
  it('the user guide', () => {
    expect(GUIDE_ROWS.map((row) => [row.keys, row.description])).toEqual([
      ['[MOUSE] Scroll', 'Zoom in/out canvas'],
      ['[MOUSE] Drag', 'Pan canvas / Move objects'],
      ['[MOUSE] Click', 'Select an object'],
      ['Shift + [MOUSE] Click', 'Select multiple objects'],
      ['Delete / Backspace', 'Delete selected objects'],
      ['Escape', 'Clear selection'],
      ['Ctrl + A', 'Select all objects'],
      ['Ctrl + X', 'Cut selected objects'],
      ['Ctrl + C', 'Copy selected objects'],
      ['Ctrl + V', 'Paste objects'],
      ['Ctrl + [', 'Send backward'],
      ['Ctrl + ]', 'Bring forward'],
      ['Alt + Ctrl + [', 'Send to back'],
      ['Alt + Ctrl + ]', 'Bring to front'],
      ['Arrow keys', 'Move objects (1px)'],
      ['Shift + Arrow keys', 'Move objects faster (10px)'],
      ['Ctrl + Z', 'Undo last action'],
      ['Ctrl + Y', 'Redo last action'],
      ['Ctrl + /', 'Open this help dialog'],
    ]);
    const { container } = render(<ShortcutsHelp isOpen onClose={() => undefined} />);
    const shown = [...container.querySelectorAll('[data-shortcut-row]')].map((row) => row.textContent);
    // The pointer icon stands for "[MOUSE]" and takes the blanks around it.
    expect(shown).toEqual(GUIDE_ROWS.map((row) => row.keys.replaceAll(/\s*\[MOUSE\]\s*/g, '') + row.description));
  });

  it('the side panel', () => {
    expect(PANEL_GROUPS.map((group) => [group.heading, group.rows.map((row) => [row.description, row.keys])])).toEqual([
      ['Selection & Editing', [['Select all', 'Ctrl + A'], ['Clear selection', 'Escape'], ['Delete selection', 'Delete / Backspace'], ['Cut', 'Ctrl + X'], ['Copy', 'Ctrl + C'], ['Paste', 'Ctrl + V']]],
      ['Object Manipulation', [['Move left/right', '← / →'], ['Move up/down', '↑ / ↓'], ['Move faster', 'Shift + Arrow']]],
      ['History', [['Undo', 'Ctrl + Z'], ['Redo', 'Ctrl + Y']]],
      ['Layer Management', [['Bring forward', 'Ctrl + ]'], ['Send backward', 'Ctrl + ['], ['Bring to front', 'Ctrl + Alt + ]'], ['Send to back', 'Ctrl + Alt + [']]],
      ['Canvas Navigation', [['Zoom in/out', 'Mouse Wheel'], ['Open shortcuts help', 'Ctrl + /']]],
    ]);
    const { container } = render(<NoSelectionHelp />);
    const shown = [...container.querySelectorAll('[data-panel-shortcut-row]')].map((row) => row.textContent);
    expect(shown).toEqual(PANEL_GROUPS.flatMap((group) => group.rows.map((row) => row.description + row.keys)));
  });
});

describe('the user manual names only keys of the table', () => {
  it('every key its shortcut table lists is one the table has', () => {
    const manual = new DOMParser().parseFromString(readFileSync(join(__dirname, '../../../../resources/README.html'), 'utf8'), 'text/html');
    const heading = [...manual.querySelectorAll('h2')].find((h) => h.textContent === 'Keyboard shortcuts')!;
    const rows = [...heading.nextElementSibling!.querySelectorAll('tr')].map((row) => row.querySelector('td')).filter((cell) => cell?.querySelector('kbd'));
    const named = rows.flatMap((cell) => cell!.textContent!.split(/ or |, | \/ /));
    expect(named.length).toBeGreaterThan(10);
    for (const text of named) {
      const parts = text.split('+');
      const key = parts.pop()!;
      const event = new KeyboardEvent('keydown', {
        key: key === 'Esc' ? 'Escape' : key.length === 1 ? key.toLowerCase() : key,
        ctrlKey: parts.includes('Ctrl'),
        shiftKey: parts.includes('Shift'),
        altKey: parts.includes('Alt'),
      });
      expect(shortcutFor(event), text).toBeDefined();
    }
  });
});

describe('the keys each list shows do what the list says', () => {
  let designer: TestDesigner;
  let ui: ReturnType<typeof createUiStore>;
  beforeEach(() => {
    designer = new TestDesigner();
    ui = createUiStore();
  });

  const rowsWithKeys: Array<[string, HelpRow]> = [
    ...GUIDE_ROWS.map((row): [string, HelpRow] => [`guide: ${row.keys}`, row]),
    ...PANEL_GROUPS.flatMap((group) => group.rows.map((row): [string, HelpRow] => [`panel: ${row.keys}`, row])),
  ].filter(([, row]) => row.actions.length > 0);

  it.each(rowsWithKeys)('%s, with Caps Lock off and on', (_, row) => {
    for (const id of row.actions) {
      for (const chord of shortcut(id).listed) {
        const held = row.faster ? { ...chord, [shortcut(id).fasterWith!]: true } : chord;
        for (const capsLock of [false, true]) {
          const event = new KeyboardEvent('keydown', asPressed(held, capsLock));
          expect(shortcutFor(event)?.id).toBe(id);
        }
      }
    }
  });

  it.each(SHORTCUTS.flatMap((action) => action.keys.map((chord) => [action.id, chord] as const)))(
    '%s: each of its keys, with Caps Lock off and on, is that action for the editor, or the native menu\'s',
    (id, chord) => {
      for (const capsLock of [false, true]) {
        const event = new KeyboardEvent('keydown', asPressed(chord, capsLock));
        expect(shortcutFor(event)?.id).toBe(id);
        const acted = editorKeyMap(event, { design: designer.store, ui });
        expect([acted, event.defaultPrevented]).toEqual(shortcut(id).native ? [false, false] : [true, !shortcut(id).keepsDefault]);
      }
    },
  );

  it('the editor does every action of the table but the native menu\'s, and nothing else', () => {
    expect([...PAGE_ACTION_IDS].sort()).toEqual(SHORTCUTS.filter((action) => !action.native).map((action) => action.id).sort());
  });

  it('each Edit menu item does the action the table gives it, as the key the menu shows for it does', () => {
    const viaKey = new TestDesigner();
    for (const each of [designer, viaKey]) {
      each.add('rectangle', { x: 10, y: 10 });
      each.add('rectangle', { x: 60, y: 10 });
      each.select(each.ids()[0]!);
      each.advance(5000);
    }
    // Pasted shapes get ids of their own: the designs are compared by what they hold.
    const held = (each: TestDesigner) => [each.shapes.map((s) => [s.type, s.x, s.y]), each.state.selectedShapes.length];
    for (const item of ['copy', 'paste', 'select_all', 'cut', 'paste', 'undo', 'redo']) {
      const action = SHORTCUTS.find((entry) => entry.menu?.id === item)!;
      expect(runEditMenuItem(item, designer.store)).toBe('page');
      editorKeyMap(new KeyboardEvent('keydown', asPressed(action.menu!.key, false)), { design: viaKey.store, ui });
      designer.advance(5000);
      viaKey.advance(5000);
      expect(held(designer)).toEqual(held(viaKey));
    }
    expect(designer.shapes.length).toBeGreaterThan(2);
  });
});
