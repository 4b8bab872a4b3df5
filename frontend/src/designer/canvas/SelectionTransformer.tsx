// Resize and rotation handles around the selected shapes. The tool scales and turns the nodes while a
// handle is dragged; once per animation frame the steps since the last are folded back into the shapes'
// fields, the node scale reset to 1, and once more when the handle is released.

import type Konva from 'konva';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Transformer } from 'react-konva';
import { useUiStore } from '../uiStore';
import { useDesignStore } from '../designStore';
import { shapeById } from '../shapeIndex';
import { resizeFoldFor } from './renderers';
import { GestureFrames } from './gestureFrames';
import { findShapeNode } from './stageAccess';
import {
  anchorsFor,
  foldTransforms,
  isBoxAllowed,
  ROTATE_ANCHOR_OFFSET,
  ROTATION_SNAP_TOLERANCE,
  ROTATION_SNAPS,
  selectionIsAllLines,
} from './transform';

/** Where the context button goes: right of the selection box and a little below its top, area pixels. */
const CONTEXT_BUTTON_GAP_X = 20;
const CONTEXT_BUTTON_GAP_Y = 25;

function sameNodes(a: readonly Konva.Node[], b: readonly Konva.Node[]): boolean {
  return a.length === b.length && a.every((node, i) => node === b[i]);
}

/**
 * The canvas moves the whole selection itself, from the pointer and with snapping. The tool's own group
 * drag would move the same nodes a second time, and make the tool and every attached node a drag of its
 * own, each firing its events on every pointer move.
 */
function detachGroupDrag(tr: Konva.Transformer, nodes: readonly Konva.Node[]): void {
  const namespace = (tr as unknown as { _getEventNamespace?: () => string })._getEventNamespace?.();
  if (!namespace) return;
  for (const node of nodes) {
    node.off(`dragstart.${namespace}`);
    node.off(`dragmove.${namespace}`);
  }
}

export function SelectionTransformer() {
  const trRef = useRef<Konva.Transformer>(null);
  const selected = useDesignStore((s) => s.selectedShapes);
  // What decides the attached nodes: the number of shapes and the visibility and type of the selected
  // shapes. A move or a resize changes none of it; the tool follows its nodes' changes by itself.
  const nodeKey = useDesignStore(
    (s) =>
      `${s.shapes.length}|` +
      s.selectedShapes
        .map((id) => {
          const shape = shapeById(s.shapes, id);
          return shape ? `${id}:${shape.type}:${shape.visible !== false}` : `${id}:-`;
        })
        .join('|'),
  );
  const scale = useDesignStore((s) => s.canvasScale);
  const [missing, setMissing] = useState(false);

  const allLines = useMemo(() => {
    const { shapes } = useDesignStore.getState();
    return selectionIsAllLines(selected.map((id) => shapeById(shapes, id)).filter((shape) => shape !== undefined));
    // The types of the selected shapes are part of the node key.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the key stands for what the memo reads from the store
  }, [selected, nodeKey]);

  // The bound box function is called by the tool during a gesture; it reads the values of that moment.
  const live = useRef({ scale, allLines });
  live.current = { scale, allLines };

  const placeContextButton = useCallback(() => {
    const tr = trRef.current;
    const ui = useUiStore.getState();
    const nodes = tr?.nodes() ?? [];
    if (!tr || nodes.length === 0) {
      if (ui.isContextButtonVisible) ui.hideContextButton();
      return;
    }
    let left = Infinity;
    let top = Infinity;
    let right = -Infinity;
    for (const node of nodes) {
      const box = node.getClientRect();
      left = Math.min(left, box.x);
      top = Math.min(top, box.y);
      right = Math.max(right, box.x + box.width);
    }
    if (!Number.isFinite(left + top + right)) return;
    const point = { x: right + CONTEXT_BUTTON_GAP_X, y: top + CONTEXT_BUTTON_GAP_Y };
    const shown = ui.contextButtonPosition;
    if (!ui.isContextButtonVisible || shown.x !== point.x || shown.y !== point.y) ui.showContextButton(point);
  }, []);

  // Attaching: the nodes of the selected ids, in selection order.
  useEffect(() => {
    const tr = trRef.current;
    const layer = tr?.getLayer();
    if (!tr || !layer) return;
    const nodes: Konva.Node[] = [];
    let absent = false;
    for (const id of selected) {
      const node = findShapeNode(layer, id);
      if (node) nodes.push(node);
      else absent = true;
    }
    if (!sameNodes(tr.nodes(), nodes)) {
      tr.nodes(nodes);
      detachGroupDrag(tr, nodes);
    }
    if (nodes.length > 0) {
      tr.forceUpdate();
      placeContextButton();
    } else {
      placeContextButton();
    }
    setMissing(absent);
  }, [nodeKey, selected, missing, placeContextButton]);

  // A node made only after the selection changed gets its handles after the next redraw.
  useEffect(() => {
    const layer = trRef.current?.getLayer();
    if (!missing || !layer) return;
    const clear = () => setMissing(false);
    layer.on('draw.selectionMissing', clear);
    return () => {
      layer.off('draw.selectionMissing', clear);
    };
  }, [missing]);

  // The context button follows drags, zooming and every other redraw.
  useEffect(() => {
    const layer = trRef.current?.getLayer();
    if (!layer) return;
    layer.on('draw.contextButton', placeContextButton);
    return () => {
      layer.off('draw.contextButton', placeContextButton);
    };
  }, [placeContextButton]);

  const foldTransform = useCallback(
    (liveStep: boolean) => {
      const tr = trRef.current;
      if (!tr) return;
      // A group being turned is folded when the handle is released.
      if (liveStep && tr.rotation() !== 0) return;
      const nodes = tr.nodes();
      const transforms = nodes.map((node) => ({
        id: node.id(),
        x: node.x(),
        y: node.y(),
        scaleX: node.scaleX(),
        scaleY: node.scaleY(),
        rotation: node.rotation(),
      }));
      const state = useDesignStore.getState();
      const updates = foldTransforms(transforms, state.shapes, resizeFoldFor);
      const folded = new Set(updates.map((update) => update.id));
      for (const node of nodes) if (folded.has(node.id())) node.scale({ x: 1, y: 1 });
      if (updates.length > 0) state.updateShapes(updates);
      placeContextButton();
    },
    [placeContextButton],
  );

  // The tool's steps since the last frame, folded in the next one: a fold is a write to the store, and
  // pointer moves come faster than frames. Whether the fold is a live one is the latest step's.
  const due = useRef<boolean | null>(null);
  const frames = useMemo(
    () =>
      new GestureFrames(
        (callback) => requestAnimationFrame(callback),
        (handle) => cancelAnimationFrame(handle),
        () => {
          const live = due.current;
          due.current = null;
          if (live !== null) foldTransform(live);
        },
      ),
    [foldTransform],
  );
  useEffect(() => () => frames.stop(), [frames]);
  const startFrames = () => frames.start(trRef.current?.nodes().map((node) => node.id()));

  return (
    <Transformer
      ref={trRef}
      enabledAnchors={anchorsFor(allLines)}
      anchorSize={10}
      anchorCornerRadius={5}
      anchorFill="#ffffff"
      anchorStroke="#0096ff"
      anchorStrokeWidth={1}
      borderStroke="#0096ff"
      borderStrokeWidth={1}
      rotateEnabled
      rotateAnchorOffset={ROTATE_ANCHOR_OFFSET}
      rotateLineVisible
      rotateAnchorCursor="grab"
      rotationSnaps={ROTATION_SNAPS}
      rotationSnapTolerance={ROTATION_SNAP_TOLERANCE}
      keepRatio
      shiftBehavior="inverted"
      centeredScaling={false}
      boundBoxFunc={(oldBox, newBox) =>
        isBoxAllowed(newBox, live.current.scale, live.current.allLines) ? newBox : oldBox
      }
      onTransformStart={startFrames}
      onTransform={() => {
        due.current = useDesignStore.getState().selectedShapes.length > 1;
        startFrames();
      }}
      onTransformEnd={() => {
        frames.stop();
        due.current = null;
        foldTransform(false);
      }}
    />
  );
}
