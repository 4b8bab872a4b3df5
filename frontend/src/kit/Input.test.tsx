import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { Input, steppedValue, type InputChange } from './Input';
import { cleanup, click, keyMadeAt, pressAt, render, typeInto, typeNumberKeys } from './testing';

afterEach(cleanup);

describe('step buttons of a number field', () => {
  it.each([
    // value, step, min, max, direction, reported
    ['5 step 2 up to max 6', 5, 2, undefined, 6, 1, null],
    ['5 step 2 down', 5, 2, undefined, 6, -1, '3'],
    ['0 down with min 0', 0, undefined, 0, undefined, -1, null],
    ['0 up with max 0', 0, undefined, undefined, 0, 1, null],
    ['"abc" up, no step', 'abc', undefined, undefined, undefined, 1, '1'],
    ['empty up', '', undefined, undefined, undefined, 1, '1'],
    ['absent down', undefined, undefined, undefined, undefined, -1, '-1'],
    ['"12px" counts as 12', '12px', undefined, undefined, undefined, 1, '13'],
    ['0.1 step 0.2 up', 0.1, 0.2, undefined, undefined, 1, '0.30000000000000004'],
    ['step 0 counts as 1', 4, 0, undefined, undefined, 1, '5'],
    ['step "x" counts as 1', 4, 'x', undefined, undefined, -1, '3'],
    ['limits given as texts', '9', '1', '0', '10', 1, '10'],
    ['reaching a limit exactly is allowed', 9, 1, 0, 10, 1, '10'],
    ['min 1 from 1 down', 1, undefined, 1, undefined, -1, null],
    ['unreadable limit does not limit', 9, 1, undefined, 'none', 1, '10'],
  ] as const)('%s', (_, value, step, min, max, direction, reported) => {
    expect(steppedValue(value, step, min, max, direction)).toBe(reported);
  });

  function numberField(props: Record<string, unknown>) {
    const changes: InputChange[] = [];
    const view = render(<Input type="number" name="copies" onChange={(e) => changes.push({ target: { value: e.target.value, name: e.target.name } })} {...props} />);
    const up = view.container.querySelector<HTMLButtonElement>('button[aria-label="Increase value"]')!;
    const down = view.container.querySelector<HTMLButtonElement>('button[aria-label="Decrease value"]')!;
    return { ...view, changes, up, down, field: view.container.querySelector('input')! };
  }

  it('report the new value with the field name and never change the field themselves', () => {
    const { up, down, field, changes } = numberField({ value: 5, step: 2, max: 6 });
    click(up);
    expect(changes).toEqual([]);
    click(down);
    expect(changes).toEqual([{ target: { value: '3', name: 'copies' } }]);
    expect(field.value).toBe('5');
  });

  it('do nothing without onChange and are disabled with the field', () => {
    const { container } = render(<Input type="number" value={5} disabled />);
    const buttons = [...container.querySelectorAll('button')];
    expect(buttons.map((b) => b.disabled)).toEqual([true, true]);
  });

  it('min, max and step never reach the text field, so typing is not limited', () => {
    const { field, changes } = numberField({ value: 5, min: 1, max: 10, step: 2 });
    expect(['min', 'max', 'step'].map((name) => field.hasAttribute(name))).toEqual([false, false, false]);
    typeInto(field, '250');
    expect(changes.at(-1)!.target.value).toBe('250');
  });
});

describe('number field classes', () => {
  it('sizes the box with the width and height classes and styles the field with the rest', () => {
    const { container } = render(<Input type="number" className="w-16 !h-8 text-sm font-mono" onChange={() => undefined} />);
    const box = container.querySelector<HTMLElement>('[data-number-input]')!;
    const field = container.querySelector('input')!;
    expect(box.className.split(' ')).toEqual(expect.arrayContaining(['w-16', '!h-8']));
    expect(box.className.split(' ')).not.toContain('w-full');
    expect(box.className.split(' ')).not.toContain('h-10');
    expect(field.className.split(' ')).toEqual(expect.arrayContaining(['text-sm', 'font-mono']));
    expect(field.className).not.toMatch(/\bw-16\b|\bh-8\b/);
  });

  it('defaults to full width and 40 px high', () => {
    const { container } = render(<Input type="number" onChange={() => undefined} />);
    expect(container.querySelector('[data-number-input]')!.className.split(' ')).toEqual(expect.arrayContaining(['w-full', 'h-10']));
  });
});

describe('holding the value', () => {
  it('with onChange the caller holds it: every edit is reported and the field shows what it is given', () => {
    const onChange = vi.fn();
    const { container, rerender } = render(<Input type="text" value="Shelf" onChange={(e) => onChange(e.target.value)} />);
    const field = container.querySelector('input')!;
    typeInto(field, 'Shelf A');
    expect(onChange).toHaveBeenLastCalledWith('Shelf A');
    expect(field.value).toBe('Shelf');
    rerender(<Input type="text" value="Shelf A" onChange={(e) => onChange(e.target.value)} />);
    expect(field.value).toBe('Shelf A');
  });

  it('with onChange and no value the field is empty', () => {
    const { container } = render(<Input type="text" onChange={() => undefined} />);
    expect(container.querySelector('input')!.value).toBe('');
  });

  it.each([
    ['is read-only', {}, true],
    ['follows the caller given readOnly false', { readOnly: false }, false],
  ])('a value without onChange is shown and %s', (_, extra, readOnly) => {
    const { container } = render(<Input value={7} {...extra} />);
    const field = container.querySelector('input')!;
    expect(field.value).toBe('7');
    expect(field.readOnly).toBe(readOnly);
  });

  it('with neither it keeps what is typed', () => {
    const { container } = render(<Input placeholder="Name" />);
    const field = container.querySelector('input')!;
    typeInto(field, 'free text');
    expect(field.value).toBe('free text');
    expect(field.readOnly).toBe(false);
    expect(field.placeholder).toBe('Name');
  });
});

describe('text field classes', () => {
  it('puts the caller classes after its own and lets a caller height replace the 40 px default', () => {
    const { container } = render(<Input type="text" className="h-7 text-sm bg-blue-50" />);
    const classes = container.querySelector('input')!.className.split(' ');
    expect(classes.slice(-3)).toEqual(['h-7', 'text-sm', 'bg-blue-50']);
    expect(classes).not.toContain('h-10');
    expect(classes).not.toContain('text-base');
    expect(classes).toContain('w-full');
  });
});

describe('keys that reach a number field after the click that left it', () => {
  function width(onChange: (text: string) => void) {
    const view = render(<Input type="number" name="width" value="7" onChange={(e) => onChange(e.target.value)} />);
    const field = view.container.querySelector('input')!;
    act(() => field.focus());
    typeNumberKeys(field, [['4', '4'], ['2', '42'], ['.', '42']]);
    return { ...view, field };
  }

  it.each([
    ['a press that moves the focus away', (field: HTMLInputElement) => pressAt(2000, () => field.blur())],
    ['a press that takes the field off the page with the focus in it', (_field: HTMLInputElement, view: { unmount(): void }) => pressAt(2000, () => view.unmount())],
  ])('are typed onto the text it showed, after %s; the keys typed after the press are left alone', (_, end) => {
    const edits: string[] = [];
    const view = width((text) => edits.push(text));
    end(view.field, view);
    const late = keyMadeAt('5', 1090);
    expect(late.defaultPrevented).toBe(true);
    // The next key typed after the press ends the catch and is the page's again.
    const next = keyMadeAt('Delete', 2100);
    expect(next.defaultPrevented).toBe(false);
    expect(edits.at(-1)).toBe('42.5');
  });

  it('a field that is left with no key late reports nothing more', () => {
    const edits: string[] = [];
    const { field } = width((text) => edits.push(text));
    pressAt(2000, () => field.blur());
    const reported = edits.length;
    keyMadeAt('x', 2100);
    expect(edits).toHaveLength(reported);
  });
});
