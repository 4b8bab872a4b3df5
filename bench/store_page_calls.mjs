// The label-store commands timed from the page of the real application, through the bridge, on the file
// that bench/store_bench.py seeded; run by that script, which prints the figures beside the in-process ones
// and the sqlite3 shell's:
//
//   xvfb-run -a node bench/store_page_calls.mjs HOME ROWS REPS KEYWORD
//
// HOME is a home whose $XDG_DATA_HOME/quorix/data.db is the seeded file. Prints one JSON line: the median
// time in microseconds of each command from the page (the page's clock is coarse, so quick calls are timed
// in batches and divided).

import { withApp } from '../e2e/wd.mjs';
import { openCanvas } from '../e2e/tests/canvas.helpers.mjs';
import { allowLongScripts, longAsync, retried } from './steps.mjs';
import { join } from 'node:path';

const [home, rows, reps, keyword] = process.argv.slice(2);
const env = { HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'), XDG_CONFIG_HOME: join(home, 'config') };

// The values, helpers and calls of the run, defined once in the page; each command is then timed by a
// request of its own, so that no single request runs into the driver's 30 s limit on a busy machine.
const SETUP = `const [rows] = arguments;
  const ipc = window.webkit.messageHandlers.ipc;
  const call = (cmd, args) => ipc.postMessage({ cmd, args });
  // Values of the sizes the in-process run stores: content about 20 KB, thumbnail about 15 KB.
  let content = '{"attrs":{"width":226,"height":113},"className":"Stage","children":[{"className":"Layer","children":[';
  for (let n = 0; content.length < 20 * 1024 - 200; n++)
    content += (n ? ',' : '') + '{"attrs":{"id":"shape-0-' + n + '","x":' + (n * 7 % 400) + ',"y":' + (n * 13 % 400) + ',"width":10,"height":10,"text":"Item ' + n + '","fontSize":14,"fill":"#000000"},"className":"Text"}';
  content += ']}]}';
  let thumbnail = 'data:image/png;base64,iVBORw0KGgo';
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  for (let i = 0; thumbnail.length < 15 * 1024; i++) thumbnail += alphabet[(i * 2654435761) % 64];
  const key = (i) => 'B' + String(i).padStart(9, '0');
  const row = (r) => 1 + (r * 7919) % rows;
  const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
  // Each sample: a batch of calls timed together, in microseconds per call.
  const timeIt = async (batch, samples, body) => {
    const out = [];
    let serial = 0;
    for (let s = 0; s < samples; s++) {
      const a = performance.now();
      for (let b = 0; b < batch; b++) await body(serial++);
      out.push(((performance.now() - a) * 1000) / batch);
    }
    return median(out);
  };
  const saved = [];
  window.__storeCalls = {
    list_labels: (samples) => timeIt(3, samples, () => call('list_labels', { args: { keyword: null, offset: 0, limit: 16 } })),
    list_labels_keyword: (samples, keyword) => timeIt(3, samples, () => call('list_labels', { args: { keyword, offset: 0, limit: 16 } })),
    get_label_by_key: (samples) => timeIt(10, samples, (i) => call('get_label_by_key', { key: key(row(i)) })),
    save_label: (samples) => timeIt(5, samples, async (i) => {
      saved.push(await call('save_label', { args: { name: 'Design 0', description: 'product sku0 lot0 batch fragile', key: 'P' + String(i).padStart(9, '0'),
        width: 60, height: 30, shape_type: 'rectangle', margin: 1.5, content, thumbnail } }));
    }),
    update_label: async (samples) => {
      const figure = await timeIt(5, samples, (i) => {
        const id = row(i);
        return call('update_label', { args: { id, name: 'Design 0', description: 'product sku' + id + ' lot' + (id % 100) + ' batch fragile',
          width: 60, height: 30, shape_type: 'rectangle', margin: 1.5, content, thumbnail } });
      });
      // Leave the library as seeded.
      for (const id of saved.splice(0)) await call('delete_label', { id });
      return figure;
    },
    get_platform_info: (samples) => timeIt(50, samples, () => call('get_platform_info', {})),
  };`;

const TIME = `const [name, samples, keyword, done] = arguments;
  window.__storeCalls[name](samples, keyword).then(done, (e) => done({ error: String(e && e.message || e) }));`;

await withApp('store-page-calls', async (s) => {
  await openCanvas(s);
  // A busy machine may hold a command's timing past the driver's usual 30 s; the driver's other failures
  // of a step (an "unknown error") are tried again, and one given up on is said on the error output.
  await allowLongScripts(s);
  await retried('setting up the calls', () => s.execute(SETUP, Number(rows)), { say: console.error });
  const samples = Math.max(5, Math.floor(Number(reps) / 10));
  const figures = {};
  for (const name of ['list_labels', 'list_labels_keyword', 'get_label_by_key', 'save_label', 'update_label', 'get_platform_info']) {
    const figure = await retried(`timing ${name}`, () => longAsync(s, TIME, name, samples, keyword), { say: console.error });
    if (figure?.error) throw new Error(`${name}: ${figure.error}`);
    figures[name] = figure;
  }
  console.log(JSON.stringify(figures));
}, { env });
