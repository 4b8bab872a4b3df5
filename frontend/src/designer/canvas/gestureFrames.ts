// While a drag or a transform lasts, the canvas moves its nodes on every pointer event, but the document
// store, and everything that follows it (the panels, the title bar, the shapes' components), hears of the
// gesture at most once per animation frame: pointer events come faster than frames, and each publish
// costs more than moving the nodes.

let gestures = 0;

/**
 * Whether a drag or a transform of the canvas is under way. Parts that show nothing of where the shapes
 * lie may skip the frames' position updates while it is; the gesture's end publishes once more after it.
 */
export function gestureRunning(): boolean {
  return gestures > 0;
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

  start(): void {
    if (this.running) return;
    this.running = true;
    gestures += 1;
    this.schedule();
  }

  stop(): void {
    if (this.running) gestures -= 1;
    this.running = false;
    if (this.handle) this.cancelFrame(this.handle);
    this.handle = 0;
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
