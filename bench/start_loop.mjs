// Starts the application again and again, each time in a fresh home and without WebDriver, as a user starts
// it, until its editor works: a real click on "Add Text" draws a text on the canvas. Beside it, optionally,
// `stress-ng --cpu N` keeps every processor busy:
//
//   xvfb-run -a -s "-screen 0 1400x900x24" node bench/start_loop.mjs [starts] [stress-ng CPUs]
//
// For each start: seconds from the process's start to the main window shown, to the page's first run (its
// "Global configuration initialized" log line) and to the first click on "Add Text" that drew a text; and
// whether the program said the editor cannot run or started its page again. A start that does not come up
// within 10 minutes counts as failed. Prints each start, then the count of working starts and the median and
// longest times.

import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, openSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { APP, OUT, freshHome, isAlive, sleep } from '../e2e/wd.mjs';
import { appWindows } from '../e2e/x11.mjs';
import { median, uptime, windowManager } from './figures.mjs';

const starts = Number(process.argv[2] ?? 20);
const cpus = Number(process.argv[3] ?? 0);
const BOUND_MS = 10 * 60_000;

/** A picture of part of the screen, as bytes to compare. */
function shot(x, y, width, height) {
  return execFileSync('import', ['-window', 'root', '-crop', `${width}x${height}+${x}+${y}`, 'rgb:-'], { maxBuffer: 64 << 20 });
}

/** Where the main window's inside lies on the screen, once it is shown. */
function mainArea(pid) {
  const main = appWindows('Quorix', { pid }).find((w) => w.viewable && w.width >= 1000);
  if (!main) return undefined;
  const info = execFileSync('xwininfo', ['-id', main.id], { encoding: 'utf8' });
  const [left, top] = ['X', 'Y'].map((axis) => Number(info.match(new RegExp(`Absolute upper-left ${axis}:\\s+(-?\\d+)`))[1]));
  return { left, top };
}

async function oneStart(i) {
  const home = freshHome(`start-loop-${i}`);
  mkdirSync(OUT, { recursive: true });
  const logPath = join(OUT, `start-loop-${i}.log`);
  const fd = openSync(logPath, 'w');
  const started = Date.now();
  const app = spawn(APP, [], { env: { ...process.env, ...home.env }, stdio: ['ignore', fd, fd] });
  const log = () => readFileSync(logPath, 'utf8');
  const seconds = () => (Date.now() - started) / 1000;
  const result = { shown: NaN, page: NaN, working: NaN, clicks: 0, gaveUp: false, restarts: 0 };
  try {
    let area;
    while (Date.now() - started < BOUND_MS) {
      if (app.exitCode !== null) throw new Error(`the program ended (${app.exitCode})`);
      if (/The window main tells: The editor cannot run/.test(log())) {
        result.gaveUp = true;
        break;
      }
      if (!area && (area = mainArea(app.pid))) result.shown = seconds();
      if (Number.isNaN(result.page) && /Global configuration initialized/.test(log())) result.page = seconds();
      if (area && !Number.isNaN(result.page)) break;
      await sleep(100);
    }
    if (area && !result.gaveUp) {
      // The canvas, where a new text appears, once it is drawn: two pictures in a row alike.
      const canvas = () => shot(area.left + 450, area.top + 250, 650, 350);
      let before = canvas();
      for (;;) {
        await sleep(500);
        const next = canvas();
        if (next.equals(before)) break;
        before = next;
      }
      // Clicks on "Add Text" until one draws: the page may be drawn before it takes clicks.
      while (Date.now() - started < BOUND_MS && Number.isNaN(result.working)) {
        execFileSync('xdotool', ['mousemove', String(area.left + 32), String(area.top + 206), 'click', '1']);
        result.clicks += 1;
        const clicked = Date.now();
        while (Date.now() - clicked < 5000) {
          if (!canvas().equals(before)) {
            result.working = seconds();
            break;
          }
          await sleep(100);
        }
      }
    }
    result.restarts = (log().match(/loading the page again in/g) ?? []).length;
  } finally {
    app.kill('SIGTERM');
    const end = Date.now() + 10_000;
    while (isAlive(app.pid) && app.exitCode === null && Date.now() < end) await sleep(50);
    if (app.exitCode === null) app.kill('SIGKILL');
    await new Promise((r) => (app.exitCode !== null || app.signalCode !== null ? r() : app.once('exit', r)));
  }
  return result;
}

console.log(uptime());
const wm = windowManager();
if (wm) await sleep(500);
const stress = cpus > 0 ? spawn('stress-ng', ['--cpu', String(cpus), '--timeout', '0'], { stdio: 'ignore' }) : null;
if (stress) await sleep(3000);
const results = [];
try {
  if (stress) console.log(`beside stress-ng --cpu ${cpus}; ${uptime()}`);
  for (let i = 1; i <= starts; i++) {
    const r = await oneStart(i);
    results.push(r);
    const f = (x) => (Number.isNaN(x) ? '-' : x.toFixed(1));
    console.log(
      `start ${i}: main shown ${f(r.shown)} s, page run ${f(r.page)} s, working ${f(r.working)} s (${r.clicks} click${r.clicks === 1 ? '' : 's'})` +
        `${r.restarts ? `, page started again ${r.restarts} times` : ''}${r.gaveUp ? ', GAVE UP' : ''}; ${uptime()}`,
    );
  }
} finally {
  if (stress) {
    stress.kill('SIGTERM');
    await new Promise((r) => (stress.exitCode !== null || stress.signalCode !== null ? r() : stress.once('exit', r)));
  }
  wm?.kill();
}
const working = results.filter((r) => !Number.isNaN(r.working));
const times = working.map((r) => r.working);
console.log(`${working.length} of ${results.length} starts reached a working editor` +
  (times.length ? `; to working: median ${median(times).toFixed(1)} s, longest ${Math.max(...times).toFixed(1)} s` : ''));
console.log(uptime());
process.exitCode = working.length === results.length ? 0 : 1;
