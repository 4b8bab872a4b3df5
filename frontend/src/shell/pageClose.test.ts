import { afterEach, describe, expect, it, vi } from 'vitest';
import { setTransport, type CloseRequestedEvent, type ShellWindow } from '../bridge';
import { deliverForTest } from '../bridge/events';
import { CLOSE_REQUESTED_EVENT } from '../bridge/window';
import { createSaveService, type PendingAction, type SaveService } from '../library/saveService';
import type { SaveSteps, StoreOutcome } from '../library/saveDesign';
import { DESTROY_WAIT_LIMIT_MS, installPageClose } from './pageClose';

/** A window whose close requests the test raises, and which records what the page asks of it. */
function fakeWindow() {
  const calls: string[] = [];
  let handler: ((event: CloseRequestedEvent) => void | Promise<void>) | null = null;
  const record = (name: string) => async () => {
    calls.push(name);
  };
  const shellWindow = {
    close: record('close'),
    destroy: record('destroy'),
    holdClose: record('hold'),
    releaseClose: record('release'),
    onCloseRequested: async (next: (event: CloseRequestedEvent) => void | Promise<void>) => {
      handler = next;
      return () => {
        handler = null;
      };
    },
  } as unknown as ShellWindow;
  /** Raises a close request; answers whether the page held it back. */
  const requestClose = async () => {
    let prevented = false;
    await handler?.({ preventDefault: () => (prevented = true), isPreventDefault: () => prevented });
    return prevented;
  };
  return { shellWindow, calls, requestClose, listening: () => handler !== null };
}

const turn = () => new Promise((resolve) => setTimeout(resolve, 0));

/** Save steps whose one save runs until the test ends it. */
function heldSave() {
  let end!: (outcome: StoreOutcome | Error) => void;
  const steps: SaveSteps = {
    save: () =>
      new Promise<StoreOutcome>((resolve, reject) => {
        end = (outcome) => (outcome instanceof Error ? reject(outcome) : resolve(outcome));
      }),
    announce: async () => undefined,
    failed: () => undefined,
  };
  return { steps, end: (outcome: StoreOutcome | Error) => end(outcome) };
}

/** A flow with unsaved changes whose question the test answers through the action it was given. */
function flowAsking(flow: SaveService) {
  const asked: PendingAction[] = [];
  vi.spyOn(flow, 'askBeforeLeaving').mockImplementation((target) => {
    asked.push(target as PendingAction);
  });
  flow.markUnsaved();
  return asked;
}

describe('closing the window from the page', () => {
  let stop: (() => void) | null = null;
  afterEach(() => {
    stop?.();
    stop = null;
    vi.restoreAllMocks();
  });

  it('destroys the window once, without asking, when nothing is unsaved; what the close keeps is kept first', async () => {
    const win = fakeWindow();
    const kept = vi.fn();
    stop = installPageClose(createSaveService(), { shellWindow: win.shellWindow, beforeClose: () => kept(win.calls.length) });
    await turn();
    expect(await win.requestClose()).toBe(true);
    await turn();
    expect(win.calls).toEqual(['destroy']);
    expect(kept).toHaveBeenCalledWith(0);
    // A request that reaches a window on its way out changes nothing.
    await win.requestClose();
    expect(win.calls).toEqual(['destroy']);
  });

  it('closes all the same when keeping what a close keeps fails', async () => {
    const win = fakeWindow();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    stop = installPageClose(createSaveService(), {
      shellWindow: win.shellWindow,
      beforeClose: () => {
        throw new Error('storage full');
      },
    });
    await turn();
    await win.requestClose();
    expect(win.calls).toEqual(['destroy']);
  });

  describe('with unsaved changes', () => {
    it('holds the close while it asks; "Save" stores the design and then destroys the window once', async () => {
      const win = fakeWindow();
      const save = heldSave();
      const flow = createSaveService({ design: { name: 'Shelf', isNew: false }, steps: save.steps });
      flow.markUnsaved();
      stop = installPageClose(flow, { shellWindow: win.shellWindow });
      await turn();
      await win.requestClose();
      expect([win.calls, flow.view().state]).toEqual([['hold'], 'asking']);

      flow.saveAndContinue();
      expect(flow.view().state).toBe('saving');
      expect(win.calls).toEqual(['hold']);
      save.end({ kind: 'updated' });
      await turn();
      expect(win.calls).toEqual(['hold', 'destroy']);
      expect(flow.hasUnsavedChanges()).toBe(false);
    });

    it('"Don\'t Save" destroys the window once', async () => {
      const win = fakeWindow();
      const flow = createSaveService();
      flow.markUnsaved();
      stop = installPageClose(flow, { shellWindow: win.shellWindow });
      await turn();
      await win.requestClose();
      flow.discardAndContinue();
      await turn();
      expect(win.calls).toEqual(['hold', 'destroy']);
    });

    it('"Cancel" keeps the window and releases the close; the next request asks again', async () => {
      const win = fakeWindow();
      const flow = createSaveService();
      const asked = flowAsking(flow);
      stop = installPageClose(flow, { shellWindow: win.shellWindow });
      await turn();
      await win.requestClose();
      asked[0]!.stayed!();
      await turn();
      expect(win.calls).toEqual(['hold', 'release']);

      expect(await win.requestClose()).toBe(true);
      expect(asked).toHaveLength(2);
      expect(win.calls).toEqual(['hold', 'release', 'hold']);
    });

    it('a request while the question is on screen leaves the question as it is', async () => {
      const win = fakeWindow();
      const flow = createSaveService();
      const asked = flowAsking(flow);
      stop = installPageClose(flow, { shellWindow: win.shellWindow });
      await turn();
      await win.requestClose();
      expect(await win.requestClose()).toBe(true);
      expect([asked.length, win.calls]).toEqual([1, ['hold']]);
      // The answer to the one question destroys the window once.
      await asked[0]!.proceed(true);
      expect(win.calls).toEqual(['hold', 'destroy']);
    });
  });

  it('once let go, waits for what the page sent the shell, the removal of the copy after "Don\'t Save" included', async () => {
    const win = fakeWindow();
    let carriedOut!: () => void;
    const flow = createSaveService({ onDesignSafe: () => win.calls.push('copy dropped') });
    flow.markUnsaved();
    const beforeDestroy = vi.fn(() => {
      win.calls.push('waiting');
      return new Promise<void>((resolve) => (carriedOut = resolve));
    });
    stop = installPageClose(flow, { shellWindow: win.shellWindow, beforeDestroy });
    await turn();
    await win.requestClose();
    flow.discardAndContinue();
    await turn();
    expect(win.calls).toEqual(['hold', 'copy dropped', 'waiting']);
    carriedOut();
    await turn();
    expect(win.calls).toEqual(['hold', 'copy dropped', 'waiting', 'destroy']);
  });

  it('destroys the window after a bounded wait when what the page sent is never carried out', async () => {
    vi.useFakeTimers();
    try {
      const win = fakeWindow();
      stop = installPageClose(createSaveService(), { shellWindow: win.shellWindow, beforeDestroy: () => new Promise<void>(() => undefined) });
      await vi.advanceTimersByTimeAsync(0);
      void win.requestClose();
      await vi.advanceTimersByTimeAsync(DESTROY_WAIT_LIMIT_MS - 1);
      expect(win.calls).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      expect(win.calls).toEqual(['destroy']);
    } finally {
      vi.useRealTimers();
    }
  });

  it.each<[string, StoreOutcome | Error, string[], boolean]>([
    ['a save that stores the design lets the window be destroyed without asking', { kind: 'updated' }, ['hold', 'destroy'], false],
    ['a save that fails leaves the changes to be asked about', new Error('disk full'), ['hold'], true],
  ])('a request while a save runs waits for it: %s', async (_, outcome, after, asks) => {
    const win = fakeWindow();
    const save = heldSave();
    const flow = createSaveService({ design: { name: 'Shelf', isNew: false }, steps: save.steps });
    const asked = flowAsking(flow);
    const saved = flow.save().catch(() => undefined);
    stop = installPageClose(flow, { shellWindow: win.shellWindow });
    await turn();
    const answered = win.requestClose();
    await turn();
    // Neither destroyed nor asked while the save runs.
    expect([win.calls, asked.length]).toEqual([['hold'], 0]);
    save.end(outcome);
    await saved;
    await answered;
    await turn();
    expect(win.calls).toEqual(after);
    expect(asked.length).toBe(asks ? 1 : 0);
  });

  it('stops listening when removed, also before the shell has answered the listen', async () => {
    const win = fakeWindow();
    installPageClose(createSaveService(), { shellWindow: win.shellWindow })();
    await turn();
    expect(win.listening()).toBe(false);
  });
});

describe('closing the window through the bridge', () => {
  afterEach(() => setTransport(null));

  it('holds every request back and destroys the window once, never asking it to close again', async () => {
    const calls: string[] = [];
    let listener = 0;
    setTransport(async (cmd) => {
      calls.push(cmd);
      if (cmd === 'plugin:event|listen') return ++listener;
      return null;
    });
    const stop = installPageClose(createSaveService());
    await turn();
    deliverForTest({ event: CLOSE_REQUESTED_EVENT, payload: null, id: listener });
    await turn();
    deliverForTest({ event: CLOSE_REQUESTED_EVENT, payload: null, id: listener });
    await turn();
    expect(calls).toEqual(['plugin:event|listen', 'plugin:window|destroy']);
    stop();
  });
});
