import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { act, useState, type ReactNode } from 'react';
import Swal from 'sweetalert2';
import { Dialog, DialogContent } from './Dialog';
import { ModalWindow } from './ModalWindow';
import { cleanup, key, render } from './testing';

beforeAll(() => {
  // jsdom has no media queries; the alert library asks one for its icons' animation.
  window.matchMedia ??= ((query: string) =>
    ({ matches: false, media: query, addEventListener() {}, removeEventListener() {} }) as unknown as MediaQueryList);
});

afterEach(() => {
  cleanup();
  Swal.close();
  document.body.innerHTML = '';
});

/** The microtask in which a closed dialog gives the focus back. */
const settled = () => act(async () => undefined);

const focused = () => (document.activeElement as HTMLElement | null)?.dataset.name ?? document.activeElement?.tagName;

/** A button of the editor behind the dialogs, focused, as if the user had just pressed it. */
function editorButton(name = 'behind'): HTMLButtonElement {
  const button = document.createElement('button');
  button.dataset.name = name;
  document.body.appendChild(button);
  button.focus();
  return button;
}

// How the web view hands the keys over: a real Shift+Tab is "Unidentified" with the code "Tab".
const TAB = { key: 'Tab', code: 'Tab' };
const SHIFT_TAB = { key: 'Unidentified', code: 'Tab', shiftKey: true };
const tab = (init: KeyboardEventInit) => key(init.key!, init, document.activeElement ?? document);

const b = (name: string, extra: Record<string, unknown> = {}) => (
  <button type="button" data-name={name} {...extra}>
    {name}
  </button>
);

function KitDialog({ open = true, children, onClose }: { open?: boolean; children: ReactNode; onClose?: () => void }) {
  return (
    <Dialog open={open} onOpenChange={() => onClose?.()}>
      <DialogContent draggable={false} onClose={onClose}>
        {children}
      </DialogContent>
    </Dialog>
  );
}

describe('a dialog takes the focus when it opens', () => {
  it.each([
    ['its first control, not the close button', <KitDialog onClose={() => undefined}>{b('first')}{b('second')}</KitDialog>, 'first'],
    ['the control it names', <KitDialog onClose={() => undefined}>{b('first')}{b('named', { 'data-autofocus': '' })}</KitDialog>, 'named'],
    ['its close button when it has nothing else', <ModalWindow marker="data-w"><button type="button" aria-label="Close" data-name="close" /></ModalWindow>, 'close'],
    ['its panel when it has no control', <ModalWindow marker="data-w">Text only</ModalWindow>, 'DIV'],
    ['past disabled and hidden controls', <ModalWindow marker="data-w">{b('off', { disabled: true })}{b('gone', { style: { display: 'none' } })}<input data-name="field" /></ModalWindow>, 'field'],
  ])('%s', (_, dialog, expected) => {
    editorButton();
    render(dialog);
    expect(focused()).toBe(expected);
  });
});

describe('Tab and Shift+Tab go round inside the dialog in front', () => {
  it.each([
    ['Tab', TAB, ['second', 'third', 'first', 'second']],
    ['Shift+Tab as the web view names it', SHIFT_TAB, ['third', 'second', 'first', 'third']],
  ])('%s walks the controls and wraps, never reaching the editor behind', (_, press, walk) => {
    editorButton();
    render(<ModalWindow marker="data-w">{b('first')}{b('second')}{b('off', { disabled: true })}{b('third')}</ModalWindow>);
    expect(focused()).toBe('first');
    for (const expected of walk) {
      expect(tab(press).defaultPrevented).toBe(true);
      expect(focused()).toBe(expected);
    }
  });

  it('every control Tab or Shift+Tab reaches is focused as by the keyboard, so that it draws its ring', () => {
    render(<ModalWindow marker="data-w">{b('first')}{b('second')}</ModalWindow>);
    const options: (FocusOptions | undefined)[] = [];
    const focus = HTMLElement.prototype.focus;
    const spy = vi.spyOn(HTMLElement.prototype, 'focus').mockImplementation(function (this: HTMLElement, given?: FocusOptions) {
      options.push(given);
      focus.call(this, given);
    });
    try {
      for (const [press, expected] of [[TAB, 'second'], [SHIFT_TAB, 'first'], [SHIFT_TAB, 'second']] as const) {
        tab(press);
        expect([focused(), options.pop()]).toEqual([expected, { focusVisible: true }]);
      }
    } finally {
      spy.mockRestore();
    }
  });

  it('from nowhere in the dialog (the user clicked its text) Tab goes to the first control, Shift+Tab to the last', () => {
    render(<ModalWindow marker="data-w">{b('first')}{b('last')}</ModalWindow>);
    act(() => (document.activeElement as HTMLElement).blur());
    tab(SHIFT_TAB);
    expect(focused()).toBe('last');
    act(() => (document.activeElement as HTMLElement).blur());
    tab(TAB);
    expect(focused()).toBe('first');
  });

  it('over another dialog, only the one in front is walked', () => {
    render(
      <>
        <ModalWindow marker="data-lower">{b('lower')}</ModalWindow>
        <KitDialog>{b('upper-1')}{b('upper-2')}</KitDialog>
      </>,
    );
    const seen = new Set<string | undefined>();
    for (let i = 0; i < 6; i++) {
      tab(i % 2 ? TAB : SHIFT_TAB);
      seen.add(focused());
    }
    expect([...seen].sort()).toEqual(['upper-1', 'upper-2']);
  });

  it('focus put behind the dialog comes back into it', () => {
    const behind = editorButton();
    render(<ModalWindow marker="data-w">{b('first')}{b('second')}</ModalWindow>);
    tab(TAB);
    act(() => behind.focus());
    expect(focused()).toBe('second');
  });

  it('an alert in front keeps Tab and Shift+Tab among its own buttons, also over a dialog', async () => {
    render(<KitDialog>{b('dialog')}</KitDialog>);
    await act(async () => {
      void Swal.fire({ titleText: 'Delete?', showCancelButton: true, animation: false });
    });
    const inAlert = () => Swal.getPopup()!.contains(document.activeElement);
    expect(inAlert()).toBe(true);
    for (const press of [TAB, SHIFT_TAB, SHIFT_TAB, TAB, TAB]) {
      tab(press);
      expect(inAlert()).toBe(true);
    }
    act(() => (document.querySelector('[data-name="dialog"]') as HTMLElement).focus());
    expect(inAlert()).toBe(true);
  });
});

describe('when a dialog closes the focus goes back where it was', () => {
  it('to the control that had it before the dialog opened', async () => {
    editorButton('opener');
    const view = render(<KitDialog>{b('inside')}</KitDialog>);
    expect(focused()).toBe('inside');
    view.rerender(<KitDialog open={false}>{b('inside')}</KitDialog>);
    await settled();
    expect(focused()).toBe('opener');
  });

  it('from a dialog opened inside another, to the control of the lower one; from both at once, to the editor', async () => {
    editorButton('opener');
    function Library({ setup, open }: { setup: boolean; open: boolean }) {
      return (
        <>
          {open && <ModalWindow marker="data-library">{b('new-design')}</ModalWindow>}
          <KitDialog open={setup}>{b('apply')}</KitDialog>
        </>
      );
    }
    const view = render(<Library open setup={false} />);
    view.rerender(<Library open setup />);
    expect(focused()).toBe('apply');
    view.rerender(<Library open setup={false} />);
    await settled();
    expect(focused()).toBe('new-design');
    view.rerender(<Library open setup />);
    view.rerender(<Library open={false} setup={false} />);
    await settled();
    expect(focused()).toBe('opener');
  });

  it('from a dialog that took the place of another in the same step, to where the first one found it', async () => {
    editorButton('opener');
    function Flow() {
      const [step, setStep] = useState<'question' | 'name' | 'done'>('question');
      return (
        <>
          <KitDialog open={step === 'question'}>{b('save', { onClick: () => setStep('name') })}</KitDialog>
          <KitDialog open={step === 'name'}>
            <input data-name="name" data-autofocus="" />
            {b('confirm', { onClick: () => setStep('done') })}
          </KitDialog>
        </>
      );
    }
    render(<Flow />);
    act(() => (document.activeElement as HTMLElement).click());
    await settled();
    expect(focused()).toBe('name');
    act(() => (document.querySelector('[data-name="confirm"]') as HTMLElement).click());
    await settled();
    expect(focused()).toBe('opener');
  });
});
