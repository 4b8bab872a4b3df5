// Where the main window's page spends its time from the start of its load to its "frontend" report, read
// from the page's own performance entries (navigation timing, paint and marks; the engine keeps no resource
// timing for the application's own scheme, so a stage of interest is best marked with performance.mark):
//
//   xvfb-run -a node bench/startup_profile.mjs [runs]
//
// Prints, per run, the moments of the navigation, the first paint and every mark, the ready report among
// them, in milliseconds from the start of the page's load; and the medians over the runs. A start that a
// busy machine failed is made again, and one given up on says so.

import { execFileSync } from 'node:child_process';
import { freshHome, withApp } from '../e2e/wd.mjs';
import { retried } from './steps.mjs';

const runs = Number(process.argv[2] ?? 3);
const uptime = () => execFileSync('uptime', { encoding: 'utf8' }).trim();
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const COLLECT = `
  const ready = performance.getEntriesByName('quorix:frontend-reported')[0];
  if (!ready) return null;
  const rows = [];
  const nav = performance.getEntriesByType('navigation')[0];
  if (nav) {
    rows.push(['navigation: response end', nav.responseEnd]);
    rows.push(['navigation: DOM interactive', nav.domInteractive]);
    rows.push(['navigation: DOMContentLoaded end', nav.domContentLoadedEventEnd]);
    rows.push(['navigation: load end', nav.loadEventEnd]);
  }
  for (const p of performance.getEntriesByType('paint')) rows.push(['paint: ' + p.name, p.startTime]);
  for (const m of performance.getEntriesByType('mark')) rows.push(['mark: ' + m.name, m.startTime]);
  return rows;`;

console.log(`before: ${uptime()}`);
const all = new Map();
for (let i = 0; i < runs; i++) {
  // A start that a busy machine failed (its page not ready in time) is made again, afresh.
  const rows = await retried(`start ${i + 1}`, async () => {
    let entries;
    await withApp(`bench-profile-${i}`, async (s) => {
      entries = await s.waitFor(COLLECT, { timeoutMs: 60000 });
    }, { env: freshHome(`bench-profile-${i}`).env });
    return entries;
  });
  console.log(`run ${i + 1}:`);
  for (const [name, t] of rows.sort((a, b) => a[1] - b[1])) {
    console.log(`  ${t.toFixed(1).padStart(8)}  ${name.replace(/-[\w]{8}\.(js|css)/, '.$1')}`);
    const key = name.replace(/-[\w]{8}\.(js|css)/, '.$1');
    if (!all.has(key)) all.set(key, []);
    all.get(key).push(t);
  }
}
console.log(`medians over ${runs} runs (ms from the start of the page's load):`);
for (const [name, ts] of [...all].sort((a, b) => median(a[1]) - median(b[1]))) console.log(`  ${median(ts).toFixed(1).padStart(8)}  ${name}`);
console.log(`after: ${uptime()}`);
