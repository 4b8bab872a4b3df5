// Where the keyboard's focus is always shows, with real X key presses: Tab is pressed round every dialog
// and alert, and round the editor with a shape selected (sidebar, title bar, side panel, quick bar, status
// bar), and every element it reaches draws a ring (an outline or a ring shadow of at least 2 px in a colour
// that shows) that nothing cuts off. Pictures are taken of the rings that were missing or cut (the label
// setup's presets and cards, Export's formats, resolutions and switch, the library's design cards, a side
// panel button, an alert's button) and of the number fields' rings.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ELEMENT, withApp } from '../wd.mjs';
import { appWindows } from '../x11.mjs';
import { activateWindow } from '../keys.mjs';
import { openCanvas, page, settle } from './canvas.helpers.mjs';
import { alertOpened, pageStill, screenshotRoot } from './frame.helpers.mjs';
import { countKeys, pressKeys as keys } from './typing.helpers.mjs';

/**
 * The page's account of the focused element's ring: the element itself, or the box of a number field,
 * draws it; how far it reaches past the element; and whether an element that clips its content cuts it.
 */
const RING_OF_FOCUSED = `const el = document.activeElement;
  const alpha = (color) => { const m = color.match(/rgba?\\(([^)]*)\\)/); if (!m) return 0; const parts = m[1].split(/[ ,/]+/).filter(Boolean); return parts.length > 3 ? Number(parts[3]) : 1; };
  // How far a ring reaches past the element's box (an outline drawn inside it reaches 0), or -1 for no ring.
  const reach = (st) => {
    let extent = -1;
    if (st.outlineStyle !== 'none' && parseFloat(st.outlineWidth) >= 2 && alpha(st.outlineColor) > 0.5)
      extent = Math.max(0, parseFloat(st.outlineWidth) + (parseFloat(st.outlineOffset) || 0));
    for (const m of st.boxShadow.matchAll(/(rgba?\\([^)]*\\))\\s+(-?[\\d.]+)px\\s+(-?[\\d.]+)px\\s+(-?[\\d.]+)px\\s+(-?[\\d.]+)px(\\s+inset)?/g))
      if (Number(m[5]) >= 2 && alpha(m[1]) > 0.5 && Number(m[2]) === 0 && Number(m[3]) === 0) extent = Math.max(extent, m[6] ? 0 : Number(m[5]));
    return extent;
  };
  const what = !el || el === document.body ? 'nothing' : (el.tagName + ' ' + (el.getAttribute('aria-label') || el.title || el.textContent || el.placeholder || el.name || '').trim().replace(/\\s+/g, ' ').slice(0, 40));
  if (!el || el === document.body) return { what, ok: false, why: 'the focus is on no control' };
  const holder = [el, el.closest('[data-number-input]')].find((h) => h && reach(getComputedStyle(h)) >= 0);
  if (!holder) return { what, ok: false, why: 'no ring' };
  const extent = reach(getComputedStyle(holder));
  const r = holder.getBoundingClientRect();
  const ring = { left: r.left - extent, top: r.top - extent, right: r.right + extent, bottom: r.bottom + extent };
  // A fixed element (a dialog laid out inside the sidebar) is clipped by no ancestor before its containing
  // block: none but one with a transform, a filter or containment.
  let fixed = getComputedStyle(holder).position === 'fixed';
  for (let a = holder.parentElement; a; a = a.parentElement) {
    const st = getComputedStyle(a);
    if (fixed && st.transform === 'none' && st.filter === 'none' && !/paint|layout|strict|content/.test(st.contain)) continue;
    fixed = st.position === 'fixed';
    if (st.overflowX === 'visible' && st.overflowY === 'visible') continue;
    const b = a.getBoundingClientRect();
    const clip = { left: b.left + a.clientLeft, top: b.top + a.clientTop, right: b.left + a.clientLeft + a.clientWidth, bottom: b.top + a.clientTop + a.clientHeight };
    const cut = ['left', 'top'].filter((side) => ring[side] < clip[side] - 0.5).concat(['right', 'bottom'].filter((side) => ring[side] > clip[side] + 0.5));
    if (cut.length > 0) return { what, ok: false, why: 'the ring is cut on the ' + cut.join(', ') + ' by ' + a.tagName + '.' + String(a.className).slice(0, 60) };
  }
  return { what, ok: true, extent };`;

/**
 * Presses Tab until the focus comes back where it started (or `limit` times), checking the ring of every
 * element reached; the first time the focus lands on an element that `shots` names, a picture is taken.
 * Answers what was reached and where a ring was missing.
 */
async function tabRound(s, name, { shots = {}, limit = 120 } = {}) {
  const start = await s.execute('return document.activeElement');
  const reached = [];
  const missing = [];
  const taken = new Set();
  for (let i = 0; i < limit; i++) {
    await keys(s, 'Tab');
    // A ring may fade in with the control's colour transition; it is read once that has ended.
    await s.waitFor(`return (document.activeElement?.getAnimations?.() ?? []).every((a) => !(a instanceof CSSTransition))`);
    const ring = await s.execute(RING_OF_FOCUSED);
    reached.push(ring.what);
    if (!ring.ok) missing.push(`${ring.what}: ${ring.why}`);
    for (const [shot, css] of Object.entries(shots)) {
      if (taken.has(shot) || !(await s.execute(`return document.activeElement?.matches(arguments[0]) ?? false`, css))) continue;
      taken.add(shot);
      await pageStill(s);
      screenshotRoot(`focus-ring-${name}-${shot}`);
    }
    if (await s.execute('return document.activeElement === arguments[0]', start)) break;
  }
  for (const shot of Object.keys(shots)) if (!taken.has(shot)) missing.push(`${shots[shot]}: never reached, so not pictured`);
  return { reached, missing };
}

const isOpen = (s, css) => s.execute(`return !!document.querySelector(arguments[0])`, css);
const opened = (s, css) => s.waitFor(`return !!document.activeElement?.closest(arguments[0])`, { args: [css] });
const closed = (s, css) => s.waitFor(`return !document.querySelector(arguments[0])`, { args: [css] });
const clickIn = (s, css) => s.click(css);

test('every element Tab reaches in every dialog and in the editor shows a ring that nothing cuts off', { timeout: 600000 }, async () => {
  const dir = mkdtempSync(join(tmpdir(), 'quorix-focus-'));
  try {
    await withApp(
      'focus-rings',
      async (s) => {
        await openCanvas(s);
        const win = appWindows().find((w) => w.width >= 1000 && w.viewable);
        activateWindow(win.id);
        await countKeys(s);
        await page(s, `d.addShape('rectangle', { x: 60, y: 56, width: 80, height: 60 }); d.addShape('text', { text: 'Shelf label', x: 160, y: 56, width: 110, height: 30, fontSize: 16 }); return true;`);
        await settle(s);
        const missing = {};
        const round = async (name, css, options) => {
          await opened(s, css);
          const result = await tabRound(s, name, options);
          missing[name] = result.missing;
          assert.ok(result.reached.length > 0, `${name}: Tab reached its controls (${result.reached})`);
        };

        // The editor, a text selected: sidebar, title bar, side panel, quick bar and status bar.
        await s.execute(`document.activeElement?.blur()`);
        const editor = await tabRound(s, 'editor', {
          shots: { 'font-size': '[data-quick="font"] input[aria-label="Font Size"]', width: 'input[aria-label="Width (mm)"]', bold: '[data-testid="properties-panel"] button[title="Bold"]' },
        });
        missing.editor = editor.missing;

        // The name asked for by the first save; Enter then saves, so the library has a design.
        await keys(s, 'ctrl+s');
        await round('name', '[data-name-input-dialog]');
        await s.waitFor(`return document.activeElement?.id === 'nameInput'`);
        await keys(s, 'Return');
        await closed(s, '[data-name-input-dialog]');

        // Label Setup, with its shape cards, unit switch and presets.
        await clickIn(s, '[data-label-size]');
        await round('label-setup', '[data-label-setup]', {
          shots: { preset: '[data-preset="Width Presets"]', card: '[data-label-type="circle"]' },
        });
        await keys(s, 'Escape');
        await closed(s, '[data-label-setup]');

        // Export, with its format and resolution cards and its switch; Escape closes it.
        await clickIn(s, 'button[title="Export"]');
        await round('export', '[data-export-dialog]', {
          shots: { format: '[data-export-format="pdf"]', dpi: '[data-export-dpi="300"]', background: '[data-export-dialog] button[role="switch"]' },
        });
        await keys(s, 'Escape');
        await closed(s, '[data-export-dialog]');

        // Print, behind the alert that no printers could be listed: the alert first.
        await clickIn(s, 'button[title="Print"]');
        await s.waitFor(`return document.querySelector('.swal2-title')?.textContent === 'Failed to Load Printers'`);
        await alertOpened(s);
        await round('alert', '.swal2-popup', { shots: { ok: '.swal2-confirm' } });
        await keys(s, 'Return');
        await s.waitFor(`return !document.querySelector('.swal2-container')`);
        await round('print', '[data-print-dialog]', { shots: { copies: '#print-copies' } });
        await keys(s, 'Escape');
        await closed(s, '[data-print-dialog]');

        // Open Label, with the design saved above as a card.
        await clickIn(s, '[data-sidebar-button="Open"]');
        await s.waitFor(`return !!document.querySelector('[data-design-card]')`);
        await round('open-label', '[data-open-dialog]', { shots: { card: '[data-design-card]' } });
        await clickIn(s, '[data-open-dialog] button[aria-label="Close"]');
        await closed(s, '[data-open-dialog]');

        // The unsaved-changes question, when that design is opened after a change.
        await page(s, `d.updateShapes([{ id: d.shapes[0].id, props: { x: 90 } }]); return true;`);
        await settle(s);
        await clickIn(s, '[data-sidebar-button="Open"]');
        await s.waitFor(`return !!document.querySelector('[data-design-card]')`);
        await clickIn(s, '[data-design-card]');
        await round('unsaved-changes', '[data-unsaved-changes-dialog]');
        await keys(s, 'Escape');
        await closed(s, '[data-unsaved-changes-dialog]');
        if (await isOpen(s, '[data-open-dialog]')) await clickIn(s, '[data-open-dialog] button[aria-label="Close"]');

        // The shape gallery, the user guide and the about dialog.
        await clickIn(s, '[data-sidebar-button="Add Shape"]');
        await round('gallery', '[data-shape-gallery]', { shots: { tile: '[data-gallery-tile="Rectangle"]' } });
        await clickIn(s, '[data-shape-gallery] button[aria-label="Close"]');
        await closed(s, '[data-shape-gallery]');
        await keys(s, 'ctrl+slash');
        await round('guide', '[data-user-guide]');
        await clickIn(s, '[data-user-guide] button[aria-label="Close"]');
        await closed(s, '[data-user-guide]');
        await page(s, `t.ui.getState().openAboutDialog(); return true;`);
        await round('about', '[data-about-dialog]');
        await clickIn(s, '[data-about-dialog] button[aria-label="Close"]');
        await closed(s, '[data-about-dialog]');

        // The image processing dialog, for a picture chosen in the sidebar.
        const url = await s.execute(`const c = document.createElement('canvas'); c.width = 120; c.height = 80; const g = c.getContext('2d');
          g.fillStyle = '#000'; g.fillRect(20, 20, 80, 40); return c.toDataURL('image/png');`);
        const file = join(dir, 'logo.png');
        writeFileSync(file, Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
        const input = await s.cmd('POST', '/element', { using: 'css selector', value: 'input[data-image-input]' });
        await s.cmd('POST', `/element/${input[ELEMENT]}/value`, { text: file });
        await s.waitFor(`return !!document.querySelector('[data-image-processing-dialog]')`);
        await round('image-processing', '[data-image-processing-dialog]');

        const misses = Object.entries(missing).filter(([, list]) => list.length > 0);
        if (misses.length > 0) console.log(JSON.stringify(misses, null, 1));
        assert.deepEqual(
          Object.entries(missing).filter(([, list]) => list.length > 0),
          [],
          'every element reached shows its ring, whole',
        );
      },
      { env: { CUPS_SERVER: '/nonexistent/cups.sock' } },
    );
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
