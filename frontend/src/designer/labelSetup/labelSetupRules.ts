// The label setup's numbers: field limits, presets, how values are shown, and the checks on apply.

import { MM_PER_INCH, type RulerUnit } from '../labelParameters';

export interface FieldLimits {
  min: number;
  max: number;
  step: number;
}

/** The label's limits, millimetres. */
const LIMITS_MM = { width: { min: 10, max: 200 }, height: { min: 10, max: 200 }, margin: { min: 0, max: 50 } } as const;

/**
 * A limit in inches with two decimals, rounded towards the allowed side, so that the inch value quoted
 * as a limit is itself allowed: 50 mm is 1.9685 in, and 1.97 in would already be refused.
 */
function inchLimit(mm: number, side: 'min' | 'max'): number {
  const hundredths = (mm / MM_PER_INCH) * 100;
  const rounded = side === 'min' ? Math.ceil(hundredths - 1e-9) : Math.floor(hundredths + 1e-9);
  return rounded / 100 || 0;
}

function inchField(limits: { min: number; max: number }): FieldLimits {
  return { min: inchLimit(limits.min, 'min'), max: inchLimit(limits.max, 'max'), step: 0.01 };
}

export const fieldLimits: Record<RulerUnit, { width: FieldLimits; height: FieldLimits; margin: FieldLimits }> = {
  mm: {
    width: { ...LIMITS_MM.width, step: 1 },
    height: { ...LIMITS_MM.height, step: 1 },
    margin: { ...LIMITS_MM.margin, step: 1 },
  },
  in: { width: inchField(LIMITS_MM.width), height: inchField(LIMITS_MM.height), margin: inchField(LIMITS_MM.margin) },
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

/** The limit named in a message, in the unit: "10mm", or 0.40" in inches (rounded to an allowed value). */
function limitText(mm: number, side: 'min' | 'max', unit: RulerUnit): string {
  return unit === 'mm' ? `${mm}mm` : `${inchLimit(mm, side).toFixed(2)}"`;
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
  const { width: wl, height: hl, margin: ml } = LIMITS_MM;
  if (!(w >= wl.min)) return fail(`Label width cannot be less than ${wl.min}mm (${limitText(wl.min, 'min', unit)})`);
  if (w > wl.max) return fail(`Label width cannot be greater than ${wl.max}mm (${limitText(wl.max, 'max', unit)})`);
  if (!(h >= hl.min)) return fail(`Label height cannot be less than ${hl.min}mm (${limitText(hl.min, 'min', unit)})`);
  if (h > hl.max) return fail(`Label height cannot be greater than ${hl.max}mm (${limitText(hl.max, 'max', unit)})`);
  if (!(m >= ml.min)) return fail(`Margin cannot be less than ${ml.min}mm`);
  if (m > ml.max) return fail(`Margin cannot be greater than ${ml.max}mm (${limitText(ml.max, 'max', unit)})`);
  if (m > w / 2 || m > h / 2) return fail('Margin cannot exceed half of the label size');
  return { ok: true, values: { widthMm: w, heightMm: h, marginMm: m } };
}
