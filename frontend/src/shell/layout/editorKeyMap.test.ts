import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { createElement } from 'react';
import Swal from 'sweetalert2';
import { TestDesigner } from '../../designer/testDesigner';
import { createUiStore } from '../../designer/uiStore';
import { installEditorKeyMap } from './editorKeyMap';
import { Dialog, DialogContent, ModalWindow, SelectBox } from '../../kit';
import { cleanup, click, key, render } from '../../kit/testing';

beforeAll(() => {
  // jsdom has no media queries; the alert library asks one for its icons' animation.
  window.matchMedia ??= ((query: string) =>
    ({ matches: false, media: query, addEventListener() {}, removeEventListener() {} }) as unknown as MediaQueryList);
});

let designer: TestDesigner;
let ui: ReturnType<typeof createUiStore>;
let uninstall: () => void;

/** Five rectangles a … e, bottom to top, 20 px apart. */
function fiveShapes(): string[] {
  for (const [i, id] of ['a', 'b', 'c', 'd', 'e'].entries()) designer.add('rectangle', { id, x: 20 * i, y: 10 });
  designer.select();
  designer.advance(5000);
  return designer.ids();
}

function press(key: string, init: KeyboardEventInit = {}, target: EventTarget = document.body): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
}

beforeEach(() => {
  designer = new TestDesigner();
  ui = createUiStore();
  uninstall = installEditorKeyMap({ design: designer.store, ui });
});

afterEach(() => {
  uninstall();
  document.body.innerHTML = '';
});

describe('editor key map', () => {
  it.each([
    ['Delete', {}, ['b', 'd'], ['a', 'c', 'e']],
    ['Backspace', { shiftKey: true }, ['a'], ['b', 'c', 'd', 'e']],
  ])('%s deletes the selected shapes, whatever the modifiers', (key, init, selected, left) => {
    fiveShapes();
    designer.select(...selected);
    expect(press(key, init).defaultPrevented).toBe(true);
    expect(designer.ids()).toEqual(left);
  });

  it.each([
    ['Ctrl', { ctrlKey: true }],
    ['Cmd', { metaKey: true }],
  ])('%s + a selects all and Escape clears the selection', (_, mods) => {
    fiveShapes();
    expect(press('a', mods).defaultPrevented).toBe(true);
    expect(designer.state.selectedShapes).toEqual(['a', 'b', 'c', 'd', 'e']);
    expect(press('Escape', { altKey: true }).defaultPrevented).toBe(true);
    expect(designer.state.selectedShapes).toEqual([]);
  });

  it('Ctrl+S asks the save flow handed to the key map, also from a text field; a failed save is left to the flow', async () => {
    uninstall();
    const saveFlow = { save: vi.fn(async () => undefined) };
    uninstall = installEditorKeyMap({ design: designer.store, ui, saveFlow });
    expect(press('s', { ctrlKey: true }).defaultPrevented).toBe(true);
    press('s', { ctrlKey: true }, document.body.appendChild(document.createElement('input')));
    expect(saveFlow.save).toHaveBeenCalledTimes(2);
    // The flow has shown "Save Failed" itself; the key map neither waits for it nor lets it escape.
    saveFlow.save.mockRejectedValueOnce(new Error('disk full'));
    press('s', { ctrlKey: true });
    await Promise.resolve();
    expect(saveFlow.save).toHaveBeenCalledTimes(3);
  });

  it('undoes with Ctrl+z and redoes with Ctrl+y or Ctrl+Shift+Z (which reports "Z")', () => {
    designer.add('rectangle', { id: 'a' });
    designer.advance(5000).add('rectangle', { id: 'b' });
    expect(press('z', { ctrlKey: true }).defaultPrevented).toBe(true);
    expect(designer.ids()).toEqual(['a']);
    press('z', { ctrlKey: true });
    expect(designer.ids()).toEqual([]);
    // Nothing left to undo: still suppressed, nothing changes.
    expect(press('z', { ctrlKey: true }).defaultPrevented).toBe(true);
    press('Z', { ctrlKey: true, shiftKey: true });
    expect(designer.ids()).toEqual(['a']);
    press('y', { metaKey: true });
    expect(designer.ids()).toEqual(['a', 'b']);
  });

  it('cut then paste puts the shapes back in their place as new shapes; copy then paste offsets the copies by 5 px', () => {
    fiveShapes();
    designer.select('b');
    press('x', { ctrlKey: true });
    expect(designer.ids()).toEqual(['a', 'c', 'd', 'e']);
    press('v', { ctrlKey: true });
    const pasted = designer.shapes.at(-1)!;
    expect(pasted.id).not.toBe('b');
    expect(pasted).toMatchObject({ x: 20, y: 10, name: 'Rectangle 2' });

    designer.select('c');
    press('c', { ctrlKey: true });
    press('v', { ctrlKey: true });
    expect(designer.shapes.at(-1)).toMatchObject({ x: 45, y: 15 });
    expect(designer.shapes).toHaveLength(6);
  });

  it.each([
    ['Ctrl+Alt+] brings the 2nd and 4th to the front, the former 4th uppermost', ']', true, ['b', 'd'], ['a', 'c', 'e', 'b', 'd']],
    ['Ctrl+] moves the 2nd and 3rd one up, keeping their order', ']', false, ['b', 'c'], ['a', 'd', 'b', 'c', 'e']],
    ['Ctrl+Alt+[ sends the 2nd and 4th to the back, keeping their order', '[', true, ['d', 'b'], ['b', 'd', 'a', 'c', 'e']],
    ['Ctrl+[ moves the 3rd and 4th one down, keeping their order', '[', false, ['c', 'd'], ['a', 'c', 'd', 'b', 'e']],
    ['Ctrl+] with the top shape selected changes nothing', ']', false, ['e'], ['a', 'b', 'c', 'd', 'e']],
  ])('%s', (_, key, altKey, selected, order) => {
    fiveShapes();
    designer.select(...selected);
    expect(press(key, { ctrlKey: true, altKey }).defaultPrevented).toBe(true);
    expect(designer.ids()).toEqual(order);
  });

  it.each([
    ['ArrowRight', { shiftKey: true }, { x: 10, y: 0 }],
    ['ArrowRight', { ctrlKey: true }, { x: 1, y: 0 }],
    ['ArrowLeft', {}, { x: -1, y: 0 }],
    ['ArrowUp', { shiftKey: true }, { x: 0, y: -10 }],
    ['ArrowDown', { altKey: true }, { x: 0, y: 1 }],
  ])('%s %o moves every selected shape by %o in one history entry, without suppressing the key', (key, init, delta) => {
    fiveShapes();
    designer.select('b', 'd');
    const before = designer.pastLength;
    expect(press(key, init).defaultPrevented).toBe(false);
    expect(designer.shape('b')).toMatchObject({ x: 20 + delta.x, y: 10 + delta.y });
    expect(designer.shape('d')).toMatchObject({ x: 60 + delta.x, y: 10 + delta.y });
    expect(designer.shape('c')).toMatchObject({ x: 40, y: 10 });
    expect(designer.pastLength).toBe(before + 1);
  });

  it('moves and deletes locked shapes like any other', () => {
    fiveShapes();
    designer.state.toggleShapesLocked(['a']);
    designer.select('a');
    press('ArrowRight');
    expect(designer.shape('a').x).toBe(1);
    press('Delete');
    expect(designer.ids()).not.toContain('a');
  });

  it('Ctrl+/ opens the user guide; keys without their modifier do nothing', () => {
    fiveShapes();
    designer.select('a');
    const before = designer.snapshot();
    for (const key of ['a', 'z', 'y', 'x', 'c', 'v', ']', '[', 's', 'q']) expect(press(key).defaultPrevented).toBe(false);
    expect(designer.snapshot()).toEqual(before);
    expect(designer.state.selectedShapes).toEqual(['a']);
    expect(ui.getState().openDialogs.includes('shortcutsHelp')).toBe(false);
    expect(press('/', { ctrlKey: true }).defaultPrevented).toBe(true);
    expect(ui.getState().openDialogs.includes('shortcutsHelp')).toBe(true);
  });

  // With Caps Lock on the web view hands over the letters in capitals with Shift up, and with Shift held in
  // small letters.
  it.each([
    ['Ctrl+A selects all', 'A', {}, (d: TestDesigner) => expect(d.state.selectedShapes).toEqual(['a', 'b', 'c', 'd', 'e'])],
    ['Ctrl+X cuts', 'X', {}, (d: TestDesigner) => expect(d.ids()).toEqual(['a', 'c', 'd', 'e'])],
    ['Ctrl+C then Ctrl+V pastes a copy', 'C', {}, (d: TestDesigner) => {
      press('V', { ctrlKey: true });
      expect(d.shapes).toHaveLength(6);
    }],
    ['Ctrl+Z undoes', 'Z', {}, (d: TestDesigner) => expect(d.shape('b').x).toBe(20)],
    ['Ctrl+Y redoes', 'Y', { undoFirst: true }, (d: TestDesigner) => expect(d.shape('b').x).toBe(99)],
    ['Ctrl+Shift+Z redoes', 'z', { shiftKey: true, undoFirst: true }, (d: TestDesigner) => expect(d.shape('b').x).toBe(99)],
    ['Ctrl+Shift+A selects nothing (Shift is not asked for)', 'a', { shiftKey: true }, (d: TestDesigner) => expect(d.state.selectedShapes).toEqual(['b'])],
  ] as const)('with Caps Lock on, %s as with it off', (_, letter, { shiftKey = false, undoFirst = false }: { shiftKey?: boolean; undoFirst?: boolean }, check) => {
    fiveShapes();
    designer.select('b');
    designer.state.updateShapes([{ id: 'b', props: { x: 99 } }]);
    designer.advance(5000);
    if (undoFirst) designer.state.history.undo();
    press(letter, { ctrlKey: true, shiftKey });
    check(designer);
  });

  it('with nothing selected the selection rows change nothing and record nothing', () => {
    fiveShapes();
    const before = designer.pastLength;
    for (const [key, init] of [['Delete', {}], ['ArrowLeft', {}], [']', { ctrlKey: true, altKey: true }], ['[', { ctrlKey: true }]] as const) press(key, init);
    expect(designer.ids()).toEqual(['a', 'b', 'c', 'd', 'e']);
    expect(designer.pastLength).toBe(before);
  });

  describe('presses typed into text are left alone', () => {
    const editable = () => {
      const element = document.createElement('div');
      element.setAttribute('contenteditable', 'true');
      return element;
    };
    const fields: Array<[string, () => HTMLElement]> = [
      ['a text field', () => Object.assign(document.createElement('input'), { type: 'text' })],
      ['a number field', () => Object.assign(document.createElement('input'), { type: 'number' })],
      ['a text area', () => document.createElement('textarea')],
      ['an editable element', () => editable()],
      ['a child of an editable element', () => {
        const host = editable();
        const child = document.createElement('span');
        host.appendChild(child);
        document.body.appendChild(host);
        return child;
      }],
    ];
    it.each(fields)('in %s', (_, make) => {
      fiveShapes();
      designer.select('a', 'b');
      const field = make();
      if (!field.isConnected) document.body.appendChild(field);
      for (const [key, init] of [['Backspace', {}], ['Delete', {}], ['a', { ctrlKey: true }], ['z', { ctrlKey: true }], ['ArrowLeft', {}], ['Escape', {}]] as const) {
        expect(press(key, init, field).defaultPrevented).toBe(false);
      }
      expect(designer.ids()).toEqual(['a', 'b', 'c', 'd', 'e']);
      expect(designer.state.selectedShapes).toEqual(['a', 'b']);
      expect(designer.shape('a').x).toBe(0);
    });

    it('but not in a checkbox or on a plain button: Delete still deletes the selection', () => {
      fiveShapes();
      designer.select('a');
      const box = Object.assign(document.createElement('input'), { type: 'checkbox' });
      const button = document.createElement('button');
      document.body.append(box, button);
      press('Delete', {}, box);
      designer.select('b');
      press('Delete', {}, button);
      expect(designer.ids()).toEqual(['c', 'd', 'e']);
    });
  });

  describe('presses meant for what is in front are left alone', () => {
    // A list of 13 options, as many as the barcode formats.
    const options = Array.from({ length: 13 }, (_, i) => ({ value: `f${i}`, label: `Format ${i}` }));
    // The last column: whether the user guide's key opens the guide over it (over a dialog, as the key map
    // keeps it; not over a list or an alert, which stand in front of every dialog).
    const fronts: Array<[string, () => void, boolean]> = [
      ['an open dialog of the kit', () => {
        render(createElement(Dialog, { open: true, onOpenChange: () => undefined }, createElement(DialogContent, null, createElement('button', null, 'OK'))));
      }, true],
      ['a modal window (the export dialog, the user guide)', () => {
        render(createElement(ModalWindow, { marker: 'data-test-window' }, createElement('button', null, 'Export')));
      }, true],
      ['an open drop-down list', () => {
        const { container } = render(createElement(SelectBox, { options, value: 'f0', onChange: () => undefined }));
        click(container.querySelector('button')!);
      }, false],
      ['an alert', () => {
        void Swal.fire({ titleText: 'Export Failed', text: 'no', animation: false });
      }, false],
    ];
    afterEach(() => {
      cleanup();
      Swal.close();
    });

    it.each(fronts)('under %s, Delete, the arrows, Escape and the Ctrl keys change nothing', (_, open, guideOpens) => {
      fiveShapes();
      designer.select('a', 'b');
      open();
      const before = designer.snapshot();
      // Escape last: it closes a list or an alert, after which the keys are the editor's again.
      for (const [name, init] of [['Delete', {}], ['Backspace', {}], ['ArrowDown', {}], ['ArrowLeft', { shiftKey: true }], ['z', { ctrlKey: true }], ['a', { ctrlKey: true }], ['x', { ctrlKey: true }], ['v', { ctrlKey: true }], [']', { ctrlKey: true }], ['/', { ctrlKey: true }], ['Escape', {}]] as const) {
        key(name, init, document.activeElement ?? document.body);
      }
      expect(designer.snapshot()).toEqual(before);
      expect(designer.state.selectedShapes).toEqual(['a', 'b']);
      expect(ui.getState().openDialogs.includes('shortcutsHelp')).toBe(guideOpens);
    });

    // The web view takes Ctrl+/ for Select All as well, as GTK's text fields do.
    it.each(fronts)('under %s, neither Ctrl+A nor Ctrl+/ outside a text field selects the whole interface', (_, open) => {
      fiveShapes();
      open();
      for (const letter of ['a', 'A', '/']) {
        expect(key(letter, { ctrlKey: true }, document.activeElement ?? document.body).defaultPrevented).toBe(true);
      }
      const field = Object.assign(document.createElement('input'), { type: 'text' });
      document.body.appendChild(field);
      expect(key('a', { ctrlKey: true }, field).defaultPrevented).toBe(false);
      expect(key('/', { ctrlKey: true }, field).defaultPrevented).toBe(false);
    });

    it('once the list is closed (by its own Escape) the next Escape is the editor\'s again', () => {
      fiveShapes();
      designer.select('a');
      fronts[2][1]();
      key('Escape');
      expect(designer.state.selectedShapes).toEqual(['a']);
      key('Escape');
      expect(designer.state.selectedShapes).toEqual([]);
    });

    it('a press another part already handled is not acted on again', () => {
      fiveShapes();
      designer.select('a');
      const handled = (event: KeyboardEvent) => event.preventDefault();
      document.body.addEventListener('keydown', handled);
      press('ArrowRight');
      press('Delete');
      document.body.removeEventListener('keydown', handled);
      expect(designer.ids()).toEqual(['a', 'b', 'c', 'd', 'e']);
      expect(designer.shape('a').x).toBe(0);
    });

    it('a toast takes no keys', () => {
      fiveShapes();
      designer.select('a');
      void Swal.fire({ toast: true, titleText: 'Saved', showConfirmButton: false, animation: false });
      press('Delete');
      expect(designer.ids()).toEqual(['b', 'c', 'd', 'e']);
    });
  });
});
