// Shared steps of the tests of a page's life: the application's web processes, what the shell told or asked
// the user (from its log), its native messages on the screen, and clicks into the page with the X pointer.

import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { isAlive, sleep } from '../wd.mjs';
import { appWindows } from '../x11.mjs';
import { activateWindow } from '../keys.mjs';

/** The web processes the application runs. */
export function webProcesses(app) {
  try {
    return execFileSync('ps', ['-o', 'pid=,comm=', '--ppid', String(app)], { encoding: 'utf8' })
      .split('\n')
      .map((l) => l.trim().split(/\s+/))
      .filter(([, comm]) => comm === 'WebKitWebProces' || comm === 'WebKitWebProcess')
      .map(([pid]) => Number(pid));
  } catch {
    return [];
  }
}

/** Real key presses, 30 ms apart, as a user types them. */
export function typeKeys(...keys) {
  execFileSync('xdotool', ['key', '--clearmodifiers', '--delay', '30', ...keys]);
}

/** Stops the processes (SIGSTOP) and answers a function that lets them go on (SIGCONT), once. */
export function stopProcesses(pids) {
  for (const pid of pids) process.kill(pid, 'SIGSTOP');
  let resumed = false;
  return () => {
    if (resumed) return;
    resumed = true;
    for (const pid of pids.filter(isAlive)) process.kill(pid, 'SIGCONT');
  };
}

/**
 * The messages the window main showed, in order, from the log: `kind` is "asks" for a question and "tells"
 * for a notice; each is its headline and text as one line.
 */
export function shown(log, kind) {
  const prefix = `The window main ${kind}: `;
  return readFileSync(log, 'utf8')
    .split('\n')
    .filter((line) => line.startsWith(prefix))
    .map((line) => line.slice(prefix.length));
}

/** How many times the window main showed a message of that kind and headline. */
export const timesShown = (log, kind, headline) => shown(log, kind).filter((m) => m.startsWith(headline)).length;

/** The native messages on the screen: small windows of the program that belong to another of its windows. */
export function messageWindows() {
  return appWindows().filter((w) => {
    if (!w.viewable || w.width >= 1000) return false;
    try {
      return /window id #/.test(execFileSync('xprop', ['-id', w.id, 'WM_TRANSIENT_FOR'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }));
    } catch {
      return false; // gone meanwhile
    }
  });
}

export const mainWindow = () => appWindows().find((w) => w.viewable && w.width >= 1000);

/**
 * Answers the message on the screen with real keys: Return takes its default button ("Wait", "Try Again",
 * "OK"), shift+Tab then Return the button before it. A message that goes while it is being answered (another
 * took its place) is looked up again.
 */
export async function answerMessage(keys, { timeoutMs = 60_000 } = {}) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const [message] = messageWindows();
    if (message) {
      try {
        activateWindow(message.id);
        // The focus is on the default button once the message has the input focus and has been drawn.
        await sleep(300);
        typeKeys(...keys);
        return;
      } catch (error) {
        if (Date.now() > end) throw error;
      }
    }
    if (Date.now() > end) throw new Error('no message to answer');
    await sleep(50);
  }
}

/**
 * Where page (viewport) points lie on the screen: the X pointer is moved onto the page and the page tells
 * where it saw it. Answers a function from page to screen points.
 */
export async function pageToScreen(s) {
  const main = mainWindow();
  const info = execFileSync('xwininfo', ['-id', main.id], { encoding: 'utf8' });
  const [left, top, width, height] = ['Absolute upper-left X', 'Absolute upper-left Y', 'Width', 'Height'].map((name) =>
    Number(info.match(new RegExp(`${name}:\\s+(-?\\d+)`))[1]),
  );
  const [px, py] = [left + Math.round(width / 2), top + Math.round(height / 2)];
  await s.execute(`window.__pointerAt = null; window.addEventListener('pointermove', (e) => (window.__pointerAt = [e.clientX, e.clientY]));`);
  execFileSync('xdotool', ['mousemove', String(px - 5), String(py)]);
  execFileSync('xdotool', ['mousemove', String(px), String(py)]);
  const [cx, cy] = await s.waitFor(`return window.__pointerAt`);
  return (x, y) => [Math.round(x + px - cx), Math.round(y + py - cy)];
}

/** Clicks with the X pointer in the middle of the page's element. */
export async function clickInPage(s, toScreen, css) {
  const [x, y] = await s.execute(`const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]`, css);
  const [sx, sy] = toScreen(x, y);
  execFileSync('xdotool', ['mousemove', String(sx), String(sy), 'click', '1']);
}
