// Pictures whose data does not decode, in the real application: a design file holding them is imported with
// a warning that names each and why, and the label printed through a private CUPS queue holds no black
// block where they were; a whole picture beside them prints as it is.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { APP, ELEMENT, until, withApp } from '../wd.mjs';
import { openCanvas, page, settle } from './canvas.helpers.mjs';
import { alertOpened, confirmAlert, screenshotRoot } from './frame.helpers.mjs';

const ROOT = resolve(import.meta.dirname, '..', '..');
const CUPS = join(ROOT, 'scripts', 'cups-test-server.sh');
const JOB_DOTS = join(dirname(APP), 'quorix_job_dots');
const MM = 3.779528;
const DOTS_PER_PIXEL = 203 / 96;

let cups;
before(() => {
  cups = mkdtempSync(join(tmpdir(), 'quorix-e2e-pictures-cups-'));
  chmodSync(cups, 0o755); // the backends run as another user and must reach the folder
  execFileSync(CUPS, ['start', cups], { stdio: 'inherit' });
});
after(() => execFileSync(CUPS, ['stop', cups], { stdio: 'inherit' }));

const black = execFileSync('convert', ['-size', '40x30', 'xc:black', 'png:-']);
const huge = Buffer.from(black);
huge.writeUInt32BE(60_000, 16);
huge.writeUInt32BE(60_000, 20);
const url = (type, bytes) => `data:image/${type};base64,${Buffer.from(bytes).toString('base64')}`;

// Two rows of three pictures, each 40 x 30 canvas pixels; only the first is whole.
const PICTURES = [
  ['Whole', url('png', black)],
  ['Noise', url('png', Buffer.from('random bytes where a picture should be, and more of them'))],
  ['Cut', url('png', black.subarray(0, black.length - 20))],
  ['Huge', url('png', huge)],
  ['Bad Base64', 'data:image/png;base64,iVBORw0KGgo!!!!'],
  ['Gif', 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7'],
].map(([name, src], i) => ({ id: `p${i}`, name, type: 'image', src, x: 40 + (i % 3) * 70, y: 30 + Math.floor(i / 3) * 55, width: 40, height: 30 }));

const FILE = {
  className: 'Stage',
  attrs: { width: 60 * MM, height: 30 * MM },
  children: [{ className: 'Layer', attrs: {}, children: PICTURES.map((attrs) => ({ className: 'Image', attrs })) }],
  labelProperties: { name: 'Pictures', labelWidth: 60, labelHeight: 30, labelType: 'rectangle' },
};

/** The black dots of a picture's box in the printed rows, and all its dots, a dot of margin inside each edge. */
function dotsIn(rows, { x, y, width, height }) {
  let black = 0;
  let all = 0;
  for (let r = Math.ceil((y - height / 2) * DOTS_PER_PIXEL) + 1; r < Math.floor((y + height / 2) * DOTS_PER_PIXEL) - 1; r++) {
    for (let c = Math.ceil((x - width / 2) * DOTS_PER_PIXEL) + 1; c < Math.floor((x + width / 2) * DOTS_PER_PIXEL) - 1; c++) {
      all++;
      if (rows[r][c] === '1') black++;
    }
  }
  return { black, all };
}

async function clickIn(s, within, text) {
  const el = await s.execute(
    `return [...document.querySelectorAll(arguments[0] + ' button, li[role="option"]')].find((b) => b.textContent.trim() === arguments[1]) || null`,
    within,
    text,
  );
  assert.ok(el, `no "${text}" in ${within}`);
  await s.cmd('POST', `/element/${el[ELEMENT]}/click`, {});
}

const alertText = (s) => s.waitFor(`return document.querySelector('.swal2-popup:not(.swal2-toast) .swal2-html-container')?.textContent || null`);
const toast = (s) => s.waitFor(`return document.querySelector('.swal2-toast .swal2-title')?.textContent || null`, { timeoutMs: 15000 });
const jobsIn = (queue) => readdirSync(join(cups, 'out', queue)).filter((f) => f.endsWith('.prn'));

test('undecodable pictures are named when a design file is imported, and print as nothing, never as a black block', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'quorix-e2e-pictures-'));
  const path = join(dir, 'pictures.json');
  writeFileSync(path, JSON.stringify(FILE));

  await withApp('undecodable-pictures', async (s) => {
    await openCanvas(s);
    await s.click('[data-sidebar-button="Open"]');
    await s.waitFor(`return !!document.querySelector('[data-import-input]')`);
    await s.type('[data-import-input]', path);
    assert.equal(await alertText(s),
      'Design loaded with 6 shapes. 1 picture was left out: only PNG and JPEG pictures held in the design are loaded. ' +
      '4 pictures were left out because they cannot be drawn: "Noise" (its data is no PNG or JPEG picture), "Cut" (it is a PNG picture cut short), ' +
      '"Huge" (it declares 60000 × 60000 pixels, more than can be drawn) and 1 more.');
    await alertOpened(s);
    screenshotRoot('undecodable-pictures-warning');
    await confirmAlert(s);
    assert.equal(await toast(s), 'Successfully loaded design from pictures.json');
    await settle(s);
    assert.deepEqual(await page(s, `return d.shapes.map((x) => x.src !== '')`), [true, false, false, false, false, false]);
    screenshotRoot('undecodable-pictures-canvas');

    await s.waitFor(`return !document.querySelector('.swal2-container')`, { timeoutMs: 15000 });
    await s.click('button[title="Print"]');
    await s.waitFor(`return document.querySelector('[data-print-dialog] img[alt="preview"]')?.complete || null`);
    const menu = await s.execute(`return document.querySelectorAll('[data-print-dialog] button[aria-haspopup="listbox"]')[1]`);
    await s.cmd('POST', `/element/${menu[ELEMENT]}/click`, {});
    await clickIn(s, 'body', 'ZPL Protocol');
    const before = jobsIn('quorix_default').length;
    await clickIn(s, '[data-print-dialog]', 'Print');
    assert.equal(await toast(s), 'Print job sent successfully');
    const job = await until(() => jobsIn('quorix_default').length > before && jobsIn('quorix_default').sort((a, b) => parseInt(a) - parseInt(b)).at(-1), 'the job in the queue');

    const pbm = execFileSync(JOB_DOTS, ['zpl', join(cups, 'out', 'quorix_default', job), '480'], { encoding: 'utf8' }).trim().split('\n');
    const rows = pbm.slice(3);
    const [whole, ...undecodable] = PICTURES.map((picture) => dotsIn(rows, picture));
    assert.equal(whole.black, whole.all, 'the whole picture prints black');
    assert.deepEqual(undecodable.map(({ black }) => black), [0, 0, 0, 0, 0], 'nothing is printed where an undecodable picture was');
  }, { env: { CUPS_SERVER: join(cups, 'run', 'cups.sock') } });
});
