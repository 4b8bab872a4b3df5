// While the selection is dragged only the dragged shapes and the aids above them change, yet the scene graph
// redraws its whole layer every frame. For the length of a drag the layer's on-screen drawing takes its
// still parts from two pictures made when the drag began: everything below the lowest dragged shape, and
// the still shapes and decoration above the highest. The shapes in between (they interleave with the
// dragged ones in the drawing order), the snap guides, the transformer and the lock badges are drawn live,
// so the picture on screen is the same as a full redraw. Pictures of the label are always drawn in full.
//
// The hit graph is not redrawn while the drag lasts: the scene graph tests no hits during a drag, and
// redrawing every shape's hit region each frame cost more than the picture on screen. The drag's end draws
// it again in full, before the next press can test it.

import Konva from 'konva';
import { SceneCanvas } from 'konva/lib/Canvas';

/** Nodes drawn live above everything else: the snap guides, the transformer, the lock badges. */
export const LIVE_AID_NAME = 'live-aid';

function isLiveAid(node: Konva.Node): boolean {
  return node instanceof Konva.Transformer || node.hasName(LIVE_AID_NAME);
}

/** A still picture and the part of it that holds anything, in device pixels (none when it is empty). */
interface Picture {
  canvas: SceneCanvas;
  drawn: { x: number; y: number; width: number; height: number } | null;
}

interface Snapshot {
  below: Picture;
  above: Picture;
  /** What the pictures were made of, compared on every frame. */
  belowNodes: Konva.Node[];
  aboveNodes: Konva.Node[];
  key: string;
}

type DrawChildNodes = (this: Konva.Layer, drawMethod: string, canvas: SceneCanvas, top?: Konva.Node) => void;
type DrawHit = (this: Konva.Layer, canvas?: unknown, top?: Konva.Node) => Konva.Layer;

const sameNodes = (a: readonly Konva.Node[], b: readonly Konva.Node[]) => a.length === b.length && a.every((n, i) => n === b[i]);

export class DragSnapshot {
  private snapshot: Snapshot | null = null;
  private moving: ReadonlySet<string> = new Set();
  private layer: Konva.Layer | null = null;
  /** Answers a value that changes whenever something still may look different (the records of the still shapes). */
  private stillVersion: () => unknown = () => 0;
  private version: unknown = undefined;

  begin(layer: Konva.Layer, movingIds: ReadonlySet<string>, stillVersion: () => unknown): void {
    this.end();
    const original = Konva.Layer.prototype._drawChildNodes as unknown as DrawChildNodes | undefined;
    // Without the scene graph's per-child drawing step (another version of it) every frame is drawn in full.
    if (movingIds.size === 0 || typeof original !== 'function') return;
    this.layer = layer;
    this.moving = movingIds;
    this.stillVersion = stillVersion;
    const controller = this;
    // An override of this layer's own, for the length of the drag; any other drawing goes the usual way.
    const drawChildNodes: DrawChildNodes = function (this: Konva.Layer, drawMethod, canvas, top) {
      if (drawMethod !== 'drawScene' || top || canvas !== this.getCanvas() || !controller.drawFrom(canvas)) {
        original.call(this, drawMethod, canvas, top);
      }
    };
    (layer as unknown as { _drawChildNodes: DrawChildNodes })._drawChildNodes = drawChildNodes;
    // Only the layer's own hit graph waits; a hit drawn onto another canvas (a cached node's) goes ahead.
    const drawHit = Konva.Layer.prototype.drawHit as unknown as DrawHit;
    (layer as unknown as { drawHit: DrawHit }).drawHit = function (this: Konva.Layer, canvas, top) {
      return canvas ? drawHit.call(this, canvas, top) : this;
    };
  }

  end(): void {
    const layer = this.layer;
    if (!layer) return;
    delete (layer as unknown as { _drawChildNodes?: DrawChildNodes })._drawChildNodes;
    delete (layer as unknown as { drawHit?: DrawHit }).drawHit;
    this.release();
    this.layer = null;
    this.moving = new Set();
    layer.batchDraw();
  }

  private release(): void {
    if (this.snapshot) Konva.Util.releaseCanvas(this.snapshot.below.canvas._canvas, this.snapshot.above.canvas._canvas);
    this.snapshot = null;
  }

  /** Draws the layer's children from the pictures and the live parts; false when it cannot (a full draw follows). */
  private drawFrom(canvas: SceneCanvas): boolean {
    const layer = this.layer;
    if (!layer) return false;
    const children = layer.getChildren();
    let low = -1;
    let high = -1;
    children.forEach((child, i) => {
      if (this.moving.has(child.id())) {
        if (low < 0) low = i;
        high = i;
      }
    });
    if (low < 0) return false;
    let firstAid = children.length;
    for (let i = high + 1; i < children.length; i++) {
      if (isLiveAid(children[i])) {
        firstAid = i;
        break;
      }
    }
    const belowNodes = children.slice(0, low);
    const liveNodes = children.slice(low, high + 1);
    const aboveNodes = children.slice(high + 1, firstAid).filter((node) => !isLiveAid(node));
    const aidNodes = children.slice(firstAid).concat(children.slice(high + 1, firstAid).filter(isLiveAid));
    const stage = layer.getStage();
    const key = [stage?.scaleX(), stage?.scaleY(), stage?.x(), stage?.y(), canvas.width, canvas.height, canvas.getPixelRatio()].join();
    const version = this.stillVersion();
    const s = this.snapshot;
    if (!s || s.key !== key || version !== this.version || !sameNodes(s.belowNodes, belowNodes) || !sameNodes(s.aboveNodes, aboveNodes)) {
      this.release();
      this.snapshot = {
        below: this.picture(canvas, belowNodes),
        above: this.picture(canvas, aboveNodes),
        belowNodes,
        aboveNodes,
        key,
      };
      this.version = version;
    }
    const snapshot = this.snapshot!;
    const context = canvas.getContext()._context;
    // Only the part that holds anything: at most zooms the label and its rulers fill a fraction of the area.
    const paste = ({ canvas: picture, drawn }: Picture) => {
      if (!drawn) return;
      context.save();
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.drawImage(picture._canvas, drawn.x, drawn.y, drawn.width, drawn.height, drawn.x, drawn.y, drawn.width, drawn.height);
      context.restore();
    };
    paste(snapshot.below);
    for (const node of liveNodes) node.drawScene(canvas);
    paste(snapshot.above);
    for (const node of aidNodes) node.drawScene(canvas);
    return true;
  }

  private picture(like: SceneCanvas, nodes: readonly Konva.Node[]): Picture {
    const ratio = like.getPixelRatio();
    const picture = new SceneCanvas({ width: like.width / ratio, height: like.height / ratio, pixelRatio: ratio });
    for (const node of nodes) node.drawScene(picture);
    return { canvas: picture, drawn: nodes.length > 0 ? drawnPart(picture._canvas) : null };
  }
}

/**
 * The smallest box holding every pixel that is not fully transparent, read from the pixels themselves (a
 * node's own bounds leave out what its drawing may reach beyond them); null for an empty picture. Made once
 * a picture, to save pasting the empty rest on every frame of the drag.
 */
export function drawnPart(canvas: HTMLCanvasElement): Picture['drawn'] {
  const { width, height } = canvas;
  const context = canvas.getContext('2d');
  if (!context || width === 0 || height === 0) return null;
  const alpha = context.getImageData(0, 0, width, height).data;
  return opaqueBounds(alpha, width, height);
}

/** The box of the pixels whose alpha is not 0 in RGBA data of the given size, or null. */
export function opaqueBounds(rgba: ArrayLike<number>, width: number, height: number): Picture['drawn'] {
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

/**
 * Whether a change of the design's list touched anything but the moving shapes: a still shape changed,
 * or shapes were added, removed or reordered.
 */
export function stillShapesChanged(
  before: readonly { id: string }[],
  after: readonly { id: string }[],
  moving: ReadonlySet<string>,
): boolean {
  if (before === after) return false;
  if (before.length !== after.length) return true;
  for (let i = 0; i < after.length; i++) {
    if (before[i] === after[i]) continue;
    if (before[i].id !== after[i].id || !moving.has(after[i].id)) return true;
  }
  return false;
}
