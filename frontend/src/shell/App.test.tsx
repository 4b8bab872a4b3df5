import { afterEach, describe, expect, it, vi } from 'vitest';
import { installSettingsPersistence, reportSavesAsWork, scheduleReadySignal, READY_SIGNAL_DELAY_MS, settleLabelParameters } from './App';
import { resetPageStateForTest } from '../bridge/pageState';
import { setTransport } from '../bridge';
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
    setLabelParameters({ labelName: undefined, isNewDesign: undefined });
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


describe('the page at its end and at work', () => {
  const names = ['labelWidth', 'labelHeight', 'labelMargin', 'labelType'] as const;
  afterEach(() => {
    setTransport(null);
    for (const name of names) delete (window as unknown as Record<string, unknown>)[name];
    localStorage.clear();
    useUiStore.getState().setRulerUnit('mm');
  });

  /** A save flow whose save is running until `finish` says how it ended. */
  function flowSaving() {
    const real = createSaveService();
    const listeners = new Set<() => void>();
    let saving = true;
    let unsaved = true;
    const flow: SaveService = {
      ...real,
      isSaving: () => saving,
      subscribe: (listener) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
      hasUnsavedChanges: () => unsaved,
    };
    const finish = (saved: boolean) => {
      saving = false;
      unsaved = !saved;
      for (const listener of [...listeners]) listener();
    };
    return { flow, finish };
  }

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
    const stop = installSettingsPersistence();
    setLabelParameters({ labelWidth: 50, labelHeight: 25.5, labelMargin: 2, labelType: 'rectangle' });
    window.dispatchEvent(new Event('beforeunload'));
    expect(loadLabelSettings()).toMatchObject({ widthMm: 50, heightMm: 25.5, marginMm: 2 });
    stop();
    localStorage.clear();
    window.dispatchEvent(new Event('beforeunload'));
    expect(localStorage.getItem(LABEL_SETTINGS_KEY)).toBeNull();
  });
});
