// The library dialog of the real application with 10,000 designs, driven through WebKitWebDriver:
//
//   xvfb-run -a -s "-screen 0 1400x900x24" node bench/library_bench.mjs [starts]
//
// The application first saves 20 designs of its own (about 20 KB of content each, and a real thumbnail
// rendered from the canvas); the sqlite3 shell then fills the file with 10,000 designs made of them, one a
// minute, and gives each its own picture (drawn in the page, 200 pixels wide like a thumbnail, from the
// design's number), so that no two cards share one. For each of several starts of the
// application it prints the time from the click on the sidebar's "Open" to the 16 cards painted, at the
// first and at the second opening, and from Enter in the search box to the found cards painted; the peer is
// the list_labels call of the same page alone, timed from the page in the same run. A start or a seeding
// that a busy machine failed is made again, afresh, and one given up on says so.

import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { freshHome, withApp } from '../e2e/wd.mjs';
import { openCanvas, page } from '../e2e/tests/canvas.helpers.mjs';
import { retried } from './steps.mjs';

const starts = Number(process.argv[2] ?? 3);
const ROWS = 10000;
const KEYWORD = 'lot7';
// The newest design of all, and the newest whose words hold the keyword (design 9979 is "lot79").
const NEWEST = `B${String(ROWS).padStart(9, '0')}`;
const NEWEST_FOUND = 'B000009979';
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const list = (xs) => xs.map((x) => x.toFixed(0)).join(', ');

async function seed(home) {
  await withApp('bench-library-seed', async (s) => {
    await openCanvas(s);
    await page(s, `for (let i = 0; i < 40; i++) d.addShape(i % 3 ? 'rectangle' : 'text',
      { id: 'p' + i, x: 10 + (i % 8) * 26, y: 12 + Math.floor(i / 8) * 20, width: 22, height: 14, text: 'T' + i, fill: i % 2 ? '#93c5fd' : '#fde047' });
      d.clearSelection();`);
    const saved = await s.executeAsync(`const done = arguments[0]; (async () => {
      const t = window.__quorixTest; const d = t.design.getState(); const out = [];
      for (let n = 0; n < 20; n++) {
        d.updateShapes([{ id: 'p0', props: { x: 10 + n * 9 } }, { id: 'p9', props: { y: 30 + n * 3 } }], false);
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        const thumbnail = await t.renderLabelImage({ pixelRatio: 200 / d.canvasSizePixels.width, background: 'none', minimumArea: true });
        const stage = { attrs: { width: 226, height: 113 }, className: 'Stage',
          children: [{ className: 'Layer', children: t.design.getState().shapes.map((shape) => ({ attrs: shape, className: 'Shape' })) }] };
        // About 20 KB of content, as the designs of a real library carry.
        stage.attrs.note = 'x'.repeat(Math.max(0, 20 * 1024 - JSON.stringify(stage).length));
        const content = JSON.stringify(stage);
        const args = { name: 'seed', description: '', key: 'T' + String(n).padStart(9, '0'), width: 60, height: 30,
          shape_type: 'rectangle', margin: 1.5, content, thumbnail };
        out.push(await window.webkit.messageHandlers.ipc.postMessage({ cmd: 'save_label', args: { args } }));
      }
      done(out);
    })();`);
    if (saved.length !== 20) throw new Error('seeding failed');
  }, { env: home.env });
  const file = join(home.env.XDG_DATA_HOME, 'quorix', 'data.db');
  execFileSync('sqlite3', [file], {
    input: `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${ROWS})
      INSERT INTO labels (name, description, key, width, height, shape_type, margin, content, thumbnail, created_at, updated_at)
      SELECT 'Design ' || i, 'product sku' || i || ' lot' || (i % 100) || ' batch fragile', printf('B%09d', i), 60, 30,
        'rectangle', 1.5, t.content, t.thumbnail,
        strftime('%Y-%m-%dT%H:%M:%S.123456+00:00', '2024-01-01', '+' || i || ' minutes'),
        strftime('%Y-%m-%dT%H:%M:%S.123456+00:00', '2024-01-01', '+' || i || ' minutes')
      FROM n JOIN labels AS t ON t.key = printf('T%09d', n.i % 20);
      DELETE FROM labels WHERE key LIKE 'T%';`,
  });
  await ownPictures(home, file);
  return Number(execFileSync('sqlite3', [file, 'SELECT count(*) FROM labels'], { encoding: 'utf8' }).trim());
}

/** A picture of its own for every design: drawn in the page in batches, stored by the sqlite3 shell. */
async function ownPictures(home, file) {
  const BATCH = 250;
  await withApp('bench-library-pictures', async (s) => {
    await openCanvas(s);
    for (let from = 1; from <= ROWS; from += BATCH) {
      const pictures = await s.execute(`const [from, count] = arguments; const out = [];
        const c = document.createElement('canvas'); c.width = 200; c.height = 100; const g = c.getContext('2d');
        for (let i = from; i < from + count; i++) {
          g.fillStyle = '#fff'; g.fillRect(0, 0, 200, 100);
          for (let k = 0; k < 12; k++) {
            const v = (i * 7919 + k * 104729) % 9973;
            g.fillStyle = k % 2 ? '#93c5fd' : '#fde047';
            g.fillRect(6 + (v % 150), 6 + ((v >> 3) % 70), 14 + (v % 30), 8 + (v % 12));
          }
          g.fillStyle = '#111827'; g.font = '16px sans-serif'; g.fillText('Design ' + i, 8, 92);
          out.push(c.toDataURL('image/png'));
        }
        return out;`, from, Math.min(BATCH, ROWS - from + 1));
      const sql = pictures.map((url, k) => `UPDATE labels SET thumbnail = '${url}' WHERE key = '${`B${String(from + k).padStart(9, '0')}`}';`).join('\n');
      execFileSync('sqlite3', [file], { input: `BEGIN;\n${sql}\nCOMMIT;\n` });
    }
  }, { env: home.env });
  const distinct = Number(execFileSync('sqlite3', [file, 'SELECT count(DISTINCT thumbnail) FROM labels'], { encoding: 'utf8' }).trim());
  if (distinct !== ROWS) throw new Error(`only ${distinct} different pictures`);
}

// Resolves, in the page, when the dialog shows `count` design cards, the first of them `first`, whose
// pictures have loaded, after the frame that paints them: the time from the recorded start (a click or
// Enter) to then, in milliseconds.
const CARDS_PAINTED = `
  const [count, first, done] = arguments;
  const started = window.__libraryBench.started;
  const check = () => {
    const cards = [...document.querySelectorAll('[data-open-dialog] [data-design-card]')];
    const images = cards.map((card) => card.querySelector('img'));
    if (cards.length < count || cards[0].dataset.designCard !== first || !images.every((img) => img && img.complete && img.naturalWidth > 0))
      return requestAnimationFrame(check);
    requestAnimationFrame(() => {
      // A task posted from the frame's callbacks runs once that frame's rendering is done.
      const channel = new MessageChannel();
      channel.port1.onmessage = () => done(performance.now() - started);
      channel.port2.postMessage(0);
    });
  };
  check();`;

const RECORD_START = `
  window.__libraryBench = { started: 0 };
  const mark = () => { window.__libraryBench.started = performance.now(); };
  document.addEventListener('click', (e) => { if (e.target.closest('[data-sidebar-button="Open"]')) mark(); }, true);
  document.addEventListener('keydown', (e) => { if (e.key === 'Enter' && e.target.closest('[data-open-dialog]')) mark(); }, true);`;

async function closeDialog(s) {
  await s.click('[data-open-dialog] button[aria-label="Close"]');
  await s.waitFor(`return !document.querySelector('[data-open-dialog]')`);
}

/** One start of the application on the seeded library: its figures, kept only when the whole start ran. */
async function timedStart(run, home) {
  let figures;
  await withApp(`bench-library-${run}`, async (s) => {
    await openCanvas(s);
    await s.execute(RECORD_START);
    await s.click('[data-sidebar-button="Open"]');
    const first = await s.executeAsync(CARDS_PAINTED, 16, NEWEST);
    await closeDialog(s);
    await s.click('[data-sidebar-button="Open"]');
    const second = await s.executeAsync(CARDS_PAINTED, 16, NEWEST);
    await s.type('[data-open-dialog] input[type="text"]', KEYWORD);
    await s.type('[data-open-dialog] input[type="text"]', '\uE007');
    const searched = await s.executeAsync(CARDS_PAINTED, 16, NEWEST_FOUND);
    await closeDialog(s);
    // The peer: the same pages' command alone, from the page.
    const times = await s.executeAsync(`const [keyword, done] = arguments; (async () => {
      const ipc = window.webkit.messageHandlers.ipc; const out = { plain: [], keyword: [] };
      for (let i = 0; i < 11; i++) for (const [k, into] of [[null, out.plain], [keyword, out.keyword]]) {
        const a = performance.now();
        const [page] = await ipc.postMessage({ cmd: 'list_labels', args: { args: { keyword: k, offset: 0, limit: 16 } } });
        into.push(performance.now() - a);
        if (page.length !== 16) throw new Error('short page');
      }
      done(out);
    })();`, KEYWORD);
    figures = { first, second, searched, listing: median(times.plain), listingKeyword: median(times.keyword) };
  }, { env: home.env });
  return figures;
}

const uptime = () => execFileSync('uptime', { encoding: 'utf8' }).trim();
console.log(`before: ${uptime()}`);
// Seeded afresh, in a home of its own, when a busy machine failed a step of the seeding.
let home;
const rows = await retried('seeding the library', async () => {
  home = freshHome('bench-library');
  return seed(home);
});
const runs = [];
// A start that a busy machine failed is made again, from the start.
for (let run = 0; run < starts; run++) runs.push(await retried(`start ${run + 1} of the application`, () => timedStart(run, home)));
const [first, second, searched, listing, listingKeyword] = ['first', 'second', 'searched', 'listing', 'listingKeyword'].map((key) => runs.map((r) => r[key]));

console.log(`${rows} designs; ${starts} starts of the application`);
console.log(`dialog open -> 16 cards painted, first opening:  median ${median(first).toFixed(0)} ms (${list(first)})`);
console.log(`dialog open -> 16 cards painted, second opening: median ${median(second).toFixed(0)} ms (${list(second)})`);
console.log(`search "${KEYWORD}" (Enter) -> 16 cards painted:    median ${median(searched).toFixed(0)} ms (${list(searched)})`);
console.log(`peer: list_labels of the same page from the page: median ${median(listing).toFixed(1)} ms, with keyword ${median(listingKeyword).toFixed(1)} ms`);
console.log(`after: ${uptime()}`);
