// Typing figures of the real application, with real X keys under a window manager:
//
//   xvfb-run -a -s "-screen 0 1400x900x24" node bench/typing_bench.mjs [rounds]
//
// On a 60 x 30 mm label with 100 shapes (rectangles, texts, circles, barcodes), the 32-character line
// "TO: Alice Smith, 12 Harbour Road" typed with `xdotool type --delay 30`, then a click on the empty canvas
// at once, `rounds` times (5 by default) into each of:
// - the in-place text editor of a text (opened with a double click);
// - the quick-properties bar's value field of a QR code;
// - the peer, in the same run: a bare text area laid over the canvas, which nothing of the design follows.
// Per key: our script while the key is handled (from its capture at the window to its last listener, with
// the microtasks they queued: key down, key press, the input events, where React's change handlers run,
// and key up), our script in the animation frames of the typing (the design's writes, the canvas's commit
// and the layer's drawing, from the first key to a moment after the click), both over the keys typed, and
// of it the layer's drawing (the scene drawn on screen, wherever it is asked for); and how many of the
// characters the design held in the end (the peer: the text area when the click ended it). A round that
// lost characters says where each of them went: keys that reached the page only after the click had
// pressed (the engine hands the page its pointer events apart from its keys, and on a busy machine a
// press can overtake the keys typed before it), and the element they reached; keys that never reached
// the page at all.

import { execFileSync } from 'node:child_process';
import { withApp } from '../e2e/wd.mjs';
import { openCanvas, page, toScreen } from '../e2e/tests/canvas.helpers.mjs';
import { addTypingDesign, doubleClick, LINE, resetTypingTargets, TYPING_POINTS, xPointer } from '../e2e/tests/typing.helpers.mjs';
import { mean, quantile, uptime, windowManager } from './figures.mjs';
import { retried, waitOnCanvas } from './steps.mjs';

const rounds = Number(process.argv[2] ?? 5);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page's clock is coarse (WebKit rounds performance.now() to a millisecond): single keys read as 0 or
// 1 ms, the sums over 32 keys and 5 rounds come out right on average.
const INSTRUMENT = `
  const m = window.__typing = { events: 0, frames: 0, drawing: 0, recording: false, keys: [], pressedAt: null };
  let start = 0;
  // Every character key as it reaches the page, and when the click away pressed.
  window.addEventListener('keydown', (e) => {
    if (m.recording && e.key.length === 1) m.keys.push({ key: e.key, at: performance.now(), target: e.target.id || e.target.getAttribute?.('aria-label') || e.target.tagName });
  }, true);
  window.addEventListener('mousedown', () => { if (m.recording && m.pressedAt === null) m.pressedAt = performance.now(); }, true);
  for (const type of ['keydown', 'keypress', 'beforeinput', 'input', 'keyup']) {
    window.addEventListener(type, () => { start = performance.now(); }, true);
    // Added after the page's own window listeners, so it runs after them and after their microtasks.
    window.addEventListener(type, () => queueMicrotask(() => { if (m.recording) m.events += performance.now() - start; }), false);
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((ts) => {
    const a = performance.now();
    try { callback(ts); } finally { queueMicrotask(() => { if (m.recording) m.frames += performance.now() - a; }); }
  });
  // The layer's own drawing of the screen, as its frames ask for it (a picture of the label passes a canvas
  // of its own and is not counted).
  const layer = window.__quorixTest.stage().getLayers()[0];
  const drawScene = layer.drawScene;
  layer.drawScene = function (...args) { const a = performance.now(); try { return drawScene.apply(this, args); } finally { if (m.recording && !args[0]) m.drawing += performance.now() - a; } };
`;

/** A shape's text once it is the typed line, or whatever it is after 10 s (keys may come after the click). */
async function textOf(s, id) {
  const end = Date.now() + 10000;
  let text = '';
  while (Date.now() < end) {
    text = await page(s, `return d.shapes.find((x) => x.id === arguments[0]).text`, id);
    if (text === LINE) break;
    await sleep(50);
  }
  return text;
}

async function until(s, script, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const v = await s.execute(script);
    if (v) return v;
    await sleep(20);
  }
  throw new Error(`timed out waiting for: ${script}`);
}

/** One round: opens the field, types the line, clicks away; answers the costs and what the field kept. */
async function round(s, pointer, away, open, kept) {
  await open();
  await page(s, `const m = window.__typing; Object.assign(m, { events: 0, frames: 0, drawing: 0, keys: [], pressedAt: null, recording: true });`);
  execFileSync('xdotool', ['type', '--delay', '30', LINE]);
  pointer.click(away);
  const text = await kept();
  await sleep(400); // the writes that follow the end of typing
  const costs = await page(s, `const m = window.__typing; m.recording = false;
    return { events: m.events, frames: m.frames, drawing: m.drawing, keys: m.keys, pressedAt: m.pressedAt };`);
  return { ...costs, kept: text.length, whole: text === LINE };
}

/** Where the characters of a round that lost some went, as its key log shows. */
function whyLost({ keys, pressedAt, kept }) {
  const late = pressedAt === null ? [] : keys.filter((k) => k.at > pressedAt);
  const into = [...new Set(late.map((k) => k.target))].join(', ');
  const parts = [];
  if (late.length > 0) parts.push(`${late.length} reached the page after the click had pressed (${late.map((k) => k.key).join('')}), into ${into}`);
  if (keys.length < LINE.length) parts.push(`${LINE.length - keys.length} never reached the page`);
  if (parts.length === 0) parts.push(`every key reached the page before the click, yet ${LINE.length - kept} are missing`);
  return parts.join('; ');
}

function report(name, results) {
  const keys = LINE.length;
  const events = results.map((r) => r.events / keys);
  const frames = results.map((r) => r.frames / keys);
  const drawing = results.map((r) => r.drawing / keys);
  const total = results.map((r) => (r.events + r.frames) / keys);
  console.log(`${name}: ${results.filter((r) => r.whole).length} of ${results.length} rounds kept all ${keys} characters (kept: ${results.map((r) => r.kept).join(', ')})`);
  results.forEach((r, i) => {
    if (!r.whole) console.log(`  round ${i + 1} lost ${keys - r.kept} of ${keys} characters: ${whyLost(r)}`);
  });
  console.log(`  our script per key: ${mean(total).toFixed(2)} ms (median round ${quantile(total, 0.5).toFixed(2)} ms):` +
    ` handling the key and its input ${mean(events).toFixed(2)} ms, in frames ${mean(frames).toFixed(2)} ms; of it all, drawing the layer ${mean(drawing).toFixed(2)} ms`);
}

const wm = windowManager();
console.log(`before: ${uptime()}`);
try {
  await withApp('bench-typing', async (s) => {
    await openCanvas(s);
    await addTypingDesign(s);
    await waitOnCanvas(s, await page(s, 'return d.shapes.length'));
    await page(s, INSTRUMENT);
    const pointer = await xPointer(s);
    const away = await toScreen(s, ...TYPING_POINTS.away);
    console.log(`shapes: ${await page(s, 'return d.shapes.length')}, canvas scale ${await page(s, 'return d.canvasScale')}, ${rounds} rounds of ${LINE.length} keys at 30 ms`);

    const editor = [];
    for (let i = 0; i < rounds; i++) {
      editor.push(await retried(`in-place editor, round ${i + 1}`, () => round(s, pointer, away, async () => {
        await resetTypingTargets(s);
        await doubleClick(s, pointer, await toScreen(s, ...TYPING_POINTS.address));
      }, async () => {
        await until(s, `return !document.querySelector('textarea')`);
        return textOf(s, 'address');
      })));
    }
    report('in-place text editor', editor);

    const quick = [];
    for (let i = 0; i < rounds; i++) {
      quick.push(await retried(`quick bar, round ${i + 1}`, () => round(s, pointer, away, async () => {
        await resetTypingTargets(s);
        pointer.click(await toScreen(s, ...TYPING_POINTS.qr));
        await until(s, `return !!document.querySelector('[data-quick="value"] input')`);
        const at = await s.execute(`const r = document.querySelector('[data-quick="value"] input').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`);
        pointer.click(at);
        await until(s, `return document.activeElement?.getAttribute('aria-label') === 'Value'`);
        execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
      }, () => textOf(s, 'qr'))));
    }
    report('quick bar, QR value field', quick);

    const peer = [];
    for (let i = 0; i < rounds; i++) {
      peer.push(await retried(`peer, round ${i + 1}`, () => round(s, pointer, away, async () => {
        await page(s, `d.clearSelection(); document.getElementById('bench-peer')?.remove();
          const area = document.createElement('textarea'); area.id = 'bench-peer';
          Object.assign(area.style, { position: 'fixed', left: '400px', top: '300px', width: '400px', height: '40px', zIndex: 1000 });
          area.addEventListener('blur', () => { area.dataset.kept = area.value; });
          document.body.appendChild(area);`);
        pointer.click(await s.execute(`const r = document.getElementById('bench-peer').getBoundingClientRect(); return [r.left + 20, r.top + 20];`));
        await until(s, `return document.activeElement?.id === 'bench-peer'`);
      }, () => until(s, `const a = document.getElementById('bench-peer'); return a.dataset.kept !== undefined ? a.dataset.kept || ' ' : null;`))));
    }
    report('peer: a bare text area over the canvas', peer);
  });
} finally {
  wm?.kill();
}
console.log(`after: ${uptime()}`);
