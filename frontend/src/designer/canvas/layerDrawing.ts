// The canvas's layer draws again only where a change touched it. The scene graph redraws its whole layer, and
// its whole hit graph, for every change of any node: with 1,000 shapes one edit of one shape cost 70 ms, with
// 10,000 over 300 ms. Here every change of a node is seen before it is made (its attributes, a child added to
// it or taken from it), and the area the layer's top node around it covered then is kept; at the next frame
// the layer's canvas, which still shows the last frame, is cleared and drawn again within those areas and the
// areas the touched nodes cover now, with every top node that reaches into them, in drawing order. The still
// parts of the picture come from the canvas itself.
//
// Whatever is not seen that way draws the whole layer, as before: a draw asked for by anyone but a changed
// node (a stage's zoom or pan, a font that arrived, a picture of the label), a change of the layer itself,
// changes covering much of the canvas, and every frame while the selection's drag draws from pictures of
// its own (dragSnapshot).
//
// The hit graph is brought up to date lazily, before the next hit test, over the areas that changed since it
// was last drawn: a move or an edit no longer pays for it on every frame. Boxes here are in the stage
// container's pixels unless they say otherwise.

import Konva from 'konva';
import type { Canvas, HitCanvas, SceneCanvas } from 'konva/lib/Canvas';
import { NOTHING, copyPart, intersects, isEmpty, overPart, unite, wholePixels, type Box } from './canvasParts';
import { HIT_BAND } from '../shapes/contract';

/** Where a node of unknown extent may draw: anywhere. */
const EVERYWHERE: Box = { x: -1e9, y: -1e9, width: 2e9, height: 2e9 };

const grow = (b: Box, by: number): Box => (isEmpty(b) ? NOTHING : { x: b.x - by, y: b.y - by, width: b.width + 2 * by, height: b.height + 2 * by });

const scaled = (b: Box, k: number): Box => ({ x: b.x * k, y: b.y * k, width: b.width * k, height: b.height * k });

/** A canvas like `like` (its class, size and pixel ratio), reusing `canvas` when it still is. */
function sized<C extends Canvas>(canvas: C | null, like: C): C {
  const ratio = like.getPixelRatio();
  if (canvas && canvas.width === like.width && canvas.height === like.height && canvas.getPixelRatio() === ratio) return canvas;
  if (canvas) Konva.Util.releaseCanvas(canvas._canvas);
  const Kind = like.constructor as new (config: { width: number; height: number; pixelRatio: number }) => C;
  return new Kind({ width: like.width / ratio, height: like.height / ratio, pixelRatio: ratio });
}

/** The idle measuring of the top nodes works this long at a time, with this pause between. */
const MEASURE_SLICE_MS = 4;
const MEASURE_PAUSE_MS = 30;

/** Above this share of the canvas a change draws the whole layer: clipping would save nothing. */
export const PARTIAL_AREA_LIMIT = 0.5;

/** Container pixels around every drawing: anti-aliased edges, and rounding at its next place. */
const EDGE_PAD = 2;

/** Canvas default of how far a sharp corner's miter may reach, in stroke widths. */
const MITER_LIMIT = 10;

/** The 2D points of a box turned by a transform, as the box holding them. */
function transformed(t: Konva.Transform, x0: number, y0: number, x1: number, y1: number): Box {
  const points = [t.point({ x: x0, y: y0 }), t.point({ x: x1, y: y0 }), t.point({ x: x0, y: y1 }), t.point({ x: x1, y: y1 })];
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  const x = Math.min(...xs);
  const y = Math.min(...ys);
  return { x, y, width: Math.max(...xs) - x, height: Math.max(...ys) - y };
}

/**
 * Where a text's glyphs may draw: its lines can be wider than its box (no wrapping), its lines taller than
 * their line height, and letters reach past their advance.
 */
function textReach(text: Konva.Text): Box {
  const size = text.fontSize();
  const padding = text.padding();
  const lines = (text as unknown as { textArr?: { width: number }[] }).textArr ?? [];
  const widest = lines.reduce((w, line) => Math.max(w, line.width), 0) + 2 * padding;
  const tall = lines.length * text.lineHeight() * size + 2 * padding;
  const width = text.width();
  const height = text.height();
  const w = Math.max(width, widest);
  return transformed(text.getAbsoluteTransform(), Math.min(0, width - w) - size, -size, Math.max(width, w) + size, Math.max(height, tall) + size);
}

/**
 * How far beyond its bounds a node's strokes may reach at sharp corners, in canvas units: the strokes it
 * draws, or the bands along its outlines that take a press.
 */
function strokeReach(node: Konva.Node, forHits: boolean): number {
  let reach = 0;
  const visit = (n: Konva.Node) => {
    if (n instanceof Konva.Shape && (forHits || (n.strokeEnabled() && n.stroke()))) {
      const hitWidth = n.hitStrokeWidth();
      const width = Number(forHits && hitWidth !== 'auto' ? hitWidth : n.strokeWidth()) || 0;
      reach = Math.max(reach, (width * (n.lineJoin() === 'round' ? 1 : MITER_LIMIT)) / 2);
    }
    if (n instanceof Konva.Container) for (const child of n.getChildren()) if (child.visible()) visit(child);
  };
  visit(node);
  return reach;
}

/**
 * The transformer: its handles, and its outline, which its own drawing function draws about its box, with
 * the line up to the rotation handle.
 */
function transformerReach(tr: Konva.Transformer): Box {
  if (tr.nodes().length === 0) return NOTHING;
  let box = NOTHING;
  for (const child of tr.getChildren()) {
    if (!child.visible() || child.getClassName() === 'Shape') continue;
    const r = child.getClientRect();
    if ([r.x, r.y, r.width, r.height].every(Number.isFinite)) box = unite(box, { x: r.x, y: r.y, width: Math.max(r.width, 1), height: Math.max(r.height, 1) });
  }
  const pad = tr.padding() + 1;
  box = unite(box, transformed(tr.getAbsoluteTransform(), -pad, -pad - tr.rotateAnchorOffset(), tr.width() + pad, tr.height() + pad));
  return grow(box, EDGE_PAD + Number(tr.borderStrokeWidth() || 1) + Number(tr.anchorStrokeWidth() || 1));
}

function drawsFreely(node: Konva.Node): boolean {
  if (node.getClassName() === 'Shape') return true;
  return node instanceof Konva.Container && node.find((n: Konva.Node) => n.getClassName() === 'Shape').length > 0;
}

function textsOf(node: Konva.Node): Konva.Text[] {
  if (node instanceof Konva.Text) return [node];
  if (node instanceof Konva.Container) return node.find((n: Konva.Node) => n instanceof Konva.Text && n.isVisible()) as Konva.Text[];
  return [];
}

/** Where a top node draws on the canvas, and where its hit region lies, at most. */
export interface Reach {
  scene: Box;
  hit: Box;
}

const NO_REACH: Reach = { scene: NOTHING, hit: NOTHING };
const ALL_REACH: Reach = { scene: EVERYWHERE, hit: EVERYWHERE };

/**
 * Where a top node of the layer draws, in container pixels, at most: its bounds with its strokes' corners
 * and its texts' glyphs, and the edge pixels around them; and where its hit region lies, with the bands
 * along its outlines. Nothing for a hidden node.
 */
export function reachOf(node: Konva.Node): Reach {
  if (!node.visible()) return NO_REACH;
  if (node instanceof Konva.Transformer) {
    const box = transformerReach(node);
    return { scene: box, hit: grow(box, HIT_BAND) };
  }
  // A shape drawn by a function of its own has no bounds the scene graph knows (the rulers' and the grid's
  // lines are drawn so): it may draw anywhere.
  if (drawsFreely(node)) return ALL_REACH;
  const r = node.getClientRect();
  if (![r.x, r.y, r.width, r.height].every(Number.isFinite)) return ALL_REACH;
  let box: Box = r.width > 0 || r.height > 0 ? { x: r.x, y: r.y, width: Math.max(r.width, 1), height: Math.max(r.height, 1) } : NOTHING;
  for (const text of textsOf(node)) box = unite(box, textReach(text));
  const scale = Math.abs(node.getAbsoluteScale().x) || 1;
  const scene = strokeReach(node, false);
  return { scene: grow(box, EDGE_PAD + scene * scale), hit: grow(box, EDGE_PAD + Math.max(scene, strokeReach(node, true)) * scale) };
}

interface Touched {
  /** Where the node drew before its first change since the last frame. */
  before: Reach;
}

type Hooked = {
  _setAttr(this: Konva.Node, key: string, value: unknown): void;
  _requestDraw(this: Konva.Node): void;
  _remove(this: Konva.Node): void;
};
type HookedContainer = {
  add(this: Konva.Container, ...children: Konva.Node[]): Konva.Container;
  _clearChildren(this: Konva.Container, dispose: string): Konva.Container;
};

const drawings = new Map<Konva.Layer, LayerDrawing>();
let originals: (Hooked & HookedContainer) | null = null;

/** The drawing of the layer a node belongs to, and the layer's top node around it (null for the layer itself). */
function owner(node: Konva.Node): { drawing: LayerDrawing; top: Konva.Node | null } | null {
  if (drawings.size === 0) return null;
  let top: Konva.Node | null = null;
  let at: Konva.Node | null = node;
  while (at && at.nodeType !== 'Layer') {
    top = at;
    at = at.parent;
  }
  if (!at) return null;
  const drawing = drawings.get(at as Konva.Layer);
  return drawing ? { drawing, top } : null;
}

function hook(): void {
  if (originals) return;
  hookTransformer();
  const node = Konva.Node.prototype as unknown as Hooked;
  const container = Konva.Container.prototype as unknown as HookedContainer;
  const saved = (originals = {
    _setAttr: node._setAttr,
    _requestDraw: node._requestDraw,
    _remove: node._remove,
    add: container.add,
    _clearChildren: container._clearChildren,
  });
  node._setAttr = function (key, value) {
    const found = owner(this);
    if (found) {
      if (found.top) found.drawing.willChange(found.top);
      else found.drawing.layerChanged();
    }
    saved._setAttr.call(this, key, value);
  };
  node._remove = function () {
    const found = this.parent ? owner(this) : null;
    if (!found) return saved._remove.call(this);
    found.drawing.willChange(found.top ?? this);
    found.drawing.structural += 1;
    try {
      saved._remove.call(this);
    } finally {
      found.drawing.structural -= 1;
    }
  };
  node._requestDraw = function () {
    const found = owner(this);
    if (!found) return saved._requestDraw.call(this);
    found.drawing.drawAskedBy(found.top);
    found.drawing.attributed += 1;
    try {
      saved._requestDraw.call(this);
    } finally {
      found.drawing.attributed -= 1;
    }
  };
  container.add = function (...children) {
    const found = owner(this);
    if (!found) return saved.add.apply(this, children);
    for (const child of children) {
      // A child added to the layer drew nothing before; one added below a top node changes that node.
      if (found.top) found.drawing.willChange(found.top);
      else found.drawing.willChange(child, NO_REACH);
    }
    found.drawing.structural += 1;
    try {
      return saved.add.apply(this, children);
    } finally {
      found.drawing.structural -= 1;
    }
  };
  container._clearChildren = function (dispose) {
    const found = owner(this);
    if (found) {
      if (found.top) found.drawing.willChange(found.top);
      else found.drawing.layerChanged();
    }
    return saved._clearChildren.call(this, dispose);
  };
}

/**
 * The transformer asks its layer for a frame itself when the nodes it holds change or go, and when it fits
 * them to a resize; those requests are its own changes, drawn where it was and is.
 */
export const TRANSFORMER_STEPS = ['detach', '_onSubtreeChange', '_removeEvents', '_doFitNodesInto', '_update'] as const;
let transformerOriginals: Map<string, (...args: unknown[]) => unknown> | null = null;

function hookTransformer(): void {
  if (transformerOriginals) return;
  const proto = Konva.Transformer.prototype as unknown as Record<string, (...args: unknown[]) => unknown>;
  transformerOriginals = new Map();
  for (const name of TRANSFORMER_STEPS) {
    const original = proto[name];
    if (typeof original !== 'function') continue;
    transformerOriginals.set(name, original);
    proto[name] = function (this: Konva.Node, ...args: unknown[]) {
      const found = owner(this);
      if (!found) return original.apply(this, args);
      found.drawing.willChange(found.top ?? this);
      found.drawing.attributed += 1;
      try {
        return original.apply(this, args);
      } finally {
        found.drawing.attributed -= 1;
      }
    };
  }
}

function unhookTransformer(): void {
  if (!transformerOriginals) return;
  const proto = Konva.Transformer.prototype as unknown as Record<string, (...args: unknown[]) => unknown>;
  for (const [name, original] of transformerOriginals) proto[name] = original;
  transformerOriginals = null;
}

function unhook(): void {
  if (!originals || drawings.size > 0) return;
  unhookTransformer();
  const node = Konva.Node.prototype as unknown as Hooked;
  const container = Konva.Container.prototype as unknown as HookedContainer;
  node._setAttr = originals._setAttr;
  node._requestDraw = originals._requestDraw;
  node._remove = originals._remove;
  container.add = originals.add;
  container._clearChildren = originals._clearChildren;
  originals = null;
}

type LayerMethods = {
  batchDraw(this: Konva.Layer): Konva.Layer;
  draw(this: Konva.Layer): Konva.Layer;
  drawScene(this: Konva.Layer, canvas?: SceneCanvas, top?: Konva.Node): Konva.Layer;
  drawHit(this: Konva.Layer, canvas?: unknown, top?: Konva.Node): Konva.Layer;
  getIntersection(this: Konva.Layer, pos: { x: number; y: number }): Konva.Shape | null;
};

/** Counts of how the frames were drawn, for the tests and the benchmarks. */
export interface DrawingCounts {
  full: number;
  partial: number;
  hitFull: number;
  hitPartial: number;
}

/**
 * Makes a change to a node that the scene graph does not see as one (its text laid out anew with a font
 * that arrived) and has its layer drawn again where the node was and is.
 */
export function redrawChanged(node: Konva.Node, change: () => void): void {
  const found = owner(node);
  if (!found || !found.top) {
    change();
    node.getLayer()?.batchDraw();
    return;
  }
  found.drawing.willChange(found.top);
  found.drawing.attributed += 1;
  try {
    change();
    node.getLayer()?.batchDraw();
  } finally {
    found.drawing.attributed -= 1;
  }
}

/**
 * Runs `change`, which must leave every node of the layer as it found it before it returns (a picture of
 * the label drawn with the printer's looks): what it changes meanwhile is not a change of the screen, and
 * asks for no frame.
 */
export function unseenChanges<T>(layer: Konva.Layer, change: () => T): T {
  const drawing = drawings.get(layer);
  if (!drawing) return change();
  drawing.unseen += 1;
  try {
    return change();
  } finally {
    drawing.unseen -= 1;
  }
}

/** The drawing of a layer, when it is drawn by its changes. */
export function drawingOf(layer: Konva.Layer | undefined): LayerDrawing | undefined {
  return layer ? drawings.get(layer) : undefined;
}

export class LayerDrawing {
  /** Changes under way that add or take away a child: the layer's own draw request is theirs. */
  structural = 0;
  /** Draw requests under way that come from a changed node. */
  attributed = 0;
  /** Changes under way that are undone before anything is drawn (unseenChanges). */
  unseen = 0;
  readonly counts: DrawingCounts = { full: 0, partial: 0, hitFull: 0, hitPartial: 0 };

  private touched = new Map<Konva.Node, Touched>();
  /** A frame is asked for. */
  private waiting = false;
  /** Measuring a node may make it bring itself up to date (the transformer does): not a change of its own. */
  private measuring = false;
  /** Draw the whole layer next time. */
  private whole = true;
  /** Where each top node was last known to draw, while the view stays as it was. */
  private reach = new Map<Konva.Node, Reach>();
  private view = '';
  /** What the hit graph still lacks: everything, or these areas. */
  private hitWhole = true;
  private hitAreas: Box[] = [];
  /** The pending task that measures the top nodes while the page is idle. */
  private measureTask: ReturnType<typeof setTimeout> | null = null;
  /** The canvases each partial frame, and each partial hit drawing, is put together on. */
  private frame: SceneCanvas | null = null;
  private hitFrame: HitCanvas | null = null;

  private constructor(private readonly layer: Konva.Layer) {}

  /** Starts drawing this layer by its changes; answers the drawing, whose `release` ends it. */
  static track(layer: Konva.Layer): LayerDrawing {
    const existing = drawings.get(layer);
    if (existing) return existing;
    const drawing = new LayerDrawing(layer);
    drawings.set(layer, drawing);
    hook();
    drawing.install();
    return drawing;
  }

  release(): void {
    if (drawings.get(this.layer) !== this) return;
    drawings.delete(this.layer);
    const own = this.layer as unknown as Partial<LayerMethods>;
    delete own.batchDraw;
    delete own.draw;
    delete own.drawScene;
    delete own.drawHit;
    delete own.getIntersection;
    unhook();
    if (this.measureTask !== null) clearTimeout(this.measureTask);
    this.measureTask = null;
    for (const c of [this.frame, this.hitFrame]) if (c) Konva.Util.releaseCanvas(c._canvas);
    this.frame = this.hitFrame = null;
    if (this.layer.getStage()) this.layer.batchDraw();
  }

  /** While the selection's drag draws the layer from its own pictures, that drawing stands. */
  private get dragDrawing(): boolean {
    return Object.prototype.hasOwnProperty.call(this.layer, '_drawChildNodes');
  }

  willChange(top: Konva.Node, before?: Reach): void {
    if (this.unseen > 0 || this.whole || this.measuring || this.dragDrawing || this.touched.has(top)) return;
    this.touched.set(top, { before: before ?? this.reachNow(top) });
  }

  layerChanged(): void {
    if (this.unseen === 0) this.whole = true;
  }

  drawAskedBy(top: Konva.Node | null): void {
    if (this.unseen > 0 || this.whole || this.measuring || this.dragDrawing) return;
    // A draw asked for by a node whose change was not seen before it was made: where it drew is unknown.
    if (top ? !this.touched.has(top) : this.structural === 0) this.whole = true;
  }

  private reachNow(node: Konva.Node): Reach {
    this.checkView();
    return this.reachInView(node);
  }

  /**
   * `reachNow` for a view already checked: the loops over every top node check it once before, as asking
   * the stage for its view for each of 10,000 nodes cost some 10 ms of every partial frame.
   */
  private reachInView(node: Konva.Node): Reach {
    let box = this.reach.get(node);
    if (!box) {
      this.measuring = true;
      try {
        box = reachOf(node);
      } finally {
        this.measuring = false;
      }
      this.reach.set(node, box);
    }
    return box;
  }

  /** The reaches hold for one zoom, stage position and canvas size. */
  private checkView(): void {
    const stage = this.layer.getStage();
    const canvas = this.layer.getCanvas();
    const view = stage ? [stage.scaleX(), stage.scaleY(), stage.x(), stage.y(), canvas.width, canvas.height].join() : '';
    if (view !== this.view) {
      this.view = view;
      this.reach.clear();
      this.whole = true;
    }
  }

  private install(): void {
    const drawing = this;
    const proto = Konva.Layer.prototype as unknown as LayerMethods;
    const own = this.layer as unknown as LayerMethods;
    own.batchDraw = function () {
      if (drawing.unseen > 0) return this;
      if (drawing.attributed === 0) drawing.whole = true;
      if (!drawing.waiting) {
        drawing.waiting = true;
        const owner = (this.getStage() as unknown as { _getOwnerWindow?: () => Window } | null)?._getOwnerWindow?.();
        Konva.Util.requestAnimFrame(() => {
          drawing.waiting = false;
          // The scene now; the hit graph when a hit test needs it.
          if (this.getStage()) this.drawScene();
        }, owner);
      }
      return this;
    };
    own.draw = function () {
      // Asked for directly: whatever changed, all of it is drawn.
      if (drawing.attributed === 0) drawing.whole = true;
      return proto.draw.call(this);
    };
    own.drawScene = function (canvas, top) {
      if (canvas || top) return proto.drawScene.call(this, canvas, top);
      drawing.drawScene(() => proto.drawScene.call(this));
      return this;
    };
    own.drawHit = function (canvas, top) {
      if (canvas || top) return proto.drawHit.call(this, canvas, top);
      return this;
    };
    own.getIntersection = function (pos) {
      drawing.bringHitUpToDate(() => proto.drawHit.call(this));
      return proto.getIntersection.call(this, pos);
    };
    this.whole = true;
  }

  // The view is checked once here: the steps below, knowTransformers and drawWithin included, measure in it.
  private drawScene(drawWhole: () => void): void {
    this.checkView();
    const changed = this.touched;
    this.touched = new Map();
    if (this.dragDrawing) {
      drawWhole();
      this.forget(changed);
      this.hitWhole = true;
      return;
    }
    let area = NOTHING;
    let hitArea = NOTHING;
    if (!this.whole) {
      for (const [node, { before }] of changed) {
        this.reach.delete(node);
        const now = node.getLayer() === this.layer ? this.reachInView(node) : NO_REACH;
        area = unite(area, unite(before.scene, now.scene));
        hitArea = unite(hitArea, unite(before.hit, now.hit));
      }
    }
    const canvas = this.layer.getCanvas();
    const ratio = canvas.getPixelRatio();
    const device = wholePixels(area, 0, canvas.width, canvas.height, ratio);
    if (this.whole || device.width * device.height > PARTIAL_AREA_LIMIT * canvas.width * canvas.height) {
      this.whole = false;
      this.reach.clear();
      drawWhole();
      this.counts.full += 1;
      this.hitWhole = true;
      this.hitAreas = [];
      this.knowTransformers();
      this.measureWhileIdle();
      return;
    }
    if (isEmpty(device)) return;
    this.drawWithin(canvas, device, ratio);
    this.counts.partial += 1;
    this.knowTransformers();
    if (!this.hitWhole) {
      this.hitAreas.push(hitArea);
      // Many frames between two hit tests (a slider held down) make one area of them.
      if (this.hitAreas.length > 16) this.hitAreas = [this.hitAreas.reduce(unite, NOTHING)];
    }
  }

  /**
   * Measuring a transformer lays it out first. Its next change is seen only once the nodes it holds have
   * changed, when measuring it would show where it is going to be: where it was drawn is measured now.
   */
  private knowTransformers(): void {
    for (const child of this.layer.getChildren()) if (child instanceof Konva.Transformer) this.reachInView(child);
  }

  /**
   * Measures the top nodes a few at a time while nothing else runs, so that the first change after the
   * whole layer was drawn (10,000 shapes took over a second to measure) finds them measured.
   */
  private measureWhileIdle(): void {
    if (this.measureTask !== null) return;
    const step = () => {
      this.measureTask = null;
      if (drawings.get(this.layer) !== this || this.whole) return;
      const until = performance.now() + MEASURE_SLICE_MS;
      this.checkView();
      if (this.whole) return;
      for (const child of this.layer.getChildren()) {
        if (this.reach.has(child) || this.touched.has(child)) continue;
        if (performance.now() > until) {
          this.measureTask = setTimeout(step, MEASURE_PAUSE_MS);
          return;
        }
        this.reachInView(child);
      }
    };
    this.measureTask = setTimeout(step, MEASURE_PAUSE_MS);
  }

  private forget(changed: Map<Konva.Node, Touched>): void {
    for (const node of changed.keys()) this.reach.delete(node);
  }

  /**
   * Draws the layer within `device`: every top node reaching into it is drawn, in order, on a canvas of the
   * frame's own, and only the part itself is copied to the layer's canvas.
   */
  private drawWithin(canvas: SceneCanvas, device: Box, ratio: number): void {
    const layer = this.layer;
    const frame = (this.frame = sized(this.frame, canvas));
    (layer as unknown as { _fire(type: string, evt: object): void })._fire('beforeDraw', { node: layer });
    this.redrawPart(frame, canvas, device, ratio, 'scene');
    (layer as unknown as { _fire(type: string, evt: object): void })._fire('draw', { node: layer });
  }

  /**
   * Draws the top nodes reaching into `device` (device pixels of `target`) on `frame`, whole: a node cut by
   * a clip at the part's edge is drawn differently well inside the part, and the part must be what drawing
   * the whole layer gives. Then copies the part itself to `target`: the scene or the hit graph.
   */
  private redrawPart(frame: SceneCanvas | HitCanvas, target: SceneCanvas | HitCanvas, device: Box, ratio: number, graph: 'scene' | 'hit'): void {
    const reached = scaled(device, 1 / ratio);
    overPart(frame.getContext()._context, device, () => {
      for (const child of this.layer.getChildren()) {
        if (!intersects(this.reachInView(child)[graph], reached)) continue;
        if (graph === 'scene') child.drawScene(frame as SceneCanvas);
        else child.drawHit(frame as HitCanvas);
      }
    });
    copyPart(frame._canvas, target.getContext()._context, device);
  }

  /** Draws what the hit graph lacks, before a hit test reads it. */
  private bringHitUpToDate(drawWhole: () => void): void {
    if (!this.hitWhole && this.hitAreas.length === 0) return;
    const layer = this.layer;
    const hit = layer.getHitCanvas();
    if (this.hitWhole || !hit.width || !hit.height) {
      this.hitWhole = false;
      this.hitAreas = [];
      drawWhole();
      this.counts.hitFull += 1;
      return;
    }
    const areas = this.hitAreas;
    this.hitAreas = [];
    const ratio = hit.getPixelRatio();
    const frame = (this.hitFrame = sized(this.hitFrame, hit));
    this.checkView();
    for (const changed of areas) {
      const device = wholePixels(changed, 0, hit.width, hit.height, ratio);
      if (!isEmpty(device)) this.redrawPart(frame, hit, device, ratio, 'hit');
    }
    this.counts.hitPartial += 1;
  }
}
