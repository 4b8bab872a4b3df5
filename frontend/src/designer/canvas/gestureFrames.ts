// While a drag or a transform lasts, the canvas moves its nodes on every pointer event, but the document
// store, and everything that follows it (the panels, the title bar, the shapes' components), hears of the
// gesture at most once per animation frame: pointer events come faster than frames, and each publish
// costs more than moving the nodes.

import { replacedRecords } from '../shapeIndex';

/** The gestures under way, each with the ids of the shapes whose nodes it moves. */
const running = new Map<GestureFrames, ReadonlySet<string>>();
const endListeners = new Set<() => void>();
let endQueued = false;
let ended = 0;

/**
 * Whether a drag or a transform of the canvas is under way. Parts that show nothing of where the shapes
 * lie may skip the frames' position updates while it is, and take them up when it ends (`onGesturesEnded`).
 */
export function gestureRunning(): boolean {
  return running.size > 0;
}

/** How many times the gestures under way have all ended. */
export function gestureEnds(): number {
  return ended;
}

/** Whether a gesture under way moves the node of this shape itself. */
export function gestureMoves(id: string): boolean {
  for (const ids of running.values()) if (ids.has(id)) return true;
  return false;
}

/**
 * Calls `listener` each time the last gesture under way has ended, once what its end wrote is in the
 * store: a gesture's end writes after it stops its frames, in the same task. Answers the function that
 * stops listening.
 */
export function onGesturesEnded(listener: () => void): () => void {
  endListeners.add(listener);
  return () => {
    endListeners.delete(listener);
  };
}

function gestureEnded(): void {
  if (running.size > 0 || endQueued) return;
  endQueued = true;
  queueMicrotask(() => {
    endQueued = false;
    if (running.size > 0) return;
    ended += 1;
    for (const listener of [...endListeners]) listener();
  });
}

/** Two records alike but for where they lie. */
export function sameButPlace(a: object, b: object): boolean {
  if (a === b) return true;
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  let fields = 0;
  for (const key in x) {
    fields += 1;
    if (key !== 'x' && key !== 'y' && !Object.is(x[key], y[key])) return false;
  }
  // Without a field the other lacks: as many fields, each of them compared above.
  return fields === Object.keys(y).length;
}

/**
 * Whether two lists of records hold the same records in the same order, alike but for where they lie;
 * with `movable`, only the records of those ids may lie elsewhere.
 */
export function sameButPlaces(
  before: readonly { id: string }[],
  after: readonly { id: string }[],
  movable?: ReadonlySet<string>,
): boolean {
  if (before === after) return true;
  if (before.length !== after.length) return false;
  // A list made from the other by replacing a few records (a drag's frame among thousands): those alone.
  const replaced = replacedRecords(before, after);
  if (replaced) return replaced.every(([was, now]) => was === now || ((!movable || movable.has(now.id)) && sameButPlace(was, now)));
  for (let i = 0; i < after.length; i++) {
    if (before[i] === after[i]) continue;
    if (before[i].id !== after[i].id || (movable && !movable.has(after[i].id)) || !sameButPlace(before[i], after[i])) return false;
  }
  return true;
}

export type RequestFrame = (callback: () => void) => number;
export type CancelFrame = (handle: number) => void;

/**
 * Runs `step` once in every animation frame from `start` to `stop`. The next frame is asked for from inside
 * each step, so the step runs before anything the frame's pointer events ask for, the scene graph's
 * drawing among them: what the step writes is drawn in the same frame.
 */
export class GestureFrames {
  private handle = 0;
  private running = false;

  constructor(
    private readonly requestFrame: RequestFrame,
    private readonly cancelFrame: CancelFrame,
    private readonly step: () => void,
  ) {}

  get active(): boolean {
    return this.running;
  }

  /** Starts the frames of a gesture that moves the nodes of these shapes. */
  start(moved: Iterable<string> = []): void {
    if (this.running) return;
    this.running = true;
    running.set(this, new Set(moved));
    this.schedule();
  }

  stop(): void {
    const was = this.running;
    this.running = false;
    if (this.handle) this.cancelFrame(this.handle);
    this.handle = 0;
    if (was) {
      running.delete(this);
      gestureEnded();
    }
  }

  private schedule(): void {
    this.handle = this.requestFrame(() => {
      this.handle = 0;
      if (!this.running) return;
      this.schedule();
      this.step();
    });
  }
}
