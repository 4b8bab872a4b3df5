// A page that stops answering, works for long, or is closed while busy keeps what the user made, in the real
// application driven with real X input: the shell asks before it ends a page that holds unsaved work, waits
// for a page at work, and asks before a close the page does not answer ends the program.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { OUT, isAlive, sleep, until, withApp } from '../wd.mjs';
import { appPid, menuShown } from '../x11.mjs';
import { activateWindow } from '../keys.mjs';
import { openCanvas, page, settle } from './canvas.helpers.mjs';
import { clickButtonWithText, freshHome, runOnce, screenshotRoot } from './frame.helpers.mjs';
import {
  answerMessage,
  clickInPage,
  mainWindow,
  messageWindows,
  pageToScreen,
  shown,
  stopProcesses,
  timesShown,
  typeKeys,
  webProcesses,
} from './pageLife.helpers.mjs';

const MM = 3.779528;
const PROMPT = '[data-unsaved-changes-dialog]';
const NOT_RESPONDING = 'The editor is not responding';
const CLOSE_ANYWAY = 'The editor is not answering. Close anyway?';

/**
 * Waits for the page's script to answer something truthy, however long the page takes to answer each ask.
 * An ask the HTTP client gave up on (it waits at most 5 minutes for the driver's first byte) is asked again.
 */
const waitLong = (s, script, what) =>
  until(
    () =>
      s.cmd('POST', '/execute/sync', { script, args: [] }, 600_000).catch((error) => {
        if (/fetch failed/.test(String(error?.message)) && /Timeout/i.test(String(error?.cause?.name ?? error?.cause?.code))) return false;
        throw error;
      }),
    what,
    { timeoutMs: 900_000, intervalMs: 500 },
  );

const shapeTexts = (s) => page(s, `return d.shapes.map((x) => x.text ?? x.type)`);
const asked = (driver, headline) => timesShown(driver.log, 'asks', headline);
const lastAsked = (driver) => shown(driver.log, 'asks').at(-1) ?? '';

/** Adds a text with the X pointer on the sidebar's "Add Text", and waits until the design has it. */
async function addText(s, toScreen) {
  const before = await page(s, 'return d.shapes.length');
  await clickInPage(s, toScreen, '[data-sidebar-button="Add Text"]');
  await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === ${before + 1}`);
}

/** The editor with three texts that are not saved; answers what a test needs to go on. */
async function threeUnsavedTexts(s, driver) {
  await openCanvas(s);
  const toScreen = await pageToScreen(s);
  for (let i = 0; i < 3; i++) await addText(s, toScreen);
  await page(s, 'd.clearSelection(); return true');
  await settle(s);
  const texts = await shapeTexts(s);
  assert.equal(texts.length, 3);
  const app = appPid(driver.proc.pid);
  return { app, texts, toScreen };
}

/** A picture of the page's canvas, from the screen. */
async function canvasArea(s, toScreen) {
  const [x, y, width, height] = await s.execute(`const r = window.__quorixTest.stage().container().getBoundingClientRect(); return [r.left, r.top, r.width, r.height]`);
  const [left, top] = toScreen(x, y);
  return { left, top, width: Math.round(width), height: Math.round(height) };
}
function canvasShot(area, name) {
  const path = join(OUT, `${name}.png`);
  execFileSync('import', ['-window', 'root', '-crop', `${area.width}x${area.height}+${area.left}+${area.top}`, path]);
  return readFileSync(path);
}
/** Waits until two pictures of the canvas in a row are alike, and answers the last. */
async function canvasAtRest(area, name) {
  let before = canvasShot(area, name);
  return until(() => {
    const next = canvasShot(area, name);
    const still = next.equals(before);
    before = next;
    return still && next;
  }, 'the canvas to be drawn', { timeoutMs: 120_000, intervalMs: 500 });
}

/**
 * Holds the page's web process stopped for at least `ms`, pressing keys into the main window meanwhile as a
 * user would, and for as long as it takes the shell to ask about it. `whileAsked` runs once the question is
 * on the screen. Answers the function that lets the process go on (called already unless `keepStopped`).
 */
async function stopWhileTyping(driver, app, ms, { whileAsked = async () => {}, keepStopped = false } = {}) {
  const main = mainWindow();
  const before = asked(driver, NOT_RESPONDING);
  const resume = stopProcesses(webProcesses(app));
  const start = Date.now();
  let handled = false;
  try {
    while (Date.now() - start < ms || !handled) {
      if (!handled && asked(driver, NOT_RESPONDING) > before && messageWindows().length > 0) {
        handled = true;
        await whileAsked();
      }
      // A letter without a modifier does nothing in the editor: the page takes it once it runs again.
      if (messageWindows().length === 0) activateWindow(main.id);
      typeKeys('x');
      await sleep(500);
    }
  } catch (error) {
    resume();
    throw error;
  }
  if (!keepStopped) resume();
  return resume;
}

const STOPS = [
  // The question is left alone: it goes by itself when the page answers.
  { seconds: 15, answer: null },
  // Wait: the question goes, the page is left to answer.
  { seconds: 30, answer: 'Wait' },
];

test('a page stopped for 15 s and for 30 s while keys are pressed, with three unsaved texts, is asked about; Wait keeps the work and the message goes once it answers', async () => {
  await withApp('page-life-stopped', async (s, { driver }) => {
    const { app, texts } = await threeUnsavedTexts(s, driver);
    const [web] = webProcesses(app);
    for (const stop of STOPS) {
      await stopWhileTyping(driver, app, stop.seconds * 1000, {
        whileAsked: async () => {
          await sleep(300);
          screenshotRoot(`page-life-not-responding-${stop.seconds}`);
          assert.match(lastAsked(driver), /^The editor is not responding .*unsaved changes/);
          if (stop.answer === 'Wait') {
            await answerMessage(['Return']);
            await until(() => messageWindows().length === 0, 'Wait to take the message away', { timeoutMs: 30_000, intervalMs: 50 });
          }
        },
      });
      // The message goes by itself once the page answers again.
      await until(() => messageWindows().length === 0, 'the message to go', { timeoutMs: 120_000 });
      await s.waitFor('return true', { timeoutMs: 120_000 });
      assert.deepEqual(await shapeTexts(s), texts, `${stop.seconds} s: the work is kept`);
    }
    assert.ok(webProcesses(app).includes(web), 'the page was never ended');
    assert.doesNotMatch(readFileSync(driver.log, 'utf8'), /ending its web process|The window main tells/);
  });
});

/** The recovery copies the shell keeps in a home without XDG_STATE_HOME, read as the page wrote them. */
function recoveryCopies(home) {
  const folder = join(home.root, '.local', 'state', 'quorix');
  if (!existsSync(folder)) return [];
  return readdirSync(folder)
    .filter((f) => /^recovery-[0-9a-f]{16}\.json$/.test(f))
    .map((f) => {
      try {
        return JSON.parse(readFileSync(join(folder, f), 'utf8'));
      } catch {
        return null; // replaced meanwhile
      }
    })
    .filter(Boolean);
}

test('Restart the Editor on a stopped page with three unsaved texts: the editor starts again with them, still unsaved, and says so', async () => {
  await withApp('page-life-restart', async (s, { driver, home }) => {
    const { app, texts, toScreen } = await threeUnsavedTexts(s, driver);
    await until(() => recoveryCopies(home).some((c) => c.content.children[0].children.length === texts.length), 'the recovery copy of the three texts');
    const area = await canvasArea(s, toScreen);
    const before = await canvasAtRest(area, 'page-life-restart-before');
    const log = () => readFileSync(driver.log, 'utf8');
    const recoveries = () => (log().match(/CONSOLE LOG Recovered unsaved changes of:/g) ?? []).length;
    const resume = await stopWhileTyping(driver, app, 15_000, {
      keepStopped: true,
      whileAsked: async () => {
        assert.match(lastAsked(driver), /Your unsaved changes are kept, and come back if you restart the editor\./);
        // The button before the default (Wait).
        await answerMessage(['shift+Tab', 'Return']);
      },
    });
    try {
      await until(() => timesShown(driver.log, 'tells', 'The editor was started again') > 0, 'the restart to be told', { timeoutMs: 120_000 });
      assert.match(log(), /the user chose to restart it/);
      await until(() => messageWindows().length > 0, 'the notice', { timeoutMs: 30_000 });
      await sleep(300);
      screenshotRoot('page-life-restarted');
      assert.equal(
        shown(driver.log, 'tells').at(-1),
        'The editor was started again The editor has been started again, as you asked. Your unsaved changes were kept, and come back in the editor.',
      );
      await answerMessage(['Return']);
      // The page started again takes its copy back and says so; WebDriver's session ended with the old page.
      await until(() => recoveries() === 1, 'the restarted page to recover the work', { timeoutMs: 120_000 });
      assert.ok(isAlive(app), 'the program stays');
      await until(() => messageWindows().length === 0 && mainWindow(), 'the notice to go', { timeoutMs: 30_000 });
      await sleep(1000);
      screenshotRoot('page-life-restart-recovered-message');
      // Return takes the page's message away; then the canvas shows the texts as they were.
      await until(
        async () => {
          activateWindow(mainWindow().id);
          typeKeys('Return');
          await sleep(500);
          return canvasShot(area, 'page-life-restart-after').equals(before);
        },
        'the three texts back on the canvas',
        { timeoutMs: 120_000, intervalMs: 500 },
      );
      screenshotRoot('page-life-restart-recovered');

      // The work is still unsaved: a close of the page while it is stopped asks, and says the changes are kept.
      const closes = asked(driver, CLOSE_ANYWAY);
      const again = stopProcesses(webProcesses(app));
      try {
        activateWindow(mainWindow().id);
        typeKeys('alt+F4');
        await until(() => asked(driver, CLOSE_ANYWAY) > closes && messageWindows().length > 0, 'the close to be asked about', { timeoutMs: 120_000 });
        assert.match(lastAsked(driver), /Your unsaved changes are kept, and come back the next time the program starts\./);
        await answerMessage(['Return']);
        await until(() => messageWindows().length === 0, 'Wait to take the question away', { timeoutMs: 30_000 });
      } finally {
        again();
      }
      assert.ok(isAlive(app) && mainWindow(), 'Wait keeps the program and its window');
    } finally {
      resume();
    }
  });
});

/** A design file of `n` texts of some length each, as another program writes it. */
function textsFile(n) {
  const filler = 'The quick brown fox jumps over the lazy dog. '.repeat(7);
  const shapes = Array.from({ length: n }, (_, i) => ({
    className: 'Text',
    attrs: { id: `t${i}`, type: 'text', text: `${i} ${filler}`, x: 5 + (i % 200), y: 5 + (i % 100), width: 40, height: 8, fontSize: 4 },
  }));
  return JSON.stringify({
    className: 'Stage',
    attrs: { width: 60 * MM, height: 30 * MM },
    children: [{ className: 'Layer', attrs: {}, children: shapes }],
    labelProperties: { name: 'Many', labelWidth: 60, labelHeight: 30, labelType: 'rectangle' },
  });
}

/** Runs `stress-ng` beside the test while `run` runs. */
async function besideBusyProcessors(cpus, run) {
  const stress = spawn('stress-ng', ['--cpu', String(cpus), '--timeout', '900s'], { stdio: 'ignore' });
  // A missing stress-ng fails this test, saying so, instead of the whole file.
  await new Promise((resolve, reject) => {
    stress.once('spawn', resolve);
    stress.once('error', (error) => reject(new Error(`stress-ng could not be started (scripts/install-deps.sh installs it): ${error.message}`)));
  });
  try {
    return await run();
  } finally {
    stress.kill('SIGTERM');
    await new Promise((r) => (stress.exitCode !== null ? r() : stress.once('exit', r)));
  }
}

test('a 10,000-text design imported beside busy processors: the page at work is kept', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'quorix-e2e-page-life-'));
  const file = join(dir, 'many.json');
  writeFileSync(file, textsFile(10_000));
  assert.ok(readFileSync(file).length > 4_000_000, 'a file of more than 4 MB');
  await withApp('page-life-import', async (s, { driver }) => {
    await openCanvas(s);
    const toScreen = await pageToScreen(s);
    const app = appPid(driver.proc.pid);
    const [web] = webProcesses(app);
    await besideBusyProcessors(8, async () => {
      // Open, then Import a Design's file. The engine leaves a page that WebDriver drives no file chooser of
      // its own: the file is given to the import's field as the chooser would.
      await clickInPage(s, toScreen, '[data-sidebar-button="Open"]');
      await s.waitFor(`return !!document.querySelector('[data-import-input]')`);
      // The user moves the pointer and presses keys while the import runs.
      const main = mainWindow();
      const [x, y] = toScreen(700, 400);
      let step = 0;
      const user = setInterval(() => {
        if (messageWindows().length === 0) activateWindow(main.id);
        execFileSync('xdotool', ['mousemove', String(x + (step++ % 2) * 20), String(y)]);
        typeKeys('x');
      }, 500);
      try {
        // The page may not answer the driver for minutes meanwhile: each request may wait that long.
        const input = await s.find('[data-import-input]');
        await s.cmd('POST', `/element/${input}/value`, { text: file }, 600_000);
        await waitLong(s, 'return window.__quorixTest.design.getState().shapes.length === 10000', 'the design imported');
      } finally {
        clearInterval(user);
      }
    });
    // A question the shell asked meanwhile says the page is at work, and goes by itself.
    for (const question of shown(driver.log, 'asks')) assert.match(question, /^The editor is not responding It is busy with long work/);
    await until(() => messageWindows().length === 0, 'the question to go', { timeoutMs: 120_000 });
    // Drawing 10,000 texts beside busy processors may keep the page from answering for minutes.
    await waitLong(s, 'return window.__quorixTest?.label.get().labelName', 'the page to answer after the import');
    await s.cmd('POST', '/execute/async', { script: 'requestAnimationFrame(() => requestAnimationFrame(() => arguments[0](true)))', args: [] }, 600_000);
    screenshotRoot('page-life-import');
    assert.equal(await waitLong(s, 'return window.__quorixTest?.label.get().labelName', 'the label name'), 'Many');
    assert.ok(webProcesses(app).includes(web), 'the page was never ended');
    const log = readFileSync(driver.log, 'utf8');
    assert.doesNotMatch(log, /ending its web process|The window main tells/);
  });
});

/** The ways of closing, each as real input into the main window. */
const CLOSES = {
  'Alt+F4': () => typeKeys('alt+F4'),
  'Ctrl+Q': () => typeKeys('ctrl+q'),
  // F10 opens the menu bar on its first menu, whose last item is Quit.
  'menu Quit': async () => {
    typeKeys('F10');
    await until(menuShown, 'the menu', { timeoutMs: 30_000, intervalMs: 25 });
    typeKeys('Up', 'Return');
  },
};

/**
 * How the page is kept from answering: busy in a script for 5 s from the close on, or its process stopped
 * until let go. The driver's answer comes only once the page's task is done, so the script starts a moment
 * after it, and the close comes once it has started.
 */
const BUSY = {
  'busy for 5 s': async (s) => {
    await s.execute(`setTimeout(() => { const end = Date.now() + 5500; while (Date.now() < end); }, 300); return true;`);
    await sleep(800);
    return () => {};
  },
  hung: async (s, app) => stopProcesses(webProcesses(app)),
};

test('Alt+F4, Ctrl+Q and the menu\'s Quit with a page busy for 5 s and with one hung: asked, nothing lost', async () => {
  await withApp('page-life-close', async (s, { driver }) => {
    const { app, texts } = await threeUnsavedTexts(s, driver);
    for (const [busyName, busy] of Object.entries(BUSY)) {
      for (const [way, close] of Object.entries(CLOSES)) {
        const what = `${way}, page ${busyName}`;
        const main = mainWindow();
        activateWindow(main.id);
        const before = asked(driver, CLOSE_ANYWAY);
        const resume = await busy(s, app);
        try {
          await close();
          // The shell asks when the page does not take the close in time. The keys are the page's first, and
          // go to the menu once the engine says the page does not respond: a busy page may take that close
          // before the shell would ask, and then asks its own question at once.
          // The question over a page busy for 5 s goes by itself once the page answers: on a busy machine that
          // may be before it is on the screen long enough to be seen, so only the log tells it was asked.
          if (busyName === 'hung' || way === 'Alt+F4') {
            const onScreen = busyName === 'hung';
            await until(() => asked(driver, CLOSE_ANYWAY) > before && (!onScreen || messageWindows().length > 0), `${what}: the question`, { timeoutMs: 120_000 });
            assert.match(lastAsked(driver), /unsaved changes/);
          }
          if (busyName === 'hung') {
            await sleep(300);
            if (way === 'Alt+F4') screenshotRoot('page-life-close-anyway');
            // Wait keeps the window.
            await answerMessage(['Return']);
            await until(() => messageWindows().length === 0, `${what}: Wait to take the question away`, { timeoutMs: 30_000 });
            assert.ok(mainWindow(), `${what}: the window stays after Wait`);
          }
        } finally {
          resume();
        }
        // The page asks about the unsaved texts itself, and a question of the shell still on the screen goes.
        await s.waitFor(`return !!document.querySelector('${PROMPT}')`, { timeoutMs: 120_000 });
        await until(() => messageWindows().length === 0, `${what}: the shell's question to go`, { timeoutMs: 30_000 });
        await clickButtonWithText(s, 'Cancel', PROMPT);
        await s.waitFor(`return !document.querySelector('${PROMPT}')`);
        assert.ok(mainWindow(), `${what}: the window stays`);
        assert.deepEqual(await shapeTexts(s), texts, `${what}: nothing lost`);
      }
    }
  });
});

/** Whether the application the driver started has ended. */
function ended(driver) {
  try {
    return !execFileSync('ps', ['-o', 'comm=', '--ppid', String(driver.proc.pid)], { encoding: 'utf8' }).split('\n').some((line) => line.trim() === 'quorix');
  } catch {
    return true; // ps answers 1 when the driver has no children left
  }
}

test('a close at once after Ctrl+S on a design of 10,000 shapes: the save is finished before the program ends', async () => {
  const home = freshHome('page-life-save-close');
  const content = JSON.stringify(JSON.parse(textsFile(9_999)));
  for (const way of ['Alt+F4', 'Ctrl+Q']) {
    const key = way === 'Alt+F4' ? 'MANYALTF41' : 'MANYCTRLQ1';
    const name = `Many ${way}`;
    await runOnce(home, `page-life-save-close-${key}`, async (s, driver) => {
      await openCanvas(s);
      const row = { name, description: '', key, width: 60, height: 30, shape_type: 'rectangle', margin: 0, content, thumbnail: '' };
      const saved = await s.invoke('save_label', { args: row });
      assert.equal(saved.ok, true, saved.error);
      const toScreen = await pageToScreen(s);
      await clickInPage(s, toScreen, '[data-sidebar-button="Open"]');
      await s.waitFor(`return [...document.querySelectorAll('[data-design-card] [title]')].some((c) => c.textContent === arguments[0])`, { args: [name] });
      await s.execute(`[...document.querySelectorAll('[data-design-card]')].find((c) => c.querySelector('[title]')?.textContent === arguments[0]).setAttribute('data-e2e-card', '')`, name);
      await clickInPage(s, toScreen, '[data-e2e-card]');
      await waitLong(s, 'return window.__quorixTest.design.getState().shapes.length === 9999', 'the design opened');
      await addText(s, toScreen);
      // Save and close at once, as one burst of keys.
      activateWindow(mainWindow().id);
      typeKeys('ctrl+s', way === 'Alt+F4' ? 'alt+F4' : 'ctrl+q');
      // The program ends once the save is done; a close that came before the save began is asked about by
      // the page, and Save & Continue saves.
      const how = await until(async () => {
        if (ended(driver)) return 'ended';
        const prompt = await s.execute(`return !!document.querySelector('${PROMPT}')`).catch(() => false);
        return prompt && 'asked';
      }, `${way}: the end or the question`, { timeoutMs: 600_000, intervalMs: 200 });
      if (how === 'asked') {
        await clickButtonWithText(s, 'Save & Continue', PROMPT).catch(() => undefined);
        await until(() => ended(driver), `${way}: the end after the save`, { timeoutMs: 600_000 });
      }
    });
    await runOnce(home, `page-life-save-close-${key}-check`, async (s) => {
      await openCanvas(s);
      const stored = JSON.parse((await s.invoke('get_label_by_key', { key })).value.content);
      const layer = (stored.designContent ?? stored).children[0].children;
      assert.equal(layer.length, 10_000, `${way}: the text added before the close is stored`);
    });
  }
});
