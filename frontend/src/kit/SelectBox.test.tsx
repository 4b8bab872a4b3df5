import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { SelectBox, TYPE_AHEAD_RESET_MS, type SelectOption } from './SelectBox';
import { Dialog, DialogContent } from './Dialog';
import { findTypeAheadMatch } from './typeAhead';
import { cleanup, click, key, mouse, render } from './testing';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const fonts: SelectOption[] = [
  { value: 'Arial', label: 'Arial' },
  { value: 'Calibri', label: 'Calibri', style: { fontFamily: 'Calibri' } },
  { value: 'Courier New', label: 'Courier New', description: 'monospace' },
];

const list = () => document.querySelector<HTMLElement>('[role="listbox"]');
const entries = () => [...document.querySelectorAll<HTMLElement>('[role="option"]')];
const highlightedLabel = () => entries().find((e) => e.dataset.highlighted)?.textContent ?? null;

function select(props: Partial<Parameters<typeof SelectBox>[0]> = {}) {
  const onChange = vi.fn();
  const view = render(<SelectBox options={fonts} value="" onChange={onChange} {...props} />);
  const button = view.container.querySelector('button')!;
  return { ...view, onChange, button, open: () => click(button) };
}

describe('the button', () => {
  it.each([
    ['no option has the value', { value: 'Verdana' }, 'Select an option'],
    ['a placeholder is given', { value: '', placeholder: 'Select Printer' }, 'Select Printer'],
    ['an option has the value', { value: 'Courier New' }, 'Courier Newmonospace'],
  ])('when %s it shows the right text', (_, props, text) => {
    const { button } = select(props);
    expect(button.textContent).toBe(text);
  });

  it('shows the selected label in its own style and announces the list and its state', () => {
    const { button, open } = select({ value: 'Calibri' });
    expect(button.querySelector<HTMLElement>('span span')!.style.fontFamily).toBe('Calibri');
    expect(button.getAttribute('aria-haspopup')).toBe('listbox');
    expect(button.getAttribute('aria-expanded')).toBe('false');
    open();
    expect(button.getAttribute('aria-expanded')).toBe('true');
  });

  it('a click opens the list and a second click closes it; a disabled box ignores clicks', () => {
    const { open } = select();
    open();
    expect(list()).not.toBeNull();
    open();
    expect(list()).toBeNull();
    cleanup();
    const disabled = select({ disabled: true });
    disabled.open();
    expect(list()).toBeNull();
  });

  it('sizes the button with a height class and gives the other classes to the block', () => {
    const { container, button } = select({ className: 'w-40 !h-8 mt-2' });
    expect(button.className.split(' ')).toContain('!h-8');
    expect(button.className.split(' ')).not.toContain('h-10');
    expect(container.firstElementChild!.className.split(' ')).toEqual(['relative', 'w-40', 'mt-2']);
  });
});

describe('the list', () => {
  it('is drawn in the page body, marks the selected entry and nothing highlighted on opening', () => {
    const { container, open } = select({ value: 'Calibri' });
    open();
    expect(container.contains(list())).toBe(false);
    expect(list()!.parentElement).toBe(document.body);
    expect(entries().map((e) => e.getAttribute('aria-selected'))).toEqual(['false', 'true', 'false']);
    expect(entries()[1].querySelector('svg')).not.toBeNull();
    expect(highlightedLabel()).toBeNull();
  });

  it.each([
    ['bottom', { top: '54px', bottom: '' }],
    ['top', { top: '', bottom: `${800 - 20 + 4}px` }],
  ] as const)('placement %s puts it 4 px from the button, as wide as the button, and follows scrolling', (placement, expected) => {
    Object.defineProperty(window, 'innerHeight', { configurable: true, value: 800 });
    const { button, open } = select({ placement });
    let top = 20;
    button.getBoundingClientRect = () => ({ left: 30, top, width: 150, height: 30, right: 180, bottom: top + 30, x: 30, y: top, toJSON: () => ({}) }) as DOMRect;
    open();
    const style = list()!.style;
    expect([style.left, style.width, style.top, style.bottom]).toEqual(['30px', '150px', expected.top, expected.bottom]);
    top = 120;
    const scroller = document.createElement('div');
    document.body.appendChild(scroller);
    act(() => {
      scroller.dispatchEvent(new Event('scroll'));
    });
    scroller.remove();
    if (placement === 'bottom') expect(list()!.style.top).toBe('154px');
    else expect(list()!.style.bottom).toBe(`${800 - 120 + 4}px`);
  });

  it('opened at the bottom edge, a long list opens upwards no taller than the room, so each entry can be reached', () => {
    Object.defineProperty(window, 'innerHeight', { configurable: true, value: 800 });
    const formats = Array.from({ length: 13 }, (_, i) => ({ value: `f${i}`, label: `Format ${i}` }));
    // jsdom lays nothing out: each entry counts 36 px, the list's border 2 px.
    const sizes = vi.spyOn(HTMLElement.prototype, 'scrollHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.getAttribute('role') === 'listbox' ? this.children.length * 36 : 0;
    });
    const { button, open } = select({ options: formats });
    button.getBoundingClientRect = () => ({ left: 30, top: 740, width: 150, height: 40, right: 180, bottom: 780, x: 30, y: 740, toJSON: () => ({}) }) as DOMRect;
    open();
    const style = list()!.style;
    expect([list()!.dataset.listSide, style.top, style.bottom, style.maxHeight]).toEqual(['top', '', `${800 - 740 + 4}px`, '240px']);
    expect(entries()).toHaveLength(13);
    sizes.mockRestore();
  });

  it('a press on an enabled entry picks it and closes the list; a disabled entry cannot be picked', () => {
    const options = [...fonts, { value: 'Georgia', label: 'Georgia', disabled: true }];
    const { onChange, open } = select({ options });
    open();
    const press = mouse(entries()[3], 'mousedown');
    expect(press.defaultPrevented).toBe(true);
    expect(onChange).not.toHaveBeenCalled();
    expect(list()).not.toBeNull();
    mouse(entries()[2], 'mousedown');
    expect(onChange).toHaveBeenCalledWith('Courier New');
    expect(list()).toBeNull();
  });

  it('moving the pointer onto an entry highlights it', () => {
    const { open } = select();
    open();
    mouse(entries()[2], 'mouseover');
    expect(highlightedLabel()).toBe('Courier Newmonospace');
  });

  it('a press outside the box and the list closes it', () => {
    const { open } = select();
    open();
    mouse(document.body, 'mousedown');
    expect(list()).toBeNull();
  });
});

describe('keys while the list is open', () => {
  const four: SelectOption[] = ['One', 'Two', 'Three', 'Four'].map((label) => ({ value: label, label }));

  it.each([
    ['ArrowDown', ['ArrowDown'], 'One'],
    ['ArrowDown wraps', ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown'], 'One'],
    ['ArrowUp from nothing', ['ArrowUp'], 'Three'],
    ['ArrowUp wraps', ['ArrowDown', 'ArrowUp'], 'Four'],
  ])('%s highlights the right option', (_, keys, expected) => {
    const { open } = select({ options: four });
    open();
    for (const name of keys) expect(key(name).defaultPrevented).toBe(true);
    expect(highlightedLabel()).toBe(expected);
  });

  it('ArrowUp with one option highlights it', () => {
    const { open } = select({ options: [four[0]] });
    open();
    key('ArrowUp');
    expect(highlightedLabel()).toBe('One');
  });

  it('Enter picks the highlighted option; Enter with nothing highlighted or on a disabled one does nothing', () => {
    const options = [four[0], { ...four[1], disabled: true }, four[2]];
    const { onChange, open } = select({ options });
    open();
    expect(key('Enter').defaultPrevented).toBe(true);
    key('ArrowDown');
    key('ArrowDown');
    key('Enter');
    expect(onChange).not.toHaveBeenCalled();
    expect(list()).not.toBeNull();
    key('ArrowDown');
    key('Enter');
    expect(onChange).toHaveBeenCalledWith('Three');
    expect(list()).toBeNull();
  });

  it('Escape closes the list and forgets the highlight', () => {
    const { open } = select({ options: four });
    open();
    key('ArrowDown');
    expect(key('Escape').defaultPrevented).toBe(true);
    expect(list()).toBeNull();
    open();
    expect(highlightedLabel()).toBeNull();
  });

  it('keys are not taken while the list is closed', () => {
    select({ options: four });
    expect(key('ArrowDown').defaultPrevented).toBe(false);
    expect(key('a').defaultPrevented).toBe(false);
  });

  it('Escape inside a dialog closes the list alone; the next Escape closes the dialog', () => {
    const onOpenChange = vi.fn();
    render(
      <Dialog open onOpenChange={onOpenChange}>
        <DialogContent draggable={false}>
          <SelectBox options={four} value="" onChange={() => undefined} />
        </DialogContent>
      </Dialog>,
    );
    click(document.querySelector('[role="dialog"] button')!);
    expect(list()).not.toBeNull();
    expect(key('Escape').defaultPrevented).toBe(true);
    expect(list()).toBeNull();
    expect(onOpenChange).not.toHaveBeenCalled();
    key('Escape');
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });
});

describe('type-ahead', () => {
  it.each([
    ['"c" from nothing', 'c', -1, { index: 1, buffer: 'c' }],
    ['"cc" falls back to the last "c" after the highlighted', 'cc', 1, { index: 2, buffer: 'c' }],
    ['"co" searches from the highlighted one', 'co', 1, { index: 2, buffer: 'co' }],
    ['a letter walks on and wraps', 'a', 2, { index: 0, buffer: 'a' }],
    ['nothing matches', 'z', -1, null],
  ] as const)('%s', (_, buffer, highlighted, expected) => {
    expect(findTypeAheadMatch(fonts, buffer, highlighted)).toEqual(expected);
  });

  it('skips disabled options', () => {
    const options = [{ label: 'Cambria', disabled: true }, { label: 'Arial' }, { label: 'Candara' }];
    expect(findTypeAheadMatch(options, 'c', 1)).toEqual({ index: 2, buffer: 'c' });
    expect(findTypeAheadMatch(options, 'c', 2)).toEqual({ index: 2, buffer: 'c' });
  });

  it('typing "c" twice quickly walks from Calibri to Courier New; "c" then "o" also ends on Courier New', () => {
    const { open, onChange } = select();
    open();
    expect(key('c').defaultPrevented).toBe(true);
    expect(highlightedLabel()).toBe('Calibri');
    key('C', { shiftKey: true });
    expect(highlightedLabel()).toBe('Courier Newmonospace');
    expect(onChange).not.toHaveBeenCalled();
    key('Escape');
    open();
    key('c');
    key('o');
    expect(highlightedLabel()).toBe('Courier Newmonospace');
  });

  it('keeps the typed letters together until 500 ms after the last one', () => {
    vi.useFakeTimers();
    const options: SelectOption[] = ['Ab', 'Ba', 'Bb', 'Aa', 'Bab'].map((label) => ({ value: label, label }));
    const { open } = select({ options });
    open();
    key('b');
    expect(highlightedLabel()).toBe('Ba');
    act(() => {
      vi.advanceTimersByTime(TYPE_AHEAD_RESET_MS - 1);
    });
    key('a');
    // "ba" is one search from the highlighted Ba; a lone "a" would have moved on to Aa.
    expect(highlightedLabel()).toBe('Ba');
    act(() => {
      vi.advanceTimersByTime(TYPE_AHEAD_RESET_MS);
    });
    key('b');
    // A fresh "b" moves on to Bb; "bab" would have found Bab.
    expect(highlightedLabel()).toBe('Bb');
  });

  it('keys with Ctrl, Cmd or Alt and named keys are left alone', () => {
    const { open } = select();
    open();
    expect(key('c', { ctrlKey: true }).defaultPrevented).toBe(false);
    expect(key('c', { metaKey: true }).defaultPrevented).toBe(false);
    expect(key('c', { altKey: true }).defaultPrevented).toBe(false);
    expect(key('Tab').defaultPrevented).toBe(false);
    expect(highlightedLabel()).toBeNull();
  });
});
