// The design canvas: the label with its shapes at the current zoom, rulers, grid, guides, the transformer
// and lock badges in one layer. It turns pointer input into selection, drags with snapping, zoom and
// panning, fits the label into its area and keeps a lone selected text fitted. Its keys (Ctrl+S among
// them) are the editor's keyboard map's, made from the one shortcut table.

import Konva from 'konva';
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { Layer, Stage } from 'react-konva';
import { useUiStore } from '../uiStore';
import { useDesignStore } from '../designStore';
import { shapeById } from '../shapeIndex';
import { getLabelMargin, getLabelSize, getLabelType, onLabelSizeChanged, type RulerUnit } from '../labelParameters';
import { measureTextNode } from '../shapes/text/measureText';
import {
  renderLabelBackground,
  renderLabelBorder,
  renderLockBadges,
  renderMarginGuide,
  renderOutsideShade,
  renderSnapGuides,
} from './decorations';
import { SelectionDrag } from './dragSelection';
import { DragSnapshot } from './dragSnapshot';
import { LayerDrawing } from './layerDrawing';
import { computeCanvasFit, toCanvasPoint, zoomAtPointer, type Size } from './fit';
import { sameButPlaces } from './gestureFrames';
import { BACKGROUND_ID } from '../shapes/contract';
import { renderShape } from './renderers';
import { renderGrid, renderRulers } from './rulerNodes';
import { SelectionTransformer } from './SelectionTransformer';
import { useLayerGeneration, useSelectedRecords, useShapeIds } from './storeHooks';
import { noGuides, type Guides } from './snapping';
import { findShapeNode } from './stageAccess';
import { autoSizeSelectedText, TEXT_FIT_DELAY_MS } from '../shapes/text/textFit';

// A drag begins once the pointer has moved 3 screen pixels with the primary or the middle button.
Konva.dragDistance = 3;
Konva.dragButtons = [0, 1];

export const CANVAS_AREA_BACKGROUND = 'rgb(229, 231, 235)';

export interface CanvasStageProps {
  /** Size of the canvas area, screen pixels. */
  width: number;
  height: number;
}

/** The shape named by a press: walks up from the pressed node; null for the transformer's handles. */
function pressedShapeId(target: Konva.Node, stage: Konva.Stage): string | null | 'transformer' {
  for (let node: Konva.Node | null = target; node && node !== stage; node = node.getParent()) {
    if (node instanceof Konva.Transformer) return 'transformer';
    const id = node.id();
    if (id && id !== BACKGROUND_ID) return id;
  }
  return null;
}

/**
 * Keeps the scene graph from moving a dragged shape's node on its own: the selection's drag places it from
 * the pointer, with snapping, and each move of the scene graph's own would have the transformer measure
 * every selected node once more, only for the drag to put the node back.
 */
function holdInPlace(node: Konva.Node): () => void {
  const at = node.getAbsolutePosition();
  const before = node.dragBoundFunc();
  node.dragBoundFunc(() => at);
  return () => node.dragBoundFunc(before);
}

interface DecorationProps {
  scale: number;
  unit: RulerUnit;
  /** The label's size in the unit comes from the page globals, which change with these two. */
  size: Size;
  version: number;
}

const Rulers = memo(function Rulers({ scale, unit }: DecorationProps) {
  return renderRulers(scale, unit);
});

const Grid = memo(function Grid({ scale, unit }: DecorationProps) {
  return renderGrid(scale, unit);
});

/**
 * The shapes' nodes, two components down from the layer. What changes on every frame of a drag (the snap
 * guides, the lock badges) is drawn by the layer's other children; bringing one of them up to date, React
 * goes over the layer's children, and finishing with a child that has nothing to do over that child's
 * own children. With the thousands of shape nodes straight under the layer, or straight under this
 * component, each frame went over all of them; under the one list below it, over that one.
 */
const ShapeNodes = memo(function ShapeNodes({ ids }: { ids: readonly string[] }) {
  return <ShapeList ids={ids} />;
});

function ShapeList({ ids }: { ids: readonly string[] }) {
  return ids.map((id) => renderShape({ id }));
}

type SetGuides = (guides: Guides) => void;

/**
 * The snap guides, drawn by a component of their own: the guides change on many frames of a drag, and
 * drawing the whole canvas again for them would go over its hundreds of shape nodes each time.
 */
function SnapGuides({ publish, size, scale }: { publish: RefObject<SetGuides | null>; size: Size; scale: number }) {
  const [guides, setGuides] = useState<Guides>(noGuides);
  useLayoutEffect(() => {
    publish.current = setGuides;
    return () => {
      publish.current = null;
    };
  }, [publish]);
  return renderSnapGuides(guides, size, scale);
}

function LockBadges() {
  const selectedRecords = useSelectedRecords();
  const selectedShapes = useDesignStore((s) => s.selectedShapes);
  const canvasScale = useDesignStore((s) => s.canvasScale);
  return renderLockBadges(selectedRecords, selectedShapes, canvasScale);
}

/**
 * Keeps a lone selected text's box fitted to its text, 10 ms after every change of the design or the
 * selection (the timer is not cancelled by later changes).
 */
function TextAutoSize({ stage }: { stage: RefObject<Konva.Stage | null> }) {
  const shapes = useDesignStore((s) => s.shapes);
  const selectedShapes = useDesignStore((s) => s.selectedShapes);
  useEffect(() => {
    if (selectedShapes.length !== 1) return;
    const shape = shapeById(shapes, selectedShapes[0]);
    if (!shape || shape.type !== 'text') return;
    window.setTimeout(
      () =>
        autoSizeSelectedText(useDesignStore, (id) => {
          const node = findShapeNode(stage.current?.getLayers()[0], id);
          return node instanceof Konva.Text ? measureTextNode(node) : null;
        }),
      TEXT_FIT_DELAY_MS,
    );
  }, [shapes, selectedShapes, stage]);
  return null;
}

export function CanvasStage({ width, height }: CanvasStageProps) {
  const stageRef = useRef<Konva.Stage>(null);
  // The canvas itself follows the list of ids, not the records: a move re-renders the moved shapes only.
  const shapeIds = useShapeIds();
  const layerGeneration = useLayerGeneration(shapeIds);
  const canvasScale = useDesignStore((s) => s.canvasScale);
  const canvasSizePixels = useDesignStore((s) => s.canvasSizePixels);
  const isGridVisible = useUiStore((s) => s.isGridVisible);
  const isRulerVisible = useUiStore((s) => s.isRulerVisible);
  const rulerUnit = useUiStore((s) => s.rulerUnit);
  const setGuides = useRef<SetGuides | null>(null);
  // The label's type and margin live in the page globals; a label change re-renders through this.
  const [labelVersion, setLabelVersion] = useState(0);

  const fitCanvasToArea = useCallback(() => {
    const stage = stageRef.current;
    const store = useDesignStore.getState();
    const label = getLabelSize('px');
    store.setCanvasSizePixels({ width: label.width, height: label.height });
    const fit = computeCanvasFit({ width, height }, label);
    if (fit.scale !== store.canvasScale) store.setCanvasScale(fit.scale);
    stage?.position(fit.position);
  }, [width, height]);

  useLayoutEffect(() => {
    fitCanvasToArea();
  }, [fitCanvasToArea]);

  useEffect(
    () =>
      onLabelSizeChanged(() => {
        fitCanvasToArea();
        setLabelVersion((v) => v + 1);
      }),
    [fitCanvasToArea],
  );

  // A change draws the layer again only where it touched it; the hit graph follows before the next hit test.
  useLayoutEffect(() => {
    const layer = stageRef.current?.getLayers()[0];
    if (!layer) return;
    const drawing = LayerDrawing.track(layer);
    return () => drawing.release();
  }, [layerGeneration]);

  // The still parts of the layer are drawn from pictures while the selection is dragged.
  const snapshot = useMemo(() => new DragSnapshot(), []);
  const moving = useRef<ReadonlySet<string>>(new Set());
  const stillChanges = useRef(0);
  useEffect(() => {
    const bump = () => {
      stillChanges.current += 1;
    };
    const offDesign = useDesignStore.subscribe((next, prev) => {
      if (moving.current.size > 0 && !sameButPlaces(prev.shapes, next.shapes, moving.current)) bump();
    });
    // Only the switches that change the still decoration; the context button moves with every frame.
    const offUi = useUiStore.subscribe((next, prev) => {
      if (next.isGridVisible !== prev.isGridVisible || next.isRulerVisible !== prev.isRulerVisible || next.rulerUnit !== prev.rulerUnit) bump();
    });
    const offLabel = onLabelSizeChanged(bump);
    document.fonts?.addEventListener('loadingdone', bump);
    return () => {
      offDesign();
      offUi();
      offLabel();
      document.fonts?.removeEventListener('loadingdone', bump);
      snapshot.end();
    };
  }, [snapshot]);

  const drag = useMemo(
    () =>
      new SelectionDrag({
        store: useDesignStore,
        findNode: (id) => findShapeNode(stageRef.current?.getLayers()[0], id),
        pointer: () => {
          const stage = stageRef.current;
          const p = stage?.getPointerPosition();
          if (!stage || !p) return null;
          return toCanvasPoint({ scale: stage.scaleX(), position: stage.position() }, p);
        },
        label: () => {
          const size = useDesignStore.getState().canvasSizePixels;
          return { labelWidth: size.width, labelHeight: size.height, margin: getLabelMargin('px') };
        },
        setGuides: (guides) => setGuides.current?.(guides),
        setCursor: (cursor) => {
          const container = stageRef.current?.container();
          if (container) container.style.cursor = cursor;
        },
        requestFrame: (callback) => requestAnimationFrame(callback),
        cancelFrame: (handle) => cancelAnimationFrame(handle),
        batch: (changes) => {
          const batch = (Konva.Node as unknown as { _updateBatch?: (fn: () => void) => void })._updateBatch;
          if (batch) batch.call(Konva.Node, changes);
          else changes();
        },
      }),
    [],
  );

  // The node whose drag is under way (the pressed shape, or the stage when panning); drag events of any
  // other node are not the user's gesture.
  const dragged = useRef<Konva.Node | null>(null);

  // Lets the scene graph move the dragged node again, once its drag ends.
  const held = useRef<(() => void) | null>(null);

  // Where the last press went down, in canvas coordinates; a drag of the selection counts from there.
  const pressedAt = useRef<{ x: number; y: number } | null>(null);

  const onPointerDown = (event: Konva.KonvaEventObject<MouseEvent | TouchEvent>) => {
    const stage = stageRef.current;
    const pointer = stage?.getPointerPosition();
    if (!stage || !pointer) return;
    pressedAt.current = toCanvasPoint({ scale: stage.scaleX(), position: stage.position() }, pointer);
    // A drag that never ended (its node went away under it) does not hold the next one up.
    if (!Konva.isDragging()) {
      dragged.current = null;
      held.current?.();
      held.current = null;
    }
    const pressed = pressedShapeId(event.target, stage);
    if (pressed === 'transformer') return;
    const store = useDesignStore.getState();
    if (pressed) {
      useUiStore.getState().setSelectionSource('canvas');
      store.selectShape(pressed, 'shiftKey' in event.evt && event.evt.shiftKey);
    } else {
      store.clearSelection();
    }
  };

  const onWheel = (event: Konva.KonvaEventObject<WheelEvent>) => {
    event.evt.preventDefault();
    const stage = stageRef.current;
    const pointer = stage?.getPointerPosition();
    if (!stage || !pointer) return;
    const view = zoomAtPointer({ scale: useDesignStore.getState().canvasScale, position: stage.position() }, pointer, event.evt.deltaY);
    stage.position(view.position);
    useDesignStore.getState().setCanvasScale(view.scale);
  };

  const onDragStart = (event: Konva.KonvaEventObject<DragEvent>) => {
    const stage = stageRef.current;
    const target = event.target;
    if (dragged.current) return;
    // A shape that is not selected is not moved: a Shift press that took it out of the selection must not
    // leave its node dragged away from where the design has it.
    if (stage && target !== stage && target.id() && !useDesignStore.getState().selectedShapes.includes(target.id())) {
      target.stopDrag();
      return;
    }
    dragged.current = target;
    drag.start(pressedAt.current);
    const layer = stage?.getLayers()[0];
    if (drag.active && layer && target !== stage) {
      held.current = holdInPlace(target);
      const { selectedShapes } = useDesignStore.getState();
      moving.current = new Set(selectedShapes.filter((id) => findShapeNode(layer, id)));
      snapshot.begin(layer, moving.current, () => stillChanges.current);
    }
  };

  const onDragMove = (event: Konva.KonvaEventObject<DragEvent>) => {
    if (event.target === dragged.current) drag.move();
  };

  const onDragEnd = (event: Konva.KonvaEventObject<DragEvent>) => {
    if (event.target !== dragged.current) return;
    dragged.current = null;
    held.current?.();
    held.current = null;
    drag.end();
    snapshot.end();
    moving.current = new Set();
  };

  const onContextMenu = (event: Konva.KonvaEventObject<PointerEvent>) => {
    event.evt.preventDefault();
    useUiStore.getState().openContextMenu({ x: event.evt.clientX, y: event.evt.clientY });
  };

  const labelType = getLabelType();
  const margin = getLabelMargin('px');
  const size = canvasSizePixels;

  return (
    <div
      className="canvas-stage-area"
      style={{ width, height, overflow: 'hidden', background: CANVAS_AREA_BACKGROUND, position: 'relative' }}
    >
      <Stage
        ref={stageRef}
        width={Math.max(1, width)}
        height={Math.max(1, height)}
        scaleX={canvasScale}
        scaleY={canvasScale}
        draggable
        onMouseDown={onPointerDown}
        onTouchStart={onPointerDown}
        onWheel={onWheel}
        onDragStart={onDragStart}
        onDragMove={onDragMove}
        onDragEnd={onDragEnd}
        onContextMenu={onContextMenu}
      >
        <Layer key={layerGeneration}>
          {renderLabelBackground(labelType, size)}
          {isGridVisible && <Grid scale={canvasScale} unit={rulerUnit} size={size} version={labelVersion} />}
          <ShapeNodes ids={shapeIds} />
          {renderOutsideShade(labelType, size)}
          {/* Outside the label, over the shade, so that they read as clearly as ever. */}
          {isRulerVisible && <Rulers scale={canvasScale} unit={rulerUnit} size={size} version={labelVersion} />}
          {renderMarginGuide(labelType, size, margin, canvasScale)}
          {renderLabelBorder(labelType, size, canvasScale)}
          <SnapGuides publish={setGuides} size={size} scale={canvasScale} />
          <SelectionTransformer />
          <LockBadges />
        </Layer>
      </Stage>
      <TextAutoSize stage={stageRef} />
    </div>
  );
}
