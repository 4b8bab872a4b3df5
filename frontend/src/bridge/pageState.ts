import { invoke, isInsideShell } from './invoke';

// What the page holds that a restart of it or a close would lose, told to the native side whenever it
// changes: its unsaved changes, and long work under way, during which it may not answer for a while. The
// shell asks before it restarts a page that holds either, and says what becomes of the changes.

let unsaved = false;
let works = 0;
/** Work begun before the last reset (tests) ends without a word. */
let generation = 0;
/** What the native side was last told, so that each change is told once and in order. */
let told = { unsaved: false, atWork: false };

function tell(): Promise<void> {
  const now = { unsaved, atWork: works > 0 };
  if (now.unsaved === told.unsaved && now.atWork === told.atWork) return Promise.resolve();
  told = now;
  if (!isInsideShell()) return Promise.resolve();
  // A shell that cannot hear it has nothing to act on; the page goes on all the same.
  return invoke<void>('set_page_state', now).catch(() => undefined);
}

/** The unsaved-changes mark has changed. */
export function reportUnsaved(next: boolean): void {
  unsaved = next;
  void tell();
}

/** Runs `then` once whatever the page draws after a change has been drawn: two frames later. */
function afterDrawn(then: () => void): void {
  if (typeof requestAnimationFrame !== 'function') {
    then();
    return;
  }
  requestAnimationFrame(() => requestAnimationFrame(then));
}

/**
 * Runs long work (an import, the opening of a large design), told as such before it starts and as over
 * once it, and what it made the page draw, are done. The work runs as it would without this: at once, its
 * answer (a value, or a promise) handed back as it is. The report goes out before the work blocks the page,
 * so the shell has it while the page cannot answer.
 */
export function whileAtWork<T>(work: () => T): T {
  const end = beginWork();
  let result: T;
  try {
    result = work();
  } catch (error) {
    afterDrawn(end);
    throw error;
  }
  if (result instanceof Promise) {
    result.then(
      () => afterDrawn(end),
      () => afterDrawn(end),
    );
  } else {
    afterDrawn(end);
  }
  return result;
}

/** Starts work told as under way until the returned function ends it (for work that runs by itself). */
export function beginWork(): () => void {
  works += 1;
  void tell();
  const begun = generation;
  let ended = false;
  return () => {
    if (ended || begun !== generation) return;
    ended = true;
    works -= 1;
    void tell();
  };
}

/** Forgets what was told (tests). */
export function resetPageStateForTest(): void {
  unsaved = false;
  works = 0;
  generation += 1;
  told = { unsaved: false, atWork: false };
}
