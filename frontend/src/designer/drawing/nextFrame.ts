// Work that follows typing instead of being done at every key. The web engine hands a page one key at a
// time and lets a click through meanwhile: a key whose handling (or the frame it causes) costs more than the
// time to the next key holds the following keys back, and a click that overtakes them ends the edit before
// they arrive. Redrawing the canvas is such a cost, so the design is written when typing pauses, and at once
// whenever the edit ends.

/** The page's animation frames; tests give their own. */
export interface FrameScheduler {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

export const animationFrames: FrameScheduler = {
  request: (callback) => requestAnimationFrame(() => callback()),
  cancel: (handle) => cancelAnimationFrame(handle),
};

/**
 * How long typing must rest before what it changed is written into the design. Keys come 30 to 150 ms
 * apart; a write in the midst of a burst would redraw the canvas between two keys.
 */
export const TYPING_PAUSE_MS = 150;

export interface DeferredWork {
  /** Asks for the work; asking again before it is done changes nothing but its time. */
  schedule(): void;
  /** Does the asked-for work now, if any is waiting. */
  flush(): void;
  /** Drops the asked-for work. */
  cancel(): void;
}

/** Runs `work` once at the next frame however often it is asked for until then. */
export function atNextFrame(work: () => void, frames: FrameScheduler = animationFrames): DeferredWork {
  let handle: number | null = null;
  const cancel = () => {
    if (handle === null) return;
    frames.cancel(handle);
    handle = null;
  };
  return {
    schedule: () => {
      if (handle !== null) return;
      handle = frames.request(() => {
        handle = null;
        work();
      });
    },
    flush: () => {
      if (handle === null) return;
      cancel();
      work();
    },
    cancel,
  };
}

export interface PauseOptions {
  frames?: FrameScheduler;
  pauseMs?: number;
}

/** Runs `work` at the first frame after it was last asked for `pauseMs` ago. */
export function afterTypingPause(work: () => void, { frames = animationFrames, pauseMs = TYPING_PAUSE_MS }: PauseOptions = {}): DeferredWork {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let waiting = false;
  const frame = atNextFrame(() => {
    waiting = false;
    work();
  }, frames);
  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    frame.cancel();
    waiting = false;
  };
  return {
    schedule: () => {
      waiting = true;
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        frame.schedule();
      }, pauseMs);
    },
    flush: () => {
      if (!waiting) return;
      cancel();
      work();
    },
    cancel,
  };
}

/**
 * The last write asked for under each key, made when typing pauses: a field that writes what is typed
 * keeps only its latest text. Each write carries what it writes to (the selection when it was typed), so a
 * write that waits while the selection changes still lands where it was typed.
 */
export function latestWrites(options: PauseOptions = {}) {
  const waiting = new Map<string, () => void>();
  const writes = afterTypingPause(() => {
    const due = [...waiting.values()];
    waiting.clear();
    for (const write of due) write();
  }, options);
  return {
    write(key: string, write: () => void): void {
      waiting.set(key, write);
      writes.schedule();
    },
    flush: writes.flush,
  };
}
