// Shared steps of the editor-frame scenarios: reading the page, clicking by selector, typing into fields,
// and running the application several times over one home folder.

import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { Driver, freshHome, OUT, until } from '../wd.mjs';
import { appWindows } from '../x11.mjs';
import { settle } from './canvas.helpers.mjs';

/** The text of the first element matching a selector, or null. */
export function textOf(s, css) {
  return s.execute(`const el = document.querySelector(arguments[0]); return el ? el.textContent : null;`, css);
}

/** Replaces the text of a field the way a user would: clear it, then type. */
export async function typeInto(s, css, text) {
  const id = await s.find(css);
  await s.cmd('POST', `/element/${id}/clear`, {});
  await s.cmd('POST', `/element/${id}/value`, { text });
}

/** The alert on screen (not a toast), as a page expression. */
export const popup = `document.querySelector('.swal2-popup:not(.swal2-toast)')`;

/** Waits until the alert on screen has finished its opening animation, so that a picture shows it whole. */
export async function alertOpened(s) {
  await s.waitFor(`const p = ${popup}; return !!p && p.getAnimations({ subtree: true }).every((a) => a.playState !== 'running');`);
}

/** Waits until nothing on the page animates (dialogs grown in, toasts gone or still), e.g. before measuring it. */
export async function pageStill(s) {
  await s.waitFor(`return document.getAnimations().every((a) => a.playState !== 'running')`);
}

/**
 * Closes the alert on screen with its OK button, once its opening animation has run: a click while it
 * still grows in can be lost on a slow machine, and the next step would then find the alert in its way.
 */
export async function confirmAlert(s) {
  await alertOpened(s);
  await s.click('.swal2-popup:not(.swal2-toast) .swal2-confirm');
  await s.waitFor(`return !${popup}`);
}

/** Clicks the button whose text is exactly `text` (inside `scope` when given). */
export async function clickButtonWithText(s, text, scope = 'body') {
  const marked = await s.execute(
    `const [scope, text] = arguments;
     const b = [...document.querySelectorAll(scope + ' button')].find((el) => el.textContent.trim() === text);
     if (!b) return false; b.setAttribute('data-e2e-target', ''); return true;`,
    scope,
    text,
  );
  if (!marked) throw new Error(`no button "${text}" in ${scope}`);
  await s.click('[data-e2e-target]');
  await s.execute(`document.querySelector('[data-e2e-target]')?.removeAttribute('data-e2e-target')`);
}

/** A picture of the whole screen (title bar, menu bar and page), for looking at the window as a user sees it. */
export function screenshotRoot(name) {
  const path = join(OUT, `${name}.png`);
  execFileSync('import', ['-window', 'root', path]);
  return path;
}

/** Waits until the editor is on screen and the page offers its test hooks. */
export async function openEditor(s) {
  await s.waitFor(
    `return !!window.__quorixTest && document.visibilityState === 'visible' && !!document.querySelector('[data-grid-controls]')`,
    { timeoutMs: 60000 },
  );
  await settle(s);
}

/**
 * Waits until the page has laid itself out for the size the main window keeps. The window may take its size
 * after the page's first layout (a window is sized as it is shown), and the canvas fits the label to its area
 * each time the page's size changes: once the page is as wide as the window on the screen, and two frames
 * later, it has fitted the label for that size.
 */
export async function windowSettled(s) {
  await until(async () => {
    const main = appWindows().filter((w) => w.viewable).sort((a, b) => b.width * b.height - a.width * a.height)[0];
    return !!main && (await s.execute(`return window.innerWidth === arguments[0]`, main.width));
  }, 'the page to take the width of its window');
  await settle(s);
}

/** Runs the application once in the given home; `run` gets the session. Waits until the process is gone. */
export async function runOnce(home, name, run) {
  const driver = await Driver.start({ env: home.env, name });
  let session;
  try {
    session = await driver.session();
    return await run(session, driver);
  } finally {
    if (session) await session.quit();
    await driver.stop();
  }
}


/** Waits until the application that the driver started has ended. */
export async function waitForExit(driver) {
  await until(() => {
    let children = '';
    try {
      children = execFileSync('ps', ['-o', 'comm=', '--ppid', String(driver.proc.pid)], { encoding: 'utf8' });
    } catch {
      // ps answers 1 when the driver has no children left.
    }
    return !children.split('\n').some((line) => line.trim() === 'quorix');
  }, 'the application to end after the close request', { timeoutMs: 30000 });
}

export { freshHome };
