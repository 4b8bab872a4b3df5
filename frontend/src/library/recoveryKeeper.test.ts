import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createRecoveryKeeper, KEEP_INTERVAL_MS, LONGEST_WAIT_MS, SETTLE_MS, TYPING_PAUSE_MS, type RecoveryKeeper } from './recoveryKeeper';

/** What the shell was told, in order, with the page's clock at each call. */
interface Told {
  what: 'keep' | 'drop';
  text?: string;
  at: number;
}

let told: Told[];
let design: number;
let input: EventTarget;
let keeper: RecoveryKeeper;
let keepAnswer: () => Promise<unknown>;

function makeKeeper() {
  keeper = createRecoveryKeeper({
    gather: () => `design ${design}`,
    keep: (text) => {
      told.push({ what: 'keep', text, at: Date.now() });
      return keepAnswer();
    },
    drop: async () => {
      told.push({ what: 'drop', at: Date.now() });
    },
    input: input as unknown as Window,
  });
}

/** A change of the design by the user. */
function change() {
  design += 1;
  keeper.changed();
}

const keeps = () => told.filter((t) => t.what === 'keep');

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
  told = [];
  design = 0;
  input = new EventTarget();
  keepAnswer = async () => null;
  makeKeeper();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the copy follows the changes', () => {
  it('a burst of changes is written at most once an interval, the first after the changes are drawn, the last always', async () => {
    keeper.start();
    const startedAt = Date.now();
    // A change every 100 ms for 7 s: typing, a slider, a stream of nudges.
    for (let t = 0; t < 7000; t += 100) {
      change();
      await vi.advanceTimersByTimeAsync(100);
    }
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS * 2);
    const written = keeps();
    expect(written[0]!.at - startedAt).toBeGreaterThanOrEqual(SETTLE_MS);
    for (let i = 1; i < written.length; i++) expect(written[i]!.at - written[i - 1]!.at).toBeGreaterThanOrEqual(KEEP_INTERVAL_MS);
    expect(written.length).toBeLessThanOrEqual(Math.ceil(7000 / KEEP_INTERVAL_MS) + 1);
    expect(written.at(-1)!.text).toBe(`design ${design}`);
    // Nothing changes any more: nothing more is written.
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS * 5);
    expect(keeps()).toHaveLength(written.length);
  });

  it('writes nothing before it starts, then what was changed meanwhile', async () => {
    change();
    change();
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS * 3);
    expect(told).toEqual([]);
    keeper.start();
    await vi.advanceTimersByTimeAsync(SETTLE_MS);
    expect(keeps().map((t) => t.text)).toEqual(['design 2']);
  });

  it('a change while a write is on its way is written after it, not beside it', async () => {
    let answer!: () => void;
    keepAnswer = () => new Promise((resolve) => (answer = () => resolve(null)));
    keeper.start();
    change();
    await vi.advanceTimersByTimeAsync(SETTLE_MS);
    change();
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS * 3);
    expect(keeps().map((t) => t.text)).toEqual(['design 1']);
    keepAnswer = async () => null;
    answer();
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS);
    expect(keeps().map((t) => t.text)).toEqual(['design 1', 'design 2']);
  });

  it('a change of the label is written only for a design that has a copy to keep', async () => {
    keeper.start();
    keeper.labelChanged();
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS);
    expect(told).toEqual([]);
    change();
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS);
    design = 7; // the label's size is part of what is gathered
    keeper.labelChanged();
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS);
    expect(keeps().map((t) => t.text)).toEqual(['design 1', 'design 7']);
  });

  it('a copy the shell refuses is told once to the console, and the next change tries again', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    keepAnswer = async () => Promise.reject('Failed to keep a recovery copy: the disk is full');
    keeper.start();
    for (let i = 0; i < 3; i++) {
      change();
      await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS);
    }
    expect(keeps()).toHaveLength(3);
    expect(error).toHaveBeenCalledTimes(1);
  });
});

describe('the copy keeps out of the way of typing and dragging', () => {
  it.each([
    ['a key pressed every 100 ms', () => input.dispatchEvent(new Event('keydown')), () => undefined],
    ['the pointer held down (a drag)', () => input.dispatchEvent(new Event('pointerdown')), () => input.dispatchEvent(new Event('pointerup'))],
  ])('a write due during %s waits for a pause', async (_what, press, release) => {
    keeper.start();
    change();
    // The input goes on for 1.5 s from just before the write falls due.
    await vi.advanceTimersByTimeAsync(SETTLE_MS - 50);
    for (let t = 0; t < 1500; t += 100) {
      press();
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(told).toEqual([]);
    const pausedAt = Date.now();
    release();
    await vi.advanceTimersByTimeAsync(TYPING_PAUSE_MS * 3);
    expect(keeps()).toHaveLength(1);
    expect(keeps()[0]!.at - pausedAt).toBeLessThanOrEqual(TYPING_PAUSE_MS * 2);
  });

  it('input that never pauses holds a due write up for a bounded time only', async () => {
    keeper.start();
    change();
    input.dispatchEvent(new Event('pointerdown'));
    await vi.advanceTimersByTimeAsync(SETTLE_MS + LONGEST_WAIT_MS + TYPING_PAUSE_MS);
    expect(keeps()).toHaveLength(1);
  });

  it('stopped, it writes nothing and watches no input', async () => {
    const stop = keeper.start();
    change();
    stop();
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS * 3);
    expect(told).toEqual([]);
  });
});

describe('the copy goes once nothing waits to be saved', () => {
  it('a copy that was written is removed; a write still due is not made', async () => {
    keeper.start();
    change();
    await vi.advanceTimersByTimeAsync(SETTLE_MS);
    change();
    keeper.settled();
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS * 3);
    expect(told.map((t) => t.what)).toEqual(['keep', 'drop']);
    // Settled again with nothing written since: there is nothing to remove.
    keeper.settled();
    expect(told.map((t) => t.what)).toEqual(['keep', 'drop']);
    // The next change is written anew.
    change();
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS);
    expect(told.map((t) => t.what)).toEqual(['keep', 'drop', 'keep']);
  });

  it('a copy taken back at the start is on disk: settling removes it even before anything is written', async () => {
    keeper.start(true);
    keeper.settled();
    expect(told.map((t) => t.what)).toEqual(['drop']);
  });

  it('tells when everything sent so far has been carried out, a write refused or a removal on its way included', async () => {
    let answer!: () => void;
    keepAnswer = () => new Promise((_, reject) => (answer = () => reject(new Error('disk full'))));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    keeper.start();
    change();
    await vi.advanceTimersByTimeAsync(SETTLE_MS);
    keeper.settled();
    let done = false;
    void keeper.carriedOut().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(0);
    expect([told.map((t) => t.what), done]).toEqual([['keep', 'drop'], false]);
    answer();
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(true);
  });

  it('settled before anything was written tells the shell nothing', async () => {
    keeper.start();
    change();
    keeper.settled();
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS * 3);
    expect(told).toEqual([]);
  });
});
