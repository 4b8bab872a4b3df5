// Ruler ticks, their numbers and the grid lines, in the ruler unit; the canvas turns them into nodes.

import type { RulerUnit } from '../labelParameters';

export interface UnitSteps {
  tick: number;
  /** Numbered every this much. */
  major: number;
  /** Also numbered, with shorter ticks; none in millimetres. */
  medium: number | null;
  grid: number;
}

export const unitSteps: Readonly<Record<RulerUnit, UnitSteps>> = {
  mm: { tick: 1, major: 10, medium: null, grid: 10 },
  in: { tick: 0.25, major: 1, medium: 0.5, grid: 0.5 },
};

export type TickKind = 'major' | 'medium' | 'minor';

export interface RulerTick {
  /** Position along the ruler, in the unit. */
  value: number;
  kind: TickKind;
  /** The number shown at a major or medium tick. */
  label?: string;
}

/** Below this remainder a tick counts as a multiple of a step. */
const MULTIPLE_TOLERANCE = 0.001;
/** A label side that is a whole number of steps within rounding still gets its last tick. */
const LENGTH_TOLERANCE = 1e-9;
/** A ruler never holds more ticks than this (200 mm has 201). */
const MAX_TICKS = 10_000;

const isMultiple = (value: number, step: number) => value % step < MULTIPLE_TOLERANCE;

function gcd(a: number, b: number): number {
  return b === 0 ? a : gcd(b, a % b);
}

/** Inches as a whole number and sixteenths reduced: 1/2, 1 1/2, 2. */
function inchText(value: number): string {
  const whole = Math.floor(value);
  const n = Math.round((value - whole) * 16);
  if (n === 0) return String(whole);
  if (n === 16) return String(whole + 1);
  const d = gcd(n, 16);
  const fraction = `${n / d}/${16 / d}`;
  return whole === 0 ? fraction : `${whole} ${fraction}`;
}

/**
 * The text of a ruler number. The last number of a ruler, the one after which no numbered step fits any
 * more, carries the unit: 60 mm, 2 in.
 */
export function formatRulerLabel(
  value: number,
  unit: RulerUnit,
  steps: readonly [number, number | null],
  length: number,
): string {
  if (value === 0) return '0';
  const text = unit === 'in' ? inchText(value) : String(value);
  const fitsAgain = steps.some((step) => step !== null && value + step <= length);
  return fitsAgain ? text : `${text} ${unit}`;
}

/** The ticks of a ruler of the given length in the unit, from 0 in tick steps (a running sum). */
export function rulerTicks(length: number, unit: RulerUnit): RulerTick[] {
  if (!Number.isFinite(length) || length < 0) return [];
  const { tick, major, medium } = unitSteps[unit];
  const ticks: RulerTick[] = [];
  for (let v = 0; v <= length + LENGTH_TOLERANCE && ticks.length < MAX_TICKS; v += tick) {
    if (isMultiple(v, major)) {
      ticks.push({ value: v, kind: 'major', label: formatRulerLabel(v, unit, [major, medium], length) });
    } else if (medium !== null && isMultiple(v, medium)) {
      ticks.push({ value: v, kind: 'medium', label: formatRulerLabel(v, unit, [major, medium], length) });
    } else {
      ticks.push({ value: v, kind: 'minor' });
    }
  }
  return ticks;
}

/**
 * Positions of the grid lines in the unit, across (`horizontal`, at y values) and down (`vertical`, at x
 * values): every grid step from 0 up to the first at or beyond the label's far edge.
 */
export function gridLines(width: number, height: number, unit: RulerUnit): { horizontal: number[]; vertical: number[] } {
  const g = unitSteps[unit].grid;
  const positions = (length: number) => {
    if (!Number.isFinite(length) || length < 0) return [];
    const count = Math.min(MAX_TICKS, Math.ceil(length / g - LENGTH_TOLERANCE));
    return Array.from({ length: count + 1 }, (_, i) => i * g);
  };
  return { horizontal: positions(height), vertical: positions(width) };
}
