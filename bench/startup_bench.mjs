// Start-up and bridge figures of the real application, driven through WebKitWebDriver.
//
//   xvfb-run -a node bench/startup_bench.mjs [runs]
//
// Prints, over several starts: process start -> page shell parsed (the application script has mounted the
// root), process start -> the "frontend" report (100 ms after mount), and the median round trip of 1,000
// list_system_fonts calls from the page once the font cache is warm.

import { readFileSync } from 'node:fs';
import { withApp } from '../e2e/wd.mjs';
import { appPid } from '../e2e/x11.mjs';

const runs = Number(process.argv[2] ?? 5);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

function processStartEpochMs(pid) {
  const btime = Number(readFileSync('/proc/stat', 'utf8').match(/^btime (\d+)$/m)[1]);
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const startTicks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
  return (btime + startTicks / 100) * 1000;
}

const toMount = [];
const toReady = [];
const roundTrips = [];
for (let i = 0; i < runs; i++) {
  await withApp(`bench-${i}`, async (s, { driver }) => {
    const started = processStartEpochMs(appPid(driver.proc.pid));
    const nav = await s.waitFor(`
      const n = performance.getEntriesByType('navigation')[0];
      return n && n.domContentLoadedEventEnd > 0 ? [performance.timeOrigin, n.domContentLoadedEventStart] : null;`);
    const mount = nav[0] + nav[1];
    toMount.push(mount - started);
    toReady.push(mount + 100 - started);
    await s.invoke('list_system_fonts');
    const times = await s.executeAsync(`
      const done = arguments[0];
      (async () => {
        const ipc = window.webkit.messageHandlers.ipc;
        // The page's clock is coarse (about 1 ms), so time batches of 10 calls.
        const t = [];
        for (let b = 0; b < 100; b++) {
          const a = performance.now();
          for (let i = 0; i < 10; i++) await ipc.postMessage({ cmd: 'list_system_fonts', args: {} });
          t.push((performance.now() - a) / 10);
        }
        done(t);
      })();`);
    roundTrips.push(median(times));
  });
}

console.log(`runs: ${runs}`);
console.log(`process start -> page mounted:      median ${median(toMount).toFixed(0)} ms (${toMount.map((x) => x.toFixed(0)).join(', ')})`);
console.log(`process start -> "frontend" report: median ${median(toReady).toFixed(0)} ms`);
console.log(`bridge round trip, list_system_fonts (1,000 calls in batches of 10, warm cache): median ${median(roundTrips).toFixed(3)} ms`);
