// What the user made survives the end of the page or of the whole program, in the real application driven
// by real X input: the program killed with unsaved work, the page's web process killed (and the one started
// after it killed at once), and a damaged copy found at the start.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Driver, freshHome, isAlive, sleep, until } from '../wd.mjs';
import { appPid, appWindows } from '../x11.mjs';
import { activateWindow, pressKeys } from '../keys.mjs';
import { openCanvas, page, settle } from './canvas.helpers.mjs';
import { alertOpened, popup, screenshotRoot, textOf, waitForExit } from './frame.helpers.mjs';
import { xPointer } from './typing.helpers.mjs';
import { webProcesses } from './pageLife.helpers.mjs';

const RECOVERED = 'Unsaved changes were recovered';
const NOT_RECOVERED = 'Unsaved Changes Not Recovered';
const PROMPT = '[data-unsaved-changes-dialog]';

/** The folder of the recovery copies in a home without XDG_STATE_HOME: ~/.local/state/quorix. */
const stateFolder = (home) => join(home.root, '.local', 'state', 'quorix');
const copyFiles = (home) => (existsSync(stateFolder(home)) ? readdirSync(stateFolder(home)).filter((f) => /^recovery-[0-9a-f]{16}\.json$/.test(f)) : []);

/** The recovery copies on disk, read as the page wrote them, with their designs' shapes. */
function copiesOnDisk(home) {
  return copyFiles(home).map((file) => {
    const copy = JSON.parse(readFileSync(join(stateFolder(home), file), 'utf8'));
    return { file, copy, shapes: copy.content.children[0].children.map((n) => n.attrs.type) };
  });
}

const pressed = (s, css) => s.execute(`const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`, css);

/** Clicks an element of the page with the real pointer. */
async function clickReal(s, pointer, css) {
  await s.waitFor(`return !!document.querySelector(arguments[0])`, { args: [css] });
  pointer.click(await pressed(s, css));
}

/** Draws the three shapes of the sidebar's Text and Data sections with the real pointer, and names the label. */
async function makeUnsavedWork(s, pointer, name) {
  let count = 0;
  for (const tool of ['Add Text', 'Add Barcode', 'Add QR Code']) {
    await clickReal(s, pointer, `[data-sidebar-button="${tool}"]`);
    count += 1;
    await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === ${count}`);
  }
  await clickReal(s, pointer, '[data-title-text]');
  await s.waitFor(`return document.activeElement?.id === 'nameInput'`);
  pressKeys('ctrl+a');
  execFileSync('xdotool', ['type', '--delay', '30', name]);
  pressKeys('Return');
  await s.waitFor(`return window.__quorixTest?.label.get().labelName === arguments[0]`, { args: [name] });
  await settle(s);
}

/** Waits for the page's recovery copy to hold `shapes` under `name`. */
function copyHolds(home, name, shapes) {
  return until(() => copiesOnDisk(home).find(({ copy, shapes: kept }) => copy.name === name && kept.join() === shapes.join()), `a recovery copy of "${name}"`);
}

/** The alert on screen: its title and its text. */
async function alertShown(s, title) {
  await s.waitFor(`return document.querySelector('.swal2-popup:not(.swal2-toast) .swal2-title')?.textContent === arguments[0]`, { args: [title], timeoutMs: 60_000 });
  await alertOpened(s);
  return textOf(s, '.swal2-popup:not(.swal2-toast) .swal2-html-container');
}

const THREE = ['text', 'barcode', 'qrcode'];

test('the program killed with unsaved work: the next start brings it back with its name, its unsaved mark and the message', async () => {
  const home = freshHome('recovery-copy-killed');

  const first = await Driver.start({ env: home.env, name: 'recovery-copy-killed-1' });
  try {
    const s = await first.session();
    await openCanvas(s);
    const pointer = await xPointer(s);
    await makeUnsavedWork(s, pointer, 'Shelf 7');
    await copyHolds(home, 'Shelf 7', THREE);
    process.kill(appPid(first.proc.pid), 'SIGKILL');
  } finally {
    await first.stop();
  }
  const [left] = copiesOnDisk(home);
  assert.equal(statSync(join(stateFolder(home), left.file)).mode & 0o777, 0o600, 'only the user may read the copy');
  assert.equal(statSync(stateFolder(home)).mode & 0o777, 0o700, 'only the user may list the copies');
  assert.deepEqual(
    Object.keys(left.copy).sort(),
    ['content', 'designId', 'designKey', 'format', 'height', 'isNewDesign', 'margin', 'name', 'shape_type', 'unsaved', 'version', 'width'],
    'the copy holds the design and whose it is, nothing else',
  );

  const second = await Driver.start({ env: home.env, name: 'recovery-copy-killed-2' });
  try {
    const s = await second.session();
    await openCanvas(s);
    const said = await alertShown(s, RECOVERED);
    assert.match(said, /The design "Shelf 7" is back as it was when the editor ended\. Its changes are not saved yet/);
    await settle(s);
    screenshotRoot('recovery-copy-recovered-message');
    assert.deepEqual(await page(s, `return d.shapes.map((x) => x.type)`), THREE);
    assert.equal(await s.execute(`return window.__quorixTest?.label.get().labelName`), 'Shelf 7');
    assert.match(await textOf(s, '[data-title-text]'), /^Shelf 7 /);

    const pointer = await xPointer(s);
    await clickReal(s, pointer, '.swal2-popup:not(.swal2-toast) .swal2-confirm');
    await s.waitFor(`return !${popup}`);
    await settle(s);
    screenshotRoot('recovery-copy-recovered-design');

    // Still unsaved: closing asks first; "Don't Save" gives the work up, and with it its copy.
    await clickReal(s, pointer, 'button[aria-label="Close window"]');
    await s.waitFor(`return !!document.querySelector('${PROMPT}')`);
    await settle(s);
    screenshotRoot('recovery-copy-recovered-asks');
    assert.equal(copyFiles(home).length, 1, 'the copy stays while the question is open');
    const dontSave = await s.execute(`const b = [...document.querySelectorAll('${PROMPT} button')].find((el) => el.textContent.trim() === "Don't Save"); const r = b.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`);
    pointer.click(dontSave);
    await waitForExit(second);
  } finally {
    await second.stop();
  }
  assert.deepEqual(copyFiles(home), [], "Don't Save removed the copy");

  // Nothing is recovered at the start after that.
  const third = await Driver.start({ env: home.env, name: 'recovery-copy-killed-3' });
  try {
    const s = await third.session();
    await openCanvas(s);
    // Asked after the page's own question, which the shell answers first: there is no copy.
    assert.deepEqual(await s.invoke('take_recovery_copy'), { ok: true, value: null });
    await settle(s);
    assert.equal(await s.execute(`return !!${popup}`), false, 'no message');
    assert.deepEqual(await page(s, `return d.shapes.length`), 0);
  } finally {
    await third.stop();
  }
});

test('the page\'s web process killed: the page comes back with the work; the next web process killed at once: the next start does', async () => {
  const home = freshHome('recovery-copy-web');
  const first = await Driver.start({ env: home.env, name: 'recovery-copy-web-1' });
  const log = () => readFileSync(first.log, 'utf8');
  const recoveries = () => (log().match(/CONSOLE LOG Recovered unsaved changes of: Crate 3/g) ?? []).length;
  let app;
  try {
    const s = await first.session();
    await openCanvas(s);
    const pointer = await xPointer(s);
    await makeUnsavedWork(s, pointer, 'Crate 3');
    await copyHolds(home, 'Crate 3', THREE);
    app = appPid(first.proc.pid);
    const [web] = webProcesses(app);
    process.kill(web, 'SIGKILL');

    // The page is loaded again and takes its own copy back; WebDriver has ended its session with the page.
    await until(() => recoveries() === 1, 'the restarted page to recover the work', { timeoutMs: 120_000 });
    const message = await until(() => appWindows().find((w) => w.viewable && w.width < 1000), 'the message that the editor stopped');
    // GTK draws the message a moment after the window manager shows it; the pause is for the picture only.
    await sleep(500);
    screenshotRoot('recovery-copy-page-restarted');
    activateWindow(message.id);
    pressKeys('Return');
    await sleep(500);
    screenshotRoot('recovery-copy-page-restarted-recovered');
    assert.ok(isAlive(app));
    assert.equal(copiesOnDisk(home).length, 1, 'the restarted page keeps the one copy');

    // The web process started next is killed as soon as it is there. WebKit's launcher may end the whole
    // program for that; whatever becomes of it, the work is on disk.
    const seen = new Set(webProcesses(app));
    const reload = webProcesses(app)[0];
    process.kill(reload, 'SIGKILL');
    seen.add(reload);
    const fresh = await until(() => !isAlive(app) || webProcesses(app).find((p) => !seen.has(p)), 'a new web process or the end of the program', { intervalMs: 5 });
    if (fresh !== true) process.kill(fresh, 'SIGKILL');
    await sleep(1000);
    console.log(`after the second kill the program ${isAlive(app) ? 'still ran' : 'had ended'}`);
    if (isAlive(app)) process.kill(app, 'SIGKILL');
  } finally {
    await first.stop();
  }
  assert.deepEqual(copiesOnDisk(home).map(({ copy, shapes }) => [copy.name, shapes]), [['Crate 3', THREE]]);

  const second = await Driver.start({ env: home.env, name: 'recovery-copy-web-2' });
  try {
    const s = await second.session();
    await openCanvas(s);
    assert.match(await alertShown(s, RECOVERED), /"Crate 3" is back/);
    await settle(s);
    screenshotRoot('recovery-copy-web-next-start');
    assert.deepEqual(await page(s, `return d.shapes.map((x) => x.type)`), THREE);
  } finally {
    await second.stop();
  }
});

test('a damaged copy at the start is refused with a clear message and removed, and the editor starts', async (t) => {
  const cases = [
    ['cut short', '{"format":"Quorix Recovery Copy","version":1,"name":"Half', /it is cut short or is no design's copy\. It was removed\./],
    [
      'of a label the editor refuses',
      JSON.stringify({ format: 'Quorix Recovery Copy', version: 1, designId: null, designKey: '', name: 'Wide', isNewDesign: true, width: 900, height: 30, shape_type: 'rectangle', margin: 0, content: { className: 'Stage', attrs: {}, children: [] }, unsaved: true }),
      /cannot be opened\. The label width 900 mm is outside 10 to 200 mm\. It was removed\./,
    ],
  ];
  for (const [what, text, expected] of cases) {
    await t.test(what, async () => {
      const home = freshHome('recovery-copy-damaged');
      mkdirSync(stateFolder(home), { recursive: true, mode: 0o700 });
      writeFileSync(join(stateFolder(home), 'recovery-0123456789abcdef.json'), text, { mode: 0o600 });
      const driver = await Driver.start({ env: home.env, name: `recovery-copy-damaged-${what.split(' ')[0]}` });
      try {
        const s = await driver.session();
        await openCanvas(s);
        assert.match(await alertShown(s, NOT_RECOVERED), expected);
        await settle(s);
        screenshotRoot(`recovery-copy-damaged-${what.split(' ')[0]}`);
        assert.deepEqual(copyFiles(home), [], 'the damaged copy was removed');
        const pointer = await xPointer(s);
        await clickReal(s, pointer, '.swal2-popup:not(.swal2-toast) .swal2-confirm');
        await s.waitFor(`return !${popup}`);
        await clickReal(s, pointer, '[data-sidebar-button="Add Text"]');
        await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 1`);
      } finally {
        await driver.stop();
      }
    });
  }
});
