// When the recovery copy is written: after the user changed the design, at most once in an interval, and
// never while a key or a drag is being handled; and when it is removed: as soon as nothing on screen waits
// to be saved. Gathering a large design takes the page a moment, so that moment is put where the user is
// not typing or dragging: a write that falls due meanwhile waits, for a bounded time, for a pause.

/** The interval the copy is written in at most once. */
export const KEEP_INTERVAL_MS = 2000;
/** How long after a change the first write waits, so that the frames that show the change come first. */
export const SETTLE_MS = 300;
/** How long after a key press the user still counts as typing. */
export const TYPING_PAUSE_MS = 300;
/** The longest a due write waits for a pause in the user's input. */
export const LONGEST_WAIT_MS = 10_000;

export interface RecoveryKeeperOptions {
  /** The copy's text of the design on screen now. */
  gather: () => string;
  keep: (text: string) => Promise<unknown>;
  drop: () => Promise<unknown>;
  /** Milliseconds clock; `Date.now` unless given. */
  now?: () => number;
  /** The window whose input is watched for pauses; none (tests) means the user never holds it up. */
  input?: Pick<Window, 'addEventListener' | 'removeEventListener'>;
}

export interface RecoveryKeeper {
  /** The user changed the design: the copy follows. */
  changed(): void;
  /** The label changed (its size, outline or margin): the copy follows if the design has one. */
  labelChanged(): void;
  /** Nothing on screen waits to be saved: the copy goes. */
  settled(): void;
  /**
   * Writes may start, once the copy left earlier has been taken back; `kept` tells whether it was, and so
   * is on disk. The returned function stops them.
   */
  start(kept?: boolean): () => void;
  /**
   * Settles once every write and removal sent so far has been carried out by the shell, or has failed: a
   * window must not go before then, or a copy of changes already saved or given up would come back.
   */
  carriedOut(): Promise<void>;
}

export function createRecoveryKeeper({ gather, keep: keepCopy, drop: dropCopy, now = Date.now, input }: RecoveryKeeperOptions): RecoveryKeeper {
  // Everything sent to the shell, settled or not.
  let sentSoFar: Promise<unknown> = Promise.resolve();
  const follow = <T>(sent: Promise<T>): Promise<T> => {
    const settled = sent.then(
      () => undefined,
      () => undefined,
    );
    sentSoFar = Promise.all([sentSoFar, settled]);
    return sent;
  };
  const keep = (text: string) => follow(keepCopy(text));
  const drop = () => follow(dropCopy());
  let started = false;
  // The design holds something the user made that is not saved.
  let wanted = false;
  // The copy (or its absence) on disk does not follow the latest change yet.
  let stale = false;
  // A copy may be on disk: one was sent since the last removal.
  let sent = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let lastSentAt = Number.NEGATIVE_INFINITY;
  let dueSince: number | null = null;
  let writing: Promise<unknown> | null = null;
  let lastFailure = '';
  let pointerHeld = false;
  let lastKeyAt = Number.NEGATIVE_INFINITY;

  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  const userBusy = () => pointerHeld || now() - lastKeyAt < TYPING_PAUSE_MS;

  const schedule = (delay?: number) => {
    if (!started || !stale || timer !== null || writing !== null) return;
    const wait = delay ?? Math.max(SETTLE_MS, lastSentAt + KEEP_INTERVAL_MS - now());
    timer = setTimeout(write, wait);
  };

  function write() {
    timer = null;
    if (!stale || !wanted) return;
    const at = now();
    dueSince ??= at;
    if (userBusy() && at - dueSince < LONGEST_WAIT_MS) {
      schedule(TYPING_PAUSE_MS);
      return;
    }
    dueSince = null;
    let text: string;
    try {
      text = gather();
    } catch (error) {
      console.error('The recovery copy could not be made:', error);
      return;
    }
    stale = false;
    sent = true;
    lastSentAt = at;
    writing = keep(text).then(
      () => {
        lastFailure = '';
      },
      (failure) => {
        const said = String(failure);
        // A copy the shell refuses (too large, a full disk) is said once, not at every change.
        if (said !== lastFailure) console.error('The recovery copy was not kept:', failure);
        lastFailure = said;
      },
    );
    void writing.finally(() => {
      writing = null;
      schedule();
    });
  }

  const onPointerDown = () => {
    pointerHeld = true;
  };
  const onPointerUp = () => {
    pointerHeld = false;
  };
  const onKeyDown = () => {
    lastKeyAt = now();
  };
  const listeners: [string, EventListener][] = [
    ['pointerdown', onPointerDown],
    ['pointerup', onPointerUp],
    ['pointercancel', onPointerUp],
    ['keydown', onKeyDown],
  ];

  return {
    changed() {
      wanted = true;
      stale = true;
      schedule();
    },
    labelChanged() {
      if (!wanted) return;
      stale = true;
      schedule();
    },
    settled() {
      wanted = false;
      stale = false;
      dueSince = null;
      cancel();
      if (!sent) return;
      sent = false;
      // Sent after any write still on its way, and the shell carries the two out in that order.
      drop().catch((failure) => console.error('The recovery copy was not removed:', failure));
    },
    start(kept = false) {
      started = true;
      sent ||= kept;
      for (const [type, listener] of listeners) input?.addEventListener(type, listener, { capture: true, passive: true });
      schedule();
      return () => {
        started = false;
        cancel();
        for (const [type, listener] of listeners) input?.removeEventListener(type, listener, { capture: true });
      };
    },
    carriedOut: () => sentSoFar.then(() => undefined),
  };
}
