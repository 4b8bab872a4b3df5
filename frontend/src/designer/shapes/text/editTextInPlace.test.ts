import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getShapeDefaults } from '../model';
import type { FrameScheduler } from '../../drawing/nextFrame';
import { editTextInPlace, type EditableNode, type EditedShape } from './editTextInPlace';

/** Animation frames that come when the test says so. */
function manualFrames() {
  const waiting = new Map<number, () => void>();
  let next = 1;
  const frames: FrameScheduler & { run(): void; readonly waiting: number } = {
    request(callback) {
      waiting.set(next, callback);
      return next++;
    },
    cancel(handle) {
      waiting.delete(handle);
    },
    run() {
      const due = [...waiting.values()];
      waiting.clear();
      for (const callback of due) callback();
    },
    get waiting() {
      return waiting.size;
    },
  };
  return frames;
}

function fakeNode(scale = 1, stageX = 0, stageY = 0) {
  // The canvas area, holding the stage's element.
  const area = document.createElement('div');
  document.body.appendChild(area);
  const container = document.createElement('div');
  area.appendChild(container);
  vi.spyOn(container, 'getBoundingClientRect').mockReturnValue({ left: 100, top: 40 } as DOMRect);
  const wheel = new Map<string, () => void>();
  const node = {
    hidden: false,
    hide() {
      this.hidden = true;
    },
    show() {
      this.hidden = false;
    },
    getStage: () => ({
      scaleX: () => scale,
      x: () => stageX,
      y: () => stageY,
      container: () => container,
      on: (event: string, handler: () => void) => wheel.set(event, handler),
      off: (event: string) => wheel.delete(event),
    }),
  };
  return { node, area, wheel: () => [...wheel.values()].forEach((handler) => handler()), handlers: wheel };
}

const shape = (fields: Record<string, unknown> = {}) =>
  ({ ...getShapeDefaults('text'), x: 60, y: 30, width: 80, height: 20, text: 'hello', ...fields }) as EditedShape;

const measure = () => ({ width: 42, height: 14.4 });
let frames = manualFrames();
let options = { measure, frames, pauseMs: 150 };
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  frames = manualFrames();
  options = { measure, frames, pauseMs: 150 };
});

/** Typing rests long enough, and the frame after that comes. */
function pause(): void {
  vi.advanceTimersByTime(150);
  frames.run();
}
const editor = () => document.querySelector('textarea')!;
const type = (value: string) => {
  editor().value = value;
  editor().dispatchEvent(new Event('input'));
};
const key = (k: string, modifiers: KeyboardEventInit = {}) => {
  const event = new KeyboardEvent('keydown', { key: k, cancelable: true, ...modifiers });
  editor().dispatchEvent(event);
  return event;
};

afterEach(() => {
  // A key made after everything ends every catch of late keys still waiting.
  const last = new KeyboardEvent('keydown', { key: 'Shift' });
  Object.defineProperty(last, 'timeStamp', { value: Number.POSITIVE_INFINITY });
  window.dispatchEvent(last);
  document.body.innerHTML = '';
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('the in-place text editor', () => {
  it('lies over the box at zoom 2, two pixels higher, with the font at twice its size, turned with the shape', () => {
    const { node } = fakeNode(2, 30, 10);
    editTextInPlace(node, shape({ rotation: 30, fontSize: 12, letterSpacing: 1, fill: '#ff0000' }), vi.fn(), true, options);
    const area = editor();
    expect(area.style.left).toBe(`${100 + 20 * 2 + 30}px`);
    expect(area.style.top).toBe(`${40 + 20 * 2 + 10 - 2}px`);
    expect(area.style.width).toBe('160px');
    expect(area.style.minHeight).toBe('40px');
    expect(area.style.fontSize).toBe('24px');
    expect(area.style.letterSpacing).toBe('3px');
    expect(area.style.transform).toBe('rotate(30deg)');
    expect(area.style.getPropertyPriority('background')).toBe('important');
    expect(area.value).toBe('hello');
    expect(document.activeElement).toBe(area);
    expect(node.hidden).toBe(true);
  });

  it('lies in a layer over the canvas area that clips it, grows no further than its edges and scrolls nothing to show it', () => {
    // The canvas area is 400 x 300 pixels.
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockImplementation(function (this: HTMLElement) {
      return 'canvasEditorLayer' in this.dataset ? 400 : 0;
    });
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return 'canvasEditorLayer' in this.dataset ? 300 : 0;
    });
    const focus = vi.spyOn(HTMLElement.prototype, 'focus');
    const { node, area } = fakeNode(2, 30, 10);
    editTextInPlace(node, shape(), vi.fn(), false, options);
    const layer = editor().parentElement!;
    expect(layer.parentElement).toBe(area);
    expect(layer.style).toMatchObject({ position: 'absolute', overflow: 'hidden', pointerEvents: 'none', width: '100%', height: '100%' });
    expect(editor().style.pointerEvents).toBe('auto');
    // Its corner at (170, 88) of the area: room for 230 x 212 pixels.
    expect([editor().style.maxWidth, editor().style.maxHeight]).toEqual(['230px', '212px']);
    expect(focus).toHaveBeenCalledWith({ preventScroll: true });
    key('Escape');
    expect(area.querySelector('[data-canvas-editor-layer]')).toBeNull();
  });

  it('reports running changes live and the final one once on Escape, then closes and shows the node', () => {
    const { node, handlers } = fakeNode();
    const onChange = vi.fn();
    editTextInPlace(node, shape(), onChange, true, options);
    expect(onChange).toHaveBeenLastCalledWith('hello', { width: 42, height: 14.4 }, true);
    type('hello\nworld');
    pause();
    expect(onChange).toHaveBeenLastCalledWith('hello\nworld', { width: 42, height: 14.4 }, true);
    key('Escape');
    expect(onChange).toHaveBeenLastCalledWith('hello\nworld', { width: 42, height: 14.4 }, false);
    expect(onChange.mock.calls.filter(([, , live]) => !live)).toHaveLength(1);
    expect(document.querySelector('textarea')).toBeNull();
    expect(node.hidden).toBe(false);
    expect(handlers.size).toBe(0);
  });

  it('commits nothing when the text is unchanged, and commits on loss of focus and on a wheel over the stage', () => {
    const first = fakeNode();
    const unchanged = vi.fn();
    editTextInPlace(first.node, shape(), unchanged, true, options);
    editor().dispatchEvent(new Event('blur'));
    expect(unchanged.mock.calls.some(([, , live]) => !live)).toBe(false);

    const second = fakeNode();
    const wheeled = vi.fn();
    editTextInPlace(second.node, shape(), wheeled, true, options);
    type('changed');
    second.wheel();
    expect(wheeled).toHaveBeenLastCalledWith('changed', { width: 42, height: 14.4 }, false);
    expect(document.querySelector('textarea')).toBeNull();
  });

  it('keys only change the text area; one running update follows when typing pauses', () => {
    const { node } = fakeNode();
    const onChange = vi.fn();
    const measured: string[] = [];
    editTextInPlace(node, shape(), onChange, true, { ...options, measure: (t) => (measured.push(t), measure()) });
    onChange.mockClear();
    measured.length = 0;
    for (const typed of ['T', 'TO', 'TO:', 'TO: A']) {
      type(typed);
      vi.advanceTimersByTime(100);
      frames.run();
    }
    expect(onChange).not.toHaveBeenCalled();
    expect(measured).toEqual([]);
    pause();
    expect(onChange.mock.calls).toEqual([['TO: A', { width: 42, height: 14.4 }, true]]);
    expect(measured).toEqual(['TO: A']);
  });

  it.each([
    ['a click elsewhere (loss of focus)', () => editor().dispatchEvent(new Event('blur'))],
    ['Escape', () => key('Escape')],
    ['a wheel over the stage', (wheel: () => void) => wheel()],
    ['the save key', () => key('s', { ctrlKey: true })],
    ['a menu key with Command', () => key('q', { metaKey: true })],
  ])('%s in the midst of typing commits every key typed, and no running update follows', (_how, end) => {
    const { node, wheel } = fakeNode();
    const onChange = vi.fn();
    editTextInPlace(node, shape(), onChange, true, options);
    onChange.mockClear();
    const line = 'TO: Alice Smith, 12 Harbour Road';
    for (let i = 1; i <= line.length; i++) type(line.slice(0, i));
    end(wheel);
    pause();
    expect(onChange.mock.calls).toEqual([[line, { width: 42, height: 14.4 }, false]]);
    expect(document.querySelector('textarea')).toBeNull();
  });

  it('adds the keys typed before the click that ended it, which came after it, to the text in the same undo step', () => {
    const pageFrames: Array<() => void> = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => pageFrames.push(() => callback(0)));
    const { node } = fakeNode();
    const onChange = vi.fn();
    editTextInPlace(node, shape(), onChange, true, options);
    type('TO: Alice Smith, 12 Harbour ');
    const stamped = (event: Event, at: number) => (Object.defineProperty(event, 'timeStamp', { value: at }), event);
    // The press of the click, and the focus it takes away in the same task.
    window.dispatchEvent(stamped(new Event('pointerdown'), 5000));
    editor().dispatchEvent(new Event('blur'));
    for (const [i, k] of [...'Road'].entries()) document.body.dispatchEvent(stamped(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }), 4900 + i));
    pageFrames.splice(0).forEach((run) => run());
    // A key made after the click belongs to the page again.
    const after = stamped(new KeyboardEvent('keydown', { key: 'Delete', bubbles: true, cancelable: true }), 5100);
    document.body.dispatchEvent(after);
    expect(after.defaultPrevented).toBe(false);
    const commits = onChange.mock.calls.filter(([, , live]) => !live).map(([t]) => t);
    expect(commits).toEqual(['TO: Alice Smith, 12 Harbour ', 'TO: Alice Smith, 12 Harbour Road']);
  });

  it('leaves the keys typed after the Tab that took its focus away to where the focus went', () => {
    const { node } = fakeNode();
    const onChange = vi.fn();
    editTextInPlace(node, shape(), onChange, true, options);
    type('Shelf A');
    const stamped = (event: Event, at: number) => (Object.defineProperty(event, 'timeStamp', { value: at }), event);
    const now = performance.now();
    // Tab moves the focus as it is handled, a while after it was pressed; the next key was pressed meanwhile.
    window.dispatchEvent(stamped(new KeyboardEvent('keydown', { key: 'Tab' }), now - 100));
    editor().dispatchEvent(new Event('blur'));
    const next = stamped(new KeyboardEvent('keydown', { key: '4', bubbles: true, cancelable: true }), now - 50);
    document.body.dispatchEvent(next);
    expect(next.defaultPrevented).toBe(false);
    expect(onChange.mock.calls.filter(([, , live]) => !live).map(([t]) => t)).toEqual(['Shelf A']);
  });

  it.each([
    ['Ctrl+A', 'a', { ctrlKey: true }],
    ['Ctrl+C', 'c', { ctrlKey: true }],
    ['Ctrl+V', 'v', { ctrlKey: true }],
    ['Ctrl+Shift+Z', 'Z', { ctrlKey: true, shiftKey: true }],
    ['Ctrl+Left', 'ArrowLeft', { ctrlKey: true }],
    ['Control alone', 'Control', { ctrlKey: true }],
    ['a plain s', 's', {}],
  ])('%s edits the text and leaves the editor open', (_name, k, modifiers) => {
    editTextInPlace(fakeNode().node, shape(), vi.fn(), true, options);
    key(k, modifiers);
    expect(document.querySelector('textarea')).not.toBeNull();
  });

  it('in single-line mode Enter does nothing; in multi-line mode it is left to the text area', () => {
    const single = fakeNode();
    editTextInPlace(single.node, shape(), vi.fn(), false, options);
    expect(key('Enter').defaultPrevented).toBe(true);
    key('Escape');
    editTextInPlace(fakeNode().node, shape(), vi.fn(), true, options);
    expect(key('Enter').defaultPrevented).toBe(false);
  });

  it('skips running updates while measuring fails and commits the text without a size', () => {
    const { node } = fakeNode();
    const onChange = vi.fn();
    const failing = () => {
      throw new Error('no canvas');
    };
    editTextInPlace(node, shape(), onChange, true, { measure: failing, frames });
    type('new');
    pause();
    expect(onChange).not.toHaveBeenCalled();
    key('Escape');
    expect(onChange).toHaveBeenCalledWith('new', null, false);
  });

  it('wraps while typing only a text that the canvas wraps', () => {
    editTextInPlace(fakeNode().node, shape({ wrap: 'none' }), vi.fn(), true, options);
    expect([editor().wrap, editor().style.whiteSpace]).toEqual(['off', 'pre']);
    key('Escape');
    editTextInPlace(fakeNode().node, shape({ wrap: 'word' }), vi.fn(), true, options);
    expect(editor().wrap).not.toBe('off');
  });

  it('does nothing without a node or a stage', () => {
    expect(editTextInPlace(null, shape(), vi.fn())).toBeNull();
    const stageless: EditableNode = { hide: vi.fn(), show: vi.fn(), getStage: () => null };
    expect(editTextInPlace(stageless, shape(), vi.fn())).toBeNull();
    expect(stageless.hide).not.toHaveBeenCalled();
  });
});
