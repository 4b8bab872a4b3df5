// What the X server shows: the application's top-level windows, their sizes and whether they are mapped.

import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

// Windows come and go while the tree is read (the splash closing, a menu popping up): xwininfo then fails
// on the vanished one, and reading again gives a consistent tree.
function windowTree() {
  for (let attempt = 0; ; attempt++) {
    try {
      return execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    } catch (error) {
      if (attempt >= 20) throw error;
    }
  }
}

/** The top-level windows titled `title`; with `pid`, only those that process owns. */
export function appWindows(title = 'Quorix', { pid } = {}) {
  const tree = windowTree();
  const found = [];
  for (const line of tree.split('\n')) {
    const m = line.match(/^\s*(0x[0-9a-f]+) "([^"]*)":.*?\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)/);
    if (!m || m[2] !== title) continue;
    let info;
    try {
      info = execFileSync('xwininfo', ['-id', m[1]], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    } catch {
      continue; // gone meanwhile
    }
    if (pid !== undefined && windowPid(m[1]) !== pid) continue;
    found.push({
      id: m[1],
      width: Number(m[3]),
      height: Number(m[4]),
      viewable: /Map State: IsViewable/.test(info),
      decorated: undefined,
    });
  }
  return found;
}

function windowPid(id) {
  try {
    const out = execFileSync('xprop', ['-id', id, '_NET_WM_PID'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    const m = out.match(/= (\d+)/);
    return m ? Number(m[1]) : undefined;
  } catch {
    return undefined;
  }
}

/** Seconds since the process started, from /proc (10 ms resolution). */
export function secondsSinceStart(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  const startTicks = Number(fields[19]);
  const uptime = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
  return uptime - startTicks / 100;
}

/** The pid of the application that the driver started. */
export function appPid(driverPid) {
  const out = execFileSync('ps', ['-o', 'pid=,comm=', '--ppid', String(driverPid)], { encoding: 'utf8' });
  const line = out.split('\n').find((l) => l.trim().endsWith('quorix'));
  if (!line) throw new Error('application process not found');
  return Number(line.trim().split(/\s+/)[0]);
}

/** Whether a menu of the application is open: GTK shows it as a top-level window named after the program. */
export function menuShown() {
  const tree = execFileSync('xwininfo', ['-root', '-children'], { encoding: 'utf8' });
  return tree.split('\n').some((line) => {
    const id = line.match(/^\s*(0x[0-9a-f]+) "quorix"/)?.[1];
    if (!id) return false;
    try {
      return /Map State: IsViewable/.test(execFileSync('xwininfo', ['-id', id], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }));
    } catch {
      return false; // closed meanwhile
    }
  });
}
