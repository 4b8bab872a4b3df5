import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, useState } from 'react';
import { ColorPicker } from './ColorPicker';
import { colorPalette } from './colorPalette';
import { channelFromText, channelOf, withChannel } from './colorText';
import { blur, cleanup, click, render, typeInto } from '../../kit/testing';

afterEach(cleanup);

describe('colorPalette', () => {
  it('is 80 distinct lower-case six-digit colours, greys first, black to white', () => {
    expect(colorPalette).toHaveLength(80);
    expect(new Set(colorPalette).size).toBe(80);
    expect(colorPalette.every((c) => /^#[0-9a-f]{6}$/.test(c))).toBe(true);
    expect(colorPalette.slice(0, 10)).toEqual(['#000000', '#434343', '#666666', '#999999', '#b7b7b7', '#cccccc', '#d9d9d9', '#efefef', '#f3f3f3', '#ffffff']);
  });

  it.each([
    [2, 1, '#980000'],
    [2, 2, '#ff0000'],
    [2, 7, '#4a86e8'],
    [4, 10, '#d06666'],
    [5, 1, '#cc4125'],
    [6, 10, '#a64d79'],
    [8, 1, '#5b0f00'],
    [8, 10, '#4c1130'],
  ])('row %i, column %i is %s', (row, column, color) => {
    expect(colorPalette[(row - 1) * 10 + (column - 1)]).toBe(color);
  });
});

describe('channel arithmetic', () => {
  it.each([
    ['300', 255],
    ['-4', 0],
    ['abc', 0],
    ['', 0],
    ['12.7', 12],
    ['128', 128],
  ])('typed %j gives %i', (text, value) => {
    expect(channelFromText(text)).toBe(value);
  });

  it.each([
    ['#ff8000', [255, 128, 0]],
    ['#ABC', [170, 187, 204]],
    ['', [null, null, null]],
    ['#12', [18, null, null]],
  ] as const)('%s reads as %j', (text, values) => {
    expect([0, 1, 2].map((c) => channelOf(text, c as 0 | 1 | 2))).toEqual(values);
  });

  it.each([
    ['', 1, 128, '#008000'],
    ['#FF0000', 2, 255, '#ff00ff'],
    ['#abc', 0, 0, '#00bbcc'],
  ] as const)('setting a channel of %j', (text, channel, amount, expected) => {
    expect(withChannel(text, channel, amount)).toBe(expected);
  });
});

function picker(value: string, title?: string) {
  const onChange = vi.fn();
  const view = render(<ColorPicker value={value} onChange={onChange} title={title} />);
  const swatch = view.container.querySelector<HTMLButtonElement>('[data-color-swatch]')!;
  const q = <T extends Element = HTMLElement>(selector: string) => view.container.querySelector<T>(selector);
  return {
    ...view,
    onChange,
    swatch,
    open: () => click(swatch),
    popover: () => q('[data-color-picker-popover]'),
    hexField: () => q<HTMLInputElement>('input[aria-label="Hex color"]')!,
    channelField: (name: 'R' | 'G' | 'B') => q<HTMLInputElement>(`input[aria-label="${name}"]`)!,
    paletteButton: (color: string) => q<HTMLButtonElement>(`button[title="${color}"]`)!,
  };
}

describe('ColorPicker', () => {
  it('the swatch shows the colour, carries the title and toggles the popover', () => {
    const p = picker('#ff0000', 'Fill Color');
    expect(p.swatch.style.backgroundColor).toBe('rgb(255, 0, 0)');
    expect(p.swatch.title).toBe('Fill Color');
    expect(p.popover()).toBeNull();
    p.open();
    expect(p.popover()).not.toBeNull();
    p.open();
    expect(p.popover()).toBeNull();
  });

  it('takes "Select Color" as its default title', () => {
    expect(picker('#000000').swatch.title).toBe('Select Color');
  });

  it('transparent shows the checkerboard with the red bar, empty fields and the text transparent', () => {
    const p = picker('transparent');
    expect(p.swatch.style.backgroundImage).toContain('linear-gradient(45deg');
    expect(p.swatch.style.backgroundSize).toBe('8px 8px');
    expect(p.container.querySelector('[data-no-fill-bar]')).not.toBeNull();
    p.open();
    expect(p.hexField().value).toBe('');
    expect(['R', 'G', 'B'].map((c) => p.channelField(c as 'R').value)).toEqual(['', '', '']);
    expect(p.container.querySelector('[data-current-color-text]')!.textContent).toBe('transparent');
    expect(p.container.querySelector<HTMLElement>('[data-current-color]')!.style.backgroundColor).toBe('rgb(255, 255, 255)');
  });

  it('a palette pick reports the colour and closes; only the exact text is marked current', () => {
    const p = picker('#ff0000');
    p.open();
    expect(p.paletteButton('#ff0000').className).toContain('border-gray-800');
    expect(p.container.querySelectorAll('.border-gray-800')).toHaveLength(1);
    click(p.paletteButton('#0000ff'));
    expect(p.onChange).toHaveBeenCalledWith('#0000ff');
    expect(p.popover()).toBeNull();
    cleanup();
    const upper = picker('#FF0000');
    upper.open();
    expect(upper.container.querySelectorAll('[data-color-picker-popover] .border-gray-800')).toHaveLength(0);
  });

  it('a click on the layer outside closes without a pick', () => {
    const p = picker('#ff0000');
    p.open();
    click(p.container.querySelector('[data-color-picker-backdrop]')!);
    expect(p.popover()).toBeNull();
    expect(p.onChange).not.toHaveBeenCalled();
  });

  it.each([
    ['#ABC', ['#ABC']],
    ['#a1b2c3', ['#a1b2c3']],
    ['#12', []],
    ['#abcd', []],
    ['abc', []],
  ])('typing %s reports %j, and the popover stays open', (text, reported) => {
    const p = picker('#000000');
    p.open();
    typeInto(p.hexField(), text);
    expect(p.onChange.mock.calls.map((call) => call[0])).toEqual(reported);
    expect(p.popover()).not.toBeNull();
  });

  it('leaving the field passes a valid text once more and puts the value back for an invalid one', () => {
    const p = picker('#00ff00');
    p.open();
    typeInto(p.hexField(), '#ABC');
    blur(p.hexField());
    expect(p.onChange.mock.calls.map((call) => call[0])).toEqual(['#ABC', '#ABC']);
    typeInto(p.hexField(), '#12');
    blur(p.hexField());
    expect(p.hexField().value).toBe('#00ff00');
    expect(p.onChange).toHaveBeenCalledTimes(2);
  });

  it('an emptied field of a transparent picker goes back to empty on leaving', () => {
    const p = picker('transparent');
    p.open();
    typeInto(p.hexField(), '#1');
    blur(p.hexField());
    expect(p.hexField().value).toBe('');
    expect(p.onChange).not.toHaveBeenCalled();
  });

  it('R, G and B show the channels and an edit builds the colour from the other two', () => {
    const p = picker('#ff8000');
    p.open();
    expect(['R', 'G', 'B'].map((c) => p.channelField(c as 'R').value)).toEqual(['255', '128', '0']);
    typeInto(p.channelField('B'), '300');
    expect(p.onChange).toHaveBeenLastCalledWith('#ff80ff');
    expect(p.hexField().value).toBe('#ff80ff');
    expect(p.popover()).not.toBeNull();
  });

  it('a value typed below 0 gives 0: the field keeps the minus while it is being typed', () => {
    const p = picker('#ff8000');
    p.open();
    const red = p.channelField('R');
    act(() => red.focus());
    // A lone minus in a number field reads as an empty field.
    typeInto(red, '');
    expect(red.value).toBe('');
    typeInto(red, '-5');
    expect(p.onChange).toHaveBeenLastCalledWith('#008000');
    expect(p.hexField().value).toBe('#008000');
    blur(red);
    expect(red.value).toBe('0');
  });

  it('with no custom text, setting G to 128 gives #008000', () => {
    const p = picker('transparent');
    p.open();
    typeInto(p.channelField('G'), '128');
    expect(p.onChange).toHaveBeenCalledWith('#008000');
  });

  it('the fields follow a new value from the owner', () => {
    function Owner() {
      const [value, setValue] = useState('#111111');
      return (
        <>
          <button type="button" id="external" onClick={() => setValue('#222222')} />
          <ColorPicker value={value} onChange={setValue} />
        </>
      );
    }
    const { container } = render(<Owner />);
    click(container.querySelector('[data-color-swatch]')!);
    click(container.querySelector('#external')!);
    expect(container.querySelector<HTMLInputElement>('input[aria-label="Hex color"]')!.value).toBe('#222222');
    expect(container.querySelector('[data-current-color-text]')!.textContent).toBe('#222222');
  });
});
