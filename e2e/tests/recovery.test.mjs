// A page that fails is started again by the shell: a web process held stopped at start, and web processes
// killed again right after each restart, in the real application.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { Driver, freshHome, isAlive, sleep, withApp } from '../wd.mjs';
import { appPid, appWindows } from '../x11.mjs';
import { activateWindow, pressKeys } from '../keys.mjs';
import { screenshotRoot } from './frame.helpers.mjs';

/** The web processes the application runs. */
function webProcesses(app) {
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

const alive = isAlive;

async function until(check, timeoutMs, what) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

/** How many times a page of the editor has started, from the log. */
const pagesStarted = (driver) => (readFileSync(driver.log, 'utf8').match(/CONSOLE LOG Global configuration initialized/g) ?? []).length;

const messageWindow = () => appWindows().find((w) => w.viewable && w.width < 1000);

test('a web process stopped at start for 20 s is ended and the page loaded again: the editor works', async () => {
  const home = freshHome('recovery-stopped');
  const driver = await Driver.start({ env: home.env, name: 'recovery-stopped' });
  let session;
  try {
    driver.session().then((s) => (session = s), () => undefined);
    const app = await until(() => {
      try {
        return appPid(driver.proc.pid);
      } catch {
        return undefined;
      }
    }, 60_000, 'the application');
    const [stopped] = await until(() => webProcesses(app).length > 0 && webProcesses(app), 60_000, 'its web process');
    process.kill(stopped, 'SIGSTOP');
    const resume = setTimeout(() => alive(stopped) && process.kill(stopped, 'SIGCONT'), 20_000);
    try {
      await until(() => /The page of window main: .* is up again/.test(readFileSync(driver.log, 'utf8')), 120_000, 'the page up again');
    } finally {
      clearTimeout(resume);
      if (alive(stopped)) process.kill(stopped, 'SIGCONT');
    }
    const log = readFileSync(driver.log, 'utf8');
    assert.match(log, /The page of window main: (the page did not report ready in time|its web process stopped answering); ending its web process/);
    assert.match(log, /The page of window main: loading the page again/);
    assert.ok(!webProcesses(app).includes(stopped), 'the stopped process was ended');
    // WebDriver drops its session with a page that hung, so the editor is driven as a user drives it: the
    // pointer on "Add Text" draws a text on the canvas.
    const main = appWindows().find((w) => w.viewable && w.width >= 1000);
    const info = execFileSync('xwininfo', ['-id', main.id], { encoding: 'utf8' });
    const [left, top] = ['X', 'Y'].map((axis) => Number(info.match(new RegExp(`Absolute upper-left ${axis}:\\s+(-?\\d+)`))[1]));
    const shot = (name) => readFileSync(screenshotRoot(name));
    await sleep(1000);
    const before = shot('recovery-stopped-up');
    // The sidebar's "Add Text" button, below the menu bar.
    execFileSync('xdotool', ['mousemove', String(left + 32), String(top + 206), 'click', '1']);
    await until(() => !shot('recovery-stopped-after').equals(before), 20_000, 'a text drawn after the click');
  } finally {
    if (session) await session.quit();
    await driver.stop();
  }
});

test('web processes killed again right after each restart: the program stays up and says the editor cannot run', async () => {
  await withApp('recovery-killed', async (s, { driver }) => {
    await s.waitFor(`return !!window.__quorixTest`, { timeoutMs: 60_000 });
    const app = appPid(driver.proc.pid);
    const killed = new Set();
    for (let death = 0; death < 3; death++) {
      // Each new process is killed as soon as it has come up: once the shell has started it and its page
      // load has begun, which the shell logs.
      const [pid] = await until(() => {
        const fresh = webProcesses(app).filter((p) => !killed.has(p));
        return fresh.length > 0 && fresh;
      }, 30_000, 'a new web process');
      if (death > 0) {
        // WebKit ends the whole program when a web process it is starting dies before it has said who it is;
        // no program can catch that. The kill comes once the restarted page runs.
        await until(() => pagesStarted(driver) > death, 30_000, 'the restarted page');
      }
      process.kill(pid, 'SIGKILL');
      killed.add(pid);
      if (death === 0) {
        // The first death is told, and the page comes back.
        const message = await until(messageWindow, 30_000, 'the message that the editor stopped');
        activateWindow(message.id);
        pressKeys('Return');
      }
    }
    const message = await until(messageWindow, 30_000, 'the message that the editor cannot run');
    await sleep(300);
    screenshotRoot('recovery-gave-up');
    const log = readFileSync(driver.log, 'utf8');
    assert.match(log, /it failed 3 times in a short time, so it is not started again/);
    assert.doesNotMatch(log, /readPIDFromPeer/);
    await sleep(2000);
    assert.ok(alive(app), 'the program is still up');
    assert.ok(appWindows().some((w) => w.viewable && w.width >= 1000), 'the main window stays');
    assert.equal(webProcesses(app).filter((p) => !killed.has(p)).length, 0, 'nothing was started again');

    // "Try Again" (the message's default) starts the page once more.
    activateWindow(message.id);
    pressKeys('Return');
    const before = pagesStarted(driver);
    await until(() => pagesStarted(driver) > before, 60_000, 'the page loaded again');
    assert.match(readFileSync(driver.log, 'utf8'), /trying again, as the user asked/);
    assert.ok(alive(app));
  });
});
