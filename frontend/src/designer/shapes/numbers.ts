import type { NumericRange } from './schema';

/**
 * A number, or a numeric text such as "14", as a number; NaN for anything else. Blank texts, booleans and
 * null are not numbers here, so an emptied field never turns into 0 by accident.
 */
export function toFiniteNumber(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : Number.NaN;
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value);
    return Number.isFinite(n) ? n : Number.NaN;
  }
  return Number.NaN;
}

export function clampToRange(value: number, range: NumericRange): number {
  const whole = range.integer ? Math.round(value) : value;
  return Math.min(range.max, Math.max(range.min, whole));
}

/** Degrees in 0 (inclusive) to 360 (exclusive), the same turn as the given angle. */
export function wrapDegrees(value: number): number {
  const wrapped = value % 360;
  return wrapped < 0 ? wrapped + 360 : wrapped === 0 ? 0 : wrapped;
}

/** Measured sides are rounded up to thousandths of a pixel, so that a stored box is a tidy number. */
const SIZE_GRID = 1000;

/**
 * A measured side rounded up to the grid, never below what was measured: a box a last bit too small for
 * its text drops a line or a letter on the canvas and in every picture of the label.
 */
export function roundedUpSide(value: number): number {
  // The allowance keeps a value that lies on the grid but for binary noise (136.79999999999998) on it.
  const rounded = Math.ceil(value * SIZE_GRID - 1e-6) / SIZE_GRID;
  return rounded < value ? value : rounded;
}
