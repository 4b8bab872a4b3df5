// Snapping of a dragged shape's unrotated box to the label's edges and centre, the margin lines and the
// other shapes, with a held snap that keeps a snapped shape at its guide a little longer.

import { changedSince } from '../shapeIndex';
import type { Point } from './fit';

export interface Guides {
  /** x values of vertical guide lines, canvas pixels. */
  vertical: number[];
  /** y values of horizontal guide lines. */
  horizontal: number[];
}

export const noGuides = (): Guides => ({ vertical: [], horizontal: [] });

const sameValues = (a: readonly number[], b: readonly number[]) => a.length === b.length && a.every((v, i) => v === b[i]);

/** Whether two sets of guides draw the same lines. */
export const sameGuides = (a: Guides, b: Guides): boolean =>
  sameValues(a.vertical, b.vertical) && sameValues(a.horizontal, b.horizontal);

/** The guide value at which an axis is held. */
export interface HeldSnap {
  target: number;
  snapped: boolean;
}

export interface HeldSnaps {
  x: HeldSnap | null;
  y: HeldSnap | null;
}

export interface SnapResult {
  /** Every target within reach, without repeats, in the order found. */
  guides: Guides;
  /** The snapped centre of each axis, or null where it does not snap. */
  snap: { x: number | null; y: number | null };
}

export interface SnapBox {
  x?: number;
  y?: number;
  width: number;
  height: number;
  visible?: boolean;
}

export interface SnapTargetShape extends SnapBox {
  id: string;
}

export interface SnapTargets {
  /** Label size and margin in canvas pixels. */
  labelWidth: number;
  labelHeight: number;
  margin: number;
  shapes: readonly SnapTargetShape[];
  /**
   * Shapes that are no targets: the dragged selection. Its members move together, so snapping to one of
   * them would only hold the group to itself.
   */
  exclude: ReadonlySet<string>;
}

/** Reach of a target, canvas pixels; the larger one while the axis is held at that target. */
export const SNAP_REACH = 3;
export const HELD_SNAP_REACH = 6;
/** A held snap stays with a target this close to it. */
const HELD_TARGET_TOLERANCE = 0.5;
/** A guide this close to the snapped box becomes the held snap. */
const HOLD_TOLERANCE = 1;

type Edge = 'start' | 'end' | 'centre';
/** Calls `visit` with every test of one axis, in order: a target value and the edge of the box it is for. */
type Tests = (visit: (target: number, edge: Edge) => void) => void;

interface AxisResult {
  guides: number[];
  snap: number | null;
  held: HeldSnap | null;
}

// Runs on every pointer move of a drag over every shape it is given: the tests are visited, not collected.
function snapAxis(tests: Tests, centre: number, size: number, held: HeldSnap | null): AxisResult {
  const half = size / 2;
  const start = centre - half;
  const end = centre + half;
  const guides: number[] = [];
  let best = Infinity;
  let snap: number | null = null;
  tests((t, edge) => {
    const reach = held && Math.abs(held.target - t) <= HELD_TARGET_TOLERANCE ? HELD_SNAP_REACH : SNAP_REACH;
    const delta = Math.abs((edge === 'centre' ? centre : edge === 'start' ? start : end) - t);
    if (!(delta < reach)) return;
    if (!guides.includes(t)) guides.push(t);
    // Strictly smaller: on a tie the earlier test wins.
    if (delta < best) {
      best = delta;
      snap = edge === 'centre' ? t : edge === 'start' ? t + half : t - half;
    }
  });
  let nextHeld: HeldSnap | null = null;
  if (snap !== null) {
    const c: number = snap;
    const near = (g: number) =>
      Math.abs(g - c) <= HOLD_TOLERANCE || Math.abs(g - (c - half)) <= HOLD_TOLERANCE || Math.abs(g - (c + half)) <= HOLD_TOLERANCE;
    const g = guides.find(near);
    if (g !== undefined) nextHeld = { target: g, snapped: true };
  }
  return { guides, snap, held: nextHeld };
}

type Axis = 'x' | 'y';

const centreOn = (axis: Axis, s: SnapBox) => (axis === 'x' ? s.x : s.y) ?? 0;
const sideOn = (axis: Axis, s: SnapBox) => (axis === 'x' ? s.width : s.height);

/** The targets a shape offers on an axis: its low edge, its high edge and its centre. */
const LOW = 0;
const HIGH = 1;
const CENTRE = 2;
type Role = typeof LOW | typeof HIGH | typeof CENTRE;

/** The tests of one shape, in their order: which of its targets is tested against which edge of the box. */
const SHAPE_TESTS: ReadonlyArray<readonly [Role, Edge]> = [
  [LOW, 'start'],
  [HIGH, 'end'],
  [CENTRE, 'centre'],
  [HIGH, 'start'],
  [LOW, 'end'],
];

/** The targets of a shape on an axis, by role, worked out the one way both the tests and the index use. */
function targetsOf(axis: Axis, shape: SnapBox): [number, number, number] {
  const c = centreOn(axis, shape);
  const half = sideOn(axis, shape) / 2;
  return [c - half, c + half, c];
}

/** One test: a target, the edge of the box it is tested against, and its place among all tests. */
interface Visit {
  order: number;
  target: number;
  edge: Edge;
}

/**
 * Snaps a shape whose centre is proposed at `position`, answering the result and the held snaps for the
 * next step. Rotation is ignored: boxes are the unrotated ones. With an `index` of the same shapes only
 * the tests that can find a target near the box are made; the result is the one testing every shape gives.
 */
export function computeSnap(
  shapeId: string,
  shape: SnapBox | undefined,
  position: Point,
  targets: SnapTargets,
  held: HeldSnaps,
  index?: SnapIndex,
): { result: SnapResult; held: HeldSnaps } {
  if (!shape) return { result: { guides: noGuides(), snap: { x: null, y: null } }, held: { x: null, y: null } };
  const m = targets.margin;
  const shapes = targets.shapes;
  const isTarget = (other: SnapTargetShape) => other.id !== shapeId && other.visible !== false && !targets.exclude.has(other.id);
  const near = index?.over(shapes, targets.exclude);
  const axisTests =
    (axis: Axis, size: number, centre: number, side: number): Tests =>
    (visit) => {
      visit(0, 'start');
      visit(size, 'end');
      visit(size / 2, 'centre');
      if (m > 0) {
        visit(m, 'start');
        visit(size - m, 'end');
      }
      if (near) {
        const box = [centre - side / 2, centre, centre + side / 2];
        for (const v of near(axis, box, (place) => isTarget(shapes[place]))) visit(v.target, v.edge);
        return;
      }
      for (const other of shapes) {
        if (!isTarget(other)) continue;
        const t = targetsOf(axis, other);
        for (const [role, edge] of SHAPE_TESTS) visit(t[role], edge);
      }
    };
  const x = snapAxis(axisTests('x', targets.labelWidth, position.x, shape.width), position.x, shape.width, held.x);
  const y = snapAxis(axisTests('y', targets.labelHeight, position.y, shape.height), position.y, shape.height, held.y);
  return {
    result: { guides: { vertical: x.guides, horizontal: y.guides }, snap: { x: x.snap, y: y.snap } },
    held: { x: x.held, y: y.held },
  };
}

/**
 * Every shape's targets on one axis, grouped by value and role and sorted by value: a group holds the
 * shapes that offer that value in that role (a column of a grid shares its edges and centre), in their
 * order. Only the first of them that is a target matters: a later test of the same target against the
 * same edge finds what the first found, and the earlier test wins a tie.
 */
interface AxisTargets {
  /** Each group's value, ascending. */
  values: Float64Array;
  roles: Uint8Array;
  /** Group g's shapes are `places[starts[g]]` to `places[starts[g + 1] - 1]`, in order. */
  starts: Uint32Array;
  places: Uint32Array;
  /** Each shape's own value (0 and -0 are one group, as the guides hold them as one). */
  exact: Float64Array;
}

function axisTargets(shapes: readonly SnapTargetShape[], axis: Axis): AxisTargets {
  const value: number[] = [];
  const role: Role[] = [];
  const place: number[] = [];
  shapes.forEach((shape, i) => {
    targetsOf(axis, shape).forEach((v, r) => {
      // A value that is not finite is never within reach of anything.
      if (!Number.isFinite(v)) return;
      value.push(v);
      role.push(r as Role);
      place.push(i);
    });
  });
  const order = Uint32Array.from(value, (_, i) => i).sort((a, b) => value[a] - value[b] || role[a] - role[b] || place[a] - place[b]);
  const values: number[] = [];
  const roles: number[] = [];
  const starts: number[] = [];
  order.forEach((k, i) => {
    const prev = i > 0 ? order[i - 1] : -1;
    if (prev < 0 || value[prev] !== value[k] || role[prev] !== role[k]) {
      values.push(value[k]);
      roles.push(role[k]);
      starts.push(i);
    }
  });
  starts.push(order.length);
  return {
    values: Float64Array.from(values),
    roles: Uint8Array.from(roles),
    starts: Uint32Array.from(starts),
    places: Uint32Array.from(order, (k) => place[k]),
    exact: Float64Array.from(order, (k) => value[k]),
  };
}

/** The first position in sorted `values` whose value is not below `v`. */
function lowerBound(values: Float64Array, v: number): number {
  let lo = 0;
  let hi = values.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (values[mid] < v) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

const EDGE_BIT: Record<Edge, number> = { start: 1, end: 2, centre: 4 };

/**
 * The snap targets of a design's shapes, sorted on each axis, kept from one pointer move to the next: a
 * move makes only the tests that can find a target within reach of the dragged box, each once, rather than
 * testing every shape (among 10,000 shapes the tests of every shape cost more than the rest of the move).
 * It is made again only when a shape that is a target may have changed; the dragged shapes, which move on
 * every frame, are no targets.
 */
export class SnapIndex {
  private built: readonly SnapTargetShape[] | null = null;
  private axes: Record<Axis, AxisTargets> | null = null;
  /** The last list and exclusions found to fit the index, so that each is compared once. */
  private fitted: { shapes: readonly SnapTargetShape[]; exclude: ReadonlySet<string> } | null = null;
  /** Marks of the groups already taken by the current question, by its number. */
  private marks: Record<Axis, Uint32Array> = { x: new Uint32Array(0), y: new Uint32Array(0) };
  private question = 0;

  /** The tests near a box among `shapes`, the index made afresh first when it no longer holds their targets. */
  over(shapes: readonly SnapTargetShape[], exclude: ReadonlySet<string>) {
    if (!this.fits(shapes, exclude)) {
      this.built = shapes;
      const axes = (this.axes = { x: axisTargets(shapes, 'x'), y: axisTargets(shapes, 'y') });
      this.marks = { x: new Uint32Array(axes.x.values.length), y: new Uint32Array(axes.y.values.length) };
      this.question = 0;
    }
    this.fitted = { shapes, exclude };
    return (axis: Axis, box: readonly number[], isTarget: (place: number) => boolean) => this.near(axis, box, isTarget);
  }

  /**
   * Whether the index holds the targets of `shapes`: the same shapes in the same order, each the record
   * the index was made of, but for the excluded ones, which are not tested.
   */
  private fits(shapes: readonly SnapTargetShape[], exclude: ReadonlySet<string>): boolean {
    const built = this.built;
    if (!built) return false;
    if (shapes === built || (this.fitted?.shapes === shapes && this.fitted.exclude === exclude)) return true;
    // Made from a list that fitted by replacing only records that are no targets: a drag's frame.
    if (this.fitted?.exclude === exclude) {
      const replaced = changedSince(this.fitted.shapes, shapes);
      if (replaced && replaced.every((id) => exclude.has(id))) return true;
    }
    if (shapes.length !== built.length) return false;
    for (let i = 0; i < shapes.length; i++) {
      const now = shapes[i];
      const then = built[i];
      if (now !== then && (now.id !== then.id || !exclude.has(now.id))) return false;
    }
    return true;
  }

  /**
   * The tests, in the order testing every shape makes them, of the targets within the largest reach of an
   * edge or the centre of the box (`box`: start, centre, end), each target against each edge once.
   */
  private near(axis: Axis, box: readonly number[], isTarget: (place: number) => boolean): Visit[] {
    const { values, roles, starts, places, exact } = this.axes![axis];
    const marks = this.marks[axis];
    this.question += 1;
    if (this.question === 0xffffffff) {
      this.marks.x.fill(0);
      this.marks.y.fill(0);
      this.question = 1;
    }
    const visits: Visit[] = [];
    for (const v of box) {
      if (!Number.isFinite(v)) continue;
      // A little wider than the reach: the tests decide, and none within reach may be left out by rounding.
      const slack = 1e-9 * (1 + Math.abs(v) + HELD_SNAP_REACH);
      const high = v + HELD_SNAP_REACH + slack;
      for (let g = lowerBound(values, v - HELD_SNAP_REACH - slack); g < values.length && values[g] <= high; g++) {
        if (marks[g] === this.question) continue;
        marks[g] = this.question;
        for (let k = starts[g]; k < starts[g + 1]; k++) {
          if (!isTarget(places[k])) continue;
          SHAPE_TESTS.forEach(([role, edge], slot) => {
            if (role === roles[g]) visits.push({ order: places[k] * SHAPE_TESTS.length + slot, target: exact[k], edge });
          });
          break;
        }
      }
    }
    visits.sort((a, b) => a.order - b.order);
    // The same target against the same edge from another role (one shape's low edge, another's high edge).
    const seen = new Map<number, number>();
    return visits.filter((v) => {
      const edges = seen.get(v.target) ?? 0;
      if (edges & EDGE_BIT[v.edge]) return false;
      seen.set(v.target, edges | EDGE_BIT[v.edge]);
      return true;
    });
  }
}

/** The snapping of one drag: keeps the held snap of each axis between moves, and the index of the targets. */
export class SnapSession {
  private held: HeldSnaps = { x: null, y: null };
  private readonly index = new SnapIndex();

  constructor(private readonly targets: () => SnapTargets) {}

  snapToGuides(shapeId: string, shape: SnapBox | undefined, position: Point): SnapResult {
    const { result, held } = computeSnap(shapeId, shape, position, this.targets(), this.held, this.index);
    this.held = held;
    return result;
  }

  get heldSnaps(): HeldSnaps {
    return this.held;
  }

  clear(): void {
    this.held = { x: null, y: null };
  }
}
