// The last label set up, kept across runs in local storage. An unreadable, foreign or out-of-range record
// counts as absent; nothing here is reported to the user.

import type { LabelType, RulerUnit } from './labelParameters';

export const LABEL_SETTINGS_KEY = 'quorix.labelSettings';

export interface LabelSettings {
  version: 1;
  widthMm: number;
  /** Equal to `widthMm` for a round label. */
  heightMm: number;
  marginMm: number;
  labelType: LabelType;
  rulerUnit: RulerUnit;
  /** Milliseconds since 1970-01-01 UTC of the write. */
  updatedAt: number;
}

const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

export function isValidLabelSize(widthMm: unknown, heightMm: unknown, marginMm: unknown): boolean {
  return (
    isFiniteNumber(widthMm) &&
    isFiniteNumber(heightMm) &&
    isFiniteNumber(marginMm) &&
    widthMm >= 10 &&
    widthMm <= 200 &&
    heightMm >= 10 &&
    heightMm <= 200 &&
    marginMm >= 0 &&
    marginMm <= 50 &&
    marginMm <= widthMm / 2 &&
    marginMm <= heightMm / 2
  );
}

/** A record but for its time, a round label's height being its width; null for a size out of range. */
function sizedRecord(
  widthMm: number,
  heightMm: number,
  marginMm: number,
  labelType: LabelType,
  rulerUnit: RulerUnit,
): Omit<LabelSettings, 'updatedAt'> | null {
  const height = labelType === 'circle' ? widthMm : heightMm;
  if (!isValidLabelSize(widthMm, height, marginMm)) return null;
  return { version: 1, widthMm, heightMm: height, marginMm, labelType, rulerUnit };
}

function storage(): Storage | null {
  try {
    return window.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The stored label settings, or null when there are none that can be used. */
export function loadLabelSettings(): LabelSettings | null {
  try {
    const text = storage()?.getItem(LABEL_SETTINGS_KEY);
    if (text === null || text === undefined) return null;
    const parsed: unknown = JSON.parse(text);
    if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return null;
    const record = parsed as Record<string, unknown>;
    const { version, labelType, rulerUnit, widthMm, heightMm, marginMm, updatedAt } = record;
    if (version !== 1) return null;
    if (labelType !== 'rectangle' && labelType !== 'circle') return null;
    if (rulerUnit !== 'mm' && rulerUnit !== 'in') return null;
    if (!isFiniteNumber(widthMm) || !isFiniteNumber(heightMm) || !isFiniteNumber(marginMm)) return null;
    const sized = sizedRecord(widthMm, heightMm, marginMm, labelType, rulerUnit);
    if (!sized) return null;
    return { ...sized, updatedAt: isFiniteNumber(updatedAt) ? updatedAt : Date.now() };
  } catch {
    return null;
  }
}

/** Stores the label settings; a size out of range is not stored, and a storage failure is ignored. */
export function saveLabelSettings(
  widthMm: number,
  heightMm: number,
  marginMm: number,
  labelType: LabelType,
  rulerUnit: RulerUnit,
): void {
  const sized = sizedRecord(widthMm, heightMm, marginMm, labelType, rulerUnit);
  if (!sized) return;
  const record: LabelSettings = { ...sized, updatedAt: Date.now() };
  try {
    storage()?.setItem(LABEL_SETTINGS_KEY, JSON.stringify(record));
  } catch {
    // Storage full or refused: the settings are simply not kept.
  }
}

/** The stored ruler unit, else "mm"; the interface store starts with it. */
export function getSavedRulerUnit(): RulerUnit {
  return loadLabelSettings()?.rulerUnit ?? 'mm';
}
