// Keys, menus and floating panels in the real application, driven as a user does: X key presses through
// GTK, the pointer on the native menu bar and in the page. One start serves every check: keys under a
// dialog and an open list, a list opened at the window's bottom edge, the context menu at the right edge,
// the user guide, About, the Edit items on a text field and on the design, Help > User Manual on a
// desktop where no program opens web pages, and the folder the export's save dialog opens in.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { APP, sleep, withApp } from '../wd.mjs';
import { appWindows } from '../x11.mjs';
import { activateWindow, pressKeys } from '../keys.mjs';
import { mouse, moveTo, openCanvas, page, settle } from './canvas.helpers.mjs';
import { clickButtonWithText, screenshotRoot, textOf } from './frame.helpers.mjs';
import { answerSaveDialog, waitForFile } from './saveDialog.helpers.mjs';

/**
 * System data folders without any program registered for web pages: the settings schemas, file types,
 * icons and themes stay (GTK's file chooser needs them), the programs' entries do not.
 */
function desktopWithoutBrowser() {
  const root = mkdtempSync(join(tmpdir(), 'quorix-e2e-nobrowser-'));
  mkdirSync(join(root, 'share'));
  for (const kept of ['glib-2.0', 'mime', 'icons', 'themes']) {
    if (existsSync(join('/usr/share', kept))) symlinkSync(join('/usr/share', kept), join(root, 'share', kept));
  }
  return join(root, 'share');
}

/** The design as far as these checks care: every shape's type, place and format, and the selection. */
const designState = (s) => page(s, 'return { shapes: d.shapes.map((x) => [x.id, x.type, x.x, x.y, x.format ?? null]), selected: d.selectedShapes }');

const isOpen = (s, css) => s.execute(`return !!document.querySelector(arguments[0])`, css);

/** The top-left corner of the main window's inner area on the screen, where the menu bar starts. */
function innerOrigin(id) {
  const info = execFileSync('xwininfo', ['-id', id], { encoding: 'utf8' });
  return [Number(info.match(/Absolute upper-left X:\s+(-?\d+)/)[1]), Number(info.match(/Absolute upper-left Y:\s+(-?\d+)/)[1])];
}

/** Waits until a menu of the bar is shown (true) or none is (false); GTK names its menu windows "quorix". */
async function untilMenuShown(shown) {
  for (let i = 0; i < 200; i++) {
    if (appWindows('quorix').some((w) => w.viewable) === shown) return;
    await sleep(25);
  }
  throw new Error(`the menu was never ${shown ? 'shown' : 'closed'}`);
}

/**
 * Chooses a menu item with the pointer and the keys: a click on the bar's first submenu opens it, Right
 * walks to the wanted submenu, Down to the item (separators are skipped), Return chooses it.
 */
async function chooseMenuItem(win, submenu, downs) {
  const [x, y] = innerOrigin(win.id);
  execFileSync('xdotool', ['mousemove', String(x + 30), String(y + 11), 'click', '1']);
  await untilMenuShown(true);
  execFileSync('xdotool', ['key', '--delay', '40', ...Array(submenu).fill('Right'), ...Array(downs).fill('Down'), 'Return']);
  await untilMenuShown(false);
}

const MENU = {
  about: [0, 1],
  undo: [1, 1],
  redo: [1, 2],
  cut: [1, 3],
  copy: [1, 4],
  paste: [1, 5],
  selectAll: [1, 6],
  userManual: [3, 1],
};

test('keys, lists, menus, the guide and the save dialog act on what is in front', async () => {
  await withApp(
    'menus',
    async (s, { home }) => {
      await openCanvas(s);
      const win = appWindows().find((w) => w.width >= 1000 && w.viewable);
      activateWindow(win.id);
      const menu = (name) => chooseMenuItem(win, ...MENU[name]);
      // Real key presses; each call waits until the page has seen every one of them (modifiers included).
      await s.execute(`window.__keysSeen = 0; document.addEventListener('keydown', () => { window.__keysSeen += 1; }, true);`);
      const keys = async (...names) => {
        activateWindow(win.id);
        const seen = await s.execute('return window.__keysSeen');
        for (const name of names) pressKeys(name);
        const expected = seen + names.reduce((n, name) => n + name.split('+').length, 0);
        await s.waitFor(`return window.__keysSeen >= arguments[0]`, { args: [expected] });
        await settle(s);
      };

      // A barcode, added with a click in the sidebar, selected.
      await s.click('[data-sidebar-button="Add Barcode"]');
      await s.waitFor(`return window.__quorixTest.design.getState().selectedShapes.length === 1`);
      const start = await designState(s);

      // The export dialog (a modal window): Delete, the arrows and the Ctrl keys change nothing; Escape
      // closes it, as it closes the other dialogs, and changes nothing either.
      await s.click('button[title="Export"]');
      await s.waitFor(`return !!document.querySelector('[data-export-dialog]')`);
      await s.click('[data-export-format="pdf"]');
      await keys('Delete', 'BackSpace', 'Down', 'shift+Right', 'ctrl+z', 'ctrl+x');
      assert.deepEqual(await designState(s), start);
      assert.equal(await isOpen(s, '[data-export-dialog]'), true);
      await keys('Escape');
      assert.equal(await isOpen(s, '[data-export-dialog]'), false, 'Escape closes the export dialog');
      assert.deepEqual(await designState(s), start);

      // The print dialog (the dialog kit), with the alert that no printers could be listed in front of
      // it: the keys change nothing; Escape closes the alert, the next Escape the dialog, and only that.
      await s.click('button[title="Print"]');
      await s.waitFor(`return document.querySelector('.swal2-title')?.textContent === 'Failed to Load Printers'`);
      await keys('Delete', 'Left', 'ctrl+a');
      assert.deepEqual(await designState(s), start);
      assert.equal(await s.execute('return window.getSelection().toString()'), '', 'Ctrl+A selected no text of the interface');
      await keys('Escape');
      await s.waitFor(`return !document.querySelector('.swal2-container')`);
      await keys('Delete', 'Up');
      assert.deepEqual(await designState(s), start);
      assert.equal(await isOpen(s, '[data-print-dialog]'), true);
      await keys('Escape');
      await s.waitFor(`return !document.querySelector('[data-print-dialog]')`);
      assert.deepEqual(await designState(s), start);

      // The open "Barcode Format" list: ArrowDown walks the list, not the barcode; Escape closes the list
      // and leaves the selection, so the panel stays.
      const formatButton = `[data-panel] button[aria-haspopup="listbox"]`;
      await s.click(formatButton);
      await s.waitFor(`return !!document.querySelector('[role="listbox"]')`);
      await keys('Down', 'Down');
      assert.equal(await textOf(s, '[role="option"][data-highlighted]'), 'CODE93');
      await keys('Escape');
      assert.equal(await isOpen(s, '[role="listbox"]'), false);
      assert.deepEqual(await designState(s), start);
      assert.equal(await isOpen(s, formatButton), true, 'the panel stays');

      // In a window of the smallest size the list opens at the window's bottom edge: it goes upwards and
      // scrolls, and every one of the 13 formats can be scrolled to and picked with the pointer.
      execFileSync('xdotool', ['windowsize', '--sync', win.id, '1000', '600']);
      await s.waitFor(`return window.innerHeight < 600`);
      await settle(s);
      const labels = [];
      // Each format in turn, ending on the one the barcode started with.
      for (let step = 0; step < 14; step++) {
        await s.click(formatButton);
        const list = await s.waitFor(`const l = document.querySelector('[role="listbox"]'); if (!l) return null;
          const b = document.querySelector(arguments[0]).getBoundingClientRect(), r = l.getBoundingClientRect();
          return { button: [b.top, b.bottom], list: [r.top, r.bottom], height: innerHeight, side: l.dataset.listSide,
                   labels: [...l.querySelectorAll('[role="option"]')].map((o) => o.textContent) };`, { args: [formatButton] });
        assert.ok(list.list[0] >= 0 && list.list[1] <= list.height, `the list lies inside the window: ${JSON.stringify(list)}`);
        if (step === 0) {
          labels.push(...list.labels);
          assert.equal(labels.length, 13);
          assert.ok(list.button[1] > list.height - 120, `the button is at the bottom edge: ${JSON.stringify(list)}`);
          assert.equal(list.side, 'top');
          await settle(s);
          screenshotRoot('menus-list-at-bottom-edge');
        }
        const i = step === 13 ? labels.indexOf('CODE128') : step;
        // The user turns the list's wheel until the option shows, then clicks it.
        const [x, y] = await s.execute(`const o = document.querySelectorAll('[role="option"]')[arguments[0]];
          o.scrollIntoView({ block: 'nearest' }); const r = o.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`, i);
        assert.equal(await s.execute(`return document.elementFromPoint(arguments[0], arguments[1])?.closest('[role="option"]')?.textContent`, x, y), labels[i]);
        await mouse(s, [moveTo(x, y), { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]);
        await s.waitFor(`return !document.querySelector('[role="listbox"]')`);
        assert.equal(await textOf(s, `${formatButton} span span`), labels[i]);
      }
      execFileSync('xdotool', ['windowsize', '--sync', win.id, '1200', '800']);
      await s.waitFor(`return window.innerHeight > 700`);
      assert.deepEqual(await designState(s), start);

      // Without anything in front the same keys are the editor's again.
      await keys('Right');
      assert.equal((await designState(s)).shapes[0][2], start.shapes[0][2] + 1);
      await keys('ctrl+z');
      assert.deepEqual(await designState(s), start);

      // A right click near the canvas's right edge: the menu is moved inside the window.
      const [w, h] = await s.execute('return [innerWidth, innerHeight]');
      await mouse(s, [moveTo(w - 6, h - 150), { type: 'pointerDown', button: 2 }, { type: 'pointerUp', button: 2 }]);
      await s.waitFor(`return !!document.querySelector('[data-context-menu]')`);
      const box = await s.execute(`const r = document.querySelector('[data-context-menu]').getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom];`);
      assert.ok(box[2] <= w && box[3] <= h && box[0] < w - 6, `the menu lies inside the window: ${box}`);
      await settle(s);
      screenshotRoot('menus-context-menu-at-right-edge');
      await mouse(s, [moveTo(w / 2, 100), { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]);
      await s.waitFor(`return !document.querySelector('[data-context-menu]')`);
      await page(s, `d.selectShape(d.shapes[0].id)`);
      const selected = await designState(s);

      // The user guide by its key: Escape and Delete leave the guide open and the design as it is.
      await keys('ctrl+slash');
      await s.waitFor(`return !!document.querySelector('[data-user-guide]')`);
      await keys('Escape', 'Delete', 'Down');
      assert.equal(await isOpen(s, '[data-user-guide]'), true);
      assert.deepEqual(await designState(s), selected);
      await settle(s);
      screenshotRoot('menus-user-guide');
      await s.click('[data-user-guide] button[aria-label="Close"]');

      // About from the menu, with the build's version: the CMake project's, as the web view's automation
      // session has it too.
      await menu('about');
      await s.waitFor(`return !!document.querySelector('[data-about-dialog]')`);
      const built = /^CMAKE_PROJECT_VERSION:STATIC=(.+)$/m.exec(readFileSync(join(dirname(APP), 'CMakeCache.txt'), 'utf8'))[1];
      assert.equal(await s.execute(`return document.querySelector('[data-about-dialog] h2 + p').textContent`), `Version ${built}`);
      assert.ok(built.startsWith(s.capabilities.browserVersion), `browserVersion ${s.capabilities.browserVersion} of ${built}`);
      await s.click('[data-about-dialog] button[aria-label="Close"]');

      // The Edit items on the design, as their keys: Select All, Copy, Paste, Undo, Redo, Cut and Paste.
      await s.click('[data-sidebar-button="Add Text"]');
      await page(s, 'd.clearSelection(); window.getSelection().removeAllRanges()');
      await menu('selectAll');
      await s.waitFor(`return window.__quorixTest.design.getState().selectedShapes.length === 2`);
      assert.equal(await s.execute('return window.getSelection().toString()'), '', 'Select All selects the shapes, not the page');
      await menu('copy');
      await menu('paste');
      await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 4`);
      await menu('undo');
      await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 2`);
      await menu('redo');
      await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 4`);
      await menu('selectAll');
      await menu('cut');
      await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 0`);
      await menu('paste');
      await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 4`);

      // The same items on a text field that has the focus: they edit the field and leave the design.
      await s.click('[data-title-text]');
      await s.waitFor(`return document.activeElement?.id === 'nameInput'`);
      const design = await designState(s);
      const fieldIs = (value, from, to) => s.waitFor(`const f = document.getElementById('nameInput');
        return f.value === arguments[0] && (arguments[1] === null || (f.selectionStart === arguments[1] && f.selectionEnd === arguments[2]));`, { args: [value, from, to] });
      await menu('selectAll');
      await fieldIs('rectangle_60x30', 0, 15);
      await menu('cut');
      await fieldIs('', null, null);
      await menu('paste');
      await menu('paste');
      await fieldIs('rectangle_60x30rectangle_60x30', null, null);
      await menu('undo');
      await fieldIs('rectangle_60x30', null, null);
      assert.deepEqual(await designState(s), design);
      await keys('Escape');
      await s.waitFor(`return !document.getElementById('nameInput')`);

      // Help > User Manual where no program opens web pages: the alert names the manual's place.
      await menu('userManual');
      await s.waitFor(`return document.querySelector('.swal2-title')?.textContent === 'Failed to Open User Manual'`, { timeoutMs: 15000 });
      const manual = join(dirname(APP), 'README.html');
      const said = await textOf(s, '.swal2-html-container');
      assert.ok(said.startsWith('No program could open the user manual') && said.endsWith(`Open it in a web browser yourself: ${manual}`), said);
      await s.waitFor(`return document.querySelector('.swal2-popup').getAnimations().every((a) => a.playState === 'finished')`);
      await settle(s);
      screenshotRoot('menus-user-manual-alert');
      await s.click('.swal2-confirm');
      await s.waitFor(`return !document.querySelector('.swal2-container')`);

      // The save dialog opens where that kind of file was last exported to, else in the home folder: a
      // bare name typed into it lands there.
      const exports = mkdtempSync(join(tmpdir(), 'quorix-e2e-exports-'));
      const exportAs = async (format, answer) => {
        if (!(await isOpen(s, '[data-export-dialog]'))) await s.click('button[title="Export"]');
        await s.click(`[data-export-format="${format}"]`);
        // Marked and clicked, nothing after: the page answers no script while the save dialog is up.
        await s.execute(`[...document.querySelectorAll('[data-export-dialog] button')].find((b) => b.textContent === 'Export').setAttribute('data-e2e-export', '')`);
        await s.click('[data-e2e-export]');
        // The barcodes print on one dot per module at 203 dpi: the export asks first.
        await s.waitFor(`return /^Barcodes? May Not Scan$/.test(document.querySelector('.swal2-popup:not(.swal2-toast) .swal2-title')?.textContent ?? '')`);
        await s.waitFor(`return document.querySelector('.swal2-popup').getAnimations().every((a) => a.playState === 'finished')`);
        await s.click('.swal2-popup .swal2-confirm');
        await answerSaveDialog(answer, answer === 'again.png' ? 'menus-save-dialog-in-last-folder' : undefined);
      };
      await exportAs('png', join(exports, 'first.png'));
      await waitForFile(join(exports, 'first.png'));
      await exportAs('png', 'again.png');
      await waitForFile(join(exports, 'again.png'));
      await exportAs('pdf', 'first.pdf');
      await waitForFile(join(home.root, 'first.pdf'));
    },
    // No printer service: listing printers fails, which puts an alert in front of the print dialog.
    { env: { XDG_DATA_DIRS: desktopWithoutBrowser(), CUPS_SERVER: '/nonexistent/cups.sock' } },
  );
});
