// Support for the tests of the page's stores and of what draws from them: the stores back at their start
// values, a label of known size, and the shapes and history as the page store holds them.

import { useUiStore } from './uiStore';
import { useDesignStore } from './designStore';
import { PIXELS_PER_MM, setLabelParameters } from './labelParameters';
import type { Shape, ShapeProps, ShapeType } from './shapes/types';

/** A 60 x 30 mm label without margin, as the page starts. */
export function resetStores(label: { widthMm?: number; heightMm?: number; marginMm?: number } = {}): void {
  const { widthMm = 60, heightMm = 30, marginMm = 0 } = label;
  setLabelParameters({ labelWidth: widthMm, labelHeight: heightMm, labelMargin: marginMm, pixelsPerMm: PIXELS_PER_MM });
  useDesignStore.getState().loadDesign([]);
  useDesignStore.setState({
    clipboard: [],
    canvasScale: 1,
    canvasSizePixels: { width: widthMm * PIXELS_PER_MM, height: heightMm * PIXELS_PER_MM },
  });
  useUiStore.setState(useUiStore.getInitialState(), true);
}

/** Adds a shape and answers its id; the new shape ends up selected alone. */
export function addShape(type: ShapeType, props: ShapeProps = {}): string {
  useDesignStore.getState().addShape(type, props);
  return useDesignStore.getState().selectedShapes[0];
}

export function selectOnly(...ids: string[]): void {
  const state = useDesignStore.getState();
  state.clearSelection();
  for (const id of ids) useDesignStore.getState().selectShape(id, true);
}

export function shapeOf(id: string): Shape {
  const shape = useDesignStore.getState().shapes.find((s) => s.id === id);
  if (!shape) throw new Error(`no shape ${id}`);
  return shape;
}

export function history() {
  return useDesignStore.getState().history;
}

/** Closes the history's merge window, so the next edit is a step of its own. */
export function separateSteps(): void {
  history().closeMergeWindow();
}
