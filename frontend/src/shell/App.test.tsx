import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installSettingsPersistence, reportSavesAsWork, scheduleReadySignal, READY_SIGNAL_DELAY_MS, settleLabelParameters } from './App';
import { resetPageStateForTest } from '../bridge/pageState';
import { setTransport } from '../bridge';
import { deliverForTest } from '../bridge/events';
import { CLOSE_REQUESTED_EVENT } from '../bridge/window';
import { setLabelParameters } from '../designer/labelParameters';
import { LABEL_SETTINGS_KEY, loadLabelSettings, saveLabelSettings } from '../designer/labelSettings';
import { useUiStore } from '../designer/uiStore';
import { createSaveService, type SaveService } from '../library/saveService';

describe('ready signal', () => {
  afterEach(() => {
    setTransport(null);
    vi.useRealTimers();
  });

  it('reports "frontend" once, 100 ms after mounting, and not when cancelled first', async () => {
    vi.useFakeTimers();
    const calls: Array<[string, unknown]> = [];
    setTransport(async (cmd, args) => {
      calls.push([cmd, args]);
      return null;
    });
    scheduleReadySignal();
    vi.advanceTimersByTime(READY_SIGNAL_DELAY_MS - 1);
    expect(calls).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(calls).toEqual([['set_complete', { task: 'frontend' }]]);

    const cancel = scheduleReadySignal();
    cancel();
    vi.advanceTimersByTime(READY_SIGNAL_DELAY_MS * 2);
    expect(calls).toHaveLength(1);
  });
});

describe('settling the label parameters at start', () => {
  const names = ['designId', 'designKey', 'labelName', 'labelWidth', 'labelHeight', 'labelMargin', 'labelType', 'isNewDesign', 'pixelsPerMm', 'labelContent'] as const;
  afterEach(() => {
    for (const name of names) delete (window as unknown as Record<string, unknown>)[name];
    localStorage.clear();
    vi.restoreAllMocks();
  });

  const settle = (page: Record<string, unknown> = {}) => {
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    Object.assign(window, { designKey: '', labelContent: null, pixelsPerMm: 3.779528, ...page });
    return settleLabelParameters();
  };

  it('a first start with nothing stored is a new 60 x 30 mm rectangle named rectangle_60x30', () => {
    expect(settle()).toMatchObject({
      labelWidth: 60,
      labelHeight: 30,
      labelMargin: 0,
      labelType: 'rectangle',
      labelName: 'rectangle_60x30',
      isNewDesign: true,
      designId: 0,
      designKey: '',
      pixelsPerMm: 3.779528,
    });
  });

  it.each([
    ['a 50 x 25.5 mm rectangle with margin 2', [50, 25.5, 2, 'rectangle'], { labelWidth: 50, labelHeight: 25.5, labelMargin: 2, labelName: 'rectangle_50x25.5' }],
    ['a round label 40 mm wide', [40, 30, 0, 'circle'], { labelWidth: 40, labelHeight: 40, labelName: 'circle_40x40' }],
  ] as const)('takes the stored settings of %s', (_, [w, h, m, type], expected) => {
    saveLabelSettings(w, h, m, type, 'mm');
    expect(settle()).toMatchObject({ ...expected, labelType: type, isNewDesign: true });
  });

  it.each([
    ['a record of another version', JSON.stringify({ version: 2, widthMm: 50, heightMm: 25, marginMm: 0, labelType: 'rectangle', rulerUnit: 'mm' })],
    ['a record with a foreign unit', JSON.stringify({ version: 1, widthMm: 50, heightMm: 25, marginMm: 0, labelType: 'rectangle', rulerUnit: 'cm' })],
    ['a margin over half the width', JSON.stringify({ version: 1, widthMm: 50, heightMm: 60, marginMm: 26, labelType: 'rectangle', rulerUnit: 'mm' })],
    ['a text that is not JSON', '{"version": 1, "widthMm": 50'],
  ])('starts with the defaults over %s', (_, text) => {
    localStorage.setItem(LABEL_SETTINGS_KEY, text);
    expect(settle()).toMatchObject({ labelWidth: 60, labelHeight: 30, labelMargin: 0, labelName: 'rectangle_60x30' });
  });

  it('starts with the defaults when local storage cannot be read', () => {
    saveLabelSettings(50, 25, 0, 'rectangle', 'mm');
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(settle()).toMatchObject({ labelWidth: 60, labelHeight: 30 });
  });

  it('leaves the stored settings aside when a design is handed in, and keeps a given name', () => {
    saveLabelSettings(50, 25, 0, 'rectangle', 'mm');
    expect(settle({ designKey: 'ABCDEFGHIJ', labelName: 'Shelf', labelWidth: 80, labelHeight: 40 })).toMatchObject({
      labelWidth: 80,
      labelHeight: 40,
      labelName: 'Shelf',
    });
    expect(localStorage.getItem(LABEL_SETTINGS_KEY)).not.toBeNull();
  });
});


describe('storing the label settings at the end', () => {
  const names = ['labelWidth', 'labelHeight', 'labelMargin', 'labelType'] as const;
  let saveFlow: SaveService;
  beforeEach(() => {
    saveFlow = createSaveService();
  });
  afterEach(() => {
    setTransport(null);
    for (const name of names) delete (window as unknown as Record<string, unknown>)[name];
    localStorage.clear();
    useUiStore.getState().setRulerUnit('mm');
  });

  function fakeShell() {
    const calls: string[] = [];
    let listenerId = 0;
    setTransport(async (cmd, args) => {
      calls.push(cmd);
      if (cmd === 'plugin:event|listen') {
        expect(args).toEqual({ event: CLOSE_REQUESTED_EVENT });
        return ++listenerId;
      }
      return null;
    });
    const settle = () => new Promise((resolve) => setTimeout(resolve, 5));
    const requestClose = async () => {
      deliverForTest({ event: CLOSE_REQUESTED_EVENT, payload: null, id: listenerId });
      await settle();
    };
    return { calls, requestClose, settle };
  }

  it('the first close request stores the settings and closes again; the second one lets the window be destroyed', async () => {
    const shell = fakeShell();
    const stop = installSettingsPersistence(saveFlow);
    await shell.settle();
    setLabelParameters({ labelWidth: 40, labelHeight: 40, labelMargin: 2, labelType: 'circle' });
    useUiStore.getState().setRulerUnit('in');

    await shell.requestClose();
    expect(loadLabelSettings()).toMatchObject({ widthMm: 40, heightMm: 40, marginMm: 2, labelType: 'circle', rulerUnit: 'in' });
    expect(shell.calls).toEqual(['plugin:event|listen', 'plugin:window|close']);

    localStorage.clear();
    await shell.requestClose();
    expect(shell.calls.slice(2)).toEqual(['plugin:window|destroy']);
    expect(localStorage.getItem(LABEL_SETTINGS_KEY)).toBeNull();
    stop();
  });

  it('closes the window even when the settings cannot be stored', async () => {
    const shell = fakeShell();
    const stop = installSettingsPersistence(saveFlow);
    await shell.settle();
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    await shell.requestClose();
    expect(shell.calls).toContain('plugin:window|close');
    stop();
    vi.restoreAllMocks();
  });

  describe('with unsaved changes', () => {
    let prompt: ReturnType<typeof vi.fn>;
    let stopTracking: () => void;
    beforeEach(() => {
      prompt = vi.spyOn(saveFlow, 'askBeforeLeaving').mockImplementation(() => undefined) as unknown as ReturnType<typeof vi.fn>;
      stopTracking = saveFlow.trackChanges();
      saveFlow.markUnsaved();
    });
    afterEach(() => {
      stopTracking();
    });

    it('asks first and holds the close; staying releases it and the next request asks again', async () => {
      const shell = fakeShell();
      const stop = installSettingsPersistence(saveFlow);
      await shell.settle();
      setLabelParameters({ labelWidth: 40, labelHeight: 20, labelMargin: 0, labelType: 'rectangle' });
      await shell.requestClose();
      // The settings are stored whatever the answer will be.
      expect(loadLabelSettings()).toMatchObject({ widthMm: 40, heightMm: 20 });
      expect(shell.calls).toEqual(['plugin:event|listen', 'plugin:window|hold_close']);
      expect(prompt).toHaveBeenCalledTimes(1);

      // A request while the question is on screen leaves it there and destroys nothing.
      await shell.requestClose();
      expect([shell.calls.length, prompt.mock.calls.length]).toEqual([2, 1]);

      prompt.mock.calls[0]![0].stayed();
      await shell.settle();
      expect(shell.calls.slice(2)).toEqual(['plugin:window|release_close']);
      await shell.requestClose();
      expect(prompt).toHaveBeenCalledTimes(2);

      // Once the design is safe the window is closed, and that close is let through.
      prompt.mock.calls[1]![0].proceed();
      await shell.settle();
      expect(shell.calls.slice(3)).toEqual(['plugin:window|hold_close', 'plugin:window|close']);
      await shell.requestClose();
      expect(shell.calls.slice(5)).toEqual(['plugin:window|destroy']);
      stop();
    });

    it('closes without asking once the changes were saved', async () => {
      const shell = fakeShell();
      const stop = installSettingsPersistence(saveFlow);
      await shell.settle();
      // As a save leaves the mark.
      saveFlow.markUnchanged();
      await shell.requestClose();
      expect(prompt).not.toHaveBeenCalled();
      expect(shell.calls).toEqual(['plugin:event|listen', 'plugin:window|close']);
      stop();
    });
  });

  /** A save flow whose save is running until `finish` says how it ended. */
  function flowSaving() {
    const real = createSaveService();
    const listeners = new Set<() => void>();
    let saving = true;
    let unsaved = true;
    const guard = vi.fn();
    const flow: SaveService = {
      ...real,
      view: () => ({ ...real.view(), saving }),
      subscribe: (listener) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
      hasUnsavedChanges: () => unsaved,
      guard,
    };
    const finish = (saved: boolean) => {
      saving = false;
      unsaved = !saved;
      for (const listener of [...listeners]) listener();
    };
    return { flow, guard, finish };
  }

  it.each([
    ['closes once it has stored the design', true, ['plugin:window|close'], 0],
    ['asks once it has failed', false, [], 1],
  ])('a close while a save runs holds the window until the save is over: a save that succeeded %s', async (_, saved, after, asked) => {
    const shell = fakeShell();
    const { flow, guard, finish } = flowSaving();
    const stop = installSettingsPersistence(flow);
    await shell.settle();
    await shell.requestClose();
    // Neither closed nor asked while the save runs.
    expect(shell.calls).toEqual(['plugin:event|listen', 'plugin:window|hold_close']);
    expect(guard).not.toHaveBeenCalled();
    finish(saved);
    await shell.settle();
    expect(shell.calls.slice(2)).toEqual(after);
    expect(guard).toHaveBeenCalledTimes(asked);
    stop();
  });

  it('tells the shell the page is at work while a save runs', () => {
    resetPageStateForTest();
    const reports: unknown[] = [];
    setTransport(async (cmd, args) => {
      if (cmd === 'set_page_state') reports.push(args);
      return null;
    });
    const { flow, finish } = flowSaving();
    const stop = reportSavesAsWork(flow);
    expect(reports).toEqual([{ unsaved: false, atWork: true }]);
    finish(true);
    expect(reports).toEqual([
      { unsaved: false, atWork: true },
      { unsaved: false, atWork: false },
    ]);
    stop();
  });

  it('stores them when the page unloads, also outside the shell, and stops listening when removed', () => {
    const stop = installSettingsPersistence(saveFlow);
    setLabelParameters({ labelWidth: 50, labelHeight: 25.5, labelMargin: 2, labelType: 'rectangle' });
    window.dispatchEvent(new Event('beforeunload'));
    expect(loadLabelSettings()).toMatchObject({ widthMm: 50, heightMm: 25.5, marginMm: 2 });
    stop();
    localStorage.clear();
    window.dispatchEvent(new Event('beforeunload'));
    expect(localStorage.getItem(LABEL_SETTINGS_KEY)).toBeNull();
  });
});
