import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle, DIALOG_HIDE_MS } from './Dialog';
import { cleanup, click, key, mouse, render } from './testing';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const panelOf = (root: ParentNode) => root.querySelector<HTMLElement>('[role="dialog"]');

function openDialog(onOpenChange = vi.fn(), content = <DialogContent draggable={false}>Body</DialogContent>) {
  const view = render(
    <Dialog open onOpenChange={onOpenChange}>
      {content}
    </Dialog>,
  );
  return { ...view, onOpenChange };
}

describe('Dialog root', () => {
  it('draws nothing and hears no Escape while closed', () => {
    const onOpenChange = vi.fn();
    const { container } = render(
      <Dialog open={false} onOpenChange={onOpenChange}>
        <DialogContent>Body</DialogContent>
      </Dialog>,
    );
    expect(container.innerHTML).toBe('');
    key('Escape');
    expect(onOpenChange).not.toHaveBeenCalled();
  });

  it('Escape anywhere closes it, and the same press still reaches the other document listeners', () => {
    const other = vi.fn();
    document.addEventListener('keydown', other);
    try {
      const { onOpenChange } = openDialog();
      const field = document.createElement('input');
      document.body.appendChild(field);
      key('Escape', {}, field);
      expect(onOpenChange).toHaveBeenCalledWith(false);
      expect(other).toHaveBeenCalledTimes(1);
      field.remove();
    } finally {
      document.removeEventListener('keydown', other);
    }
  });

  it('stops listening for Escape once closed', () => {
    const onOpenChange = vi.fn();
    const view = render(
      <Dialog open onOpenChange={onOpenChange}>
        <DialogContent>Body</DialogContent>
      </Dialog>,
    );
    view.rerender(
      <Dialog open={false} onOpenChange={onOpenChange}>
        <DialogContent>Body</DialogContent>
      </Dialog>,
    );
    key('Escape');
    expect(onOpenChange).not.toHaveBeenCalled();
  });

  it('a click on the dimmed area closes it; a click in the panel, or a press in it released outside, does not', () => {
    const { container, onOpenChange } = openDialog();
    click(panelOf(container)!);
    expect(onOpenChange).not.toHaveBeenCalled();
    const layer = container.querySelector('[data-dialog-layer]')!;
    mouse(panelOf(container)!, 'mousedown');
    mouse(layer, 'click');
    expect(onOpenChange).not.toHaveBeenCalled();
    click(layer);
    expect(onOpenChange).toHaveBeenCalledWith(false);
    click(container.querySelector('[data-dialog-overlay]')!);
    expect(onOpenChange).toHaveBeenCalledTimes(2);
  });

  it('draws a DialogContent child as it is, and puts any other child in a centring layer that closes on a click beside it', () => {
    const { container, onOpenChange } = openDialog(vi.fn(), <div id="custom">Custom</div>);
    const custom = container.querySelector('#custom')!;
    const layer = custom.parentElement!;
    expect(layer.className).toContain('fixed inset-0 z-50 flex items-center justify-center p-4');
    click(custom);
    expect(onOpenChange).not.toHaveBeenCalled();
    click(layer);
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it('the overlay dims the whole window under the panel', () => {
    const { container } = openDialog();
    const overlay = container.querySelector<HTMLElement>('[data-dialog-overlay]')!;
    expect(overlay.className).toContain('fixed inset-0 z-40 bg-[rgba(0,0,0,0.5)]');
  });
});

describe('DialogContent', () => {
  it('shows a close button labelled "Close" only when onClose is given, and a click calls it', () => {
    const onClose = vi.fn();
    const { container, rerender } = render(<DialogContent draggable={false}>Body</DialogContent>);
    expect(container.querySelector('button')).toBeNull();
    rerender(
      <DialogContent draggable={false} onClose={onClose}>
        Body
      </DialogContent>,
    );
    const button = container.querySelector('button')!;
    expect(button.textContent).toBe('Close');
    click(button);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('passes its className to the outer layer and further attributes to the panel', () => {
    const { container } = render(
      <DialogContent draggable={false} className="extra-layer" data-testid="panel" style={{ width: 500 }}>
        Body
      </DialogContent>,
    );
    expect(container.firstElementChild!.className.split(' ')).toContain('extra-layer');
    const panel = panelOf(container)!;
    expect(panel.dataset.testid).toBe('panel');
    expect(panel.style.width).toBe('500px');
    expect(panel.dataset.draggable).toBe('false');
    expect(panel.classList.contains('dialog-draggable')).toBe(false);
  });

  it('fades out when show turns false and is removed after 200 ms; mounted hidden it draws nothing', () => {
    vi.useFakeTimers();
    const { container, rerender } = render(<DialogContent show={false}>Body</DialogContent>);
    expect(container.innerHTML).toBe('');
    rerender(<DialogContent show>Body</DialogContent>);
    expect(panelOf(container)!.style.animation).toContain('quorix-dialog-show 300ms ease-out');
    act(() => {
      vi.advanceTimersByTime(300);
    });
    expect(panelOf(container)!.style.animation).toBe('');
    rerender(<DialogContent show={false}>Body</DialogContent>);
    expect(panelOf(container)!.style.animation).toContain('quorix-dialog-hide 200ms ease-in');
    act(() => {
      vi.advanceTimersByTime(DIALOG_HIDE_MS - 1);
    });
    expect(panelOf(container)).not.toBeNull();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(container.innerHTML).toBe('');
  });

  it('a panel mounted already shown appears at once, without animation', () => {
    const { container } = render(<DialogContent>Body</DialogContent>);
    expect(panelOf(container)!.style.animation).toBe('');
  });
});

describe('dragging a content panel', () => {
  // jsdom lays nothing out: give the window and the panel sizes.
  function layout(panel: HTMLElement, rect: { left: number; top: number; width: number; height: number }) {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 1000 });
    Object.defineProperty(window, 'innerHeight', { configurable: true, value: 800 });
    Object.defineProperty(panel, 'offsetWidth', { configurable: true, value: rect.width });
    Object.defineProperty(panel, 'offsetHeight', { configurable: true, value: rect.height });
    panel.getBoundingClientRect = () => ({ ...rect, right: rect.left + rect.width, bottom: rect.top + rect.height, x: rect.left, y: rect.top, toJSON: () => rect }) as DOMRect;
  }

  const draggablePanel = (extra = {}) => (
    <DialogContent onClose={() => undefined} {...extra}>
      <DialogHeader>
        <DialogTitle>Title</DialogTitle>
        <button type="button">In header</button>
      </DialogHeader>
      <p id="body-text">Text</p>
      <DialogFooter>
        <button type="button" id="footer-button">OK</button>
      </DialogFooter>
    </DialogContent>
  );

  it('a press on the header moves the panel with the pointer and the release clamps it into the window', () => {
    const { container } = render(draggablePanel());
    const panel = panelOf(container)!;
    expect(panel.classList.contains('dialog-draggable')).toBe(true);
    expect(container.querySelector('[data-draggable-header]')).not.toBeNull();
    layout(panel, { left: 300, top: 200, width: 400, height: 300 });

    const press = mouse(container.querySelector('h3')!, 'mousedown', { clientX: 310, clientY: 210 });
    expect(press.defaultPrevented).toBe(true);
    expect(document.body.style.userSelect).toBe('none');
    mouse(document, 'mousemove', { clientX: 960, clientY: -50 });
    expect([panel.style.left, panel.style.top]).toEqual(['950px', '-60px']);
    expect(panel.style.transition).toBe('none');
    expect(container.querySelector('[data-draggable-header]')).toBeNull();

    mouse(document, 'mouseup', { clientX: 960, clientY: -50 });
    expect([panel.style.left, panel.style.top]).toEqual(['600px', '0px']);
    expect(panel.style.transition).toContain('left 0.2s ease-out');
    expect(document.body.style.userSelect).toBe('');
  });

  it.each([
    ['the body text', '#body-text'],
    ['a footer button', '#footer-button'],
    ['the close button', 'button'],
  ])('a press on %s starts no drag', (_, selector) => {
    const { container } = render(draggablePanel());
    const panel = panelOf(container)!;
    layout(panel, { left: 300, top: 200, width: 400, height: 300 });
    const target = panel.querySelector(selector)!;
    const press = mouse(target, 'mousedown', { clientX: 310, clientY: 210 });
    mouse(document, 'mousemove', { clientX: 500, clientY: 500 });
    expect(press.defaultPrevented).toBe(false);
    expect(panel.style.left).toBe('');
  });

  it('draggable false never drags, even from the header', () => {
    const { container } = render(draggablePanel({ draggable: false }));
    const panel = panelOf(container)!;
    layout(panel, { left: 300, top: 200, width: 400, height: 300 });
    mouse(container.querySelector('h3')!, 'mousedown', { clientX: 310, clientY: 210 });
    mouse(document, 'mousemove', { clientX: 500, clientY: 500 });
    expect(panel.style.left).toBe('');
    expect(container.querySelector('[data-draggable-header]')).toBeNull();
  });

  it('starts at initialPosition and returns to it whenever it is shown again', () => {
    const { container, rerender } = render(draggablePanel({ initialPosition: { x: 20, y: 30 } }));
    const panel = panelOf(container)!;
    expect([panel.style.left, panel.style.top]).toEqual(['20px', '30px']);
    layout(panel, { left: 20, top: 30, width: 400, height: 300 });
    mouse(container.querySelector('h3')!, 'mousedown', { clientX: 25, clientY: 35 });
    mouse(document, 'mousemove', { clientX: 105, clientY: 135 });
    mouse(document, 'mouseup', { clientX: 105, clientY: 135 });
    expect([panel.style.left, panel.style.top]).toEqual(['100px', '130px']);
    rerender(draggablePanel({ initialPosition: { x: 20, y: 30 }, show: false }));
    rerender(draggablePanel({ initialPosition: { x: 20, y: 30 }, show: true }));
    expect([panelOf(container)!.style.left, panelOf(container)!.style.top]).toEqual(['20px', '30px']);
  });

  it('a panel larger than the window is clamped to its top-left corner', () => {
    const { container } = render(draggablePanel());
    const panel = panelOf(container)!;
    layout(panel, { left: 0, top: 0, width: 1200, height: 900 });
    mouse(container.querySelector('h3')!, 'mousedown', { clientX: 10, clientY: 10 });
    mouse(document, 'mousemove', { clientX: 60, clientY: 60 });
    mouse(document, 'mouseup', { clientX: 60, clientY: 60 });
    expect([panel.style.left, panel.style.top]).toEqual(['0px', '0px']);
  });
});
