import { useLayoutEffect } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { NameInputDialog } from './NameInputDialog';
import { cleanup, click, key, render, typeInto } from '../kit/testing';
import { button } from './dialogTesting';

afterEach(cleanup);

const dialog = () => document.querySelector('[data-name-input-dialog]');
const field = () => document.getElementById('nameInput') as HTMLInputElement;

describe('NameInputDialog', () => {
  it('draws nothing while closed, and otherwise shows its defaults in the page body', () => {
    const { container, rerender } = render(<NameInputDialog isOpen={false} onClose={() => undefined} onConfirm={() => undefined} />);
    expect(document.body.innerHTML).toBe(container.outerHTML);
    rerender(<NameInputDialog isOpen onClose={() => undefined} onConfirm={() => undefined} />);
    expect(container.contains(dialog())).toBe(false);
    expect(dialog()!.querySelector('h3')!.textContent).toBe('Enter Name');
    expect(dialog()!.querySelector('label[for="nameInput"]')!.textContent).toBe('Name');
    expect([field().placeholder, field().value, document.activeElement]).toEqual(['Enter name', '', field()]);
    expect([...dialog()!.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Close', 'Cancel', 'Save']);
    expect((dialog() as HTMLElement).style.width).toBe('500px');
  });

  it('confirms the trimmed text with the button or Enter, then closes; a blank text cannot be confirmed', () => {
    const events: string[] = [];
    render(
      <NameInputDialog
        isOpen
        onClose={() => events.push('close')}
        onConfirm={(name) => events.push(`confirm ${name}`)}
        title="Rename Label"
        confirmButtonText="Rename"
        initialValue="Old"
      />,
    );
    typeInto(field(), '  ');
    expect(button(dialog()!, 'Rename').disabled).toBe(true);
    key('Enter', {}, field());
    typeInto(field(), '  Shelf <A> & B ');
    key('Enter', {}, field());
    click(button(dialog()!, 'Rename'));
    expect(events).toEqual(['confirm Shelf <A> & B', 'close', 'confirm Shelf <A> & B', 'close']);
  });

  it.each([
    ['the cancel button', () => click(button(dialog()!, 'Cancel'))],
    ['the close button', () => click(button(dialog()!, 'Close'))],
    ['Escape in the field', () => key('Escape', {}, field())],
    ['the dimmed area', () => click(document.querySelector('[data-dialog-layer]')!)],
  ])('%s closes without reporting the text', (_, dismiss) => {
    const onClose = vi.fn();
    const onConfirm = vi.fn();
    render(<NameInputDialog isOpen onClose={onClose} onConfirm={onConfirm} initialValue="Kept" />);
    dismiss();
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it('starts from the initial value again on every opening and when the initial value changes', () => {
    const props = { onClose: () => undefined, onConfirm: () => undefined };
    const { rerender } = render(<NameInputDialog isOpen initialValue="One" {...props} />);
    typeInto(field(), 'edited');
    rerender(<NameInputDialog isOpen={false} initialValue="One" {...props} />);
    rerender(<NameInputDialog isOpen initialValue="One" {...props} />);
    expect(field().value).toBe('One');
    typeInto(field(), 'edited');
    rerender(<NameInputDialog isOpen initialValue="Two" {...props} />);
    expect(field().value).toBe('Two');
  });

  it('shows the name it offers from its first paint when it opens with a new one', () => {
    // What the field holds as the opening is laid out, before any effect: a user (or a test) reading or
    // typing at once meets the new name, not the one offered last time.
    const seen: string[] = [];
    function Probe() {
      useLayoutEffect(() => {
        const input = field();
        if (input) seen.push(input.value);
      });
      return null;
    }
    const props = { onClose: () => undefined, onConfirm: () => undefined };
    const { rerender } = render(<><NameInputDialog isOpen={false} initialValue="rectangle_60x30" {...props} /><Probe /></>);
    rerender(<><NameInputDialog isOpen initialValue="circle_40x40" {...props} /><Probe /></>);
    expect(seen).toEqual(['circle_40x40']);
  });
});
