import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { cleanup, click, byText, keyMadeAt, pressAt, render, typeInto, typeNumberKeys } from '../../kit/testing';
import { useUiStore } from '../uiStore';
import { setLabelParameters } from '../labelParameters';
import { LabelSetupDialog, type LabelSetupDialogProps } from './LabelSetupDialog';
import { previewBox, previewCaption } from './LabelPreview';
import { fieldLimits, fieldText, presetCaption, validateLabelSetup } from './labelSetupRules';
import { LATE_KEYS_QUIET_MS } from '../../kit/lateKeys';

const alerts = vi.hoisted(() => ({ showErrorAlert: vi.fn(async () => undefined) }));
vi.mock('../../kit/alerts', async (original) => ({ ...(await original<object>()), showErrorAlert: alerts.showErrorAlert }));

describe('validating the label setup', () => {
  it.each([
    // The quoted inch limit is one the dialog accepts, never the refused value itself.
    [[0.39, 1, 0], 'in', 'Label width cannot be less than 10mm (0.40")'],
    [[0, 30, 0], 'mm', 'Label width cannot be less than 10mm (10mm)'],
    [[201, 30, 0], 'mm', 'Label width cannot be greater than 200mm (200mm)'],
    [[7.88, 1, 0], 'in', 'Label width cannot be greater than 200mm (7.87")'],
    [[60, 9.99, 0], 'mm', 'Label height cannot be less than 10mm (10mm)'],
    [[60, 250, 0], 'mm', 'Label height cannot be greater than 200mm (200mm)'],
    [[60, 30, -1], 'mm', 'Margin cannot be less than 0mm'],
    [[150, 150, 51], 'mm', 'Margin cannot be greater than 50mm (50mm)'],
    [[6, 6, 2], 'in', 'Margin cannot be greater than 50mm (1.96")'],
    [[6, 6, 1.97], 'in', 'Margin cannot be greater than 50mm (1.96")'],
    [[1, 7.88, 0], 'in', 'Label height cannot be greater than 200mm (7.87")'],
    [[40, 20, 11], 'mm', 'Margin cannot exceed half of the label size'],
    [[Number.NaN, 20, 0], 'mm', 'Label width cannot be less than 10mm (10mm)'],
  ] as const)('%j in %s is refused: %s', ([w, h, m], unit, message) => {
    expect(validateLabelSetup(w, h, m, unit)).toEqual({ ok: false, message });
  });

  it.each([
    [[40, 20, 10], 'mm', { widthMm: 40, heightMm: 20, marginMm: 10 }],
    [[10, 200, 0], 'mm', { widthMm: 10, heightMm: 200, marginMm: 0 }],
    [[2.36, 1, 0.1], 'in', { widthMm: 2.36 * 25.4, heightMm: 25.4, marginMm: 0.1 * 25.4 }],
    [[0.4, 7.87, 0], 'in', { widthMm: 0.4 * 25.4, heightMm: 7.87 * 25.4, marginMm: 0 }],
    [[4, 4, 1.96], 'in', { widthMm: 4 * 25.4, heightMm: 4 * 25.4, marginMm: 1.96 * 25.4 }],
  ] as const)('%j in %s is handed over in millimetres, unrounded', ([w, h, m], unit, values) => {
    expect(validateLabelSetup(w, h, m, unit)).toEqual({ ok: true, values });
  });

  it.each([
    [200, 100, false, 'mm', { width: 180, height: 90 }],
    [40, 20, false, 'mm', { width: 100, height: 50 }],
    [50, 30, true, 'mm', { width: 125, height: 125 }],
    [1, 2, false, 'in', { width: 63.5, height: 127 }],
  ] as const)('the preview of %d × %d (circle %s, %s) is %o px', (w, h, circle, unit, box) => {
    expect(previewBox(w, h, circle, unit)).toEqual(box);
  });

  it.each([
    [60, 'mm', '60', '60', '60 mm'],
    [25.5, 'mm', '25.5', '26', '26 mm'],
    [60 / 25.4, 'in', '2.36', '2.36', '2.36"'],
    [0.75, 'in', '0.75', '0.75', '0.75"'],
    [1, 'in', '1.00', '1', '1"'],
  ] as const)('%d %s is shown %s in a field, %s on a preset, %s in the preview', (value, unit, field, preset, caption) => {
    expect(fieldText(value, unit)).toBe(field);
    expect(presetCaption(value, unit)).toBe(preset);
    expect(previewCaption(value, unit)).toBe(caption);
  });
});

describe('LabelSetupDialog', () => {
  let onSizeChange: ReturnType<typeof vi.fn<LabelSetupDialogProps['onSizeChange']>>;
  let onClose: ReturnType<typeof vi.fn<() => void>>;

  beforeEach(() => {
    alerts.showErrorAlert.mockClear();
    onSizeChange = vi.fn<LabelSetupDialogProps['onSizeChange']>();
    onClose = vi.fn<() => void>();
    useUiStore.getState().setRulerUnit('mm');
    setLabelParameters({ labelWidth: 60, labelHeight: 30, labelMargin: 0, labelType: 'rectangle', pixelsPerMm: 3.779528 });
  });
  afterEach(cleanup);

  /** Apply Changes, which acts once the keys typed before the click have arrived. */
  const apply = async (button: (text: string) => HTMLElement) => {
    click(button('Apply Changes'));
    await act(async () => undefined);
  };

  const open = (props: Partial<LabelSetupDialogProps> = {}) => {
    const rendered = render(
      <LabelSetupDialog isOpen onClose={onClose} onSizeChange={onSizeChange} currentWidth={60} currentHeight={30} labelType="rectangle" {...props} />,
    );
    const field = (name: string) => document.querySelector<HTMLInputElement>(`input[name="${name}"]`)!;
    const button = (text: string) => byText(document.body, text, 'button')!;
    return { ...rendered, field, button };
  };

  it('draws nothing while closed', () => {
    open({ isOpen: false });
    expect(document.querySelector('[data-label-setup]')).toBeNull();
  });

  it('choosing Circle sets the height to the width, hides the height presets and disables Height; apply hands 50 × 50', async () => {
    const { field, button } = open();
    typeInto(field('width'), '50');
    click(document.querySelector('[data-label-type="circle"]')!);
    expect(field('height').value).toBe('50');
    expect(field('height').disabled).toBe(true);
    expect(byText(document.body, 'Height Presets')).toBeUndefined();
    expect(byText(document.body, 'Width Presets')).toBeDefined();
    expect(document.querySelector('[data-preview-box]')!.getAttribute('style')).toContain('border-radius: 9999px');
    await apply(button);
    expect(onSizeChange).toHaveBeenCalledWith(50, 50, 0, 'circle');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('refuses a too large margin with an alert and stays open with its values', async () => {
    const { field, button } = open({ currentWidth: 40, currentHeight: 20 });
    typeInto(field('margin'), '11');
    await apply(button);
    expect(alerts.showErrorAlert).toHaveBeenCalledWith('Invalid Label Size', 'Margin cannot exceed half of the label size');
    expect(onSizeChange).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    expect(field('margin').value).toBe('11');
    typeInto(field('margin'), '10');
    await apply(button);
    expect(onSizeChange).toHaveBeenCalledWith(40, 20, 10, 'rectangle');
  });

  it('applies every key typed before a click on Apply Changes that overtook the last of them', async () => {
    const { field, button } = open();
    const width = field('width');
    act(() => width.focus());
    typeNumberKeys(width, [['4', '4'], ['2', '42'], ['.', '42']]);
    // The press on Apply Changes takes the focus to the button and clicks it; the "5" comes after.
    const apply = button('Apply Changes');
    pressAt(2000, () => apply.focus());
    click(apply);
    keyMadeAt('5', 1090, apply);
    expect(onSizeChange).not.toHaveBeenCalled();
    await act(() => new Promise((resolve) => setTimeout(resolve, LATE_KEYS_QUIET_MS + 50)));
    expect(onSizeChange).toHaveBeenCalledWith(42.5, 30, 0, 'rectangle');
    expect(width.value).toBe('42.5');
  });

  it('an emptied width reads 0 and is refused with the minimum message', async () => {
    const { field, button } = open();
    typeInto(field('width'), '');
    await apply(button);
    expect(alerts.showErrorAlert).toHaveBeenCalledWith('Invalid Label Size', 'Label width cannot be less than 10mm (10mm)');
  });

  it('the inch fields step only to values that apply', () => {
    const { width, height, margin } = fieldLimits.in;
    const edges = [[width.min, 4, 0], [width.max, 4, 0], [4, height.min, 0], [4, height.max, 0], [4, 4, margin.min], [4, 4, margin.max]];
    expect(edges.map(([w, h, m]) => validateLabelSetup(w, h, m, 'in').ok)).toEqual(edges.map(() => true));
    expect(fieldLimits.in).toEqual({
      width: { min: 0.4, max: 7.87, step: 0.01 },
      height: { min: 0.4, max: 7.87, step: 0.01 },
      margin: { min: 0, max: 1.96, step: 0.01 },
    });
  });

  it('a width typed in inches is applied unrounded; 0.39 in is refused', async () => {
    useUiStore.getState().setRulerUnit('in');
    const { field, button } = open({ currentWidth: 60 / 25.4, currentHeight: 30 / 25.4 });
    expect(field('width').value).toBe('2.36');
    typeInto(field('width'), '0.39');
    await apply(button);
    expect(alerts.showErrorAlert).toHaveBeenCalledWith('Invalid Label Size', 'Label width cannot be less than 10mm (0.40")');
    typeInto(field('width'), '2.36');
    await apply(button);
    expect(onSizeChange.mock.calls[0][0]).toBeCloseTo(59.944, 10);
  });

  it('applying unchanged values hands the label back exactly, although the fields show it rounded', async () => {
    useUiStore.getState().setRulerUnit('in');
    const { button } = open({ currentWidth: 60 / 25.4, currentHeight: 30 / 25.4 });
    await apply(button);
    const [w, h] = onSizeChange.mock.calls[0];
    expect(w).toBeCloseTo(60, 10);
    expect(h).toBeCloseTo(30, 10);
  });

  it('switching the unit sets the interface unit and shows the applied label in it, dropping what was typed', () => {
    const { field, button } = open();
    typeInto(field('width'), '80');
    click(button('inch'));
    expect(useUiStore.getState().rulerUnit).toBe('in');
    expect(field('width').value).toBe('2.36');
    expect(field('height').value).toBe('1.18');
    expect(byText(document.body, '0.75', 'button')).toBeDefined();
  });

  it('a preset sets the value and is highlighted while the value matches it', () => {
    const { field, button } = open();
    const preset = () => button('40');
    expect(preset().getAttribute('aria-pressed')).toBe('false');
    click(preset());
    expect(field('width').value).toBe('40');
    expect(document.querySelectorAll('button[aria-pressed="true"]')).toHaveLength(4); // Rectangle, mm, the 40 width and the 30 height preset
    typeInto(field('width'), '40.005');
    expect(preset().getAttribute('aria-pressed')).toBe('true');
  });

  it('Cancel and Escape put the values back from the properties and close', () => {
    const { field, button } = open();
    typeInto(field('width'), '99');
    click(button('Cancel'));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(field('width').value).toBe('60');
    typeInto(field('width'), '99');
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(onSizeChange).not.toHaveBeenCalled();
  });
});
