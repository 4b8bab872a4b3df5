import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  dispatchLabelSizeChanged,
  getLabelMargin,
  getLabelName,
  getLabelParameters,
  getLabelSize,
  getLabelType,
  LABEL_SIZE_CHANGED_EVENT,
  labelParameterDefaults,
  onLabelSizeChanged,
  setLabelParameters,
  sizeRelativeToLabel,
  type LabelParameters,
} from './labelParameters';

const globals = window as unknown as Record<string, unknown>;

/** Sets the label's values, removing the others: its page globals, and its name and flag where they are held. */
function resetLabel(values: Partial<Record<keyof LabelParameters, unknown>> = {}) {
  for (const name of Object.keys(labelParameterDefaults)) delete globals[name];
  setLabelParameters({ labelName: undefined, isNewDesign: undefined });
  setLabelParameters(values as Partial<LabelParameters>);
}

afterEach(() => resetLabel());

describe('label accessors', () => {
  it.each([
    ['px for 60 x 30 mm', { labelWidth: 60, labelHeight: 30 }, 'px', 226.77168, 113.38584, 1],
    ['mm for 60 x 30 mm', { labelWidth: 60, labelHeight: 30 }, 'mm', 60, 30, 3.779528],
    ['in for 50.8 x 25.4 mm', { labelWidth: 50.8, labelHeight: 25.4 }, 'in', 2, 1, 96.0000112],
    ['the defaults when nothing is set', {}, 'mm', 60, 30, 3.779528],
    ['the defaults for 0 and non-numbers', { labelWidth: 0, labelHeight: 'wide' }, 'mm', 60, 30, 3.779528],
    ['numeric texts as numbers', { labelWidth: '40', labelHeight: '20' }, 'mm', 40, 20, 3.779528],
    ['another pixel density', { labelWidth: 10, labelHeight: 10, pixelsPerMm: 4 }, 'px', 40, 40, 1],
  ] as const)('getLabelSize in %s', (_, label, unit, width, height, scale) => {
    resetLabel(label);
    const size = getLabelSize(unit);
    expect(size.width).toBeCloseTo(width, 5);
    expect(size.height).toBeCloseTo(height, 5);
    expect(size.scale).toBeCloseTo(scale, 6);
  });

  it('getLabelSize answers canvas pixels when no unit is given', () => {
    resetLabel({ labelWidth: 10, labelHeight: 20 });
    expect(getLabelSize()).toEqual(getLabelSize('px'));
  });

  it.each([
    [2, 'px', 7.559056],
    [2, 'mm', 2],
    [25.4, 'in', 1],
    [undefined, 'px', 0],
    ['x', 'mm', 0],
  ] as const)('getLabelMargin of %s in %s is %s', (margin, unit, expected) => {
    resetLabel({ labelMargin: margin });
    expect(getLabelMargin(unit)).toBeCloseTo(expected, 6);
  });

  it('names and types fall back when empty', () => {
    resetLabel({ labelName: '', labelType: '' });
    expect(getLabelName()).toBe('New Design');
    expect(getLabelType()).toBe('rectangle');
    resetLabel({ labelName: 'Shelf A', labelType: 'circle' });
    expect(getLabelName()).toBe('Shelf A');
    expect(getLabelType()).toBe('circle');
  });

  it('setLabelParameters writes the named values and leaves the others', () => {
    resetLabel({ labelWidth: 50 });
    setLabelParameters({ labelName: 'X', designId: 4 });
    expect(getLabelParameters()).toEqual({ labelWidth: 50, labelName: 'X', designId: 4 });
  });
});

describe('sizeRelativeToLabel', () => {
  it.each([
    ['60 x 30 mm, 0.9 / 5 / 40', { labelWidth: 60, labelHeight: 30 }, [0.9, 5, 40], 100],
    ['10 x 10 mm gives the minimum', { labelWidth: 10, labelHeight: 10 }, [0.9, 5, 40], 40],
    ['the fraction 0 gives 1 whatever the minimum', { labelWidth: 60, labelHeight: 30 }, [0, 5, 30], 1],
    ['a text on 60 x 30 mm', { labelWidth: 60, labelHeight: 30 }, [1.1, 5, 70], 125],
    ['a font size on 60 x 30 mm', { labelWidth: 60, labelHeight: 30 }, [0.1, 2, 10], 12],
    ['no label set follows 60 x 30 mm', {}, [0.5, 5, 35], 55],
    ['a half step rounds up', { labelWidth: 100, labelHeight: 100, pixelsPerMm: 1 }, [0.25, 10, 0], 30],
  ] as const)('%s', (_, label, [fraction, step, minimum], expected) => {
    resetLabel(label);
    expect(sizeRelativeToLabel(fraction, step, minimum)).toBe(expected);
  });
});

describe('labelSizeChanged', () => {
  it('is a window event carrying its detail, and the listener can be removed', () => {
    const seen = vi.fn();
    const stop = onLabelSizeChanged(seen);
    const raw = vi.fn();
    window.addEventListener(LABEL_SIZE_CHANGED_EVENT, raw);
    dispatchLabelSizeChanged({ width: 40, height: 40, margin: 2, labelType: 'circle' });
    stop();
    dispatchLabelSizeChanged({ width: 50, height: 30 });
    window.removeEventListener(LABEL_SIZE_CHANGED_EVENT, raw);
    expect(seen.mock.calls).toEqual([[{ width: 40, height: 40, margin: 2, labelType: 'circle' }]]);
    expect(raw).toHaveBeenCalledTimes(2);
    expect(LABEL_SIZE_CHANGED_EVENT).toBe('labelSizeChanged');
  });
});
