// Library rows that are not what the design on screen expects, in the real application: a row whose content
// holds no design is refused from its card and a save afterwards leaves it alone; the row of the design on
// screen deleted by another program is saved anew through the name dialog, nothing lost; the card of the
// design on screen opened after "Save & Continue" stored it shows what was just stored.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { ELEMENT, sleep, withApp } from '../wd.mjs';
import { appWindows } from '../x11.mjs';
import { activateWindow, pressKeys } from '../keys.mjs';
import { openCanvas, page, settle } from './canvas.helpers.mjs';
import { alertOpened, clickButtonWithText, confirmAlert, screenshotRoot } from './frame.helpers.mjs';

const MM = 3.779528;
const stage = (shapes) => ({
  className: 'Stage',
  attrs: { width: 60 * MM, height: 30 * MM },
  children: [{ className: 'Layer', attrs: {}, children: shapes.map((attrs) => ({ className: 'Group', attrs })) }],
});
const SHELF = stage([
  { id: 'box', name: 'Box', type: 'rectangle', x: 60, y: 50, width: 60, height: 40 },
  { id: 'title', name: 'Title', type: 'text', text: 'Shelf A', x: 150, y: 40, width: 60, height: 20 },
]);
const row = (key, name, content) => ({
  name, description: '', key, width: 60, height: 30, shape_type: 'rectangle', margin: 0, content: JSON.stringify(content), thumbnail: '',
});

const libraryFile = (home) => join(home.env.XDG_DATA_HOME, 'quorix', 'data.db');
/** The rows as another program reads them from the library file. */
function storedRows(home) {
  const out = execFileSync('sqlite3', ['-json', libraryFile(home), 'SELECT id, name, key, content, updated_at FROM labels ORDER BY id'], { encoding: 'utf8' });
  return out.trim() === '' ? [] : JSON.parse(out);
}
/** The ids of the shapes a stored content holds. */
const storedShapeIds = (content) => JSON.parse(content).children[0].children.map((node) => node.attrs.id).filter((id) => id !== 'canvas-background');

const alertText = (s) => s.waitFor(`return document.querySelector('.swal2-popup:not(.swal2-toast) .swal2-html-container')?.textContent || null`);
const alertTitle = (s) => s.execute(`return document.querySelector('.swal2-popup:not(.swal2-toast) .swal2-title')?.textContent ?? null`);
const toast = (s) => s.waitFor(`return document.querySelector('.swal2-toast .swal2-title')?.textContent || null`, { timeoutMs: 15000 });
/** Takes the toast on screen away (with the marks it left on the page), so the next one read is the next step's. */
const noToast = (s) =>
  s.execute(`document.querySelectorAll('.swal2-container').forEach((c) => c.remove());
    document.body.classList.remove('swal2-toast-shown', 'swal2-shown', 'swal2-height-auto');
    document.documentElement.classList.remove('swal2-toast-shown', 'swal2-shown', 'swal2-height-auto');`);
const onScreen = (s) => page(s, `return { name: window.__quorixTest?.label.get().labelName, id: window.designId, shapes: d.shapes.map((x) => x.id) }`);

async function openCard(s, name) {
  // An alert on its way out still covers the page.
  await s.waitFor(`return !document.querySelector('.swal2-container')`, { timeoutMs: 15000 });
  if (!(await s.execute(`return !!document.querySelector('[data-open-dialog]')`))) await s.click('[data-sidebar-button="Open"]');
  await s.waitFor(`return [...document.querySelectorAll('[data-design-card]')].some((c) => c.querySelector('[title]')?.textContent === arguments[0])`, { args: [name] });
  // Seven cards do not fit the dialog: the one asked for is scrolled to, as a user would.
  const el = await s.execute(
    `const c = [...document.querySelectorAll('[data-design-card]')].find((c) => c.querySelector('[title]').textContent === arguments[0]);
     c.scrollIntoView({ block: 'center' }); return c;`,
    name,
  );
  await s.cmd('POST', `/element/${el[ELEMENT]}/click`, {});
}

async function closeLibrary(s) {
  if (await s.execute(`return !!document.querySelector('[data-open-dialog]')`)) await s.click('[data-open-dialog] button[aria-label="Close"]');
  await s.waitFor(`return !document.querySelector('[data-open-dialog]')`);
}

/** The stored design "Shelf" on screen, opened from its card, with a text added by the sidebar: unsaved. */
async function shelfChanged(s) {
  await openCanvas(s);
  const saved = await s.invoke('save_label', { args: row('SHELFXXXX1', 'Shelf', SHELF) });
  assert.equal(saved.ok, true, saved.error);
  await openCard(s, 'Shelf');
  assert.equal(await toast(s), 'Successfully loaded "Shelf"');
  await closeLibrary(s);
  await noToast(s);
  await s.click('[data-sidebar-button="Add Text"]');
  await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 3`);
  await settle(s);
}

async function ctrlS() {
  const main = appWindows().find((w) => w.viewable && w.width >= 1000);
  activateWindow(main.id);
  pressKeys('ctrl+s');
}

test('a stored design whose content holds no design is refused from its card; Ctrl+S then leaves its row as it was', async () => {
  await withApp('stored-rows-damaged', async (s, { home }) => {
    await shelfChanged(s);
    const eleven = Object.fromEntries(Array.from({ length: 11 }, (_, i) => [i, { className: 'Rect', attrs: { id: `r${i}`, type: 'rectangle', x: 10 * i, y: 10, width: 8, height: 8 } }]));
    const damaged = [
      ['children an object', { className: 'Stage', attrs: {}, children: { 0: { className: 'Layer', children: Object.values(eleven) } } }],
      ['children a text', { className: 'Stage', attrs: {}, children: 'Layer' }],
      ['children null', { className: 'Stage', attrs: {}, children: null }],
      ['no children', { className: 'Stage', attrs: {} }],
      ['an empty list', []],
      ['a number', 42],
      ['a text', 'design'],
    ];
    for (const [i, [name, content]] of damaged.entries()) {
      const answer = await s.invoke('save_label', { args: row(`DAMAGEDXX${i}`, name, content) });
      assert.equal(answer.ok, true, answer.error);
    }
    const before = storedRows(home).filter((r) => r.key.startsWith('DAMAGED'));
    const shown = await onScreen(s);

    for (const [i, [name]] of damaged.entries()) {
      await openCard(s, name);
      assert.equal(await alertText(s), 'Invalid design data format.', name);
      assert.equal(await alertTitle(s), 'Open Failed', name);
      if (i === 0) {
        await alertOpened(s);
        screenshotRoot('stored-rows-damaged-refused');
      }
      await confirmAlert(s);
      assert.deepEqual(await onScreen(s), shown, `${name}: the design on screen stays`);
    }

    await closeLibrary(s);
    await ctrlS();
    assert.equal(await toast(s), 'Design "Shelf" updated successfully!');
    const after = storedRows(home);
    assert.deepEqual(after.filter((r) => r.key.startsWith('DAMAGED')), before, 'the refused rows are unchanged');
    assert.deepEqual(storedShapeIds(after.find((r) => r.key === 'SHELFXXXX1').content), shown.shapes, 'the design on screen went to its own row');
  });
});

test('the design on screen deleted from the library by another program: Ctrl+S says so and saves it anew', async () => {
  await withApp('stored-rows-deleted', async (s, { home }) => {
    await shelfChanged(s);
    const shown = await onScreen(s);
    // Another copy of the program, or any other program with the library file open, deletes the row.
    execFileSync('sqlite3', [libraryFile(home), "DELETE FROM labels WHERE key = 'SHELFXXXX1'"]);
    assert.deepEqual(storedRows(home), []);

    await ctrlS();
    assert.equal(await alertText(s),
      'The design "Shelf" is no longer in the library: it was deleted, perhaps in another window of the program. Save it as a new design to keep your work.');
    assert.equal(await alertTitle(s), 'Save Failed');
    await alertOpened(s);
    screenshotRoot('stored-rows-deleted-message');
    await confirmAlert(s);

    // The name dialog offers the design's own name; nothing on screen was dropped meanwhile.
    assert.equal(await s.waitFor(`return document.querySelector('[data-name-input-dialog] input')?.value || null`), 'Shelf');
    assert.deepEqual((await onScreen(s)).shapes, shown.shapes);
    await sleep(300);
    screenshotRoot('stored-rows-deleted-name-dialog');
    await clickButtonWithText(s, 'Save', '[data-name-input-dialog]');
    assert.equal(await toast(s), 'Design "Shelf" saved successfully!');

    const [stored, ...more] = storedRows(home);
    assert.equal(more.length, 0, 'one row');
    assert.equal(stored.name, 'Shelf');
    assert.notEqual(stored.key, 'SHELFXXXX1', 'a key of its own');
    assert.deepEqual(storedShapeIds(stored.content), shown.shapes, 'every shape on screen was stored');
    assert.equal((await onScreen(s)).id, stored.id, 'the design on screen is that row now');

    // Its next save updates that row.
    await noToast(s);
    await ctrlS();
    assert.equal(await toast(s), 'Design "Shelf" updated successfully!');
    assert.equal(storedRows(home).length, 1);
  });
});

test('"Save & Continue" before opening the card of the design on screen: what opens is what was just stored', async () => {
  await withApp('stored-rows-reopened', async (s, { home }) => {
    await shelfChanged(s);
    const shown = await onScreen(s);
    assert.equal(shown.shapes.length, 3);

    await openCard(s, 'Shelf');
    await s.waitFor(`return !!document.querySelector('[data-unsaved-changes-dialog]')`);
    await sleep(300);
    screenshotRoot('stored-rows-reopened-question');
    await clickButtonWithText(s, 'Save & Continue', '[data-unsaved-changes-dialog]');
    await s.waitFor(`return document.querySelector('.swal2-toast .swal2-title')?.textContent === 'Successfully loaded "Shelf"'`, { timeoutMs: 15000 });
    await settle(s);
    assert.deepEqual(storedShapeIds(storedRows(home).find((r) => r.key === 'SHELFXXXX1').content), shown.shapes, 'the changes were stored');
    assert.deepEqual(await onScreen(s), shown, 'the editor shows the design as stored, the added text included');
    screenshotRoot('stored-rows-reopened');

    // Its next save writes what is on screen, so the stored design keeps the added text.
    await noToast(s);
    await ctrlS();
    assert.equal(await toast(s), 'Design "Shelf" updated successfully!');
    assert.deepEqual(storedShapeIds(storedRows(home).find((r) => r.key === 'SHELFXXXX1').content), shown.shapes);
  });
});
