// While the selection is dragged only the dragged shapes and the aids above them change, yet the scene graph
// redraws its whole layer every frame. For the length of a drag the layer's on-screen drawing takes its
// still parts from pictures made when the drag began: everything below the lowest dragged shape, and the
// still shapes and decoration above the highest, one picture for each run of them between the nodes drawn
// live. The shapes in between (they interleave with the dragged ones in the drawing order), the shade over
// what lies outside the label, the snap guides, the transformer and the lock badges are drawn live, so the
// picture on screen is the same as a full redraw. Pictures of the label are always drawn in full.
//
// Only the part of the screen that changes is drawn again: where the dragged shapes were and are, and where
// an aid was and is. The dragged shapes only move during a drag, so what they draw is measured from its
// pixels once (a node's own bounds leave out what its drawing may reach beyond them) and moved with them.
// The frame is put together on a canvas of its own, cut to that part, and only that part is copied to the
// screen: the web view then paints a few dozen pixels across instead of the whole canvas, and the side
// panel, whose fields follow the drag, is no longer painted with it as one area.
//
// The hit graph is not drawn by the frames of the drag: the layer's drawing (layerDrawing) brings it up to
// date only before a hit test, and the scene graph tests no hits during a drag.

import Konva from 'konva';
import { SceneCanvas } from 'konva/lib/Canvas';
import { NOTHING, copyPart, intersects, isEmpty, unite, wholePixels, withinPart, type Box } from './canvasParts';

/**
 * Nodes drawn live in their place above the dragged shapes: the snap guides, the transformer, the lock
 * badges, and the shade over what lies outside the label, which a picture of it with the rulers over it
 * laid over the shapes would round differently from a full drawing.
 */
export const LIVE_AID_NAME = 'live-aid';

/**
 * A group of live aids that come and go (the snap guides): one node of the layer, so that a guide that
 * comes or goes does not renumber the thousands of shape nodes beside it; each of its children is an aid
 * of its own for what a frame draws again.
 */
export const LIVE_AID_GROUP_NAME = 'live-aid-group';

function isLiveAid(node: Konva.Node): boolean {
  return node instanceof Konva.Transformer || node.hasName(LIVE_AID_NAME) || node.hasName(LIVE_AID_GROUP_NAME);
}

/** The aids a live node stands for: itself, or the children of a group of them. */
function aidsOf(node: Konva.Node): Konva.Node[] {
  return node instanceof Konva.Group && node.hasName(LIVE_AID_GROUP_NAME) ? node.getChildren() : [node];
}

// Boxes here are in device pixels of the layer's canvas.

const sameBox = (a: Box, b: Box) => a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;

/** A node's bounds on the canvas, device pixels. */
function boundsOf(node: Konva.Node, ratio: number): Box {
  const r = node.getClientRect();
  if (![r.x, r.y, r.width, r.height].every(Number.isFinite)) return NOTHING;
  return { x: r.x * ratio, y: r.y * ratio, width: r.width * ratio, height: r.height * ratio };
}

/** Pixels of margin around a drawing that may round differently at its next place. */
const MOVE_PAD = 2;
/** Pixels of margin around an aid's bounds: its anti-aliased edges. */
const AID_PAD = 2;

/** A still picture and the part of it that holds anything, in device pixels (none when it is empty). */
interface Picture {
  canvas: SceneCanvas;
  drawn: Box | null;
}

/**
 * Where some nodes draw, device pixels, when that is known for certain: what they drew into a picture of
 * the whole canvas, together with their bounds. Not known ('unknown') when their drawing or their bounds
 * reach the canvas's edge, since what lies beyond it was not drawn.
 */
type Extent = Box | 'unknown';

interface Moving {
  nodes: Konva.Node[];
  /** Each node's position when its drawing was measured. */
  from: { x: number; y: number }[];
  /** Where the first of them stood on the canvas then, screen pixels. */
  origin: { x: number; y: number };
  extent: Extent;
}

/** Nodes above the dragged shapes, in drawing order: a run of still ones (with its picture), or of live aids. */
interface Run {
  nodes: Konva.Node[];
  picture: Picture | null;
}

/** The nodes as runs of live aids and of still nodes, in their order. */
function runsOf(nodes: readonly Konva.Node[]): Array<{ live: boolean; nodes: Konva.Node[] }> {
  const runs: Array<{ live: boolean; nodes: Konva.Node[] }> = [];
  for (const node of nodes) {
    const live = isLiveAid(node);
    const last = runs[runs.length - 1];
    if (last && last.live === live) last.nodes.push(node);
    else runs.push({ live, nodes: [node] });
  }
  return runs;
}

interface Snapshot {
  /**
   * The layer's children the snapshot was made of, up to the last still one: the live aids after it (the
   * snap guides come and go with every few moves) may change freely. While these stay the same nodes in the
   * same order, so do the snapshot's parts: comparing them is all a frame does with the thousands of still
   * nodes, whose ids and names cost a microsecond each to read.
   */
  children: Konva.Node[];
  /** The live aids among `children` above the dragged shapes, in drawing order. */
  fixedAids: Konva.Node[];
  /** The run of live aids after the last still node, whose nodes each frame takes afresh; null when none was. */
  tail: Run | null;
  below: Picture;
  /** Everything above the dragged shapes; the live runs' nodes are those of the frame drawn last. */
  above: Run[];
  /** What the pictures were made of, compared on every frame. */
  belowNodes: Konva.Node[];
  liveNodes: Konva.Node[];
  key: string;
  moving: Moving;
  movingSet: ReadonlySet<Konva.Node>;
  /** Where the still shapes among the dragged ones draw. */
  interleaved: Extent;
  /** The canvas each frame is put together on before its changed part goes to the screen. */
  frame: SceneCanvas;
  /** Where the last frame drew the dragged shapes, and each aid; null: not known, the next frame is full. */
  drawnAt: Box | null;
  aids: Map<Konva.Node, AidPlace>;
}

/** An aid as the last frame drew it: its bounds, and the pixels they cover. */
interface AidPlace {
  bounds: Box;
  area: Box;
}

type DrawChildNodes = (this: Konva.Layer, drawMethod: string, canvas: SceneCanvas, top?: Konva.Node) => void;

/**
 * The scene graph's steps that change a container's list of children: every other change of it (a node
 * removed, moved up or down, or to another container) goes through one of them.
 */
const CHILD_LIST_STEPS = ['add', '_setChildrenIndices', '_clearChildren'] as const;
type ChildListSteps = Record<(typeof CHILD_LIST_STEPS)[number], (this: Konva.Layer, ...args: unknown[]) => unknown>;

/**
 * Whether the layer's children are still those the snapshot was made of, but for the live aids after the
 * last still node, which may come and go (a snapshot without them takes none).
 */
function holdsStill(s: Snapshot, children: readonly Konva.Node[]): boolean {
  const fixed = s.children.length;
  if (children.length < fixed || (children.length > fixed && !s.tail)) return false;
  for (let i = 0; i < fixed; i++) if (children[i] !== s.children[i]) return false;
  for (let i = fixed; i < children.length; i++) if (!isLiveAid(children[i])) return false;
  return true;
}

export class DragSnapshot {
  private snapshot: Snapshot | null = null;
  private moving: ReadonlySet<string> = new Set();
  private layer: Konva.Layer | null = null;
  /** Answers a value that changes whenever something still may look different (the records of the still shapes). */
  private stillVersion: () => unknown = () => 0;
  private version: unknown = undefined;
  private clearedBefore = true;
  /**
   * Counts the changes of the layer's list of children, and the count when the list was last found to
   * hold the snapshot's nodes: while the two agree no frame needs to go through the list again.
   */
  private childLists = 0;
  private heldAt = -1;

  begin(layer: Konva.Layer, movingIds: ReadonlySet<string>, stillVersion: () => unknown): void {
    this.end();
    const original = Konva.Layer.prototype._drawChildNodes as unknown as DrawChildNodes | undefined;
    // Without the scene graph's per-child drawing step (another version of it) every frame is drawn in full.
    if (movingIds.size === 0 || typeof original !== 'function') return;
    this.layer = layer;
    this.moving = movingIds;
    this.stillVersion = stillVersion;
    const controller = this;
    // The layer no longer clears its whole canvas before it draws: a frame clears what it draws again.
    this.clearedBefore = layer.clearBeforeDraw();
    layer.clearBeforeDraw(false);
    // An override of this layer's own, for the length of the drag; any other drawing goes the usual way.
    const drawChildNodes: DrawChildNodes = function (this: Konva.Layer, drawMethod, canvas, top) {
      const own = drawMethod === 'drawScene' && !top && canvas === this.getCanvas();
      if (own && controller.drawFrom(canvas)) return;
      if (own && controller.clearedBefore) canvas.getContext().clear();
      original.call(this, drawMethod, canvas, top);
    };
    (layer as unknown as { _drawChildNodes: DrawChildNodes })._drawChildNodes = drawChildNodes;
    const steps = layer as unknown as ChildListSteps;
    for (const name of CHILD_LIST_STEPS) {
      // Looked up at each call: another hook on the scene graph's own step may come or go meanwhile.
      steps[name] = function (this: Konva.Layer, ...args: unknown[]) {
        controller.childLists += 1;
        return (Konva.Layer.prototype as unknown as ChildListSteps)[name].apply(this, args);
      };
    }
  }

  end(): void {
    const layer = this.layer;
    if (!layer) return;
    delete (layer as unknown as { _drawChildNodes?: DrawChildNodes })._drawChildNodes;
    for (const name of CHILD_LIST_STEPS) delete (layer as unknown as Partial<ChildListSteps>)[name];
    layer.clearBeforeDraw(this.clearedBefore);
    this.release();
    this.layer = null;
    this.moving = new Set();
    layer.batchDraw();
  }

  private release(): void {
    const s = this.snapshot;
    if (s) Konva.Util.releaseCanvas(s.below.canvas._canvas, ...s.above.flatMap((run) => (run.picture ? [run.picture.canvas._canvas] : [])), s.frame._canvas);
    this.snapshot = null;
    this.heldAt = -1;
  }

  /** Draws the layer's children from the pictures and the live parts; false when it cannot (a full draw follows). */
  private drawFrom(canvas: SceneCanvas): boolean {
    const layer = this.layer;
    if (!layer) return false;
    const children = layer.getChildren();
    const stage = layer.getStage();
    const key = [stage?.scaleX(), stage?.scaleY(), stage?.x(), stage?.y(), canvas.width, canvas.height, canvas.getPixelRatio()].join();
    const version = this.stillVersion();
    let s = this.snapshot;
    let full = false;
    if (!s || s.key !== key || version !== this.version || !(this.heldAt === this.childLists || holdsStill(s, children))) {
      let low = -1;
      let high = -1;
      children.forEach((child, i) => {
        if (this.moving.has(child.id())) {
          if (low < 0) low = i;
          high = i;
        }
      });
      if (low < 0) return false;
      const belowNodes = children.slice(0, low);
      const liveNodes = children.slice(low, high + 1);
      const aboveRuns = runsOf(children.slice(high + 1));
      this.release();
      s = this.snapshot = this.take(canvas, belowNodes, liveNodes, aboveRuns, key);
      const last = s.above[s.above.length - 1];
      s.tail = last && last.picture === null ? last : null;
      s.children = children.slice(0, children.length - (s.tail?.nodes.length ?? 0));
      s.fixedAids = s.above.filter((run) => run.picture === null && run !== s!.tail).flatMap((run) => run.nodes);
      this.version = version;
      full = true;
    }
    this.heldAt = this.childLists;
    const fixed = s.children.length;
    if (s.tail) s.tail.nodes = children.slice(fixed);
    const aidNodes = (s.tail ? [...s.fixedAids, ...s.tail.nodes] : s.fixedAids).flatMap(aidsOf);

    // What changed since the last frame: where the dragged shapes were and are, and every aid that came,
    // went or moved. An aid that stays as it was is drawn again only where it crosses that.
    const ratio = canvas.getPixelRatio();
    const movedTo = this.movingBox(s, ratio);
    const aids = new Map<Konva.Node, AidPlace>();
    let changed: Box = NOTHING;
    for (const aid of aidNodes) {
      const bounds = boundsOf(aid, ratio);
      const place = { bounds, area: wholePixels(bounds, AID_PAD * ratio, canvas.width, canvas.height) };
      aids.set(aid, place);
      const before = s.aids.get(aid);
      if (!before || !sameBox(before.bounds, bounds)) changed = unite(unite(changed, place.area), before?.area ?? NOTHING);
    }
    for (const [aid, place] of s.aids) if (!aids.has(aid)) changed = unite(changed, place.area);
    const drawnAt = s.drawnAt;
    s.drawnAt = movedTo;
    s.aids = aids;
    if (full || !movedTo || !drawnAt) {
      this.drawAll(canvas, s);
      return true;
    }
    const dirty = wholePixels(unite(unite(changed, drawnAt), movedTo), 0, canvas.width, canvas.height);
    if (!isEmpty(dirty)) this.drawPart(canvas, s, dirty);
    return true;
  }

  private take(
    canvas: SceneCanvas,
    belowNodes: Konva.Node[],
    liveNodes: Konva.Node[],
    aboveRuns: ReadonlyArray<{ live: boolean; nodes: Konva.Node[] }>,
    key: string,
  ): Snapshot {
    const movingNodes = liveNodes.filter((node) => this.moving.has(node.id()));
    const stillNodes = liveNodes.filter((node) => !this.moving.has(node.id()));
    const moving: Moving = {
      nodes: movingNodes,
      from: movingNodes.map((node) => ({ x: node.x(), y: node.y() })),
      origin: movingNodes[0].getAbsolutePosition(),
      extent: this.measure(canvas, movingNodes),
    };
    return {
      children: [],
      fixedAids: [],
      tail: null,
      below: this.picture(canvas, belowNodes),
      above: aboveRuns.map((run) => ({ nodes: run.nodes, picture: run.live ? null : this.picture(canvas, run.nodes) })),
      belowNodes,
      liveNodes,
      key,
      moving,
      movingSet: new Set(movingNodes),
      interleaved: stillNodes.length > 0 ? this.measure(canvas, stillNodes) : NOTHING,
      frame: this.blank(canvas),
      drawnAt: null,
      aids: new Map(),
    };
  }

  /**
   * Where the dragged shapes draw now, device pixels: their measured drawing moved as far as they moved;
   * null when that is not known, or when they did not all move alike (a full frame follows).
   */
  private movingBox(s: Snapshot, ratio: number): Box | null {
    const { nodes, from, origin, extent } = s.moving;
    if (extent === 'unknown') return null;
    const dx = nodes[0].x() - from[0].x;
    const dy = nodes[0].y() - from[0].y;
    for (let i = 1; i < nodes.length; i++) {
      if (Math.abs(nodes[i].x() - from[i].x - dx) > 1e-6 || Math.abs(nodes[i].y() - from[i].y - dy) > 1e-6) return null;
    }
    if (isEmpty(extent)) return NOTHING;
    const now = nodes[0].getAbsolutePosition();
    const shifted = { ...extent, x: extent.x + (now.x - origin.x) * ratio, y: extent.y + (now.y - origin.y) * ratio };
    return wholePixels(shifted, MOVE_PAD * ratio, s.frame.width, s.frame.height);
  }

  /** Every part drawn afresh, straight onto the screen's canvas. */
  private drawAll(canvas: SceneCanvas, s: Snapshot): void {
    const context = canvas.getContext()._context;
    context.save();
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, canvas.width, canvas.height);
    context.restore();
    const whole = { x: 0, y: 0, width: canvas.width, height: canvas.height };
    paste(context, s.below, whole);
    for (const node of s.liveNodes) node.drawScene(canvas);
    drawAbove(canvas, s.above, whole);
  }

  /** The frame within `dirty` alone, put together on the frame canvas and copied to the screen's. */
  private drawPart(canvas: SceneCanvas, s: Snapshot, dirty: Box): void {
    const frame = s.frame;
    const context = frame.getContext()._context;
    withinPart(context, dirty, () => {
      paste(context, s.below, dirty);
      const stillCrossed = s.interleaved === 'unknown' || intersects(s.interleaved, dirty);
      for (const node of s.liveNodes) if (stillCrossed || s.movingSet.has(node)) node.drawScene(frame);
      drawAbove(frame, s.above, dirty);
    });
    copyPart(frame._canvas, canvas.getContext()._context, dirty);
  }

  private blank(like: SceneCanvas): SceneCanvas {
    const ratio = like.getPixelRatio();
    return new SceneCanvas({ width: like.width / ratio, height: like.height / ratio, pixelRatio: ratio });
  }

  private picture(like: SceneCanvas, nodes: readonly Konva.Node[]): Picture {
    const picture = this.blank(like);
    for (const node of nodes) node.drawScene(picture);
    return { canvas: picture, drawn: nodes.length > 0 ? drawnPart(picture._canvas) : null };
  }

  /** Where the nodes draw on the canvas, from a picture of them alone and their bounds. */
  private measure(like: SceneCanvas, nodes: readonly Konva.Node[]): Extent {
    const { canvas, drawn } = this.picture(like, nodes);
    Konva.Util.releaseCanvas(canvas._canvas);
    const ratio = like.getPixelRatio();
    const bounds = nodes.reduce((box, node) => unite(box, boundsOf(node, ratio)), NOTHING);
    const inside = (box: Box) =>
      isEmpty(box) || (box.x > 0 && box.y > 0 && box.x + box.width < like.width && box.y + box.height < like.height);
    if (!inside(bounds) || (drawn && !inside(drawn))) return 'unknown';
    return unite(bounds, drawn ?? NOTHING);
  }
}

/** What lies above the dragged shapes, within `area`: each still run from its picture, each live one drawn. */
function drawAbove(canvas: SceneCanvas, runs: readonly Run[], area: Box): void {
  const context = canvas.getContext()._context;
  for (const run of runs) {
    if (run.picture) paste(context, run.picture, area);
    else for (const node of run.nodes) node.drawScene(canvas);
  }
}

/** Copies the part of a picture that holds anything within `area`, device pixels, with the context's own transform set aside. */
function paste(context: CanvasRenderingContext2D, { canvas: picture, drawn }: Picture, area: Box): void {
  if (!drawn) return;
  const x = Math.max(drawn.x, area.x);
  const y = Math.max(drawn.y, area.y);
  const width = Math.min(drawn.x + drawn.width, area.x + area.width) - x;
  const height = Math.min(drawn.y + drawn.height, area.y + area.height) - y;
  if (!(width > 0 && height > 0)) return;
  context.save();
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.drawImage(picture._canvas, x, y, width, height, x, y, width, height);
  context.restore();
}

/**
 * The smallest box holding every pixel that is not fully transparent, read from the pixels themselves (a
 * node's own bounds leave out what its drawing may reach beyond them); null for an empty picture. Made once
 * a picture, to save pasting the empty rest on every frame of the drag.
 */
export function drawnPart(canvas: HTMLCanvasElement): Box | null {
  const { width, height } = canvas;
  const context = canvas.getContext('2d');
  if (!context || width === 0 || height === 0) return null;
  const alpha = context.getImageData(0, 0, width, height).data;
  return opaqueBounds(alpha, width, height);
}

/** The box of the pixels whose alpha is not 0 in RGBA data of the given size, or null. */
export function opaqueBounds(rgba: ArrayLike<number>, width: number, height: number): Box | null {
  let top = -1;
  let bottom = -1;
  let left = width;
  let right = -1;
  for (let y = 0; y < height; y++) {
    const row = y * width * 4 + 3;
    let first = -1;
    let last = -1;
    for (let x = 0; x < width; x++) {
      if (rgba[row + x * 4] !== 0) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) continue;
    if (top < 0) top = y;
    bottom = y;
    left = Math.min(left, first);
    right = Math.max(right, last);
  }
  return top < 0 ? null : { x: left, y: top, width: right - left + 1, height: bottom - top + 1 };
}
