import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useUiStore } from './uiStore';
import { labelParameterDefaults, setLabelParameters } from './labelParameters';
import {
  getSavedRulerUnit,
  isValidLabelSize,
  LABEL_SETTINGS_KEY,
  loadLabelSettings,
  saveLabelSettings,
} from './labelSettings';
import { persistLabelSettings } from './persistLabelSettings';

const NOW = Date.UTC(2026, 11, 16, 12, 0, 0);

const stored = (record: unknown) =>
  localStorage.setItem(LABEL_SETTINGS_KEY, typeof record === 'string' ? record : JSON.stringify(record));
const storedRecord = () => JSON.parse(localStorage.getItem(LABEL_SETTINGS_KEY) ?? 'null');

const good = { version: 1, widthMm: 50, heightMm: 25, marginMm: 2, labelType: 'rectangle', rulerUnit: 'in', updatedAt: 123 };

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  localStorage.clear();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  for (const name of Object.keys(labelParameterDefaults)) delete (window as unknown as Record<string, unknown>)[name];
});

describe('isValidLabelSize', () => {
  it.each([
    [10, 10, 0, true],
    [200, 200, 50, true],
    [50, 30, 15, true],
    [9.99, 30, 0, false],
    [50, 200.01, 0, false],
    [50, 30, -0.1, false],
    [50, 30, 15.01, false],
    [120, 120, 50.5, false],
    [Number.NaN, 30, 0, false],
    ['50', 30, 0, false],
  ])('%s x %s mm with margin %s: %s', (w, h, m, valid) => {
    expect(isValidLabelSize(w, h, m)).toBe(valid);
  });
});

describe('reading the stored label settings', () => {
  it('reads a valid record as stored', () => {
    stored(good);
    expect(loadLabelSettings()).toEqual(good);
    expect(getSavedRulerUnit()).toBe('in');
  });

  it('reads a round label as wide as it is high', () => {
    stored({ ...good, labelType: 'circle', widthMm: 50, heightMm: 30 });
    expect(loadLabelSettings()).toMatchObject({ widthMm: 50, heightMm: 50, labelType: 'circle' });
  });

  it('takes the current time when the record has none', () => {
    const { updatedAt: _, ...withoutTime } = good;
    stored(withoutTime);
    expect(loadLabelSettings()?.updatedAt).toBe(NOW);
  });

  it.each([
    ['version 2', { ...good, version: 2 }],
    ['version "1"', { ...good, version: '1' }],
    ['the unit "cm"', { ...good, rulerUnit: 'cm' }],
    ['the type "oval"', { ...good, labelType: 'oval' }],
    ['a margin of 26 on a 50 mm wide label', { ...good, widthMm: 50, heightMm: 60, marginMm: 26 }],
    ['a width of 5 mm', { ...good, widthMm: 5 }],
    ['a height given as text', { ...good, heightMm: '25' }],
    ['a round label without a height', { ...good, labelType: 'circle', heightMm: undefined }],
    ['a list', [good]],
    ['a number', 42],
    ['null', null],
  ])('treats a record with %s as absent', (_, record) => {
    stored(record);
    expect(loadLabelSettings()).toBeNull();
    expect(getSavedRulerUnit()).toBe('mm');
  });

  it.each([
    ['nothing stored', () => undefined],
    ['text that is not JSON', () => stored('{version: 1')],
    ['storage that refuses to be read', () => vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    })],
  ])('answers nothing for %s', (_, arrange) => {
    arrange();
    expect(loadLabelSettings()).toBeNull();
    expect(getSavedRulerUnit()).toBe('mm');
  });
});

describe('storing the label settings', () => {
  it('writes the record with the time of the write and reads it back', () => {
    saveLabelSettings(40, 99, 2, 'circle', 'in');
    expect(storedRecord()).toEqual({
      version: 1, widthMm: 40, heightMm: 40, marginMm: 2, labelType: 'circle', rulerUnit: 'in', updatedAt: NOW,
    });
    expect(loadLabelSettings()).toEqual(storedRecord());
  });

  it('writes nothing for a size out of range and leaves the previous record', () => {
    stored(good);
    saveLabelSettings(5, 30, 0, 'rectangle', 'mm');
    saveLabelSettings(50, 30, 20, 'rectangle', 'mm');
    expect(storedRecord()).toEqual(good);
  });

  it('ignores a storage that refuses the write', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(() => saveLabelSettings(50, 30, 0, 'rectangle', 'mm')).not.toThrow();
  });
});

describe('persistLabelSettings', () => {
  it('stores the current label with the interface ruler unit', () => {
    setLabelParameters({ labelWidth: 70, labelHeight: 20, labelMargin: 1.5, labelType: 'rectangle' });
    useUiStore.getState().setRulerUnit('in');
    persistLabelSettings();
    useUiStore.getState().setRulerUnit('mm');
    expect(storedRecord()).toMatchObject({ widthMm: 70, heightMm: 20, marginMm: 1.5, labelType: 'rectangle', rulerUnit: 'in' });
  });

  it('fills missing or zero values with 60 x 30 mm, margin 0, rectangle', () => {
    setLabelParameters({ labelWidth: 0, labelType: 'oval' as never });
    persistLabelSettings();
    expect(storedRecord()).toMatchObject({ widthMm: 60, heightMm: 30, marginMm: 0, labelType: 'rectangle', rulerUnit: 'mm' });
  });

  it('takes overrides before the label values, a round label as high as wide', () => {
    setLabelParameters({ labelWidth: 70, labelHeight: 20 });
    persistLabelSettings({ widthMm: 40, heightMm: 90, marginMm: 2, labelType: 'circle', rulerUnit: 'in' });
    expect(storedRecord()).toMatchObject({ widthMm: 40, heightMm: 40, marginMm: 2, labelType: 'circle', rulerUnit: 'in' });
  });

  it('a round 40 mm label with inch rulers comes back at the next start', () => {
    setLabelParameters({ labelWidth: 40, labelHeight: 40, labelMargin: 2, labelType: 'circle' });
    persistLabelSettings({ rulerUnit: 'in' });
    expect(loadLabelSettings()).toMatchObject({ widthMm: 40, heightMm: 40, marginMm: 2, labelType: 'circle', rulerUnit: 'in' });
    expect(getSavedRulerUnit()).toBe('in');
  });
});
