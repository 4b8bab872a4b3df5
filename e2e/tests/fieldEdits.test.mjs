// Every field that changes what a text needs, in the quick bar and in the side panel, ended by a click on
// the empty canvas at once, with real X keys and pointer: the text's box is the one that typing and
// waiting gives (fitted to its text, the corner kept), the picture of the label is the same, and one
// Ctrl+Z gives back the text and its box from before the edit. The path text's fields too (its box stays).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { isDeepStrictEqual } from 'node:util';
import { sleep, until, withApp } from '../wd.mjs';
import { openCanvas, page, settle, toScreen } from './canvas.helpers.mjs';
import { centreOf, doubleClick, xPointer } from './typing.helpers.mjs';

const TEXT = { id: 'note', type: 'text', text: 'Please enter text here', x: 90, y: 30, width: 120, height: 14, fontSize: 12, fontFamily: 'Arial' };
const PATH = { id: 'seal', type: 'path-text', text: 'FRESH FROM THE BAKERY', x: 170, y: 70, width: 80, height: 80, fontSize: 10, fontFamily: 'Arial' };
const AWAY = [20, 100];

const type = (text) => execFileSync('xdotool', ['type', '--delay', '30', text]);
const key = (...keys) => execFileSync('xdotool', ['key', '--clearmodifiers', ...keys]);

/** Clicks into a field with the pointer and types over what it holds. */
function typeOver(pointer, at, text) {
  pointer.click(at);
  key('ctrl+a');
  type(text);
}

// Each edit with the real pointer and keys, from the shape selected; the click away follows it at once.
const edits = {
  'quick bar Font Size typed': async (s, pointer) => typeOver(pointer, await centreOf(s, '[data-quick="font"] input[aria-label="Font Size"]'), '24'),
  'quick bar Font Family typed': async (s, pointer) => typeOver(pointer, await centreOf(s, '[data-quick="font"] input[aria-label="Font Family"]'), 'Oswald'),
  'quick bar Font Size picked from its list': async (s, pointer) => {
    pointer.click(await centreOf(s, '[data-quick="font"] button[title="Font Size"]'));
    await s.waitFor(`return [...document.querySelectorAll('[data-quick="font"] li[role="option"]')].some((li) => li.textContent === '36')`);
    const at = await s.execute(`const li = [...document.querySelectorAll('[data-quick="font"] li[role="option"]')].find((li) => li.textContent === '36');
      li.scrollIntoView({ block: 'center' }); const r = li.getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`);
    pointer.click(at);
  },
  'side panel Bold': async (s, pointer) => pointer.click(await centreOf(s, 'button[title="Bold"]')),
  'side panel Italic': async (s, pointer) => pointer.click(await centreOf(s, 'button[title="Italic"]')),
  'side panel Letter Spacing increased': async (s, pointer) => pointer.click(await centreOf(s, 'button[title="Increase Letter Spacing"]')),
  'side panel Line Height increased': async (s, pointer) => pointer.click(await centreOf(s, 'button[title="Increase Line Height"]')),
  'side panel Uppercase': async (s, pointer) => pointer.click(await centreOf(s, 'button[title="Uppercase"]')),
  'the text typed in place': async (s, pointer) => {
    const shape = await page(s, `return d.shapes.find((x) => x.id === 'note')`);
    await doubleClick(s, pointer, await toScreen(s, shape.x, shape.y));
    key('ctrl+a');
    type('Deliver to the back door');
  },
};

const pathEdits = {
  'quick bar Font Size typed': edits['quick bar Font Size typed'],
  'side panel Bold': edits['side panel Bold'],
  'side panel Letter Spacing increased': edits['side panel Letter Spacing increased'],
};

/** The design with the one shape, selected by a click on it; its record as it then is. */
async function start(s, pointer, shape) {
  await page(s, `d.loadDesign([arguments[0]]);`, shape);
  await settle(s);
  const loaded = await page(s, `return d.shapes[0]`);
  pointer.click(await toScreen(s, loaded.x, loaded.y - (shape.type === 'path-text' ? loaded.height / 2 - 6 : 0)));
  await s.waitFor(`return window.__quorixTest.design.getState().selectedShapes.length === 1 && !!document.querySelector('[data-quick="font"]')`);
  await settle(s);
  return page(s, `return d.shapes[0]`);
}

/** The shape and the label's picture once the selection is gone and the canvas is at rest. */
async function after(s) {
  await s.waitFor(`return window.__quorixTest.design.getState().selectedShapes.length === 0 && !document.querySelector('textarea')`, { timeoutMs: 20000 });
  // Anything still to come (a late fit) would come within this.
  await sleep(500);
  await settle(s);
  const shape = await page(s, `return d.shapes[0]`);
  const picture = await s.executeAsync(`const done = arguments[0];
    window.__quorixTest.renderLabelImage({ dpi: 203, background: 'white' }).then(done, (e) => done('error: ' + e.message));`);
  return { shape, picture };
}

async function check(s, pointer, shape, edits, results) {
  const away = await toScreen(s, ...AWAY);
  for (const [name, edit] of Object.entries(edits)) {
    // Typing (or pressing) and waiting, then the click away: the reference.
    await start(s, pointer, shape);
    await edit(s, pointer);
    await sleep(1500);
    pointer.click(away);
    const paused = await after(s);

    // The same edit ended by the click away at once.
    const before = await start(s, pointer, shape);
    await edit(s, pointer);
    pointer.click(away);
    const atOnce = await after(s);

    const box = ({ x, y, width, height }) => ({ x, y, width, height });
    assert.deepEqual(atOnce.shape, paused.shape, `${shape.type}, ${name}: the shape as after a pause`);
    assert.ok(atOnce.picture === paused.picture, `${shape.type}, ${name}: the picture as after a pause`);
    if (shape.type === 'text') {
      // Fitted as the canvas fits a text: every line drawn whole in the box, its corner kept.
      const drawn = await page(s, `const n = t.stage().findOne('#note'); return { lines: n.textArr.map((l) => l.text), widest: n.getTextWidth() };`);
      assert.deepEqual(drawn.lines, atOnce.shape.text.split('\n').map((line) => (atOnce.shape.textTransform === 'uppercase' ? line.toUpperCase() : line)), `${name}: every line drawn whole`);
      assert.ok(drawn.widest <= atOnce.shape.width + 1e-6 && atOnce.shape.width - drawn.widest < 1, `${name}: the box is as wide as the text (${drawn.widest} in ${atOnce.shape.width})`);
      assert.ok(Math.abs(atOnce.shape.x - atOnce.shape.width / 2 - (before.x - before.width / 2)) < 1e-6, `${name}: the left edge stays`);
      assert.ok(Math.abs(atOnce.shape.y - atOnce.shape.height / 2 - (before.y - before.height / 2)) < 1e-6, `${name}: the top edge stays`);
    } else {
      assert.deepEqual(box(atOnce.shape), box(before), `${shape.type}, ${name}: a path text keeps its box`);
    }
    // One step: Ctrl+Z gives the text and its box back as they were drawn before the edit.
    key('ctrl+z');
    await until(async () => isDeepStrictEqual(await page(s, `return d.shapes[0]`), before), `${shape.type}, ${name}: Ctrl+Z to give the shape back as it was`);
    results.push(`${shape.type}, ${name}: ${before.width.toFixed(2)} x ${before.height.toFixed(2)} -> ${atOnce.shape.width.toFixed(2)} x ${atOnce.shape.height.toFixed(2)}`);
  }
}

test('every field that changes what a text needs fits its box when the edit ends with a click away at once', { timeout: 600000 }, async () => {
  await withApp('field-edits', async (s) => {
    await openCanvas(s);
    const pointer = await xPointer(s);
    const results = [];
    await check(s, pointer, TEXT, edits, results);
    await check(s, pointer, PATH, pathEdits, results);
    // The text of 24 px as it stands after the click away, for looking at.
    await start(s, pointer, TEXT);
    await edits['quick bar Font Size typed'](s, pointer);
    pointer.click(await toScreen(s, ...AWAY));
    await after(s);
    await s.screenshot('i29-font-size-click-away');
    console.log(results.join('\n'));
  });
});
