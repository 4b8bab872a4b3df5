import type Konva from 'konva';
import { getDummyContext } from 'konva/lib/shapes/Text';
import { createContext, useContext, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { trackAssetLoad } from './assetLoads';

/** Makes a change of `node` that no attribute of it shows, and draws it. */
export type NodeRedraw = (node: Konva.Node, change: () => void) => void;

/**
 * How a text laid out anew is drawn. The canvas hands its layer's drawing, which takes the change as the
 * node's own; a renderer outside it draws its whole layer.
 */
export const NodeRedrawContext = createContext<NodeRedraw>((node, change) => {
  change();
  node.getLayer()?.batchDraw();
});

/** A CSS font text for the canvas: style, size in pixels and the family quoted. */
export function canvasFont(fontStyle: string, fontSize: number, fontFamily: string): string {
  const family = String(fontFamily ?? '').replace(/["\\]/g, '');
  return `${fontStyle} ${Math.max(1, Number(fontSize) || 12)}px "${family}"`;
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** Lays a text node's lines out anew with the fonts now available, and redraws its layer. */
function relayout(node: Konva.Shape | null, redrawChanged: NodeRedraw): void {
  if (!node) return;
  try {
    // The scene graph measures on one shared context; while its font text stays the same, the engine
    // keeps the font it resolved before the face arrived. A different text makes it resolve again.
    getDummyContext().font = '1px sans-serif';
  } catch {
    // No canvas to measure on: nothing was laid out with it either.
  }
  redrawChanged(node, () => node.fire('fontFamilyChange', { oldVal: '', newVal: node.getAttr('fontFamily') }));
}

/**
 * Calls `onArrived` once `font` has arrived, and again two frames later, when the engine has taken it up
 * (it may report a face as available before it is). The font is always asked for; the load counts as
 * pending for pictures of the label until then.
 */
export function useFontArrival(font: string, onArrived: () => void): void {
  const arrived = useRef(onArrived);
  arrived.current = onArrived;
  useLayoutEffect(() => {
    const fonts = typeof document === 'undefined' ? undefined : document.fonts;
    if (!fonts) return;
    let alive = true;
    const refresh = () => {
      if (alive) arrived.current();
    };
    let loading: Promise<unknown>;
    try {
      loading = fonts.load(font);
    } catch {
      return;
    }
    void trackAssetLoad(
      loading
        .then(refresh)
        .then(nextFrame)
        .then(nextFrame)
        .then(refresh),
    );
    return () => {
      alive = false;
    };
  }, [font]);
}

/** A counter that moves on each time `font` arrives, for work to be done anew with it. */
export function useFontArrivals(font: string): number {
  const [arrivals, setArrivals] = useState(0);
  useFontArrival(font, () => setArrivals((n) => n + 1));
  return arrivals;
}

/**
 * Text drawn on a canvas before its web font has arrived stays in the fallback font: once it is there the
 * node's text is laid out anew and redrawn.
 */
export function useCanvasFont(node: RefObject<Konva.Shape | null>, font: string): void {
  const redrawChanged = useContext(NodeRedrawContext);
  useFontArrival(font, () => relayout(node.current, redrawChanged));
}
