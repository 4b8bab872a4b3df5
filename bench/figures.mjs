// What the benchmarks share: summaries of their samples, the machine's load, and a window manager for those
// that press real keys and move the real pointer.

import { execFileSync, spawn } from 'node:child_process';
import { countAt } from './pageThreads.mjs';

export const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * (s.length - 1) + 0.5))] : NaN;
};

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

export const mean = (xs) => xs.reduce((a, b) => a + b, 0) / Math.max(1, xs.length);

/** "median 12 ms (11, 12, 15)": the median and every sample, in milliseconds. */
export const samples = (xs, digits = 0) => `median ${median(xs).toFixed(digits)} ms (${xs.map((x) => x.toFixed(digits)).join(', ')})`;

export const uptime = () => execFileSync('uptime', { encoding: 'utf8' }).trim();

/** Starts openbox when it is installed (real keys and clicks need a focused, managed window); null otherwise. */
export function windowManager() {
  try {
    execFileSync('sh', ['-c', 'command -v openbox'], { stdio: 'ignore' });
  } catch {
    return null;
  }
  return spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
}

/**
 * Page script that keeps a probe turning between the page's tasks, a message at a time, and records the
 * times between two turns: how long the page was held, by a task of its own, or by a frame (its callbacks
 * and the engine's style, layout and painting; a frame callback asked for at every frame marks each).
 * `window.__held.start()` begins a span; `window.__held.stop()` ends it and answers the holds of more than
 * 5 ms as [start, duration, whether it is a frame] in the page's clock, and the page's time origin.
 */
export const HELD_PROBE = `
  if (!window.__held) {
    const channel = new MessageChannel();
    const held = window.__held = { running: false, last: 0, holds: [], frames: [] };
    // A hold is cut at the frames that began in it: before the first, a task; from each frame on, that frame.
    const note = (now) => {
      if (now - held.last > 5) {
        const cuts = [held.last, ...held.frames.filter((t) => t > held.last && t < now), now];
        for (let k = 0; k + 1 < cuts.length; k++) if (cuts[k + 1] - cuts[k] > 5) held.holds.push([cuts[k], cuts[k + 1] - cuts[k], k > 0]);
      }
      held.last = now;
    };
    channel.port1.onmessage = () => {
      if (!held.running) return;
      note(performance.now());
      channel.port2.postMessage(0);
    };
    const frame = () => { if (!held.running) return; held.frames.push(performance.now()); requestAnimationFrame(frame); };
    held.start = () => { held.running = true; held.holds = []; held.frames = []; held.last = performance.now(); channel.port2.postMessage(0); requestAnimationFrame(frame); };
    held.stop = () => { note(performance.now()); held.running = false; return { holds: held.holds, origin: performance.timeOrigin }; };
  }`;

/**
 * The longest of the page's holds that hold a frame, and of those that do not (a task of the page's own),
 * each by the clock (with the main thread's own processor time in it and its time waiting for a
 * processor) and by the main thread's processor time alone.
 */
export function longestHolds({ holds, origin }, samples) {
  const within = (key, [start, duration]) => (countAt(samples[key], origin + start + duration) - countAt(samples[key], origin + start)) / 1e6;
  const longest = (kind) => {
    const of = holds.filter((h) => h[2] === kind);
    const byClock = of.reduce((best, h) => (!best || h[1] > best[1] ? h : best), null);
    return {
      clock: byClock ? byClock[1] : 0,
      clockCpu: byClock ? within('run', byClock) : 0,
      clockWait: byClock ? within('wait', byClock) : 0,
      cpu: Math.max(0, ...of.map((h) => within('run', h))),
    };
  };
  return { task: longest(false), frame: longest(true) };
}
