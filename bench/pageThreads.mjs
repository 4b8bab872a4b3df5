// The application's processes as the kernel counts them: processor time of each, and of the page's main
// thread on its own, sampled against the clock.

import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { appPid } from '../e2e/x11.mjs';

/** Processor time of a process, all its threads, in milliseconds (the kernel counts in clock ticks). */
function cpuMs(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) * 10;
}

function childrenOf(pid) {
  const out = execFileSync('ps', ['-o', 'pid=,comm=', '--ppid', String(pid)], { encoding: 'utf8' });
  return out.split('\n').filter(Boolean).map((line) => line.trim().split(/\s+/));
}

/** The application, its page processes and the X server it draws on. */
export function processes(driver) {
  const app = appPid(driver.proc.pid);
  const pages = childrenOf(app).filter(([, comm]) => comm.startsWith('WebKitWebProces')).map(([pid]) => Number(pid));
  const display = (process.env.DISPLAY ?? '').replace(/^:/, '').split('.')[0];
  const xserver = execFileSync('ps', ['-eo', 'pid=,args='], { encoding: 'utf8' }).split('\n')
    .map((line) => line.trim().match(/^(\d+)\s+(\S*Xvfb)\s+:(\d+)/)).find((m) => m && m[3] === display);
  return { app, pages, xserver: xserver ? Number(xserver[1]) : null };
}

export function cpuNow(procs) {
  const safe = (pid) => { try { return cpuMs(pid); } catch { return 0; } };
  return { page: procs.pages.reduce((a, pid) => a + safe(pid), 0), main: mainThreadNs(procs) / 1e6, app: safe(procs.app), x: procs.xserver ? safe(procs.xserver) : 0 };
}

/** Processor time of the page's main thread (the web process's first thread), nanoseconds, from the scheduler's count. */
export function mainThreadNs(procs) {
  let ns = 0;
  for (const pid of procs.pages) {
    try { ns += Number(readFileSync(`/proc/${pid}/task/${pid}/schedstat`, 'utf8').split(' ')[0]); } catch { /* gone */ }
  }
  return ns;
}

/**
 * Samples the main thread's processor time (or what `read` reads) against the clock while `run` drives the
 * page; answers the samples as [epoch ms, ns]. The driver's requests leave this process's event loop free
 * to sample.
 */
export async function sampled(procs, run, read = mainThreadNs) {
  const samples = [];
  const take = () => samples.push([performance.timeOrigin + performance.now(), read(procs)]);
  take();
  const timer = setInterval(take, 1);
  try {
    await run();
  } finally {
    clearInterval(timer);
    take();
  }
  return samples;
}

/** The sampled count at a moment, between the samples around it. */
export function countAt(samples, t) {
  let lo = 0;
  let hi = samples.length - 1;
  if (t <= samples[0][0]) return samples[0][1];
  if (t >= samples[hi][0]) return samples[hi][1];
  while (hi - lo > 1) {
    const mid = (lo + hi) >> 1;
    if (samples[mid][0] <= t) lo = mid;
    else hi = mid;
  }
  const [t0, v0] = samples[lo];
  const [t1, v1] = samples[hi];
  return v0 + ((v1 - v0) * (t - t0)) / Math.max(1e-9, t1 - t0);
}


/**
 * The scheduler's two counts of the page's main thread, nanoseconds: time on a processor, and time waiting
 * for one (ready to run, the machine busy with others).
 */
export function mainThreadWaitNs(procs) {
  let ns = 0;
  for (const pid of procs.pages) {
    try { ns += Number(readFileSync(`/proc/${pid}/task/${pid}/schedstat`, 'utf8').split(' ')[1]); } catch { /* gone */ }
  }
  return ns;
}

/**
 * Runs `run` while sampling both scheduler counts of the page's main thread every millisecond; answers what
 * it answered and the samples, { run, wait }, each as [epoch ms, ns].
 */
export async function withScheduleSamples(procs, run) {
  const samples = { run: [], wait: [] };
  const take = () => {
    const t = performance.timeOrigin + performance.now();
    samples.run.push([t, mainThreadNs(procs)]);
    samples.wait.push([t, mainThreadWaitNs(procs)]);
  };
  take();
  const timer = setInterval(take, 1);
  try {
    return { result: await run(), samples };
  } finally {
    clearInterval(timer);
    take();
  }
}
