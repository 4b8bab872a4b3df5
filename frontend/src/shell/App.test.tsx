import { afterEach, describe, expect, it, vi } from 'vitest';
import { scheduleReadySignal, READY_SIGNAL_DELAY_MS, settleLabelParameters } from './App';
import { setTransport } from '../bridge';
import { LABEL_SETTINGS_KEY, saveLabelSettings } from '../designer/labelSettings';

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

