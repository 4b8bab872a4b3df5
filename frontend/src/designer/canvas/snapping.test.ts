import { describe, expect, it } from 'vitest';
import { computeSnap, SnapSession, type SnapTargets, type SnapTargetShape } from './snapping';

const W = 226.77168;
const H = 113.38584;

function targets(shapes: SnapTargetShape[] = [], extra: Partial<SnapTargets> = {}): SnapTargets {
  return { labelWidth: W, labelHeight: H, margin: 0, shapes, exclude: new Set(), ...extra };
}

const box = { width: 50, height: 50 };

describe('snapping a dragged shape', () => {
  it('snaps a centre within 3 px to the label centre, then holds it there until 6 px away', () => {
    const session = new SnapSession(() => targets());
    const first = session.snapToGuides('a', box, { x: 114, y: 20 });
    expect(first.snap.x).toBeCloseTo(W / 2, 9);
    expect(first.guides.vertical).toEqual([W / 2]);
    expect(first.snap.y).toBeNull();
    // Held: still at the centre while the raw centre is within 6.
    expect(session.snapToGuides('a', box, { x: W / 2 + 5.9, y: 20 }).snap.x).toBeCloseTo(W / 2, 9);
    expect(session.snapToGuides('a', box, { x: W / 2 + 6.01, y: 20 }).snap.x).toBeNull();
    // Free again, it needs to come within 3 to snap.
    expect(session.snapToGuides('a', box, { x: W / 2 + 4, y: 20 }).snap.x).toBeNull();
  });

  it('on a tie the earlier test wins (the label edge before another shape), and both guides show', () => {
    const other = { id: 'b', x: 29, y: 90, width: 10, height: 10 };
    // Left edge 2 px from the label's left edge; centre 2 px from the other shape's centre.
    const { result } = computeSnap('a', box, { x: 27, y: 40 }, targets([other]), { x: null, y: null });
    expect(result.snap.x).toBe(25);
    expect(result.guides.vertical).toEqual([0, 29]);
  });

  it('tests the margin lines when there is a margin', () => {
    const m = 7.559056;
    const { result } = computeSnap('a', box, { x: 40 - 7, y: 60 }, targets([], { margin: m }), { x: null, y: null });
    expect(result.snap.x).toBeCloseTo(m + 25, 9);
    expect(result.guides.vertical).toEqual([m]);
  });

  it('ignores rotation, hidden shapes and the shape itself, but snaps to locked shapes', () => {
    const shapes = [
      { id: 'a', x: 100, y: 60, width: 50, height: 50 },
      { id: 'hidden', x: 101, y: 60, width: 50, height: 50, visible: false },
      { id: 'locked', x: 180, y: 80, width: 20, height: 20, locked: true },
    ];
    const rotated = { ...box, rotation: 45 };
    const { result } = computeSnap('a', rotated, { x: 101, y: 40 }, targets(shapes), { x: null, y: null });
    expect(result.snap.x).toBeNull();
    // The box's right edge (171) 1 px from the locked shape's left edge (170).
    const near = computeSnap('a', rotated, { x: 146, y: 40 }, targets(shapes), { x: null, y: null });
    expect(near.result.snap.x).toBe(145);
    expect(near.result.guides.vertical).toEqual([170]);
  });

  it('snaps a group only to the label, the margin and unselected shapes, never to its own members', () => {
    const member = { id: 'b', x: 80, y: 60, width: 50, height: 50 };
    const outsider = { id: 'c', x: 160, y: 60, width: 50, height: 50 };
    const group = targets([member, outsider], { exclude: new Set(['a', 'b']) });
    // The dragged shape sits exactly on its fellow member's centre: no snap to it.
    expect(computeSnap('a', box, { x: 80.5, y: 20 }, group, { x: null, y: null }).result.guides.vertical).toEqual([]);
    expect(computeSnap('a', box, { x: 161, y: 20 }, group, { x: null, y: null }).result.snap.x).toBe(160);
  });

  it('answers no snap for a missing shape record', () => {
    const { result } = computeSnap('a', undefined, { x: 0, y: 0 }, targets(), { x: null, y: null });
    expect(result).toEqual({ guides: { vertical: [], horizontal: [] }, snap: { x: null, y: null } });
  });
});
