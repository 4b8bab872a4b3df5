import { test } from 'node:test';
import assert from 'node:assert/strict';
import { until, withApp } from '../wd.mjs';
import { appWindows } from '../x11.mjs';
import { activateWindow, pressKeys, windowState } from '../keys.mjs';

const mainWindow = () => appWindows().find((w) => w.width >= 1000 && w.viewable);

const untilMainShown = () => until(mainWindow, 'main to be shown', { intervalMs: 50 });

/** Waits until the window manager's state of the window passes the check. */
async function untilState(id, check) {
  try {
    await until(() => check(windowState(id)), 'the window state', { timeoutMs: 15000, intervalMs: 50 });
  } catch {
    throw new Error(`the window never reached the state: ${windowState(id)}`);
  }
}

// Wraps the page's event entry so the test sees the events it subscribed to.
const RECORD_EVENTS = `
  const [names, done] = arguments;
  window.__seen = [];
  const previous = window.__QUORIX_EVENT__;
  window.__QUORIX_EVENT__ = (r) => {
    if (names.includes(r.event)) { window.__seen.push(r.event + ':' + JSON.stringify(r.payload)); return true; }
    return previous ? previous(r) : false;
  };
  Promise.all(names.map((event) => window.webkit.messageHandlers.ipc.postMessage(
    { cmd: 'plugin:event|listen', args: { event } }))).then(() => done(true), (e) => done(String(e)));`;

test('window commands act on the real window and events reach the page', async () => {
  await withApp('commands', async (s) => {
    const w = await untilMainShown();
    assert.equal(await s.executeAsync(RECORD_EVENTS, ['show-about', 'quorix://close-requested']), true);

    assert.deepEqual(await s.invoke('get_platform_info', { anything: 1 }), { ok: true, value: 'linux' });
    assert.deepEqual(await s.invoke('show_about_window'), { ok: true, value: null });
    await s.waitFor('return window.__seen.includes("show-about:null")');

    for (const name of ['Show_about_window', 'show_about_window ', 'show_about']) {
      assert.deepEqual(await s.invoke(name, {}), { ok: false, error: `Command ${name} not found` });
    }

    assert.deepEqual(await s.invoke('toggle_maximize_window'), { ok: true, value: null });
    await s.waitFor(`return window.webkit.messageHandlers.ipc.postMessage({cmd: 'plugin:window|is_maximized'})`);
    assert.match(windowState(w.id), /_NET_WM_STATE_MAXIMIZED_VERT/);
    assert.deepEqual(await s.invoke('toggle_maximize_window'), { ok: true, value: null });
    await untilState(w.id, (state) => !/MAXIMIZED/.test(state));
    await s.screenshot('commands-main');

    assert.deepEqual(await s.invoke('minimize_window'), { ok: true, value: null });
    await untilState(w.id, (state) => /_NET_WM_STATE_HIDDEN/.test(state));
    assert.deepEqual(await s.invoke('show_all'), { ok: true, value: null });
    await untilState(w.id, (state) => !/HIDDEN/.test(state));

    // The close request goes to the page, which keeps the window here by not destroying it.
    assert.deepEqual(await s.invoke('close_window'), { ok: true, value: null });
    await s.waitFor('return window.__seen.includes("quorix://close-requested:null")');
    // The page's answer went back before this call did, so the shell has heard it by the time this returns.
    assert.deepEqual(await s.invoke('plugin:window|is_visible'), { ok: true, value: true }, 'the page kept the window open');
    assert.ok(mainWindow(), 'the page kept the window open');
  });
});

test('the page gets key presses before the menu, and the menu gets the rest', async () => {
  await withApp('keys', async (s) => {
    const w = await untilMainShown();
    // Keys go to the window with the input focus: the splash may still hold it while it goes away.
    activateWindow(w.id);
    await s.execute(`
      document.body.insertAdjacentHTML('beforeend',
        '<input id="a" value="hello quorix"><input id="b" value="">');
      window.__copied = false;
      document.addEventListener('copy', () => { window.__copied = true; });
      const a = document.getElementById('a'); a.focus(); a.select();`);
    pressKeys('ctrl+c');
    // The key reaches the page asynchronously; the focus may move on only once the copy was made.
    await s.waitFor('return window.__copied');
    await s.execute(`document.getElementById('b').focus();`);
    pressKeys('ctrl+v');
    await s.waitFor(`return document.getElementById('b').value === 'hello quorix'`);

    // Ctrl+A in a text field selects its text, not the menu's Select All of the page.
    await s.execute(`document.getElementById('b').focus();`);
    pressKeys('ctrl+a');
    const selected = await s.execute(`const b = document.getElementById('b'); return [b.selectionStart, b.selectionEnd];`);
    assert.deepEqual(selected, [0, 'hello quorix'.length]);

    // Ctrl+M is the menu's Minimize: the page leaves it alone, so the menu acts.
    pressKeys('ctrl+m');
    await untilState(w.id, (state) => /HIDDEN/.test(state));
    activateWindow(w.id);
    await untilState(w.id, (state) => !/HIDDEN/.test(state));

    // A key the page takes for itself never reaches the menu: Ctrl+M does not minimise then.
    await s.execute(`window.__taken = 0;
      window.addEventListener('keydown', (e) => { if (e.ctrlKey && e.key === 'm') { e.preventDefault(); window.__taken += 1; } });`);
    pressKeys('ctrl+m');
    await s.waitFor('return window.__taken === 1');
    // The page answered the key before this request was made, so a minimise the key brought about would
    // reach the window manager first: once the window shows maximised, a minimise would show too.
    assert.deepEqual(await s.invoke('toggle_maximize_window'), { ok: true, value: null });
    await untilState(w.id, (state) => /MAXIMIZED/.test(state));
    assert.doesNotMatch(windowState(w.id), /HIDDEN/);
  });
});
