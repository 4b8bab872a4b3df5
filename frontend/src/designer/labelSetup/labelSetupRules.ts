// The label setup's numbers: field limits, presets, how values are shown, and the checks on apply.

import { MM_PER_INCH, type RulerUnit } from '../labelParameters';

export interface FieldLimits {
  min: number;
  max: number;
  step: number;
}

export const fieldLimits: Record<RulerUnit, { width: FieldLimits; height: FieldLimits; margin: FieldLimits }> = {
  mm: { width: { min: 10, max: 200, step: 1 }, height: { min: 10, max: 200, step: 1 }, margin: { min: 0, max: 50, step: 1 } },
  in: {
    width: { min: 0.4, max: 7.87, step: 0.01 },
    height: { min: 0.4, max: 7.87, step: 0.01 },
    margin: { min: 0, max: 1.97, step: 0.01 },
  },
};

export const widthPresets: Record<RulerUnit, readonly number[]> = {
  mm: [20, 25, 30, 40, 50, 60, 70, 80, 100],
  in: [0.5, 0.75, 1, 1.25, 1.5, 2, 2.5, 3, 4],
};

export const heightPresets: Record<RulerUnit, readonly number[]> = {
  mm: [20, 30, 40, 50, 60, 70, 80, 100],
  in: [0.5, 0.75, 1, 1.25, 1.5, 2, 2.5, 3, 4],
};

/** At most two decimals, trailing zeros dropped: 0.5, 0.75, 1, 2.36. */
export function trimmedDecimals(value: number): string {
  return String(Number(value.toFixed(2)));
}

/**
 * A field's text for a value: whole numbers in mm, two decimals in inches. A millimetre value that is not
 * whole keeps up to two decimals, so that opening the dialog and applying never changes the label.
 */
export function fieldText(value: number, unit: RulerUnit): string {
  if (unit === 'in') return value.toFixed(2);
  return Math.abs(value - Math.round(value)) < 1e-9 ? String(Math.round(value)) : trimmedDecimals(value);
}

/** A preset button's caption. */
export function presetCaption(value: number, unit: RulerUnit): string {
  return unit === 'mm' ? String(Math.round(value)) : trimmedDecimals(value);
}

export const isPresetActive = (preset: number, value: number) => Math.abs(preset - value) < 0.01;

/** A field's text as a number; an empty or unreadable field reads 0. */
export function readField(text: string): number {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? n : 0;
}

/** The limit named in a message, in the unit: "10mm", or 0.39" in inches. */
function limitText(mm: number, unit: RulerUnit): string {
  return unit === 'mm' ? `${mm}mm` : `${(mm / MM_PER_INCH).toFixed(2)}"`;
}

export interface LabelSetupValues {
  widthMm: number;
  heightMm: number;
  marginMm: number;
}

/** The values in millimetres (unrounded), or the first check that fails. */
export function validateLabelSetup(
  width: number,
  height: number,
  margin: number,
  unit: RulerUnit,
): { ok: true; values: LabelSetupValues } | { ok: false; message: string } {
  const factor = unit === 'in' ? MM_PER_INCH : 1;
  const w = width * factor;
  const h = height * factor;
  const m = margin * factor;
  const fail = (message: string) => ({ ok: false as const, message });
  if (!(w >= 10)) return fail(`Label width cannot be less than 10mm (${limitText(10, unit)})`);
  if (w > 200) return fail(`Label width cannot be greater than 200mm (${limitText(200, unit)})`);
  if (!(h >= 10)) return fail(`Label height cannot be less than 10mm (${limitText(10, unit)})`);
  if (h > 200) return fail(`Label height cannot be greater than 200mm (${limitText(200, unit)})`);
  if (!(m >= 0)) return fail('Margin cannot be less than 0mm');
  if (m > 50) return fail(`Margin cannot be greater than 50mm (${limitText(50, unit)})`);
  if (m > w / 2 || m > h / 2) return fail('Margin cannot exceed half of the label size');
  return { ok: true, values: { widthMm: w, heightMm: h, marginMm: m } };
}
