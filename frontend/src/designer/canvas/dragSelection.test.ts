import { describe, expect, it } from 'vitest';
import { TestDesigner } from '../testDesigner';
import { SelectionDrag, type DragNode } from './dragSelection';
import type { Guides } from './snapping';

class FakeNode implements DragNode {
  constructor(public px: number, public py: number) {}
  x() {
    return this.px;
  }
  y() {
    return this.py;
  }
  position(p: { x: number; y: number }) {
    this.px = p.x;
    this.py = p.y;
  }
}

/** A canvas of 226.77 x 113.39 px with a node per visible shape and a pointer the test moves. */
function setup() {
  const d = new TestDesigner({ width: 226.77168, height: 113.38584 });
  const nodes = new Map<string, FakeNode>();
  let pointer = { x: 0, y: 0 };
  let guides: Guides = { vertical: [], horizontal: [] };
  const frames: Array<() => void> = [];
  const drag = new SelectionDrag({
    store: d.store,
    findNode: (id) => nodes.get(id),
    pointer: () => pointer,
    label: () => ({ labelWidth: 226.77168, labelHeight: 113.38584, margin: 0 }),
    setGuides: (g) => (guides = g),
    setCursor: () => undefined,
    requestFrame: (cb) => frames.push(cb),
    cancelFrame: (i) => (frames[i - 1] = () => undefined),
  });
  const add = (props: Record<string, unknown>) => {
    const id = d.add('rectangle', props);
    const shape = d.shape(id);
    if (shape.visible !== false) nodes.set(id, new FakeNode(shape.x, shape.y));
    return id;
  };
  const moveTo = (x: number, y: number) => {
    pointer = { x, y };
    d.advance(16);
    drag.move();
  };
  const flush = () => frames.splice(0).forEach((f) => f());
  return { d, nodes, drag, add, moveTo, flush, guides: () => guides, setPointer: (x: number, y: number) => (pointer = { x, y }) };
}

describe('dragging the selection', () => {
  it('moves every selected shape by the pointer movement; only the first snaps, the others keep their offsets', () => {
    const { d, nodes, drag, add, moveTo, setPointer } = setup();
    const a = add({ x: 60, y: 40, width: 50, height: 50 });
    const b = add({ x: 20, y: 90, width: 10, height: 10 });
    const c = add({ x: 150, y: 20, width: 10, height: 10, locked: true });
    d.select(a, b, c);
    setPointer(60, 40);
    drag.start();
    moveTo(111.5, 42); // raw centre of a: 111.5 -> snaps to the label centre 113.39
    const applied = d.shape(a);
    expect(applied.x).toBeCloseTo(113.38584, 6);
    expect(applied.y).toBe(42);
    const offset = applied.x - 60;
    expect(d.shape(b)).toMatchObject({ x: 20 + offset, y: 92 });
    expect(d.shape(c)).toMatchObject({ x: 150 + offset, y: 22 });
    expect(nodes.get(c)!.x()).toBe(150 + offset);
    drag.end();
    expect([d.shape(a).x, d.shape(b).x, d.shape(c).x]).toEqual([applied.x, 20 + offset, 150 + offset]);
  });

  it('counts the movement from the press, so the grabbed point stays under the pointer', () => {
    const { d, drag, add, moveTo, setPointer } = setup();
    const a = add({ x: 60, y: 40, width: 20, height: 20 });
    d.select(a);
    setPointer(64, 40); // the drag begins only once the pointer has left the press point
    drag.start({ x: 60, y: 40 });
    moveTo(80, 45);
    expect(d.shape(a)).toMatchObject({ x: 80, y: 45 });
  });

  it('makes one undo step of a whole drag', () => {
    const { d, drag, add, moveTo, setPointer } = setup();
    add({ x: 10, y: 10, width: 20, height: 20 });
    const a = add({ x: 60, y: 40, width: 20, height: 20 });
    d.select(a);
    setPointer(60, 40);
    drag.start();
    for (let i = 1; i <= 30; i++) moveTo(60 + i * 2, 40 + i);
    drag.end();
    expect(d.shape(a)).toMatchObject({ x: 120, y: 70 });
    expect(d.pastLength).toBe(3);
    d.undo();
    expect(d.shape(a)).toMatchObject({ x: 60, y: 40 });
  });

  it('shows the guides of the latest move once per frame, and none after the drag', () => {
    const { d, drag, add, moveTo, flush, guides, setPointer } = setup();
    const a = add({ x: 60, y: 40, width: 50, height: 50 });
    d.select(a);
    setPointer(60, 40);
    drag.start();
    moveTo(70, 40);
    moveTo(112, 40);
    expect(guides().vertical).toEqual([]);
    flush();
    expect(guides().vertical).toEqual([113.38584]);
    drag.end();
    expect(guides()).toEqual({ vertical: [], horizontal: [] });
  });

  it('leaves no undo step when the pointer did not move the shapes (a pan begun on a locked shape)', () => {
    const { d, drag, add, moveTo, setPointer } = setup();
    const locked = add({ x: 60, y: 40, locked: true });
    d.select(locked);
    const before = d.pastLength;
    setPointer(60, 40);
    drag.start();
    moveTo(60, 40);
    drag.end();
    expect(d.pastLength).toBe(before);
  });

  it('writes the centres of moved nodes at the end when the first selected shape has no node', () => {
    const { d, nodes, drag, add, setPointer, moveTo } = setup();
    const hidden = add({ x: 30, y: 30, visible: false });
    const shown = add({ x: 100, y: 50 });
    d.select(hidden, shown);
    setPointer(100, 50);
    drag.start();
    nodes.get(shown)!.position({ x: 130, y: 70 }); // the scene graph drags the pressed node itself
    moveTo(130, 70);
    expect(d.shape(shown)).toMatchObject({ x: 100, y: 50 });
    drag.end();
    expect(d.shape(shown)).toMatchObject({ x: 130, y: 70 });
    expect(d.shape(hidden)).toMatchObject({ x: 30, y: 30 });
  });
});
