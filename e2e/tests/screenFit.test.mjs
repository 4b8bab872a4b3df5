// The main window on screens smaller than it is meant for: a high-density screen at GDK_SCALE=2 (1600 x 1000
// device pixels, 800 x 500 logical ones) and a small one at scale 1 (1024 x 600). Each gets an X server and
// a window manager of its own, so the window opens as it would on such a desktop.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { join } from 'node:path';
import { Driver, OUT, freshHome, until } from '../wd.mjs';
import { appPid, appWindows } from '../x11.mjs';

/** An Xvfb of its own on a display number it picks itself, with openbox on it. */
async function startScreen(width, height) {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    server.once('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
  const wm = spawn('openbox', ['--sm-disable'], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
  // The window manager is ready once it has claimed the screen.
  await until(() => x(display, 'xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']).includes('window id'), 'openbox');
  return {
    display,
    async stop() {
      for (const p of [wm, server]) {
        p.kill();
        if (p.exitCode === null) await new Promise((r) => p.once('exit', r));
      }
    },
  };
}

function x(display, command, args) {
  try {
    return execFileSync(command, args, { encoding: 'utf8', env: { ...process.env, DISPLAY: display }, stdio: ['ignore', 'pipe', 'ignore'] });
  } catch {
    return '';
  }
}

/** The window with its frame, in device pixels: [left, top, right, bottom]. */
function frameOf(display, id) {
  const info = x(display, 'xwininfo', ['-id', id]);
  const left = Number(/Absolute upper-left X:\s+(-?\d+)/.exec(info)[1]);
  const top = Number(/Absolute upper-left Y:\s+(-?\d+)/.exec(info)[1]);
  const width = Number(/Width:\s+(\d+)/.exec(info)[1]);
  const height = Number(/Height:\s+(\d+)/.exec(info)[1]);
  const extents = /= (\d+), (\d+), (\d+), (\d+)/.exec(x(display, 'xprop', ['-id', id, '_NET_FRAME_EXTENTS']));
  const [l, r, t, b] = extents ? extents.slice(1).map(Number) : [0, 0, 0, 0];
  return [left - l, top - t, left + width + r, top + height + b];
}

// Every control of the title bar and of the status bar lies inside the page, none of it cut off.
const CONTROLS_OFF_PAGE = `
  const controls = [...document.querySelectorAll('[data-app-header] button, [data-grid-controls] button, [data-grid-controls] input')];
  const off = controls.filter((c) => {
    const r = c.getBoundingClientRect();
    return r.width > 0 && (r.left < 0 || r.top < 0 || r.right > window.innerWidth + 0.5 || r.bottom > window.innerHeight + 0.5);
  });
  return { count: controls.length, off: off.map((c) => c.getAttribute('aria-label') || c.title || c.textContent.trim() || c.outerHTML.slice(0, 60)) };`;

const SCREENS = [
  { name: 'scale-2-on-1600x1000', width: 1600, height: 1000, scale: 2 },
  { name: 'scale-1-on-1024x600', width: 1024, height: 600, scale: 1 },
];

for (const screen of SCREENS) {
  test(`the main window fits a ${screen.width} x ${screen.height} screen at scale ${screen.scale}, and maximises to it`, async () => {
    const { display, stop } = await startScreen(screen.width, screen.height);
    const home = freshHome(`fit-${screen.name}`);
    const driver = await Driver.start({ env: { ...home.env, DISPLAY: display, GDK_SCALE: String(screen.scale) }, name: `fit-${screen.name}` });
    const shownDisplay = process.env.DISPLAY;
    let session;
    try {
      session = await driver.session();
      process.env.DISPLAY = display; // for the window helpers, which ask the X server of the environment
      const pid = appPid(driver.proc.pid);
      const main = await until(
        () => appWindows('Quorix', { pid }).find((w) => w.viewable && w.width > 540 * screen.scale),
        'the main window shown',
      );
      await session.waitFor(`return !!document.querySelector('[data-app-header]') && !!document.querySelector('[data-grid-controls]')`);

      const [left, top, right, bottom] = frameOf(display, main.id);
      assert.ok(left >= 0 && top >= 0 && right <= screen.width && bottom <= screen.height,
        `the window with its title bar lies on the screen: ${[left, top, right, bottom]}`);
      // The smallest the window may be made leaves room on the screen for it and its frame.
      const hints = x(display, 'xprop', ['-id', main.id, 'WM_NORMAL_HINTS']);
      const [minWidth, minHeight] = /minimum size: (\d+) by (\d+)/.exec(hints).slice(1).map(Number);
      assert.ok(minWidth <= right - left && minHeight <= bottom - top, `minimum ${minWidth} x ${minHeight}`);
      await session.executeAsync(`const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`);
      execFileSync('import', ['-window', 'root', join(OUT, `screen-fit-${screen.name}.png`)], { env: { ...process.env, DISPLAY: display } });
      const controls = await session.execute(CONTROLS_OFF_PAGE);
      assert.ok(controls.count > 10, `the bars' controls were found: ${controls.count}`);
      assert.deepEqual(controls.off, [], 'controls of the title bar or the status bar off the page');

      // Maximised, it fills the screen (openbox's work area is the whole screen), frame and all.
      assert.deepEqual(await session.invoke('toggle_maximize_window'), { ok: true, value: null });
      const filled = await until(() => {
        const frame = frameOf(display, main.id);
        return frame[0] === 0 && frame[1] === 0 && frame[2] === screen.width && frame[3] === screen.height && frame;
      }, 'the maximised window filling the screen');
      assert.deepEqual(filled, [0, 0, screen.width, screen.height]);
      assert.match(x(display, 'xprop', ['-id', main.id, '_NET_WM_STATE']), /_NET_WM_STATE_MAXIMIZED_VERT/);
      await until(async () => (await session.execute(CONTROLS_OFF_PAGE)).off.length === 0, 'the bars inside the maximised page');
      await session.executeAsync(`const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`);
      execFileSync('import', ['-window', 'root', join(OUT, `screen-fit-${screen.name}-maximised.png`)], { env: { ...process.env, DISPLAY: display } });
    } finally {
      process.env.DISPLAY = shownDisplay;
      if (session) await session.quit();
      await driver.stop();
      await stop();
    }
  });
}
