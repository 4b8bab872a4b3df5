// No work is lost, in the real application driven as a user drives it: every way of leaving asks first
// while the design has unsaved changes, and keeps or saves it as answered; the library asks before it
// replaces such a design; imported, renamed and deleted designs stay savable; bad files are refused.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ELEMENT, sleep } from '../wd.mjs';
import { appWindows, menuShown } from '../x11.mjs';
import { activateWindow, pressKeys } from '../keys.mjs';
import { mouse, moveTo, openCanvas, page, press, release, settle, toScreen } from './canvas.helpers.mjs';
import { clickButtonWithText, freshHome, runOnce, screenshotRoot, textOf, typeInto, waitForExit } from './frame.helpers.mjs';

const MM = 3.779528;
const PROMPT = '[data-unsaved-changes-dialog]';

const mainWindow = () => appWindows().find((w) => w.width >= 1000 && w.viewable);

/** Gives the main window the input focus, so that the next X key presses reach it. */
async function focusMain() {
  for (let i = 0; i < 200; i++) {
    const w = mainWindow();
    if (w) {
      activateWindow(w.id);
      return;
    }
    await sleep(50);
  }
  throw new Error('main was never shown');
}

/** The ways a user leaves, each as real input. */
const leave = {
  'Close button': (s) => s.click('button[aria-label="Close window"]'),
  'Alt+F4': async () => {
    await focusMain();
    pressKeys('alt+F4');
  },
  'Ctrl+Q': async () => {
    await focusMain();
    pressKeys('ctrl+q');
  },
  // F10 opens the menu bar on its first menu, whose last item is Quit; the keys wait for the menu to show.
  'menu Quit': async () => {
    await focusMain();
    pressKeys('F10');
    for (let i = 0; i < 200 && !menuShown(); i++) await sleep(25);
    assert.ok(menuShown(), 'F10 opened the menu');
    pressKeys('Up', 'Return');
  },
  close_window: (s) => s.invoke('close_window'),
};

const promptShown = (s) => s.waitFor(`return !!document.querySelector('${PROMPT}')`, { timeoutMs: 15000 });
const shapeTexts = (s) => page(s, `return d.shapes.map((x) => x.text ?? x.type)`);
const answer = (s, text) => clickButtonWithText(s, text, PROMPT);

/** Answers in a way that ends the application, which may be gone before the click is confirmed. */
async function answerAndExit(s, driver, text) {
  await answer(s, text).catch(() => undefined);
  await waitForExit(driver);
}

async function addText(s) {
  const before = await page(s, 'return d.shapes.length');
  await s.click('[data-sidebar-button="Add Text"]');
  await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === ${before + 1}`);
}

/** Asks to leave in one way and stays with "Cancel": the window and the design remain as they were. */
async function leaveAndStay(s, way) {
  const before = await shapeTexts(s);
  await leave[way](s);
  await promptShown(s);
  await answer(s, 'Cancel');
  await s.waitFor(`return !document.querySelector('${PROMPT}')`);
  assert.ok(mainWindow(), `${way}: the window stays after Cancel`);
  assert.deepEqual(await shapeTexts(s), before, `${way}: the design stays after Cancel`);
}

async function openLibrary(s) {
  await s.click('[data-sidebar-button="Open"]');
  await s.waitFor(`return !!document.querySelector('[data-open-dialog] [data-new-design]')`);
}

/** Opens the card of the design named `name` from the library; with unsaved changes the question follows. */
async function clickCard(s, name) {
  await s.waitFor(`return [...document.querySelectorAll('[data-design-card]')].some((c) => c.querySelector('[title]')?.textContent === arguments[0])`, { args: [name] });
  const el = await s.execute(`return [...document.querySelectorAll('[data-design-card]')].find((c) => c.querySelector('[title]').textContent === arguments[0])`, name);
  await s.cmd('POST', `/element/${el[ELEMENT]}/click`, {});
}

/** Moves the pointer onto a card and presses one of its corner buttons. */
async function pressOnCard(s, name, button) {
  await clickCardHover(s, name);
  const el = await s.execute(`return [...document.querySelectorAll('[data-design-card]')].find((c) => c.querySelector('[title]').textContent === arguments[0]).querySelector('button[title="' + arguments[1] + '"]')`, name, button);
  await s.cmd('POST', `/element/${el[ELEMENT]}/click`, {});
}

async function clickCardHover(s, name) {
  await s.waitFor(`return [...document.querySelectorAll('[data-design-card]')].some((c) => c.querySelector('[title]')?.textContent === arguments[0])`, { args: [name] });
  const [x, y] = await s.execute(
    `const c = [...document.querySelectorAll('[data-design-card]')].find((c) => c.querySelector('[title]').textContent === arguments[0]);
     c.scrollIntoView({ block: 'center' });
     const r = c.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 3];`,
    name,
  );
  await mouse(s, [moveTo(x - 5, y), moveTo(x, y)]);
  await s.waitFor(`return !!document.querySelector('[data-design-card] button[title="Duplicate"]')`);
}

const toast = (s) => s.waitFor(`return document.querySelector('.swal2-toast .swal2-title')?.textContent || null`, { timeoutMs: 15000 });
/** Takes the toast on screen away (with the marks it left on the page), so the next one read is the next step's. */
const noToast = (s) =>
  s.execute(`document.querySelectorAll('.swal2-container').forEach((c) => c.remove());
    document.body.classList.remove('swal2-toast-shown', 'swal2-shown', 'swal2-height-auto');
    document.documentElement.classList.remove('swal2-toast-shown', 'swal2-shown', 'swal2-height-auto');`);
const rows = async (s) => (await s.invoke('list_labels', { args: { keyword: null, offset: 0, limit: 100 } })).value;

test('every way of leaving asks while changes are unsaved; Cancel keeps, Save & Continue saves, Don\'t Save drops', async () => {
  const home = freshHome('unsaved-leave');

  await runOnce(home, 'unsaved-leave-1', async (s, driver) => {
    await openCanvas(s);
    await addText(s);
    // The question stays on screen however long the user takes: the window does not close by itself.
    await s.click('button[aria-label="Close window"]');
    await promptShown(s);
    await settle(s);
    screenshotRoot('unsaved-over-editor');
    const until = Date.now() + 4500;
    while (Date.now() < until) {
      assert.ok(mainWindow(), 'the window waits for the answer');
      await sleep(250);
    }
    assert.equal(await s.execute(`return !!document.querySelector('${PROMPT}')`), true);
    await answer(s, 'Cancel');
    for (const way of ['close_window', 'Alt+F4', 'Ctrl+Q', 'menu Quit']) await leaveAndStay(s, way);

    // Save & Continue on a design never stored asks its name (the label's own), stores it, then leaves.
    await leave['Close button'](s);
    await promptShown(s);
    await answer(s, 'Save & Continue');
    await s.waitFor(`return !!document.getElementById('nameInput')`);
    assert.equal(await s.execute(`return document.getElementById('nameInput').value`), 'rectangle_60x30');
    await typeInto(s, '#nameInput', 'Alpha');
    await s.type('#nameInput', '\uE007').catch(() => undefined);
    await waitForExit(driver);
  });

  // The saved design is in the library after the restart; nothing is asked before opening it.
  const reopen = async (s) => {
    await openCanvas(s);
    await openLibrary(s);
    await clickCard(s, 'Alpha');
    await s.waitFor(`return !document.querySelector('[data-open-dialog]')`);
    assert.equal(await s.execute(`return !!document.querySelector('${PROMPT}')`), false);
    return shapeTexts(s);
  };

  await runOnce(home, 'unsaved-leave-2', async (s, driver) => {
    assert.deepEqual(await reopen(s), ['Please enter text here']);
    await addText(s);
    await leaveAndStay(s, 'Alt+F4');
    // A stored design is saved in place, without a name.
    await leave['Alt+F4'](s);
    await promptShown(s);
    await answerAndExit(s, driver, 'Save & Continue');
  });

  await runOnce(home, 'unsaved-leave-3', async (s, driver) => {
    assert.deepEqual(await reopen(s), ['Please enter text here', 'Please enter text here']);
    assert.equal((await rows(s))[1], 1, 'saved in place: still one design');
    await addText(s);
    await leave['Ctrl+Q'](s);
    await promptShown(s);
    await answerAndExit(s, driver, "Don't Save");
  });

  // The remaining ways with each answer that ends the application; each start checks what the one before left.
  const rest = [
    ['menu Quit', "Don't Save"],
    ['Close button', "Don't Save"],
    ['Alt+F4', "Don't Save"],
    ['Ctrl+Q', 'Save & Continue'],
    ['menu Quit', 'Save & Continue'],
    ['Close button', 'Save & Continue'],
  ];
  let texts = 2;
  let previous = "Ctrl+Q then Don't Save";
  for (const [i, [way, reply]] of rest.entries()) {
    await runOnce(home, `unsaved-leave-${i + 4}`, async (s, driver) => {
      assert.equal((await reopen(s)).length, texts, `after ${previous}`);
      await addText(s);
      await leave[way](s);
      await promptShown(s);
      await answerAndExit(s, driver, reply);
    });
    if (reply === 'Save & Continue') texts += 1;
    previous = `${way} then ${reply}`;
  }
  await runOnce(home, 'unsaved-leave-10', async (s) => {
    assert.equal((await reopen(s)).length, texts, `after ${previous}`);
    assert.equal((await rows(s))[1], 1, 'every save was in place');
  });
});

test('the library asks before it replaces unsaved work; imported, renamed and deleted designs stay savable', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'quorix-e2e-unsaved-'));
  const label = { designKey: 'EXPORTEDKY', name: 'Crate', templateId: 0, labelWidth: 80, labelHeight: 40, labelType: 'rectangle', margin: 3 };
  const file = (name, properties) => {
    const path = join(dir, name);
    writeFileSync(path, JSON.stringify({
      className: 'Stage',
      attrs: { width: 80 * MM, height: 40 * MM },
      children: [{ className: 'Layer', attrs: {}, children: [
        { className: 'Rect', attrs: { id: 't1', type: 'text', x: 150, y: 75, width: 120, height: 30, text: 'Imported crate' } },
      ] }],
      designSize: { width: 80 * MM, height: 40 * MM },
      labelProperties: properties,
      exportInfo: { format: 'Quorix Design File', version: '1.1', exportedAt: '2025-03-05T10:00:00.000Z' },
    }, null, 2));
    return path;
  };
  const good = file('Crate.json', label);
  const huge = file('Huge.json', { ...label, labelWidth: 5000 });

  await runOnce(freshHome('unsaved-library'), 'unsaved-library', async (s) => {
    await openCanvas(s);
    // Sixteen stored designs; the first is the one the design file was exported from.
    const content = (text) => JSON.stringify({ className: 'Stage', attrs: {}, children: [{ className: 'Layer', attrs: {}, children: [
      { className: 'Rect', attrs: { id: 's1', type: 'text', x: 100, y: 50, width: 120, height: 30, text } }] }] });
    for (let i = 0; i < 16; i++) {
      const stored = await s.invoke('save_label', { args: {
        name: i === 0 ? 'Stored A' : `Filler ${i}`, description: '', key: i === 0 ? 'EXPORTEDKY' : `FILLER${String(i).padStart(4, '0')}`,
        width: 60, height: 30, shape_type: 'rectangle', margin: 0, content: content(i === 0 ? 'stored a' : 'filler'), thumbnail: '' } });
      assert.equal(stored.ok, true, stored.error);
    }
    await addText(s);

    // Open: asked first; Cancel leaves the editor and the library as they were.
    await openLibrary(s);
    await clickCard(s, 'Stored A');
    await promptShown(s);
    await s.waitFor(`return !document.querySelector('[data-open-dialog]')?.textContent.includes('Loading...')`);
    await settle(s);
    screenshotRoot('unsaved-over-library');
    await answer(s, 'Cancel');
    assert.deepEqual(await shapeTexts(s), ['Please enter text here']);
    assert.equal(await s.execute(`return !!document.querySelector('[data-open-dialog]')`), true);
    // The cards name the time they carry: the creation.
    assert.match(await textOf(s, '[data-design-card] .text-xs'), /^Created: /);
    // Don't Save: the stored design takes the canvas.
    await clickCard(s, 'Stored A');
    await promptShown(s);
    await answer(s, "Don't Save");
    assert.equal(await toast(s), 'Successfully loaded "Stored A"');
    assert.deepEqual(await shapeTexts(s), ['stored a']);

    // Duplicate, with the opened design changed: Save & Continue stores it in place, then the copy comes.
    await noToast(s);
    await page(s, `d.updateShapes([{ id: d.shapes[0].id, props: { text: 'stored a v2' } }]); return true;`);
    await openLibrary(s);
    await pressOnCard(s, 'Stored A', 'Duplicate');
    await promptShown(s);
    await answer(s, 'Save & Continue');
    await s.waitFor(`return window.__quorixTest?.label.get().labelName === 'Stored A (Copy)'`);
    let [list, total] = await rows(s);
    assert.equal(total, 16, 'nothing was added');
    assert.match(list.find((r) => r[1] === 'Stored A')[2], /v2/);

    // Import: asked first (the copy is unsaved); the design arrives with its margin and without the key of
    // its source, which is still in the library.
    await openLibrary(s);
    await s.type('[data-import-input]', good);
    await promptShown(s);
    await answer(s, "Don't Save");
    assert.equal(await toast(s), 'Successfully loaded design from Crate.json');
    assert.deepEqual(await page(s, `return [window.__quorixTest?.label.get().labelName, window.designKey, window.labelWidth, window.labelHeight, window.labelMargin, window.__quorixTest?.label.get().isNewDesign]`), ['Crate', '', 80, 40, 3, true]);

    // Renamed in the title bar, then saved with Ctrl+S: the name dialog offers the new name, and the first
    // save stores a row of its own. A second Ctrl+S while that save runs stores nothing more.
    await noToast(s);
    await s.click('[data-title-text]');
    await s.waitFor(`return !!document.querySelector('#nameInput')`);
    await typeInto(s, '#nameInput', 'Crate label');
    await clickButtonWithText(s, 'Rename');
    await s.waitFor(`return !document.querySelector('#nameInput')`);
    await focusMain();
    pressKeys('ctrl+s');
    await s.waitFor(`return !!document.querySelector('[data-name-input-dialog] #nameInput')`);
    assert.equal(await s.execute(`return document.getElementById('nameInput').value`), 'Crate label');
    await s.type('#nameInput', '\uE007');
    pressKeys('ctrl+s');
    await s.waitFor(`return window.__quorixTest?.label.get().isNewDesign === false && !!document.querySelector('.swal2-toast')`);
    await settle(s);
    assert.equal(await s.execute(`return !!document.querySelector('[data-name-input-dialog]')`), false);
    [list, total] = await rows(s);
    assert.equal(total, 17);
    const crate = list.find((r) => r[1] === 'Crate label');
    assert.match(crate[3], /^[A-Za-z0-9]{10}$/);
    assert.notEqual(crate[3], 'EXPORTEDKY');
    assert.equal(await textOf(s, '[data-title-text]'), 'Crate label (80 \u00d7 40mm)');

    // The open design deleted in the library: the next save asks a name and stores it anew.
    await noToast(s);
    await openLibrary(s);
    await pressOnCard(s, 'Crate label', 'Delete');
    await s.waitFor(`return !!document.querySelector('[data-confirm-delete]')`);
    await clickButtonWithText(s, 'Delete', '[data-confirm-delete]');
    assert.equal(await toast(s), 'Label deleted successfully');
    await noToast(s);
    await s.click('[data-open-dialog] button[aria-label="Close"]');
    await s.click('button[title="Save"]');
    await s.waitFor(`return !!document.querySelector('[data-name-input-dialog] #nameInput')`);
    assert.equal(await s.execute(`return document.getElementById('nameInput').value`), 'Crate label');
    await clickButtonWithText(s, 'Save', '[data-name-input-dialog]');
    assert.equal(await toast(s), 'Design "Crate label" saved successfully!');
    assert.equal((await rows(s))[1], 17);

    // New Design with unsaved changes: asked after the label setup; Cancel changes nothing.
    await noToast(s);
    await addText(s);
    await openLibrary(s);
    await s.click('[data-new-design]');
    await s.waitFor(`return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Apply Changes')`);
    await clickButtonWithText(s, 'Apply Changes');
    await promptShown(s);
    await answer(s, 'Cancel');
    assert.equal((await shapeTexts(s)).length, 2);
    assert.equal(await s.execute(`return window.__quorixTest?.label.get().labelName`), 'Crate label');

    // A file whose label the setup would refuse: the alert names the value, nothing changes, nothing is asked.
    await noToast(s);
    await s.type('[data-import-input]', huge);
    await s.waitFor(`return document.querySelector('.swal2-title')?.textContent === 'Open Failed'`);
    assert.equal(await textOf(s, '.swal2-html-container'), 'The label width 5000 mm is outside 10 to 200 mm. Please select a valid design file.');
    assert.equal(await s.execute(`return !!document.querySelector('${PROMPT}')`), false);
    // Only for the picture: the alert fades in.
    await settle(s);
    await sleep(500);
    screenshotRoot('unsaved-refused-file');
    await s.click('.swal2-confirm');
    assert.deepEqual(await page(s, `return [window.__quorixTest?.label.get().labelName, window.labelWidth, d.shapes.length]`), ['Crate label', 80, 2]);

    // Deleting the last design of the last page shows the last page that has designs.
    await s.waitFor(`return !document.querySelector('.swal2-container')`);
    await clickButtonWithText(s, 'Next', '[data-open-dialog]');
    await s.waitFor(`return document.querySelector('[data-library-page]')?.textContent === 'Page 2 / 2' && !!document.querySelector('[data-design-card]')`);
    assert.equal(await s.execute(`return document.querySelectorAll('[data-design-card]').length`), 1);
    const last = await s.execute(`return document.querySelector('[data-design-card] [title]').textContent`);
    await pressOnCard(s, last, 'Delete');
    await clickButtonWithText(s, 'Delete', '[data-confirm-delete]');
    await s.waitFor(`return document.querySelector('[data-library-page]')?.textContent === 'Page 1 / 1' && !!document.querySelector('[data-design-card]')`);
    assert.equal(await s.execute(`return document.querySelectorAll('[data-design-card]').length`), 16);
  });
});

test('a design opened from the library and left as it is asks nothing: not before another opens, nor on quitting; one change asks', async () => {
  const home = freshHome('unsaved-opened');
  const content = (text) => JSON.stringify({ className: 'Stage', attrs: {}, children: [{ className: 'Layer', attrs: {}, children: [
    { className: 'Rect', attrs: { id: 's1', type: 'text', x: 100, y: 50, width: 120, height: 30, text } }] }] });
  const store = async (s, name, key) => {
    const stored = await s.invoke('save_label', { args: {
      name, description: '', key, width: 60, height: 30, shape_type: 'rectangle', margin: 0, content: content(name), thumbnail: '' } });
    assert.equal(stored.ok, true, stored.error);
  };
  /** Opens a card; answers whether the unsaved-changes question came up instead of the design. */
  const open = async (s, name) => {
    await openLibrary(s);
    await clickCard(s, name);
    return s.waitFor(`if (document.querySelector('${PROMPT}')) return 'asked';
      return !document.querySelector('[data-open-dialog]') && window.__quorixTest?.label.get().labelName === arguments[0] ? 'opened' : null;`, { args: [name] });
  };

  await runOnce(home, 'unsaved-opened-1', async (s, driver) => {
    await openCanvas(s);
    await store(s, 'Shelf A', 'SHELFAAAAA');
    await store(s, 'Shelf B', 'SHELFBBBBB');
    assert.equal(await open(s, 'Shelf A'), 'opened');
    // Undo has nothing to undo: nobody changed the design, so nothing is asked.
    assert.equal(await s.execute(`return document.querySelector('button[title="Undo"]').disabled`), true);
    assert.equal(await open(s, 'Shelf B'), 'opened');
    assert.deepEqual(await shapeTexts(s), ['Shelf B']);
    await leave['Ctrl+Q'](s);
    await waitForExit(driver);
  });

  await runOnce(home, 'unsaved-opened-2', async (s, driver) => {
    await openCanvas(s);
    assert.equal(await open(s, 'Shelf A'), 'opened');
    // One change, with a real key: the text nudged a pixel to the right.
    const [cx, cy] = await page(s, `return [d.shapes[0].x, d.shapes[0].y]`);
    await mouse(s, [moveTo(...(await toScreen(s, cx, cy))), press, release]);
    await s.waitFor(`return window.__quorixTest.design.getState().selectedShapes.length === 1`);
    await focusMain();
    pressKeys('Right');
    await s.waitFor(`return window.__quorixTest.design.getState().shapes[0].x === arguments[0]`, { args: [cx + 1] });
    assert.equal(await open(s, 'Shelf B'), 'asked');
    await settle(s);
    screenshotRoot('i29-unsaved-after-one-change');
    await answer(s, 'Cancel');
    assert.deepEqual(await shapeTexts(s), ['Shelf A']);
    await s.click('[data-open-dialog] button[aria-label="Close"]');
    await leave['Ctrl+Q'](s);
    await promptShown(s);
    await answerAndExit(s, driver, "Don't Save");
  });
});
