// The in-place text editor with real X keys and pointer: a path text, and a text that does not wrap, near
// the right edge of the canvas, edited in place until their text runs past the canvas. Nothing outside
// the canvas moves: the window does not scroll, no scroll bar appears, no part of the page scrolls, the
// sidebar and the title stay where they are, and the editor lies inside the canvas area.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { withApp } from '../wd.mjs';
import { openCanvas, page, settle, toScreen } from './canvas.helpers.mjs';
import { doubleClick, xPointer } from './typing.helpers.mjs';

const SHAPES = {
  'path text': { id: 'seal', type: 'path-text', text: 'FRESH FROM THE BAKERY', x: 190, y: 60, width: 70, height: 70, fontSize: 10, fontFamily: 'Arial' },
  'text that does not wrap': { id: 'note', type: 'text', text: 'Deliver to', x: 190, y: 30, width: 60, height: 14, fontSize: 12, fontFamily: 'Arial', wrap: 'none' },
};
const TYPED = ' AND FROM THE MILL DOWN THE ROAD, EVERY MORNING';

/** Where the page stands: the window's scroll, its scroll bars, every element scrolled, the frame's places. */
const pageState = (s) =>
  s.execute(`const root = document.scrollingElement;
    const scrolled = [...document.querySelectorAll('*')].filter((el) => !el.closest('textarea') && (el.scrollLeft !== 0 || el.scrollTop !== 0))
      .map((el) => el.tagName + '.' + el.className + ' ' + el.scrollLeft + ',' + el.scrollTop);
    const at = (css) => { const r = document.querySelector(css).getBoundingClientRect(); return [r.left, r.top]; };
    return {
      window: [window.scrollX, window.scrollY, root.scrollLeft, root.scrollTop],
      horizontalBar: root.scrollWidth > root.clientWidth || document.body.scrollWidth > document.body.clientWidth,
      verticalBar: root.scrollHeight > root.clientHeight,
      scrolled,
      sidebar: at('.app-sidebar'),
      title: at('.app-header'),
      canvas: at('.canvas-stage-area'),
    };`);

/** The editor's box and the canvas area's, in window pixels. */
const editorBox = (s) =>
  s.execute(`const box = (el) => { const r = el.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
    const area = box(document.querySelector('.canvas-stage-area'));
    const shown = document.querySelector('textarea');
    // What of the editor shows: its box cut by whatever clips it.
    let clip = box(shown);
    for (let el = shown.parentElement; el; el = el.parentElement) {
      if (getComputedStyle(el).overflow === 'visible') continue;
      const r = box(el);
      clip = { left: Math.max(clip.left, r.left), top: Math.max(clip.top, r.top), right: Math.min(clip.right, r.right), bottom: Math.min(clip.bottom, r.bottom) };
    }
    return { area, clip, value: shown.value, focused: document.activeElement === shown };`);

test('editing a path text or a text in place never moves the window, and the editor stays in the canvas', { timeout: 300000 }, async () => {
  await withApp('in-place-editor', async (s) => {
    await openCanvas(s);
    const pointer = await xPointer(s);
    const before = await pageState(s);
    assert.deepEqual(before.window, [0, 0, 0, 0]);
    assert.equal(before.horizontalBar, false);
    for (const [name, shape] of Object.entries(SHAPES)) {
      await page(s, `d.loadDesign([arguments[0]]);`, shape);
      await settle(s);
      const loaded = await page(s, `return d.shapes[0]`);
      // A path text is hit on its letters, which run along the top of its circle.
      const at = await toScreen(s, loaded.x, loaded.y - (shape.type === 'path-text' ? loaded.height / 2 - 6 : 0));
      await doubleClick(s, pointer, at);
      execFileSync('xdotool', ['key', 'End']);
      execFileSync('xdotool', ['type', '--delay', '30', TYPED]);
      await s.waitFor(`return document.querySelector('textarea')?.value.endsWith(arguments[0])`, { args: [TYPED] });
      await settle(s);
      const during = await pageState(s);
      const editor = await editorBox(s);
      await s.screenshot(`in-place-editor-${shape.id}`);
      assert.deepEqual(during, before, `${name}: nothing outside the canvas moved while typing`);
      assert.equal(editor.focused, true, `${name}: the editor has the keys`);
      assert.equal(editor.value, shape.text + TYPED);
      const inside = editor.clip.left >= editor.area.left && editor.clip.right <= editor.area.right && editor.clip.top >= editor.area.top && editor.clip.bottom <= editor.area.bottom;
      assert.ok(inside, `${name}: the editor lies inside the canvas area (${JSON.stringify(editor)})`);
      execFileSync('xdotool', ['key', 'Escape']);
      await s.waitFor(`return !document.querySelector('textarea')`);
      assert.equal(await page(s, `return d.shapes[0].text`), shape.text + TYPED, `${name}: the text typed is kept`);
      assert.deepEqual(await pageState(s), before, `${name}: nothing moved after the edit`);
    }
  });
});
