// Moving the selection by dragging: the whole selection follows the pointer's movement, the first selected
// shape snaps, the others keep their offsets to it. The nodes follow every pointer move; the store gets the
// latest move once per animation frame, as a recorded update, and the history merges those into one undo
// step.

import type { ShapeUpdate } from '../designStore';
import { shapeById } from '../shapeIndex';
import type { Shape } from '../shapes/types';
import type { Point } from './fit';
import { GestureFrames } from './gestureFrames';
import { noGuides, sameGuides, SnapSession, type Guides, type SnapTargets } from './snapping';

/** A shape's top node as the drag moves it: its position is the shape's centre. */
export interface DragNode {
  x(): number;
  y(): number;
  position(position: Point): unknown;
}

export interface DragStore {
  getState(): {
    shapes: readonly Shape[];
    selectedShapes: readonly string[];
    updateShapes(updates: readonly ShapeUpdate[]): void;
  };
}

export interface DragHost {
  store: DragStore;
  findNode(id: string): DragNode | undefined;
  /** The pointer in canvas coordinates, or null when it is not over the stage. */
  pointer(): Point | null;
  /** Label size and margin in canvas pixels. */
  label(): Pick<SnapTargets, 'labelWidth' | 'labelHeight' | 'margin'>;
  setGuides(guides: Guides): void;
  setCursor(cursor: string): void;
  requestFrame(callback: () => void): number;
  cancelFrame(handle: number): void;
  /** Runs node changes as one batch, so whatever follows the nodes (the transformer) updates once. */
  batch?(changes: () => void): void;
}

interface DragState {
  firstId: string;
  raw: Point;
  applied: Point;
  lastMouse: Point;
}

export class SelectionDrag {
  private drag: DragState | null = null;
  private readonly snapping: SnapSession;
  /** The nodes of the drag, looked up once: the layer holds hundreds of children. */
  private readonly nodes = new Map<string, DragNode | undefined>();
  private readonly frames: GestureFrames;
  /** The latest move, not yet in the store, and the guides it found. */
  private pending: ShapeUpdate[] | null = null;
  private guides: Guides | null = null;
  private shown: Guides = noGuides();
  /** The selection as a set, made again only when the store publishes another selection. */
  private excluded: { ids: readonly string[]; set: ReadonlySet<string> } | null = null;

  constructor(private readonly host: DragHost) {
    this.snapping = new SnapSession(() => {
      const { shapes, selectedShapes } = host.store.getState();
      if (this.excluded?.ids !== selectedShapes) this.excluded = { ids: selectedShapes, set: new Set(selectedShapes) };
      return { ...host.label(), shapes, exclude: this.excluded.set };
    });
    this.frames = new GestureFrames(host.requestFrame, host.cancelFrame, () => this.publish());
  }

  /** The frame's step: the guides of the latest move, then its positions into the store. */
  private publish(): void {
    const guides = this.guides;
    this.guides = null;
    if (guides) this.showGuides(guides);
    const updates = this.pending;
    this.pending = null;
    if (updates) this.host.store.getState().updateShapes(updates);
  }

  private showGuides(guides: Guides): void {
    if (sameGuides(guides, this.shown)) return;
    this.shown = guides;
    this.host.setGuides(guides);
  }

  get active(): boolean {
    return this.drag !== null;
  }

  /**
   * Begins a drag. `pressedAt` is the pointer where the button went down: the drag begins only after the
   * pointer has travelled a few pixels, and counting from the press keeps the grabbed point under the
   * pointer instead of leaving the selection that far behind.
   */
  start(pressedAt?: Point | null): void {
    this.host.setCursor('move');
    this.drag = null;
    this.nodes.clear();
    this.pending = null;
    this.guides = null;
    const { shapes, selectedShapes } = this.host.store.getState();
    const firstId = selectedShapes[0];
    const first = firstId === undefined ? undefined : shapeById(shapes, firstId);
    const mouse = pressedAt ?? this.host.pointer();
    if (!first || !mouse) return;
    const centre = { x: first.x, y: first.y };
    this.drag = { firstId: first.id, raw: { ...centre }, applied: { ...centre }, lastMouse: mouse };
    this.frames.start(selectedShapes);
  }

  move(): void {
    // Every node change of the move in one batch: what follows the nodes (the transformer, which measures
    // all of them) updates once per pointer move rather than after each node.
    if (this.host.batch) this.host.batch(() => this.moveNodes());
    else this.moveNodes();
  }

  private moveNodes(): void {
    const drag = this.drag;
    if (!drag) return;
    const { shapes, selectedShapes } = this.host.store.getState();
    if (selectedShapes.length === 0) return;
    const firstNode = this.nodeOf(drag.firstId);
    const first = shapeById(shapes, drag.firstId);
    if (!firstNode || !first) return;
    // The scene graph may have put the dragged node where the canvas holds it during the drag; the selection
    // is placed from the pointer instead.
    firstNode.position(drag.applied);
    const p = this.host.pointer();
    if (!p) return;
    const d = { x: p.x - drag.lastMouse.x, y: p.y - drag.lastMouse.y };
    drag.lastMouse = p;
    if (d.x === 0 && d.y === 0) return;
    drag.raw = { x: drag.raw.x + d.x, y: drag.raw.y + d.y };

    const result = this.snapping.snapToGuides(first.id, first, drag.raw);
    drag.applied = { x: result.snap.x ?? drag.raw.x, y: result.snap.y ?? drag.raw.y };
    firstNode.position(drag.applied);

    this.guides = result.guides;

    // Until the frame writes it, the store holds the selection where the previous frame left it, all
    // members alike, so the offsets between them are the store's.
    const offset = { x: drag.applied.x - first.x, y: drag.applied.y - first.y };
    const updates: ShapeUpdate[] = [];
    for (const id of selectedShapes) {
      if (id === first.id) {
        updates.push({ id, props: { x: drag.applied.x, y: drag.applied.y } });
        continue;
      }
      const node = this.nodeOf(id);
      const shape = shapeById(shapes, id);
      if (!node || !shape) {
        updates.push({ id, props: {} });
        continue;
      }
      const centre = { x: shape.x + offset.x, y: shape.y + offset.y };
      node.position(centre);
      updates.push({ id, props: centre });
    }
    this.pending = updates;
  }

  private nodeOf(id: string): DragNode | undefined {
    if (!this.nodes.has(id)) this.nodes.set(id, this.host.findNode(id));
    return this.nodes.get(id);
  }

  end(): void {
    this.host.setCursor('default');
    // The end writes where every node is, which covers a move the last frame has not written yet.
    this.frames.stop();
    this.pending = null;
    this.guides = null;
    this.shown = noGuides();
    this.host.setGuides(noGuides());
    this.snapping.clear();
    this.drag = null;
    this.nodes.clear();
    this.excluded = null;
    const { shapes, selectedShapes, updateShapes } = this.host.store.getState();
    const updates: ShapeUpdate[] = [];
    for (const id of selectedShapes) {
      const node = this.host.findNode(id);
      const shape = shapeById(shapes, id);
      if (!node || !shape) continue;
      // A drag that ends where the store already has the shapes (a pan that began on a locked shape) leaves
      // no undo step that would do nothing.
      if (node.x() === shape.x && node.y() === shape.y) continue;
      updates.push({ id, props: { x: node.x(), y: node.y() } });
    }
    if (updates.length > 0) updateShapes(updates);
  }
}
