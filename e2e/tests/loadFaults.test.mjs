// Designs that cannot load fully, and failures of the editor itself, in the real application: a design
// opens whole, opens with a warning that names what was left out, or is refused with an alert; a killed
// editor page says so and comes back.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ELEMENT, OUT, sleep, until, withApp } from '../wd.mjs';
import { appPid, appWindows } from '../x11.mjs';
import { activateWindow, pressKeys } from '../keys.mjs';
import { openCanvas, page, settle } from './canvas.helpers.mjs';
import { alertOpened, clickButtonWithText, confirmAlert, screenshotRoot } from './frame.helpers.mjs';

const MM = 3.779528;
const PROMPT = '[data-unsaved-changes-dialog]';

const texts = (n, extra = {}) =>
  Array.from({ length: n }, (_, i) => ({ id: `t${i}`, name: `Text ${i + 1}`, type: 'text', text: `line ${i + 1}`, x: 30 + (i % 4) * 40, y: 15 + Math.floor(i / 4) * 20, width: 36, height: 16, fontSize: 10, ...extra }));
const stageOf = (shapes, extra = {}) => ({
  className: 'Stage',
  attrs: { width: 60 * MM, height: 30 * MM },
  children: [{ className: 'Layer', attrs: {}, children: shapes.map((attrs) => ({ className: 'Text', attrs })) }],
  ...extra,
});
const row = (key, name, content) => ({
  name, description: '', key, width: 60, height: 30, shape_type: 'rectangle', margin: 0,
  content: JSON.stringify(content), thumbnail: '',
});

const alertText = (s) =>
  s.waitFor(`return document.querySelector('.swal2-popup:not(.swal2-toast) .swal2-html-container')?.textContent || null`, { timeoutMs: 30000 });
const alertTitle = (s) => s.execute(`return document.querySelector('.swal2-popup:not(.swal2-toast) .swal2-title')?.textContent ?? null`);
const toast = (s) => s.waitFor(`return document.querySelector('.swal2-toast .swal2-title')?.textContent || null`, { timeoutMs: 15000 });
const noAlert = (s) => s.waitFor(`return !document.querySelector('.swal2-container')`, { timeoutMs: 15000 });
/** What the canvas draws: the ids of the layer's nodes that are shapes of the design. */
const drawnIds = (s) => page(s, `const ids = new Set(d.shapes.map((x) => x.id)); return t.stage().getLayers()[0].getChildren().filter((n) => ids.has(n.id())).map((n) => n.id())`);
const canvasElements = (s) => s.execute(`return document.querySelectorAll('.konvajs-content canvas').length`);
const mainWindow = () => appWindows().find((w) => w.width >= 1000 && w.viewable);

async function openLibrary(s) {
  await noAlert(s);
  if (!(await s.execute(`return !!document.querySelector('[data-open-dialog]')`))) await s.click('[data-sidebar-button="Open"]');
  await s.waitFor(`return !!document.querySelector('[data-open-dialog] [data-new-design]')`, { timeoutMs: 15000 });
}

async function openCard(s, name) {
  await openLibrary(s);
  await s.waitFor(`return [...document.querySelectorAll('[data-design-card]')].some((c) => c.querySelector('[title]')?.textContent === arguments[0])`, { args: [name] });
  const el = await s.execute(`return [...document.querySelectorAll('[data-design-card]')].find((c) => c.querySelector('[title]').textContent === arguments[0])`, name);
  await s.cmd('POST', `/element/${el[ELEMENT]}/click`, {});
}

/** Opens a card; when the design on screen has unsaved changes, the question comes first and is answered "Don't Save". */
async function openCardDropping(s, name) {
  await openCard(s, name);
  await s.waitFor(`return !!document.querySelector('${PROMPT}') || !!document.querySelector('.swal2-popup')`, { timeoutMs: 30000 });
  if (await s.execute(`return !!document.querySelector('${PROMPT}')`)) await clickButtonWithText(s, "Don't Save", PROMPT);
}

async function importFile(s, path) {
  await openLibrary(s);
  await s.type('[data-import-input]', path);
}

async function focusMain() {
  const w = await until(mainWindow, 'main to be shown', { intervalMs: 50 });
  return activateWindow(w.id);
}

test('stored designs open whole, or with a warning, or are refused leaving the design on screen and the stored rows alone', async () => {
  await withApp('load-faults-library', async (s) => {
    await openCanvas(s);
    const save = async (r) => {
      const answer = await s.invoke('save_label', { args: r });
      assert.equal(answer.ok, true, answer.error);
    };
    // Versioned content of eleven shapes, as another writer stores it.
    await save(row('VERSIONED1', 'Versioned', stageOf(texts(11), { version: 1 })));
    // Two shapes whose members are of the wrong kinds, a picture from the web and one item that is no shape.
    const partly = [
      ...texts(2, { fontFamily: 12 }),
      { id: 'p', name: 'Logo', type: 'image', src: 'https://example.com/logo.png', x: 200, y: 80, width: 30, height: 30 },
      { id: 'n', type: 'text', text: 'no box' },
    ];
    await save(row('PARTLYXXX1', 'Partly', { version: 1, designContent: partly }));
    const broken = { version: 2, designContent: [{ id: 'a', type: 'text' }, { id: 'b', attrs: { type: 'rectangle' } }] };
    await save(row('BROKENXXX1', 'Broken', broken));

    await openCard(s, 'Versioned');
    assert.equal(await toast(s), 'Successfully loaded "Versioned"');
    await settle(s);
    assert.equal(await page(s, `return d.shapes.length`), 11);
    assert.equal((await drawnIds(s)).length, 11);

    await openCardDropping(s, 'Partly');
    assert.equal(await alertText(s),
      'Design loaded with 3 valid shapes. 1 invalid shapes were ignored. 2 values of the wrong type took their defaults: "fontFamily" of "Text 1" and "fontFamily" of "Text 2". ' +
      '1 picture was left out: only PNG and JPEG pictures held in the design are loaded.');
    assert.equal(await alertTitle(s), 'Open Warning');
    await settle(s);
    assert.deepEqual(await page(s, `return d.shapes.map((x) => x.fontFamily ?? x.src)`), ['Arial', 'Arial', '']);
    await alertOpened(s);
    screenshotRoot('load-faults-warning');
    await confirmAlert(s);
    assert.equal(await toast(s), 'Successfully loaded "Partly"');

    // Back to the versioned design; then the design whose shapes are all invalid is refused, and a save
    // afterwards stores the design on screen in its own row, not an empty design over the refused one.
    await noAlert(s);
    await openCardDropping(s, 'Versioned');
    await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 11 && window.__quorixTest?.label.get().labelName === 'Versioned'`);
    await noAlert(s);
    await openCard(s, 'Broken');
    assert.equal(await alertText(s), 'All 2 shapes of this design are invalid, so it was not opened. The design on screen is unchanged.');
    assert.equal(await alertTitle(s), 'Open Failed');
    await confirmAlert(s);
    assert.deepEqual([await page(s, `return d.shapes.length`), await s.execute(`return window.__quorixTest?.label.get().labelName`)], [11, 'Versioned']);
    await s.click('[data-open-dialog] button[aria-label="Close"]');
    await focusMain();
    pressKeys('ctrl+s');
    assert.equal(await toast(s), 'Design "Versioned" updated successfully!');
    const stored = async (key) => JSON.parse((await s.invoke('get_label_by_key', { key })).value.content);
    assert.deepEqual(await stored('BROKENXXX1'), broken);
    assert.equal((await stored('VERSIONED1')).children[0].children.length, 11);
  });
});

test('a text whose font family is of the wrong kind, imported or opened from the library, leaves a canvas that draws and edits', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'quorix-e2e-load-faults-'));
  const shapes = [
    ...texts(1, { fontFamily: 12 }),
    ...texts(1, { id: 'list', name: 'List', fontFamily: ['Arial'], y: 50 }),
    ...texts(1, { id: 'object', name: 'Object', fontFamily: { family: 'Arial' }, y: 80 }),
  ];
  const file = stageOf(shapes, { labelProperties: { name: 'Fonts', labelWidth: 60, labelHeight: 30, labelType: 'rectangle' } });
  const path = join(dir, 'fonts.json');
  writeFileSync(path, JSON.stringify(file));

  await withApp('load-faults-fonts', async (s) => {
    await openCanvas(s);
    const drawsAndEdits = async (how) => {
      await settle(s);
      assert.equal(await canvasElements(s) > 0, true, `${how}: the canvas is there`);
      assert.deepEqual(await drawnIds(s), ['t0', 'list', 'object'], `${how}: every shape is drawn`);
      assert.deepEqual(await page(s, `return d.shapes.map((x) => x.fontFamily)`), ['Arial', 'Arial', 'Arial']);
      await s.click('[data-sidebar-button="Add Text"]');
      await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 4`);
      await settle(s);
      assert.equal((await drawnIds(s)).length, 4, `${how}: a new shape is drawn`);
      await page(s, `d.history.undo(); return true`);
      await settle(s);
      assert.deepEqual(await drawnIds(s), ['t0', 'list', 'object'], `${how}: undo draws again`);
    };

    await importFile(s, path);
    assert.match(await alertText(s), /^Design loaded with 3 shapes\. 3 values of the wrong type took their defaults: "fontFamily" of "Text 1", "fontFamily" of "List" and "fontFamily" of "Object"\.$/);
    await confirmAlert(s);
    await drawsAndEdits('imported');

    const saved = await s.invoke('save_label', { args: row('FONTSXXXX1', 'Fonts stored', file) });
    assert.equal(saved.ok, true, saved.error);
    await openCardDropping(s, 'Fonts stored');
    await alertText(s);
    assert.equal(await alertTitle(s), 'Open Warning');
    await confirmAlert(s);
    await drawsAndEdits('opened from the library');

    // A shape that reaches the design past the load's checks and fails to draw is left out alone.
    await page(s, `d.addShape('text', { id: 'bad', name: 'Bad', fontFamily: 12, x: 150, y: 60, width: 80, height: 20 }); return true`);
    assert.match(await alertText(s), /^The shape "Bad" cannot be drawn \(.+\) and is left out of the drawing\. The rest of the design can be edited; the layer list still holds every shape\.$/);
    assert.equal(await alertTitle(s), 'Drawing Failed');
    await confirmAlert(s);
    await settle(s);
    assert.equal(await canvasElements(s) > 0, true);
    assert.deepEqual(await drawnIds(s), ['t0', 'list', 'object']);
    await s.click('[data-sidebar-button="Add Text"]');
    await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 5`);
    await settle(s);
    assert.equal((await drawnIds(s)).length, 4, 'a shape added after the fault is drawn');
  });
});

test('with unsaved changes a refused design alerts at once and keeps them: the next close still asks', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'quorix-e2e-load-faults-'));
  await withApp('load-faults-refusal', async (s) => {
    await openCanvas(s);
    const many = Array.from({ length: 10_001 }, (_, i) => ({ id: `r${i}`, type: 'rectangle', x: 5 + (i % 200), y: 5 + (i % 100), width: 4, height: 4 }));
    const saved = await s.invoke('save_label', { args: row('TOOMANYXX1', 'Too many', stageOf(many)) });
    assert.equal(saved.ok, true, saved.error);
    await s.click('[data-sidebar-button="Add Text"]');
    await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 1`);

    await openCard(s, 'Too many');
    assert.equal(await alertText(s), 'This design has 10,001 shapes; the editor opens designs of at most 10,000 shapes. Nothing was loaded.');
    assert.equal(await s.execute(`return !!document.querySelector('${PROMPT}')`), false, 'nothing to ask about: the design on screen stays');
    await alertOpened(s);
    screenshotRoot('load-faults-refusal');
    await confirmAlert(s);
    assert.equal(await page(s, `return d.shapes.length`), 1);

    // A design file whose label is refused, asked about first because the work on screen is unsaved.
    const path = join(dir, 'label.json');
    writeFileSync(path, JSON.stringify(stageOf(texts(1), { labelProperties: { labelWidth: 500, labelHeight: 30 } })));
    await importFile(s, path);
    assert.equal(await alertText(s), 'The label width 500 mm is outside 10 to 200 mm. Please select a valid design file.');
    await confirmAlert(s);

    await s.click('[data-open-dialog] button[aria-label="Close"]');
    await s.click('button[aria-label="Close window"]');
    await s.waitFor(`return !!document.querySelector('${PROMPT}')`, { timeoutMs: 15000 });
    await clickButtonWithText(s, 'Cancel', PROMPT);
    assert.ok(mainWindow(), 'the window stays after Cancel');
  });
});

test('a label member of a megabyte is refused with a short alert, and a megabyte of text in a shape loads cut short', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'quorix-e2e-load-faults-'));
  const megabyte = 'x'.repeat(1 << 20);
  const refused = join(dir, 'label-type.json');
  writeFileSync(refused, JSON.stringify(stageOf(texts(1), { labelProperties: { labelWidth: 60, labelHeight: 30, labelType: megabyte } })));
  const long = join(dir, 'long-text.json');
  writeFileSync(long, JSON.stringify(stageOf(texts(1, { text: `${'word '.repeat(200_000)}end`, width: 150, height: 60 }), {
    labelProperties: { labelWidth: 60, labelHeight: 30, labelType: 'rectangle' } })));

  await withApp('load-faults-megabyte', async (s) => {
    await openCanvas(s);
    await openLibrary(s);
    const started = Date.now();
    await s.type('[data-import-input]', refused);
    const text = await alertText(s);
    console.log(`the refusal of a megabyte label member was shown after ${Date.now() - started} ms`);
    assert.equal(text, `The label type "${'x'.repeat(40)}…" is neither "rectangle" nor "circle". Please select a valid design file.`);
    // The whole alert, its button included, is inside the window.
    const inside = await s.execute(`const r = document.querySelector('.swal2-popup .swal2-confirm').getBoundingClientRect();
      return r.bottom <= window.innerHeight && r.right <= window.innerWidth && r.top >= 0`);
    assert.equal(inside, true);
    await confirmAlert(s);

    const loading = Date.now();
    await s.type('[data-import-input]', long);
    assert.equal(await alertText(s), 'Design loaded with 1 shape. The text of "Text 1" was cut to 50,000 characters.');
    console.log(`a shape of a megabyte of text was loaded and its warning shown after ${Date.now() - loading} ms`);
    await confirmAlert(s);
    await settle(s);
    assert.equal(await page(s, `return d.shapes[0].text.length`), 50_000);
    assert.equal((await drawnIds(s)).length, 1);
    // The page answers at once afterwards.
    assert.equal(await s.execute(`return 1 + 1`), 2);
  });
});

test('a killed editor page says so in a native message, and the editor comes back working', async () => {
  await withApp('load-faults-killed', async (s, { driver }) => {
    await openCanvas(s);
    await s.click('[data-sidebar-button="Add Text"]');
    await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 1`);
    // Where the page lies on the screen: the pointer, moved by X, is seen by the page.
    await s.execute(`window.__pointerAt = null; window.addEventListener('pointermove', (e) => (window.__pointerAt = [e.clientX, e.clientY]));`);
    execFileSync('xdotool', ['mousemove', '700', '450']);
    const [cx, cy] = await s.waitFor(`return window.__pointerAt`);
    const toRoot = (x, y) => ({ x: Math.round(x + 700 - cx), y: Math.round(y + 450 - cy) });
    const addText = await s.execute(`const r = document.querySelector('[data-sidebar-button="Add Text"]').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]`).then(([x, y]) => toRoot(x, y));
    const canvas = await s.execute(`const r = window.__quorixTest.stage().container().getBoundingClientRect(); return [r.left, r.top, r.width, r.height]`)
      .then(([x, y, width, height]) => ({ ...toRoot(x, y), width: Math.round(width), height: Math.round(height) }));
    const app = appPid(driver.proc.pid);
    const web = execFileSync('ps', ['-o', 'pid=,comm=', '--ppid', String(app)], { encoding: 'utf8' })
      .split('\n').map((l) => l.trim().split(/\s+/)).filter(([, comm]) => comm === 'WebKitWebProces' || comm === 'WebKitWebProcess').map(([pid]) => Number(pid));
    assert.ok(web.length > 0, 'the page runs in a web process of its own');
    for (const pid of web) process.kill(pid, 'SIGKILL');

    // The message is a window of its own, beside the main window.
    const message = await until(() => appWindows().find((w) => w.viewable && w.width < 1000), 'a message window to be shown', { intervalMs: 50 });
    // GTK draws the message a moment after the window manager shows it, and X does not tell when; this pause
    // is for the picture only.
    await sleep(300);
    screenshotRoot('load-faults-killed');
    activateWindow(message.id);
    pressKeys('Return');
    await until(() => !appWindows().some((w) => w.viewable && w.width < 1000), 'OK to close the message', { intervalMs: 50 });

    // The page was loaded again. WebDriver ends its session with a crashed page, so the editor is driven
    // from here on as a user drives it: the pointer on "Add Text" draws a new text on the canvas.
    assert.doesNotThrow(() => process.kill(app, 0), 'the application still runs');
    const canvasShot = (name) => {
      const path = join(OUT, `${name}.png`);
      execFileSync('import', ['-window', 'root', '-crop', `${canvas.width}x${canvas.height}+${canvas.x}+${canvas.y}`, path]);
      return readFileSync(path);
    };
    // The page says when it is up again; its canvas is drawn once two pictures of it in a row are alike.
    await until(() => /The page of window main: it is up again/.test(readFileSync(driver.log, 'utf8')), 'the editor page to be up again');
    let before = canvasShot('load-faults-killed-canvas-before');
    await until(() => {
      const next = canvasShot('load-faults-killed-canvas-before');
      const still = next.equals(before);
      before = next;
      return still;
    }, 'the canvas to be drawn', { intervalMs: 200 });
    execFileSync('xdotool', ['mousemove', String(addText.x), String(addText.y), 'click', '1']);
    await until(() => !canvasShot('load-faults-killed-canvas-after').equals(before), 'a text added after the reload to be drawn', { timeoutMs: 30000 });
    screenshotRoot('load-faults-killed-after');
  });
});
