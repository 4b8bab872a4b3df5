// A slow start is waited for and a page that fails is started again by the shell: a web process held stopped at
// start, and web processes killed again right after each restart, in the real application.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { Driver, freshHome, isAlive, sleep, withApp } from '../wd.mjs';
import { appPid, appWindows } from '../x11.mjs';
import { answerMessage, messageWindows, timesShown, webProcesses } from './pageLife.helpers.mjs';
import { screenshotRoot } from './frame.helpers.mjs';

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

const told = (driver, headline) => timesShown(driver.log, 'tells', headline);

/**
 * Starts the application in a fresh home without waiting for its page: WebDriver's session comes only once
 * the page is up, if ever. `run(driver, app)` gets the driver and the application's pid.
 */
async function withStartingApp(name, run) {
  const home = freshHome(name);
  const driver = await Driver.start({ env: home.env, name });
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
    await run(driver, app);
  } finally {
    if (session) await session.quit();
    await driver.stop();
  }
}

test('a web process stopped at start for 20 s is waited for: the page comes up without a restart and the editor works', async () => {
  await withStartingApp('recovery-stopped', async (driver, app) => {
    const [stopped] = await until(() => webProcesses(app).length > 0 && webProcesses(app), 60_000, 'its web process');
    process.kill(stopped, 'SIGSTOP');
    await sleep(20_000);
    assert.ok(alive(app), 'the program waits');
    assert.ok(webProcesses(app).includes(stopped), 'the stopped process is not ended within 20 s');
    // The main window may be shown meanwhile, saying the editor is starting.
    screenshotRoot('recovery-stopped-starting');
    process.kill(stopped, 'SIGCONT');
    // The main window comes with the editor's page.
    await until(() => appWindows().some((w) => w.viewable && w.width >= 1000), 120_000, 'the main window');
    const log = readFileSync(driver.log, 'utf8');
    assert.doesNotMatch(log, /ending its web process|loading the page again|The window main (tells|asks)/);
    assert.ok(webProcesses(app).includes(stopped), 'the page came up in the process that was stopped');
    // WebDriver drops its session with a page that hung, so the editor is driven as a user drives it: the
    // pointer on "Add Text" draws a text on the canvas.
    const main = appWindows().find((w) => w.viewable && w.width >= 1000);
    const info = execFileSync('xwininfo', ['-id', main.id], { encoding: 'utf8' });
    const [left, top] = ['X', 'Y'].map((axis) => Number(info.match(new RegExp(`Absolute upper-left ${axis}:\\s+(-?\\d+)`))[1]));
    const shot = (name) => readFileSync(screenshotRoot(name));
    // The editor's page has run, and the window shows it at rest before the click.
    await until(() => pagesStarted(driver) > 0, 60_000, 'the page run');
    let before = shot('recovery-stopped-up');
    for (;;) {
      await sleep(1000);
      const next = shot('recovery-stopped-up');
      if (next.equals(before)) break;
      before = next;
    }
    // The sidebar's "Add Text" button, below the menu bar.
    execFileSync('xdotool', ['mousemove', String(left + 32), String(top + 206), 'click', '1']);
    await until(() => !shot('recovery-stopped-after').equals(before), 20_000, 'a text drawn after the click');
  });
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
      if (death < 2) {
        // Each death is told, and the page comes back.
        await until(() => told(driver, 'The editor stopped') > death, 30_000, 'the message that the editor stopped');
        await until(() => messageWindows().length > 0, 30_000, 'the message window');
        if (death === 0) {
          await sleep(300);
          screenshotRoot('recovery-restarted');
        }
        await answerMessage(['Return']);
      }
    }
    await until(() => told(driver, 'The editor cannot run') > 0, 30_000, 'the message that the editor cannot run');
    await until(() => messageWindows().length > 0, 30_000, 'the message window');
    await sleep(300);
    screenshotRoot('recovery-gave-up');
    const log = readFileSync(driver.log, 'utf8');
    assert.match(log, /it failed 3 times in a row, so it is not started again/);
    assert.doesNotMatch(log, /readPIDFromPeer/);
    await sleep(2000);
    assert.ok(alive(app), 'the program is still up');
    assert.ok(appWindows().some((w) => w.viewable && w.width >= 1000), 'the main window stays');
    assert.equal(webProcesses(app).filter((p) => !killed.has(p)).length, 0, 'nothing was started again');

    // "Try Again" (the message's default) starts the page once more.
    const before = pagesStarted(driver);
    await answerMessage(['Return']);
    await until(() => pagesStarted(driver) > before, 60_000, 'the page loaded again');
    assert.match(readFileSync(driver.log, 'utf8'), /trying again, as the user asked/);
    assert.ok(alive(app));
  });
});

test('web processes killed during the start, before the main window is shown: the main window comes, whole, with the message', async () => {
  await withStartingApp('recovery-early', async (driver, app) => {
    const killed = new Set();
    let firstBeforeMain = false;
    while (told(driver, 'The editor cannot run') === 0) {
      // Each page is killed as soon as it runs (see above for why not sooner), the first one before the
      // splash has handed over to the main window.
      const fresh = webProcesses(app).filter((p) => !killed.has(p));
      if (fresh.length > 0 && pagesStarted(driver) > killed.size) {
        // On a very busy machine the shell may have shown the main window before the first page ran (its
        // ready deadline passed): the end must be the same.
        if (killed.size === 0) firstBeforeMain = !appWindows().some((w) => w.viewable && w.width >= 1000);
        for (const pid of fresh) {
          process.kill(pid, 'SIGKILL');
          killed.add(pid);
        }
      }
      assert.ok(killed.size <= 3, 'no more than three starts');
      await sleep(20);
    }
    await until(() => messageWindows().length > 0, 30_000, 'the message window');
    await sleep(300);
    screenshotRoot('recovery-early-gave-up');
    const shown = appWindows().filter((w) => w.viewable);
    assert.ok(shown.some((w) => w.width >= 1000), 'the main window is shown');
    assert.equal(messageWindows().length, 1, 'one message, over the main window');
    assert.equal(shown.length, 2, 'the splash has gone');
    assert.ok(alive(app), 'the program is still up');
    if (!firstBeforeMain) console.log('the main window was shown before the first page ran: the machine was slow');
  });
});
