// Printing through the real print dialog, as a user does, and reading what reached the private CUPS queue
// back as dots: the steps shared by the printed-code scenarios.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { APP, ELEMENT, OUT, sleep } from '../wd.mjs';
import { alertOpened, popup } from './frame.helpers.mjs';

export const JOB_DOTS = join(dirname(APP), 'quorix_job_dots');

/** The jobs a queue folder of the private CUPS server holds, oldest first. */
export const jobsIn = (folder) => readdirSync(folder).filter((f) => f.endsWith('.prn')).sort((a, b) => parseInt(a) - parseInt(b));

/** Clicks the element whose text is `text` among those matching `css`. */
export async function clickText(s, css, text) {
  const el = await s.waitFor(
    `return [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1]) || null;`,
    { args: [css, text] },
  );
  await s.cmd('POST', `/element/${el[ELEMENT]}/click`, {});
}

export async function openPrintDialog(s) {
  await s.click('button[title="Print"]');
  await s.waitFor(
    `return [...document.querySelectorAll('[data-print-dialog] button')].some((b) => b.textContent.trim() === 'Print' && !b.disabled)`,
    { timeoutMs: 15000 },
  );
}

/** Picks `option` in the print dialog's `index`th list: 0 printer, 1 protocol, 2 resolution, 3 print depth. */
async function choose(s, index, option) {
  const select = await s.execute(`return document.querySelectorAll('[data-print-dialog] button[aria-haspopup="listbox"]')[arguments[0]]`, index);
  await s.cmd('POST', `/element/${select[ELEMENT]}/click`, {});
  await clickText(s, 'li[role="option"]', option);
}

export const choosePrinter = (s, name) => choose(s, 0, name);
export const chooseProtocol = (s, label) => choose(s, 1, label);
export const chooseResolution = (s, dpi) => choose(s, 2, String(dpi));

/**
 * "Print" in the open print dialog. A question whether a code will scan is answered "Print Anyway" (and its
 * text returned); a refusal is closed and the dialog cancelled. The job that reaches `queue` (its folder) is
 * decoded to its dots, rows of '0' and '1', `width` dots each.
 */
export async function printOnce(s, { language, queue, width, shot }) {
  const before = jobsIn(queue).length;
  await clickText(s, '[data-print-dialog] button', 'Print');
  let warning = null;
  const next = await s.waitFor(
    `const p = ${popup};
     if (p) return { title: p.querySelector('.swal2-title')?.textContent, text: p.querySelector('.swal2-html-container')?.textContent };
     return document.querySelector('.swal2-toast .swal2-title')?.textContent === 'Print job sent successfully' ? { sent: true } : null;`,
    { timeoutMs: 20000 },
  );
  if (next.title === 'Print Failed') {
    await alertOpened(s);
    await s.click('.swal2-popup:not(.swal2-toast) .swal2-confirm');
    await s.waitFor(`return !${popup}`);
    await clickText(s, '[data-print-dialog] button', 'Cancel');
    return { refused: next.text };
  }
  if (!next.sent) {
    assert.match(next.title, /May Not Scan$/, next.text);
    warning = next.text;
    await alertOpened(s);
    if (shot) execFileSync('import', ['-window', 'root', join(OUT, `${shot}.png`)]);
    await s.click('.swal2-popup:not(.swal2-toast) .swal2-confirm');
    await s.waitFor(`return document.querySelector('.swal2-toast .swal2-title')?.textContent === 'Print job sent successfully'`, { timeoutMs: 20000 });
  }
  for (let i = 0; i < 200 && jobsIn(queue).length === before; i++) await sleep(100);
  assert.equal(jobsIn(queue).length, before + 1, 'one job reached the queue');
  const file = join(queue, jobsIn(queue).at(-1));
  const pbm = execFileSync(JOB_DOTS, [language, file, String(width)], { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 });
  const rows = pbm.trim().split('\n').slice(3);
  await s.waitFor(`return !document.querySelector('[data-print-dialog]')`);
  return { rows, warning, pbm, file, title: next.title ?? null };
}

/** The decoded job as a PNG in `dir` with a white border (scanners want a quiet zone), `scale` times larger. */
export function jobPicture(dir, pbm, name, scale = 1) {
  const file = join(dir, `${name}.pbm`);
  writeFileSync(file, pbm);
  const png = join(dir, `${name}.png`);
  execFileSync('convert', [file, '-scale', `${scale * 100}%`, '-bordercolor', 'white', '-border', '20', png]);
  return png;
}
