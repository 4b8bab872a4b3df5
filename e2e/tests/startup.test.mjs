import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withApp, sleep } from '../wd.mjs';
import { appWindows, appPid, secondsSinceStart } from '../x11.mjs';

const isMain = (w) => w.width === 1200 && w.height === 800;
const isSplash = (w) => w.width === 540 && w.height === 360;

test('the splash shows alone, then gives way to main no earlier than 3 s after start', async () => {
  await withApp('startup', async (s, { driver }) => {
    const pid = appPid(driver.proc.pid);
    const early = appWindows();
    const startedAgo = secondsSinceStart(pid);
    assert.ok(startedAgo < 2.5, `the check must run well before the hand-over (ran at ${startedAgo}s)`);
    assert.ok(early.some((w) => isSplash(w) && w.viewable), 'the splash is visible');
    assert.ok(early.some((w) => isMain(w) && !w.viewable), 'main exists, hidden');
    assert.ok(!early.some((w) => isMain(w) && w.viewable), 'main is not visible yet');
    await s.screenshot('startup-hidden-main-page');

    let shownAt;
    for (;;) {
      const t = secondsSinceStart(pid);
      const windows = appWindows();
      if (windows.some((w) => isMain(w) && w.viewable)) {
        shownAt = t;
        break;
      }
      assert.ok(t < 20, 'main must be shown');
      await sleep(20);
    }
    assert.ok(shownAt >= 3.0 - 0.02, `main shown at ${shownAt}s after start`);

    let splashGoneAt;
    for (;;) {
      const t = secondsSinceStart(pid);
      if (!appWindows().some(isSplash)) {
        splashGoneAt = t;
        break;
      }
      assert.ok(t - shownAt < 2, 'the splash must be closed soon after the hand-over');
      await sleep(10);
    }
    assert.ok(splashGoneAt >= shownAt);

    const page = await s.execute('return [window.designKey, window.labelContent, window.pixelsPerMm]');
    assert.deepEqual(page, ['', null, 3.779528]);
  });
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
