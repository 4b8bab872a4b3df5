import { afterEach, describe, expect, it } from 'vitest';
import { makeDefaultLabelName } from './defaultLabelName';

const globals = window as unknown as Record<string, unknown>;
const names = ['labelType', 'labelWidth', 'labelHeight'];

function setLabel(values: Record<string, unknown>) {
  for (const name of names) delete globals[name];
  Object.assign(globals, values);
}

afterEach(() => setLabel({}));

describe('makeDefaultLabelName', () => {
  it.each([
    ['a 60 x 30 mm rectangle', { labelType: 'rectangle', labelWidth: 60, labelHeight: 30 }, 'rectangle_60x30'],
    ['a round label of 50 mm', { labelType: 'circle', labelWidth: 50, labelHeight: 50 }, 'circle_50x50'],
    ['a fractional width', { labelType: 'rectangle', labelWidth: 62.5, labelHeight: 30 }, 'rectangle_62.5x30'],
    ['a width a hair below a whole number', { labelWidth: 59.9999999, labelHeight: 30.0000004 }, 'rectangle_60x30'],
    ['a width just outside the tolerance', { labelWidth: 59.99999, labelHeight: 30 }, 'rectangle_59.99999x30'],
    ['nothing set', {}, 'rectangle_50x50'],
    ['an empty type and a width given as text', { labelType: '', labelWidth: '60' }, 'rectangle_50x50'],
    ['sizes that are not finite', { labelWidth: Number.NaN, labelHeight: Number.POSITIVE_INFINITY }, 'rectangle_0x0'],
    ['a tiny negative size', { labelWidth: -0.0000001, labelHeight: 0.1 + 0.2 }, 'rectangle_0x0.30000000000000004'],
    ['a type that is no text', { labelType: 7, labelWidth: 40, labelHeight: 20 }, '7_40x20'],
  ])('%s', (_, label, expected) => {
    setLabel(label);
    expect(makeDefaultLabelName()).toBe(expected);
  });
});
