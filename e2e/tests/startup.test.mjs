import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { withApp, sleep, Driver, freshHome } from '../wd.mjs';
import { appWindows, appPid, secondsSinceStart } from '../x11.mjs';

/** How many web processes the application runs. */
function webProcesses(pid) {
  try {
    return execFileSync('ps', ['-o', 'comm=', '--ppid', String(pid)], { encoding: 'utf8' }).split('\n').filter((c) => c.startsWith('WebKitWebProces')).length;
  } catch {
    return 0;
  }
}

const isMain = (w) => w.width === 1200 && w.height === 800;
const isSplash = (w) => w.width === 540 && w.height === 360;

test('the splash shows alone, then gives way to main no earlier than 3 s after start', async () => {
  const home = freshHome('startup');
  const driver = await Driver.start({ env: home.env, name: 'startup' });
  let session;
  try {
    // Watch the screen from before the application starts, while the session is being created.
    const sessionReady = driver.session().then((s) => (session = s));
    let pid;
    const timeline = [];
    // Bounded by time, not by a count of polls: on a busy machine the driver alone may take many seconds
    // to start the application, and every poll costs more.
    const deadline = Date.now() + 120_000;
    while (Date.now() < deadline) {
      if (!pid) {
        try {
          pid = appPid(driver.proc.pid);
        } catch {
          /* not started yet */
        }
      }
      if (pid) {
        // Only this run's windows: a window of the test before may not be gone yet.
        const windows = appWindows('Quorix', { pid });
        const pages = webProcesses(pid);
        // Read once the windows are: a window seen shown was shown by then. Read before, the time could
        // come before a show that happened while the windows were listed, tens of ms on a busy machine.
        const t = secondsSinceStart(pid);
        timeline.push({
          t,
          splash: windows.some((w) => isSplash(w) && w.viewable),
          splashExists: windows.some(isSplash),
          main: windows.some((w) => isMain(w) && w.viewable),
          mainExists: windows.some(isMain),
          pages,
        });
        if (timeline.at(-1).main && !timeline.at(-1).splashExists) break;
      }
      await sleep(15);
    }
    await sessionReady;
    const firstSplash = timeline.find((e) => e.splash);
    const seen = (e) => `${e.t.toFixed(2)}s splash ${e.splashExists ? (e.splash ? 'shown' : 'hidden') : '-'} main ${e.mainExists ? (e.main ? 'shown' : 'hidden') : '-'}`;
    assert.ok(firstSplash, `the splash was seen; the screen went: ${timeline.slice(0, 8).map(seen).join(', ')} … (${timeline.length} looks)`);
    assert.ok(firstSplash.mainExists && !firstSplash.main, 'while the splash shows, main exists and is hidden');
    // The splash's page and the main page share one web process.
    assert.equal(Math.max(...timeline.filter((e) => e.splashExists).map((e) => e.pages)), 1);
    const shown = timeline.find((e) => e.main);
    assert.ok(shown, 'main was shown');
    assert.ok(shown.t >= 3.0 - 0.02, `main shown at ${shown.t}s after start`);
    assert.ok(timeline.filter((e) => e.t < shown.t).every((e) => !e.main));
    const gone = timeline.find((e) => e.main && !e.splashExists);
    assert.ok(gone && gone.t - shown.t < 2, 'the splash is closed soon after the hand-over');

    const page = await session.execute('return [window.designKey, window.labelContent, window.pixelsPerMm]');
    assert.deepEqual(page, ['', null, 3.779528]);
    await session.screenshot('startup-main');
  } finally {
    if (session) await session.quit();
    await driver.stop();
  }
});

test('the bridge answers fonts, refuses unknown names and ACL-less plug-in commands', async () => {
  await withApp('bridge', async (s) => {
    const fonts = await s.invoke('list_system_fonts');
    assert.equal(fonts.ok, true);
    const sorted = [...new Set(fonts.value)].sort((a, b) => (Buffer.from(a) < Buffer.from(b) ? -1 : 1));
    assert.deepEqual(fonts.value, sorted, 'sorted by bytes and de-duplicated');
    assert.ok(fonts.value.length > 0);

    for (const name of ['no_such_command', 'List_system_fonts', 'list_system_fonts ']) {
      const r = await s.invoke(name, {});
      assert.deepEqual(r, { ok: false, error: `Command ${name} not found` });
    }
    const refused = await s.invoke('plugin:window|set_title', { title: 'x' });
    assert.deepEqual(refused, { ok: false, error: 'Command plugin:window|set_title not allowed by ACL' });
    const task = await s.invoke('set_complete', { task: 'Frontend' });
    assert.deepEqual(task, { ok: false, error: 'Invalid task: Frontend' });
    const missing = await s.invoke('set_complete', {});
    assert.deepEqual(missing, {
      ok: false,
      error: 'invalid args `task` for command `set_complete`: command set_complete missing required key task',
    });
  });
});
