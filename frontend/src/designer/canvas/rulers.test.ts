import { describe, expect, it } from 'vitest';
import { formatRulerLabel, gridLines, rulerTicks } from './rulers';

const numbers = (length: number, unit: 'mm' | 'in') =>
  rulerTicks(length, unit)
    .filter((tick) => tick.label !== undefined)
    .map((tick) => tick.label);

describe('ruler ticks', () => {
  it('a 60 mm side has 61 ticks numbered every 10 mm, the unit on the last number only', () => {
    const ticks = rulerTicks(60, 'mm');
    expect(ticks).toHaveLength(61);
    expect(ticks.filter((t) => t.kind === 'major').map((t) => t.value)).toEqual([0, 10, 20, 30, 40, 50, 60]);
    expect(ticks.some((t) => t.kind === 'medium')).toBe(false);
    expect(numbers(60, 'mm')).toEqual(['0', '10', '20', '30', '40', '50', '60 mm']);
    expect(numbers(30, 'mm')).toEqual(['0', '10', '20', '30 mm']);
  });

  it('a 55 mm side runs its ticks to 55 and ends its numbers with 50 mm', () => {
    const ticks = rulerTicks(55, 'mm');
    expect(ticks[ticks.length - 1].value).toBe(55);
    expect(numbers(55, 'mm')).toEqual(['0', '10', '20', '30', '40', '50 mm']);
  });

  it('in inches, 60 mm has quarter ticks to 2.25 and whole and half numbers, the unit on 2 alone', () => {
    const length = 60 / 25.4;
    const ticks = rulerTicks(length, 'in');
    expect(ticks.map((t) => t.value)).toEqual([0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25]);
    expect(ticks.map((t) => t.kind)).toEqual([
      'major', 'minor', 'medium', 'minor', 'major', 'minor', 'medium', 'minor', 'major', 'minor',
    ]);
    expect(numbers(length, 'in')).toEqual(['0', '1/2', '1', '1 1/2', '2 in']);
  });

  it('a side of a whole number of steps within rounding still gets its last tick', () => {
    expect(rulerTicks(50.8 / 25.4, 'in').map((t) => t.value).at(-1)).toBe(2);
    expect(rulerTicks(Number.NaN, 'mm')).toEqual([]);
  });
});

describe('ruler numbers', () => {
  it.each([
    [0, 'in', 10, '0'],
    [0.5, 'in', 10, '1/2'],
    [2.5, 'in', 10, '2 1/2'],
    [0.25, 'in', 10, '1/4'],
    [3, 'in', 3.2, '3 in'],
    [2.5, 'in', 2.9, '2 1/2 in'],
    [40, 'mm', 45, '40 mm'],
    [40, 'mm', 50, '40'],
  ] as const)('%s %s on a ruler of %s reads %s', (value, unit, length, text) => {
    const steps: [number, number | null] = unit === 'in' ? [1, 0.5] : [10, null];
    expect(formatRulerLabel(value, unit, steps, length)).toBe(text);
  });
});

describe('grid', () => {
  it('runs from 0 to the first line at or beyond the far edge', () => {
    expect(gridLines(60, 30, 'mm').horizontal).toEqual([0, 10, 20, 30]);
    expect(gridLines(60, 35, 'mm').horizontal).toEqual([0, 10, 20, 30, 40]);
    expect(gridLines(60, 35, 'mm').vertical).toEqual([0, 10, 20, 30, 40, 50, 60]);
    expect(gridLines(60 / 25.4, 30 / 25.4, 'in')).toEqual({ horizontal: [0, 0.5, 1, 1.5], vertical: [0, 0.5, 1, 1.5, 2, 2.5] });
  });
});
