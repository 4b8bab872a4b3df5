// Start-up and bridge figures of the real application beside its peer, a bare web view on the same engine
// (build/quorix_webview_peer), started alternately with it, both the same way: by WebKitWebDriver:
//
//   xvfb-run -a node bench/startup_bench.mjs [runs]
//
// For each start of the application: process start -> the page's "frontend" report (the page marks the
// moment it sends it), process start -> the main window shown (the page learns that it became visible),
// and the median round trip of 1,000 get_platform_info calls from the page (20 batches of 50: the page's
// clock is coarse). For each start of the peer: process start -> its page's first script reaching native
// code, and the same round trips through a handler that answers at once. Most of a start from the process
// is the engine's and the driver's (the web process and the session), the same for both: so beside the
// ratio of the two start figures, each page's own time, from the start of its load to its ready report
// (ours: the "frontend" report; the peer's: its first script), with the ratio of each pair; and ours from
// the start of its load to the main window shown.
// Seconds from process start come from the kernel's record of the start (/proc, 10 ms ticks).
// A start that a busy machine failed is made again, afresh, and one given up on says so.

import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { Driver, freshHome, withApp } from '../e2e/wd.mjs';
import { appPid, secondsSinceStart } from '../e2e/x11.mjs';
import { median, uptime } from './figures.mjs';
import { retried } from './steps.mjs';

const runs = Number(process.argv[2] ?? 5);
const PEER = join(import.meta.dirname, '..', 'build', 'quorix_webview_peer');
const list = (xs, digits = 0) => xs.map((x) => x.toFixed(digits)).join(', ');

/** The process's start as an epoch time in milliseconds, read against this machine's clock. */
function startedAtMs(pid) {
  return Date.now() - secondsSinceStart(pid) * 1000;
}

const ROUND_TRIPS = `
  const done = arguments[0];
  (async () => {
    const ipc = window.webkit.messageHandlers.ipc;
    const t = [];
    for (let b = 0; b < 20; b++) {
      const a = performance.now();
      for (let i = 0; i < 50; i++) await ipc.postMessage({ cmd: 'get_platform_info', args: {} });
      t.push((performance.now() - a) / 50);
    }
    done(t);
  })();`;

async function appRun(i) {
  let figures;
  await withApp(`bench-startup-${i}`, async (s, { driver }) => {
    const started = startedAtMs(appPid(driver.proc.pid));
    // Installed while the splash still shows; the main window becomes visible at the hand-over.
    await s.execute(`window.__shownAt = null;
      if (document.visibilityState === 'visible') window.__shownAt = -1;
      else document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'visible' && window.__shownAt === null) window.__shownAt = performance.now(); });`);
    const [origin, reported, shown] = await s.waitFor(`
      const mark = performance.getEntriesByName('quorix:frontend-reported')[0];
      return mark && window.__shownAt !== null ? [performance.timeOrigin, mark.startTime, window.__shownAt] : null;`, { timeoutMs: 60000 });
    // On a busy machine the driver may answer only after the hand-over: that start cannot time the showing.
    if (shown < 0) throw Object.assign(new Error('the main window was shown before the benchmark looked'), { busyMachine: true });
    // The round trips once the window has settled after the hand-over.
    await s.executeAsync(`const done = arguments[0]; setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(done)), 1000);`);
    const trips = await s.executeAsync(ROUND_TRIPS);
    figures = { frontend: origin + reported - started, page: origin - started, shown: origin + shown - started, trip: median(trips) };
  }, { env: freshHome(`bench-startup-${i}`).env });
  return figures;
}

/** The program that the driver started. */
function childOf(driverPid) {
  const out = execFileSync('ps', ['-o', 'pid=', '--ppid', String(driverPid)], { encoding: 'utf8' });
  const pid = Number(out.trim().split(/\s+/)[0]);
  if (!pid) throw new Error('the peer process was not found');
  return pid;
}

async function peerRun(i) {
  const home = freshHome(`bench-peer-${i}`);
  const driver = await Driver.start({ env: home.env, name: `bench-peer-${i}` });
  let session;
  try {
    session = await driver.session([], PEER, { origin: 'peer://localhost' });
    const started = startedAtMs(childOf(driver.proc.pid));
    const [origin, ready, trip] = await session.waitFor(
      `return window.__peer && window.__peer.trip !== null ? [performance.timeOrigin, window.__peer.ready, window.__peer.trip] : null;`,
      { timeoutMs: 60000 },
    );
    return { ready: origin + ready - started, page: origin - started, trip };
  } finally {
    if (session) await session.quit();
    await driver.stop();
  }
}

console.log(`before: ${uptime()}`);
const app = [];
const peer = [];
// A start that a busy machine failed (a wait for its page that ran out) is made again, afresh.
for (let i = 0; i < runs; i++) {
  app.push(await retried(`start ${i + 1} of the application`, () => appRun(i)));
  peer.push(await retried(`start ${i + 1} of the peer`, () => peerRun(i)));
}
const col = (rows, key) => rows.map((r) => r[key]);
console.log(`runs: ${runs} of each`);
console.log(`process start -> "frontend" reported:     median ${median(col(app, 'frontend')).toFixed(0)} ms (${list(col(app, 'frontend'))})`);
console.log(`  peer: process start -> page script runs: median ${median(col(peer, 'ready')).toFixed(0)} ms (${list(col(peer, 'ready'))})`);
console.log(`  of which process start -> the page's load begins: ours median ${median(col(app, 'page')).toFixed(0)} ms, peer ${median(col(peer, 'page')).toFixed(0)} ms (the engine and the driver's session)`);
console.log(`  ratio of each pair (ours / peer):         ${app.map((a, k) => (a.frontend / peer[k].ready).toFixed(2)).join(', ')}; of the medians ${(median(col(app, 'frontend')) / median(col(peer, 'ready'))).toFixed(2)}`);
const own = (rows, key) => rows.map((r) => r[key] - r.page);
console.log(`the page's own time, its load -> ready:    ours median ${median(own(app, 'frontend')).toFixed(0)} ms (${list(own(app, 'frontend'))}), ` +
  `peer median ${median(own(peer, 'ready')).toFixed(0)} ms (${list(own(peer, 'ready'))})`);
console.log(`  ratio of each pair (ours / peer):         ${app.map((a, k) => ((a.frontend - a.page) / (peer[k].ready - peer[k].page)).toFixed(2)).join(', ')}; of the medians ${(median(own(app, 'frontend')) / median(own(peer, 'ready'))).toFixed(2)}`);
console.log(`process start -> main window shown:        median ${median(col(app, 'shown')).toFixed(0)} ms (${list(col(app, 'shown'))}); ` +
  `from the page's load: median ${median(own(app, 'shown')).toFixed(0)} ms (${list(own(app, 'shown'))}) (the splash shows for 3 s from the process start at least)`);
console.log(`bridge round trip, get_platform_info (median of 1,000 in batches of 50): median ${median(col(app, 'trip')).toFixed(3)} ms (${list(col(app, 'trip'), 3)})`);
console.log(`  peer: the same calls to a handler that answers at once:                median ${median(col(peer, 'trip')).toFixed(3)} ms (${list(col(peer, 'trip'), 3)})`);
console.log(`after: ${uptime()}`);
