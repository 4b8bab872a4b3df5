// The design canvas in the real application: shapes of every outline and text type, dragging with snapping,
// the transformer, in-place text editing with undo, wheel zoom, inch rulers and pictures of the label.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { OUT, sleep, withApp } from '../wd.mjs';
import { ESCAPE, keys, mouse, moveTo, onPicture, openCanvas, page, path, pngSize, press, release, settle, toScreen, wheel } from './canvas.helpers.mjs';

const MM = 3.779528;

const STAR = (() => {
  const p = [];
  for (let i = 0; i < 10; i++) {
    const r = i % 2 === 0 ? 20 : 8;
    const a = (i * Math.PI) / 5;
    p.push(20 + r * Math.sin(a), 20 - r * Math.cos(a));
  }
  return p;
})();

/** One shape of every type this canvas draws, laid out over a 60 x 30 mm label. */
const EVERY_SHAPE = [
  ['line', { id: 'line', x: 38, y: 100, width: 60, strokeWidth: 2, hasArrow: true, arrowSize: 8 }],
  ['geometry', { id: 'star', x: 30, y: 30, width: 36, height: 36, points: STAR, fill: '#fde047', strokeWidth: 1.5 }],
  ['rectangle', { id: 'rect', x: 82, y: 30, width: 44, height: 30, cornerRadius: 6, strokeWidth: 2, hasStrokeDash: true, strokeDash: [4, 3] }],
  ['circle', { id: 'circle', x: 130, y: 30, width: 36, height: 36, fill: '#93c5fd', strokeWidth: 2 }],
  ['polygon', { id: 'hexagon', x: 176, y: 30, width: 36, height: 36, sides: 6, strokeWidth: 2 }],
  ['text', { id: 'text', x: 95, y: 76, width: 90, height: 20, text: 'Quorix label', fontFamily: 'Oswald', fontSize: 16, bold: true }],
  ['path-text', { id: 'ring', x: 200, y: 84, width: 48, height: 48, text: 'ROUND AND ROUND', fontSize: 7 }],
  ['path-text', { id: 'wave', x: 140, y: 92, width: 70, height: 26, text: 'on a wave', fontSize: 7, pathStyle: 'wave', pathStyleWaveCycles: 1, horizontalAlign: 'left' }],
];

async function addShapes(s, shapes) {
  await page(s, `for (const [type, props] of arguments[0]) d.addShape(type, props); t.design.getState().clearSelection();`, shapes);
  await settle(s);
}

/** Counts pixels of a PNG data URL that are strongly blue (the margin guide, label border and handles). */
async function bluePixels(s, dataUrl) {
  const n = await onPicture(
    s,
    dataUrl,
    `const px = g.getImageData(0, 0, w, h).data;
     let n = 0; for (let i = 0; i < px.length; i += 4) if (px[i + 3] > 0 && px[i + 2] - px[i] > 100 && px[i + 2] - px[i + 1] > 60) n++;
     return n;`,
  );
  return n ?? -1;
}

test('shapes of every type on a 60 x 30 mm label, rulers in inches, and a 300 dpi picture without editing aids', async () => {
  await withApp('canvas-shapes', async (s) => {
    await openCanvas(s);
    await page(s, `t.label.set({ labelMargin: 2 }); t.label.changed({ width: 60, height: 30, margin: 2 });`);
    await addShapes(s, EVERY_SHAPE);
    const drawn = await page(s, `const layer = t.stage().getLayers()[0];
      return { size: d.canvasSizePixels, nodes: d.shapes.map((shape) => layer.getChildren().filter((n) => n.id() === shape.id).length) };`);
    assert.deepEqual(drawn.size, { width: 60 * MM, height: 30 * MM });
    assert.deepEqual(drawn.nodes, EVERY_SHAPE.map(() => 1), 'one top node per shape, carrying its id');
    await s.screenshot('canvas-shapes');

    // Degenerate geometry draws nothing wrong: no node anywhere carries a number that is not finite.
    await addShapes(s, [
      ['path-text', { id: 'tiny-ring', x: 10, y: 10, width: 12, height: 12, fontSize: 12, strokeWidth: 0, pathOffset: 40 }],
      ['path-text', { id: 'flat-wave', x: 10, y: 10, width: 12, height: 12, fontSize: 12, pathStyle: 'wave' }],
      ['rectangle', { id: 'all-stroke', x: 10, y: 10, width: 5, height: 5, strokeWidth: 30 }],
      ['geometry', { id: 'no-points', x: 10, y: 10, points: [] }],
      ['polygon', { id: 'no-sides', x: 10, y: 10, sides: 0 }],
      ['line', { id: 'dot', x: 10, y: 10, width: 2.01, strokeWidth: 5, hasArrow: true, arrowSize: 30 }],
    ]);
    const bad = await page(s, `const bad = [];
      for (const node of t.stage().getLayers()[0].find(() => true)) for (const [key, value] of Object.entries(node.attrs)) {
        const values = Array.isArray(value) ? value : [value];
        if (values.some((v) => (typeof v === 'number' && !Number.isFinite(v)) || (typeof v === 'string' && /NaN|Infinity/.test(v)))) bad.push(node.getClassName() + '.' + key);
      }
      return bad;`);
    assert.deepEqual(bad, []);
    await page(s, `d.deleteShapes(['tiny-ring', 'flat-wave', 'all-stroke', 'no-points', 'no-sides', 'dot']);`);

    await page(s, `t.ui.getState().setRulerUnit('in');`);
    await settle(s);
    const labels = await page(s, `return t.stage().getLayers()[0].getChildren().filter((n) => n.id() === 'ruler-h-label').map((n) => n.text());`);
    assert.deepEqual(labels, ['0', '1/2', '1', '1 1/2', '2 in']);
    await s.screenshot('canvas-rulers-inches');

    // With a path text selected (its curve shows), zoomed, panned and with rulers and grid on ...
    await page(s, `d.selectShape('ring'); d.setCanvasScale(4.5); t.stage().position({ x: -120, y: 35 });`);
    await settle(s);
    const before = await page(s, `const st = t.stage(); return { scale: st.scaleX(), x: st.x(), y: st.y() };`);
    const busy = await s.executeAsync(`const done = arguments[0];
      window.__quorixTest.renderLabelImage({ dpi: 300, background: 'white' }).then(done, (e) => done('failed: ' + e));`);
    const after = await page(s, `const st = t.stage(); const tr = st.findOne('Transformer');
      return { scale: st.scaleX(), x: st.x(), y: st.y(), handles: tr.nodes().map((n) => n.id()), rulers: !!st.findOne('#ruler-h-baseline') };`);
    assert.deepEqual({ ...after, handles: undefined, rulers: undefined }, { ...before, handles: undefined, rulers: undefined });
    assert.deepEqual(after.handles, ['ring']);
    assert.equal(after.rulers, true);
    await s.screenshot('canvas-after-render');

    // ... the picture is the one made with nothing selected, no rulers or grid, at zoom 1.
    await page(s, `d.clearSelection(); d.setCanvasScale(1); const ui = t.ui.getState(); ui.toggleGrid(); ui.toggleRuler();`);
    await settle(s);
    const quiet = await s.executeAsync(`const done = arguments[0];
      window.__quorixTest.renderLabelImage({ dpi: 300, background: 'white' }).then(done, (e) => done('failed: ' + e));`);
    assert.ok(busy.startsWith('data:image/png;base64,'), busy.slice(0, 60));
    assert.equal(busy, quiet, 'selection, zoom, pan, rulers and grid leave the picture unchanged');
    const png = pngSize(busy);
    assert.deepEqual([png.width, png.height], [709, 354], 'round(60 / 25.4 x 300) x round(30 / 25.4 x 300)');
    assert.equal(await bluePixels(s, busy), 0, 'no margin guide, label border or handles');
    writeFileSync(join(OUT, 'canvas-label-300dpi.png'), png.bytes);

    const thumb = await s.executeAsync(`const done = arguments[0]; const t = window.__quorixTest;
      t.renderLabelImage({ pixelRatio: 200 / t.design.getState().canvasSizePixels.width, minimumArea: true }).then(done, (e) => done('failed: ' + e));`);
    assert.deepEqual([pngSize(thumb).width, pngSize(thumb).height], [200, 100]);
  });
});

/**
 * 500 small shapes in a grid right of x 70 on a 100 x 150 mm label, and a larger one, "mover", at a height
 * where none of the grid's rows is within snapping reach of its edges or centre.
 */
function crowd() {
  const kinds = ['rectangle', 'circle', 'polygon', 'line', 'text', 'path-text'];
  const shapes = [];
  for (let i = 0; i < 500; i++) {
    const type = kinds[i % kinds.length];
    shapes.push({ ...{ rectangle: {}, circle: { fill: '#93c5fd' }, polygon: { sides: 6 }, line: {}, text: { text: `T${i}`, fontSize: 6 }, 'path-text': { text: 'RING', fontSize: 4 } }[type],
      id: `c${i}`, type, name: `${type} ${i}`, x: 78 + (i % 20) * 14.5, y: 12 + Math.floor(i / 20) * 22, width: 12, height: 12, rotation: 0, visible: true, locked: false });
  }
  shapes.push({ id: 'mover', type: 'rectangle', name: 'mover', x: 150, y: 303, width: 40, height: 30, rotation: 0, visible: true, locked: false, fill: '#fca5a5' });
  return shapes;
}

/**
 * Pixels of the canvas on screen that differ from a full redraw of its layer, on the next frame: what a
 * drag shows, drawn in parts from pictures, must be the whole picture.
 */
function differsFromFullRedraw(s) {
  return s.executeAsync(`const done = arguments[0]; requestAnimationFrame(() => {
    const layer = window.__quorixTest.stage().getLayers()[0]; const shown = layer.getCanvas()._canvas;
    const full = layer.toCanvas({ x: 0, y: 0, width: shown.width, height: shown.height, pixelRatio: 1 });
    const a = shown.getContext('2d').getImageData(0, 0, shown.width, shown.height).data;
    const b = full.getContext('2d').getImageData(0, 0, shown.width, shown.height).data;
    let differ = 0; for (let i = 0; i < a.length; i += 4) if (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]) + Math.abs(a[i + 3] - b[i + 3]) > 8) differ++;
    done(differ); });`);
}

const redGuides = `return t.stage().getLayers()[0].find((n) => n.getClassName() === 'Line' && n.stroke() === '#ef4444').map((n) => n.points());`;

test('a drag snaps to the margin and shows its red guide; releasing leaves one undo step, also among 500 shapes', async () => {
  await withApp('canvas-drag', async (s) => {
    await openCanvas(s);
    await page(s, `t.label.set({ labelMargin: 3 }); t.label.changed({ width: 60, height: 30, margin: 3 });`);
    await addShapes(s, [
      ['circle', { id: 'under', x: 25, y: 60, width: 16, height: 16, fill: '#fca5a5' }],
      ['rectangle', { id: 'box', x: 60, y: 50, width: 40, height: 30, strokeWidth: 2, fill: '#bbf7d0' }],
      ['text', { id: 'over', x: 36, y: 47, width: 40, height: 10, text: 'on top', fontSize: 8 }],
    ]);
    const margin = 3 * MM;
    const scale = await page(s, `return t.stage().scaleX();`);
    const from = await toScreen(s, 60, 50);
    // The raw centre ends 1.2 canvas px right of where the left edge meets the margin line.
    const to = [from[0] - Math.round((60 - (margin + 20 + 1.2)) * scale), from[1]];
    await mouse(s, [moveTo(...from), press, ...path(from, to, 12)]);
    // The guides follow the drag on the next frame; in the full editor a frame can take longer than a fixed wait.
    await settle(s);
    const during = await page(s, `const layer = t.stage().getLayers()[0];
      return { x: d.shapes.find((x) => x.id === 'box').x, guides: layer.find((n) => n.getClassName() === 'Line' && n.stroke() === '#ef4444').map((n) => n.points()) };`);
    await s.screenshot('canvas-drag-snapped-to-margin');
    // While dragging, the still shapes come from pictures made at the start, and each frame draws only what
    // changed; the screen must show what a full redraw shows, the text above the dragged box and the circle
    // below it included.
    assert.equal(await differsFromFullRedraw(s), 0, 'the drag shows the same picture as a full redraw');
    // A still node that takes another place in the drawing order meanwhile (under the label's background,
    // where it no longer shows) is drawn in its new place on the next frame, not from the picture made before.
    const overZ = await page(s, `const n = t.stage().findOne('#over'); const z = n.zIndex(); n.moveToBottom(); return z;`);
    await settle(s);
    assert.equal(await differsFromFullRedraw(s), 0, 'a still node moved in the drawing order: the same picture as a full redraw');
    await page(s, `t.stage().findOne('#over').zIndex(arguments[0]);`, overZ);
    await settle(s);
    assert.equal(await differsFromFullRedraw(s), 0, 'and moved back: the same picture as a full redraw');
    assert.ok(Math.abs(during.x - (margin + 20)) < 1e-6, `held at the margin: ${during.x}`);
    const marginGuide = during.guides.find(([x1, , x2]) => x1 === x2 && Math.abs(x1 - margin) < 1e-6);
    assert.ok(marginGuide, `a vertical guide on the margin line among ${JSON.stringify(during.guides)}`);
    // Away from the margin the guide goes, and the frame that takes it away leaves nothing of it behind.
    const away = [to[0] + Math.round(15 * scale), to[1]];
    await mouse(s, path(to, away, 4));
    await settle(s);
    assert.equal((await page(s, redGuides)).filter(([x1, , x2]) => x1 === x2 && Math.abs(x1 - margin) < 1e-6).length, 0, 'no guide on the margin line');
    assert.equal(await differsFromFullRedraw(s), 0, 'away from the margin: the same picture as a full redraw');
    await mouse(s, path(away, to, 4));
    await settle(s);

    await mouse(s, [release]);
    await settle(s);
    const done = await page(s, `const box = d.shapes.find((x) => x.id === 'box'); return { x: box.x, y: box.y, past: d.history.past.length,
      guides: t.stage().getLayers()[0].find((n) => n.getClassName() === 'Line' && n.stroke() === '#ef4444').length };`);
    assert.ok(Math.abs(done.x - (margin + 20)) < 1e-6);
    assert.equal(done.y, 50);
    assert.equal(done.guides, 0, 'the guide goes with the drag');
    assert.equal(done.past, 4, 'three adds and one merged move');
    await page(s, `d.history.undo();`);
    assert.equal(await page(s, `return t.design.getState().shapes.find((x) => x.id === 'box').x;`), 60);

    // A group: a press on the box, a Shift press on the circle, then a drag from the box moves both alike.
    await settle(s);
    const at = (id) => page(s, `const sh = d.shapes.find((x) => x.id === arguments[0]); return { x: sh.x, y: sh.y };`, id);
    const [box0, under0, over0] = [await at('box'), await at('under'), await at('over')];
    const boxAt = await toScreen(s, box0.x + 10, box0.y);
    const underAt = await toScreen(s, under0.x, under0.y + 4);
    await mouse(s, [moveTo(...boxAt), press, release]);
    await s.actions([
      { type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: '\uE008' }] },
      { type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [moveTo(...underAt), press, release] },
    ]);
    await s.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyUp', value: '\uE008' }] }]);
    assert.deepEqual(await page(s, `return d.selectedShapes;`), ['box', 'under']);
    const groupTo = [boxAt[0] + Math.round(40 * scale), boxAt[1] + Math.round(10 * scale)];
    await mouse(s, [moveTo(...boxAt), press, ...path(boxAt, groupTo, 10)]);
    await settle(s);
    assert.equal(await differsFromFullRedraw(s), 0, 'a group dragged: the same picture as a full redraw');
    await mouse(s, [release]);
    await settle(s);
    const [box1, under1, over1] = [await at('box'), await at('under'), await at('over')];
    assert.ok(box1.x - box0.x > 30, 'the group moved');
    assert.ok(Math.abs(box1.x - box0.x - (under1.x - under0.x)) < 1e-9 && Math.abs(box1.y - box0.y - (under1.y - under0.y)) < 1e-9);
    assert.deepEqual(over1, over0, 'an unselected shape stays');
    await s.screenshot('canvas-drag-group');

    // Among 500 shapes: the store follows the drag frame by frame, the shape snaps to the margin, the drag is
    // one undo step, and a press where it was dropped finds it there.
    await page(s, `t.label.set({ labelWidth: 100, labelHeight: 150, labelMargin: 3 }); t.label.changed({ width: 100, height: 150, margin: 3 });
      d.loadDesign(arguments[0]);`, crowd());
    await settle(s);
    await page(s, `d.updateShapes([{ id: 'c0', props: { fill: '#ff0000' } }]); d.updateShapes([{ id: 'c1', props: { fill: '#00ff00' } }]); d.selectShape('mover');`);
    await settle(s);
    const crowdScale = await page(s, `return t.stage().scaleX();`);
    const moverAt = await toScreen(s, 150, 303);
    // The left edge ends 1.2 canvas px right of the margin line: within reach of it, and of nothing else.
    const dropAt = [moverAt[0] - Math.round((150 - (margin + 20 + 1.2)) * crowdScale), moverAt[1]];
    await mouse(s, [moveTo(...moverAt), press, ...path(moverAt, dropAt, 20)]);
    await settle(s);
    const crowdDuring = await page(s, `return { x: d.shapes.find((x) => x.id === 'mover').x, guides: (() => { ${redGuides} })() };`);
    await s.screenshot('canvas-drag-among-500');
    assert.equal(await differsFromFullRedraw(s), 0, 'among 500 shapes: the same picture as a full redraw');
    assert.ok(Math.abs(crowdDuring.x - (margin + 20)) < 1e-6, `held at the margin among 500 shapes: ${crowdDuring.x}`);
    assert.deepEqual(crowdDuring.guides.filter(([x1, , x2]) => x1 === x2).map(([x]) => x), [margin], 'one vertical guide, on the margin line');
    await mouse(s, [release]);
    await settle(s);
    const dropped = await page(s, `const m = d.shapes.find((x) => x.id === 'mover'); return { x: m.x, y: m.y, past: d.history.past.length, guides: (() => { ${redGuides} })().length };`);
    assert.ok(Math.abs(dropped.x - (margin + 20)) < 1e-6 && dropped.y === 303, JSON.stringify(dropped));
    assert.equal(dropped.past, 3, 'two edits before it and the drag as one step');
    assert.equal(dropped.guides, 0);
    await page(s, `d.clearSelection();`);
    await settle(s);
    const pressAt = await toScreen(s, margin + 20, 303);
    await mouse(s, [moveTo(...pressAt), press, release]);
    assert.deepEqual(await page(s, `return d.selectedShapes;`), ['mover'], 'a press where the shape was dropped selects it');
    await page(s, `d.history.undo();`);
    const undone = await page(s, `const by = (id) => d.shapes.find((x) => x.id === id); return [by('mover').x, by('mover').y, by('c1').fill, d.history.past.length];`);
    assert.deepEqual(undone, [150, 303, '#00ff00', 2], 'one undo takes the whole drag back, and only the drag');
    await settle(s);
    const node = await page(s, `const n = t.stage().findOne('#mover'); return [n.x(), n.y()];`);
    assert.deepEqual(node, [150, 303], 'and the shape is drawn back where it was');
  });
});

test('the transformer resizes by a corner keeping the ratio, and rotates with a snap to 45 degrees', async () => {
  await withApp('canvas-transform', async (s) => {
    await openCanvas(s);
    await addShapes(s, [['rectangle', { id: 'box', x: 100, y: 56, width: 60, height: 30, strokeWidth: 2, fill: '#fecaca' }]]);
    const scale = await page(s, `return t.stage().scaleX();`);
    const centre = await toScreen(s, 100, 56);
    await mouse(s, [moveTo(...centre), press, release]);
    await settle(s);
    assert.deepEqual(await page(s, `return t.stage().findOne('Transformer').nodes().map((n) => n.id());`), ['box']);

    const corner = await toScreen(s, 130, 71);
    const dragTo = [corner[0] + Math.round(20 * scale), corner[1] + Math.round(10 * scale)];
    await mouse(s, [moveTo(...corner), press, ...path(corner, dragTo, 10), release]);
    await settle(s);
    const resized = await page(s, `const n = t.stage().findOne('#box'); return { ...d.shapes[0], sx: n.scaleX(), sy: n.scaleY() };`);
    assert.ok(Math.abs(resized.width - 80) < 1.5 && Math.abs(resized.height - 40) < 1, `${resized.width} x ${resized.height}`);
    assert.ok(Math.abs(resized.width / resized.height - 2) < 0.02, 'the corner keeps the ratio');
    assert.deepEqual([resized.sx, resized.sy], [1, 1], 'the scale is folded into the size');
    // The box kept its top-left corner.
    assert.ok(Math.abs(resized.x - resized.width / 2 - 70) < 0.5 && Math.abs(resized.y - resized.height / 2 - 41) < 0.5);
    await s.screenshot('canvas-transform-resized');

    const c = await toScreen(s, resized.x, resized.y);
    const radius = (resized.height / 2) * scale + 25;
    const handle = [c[0], c[1] - radius];
    const angle = (47 * Math.PI) / 180;
    const turned = [c[0] + radius * Math.sin(angle), c[1] - radius * Math.cos(angle)];
    const arc = Array.from({ length: 8 }, (_, i) => {
      const a = (angle * (i + 1)) / 8;
      return moveTo(c[0] + radius * Math.sin(a), c[1] - radius * Math.cos(a), 16);
    });
    await mouse(s, [moveTo(...handle), press, ...arc, moveTo(...turned, 16), release]);
    await settle(s);
    const rotated = await page(s, `return d.shapes[0];`);
    assert.ok(Math.abs(rotated.rotation - 45) < 1e-9, `a turn to 47 degrees snaps to 45: ${rotated.rotation}`);
    assert.ok(Math.abs(rotated.x - resized.x) < 0.01 && Math.abs(rotated.width - resized.width) < 0.01, 'turned about its centre');
    await s.screenshot('canvas-transform-rotated');
    // The resize and the turn are two undo steps.
    await page(s, `d.history.undo();`);
    assert.ok(Math.abs(await page(s, `return t.design.getState().shapes[0].rotation;`)) < 1e-9);
  });
});

test('a text edited in place is one undo step, undone and redone; the wheel zooms in and out about the pointer', async () => {
  await withApp('canvas-text', async (s) => {
    await openCanvas(s);
    await addShapes(s, [['text', { id: 'note', x: 113, y: 56, width: 60, height: 20, text: 'Hello', fontFamily: 'Oswald', fontSize: 14 }]]);
    const at = await toScreen(s, 113, 56);
    // Selected alone, the text's box is fitted to its text (without an undo step) before editing begins.
    await mouse(s, [moveTo(...at), press, release]);
    await sleep(50);
    await settle(s);
    const before = await page(s, `return { ...d.shapes[0], past: d.history.past.length };`);
    assert.ok(before.width < 60 && before.past === 1, 'fitted, and the fit is no undo step');
    const fitted = await toScreen(s, before.x, before.y);
    await mouse(s, [moveTo(...fitted), press, release, press, release]);
    await s.waitFor(`return document.activeElement && document.activeElement.tagName === 'TEXTAREA'`);
    await keys(s, 'Quorix ');
    await s.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: '\uE007' }, { type: 'keyUp', value: '\uE007' }] }]);
    await keys(s, 'label');
    await s.screenshot('canvas-text-editing');
    await keys(s, ESCAPE);
    await settle(s);
    const edited = await page(s, `return { ...d.shapes[0], past: d.history.past.length, editor: !!document.querySelector('textarea') };`);
    assert.equal(edited.text, 'Quorix \nlabel');
    assert.equal(edited.editor, false);
    assert.equal(edited.past, before.past + 1, 'one undo step');
    assert.ok(edited.height > before.height * 1.5, 'the box grew to two lines');
    assert.ok(Math.abs(edited.y - edited.height / 2 - (before.y - before.height / 2)) < 1e-6, 'keeping its top');
    await s.screenshot('canvas-text-edited');

    await page(s, `d.history.undo();`);
    await settle(s);
    const undone = await page(s, `return d.shapes[0];`);
    assert.equal(undone.text, 'Hello');
    assert.deepEqual([undone.x, undone.y, undone.width, undone.height], [before.x, before.y, before.width, before.height]);
    await s.screenshot('canvas-text-undone');
    await page(s, `d.history.redo();`);
    await settle(s);
    const redone = await page(s, `return d.shapes[0];`);
    assert.equal(redone.text, 'Quorix \nlabel');
    await s.screenshot('canvas-text-redone');

    // Stage positions are within the canvas area, which the editor places right of the side panel.
    const view = () =>
      page(s, `const st = t.stage(); const r = st.container().getBoundingClientRect();
        return { scale: d.canvasScale, x: r.left + st.x(), y: r.top + st.y() };`);
    const start = await view();
    const pointer = await toScreen(s, 40, 30);
    const under = (v) => [(pointer[0] - v.x) / v.scale, (pointer[1] - v.y) / v.scale];
    await wheel(s, pointer, -100);
    await wheel(s, pointer, -100);
    await settle(s);
    const zoomedIn = await view();
    assert.equal(zoomedIn.scale, start.scale + 0.5);
    assert.deepEqual(under(zoomedIn).map((v) => v.toFixed(6)), under(start).map((v) => v.toFixed(6)));
    await s.screenshot('canvas-zoom-in');
    for (let i = 0; i < 6; i++) await wheel(s, pointer, 120);
    await settle(s);
    const zoomedOut = await view();
    assert.equal(zoomedOut.scale, start.scale - 1);
    assert.deepEqual(under(zoomedOut).map((v) => v.toFixed(6)), under(start).map((v) => v.toFixed(6)));
    await s.screenshot('canvas-zoom-out');
  });
});

// Each change below is drawn only where it touched the canvas; after it, the canvas shows what drawing the
// whole layer shows, and the hit graph, brought up to date by the next hit test, finds every shape where it
// now is. Smoothed edges may come out some levels apart (up to 40 of 255 where a drawn part meets the rest); a
// shape missing or left behind differs by far more.
test('a change draws the canvas again only where it touched it, and the canvas and its hit graph stay right', async () => {
  await withApp('canvas-partial-drawing', async (s) => {
    await openCanvas(s);
    const crowd = Array.from({ length: 300 }, (_, i) => [['rectangle', 'circle', 'text', 'line', 'polygon'][i % 5], {
      id: `c${i}`, x: 8 + (i % 30) * 7.2, y: 8 + Math.floor(i / 30) * 10, width: 9, height: 7, text: `c${i}`, fontSize: 5, strokeWidth: 1,
      fill: i % 2 ? '#93c5fd' : '#fde047',
    }]);
    await addShapes(s, [...EVERY_SHAPE, ...crowd]);
    const steps = [
      ['a move', `d.updateShapes([{ id: 'star', props: { x: 60, y: 70 } }]);`],
      ['a colour', `d.updateShapes([{ id: 'circle', props: { fill: '#ef4444', stroke: '#111827' } }]);`],
      ['a longer text', `d.updateShapes([{ id: 'text', props: { text: 'Quorix label printed', fontSize: 18 } }]);`],
      ['a turn', `d.updateShapes([{ id: 'hexagon', props: { rotation: 30 } }]);`],
      ['a selection', `d.selectShape('rect', false);`],
      ['a move of the selected shape', `d.updateShapes([{ id: 'rect', props: { x: 120, y: 60 } }]);`],
      ['another selection', `d.selectShape('c31', false);`],
      ['a shape hidden', `d.updateShapes([{ id: 'c40', props: { visible: false } }]);`],
      ['the selection cleared', `d.clearSelection();`],
      // Shapes that come, go or change places may also have the whole layer drawn; it must come out right.
      ['a shape deleted', `d.deleteShapes(['c41']);`, 'either'],
      ['a shape added', `d.addShape('rectangle', { id: 'late', x: 150, y: 40, width: 20, height: 12, fill: '#10b981' });`, 'either'],
      ['a shape brought up', `d.moveShapesUpLayer(['c32']);`, 'either'],
      ['an undo', `d.history.undo();`, 'either'],
    ];
    for (const [what, change, drawing = 'partly'] of steps) {
      const seen = await s.executeAsync(`const [change, done] = arguments; (async () => {
        const t = window.__quorixTest; const d = t.design.getState(); const drawing = t.layerDrawing();
        const layer = t.stage().getLayers()[0];
        const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        await frame();
        const before = { ...drawing.counts };
        new Function('t', 'd', change)(t, d);
        await frame(); await frame();
        const drawn = { full: drawing.counts.full - before.full, partial: drawing.counts.partial - before.partial };
        const read = (c) => c.getContext()._context.getImageData(0, 0, c.width, c.height).data;
        const partly = read(layer.getCanvas());
        // The hit graph as the next hit test leaves it, against the whole of it drawn afresh.
        layer.getIntersection({ x: 1, y: 1 });
        const hitPartly = read(layer.getHitCanvas());
        layer.draw();
        const whole = read(layer.getCanvas());
        layer.getIntersection({ x: 1, y: 1 });
        const hitWhole = read(layer.getHitCanvas());
        let off = 0, worst = 0;
        for (let i = 0; i < whole.length; i++) { const d = Math.abs(whole[i] - partly[i]); if (d > 40) off++; worst = Math.max(worst, d); }
        // A pixel inside a shape's hit region names the shape by its colour. Where smoothed edges of two
        // regions meet, the mixed colour names none, and the hit test resolves it by its neighbours. A pixel
        // that names another shape, or no region where there is one, is a fault.
        const shapeOf = new Map();
        for (const n of layer.find(() => true)) if (n.colorKey) shapeOf.set(n.colorKey, n);
        const named = (px, i) => {
          if (px[i + 3] < 128) return 'none';
          const key = '#' + [px[i], px[i + 1], px[i + 2]].map((v) => v.toString(16).padStart(2, '0')).join('');
          return shapeOf.get(key) ?? 'mixed';
        };
        let hitOff = 0;
        for (let i = 0; i < hitWhole.length; i += 4) {
          const a = named(hitWhole, i), b = named(hitPartly, i);
          if (a !== b && a !== 'mixed' && b !== 'mixed') hitOff++;
        }
        done({ drawn, off, worst, hitOff });
      })();`, change);
      assert.equal(seen.off, 0, `${what}: ${seen.off} channels differ from drawing the whole layer (worst ${seen.worst})`);
      assert.equal(seen.hitOff, 0, `${what}: ${seen.hitOff} pixels of the hit graph name another shape`);
      if (drawing === 'partly') assert.ok(seen.drawn.partial >= 1 && seen.drawn.full === 0, `${what}: drawn ${JSON.stringify(seen.drawn)}`);
    }
    // The real pointer finds the topmost shape where it has just been moved, and no longer where it was.
    await page(s, `d.clearSelection(); d.updateShapes([{ id: 'late', props: { x: 205, y: 104 } }]);`);
    await settle(s);
    const pressAt = async (x, y) => {
      await mouse(s, [moveTo(...(await toScreen(s, x, y))), press, release]);
      await settle(s);
      return page(s, `return t.design.getState().selectedShapes;`);
    };
    assert.deepEqual(await pressAt(205, 104), ['late']);
    const below = await pressAt(150, 40);
    assert.ok(below.length === 1 && below[0] !== 'late', `where it was, the shape below is pressed: ${below}`);
    await s.screenshot('canvas-partial-drawing');
  });
});
