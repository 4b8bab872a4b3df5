// Input from outside that the editor does not take changes nothing, in the real application: a link to
// about:blank and a text dragged from another program and dropped on the window, and a page script sending
// the main frame to about:blank. The editor stays, its commands answer, and closing still asks first.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { APP, sleep, until, withApp } from '../wd.mjs';
import { appWindows } from '../x11.mjs';
import { activateWindow, pressKeys } from '../keys.mjs';
import { openCanvas, page, settle, toScreen } from './canvas.helpers.mjs';
import { clickButtonWithText, screenshotRoot } from './frame.helpers.mjs';
import { xPointer } from './typing.helpers.mjs';

const DRAG_SOURCE = join(dirname(APP), 'quorix_drag_source');
const PROMPT = '[data-unsaved-changes-dialog]';
const PAGE = 'app://localhost/index.html';

/** A window of another program offering `data` to drag, as a link (`uri`) or as a text. */
async function dragSource(kind, data) {
  const proc = spawn(DRAG_SOURCE, [kind, data], { stdio: ['ignore', 'pipe', 'inherit'] });
  const said = [];
  proc.stdout.setEncoding('utf8').on('data', (chunk) => said.push(...chunk.split('\n').filter(Boolean)));
  await until(() => said.includes('shown'), 'the drag source on screen', { timeoutMs: 30_000, intervalMs: 20 });
  const [id] = execFileSync('xdotool', ['search', '--sync', '--name', '^drag source$'], { encoding: 'utf8' }).trim().split('\n');
  // In the top-left corner, beside the application's window, which the window manager centres.
  execFileSync('xdotool', ['windowmove', '--sync', id, '0', '0']);
  activateWindow(id);
  const info = execFileSync('xwininfo', ['-id', id], { encoding: 'utf8' });
  const read = (what) => Number(info.match(new RegExp(`${what}:\\s+(-?\\d+)`))[1]);
  const centre = [read('Absolute upper-left X') + read('Width') / 2, read('Absolute upper-left Y') + read('Height') / 2].map(Math.round);
  return { proc, said, centre, stop: () => proc.exitCode === null && proc.kill('SIGTERM') };
}

/** Drags with the real pointer from one screen point to another: a press, a few moves, a release. */
async function drag(from, to) {
  const at = ([x, y]) => [String(Math.round(x)), String(Math.round(y))];
  execFileSync('xdotool', ['mousemove', ...at(from), 'mousedown', '1']);
  const steps = 12;
  for (let i = 1; i <= steps; i++) {
    const f = i / steps;
    execFileSync('xdotool', ['mousemove', ...at([from[0] + (to[0] - from[0]) * f, from[1] + (to[1] - from[1]) * f])]);
    // Each move reaches the target in its own round of the drag protocol, as a hand's moves do.
    await sleep(40);
  }
  execFileSync('xdotool', ['mousemove', ...at([to[0] + 1, to[1] + 1])]);
  await sleep(100);
  execFileSync('xdotool', ['mouseup', '1']);
}

test('a dropped link to about:blank or text, or a script sending the page to about:blank, changes nothing', async () => {
  await withApp('stray-input', async (s, { driver }) => {
    await openCanvas(s);
    await s.click('[data-sidebar-button="Add Text"]');
    await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 1`);
    await page(s, `d.clearSelection(); return true;`);
    await settle(s);
    const design = await page(s, `return JSON.stringify(d.shapes)`);
    const log = () => readFileSync(driver.log, 'utf8');
    const refusals = () => (log().match(/The page of window main stays: it may not be replaced by about:blank/g) ?? []).length;

    /** The editor as it was: its page, its design, a command answered, the canvas drawn. */
    const unchanged = async (how) => {
      assert.equal(await s.execute(`return location.href`), PAGE, `${how}: the page stays`);
      assert.equal(await page(s, `return JSON.stringify(d.shapes)`), design, `${how}: the design stays`);
      const answer = await s.invoke('list_labels', { args: { keyword: null, offset: 0, limit: 10 } });
      assert.equal(answer.ok, true, `${how}: a command answers (${answer.error})`);
      assert.equal(await s.execute(`return document.querySelectorAll('.konvajs-content canvas').length > 0`), true, `${how}: the canvas is there`);
    };

    /** Waits until the shell has refused the navigation, or the page has gone (as it would without the refusal). */
    const navigationDecided = async (refusedBefore, what) => {
      const gone = async () => (await s.execute(`return location.href`).catch(() => '')) !== PAGE;
      await until(async () => refusals() > refusedBefore || (await gone()), what);
    };

    const pointer = await xPointer(s);
    const target = pointer.screen(await toScreen(s, 60, 90)).map(Number);
    for (const [kind, data] of [['uri', 'about:blank'], ['text', 'Dropped from another program']]) {
      const source = await dragSource(kind, data);
      const refusedBefore = refusals();
      try {
        await drag(source.centre, target);
        await until(() => source.said.includes('ended'), `the end of the ${kind} drag`, { timeoutMs: 30_000, intervalMs: 20 });
        // The drop reached the page: the engine asked the other program for what it dropped.
        assert.ok(source.said.some((line) => line.startsWith('asked ')), `${kind}: the drop target asked for the data (${source.said})`);
        if (kind === 'uri') await navigationDecided(refusedBefore, 'the fate of the dropped link');
        screenshotRoot(`stray-input-${kind}-dropped`);
        await unchanged(`a dropped ${kind}`);
      } finally {
        source.stop();
      }
    }

    const refusedBefore = refusals();
    await s.execute(`location.href = 'about:blank'; return true;`);
    await navigationDecided(refusedBefore, 'the fate of the page script');
    await unchanged('a page script');

    // The design has unsaved changes: closing the window asks first, and Cancel keeps it.
    activateWindow(pointer.win.id);
    pressKeys('alt+F4');
    await s.waitFor(`return !!document.querySelector('${PROMPT}')`, { timeoutMs: 15_000 });
    await clickButtonWithText(s, 'Cancel', PROMPT);
    await s.waitFor(`return !document.querySelector('${PROMPT}')`);
    assert.ok(appWindows().some((w) => w.viewable && w.width >= 1000), 'the window stays');
    await unchanged('Alt+F4 answered Cancel');
  });
});
