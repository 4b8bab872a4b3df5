import { afterEach, describe, expect, it, vi } from 'vitest';
import { getShapeDefaults } from '../model';
import { editTextInPlace, type EditableNode, type EditedShape } from './editTextInPlace';

function fakeNode(scale = 1, stageX = 0, stageY = 0) {
  const container = document.createElement('div');
  document.body.appendChild(container);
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
  return { node, wheel: () => [...wheel.values()].forEach((handler) => handler()), handlers: wheel };
}

const shape = (fields: Record<string, unknown> = {}) =>
  ({ ...getShapeDefaults('text'), x: 60, y: 30, width: 80, height: 20, text: 'hello', ...fields }) as EditedShape;

const measure = () => ({ width: 42, height: 14.4 });
const editor = () => document.querySelector('textarea')!;
const type = (value: string) => {
  editor().value = value;
  editor().dispatchEvent(new Event('input'));
};
const key = (k: string) => {
  const event = new KeyboardEvent('keydown', { key: k, cancelable: true });
  editor().dispatchEvent(event);
  return event;
};

afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

describe('the in-place text editor', () => {
  it('lies over the box at zoom 2, two pixels higher, with the font at twice its size, turned with the shape', () => {
    const { node } = fakeNode(2, 30, 10);
    editTextInPlace(node, shape({ rotation: 30, fontSize: 12, letterSpacing: 1, fill: '#ff0000' }), vi.fn(), true, measure);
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

  it('reports running changes live and the final one once on Escape, then closes and shows the node', () => {
    const { node, handlers } = fakeNode();
    const onChange = vi.fn();
    editTextInPlace(node, shape(), onChange, true, measure);
    expect(onChange).toHaveBeenLastCalledWith('hello', { width: 42, height: 14.4 }, true);
    type('hello\nworld');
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
    editTextInPlace(first.node, shape(), unchanged, true, measure);
    editor().dispatchEvent(new Event('blur'));
    expect(unchanged.mock.calls.some(([, , live]) => !live)).toBe(false);

    const second = fakeNode();
    const wheeled = vi.fn();
    editTextInPlace(second.node, shape(), wheeled, true, measure);
    type('changed');
    second.wheel();
    expect(wheeled).toHaveBeenLastCalledWith('changed', { width: 42, height: 14.4 }, false);
    expect(document.querySelector('textarea')).toBeNull();
  });

  it('in single-line mode Enter does nothing; in multi-line mode it is left to the text area', () => {
    const single = fakeNode();
    editTextInPlace(single.node, shape(), vi.fn(), false, measure);
    expect(key('Enter').defaultPrevented).toBe(true);
    key('Escape');
    editTextInPlace(fakeNode().node, shape(), vi.fn(), true, measure);
    expect(key('Enter').defaultPrevented).toBe(false);
  });

  it('skips running updates while measuring fails and commits the text without a size', () => {
    const { node } = fakeNode();
    const onChange = vi.fn();
    const failing = () => {
      throw new Error('no canvas');
    };
    editTextInPlace(node, shape(), onChange, true, failing);
    type('new');
    expect(onChange).not.toHaveBeenCalled();
    key('Escape');
    expect(onChange).toHaveBeenCalledWith('new', null, false);
  });

  it('wraps while typing only a text that the canvas wraps', () => {
    editTextInPlace(fakeNode().node, shape({ wrap: 'none' }), vi.fn(), true, measure);
    expect([editor().wrap, editor().style.whiteSpace]).toEqual(['off', 'pre']);
    key('Escape');
    editTextInPlace(fakeNode().node, shape({ wrap: 'word' }), vi.fn(), true, measure);
    expect(editor().wrap).not.toBe('off');
  });

  it('does nothing without a node or a stage', () => {
    expect(editTextInPlace(null, shape(), vi.fn())).toBeNull();
    const stageless: EditableNode = { hide: vi.fn(), show: vi.fn(), getStage: () => null };
    expect(editTextInPlace(stageless, shape(), vi.fn())).toBeNull();
    expect(stageless.hide).not.toHaveBeenCalled();
  });
});
