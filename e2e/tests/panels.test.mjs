// The side panel, the layer list and the quick-properties bar in the real application: a selection made on
// the canvas shows its panels, an edit there changes the drawing and undoes in one step, the layer list
// restacks shapes by drag and drop, and the quick bar aligns the selection.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { sleep, withApp } from '../wd.mjs';
import { mouse, moveTo, openCanvas, page, press, release, settle, toScreen } from './canvas.helpers.mjs';

async function addShapes(s, shapes) {
  await page(s, `for (const [type, props] of arguments[0]) d.addShape(type, props); t.design.getState().clearSelection();`, shapes);
  await settle(s);
}

/** Clicks a canvas point with the real pointer. */
async function clickCanvas(s, x, y) {
  const [sx, sy] = await toScreen(s, x, y);
  await mouse(s, [moveTo(sx, sy), press, release]);
  await settle(s);
}

/**
 * Two animation frames, without waiting for pictures: a picture reload cut short by a newer one (each typed
 * character of a barcode value, each step of a crop handle) can stay registered as pending, and then the
 * canvas helpers' settle would wait for it forever.
 */
const frames = (s) =>
  s.executeAsync(`const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`);

const panelTitle = (s) => s.execute(`return document.querySelector('[data-testid="properties-panel-title"]')?.textContent ?? null`);
const shownPanels = (s) => s.execute(`return [...document.querySelectorAll('[data-panel]')].map((el) => el.dataset.panel)`);
const node = (s, id, attr) => page(s, `const n = t.stage().findOne('#' + arguments[0]); return n ? n.getAttr(arguments[1]) : null;`, id, attr);

/** The centre of an element in window pixels. */
async function centreOf(s, css) {
  const [x, y] = await s.execute(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`,
    css,
  );
  return [Math.round(x), Math.round(y)];
}

/**
 * Presses at one window point, moves in steps to another and releases, with real X pointer events; done once
 * the page has had the end of the drag and drawn what it did with it.
 */
async function xDrag(s, from, to, steps = 10) {
  // A drag the web view started ends with the drop; one it did not start, with the pointer's release.
  const [left, top, chrome] = await s.execute(`window.__released = 0;
    for (const type of ['dragend', 'pointerup']) window.addEventListener(type, () => (window.__released += 1), { capture: true, once: true });
    return [window.screenX, window.screenY, window.outerHeight - window.innerHeight]`);
  const screen = ([x, y]) => [String(Math.round(left + x)), String(Math.round(top + chrome + y))];
  execFileSync('xdotool', ['mousemove', ...screen(from), 'mousedown', '1']);
  for (let i = 1; i <= steps; i++) {
    execFileSync('xdotool', ['mousemove', ...screen([from[0] + ((to[0] - from[0]) * i) / steps, from[1] + ((to[1] - from[1]) * i) / steps])]);
    await sleep(40);
  }
  execFileSync('xdotool', ['mouseup', '1']);
  await s.waitFor(`return window.__released > 0`);
  await settle(s);
}

test('a selection made on the canvas shows its panels; an edit redraws the shape and undoes in one step', async () => {
  await withApp('panels-edit', async (s) => {
    await openCanvas(s);
    await addShapes(s, [
      ['rectangle', { id: 'box', name: 'Box', x: 60, y: 55, width: 60, height: 40, strokeWidth: 2 }],
      ['text', { id: 'words', name: 'Words', x: 160, y: 55, width: 70, height: 20, text: 'Hello' }],
    ]);
    assert.equal(await panelTitle(s), 'Properties');
    await s.screenshot('panels-no-selection');

    await clickCanvas(s, 60, 55);
    assert.equal(await panelTitle(s), 'Box');
    assert.deepEqual(await shownPanels(s), ['Basics', 'Stroke Style', 'Corner Style']);
    await s.screenshot('panels-rectangle');

    // The corner radius slider's increase button: the drawn rectangle gets round corners.
    const depth = await page(s, `return d.history.past.length`);
    for (let i = 0; i < 3; i++) await s.click('[title="Increase Corner Radius"]');
    await settle(s);
    assert.equal(await page(s, `return d.shapes.find((x) => x.id === 'box').cornerRadius`), 3);
    assert.equal(await node(s, 'box', 'cornerRadius'), 3);

    // A typed width in millimetres reaches the canvas; the history merges the keystrokes of one field.
    await s.execute(`const f = document.querySelector('[aria-label="Width (mm)"]'); f.focus(); f.select();`);
    await s.type('[aria-label="Width (mm)"]', '25');
    await settle(s);
    const width = await page(s, `return d.shapes.find((x) => x.id === 'box').width`);
    assert.ok(Math.abs(width - 25 * 3.779528) < 1e-6, `width ${width}`);
    await s.screenshot('panels-rectangle-edited');

    // The title bar's undo takes back the width, then the corner radius, one click each.
    await s.click('[aria-label="Undo"]');
    await settle(s);
    const afterOne = await page(s, `const b = d.shapes.find((x) => x.id === 'box'); return [b.width, b.cornerRadius, d.history.past.length]`);
    assert.equal(afterOne[0], 60);
    assert.equal(afterOne[1], 3);
    await s.click('[aria-label="Undo"]');
    await settle(s);
    const afterTwo = await page(s, `const b = d.shapes.find((x) => x.id === 'box'); return [b.width, b.cornerRadius, d.history.past.length]`);
    assert.deepEqual(afterTwo, [60, 0, depth]);

    // Shift adds the text: two objects, their group's bounds, and the panels they share.
    const [tx, ty] = await toScreen(s, 160, 55);
    await s.actions([
      { type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: '\uE008' }] },
      { type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [{ type: 'pause', duration: 0 }, moveTo(tx, ty), press, release] },
    ]);
    await s.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyUp', value: '\uE008' }] }]);
    await settle(s);
    assert.equal(await panelTitle(s), '2 Objects');
    assert.deepEqual(await shownPanels(s), ['Basics', 'Stroke Style']);
    await s.screenshot('panels-two-objects');
  });
});

test('the layer list restacks shapes by drag and drop, renames and hides them', async () => {
  await withApp('panels-layers', async (s) => {
    await openCanvas(s);
    await addShapes(s, [
      ['rectangle', { id: 'a', name: 'Bottom', x: 50, y: 50, width: 60, height: 40, fill: '#fca5a5' }],
      ['circle', { id: 'b', name: 'Middle', x: 70, y: 60, width: 50, height: 50, fill: '#93c5fd' }],
      ['polygon', { id: 'c', name: 'Top', x: 90, y: 60, width: 50, height: 50, fill: '#86efac' }],
    ]);
    await s.click('[data-sidebar-button="Layers"]');
    await s.waitFor(`return document.querySelector('[data-testid="properties-panel-title"]')?.textContent === 'Layers'`);
    const rowNames = () => s.execute(`return [...document.querySelectorAll('[data-layer-row]')].map((r) => r.querySelector('input').value)`);
    assert.deepEqual(await rowNames(), ['Top', 'Middle', 'Bottom']);
    await s.screenshot('layers-before');

    // Drag the bottom row onto the top one with the real X pointer: WebDriver's pointer actions do not start
    // the web view's own drag and drop.
    const from = await centreOf(s, '[data-layer-row="a"] svg');
    const to = await centreOf(s, '[data-layer-row="c"] svg');
    await xDrag(s, from, to);
    await settle(s);
    const order = await page(s, `return d.shapes.map((x) => x.name)`);
    assert.deepEqual(order, ['Middle', 'Top', 'Bottom']);
    assert.deepEqual(await rowNames(), ['Bottom', 'Top', 'Middle']);
    assert.equal(await page(s, `return d.history.past.peek().command`), 'layerTo');
    await s.screenshot('layers-after-drag');

    // The canvas draws the moved shape on top.
    assert.deepEqual(await page(s, `return t.stage().getLayers()[0].getChildren().map((n) => n.id()).filter((id) => ['a','b','c'].includes(id))`), ['b', 'c', 'a']);

    // Rename and hide from the list; the list stays on screen for a selection made in it.
    await s.execute(`const f = document.querySelector('[data-layer-row="b"] input'); f.focus(); f.select();`);
    await s.type('[data-layer-row="b"] input', 'Disc');
    await s.click('[data-layer-row="b"] [title="Hide"]');
    await settle(s);
    assert.deepEqual(await page(s, `const b = d.shapes.find((x) => x.id === 'b'); return [b.name, b.visible]`), ['Disc', false]);
    assert.equal(await node(s, 'b', 'id'), null);
    assert.equal(await panelTitle(s), 'Layers');

    await s.click('[aria-label="Undo"]');
    await settle(s);
    assert.equal(await page(s, `return d.shapes.find((x) => x.id === 'b').visible`), true);
    await s.screenshot('layers-renamed');
  });
});

test('the quick-properties bar follows the selection and aligns it inside the margin', async () => {
  await withApp('panels-quick', async (s) => {
    await openCanvas(s);
    await page(s, `t.label.set({ labelMargin: 2 }); t.label.changed({ width: 60, height: 30, margin: 2 });`);
    await addShapes(s, [
      ['rectangle', { id: 'r', name: 'Tilted', x: 110, y: 60, width: 40, height: 20, rotation: 45, fill: '#fde68a', strokeWidth: 2 }],
      ['barcode', { id: 'code', x: 170, y: 60, width: 60, height: 40 }],
    ]);
    assert.equal(await s.execute(`return document.querySelector('[data-testid="quick-properties-bar"]')`), null);
    await clickCanvas(s, 110, 60);
    await s.waitFor(`return !!document.querySelector('[data-testid="quick-properties-bar"]')`);
    assert.equal(await s.execute(`return document.querySelector('[data-quick="type"]').textContent`), 'Rectangle');
    await s.screenshot('quick-bar-rectangle');

    await s.click('[title="Align Left"]');
    await settle(s);
    const left = await page(s, `const r = d.shapes.find((x) => x.id === 'r'); const h = (r.width * Math.SQRT1_2 + r.height * Math.SQRT1_2) / 2; return r.x - h;`);
    assert.ok(Math.abs(left - 2 * 3.779528) < 1e-6, `left edge ${left}`);
    await s.screenshot('quick-bar-aligned');

    await page(s, `d.clearSelection(); d.selectShape('code');`);
    await settle(s);
    assert.equal(await s.execute(`return document.querySelector('[aria-label="Value"]').placeholder`), 'Barcode Value');
    await s.execute(`const f = document.querySelector('[aria-label="Value"]'); f.focus(); f.select();`);
    await s.type('[aria-label="Value"]', 'ABC-42');
    // The barcode takes the typed value once typing pauses.
    await s.waitFor(`return window.__quorixTest.design.getState().shapes.find((x) => x.id === 'code').text === 'ABC-42'`);
    await s.screenshot('quick-bar-barcode');
  });
});

test('a picture is cropped by dragging its handles in the side panel, undone in one step', async () => {
  await withApp('panels-crop', async (s) => {
    await openCanvas(s);
    const src = await s.execute(`const c = document.createElement('canvas'); c.width = 120; c.height = 80; const g = c.getContext('2d');
      g.fillStyle = '#60a5fa'; g.fillRect(0, 0, 120, 80); g.fillStyle = '#f97316'; g.beginPath(); g.arc(60, 40, 30, 0, 7); g.fill();
      return c.toDataURL();`);
    await addShapes(s, [['image', { id: 'pic', x: 110, y: 55, width: 90, height: 60, src, originalWidth: 120, originalHeight: 80, cropRight: 120, cropBottom: 80 }]]);
    await clickCanvas(s, 110, 55);
    assert.deepEqual(await shownPanels(s), ['Basics', 'Image Style']);
    await s.click('[data-panel="Image Style"] input[type="checkbox"]');
    await s.waitFor(`return !!document.querySelector('[aria-label="Crop Left"]')`);
    await frames(s);
    const depth = await page(s, `return d.history.past.length`);

    // The left handle sits on the picture's left edge; only the round handles take the pointer.
    const [x0, y0, w] = await s.execute(`const img = document.querySelector('[data-panel="Image Style"] img').getBoundingClientRect();
      return [img.left, img.top + img.height / 2, img.width];`);
    const start = [Math.round(x0), Math.round(y0)];
    const end = [Math.round(x0 + w / 4), Math.round(y0)];
    await mouse(s, [moveTo(...start), press, moveTo(start[0] + 5, start[1], 50), moveTo(end[0] - 5, end[1], 100), moveTo(...end, 50), release]);
    await frames(s);
    const cropped = await page(s, `const p = d.shapes.find((x) => x.id === 'pic'); return { left: p.cropLeft, width: p.width, x: p.x };`);
    assert.ok(cropped.left > 20 && cropped.left < 40, `crop left ${cropped.left}`);
    assert.ok(Math.abs(cropped.width - (90 * (120 - cropped.left)) / 120) < 1e-6, `width ${cropped.width}`);
    assert.equal(cropped.x, 110);
    await s.screenshot('panels-image-cropped');

    await s.click('[aria-label="Undo"]');
    await frames(s);
    const back = await page(s, `const p = d.shapes.find((x) => x.id === 'pic'); return [p.cropLeft, p.width, d.history.past.length];`);
    assert.deepEqual(back, [0, 90, depth]);
  });
});
