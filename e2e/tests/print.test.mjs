import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { withApp, sleep, until, APP } from '../wd.mjs';
import { openCanvas } from './canvas.helpers.mjs';

const ROOT = resolve(import.meta.dirname, '..', '..');
const SERVER = join(ROOT, 'scripts', 'cups-test-server.sh');
const JOB_DOTS = join(dirname(APP), 'quorix_job_dots');
let dir;

before(() => {
  dir = mkdtempSync(join(tmpdir(), 'quorix-e2e-cups-'));
  chmodSync(dir, 0o755); // the backends run as another user and must reach the folder
  execFileSync(SERVER, ['start', dir], { stdio: 'inherit' });
});
after(() => execFileSync(SERVER, ['stop', dir], { stdio: 'inherit' }));

const jobsIn = (queue) => readdirSync(join(dir, 'out', queue)).filter((f) => f.endsWith('.prn')).sort((a, b) => parseInt(a) - parseInt(b));

// A 60 x 40 mm label at 203 dpi drawn in the page: a frame, a word, bars and a grey ramp across the threshold.
const DRAW = `
  const w = 479, h = 319;
  const c = document.createElement('canvas');
  c.width = w; c.height = h;
  const g = c.getContext('2d');
  g.fillStyle = '#fff'; g.fillRect(0, 0, w, h);
  g.fillStyle = '#000'; g.fillRect(0, 0, w, 6); g.fillRect(0, h - 6, w, 6); g.fillRect(0, 0, 6, h); g.fillRect(w - 6, 0, 6, h);
  g.font = 'bold 48px sans-serif'; g.fillText('QUORIX', 40, 80);
  for (let x = 40; x < 440; x += 9) g.fillRect(x, 110, (x / 9) % 3 === 0 ? 5 : 2, 80);
  for (let x = 6; x < w - 6; x++) { const v = Math.round(x * 255 / w); g.fillStyle = 'rgb(' + v + ',' + v + ',' + v + ')'; g.fillRect(x, 220, 1, 80); }
  const px = g.getImageData(0, 0, w, h).data;
  const rows = [];
  for (let y = 0; y < h; y++) {
    let row = '';
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4;
      const grey = Math.floor((2126 * px[i] + 7152 * px[i + 1] + 722 * px[i + 2]) / 10000);
      row += grey < 128 ? '1' : '0'; // the one threshold of all four languages
    }
    rows.push(row);
  }
  return [c.toDataURL('image/png'), rows];`;

test('a print from the page lands in the queue in each language and decodes back to the picture', async () => {
  await withApp('print', async (s) => {
    const queues = await s.invoke('list_printers');
    assert.deepEqual(queues, { ok: true, value: ['quorix_default'] });
    const details = await s.invoke('get_printer_details_command');
    assert.equal(details.value[0].is_default, true);

    for (const language of ['tspl', 'zpl', 'epl', 'cpcl']) {
      const [imageData, expected] = await s.execute(DRAW);
      const before = jobsIn('quorix_default').length;
      const answer = await s.invoke('print_label_protocol', {
        payload: {
          printerName: 'quorix_default', imageData, width: 60, height: 40, offsetX: 0, offsetY: 0,
          copies: 1, dpi: 203, printDepth: 12, protocol: language.toUpperCase(), rotate90: false,
        },
      });
      assert.deepEqual(answer, { ok: true, value: null }, language);
      const jobs = await until(() => jobsIn('quorix_default').length > before && jobsIn('quorix_default'), `the ${language} job`);
      assert.equal(jobs.length, before + 1, `${language}: one job reached the queue`);
      const pbm = execFileSync(JOB_DOTS, [language, join(dir, 'out', 'quorix_default', jobs.at(-1)), '479'], { encoding: 'utf8' });
      const lines = pbm.trim().split('\n');
      assert.equal(lines[0], 'P1');
      assert.equal(lines[2], '479 319', language);
      const rows = lines.slice(3);
      assert.equal(rows.length, expected.length);
      const wrong = rows.findIndex((r, y) => r !== expected[y]);
      assert.equal(wrong, -1, `${language}: row ${wrong} differs`);
    }
  }, { env: { CUPS_SERVER: join(dir, 'run', 'cups.sock') } });
});

// The spooler held back on purpose: a stand-in lpstat answers the destination list only once the test lets
// it. Meanwhile the dialog is on the screen saying so, its preview drawn; then the list fills in.
test('the print dialog is painted before printer discovery answers, and fills its list when it does', async () => {
  const root = mkdtempSync(join(tmpdir(), 'quorix-e2e-slow-lpstat-'));
  const bin = join(root, 'bin');
  const spool = join(root, 'spool');
  const gate = join(root, 'lpstat-may-answer');
  mkdirSync(bin);
  mkdirSync(spool);
  symlinkSync(join(ROOT, 'tests', 'fake-spooler', 'fake-tool'), join(bin, 'lpstat'));
  writeFileSync(join(spool, 'lpstat-d.stdout'), 'system default destination: Held_Label\n');
  writeFileSync(join(spool, 'lpstat-e.stdout'), 'Held_Label\nHeld_Office\n');
  writeFileSync(join(spool, 'lpstat-e.wait'), gate);
  const env = { PATH: `${bin}:${process.env.PATH}`, FAKE_SPOOLER_DIR: spool };
  await withApp('print-held-discovery', async (s) => {
    await openCanvas(s);
    await s.click('button[title="Print"]');
    const printerField = `return document.querySelector('[data-print-dialog] button[aria-haspopup="listbox"]')?.textContent ?? null`;
    // Each of these answers comes from the window's main loop while lpstat still waits.
    assert.equal(await s.waitFor(printerField), 'Loading printers…');
    await s.waitFor(`return document.querySelector('[data-print-dialog] img[alt="preview"]')?.complete || null`);
    assert.equal(await s.execute(printerField), 'Loading printers…');
    const calls = () => { try { return readFileSync(join(spool, 'lpstat.count'), 'utf8').trim(); } catch { return '0'; } };
    for (let i = 0; i < 200 && calls() !== '2'; i++) await sleep(50);
    assert.equal(calls(), '2', 'the list query is under way');
    assert.equal(await s.execute(printerField), 'Loading printers…');
    await s.screenshot('print-held-discovery-loading');
    writeFileSync(gate, '');
    assert.equal(await s.waitFor(`const t = document.querySelector('[data-print-dialog] button[aria-haspopup="listbox"]')?.textContent;
      return t && t !== 'Loading printers…' ? t : null`, { timeoutMs: 30000 }), 'Held_Label');
    await s.screenshot('print-held-discovery-listed');
  }, { env });
});
