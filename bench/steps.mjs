// Steps the benchmarks share: a WebDriver step tried again when a busy machine failed it, and designs
// loaded with a check that the canvas shows every shape of them.

import { sleep } from '../e2e/wd.mjs';
import { page, settle } from '../e2e/tests/canvas.helpers.mjs';

/** The editor's limit on the shapes of a design; a larger one is refused and the design on screen stays. */
export const MAX_DESIGN_SHAPES = 10_000;

/**
 * Whether a failed WebDriver step is one that a busy machine causes, so that the same step may pass when it
 * is tried again: the driver's "unknown error" (the page could not take the command just then), a script
 * that ran past the driver's limit, a request that this client stopped waiting for, a wait for the page
 * that ran out, or a driver that did not come up in time; or a step that says itself that it was too late
 * (`busyMachine` set on its error).
 */
export function busyFailure(error) {
  if (error?.busyMachine) return true;
  return /: unknown error|: script timeout|: timeout\b|TimeoutError|aborted due to timeout|timed out waiting|did not start/i.test(String(error?.message ?? error));
}

const short = (error) => String(error?.message ?? error).split('\n')[0].slice(0, 200);

/**
 * Runs `step`, trying it again up to `tries` times in all when it fails the way a busy machine fails a step;
 * each retry, and giving up, is printed (by `say`: a benchmark whose output is data says it elsewhere) with
 * `what` and the failure. `done`, when given, is asked before a retry whether the failed try took effect
 * all the same (a click that was made though the driver answered an error), so that a step is not made
 * twice. A failure of another kind is thrown at once.
 */
export async function retried(what, step, { tries = 3, done = null, pauseMs = 1000, say = console.log } = {}) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await step(attempt);
    } catch (error) {
      if (!busyFailure(error)) throw error;
      if (attempt >= tries) {
        say(`gave up on ${what} after ${attempt} tries: ${short(error)}`);
        throw error;
      }
      say(`${what}: try ${attempt} failed (${short(error)}); trying again`);
      await sleep(pauseMs);
      if (done && (await done())) return undefined;
    }
  }
}

/** The driver's limit on a page script in the benchmarks whose scripts may run for minutes on a busy machine. */
export const LONG_SCRIPT_MS = 600000;

/** Raises the driver's limit on the page's scripts to LONG_SCRIPT_MS, from its usual 30 s. */
export function allowLongScripts(s) {
  return s.cmd('POST', '/timeouts', { script: LONG_SCRIPT_MS });
}

/** An asynchronous page script that may run up to the raised limit; this client waits a little longer. */
export function longAsync(s, script, ...args) {
  return s.cmd('POST', '/execute/async', { script, args }, LONG_SCRIPT_MS + 10000);
}

/** How many shapes the design store holds, and how many of them have a node on the canvas. */
export function shapesOnCanvas(s) {
  return page(s, `const ids = new Set(d.shapes.map((shape) => shape.id));
    const nodes = t.stage().getLayers()[0].getChildren().filter((node) => ids.has(node.id())).length;
    return { stored: ids.size, nodes };`);
}

/**
 * Waits until the store holds `count` shapes and each has its node on the canvas (a large design takes the
 * canvas a while to draw on a busy machine); fails, saying what there is, when that does not come.
 */
export async function waitOnCanvas(s, count, { timeoutMs = 300000 } = {}) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const seen = await retried('counting the shapes on the canvas', () => shapesOnCanvas(s));
    if (seen.stored === count && seen.nodes === count) break;
    if (Date.now() > end) throw new Error(`${count} shapes loaded, but the store holds ${seen.stored} and the canvas shows ${seen.nodes}`);
    await sleep(200);
  }
  await retried('waiting for the design to be drawn', () => settle(s));
}

/**
 * Checks that the canvas shows the `count` shapes just loaded. A design of more shapes than the editor's
 * limit is refused; then the design that was there must still be, and the answer says so. Answers null
 * when the shapes are there, else why not.
 */
export async function checkLoaded(s, count, previous) {
  if (count > MAX_DESIGN_SHAPES) {
    const seen = await shapesOnCanvas(s);
    if (seen.stored === previous) return `a design of ${count} shapes is over the editor's limit of ${MAX_DESIGN_SHAPES} and was refused; the design before it (${previous} shapes) stays`;
    throw new Error(`a design of ${count} shapes, over the limit of ${MAX_DESIGN_SHAPES}, left ${seen.stored} shapes where there were ${previous}`);
  }
  await waitOnCanvas(s, count);
  return null;
}

/**
 * Loads a design of `shapes` ([type, fields] each, fields with their ids) as the editor holds shapes it
 * made itself: each record laid over the record that adding a shape of its type gives (the defaults and a
 * name), then the whole list in one load. Answers null when the canvas shows them all, or why it does not
 * (a design over the editor's limit, refused).
 */
export async function loadShapes(s, shapes) {
  const previous = (await shapesOnCanvas(s)).stored;
  await page(s, `const [list] = arguments;
    const base = {};
    for (const type of new Set(list.map(([type]) => type))) {
      d.addShape(type, { id: '__bench-' + type });
      const { id, name, x, y, ...defaults } = t.design.getState().shapes.find((shape) => shape.id === '__bench-' + type);
      base[type] = defaults;
      t.design.getState().deleteShapes([id]);
    }
    t.design.getState().loadDesign(list.map(([type, fields]) => ({ ...base[type], name: fields.id, ...fields, type })));
    t.design.getState().clearSelection();`, shapes);
  return checkLoaded(s, shapes.length, previous);
}
