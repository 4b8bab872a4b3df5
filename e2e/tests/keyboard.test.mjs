// The keyboard as a keyboard user meets it, with real X key presses through GTK and the web view: every
// dialog holds the keys (the focus moves into it, Tab and Shift+Tab go round inside it, Enter acts on it and
// on nothing behind it, the focus goes back where it was), Escape on an open list closes the list alone,
// and every key of the shortcut table does what the table says, with Caps Lock off and on.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { sleep, withApp } from '../wd.mjs';
import { appWindows } from '../x11.mjs';
import { activateWindow, windowState } from '../keys.mjs';
import { openCanvas, page, settle } from './canvas.helpers.mjs';
import { alertOpened, clickButtonWithText, pageStill, screenshotRoot } from './frame.helpers.mjs';
import { pressKeys as keys } from './typing.helpers.mjs';

/** Every dialog's mark, and the alert's; what is open is read by them. */
const DIALOGS = {
  guide: '[data-user-guide]',
  print: '[data-print-dialog]',
  export: '[data-export-dialog]',
  open: '[data-open-dialog]',
  setup: '[data-label-setup]',
  name: '[data-name-input-dialog]',
  unsaved: '[data-unsaved-changes-dialog]',
  about: '[data-about-dialog]',
  gallery: '[data-shape-gallery]',
  image: '[data-image-processing-dialog]',
  alert: '.swal2-popup:not(.swal2-toast)',
};

const openDialogs = (s) =>
  s.execute(`return Object.entries(arguments[0]).filter(([, css]) => document.querySelector(css)).map(([name]) => name)`, DIALOGS);

/** The design as a user would see it changed: every shape's type, place and size, and the selection. */
const designState = (s) => page(s, 'return { shapes: d.shapes.map((x) => [x.id, x.type, x.x, x.y, x.width, x.height]), selected: d.selectedShapes }');

/** What has the focus, and whether it lies inside the element `css` names. */
const focusState = (s, css) =>
  s.execute(`const el = document.activeElement;
    return { inside: !!el?.closest(arguments[0]), what: el ? el.tagName + ' ' + (el.getAttribute('aria-label') || el.title || el.textContent || el.placeholder || el.name || '').trim().slice(0, 40) : 'none' };`, css);

/** Watches the page: every key press it is handed, and every element that takes the focus. */
async function watchKeysAndFocus(s) {
  await s.execute(`window.__keysSeen = 0; window.__focusLog = [];
    // On the window, in the capture phase: before anything in the page can stop a press or a focus change.
    window.addEventListener('keydown', () => { window.__keysSeen += 1; }, true);
    window.addEventListener('focusin', (e) => {
      const el = e.target;
      window.__focusLog.push({ inside: !!(window.__holder && el.closest?.(window.__holder)), what: el.tagName + ' ' + (el.getAttribute?.('aria-label') || el.textContent || '').trim().slice(0, 30) });
    }, true);`);
}

/** Presses Tab until `reached` (a page expression over `el`, the focused element) holds; at most 30 times. */
async function tabUntil(s, reached) {
  for (let i = 0; i < 30; i++) {
    if (await s.execute(`const el = document.activeElement; return !!el && (${reached});`)) return;
    await keys(s, 'Tab');
  }
  throw new Error(`Tab never reached ${reached}`);
}

/**
 * The dialog or alert `css` holds the keyboard: the focus is in it, 40 Tabs and 40 Shift+Tabs never take it
 * out and bring it back to where it started, with a picture of the focus inside it on the way.
 */
async function holdsTheKeyboard(s, name, css) {
  await s.waitFor(`return document.activeElement?.closest(arguments[0]) ? true : false`, { args: [css] });
  await s.execute(`window.__holder = arguments[0]; window.__focusLog = [];`, css);
  const start = await focusState(s, css);
  await keys(s, ...Array(40).fill('Tab'));
  await pageStill(s);
  screenshotRoot(`keyboard-focus-${name}`);
  await keys(s, ...Array(40).fill('shift+Tab'));
  const log = await s.execute('return window.__focusLog');
  assert.deepEqual(log.filter((entry) => !entry.inside), [], `${name}: the focus never left it`);
  assert.deepEqual(await focusState(s, css), start, `${name}: 40 Tabs and 40 Shift+Tabs come back to the start`);
  return { start };
}

test('every dialog holds the keyboard, and Escape on an open list closes the list alone', async () => {
  await withApp(
    'keyboard-dialogs',
    async (s) => {
      await openCanvas(s);
      const win = appWindows().find((w) => w.width >= 1000 && w.viewable);
      activateWindow(win.id);
      await watchKeysAndFocus(s);
      await page(
        s,
        `d.addShape('rectangle', { x: 60, y: 56, width: 80, height: 60, fill: '#000000' });
         d.addShape('text', { text: 'Shelf label', x: 160, y: 56, width: 110, height: 30, fontSize: 16 });
         return true;`,
      );
      await settle(s);
      const design = await designState(s);
      /** Opens a dialog with Return on a control of the editor, as a keyboard user does. */
      const pressOn = async (css) => {
        await s.execute(`document.querySelector(arguments[0]).focus()`, css);
        await keys(s, 'Return');
      };
      const focusIsOn = (css) => s.waitFor(`return document.activeElement?.matches(arguments[0]) ?? false`, { args: [css] });

      // The user guide, by its key. Enter on its close button closes it.
      await keys(s, 'ctrl+slash');
      const guide = await holdsTheKeyboard(s, 'guide', DIALOGS.guide);
      assert.match(guide.start.what, /^BUTTON Close/);
      await keys(s, 'Return');
      assert.deepEqual(await openDialogs(s), []);
      assert.deepEqual(await designState(s), design);

      // Export, from the title bar's button. Enter chooses the format card that has the focus; the close
      // button before it closes the dialog, and the focus is back on the title bar's button.
      await pressOn('button[title="Export"]');
      const exported = await holdsTheKeyboard(s, 'export', DIALOGS.export);
      assert.match(exported.start.what, /^BUTTON PNG Image/);
      await keys(s, 'Return');
      assert.deepEqual(await openDialogs(s), ['export']);
      assert.equal(await s.execute(`return document.querySelector('[data-export-format="png"]').getAttribute('aria-pressed')`), 'true');
      // The user guide's key opens the guide over the dialog, in front of it and holding the keys; closing
      // it gives the focus back to the dialog, where it was.
      await keys(s, 'ctrl+slash');
      await s.execute(`window.__holder = arguments[0]; window.__focusLog = [];`, DIALOGS.guide);
      await keys(s, 'Tab', 'Tab', 'shift+Tab');
      assert.deepEqual(await s.execute('return window.__focusLog.filter((e) => !e.inside)'), []);
      assert.equal(
        await s.execute(`const r = document.querySelector('[data-user-guide] [role="dialog"]').getBoundingClientRect();
          return !!document.elementFromPoint(r.left + r.width / 2, r.top + 40)?.closest('[data-user-guide]');`),
        true,
        'the guide is drawn in front of the export dialog',
      );
      await tabUntil(s, `el.getAttribute('aria-label') === 'Close'`);
      await keys(s, 'Return');
      assert.deepEqual(await openDialogs(s), ['export']);
      await focusIsOn('[data-export-format="png"]');
      await keys(s, 'shift+Tab', 'Return');
      assert.deepEqual(await openDialogs(s), []);
      await focusIsOn('button[title="Export"]');
      assert.deepEqual(await designState(s), design);

      // Print, from the title bar's button; with no print service the alert that says so comes in front of
      // it and holds the keys first. Enter on its OK closes it and gives the keys back to the dialog.
      await pressOn('button[title="Print"]');
      await s.waitFor(`return document.querySelector('.swal2-title')?.textContent === 'Failed to Load Printers'`);
      await alertOpened(s);
      // The guide's key does not open the guide behind the alert, nor select the interface's text as the web
      // view's own Select All on that key would.
      await keys(s, 'ctrl+slash', 'ctrl+a');
      assert.deepEqual(await openDialogs(s), ['print', 'alert']);
      assert.equal(await s.execute('return window.getSelection().toString()'), '');
      const alert = await holdsTheKeyboard(s, 'alert', DIALOGS.alert);
      assert.match(alert.start.what, /^BUTTON OK/);
      await keys(s, 'Return');
      await s.waitFor(`return !document.querySelector('.swal2-container')`);
      assert.deepEqual(await openDialogs(s), ['print']);
      const print = await holdsTheKeyboard(s, 'print', DIALOGS.print);
      assert.match(print.start.what, /^BUTTON Select Printer/);
      // Enter on the printer field opens its list; Escape closes the list alone.
      await keys(s, 'Return');
      assert.equal(await s.execute(`return !!document.querySelector('[role="listbox"]')`), true);
      await keys(s, 'Escape');
      assert.equal(await s.execute(`return !!document.querySelector('[role="listbox"]')`), false);
      assert.deepEqual(await openDialogs(s), ['print']);
      // The same on "Print Protocol", the dialog's second list: it opens with Enter, walks with the arrows,
      // and Escape closes it alone, choosing nothing; the next Escape closes the dialog.
      await tabUntil(s, `el === document.querySelectorAll('[data-print-dialog] button[aria-haspopup="listbox"]')[1]`);
      const chosen = await s.execute(`return document.activeElement.textContent`);
      await keys(s, 'Return');
      await s.waitFor(`return document.querySelectorAll('[role="listbox"] [role="option"]').length === 5`);
      await keys(s, 'Down', 'Down');
      await sleep(300);
      screenshotRoot('keyboard-print-protocol-list');
      await keys(s, 'Escape');
      assert.equal(await s.execute(`return !!document.querySelector('[role="listbox"]')`), false, 'Escape closed the list');
      assert.deepEqual(await openDialogs(s), ['print'], 'and only the list');
      assert.equal(await s.execute(`return document.activeElement.textContent`), chosen, 'choosing nothing');
      await keys(s, 'Escape');
      assert.deepEqual(await openDialogs(s), []);
      await focusIsOn('button[title="Print"]');
      assert.deepEqual(await designState(s), design);

      // Open Label: the focus starts in its search field, where Enter searches.
      await pressOn('[data-sidebar-button="Open"]');
      const library = await holdsTheKeyboard(s, 'open-label', DIALOGS.open);
      assert.match(library.start.what, /^INPUT/);
      assert.equal(await s.execute(`return document.activeElement.placeholder`), 'Search by name or description');
      await keys(s, 'Return');
      assert.deepEqual(await openDialogs(s), ['open']);
      await s.click(`${DIALOGS.open} button[aria-label="Close"]`);
      await focusIsOn('[data-sidebar-button="Open"]');
      assert.deepEqual(await designState(s), design);

      // Label Setup, from the status bar: the focus starts in Width. A width it refuses brings its alert in
      // front; Enter on OK gives the focus back to the dialog, and Escape closes it with the label as it was.
      const labelSize = await s.execute(`return document.querySelector('[data-label-size]').textContent`);
      await pressOn('[data-label-size]');
      await holdsTheKeyboard(s, 'label-setup', DIALOGS.setup);
      assert.equal(await s.execute(`return document.activeElement.name`), 'width');
      await keys(s, 'Return');
      assert.deepEqual(await openDialogs(s), ['setup']);
      await keys(s, 'ctrl+a', '5');
      await tabUntil(s, `el.textContent === 'Apply Changes'`);
      await keys(s, 'Return');
      await s.waitFor(`return document.querySelector('.swal2-title')?.textContent === 'Invalid Label Size'`);
      await alertOpened(s);
      await keys(s, 'Return');
      await s.waitFor(`return !document.querySelector('.swal2-container') && !!document.activeElement?.closest('[data-label-setup]')`);
      await keys(s, 'Escape');
      assert.deepEqual(await openDialogs(s), []);
      await focusIsOn('[data-label-size]');
      assert.equal(await s.execute(`return document.querySelector('[data-label-size]').textContent`), labelSize);

      // The name dialog of the first save, by Ctrl+S: the focus starts in the name, and Enter saves.
      await s.execute(`document.activeElement.blur()`);
      await keys(s, 'ctrl+s');
      await holdsTheKeyboard(s, 'name', DIALOGS.name);
      assert.equal(await s.execute(`return document.activeElement.id`), 'nameInput');
      await keys(s, 'Return');
      await s.waitFor(`return /saved successfully/.test(document.querySelector('.swal2-toast .swal2-title')?.textContent ?? '')`);
      assert.deepEqual(await openDialogs(s), []);
      assert.deepEqual(await designState(s), design);

      // The unsaved-changes question, over the library, when its design is opened after a change: the
      // focus starts on "Save & Continue", and Enter stores the changed design and then opens the card.
      await page(s, `d.updateShapes([{ id: d.shapes[0].id, props: { x: 90 } }]); return true;`);
      await settle(s);
      const key = await s.execute('return window.designKey');
      await s.click('[data-sidebar-button="Open"]');
      await s.waitFor(`return !!document.querySelector('[data-design-card]')`);
      await s.click('[data-design-card]');
      const question = await holdsTheKeyboard(s, 'unsaved-changes', DIALOGS.unsaved);
      assert.match(question.start.what, /^BUTTON Save & Continue/);
      await keys(s, 'Return');
      await s.waitFor(`return /^Successfully loaded/.test(document.querySelector('.swal2-toast .swal2-title')?.textContent ?? '')`);
      assert.deepEqual(await openDialogs(s), []);
      const stored = await s.invoke('get_label_by_key', { key });
      const [rectangle] = JSON.parse(stored.value.content).children[0].children;
      assert.equal(rectangle.attrs.x, 90, 'the changed design was stored');
    },
    // No print service: listing printers fails, which puts an alert in front of the print dialog.
    { env: { CUPS_SERVER: '/nonexistent/cups.sock' } },
  );
});

const capsLockOn = () => /Caps Lock:\s+on/.test(execFileSync('xset', ['q'], { encoding: 'utf8' }));

function setCapsLock(on) {
  if (capsLockOn() !== on) execFileSync('xdotool', ['key', 'Caps_Lock']);
  assert.equal(capsLockOn(), on, `Caps Lock ${on ? 'on' : 'off'}`);
}

// Three rectangles a, b and c from the bottom up; b is selected unless a case says otherwise.
const FIXTURE = `d.loadDesign([]);
  for (const [id, x] of [['a', 60], ['b', 120], ['c', 180]]) d.addShape('rectangle', { id, x, y: 60, width: 40, height: 30 }, false);
  d.selectShape('b');`;

const order = `d.shapes.map((x) => x.id).join('')`;
const bAt = `d.shapes.find((x) => x.id === 'b')`;

/**
 * Every key of the shortcut table as a user presses it: what to set up first (a page script over the
 * fixture), and what the design (or the window) shows afterwards.
 */
const CASES = [
  { keys: ['Delete'], then: `${order} === 'ac'` },
  { keys: ['BackSpace'], then: `${order} === 'ac'` },
  { keys: ['Escape'], then: `d.selectedShapes.length === 0` },
  { keys: ['ctrl+a'], then: `d.selectedShapes.join('') === 'abc'` },
  { keys: ['ctrl+x'], then: `${order} === 'ac' && d.clipboard.length === 1` },
  { keys: ['ctrl+c'], then: `d.clipboard.map((x) => x.id).join('') === 'b' && d.shapes.length === 3` },
  { keys: ['ctrl+v'], setup: 'd.copyShapes();', then: `d.shapes.length === 4 && d.shapes[3].x === 125` },
  { keys: ['ctrl+bracketleft'], then: `${order} === 'bac'` },
  { keys: ['ctrl+bracketright'], then: `${order} === 'acb'` },
  { keys: ['ctrl+alt+bracketleft'], setup: `d.selectShape('c');`, then: `${order} === 'cab'` },
  { keys: ['ctrl+alt+bracketright'], setup: `d.selectShape('a');`, then: `${order} === 'bca'` },
  { keys: ['Left'], then: `${bAt}.x === 119` },
  { keys: ['Right'], then: `${bAt}.x === 121` },
  { keys: ['Up'], then: `${bAt}.y === 59` },
  { keys: ['Down'], then: `${bAt}.y === 61` },
  { keys: ['shift+Left'], then: `${bAt}.x === 110` },
  { keys: ['shift+Right'], then: `${bAt}.x === 130` },
  { keys: ['shift+Up'], then: `${bAt}.y === 50` },
  { keys: ['shift+Down'], then: `${bAt}.y === 70` },
  { keys: ['ctrl+z'], setup: `d.updateShapes([{ id: 'b', props: { x: 300 } }]);`, then: `${bAt}.x === 120` },
  { keys: ['ctrl+y'], setup: `d.updateShapes([{ id: 'b', props: { x: 300 } }]); d.history.undo();`, then: `${bAt}.x === 300` },
  { keys: ['ctrl+shift+z'], setup: `d.updateShapes([{ id: 'b', props: { x: 300 } }]); d.history.undo();`, then: `${bAt}.x === 300` },
  { keys: ['ctrl+slash'], then: `!!document.querySelector('[data-user-guide]')`, close: { dialog: DIALOGS.guide, button: 'button[aria-label="Close"]' } },
  { keys: ['ctrl+s'], then: `!!document.getElementById('nameInput')`, close: { dialog: DIALOGS.name, text: 'Cancel' } },
  // The native menu's own keys: they act on the window, not on the design.
  { keys: ['ctrl+q'], then: `!!document.querySelector('[data-unsaved-changes-dialog]')`, close: { dialog: DIALOGS.unsaved, text: 'Cancel' } },
  { keys: ['ctrl+m'], window: 'minimized' },
  { keys: ['ctrl+h'], window: 'hidden' },
];

test('every key of the shortcut table does what it says, with Caps Lock off and on', async () => {
  await withApp('keyboard-caps-lock', async (s) => {
    await openCanvas(s);
    const win = appWindows().find((w) => w.width >= 1000 && w.viewable);
    await watchKeysAndFocus(s);
    const shown = () => appWindows().find((w) => w.id === win.id)?.viewable === true;
    try {
      for (const caps of [false, true]) {
        for (const { keys: pressed, setup = '', then, close, window } of CASES) {
          const what = `${pressed.join(' ')} with Caps Lock ${caps ? 'on' : 'off'}`;
          activateWindow(win.id);
          setCapsLock(caps);
          await page(s, `${FIXTURE} ${setup} return true;`);
          await settle(s);
          if (window === 'minimized') {
            execFileSync('xdotool', ['key', ...pressed]);
            for (let i = 0; i < 100 && !/_NET_WM_STATE_HIDDEN/.test(windowState(win.id)); i++) await sleep(50);
            assert.match(windowState(win.id), /_NET_WM_STATE_HIDDEN/, what);
            activateWindow(win.id);
            continue;
          }
          if (window === 'hidden') {
            execFileSync('xdotool', ['key', ...pressed]);
            for (let i = 0; i < 100 && shown(); i++) await sleep(50);
            assert.equal(shown(), false, what);
            await s.invoke('show_all');
            for (let i = 0; i < 100 && !shown(); i++) await sleep(50);
            continue;
          }
          await keys(s, ...pressed);
          const acted = await s.waitFor(`const d = window.__quorixTest.design.getState(); return ${then};`, { timeoutMs: 10000 }).catch(() => false);
          if (!acted) assert.fail(`${what}: ${then} does not hold: ${JSON.stringify(await designState(s))}, open: ${await openDialogs(s)}`);
          if (caps && pressed[0] === 'ctrl+s') {
            await pageStill(s);
            screenshotRoot('keyboard-caps-lock-ctrl-s');
          }
          if (close) {
            await pageStill(s);
            if (close.text) await clickButtonWithText(s, close.text, close.dialog);
            else await s.click(`${close.dialog} ${close.button}`);
            await s.waitFor(`return !document.querySelector(arguments[0])`, { args: [close.dialog] });
          }
        }
      }
    } finally {
      setCapsLock(false);
    }
  });
});
