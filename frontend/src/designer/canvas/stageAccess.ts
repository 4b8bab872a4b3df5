// Reaching the design canvas from outside its component: the stage, a shape's node, and the page store's
// view of a shape as the renderers draw it.

import Konva from 'konva';
import { useDesignStore } from '../designStore';
import { getShapeDefaults } from '../shapes/model';
import type { Shape } from '../shapes/types';

/** The design canvas's stage: the first of the scene graph's stages (the canvas is the only one). */
export function getDesignStage(): Konva.Stage | undefined {
  return Konva.stages[0];
}

/** The one layer of the canvas, which holds the label background, the shapes and the editing aids. */
export function getDesignLayer(stage: Konva.Stage | undefined = getDesignStage()): Konva.Layer | undefined {
  return stage?.getLayers()[0];
}

/** A shape's top node: the child of the layer whose id is the shape's id. */
export function findShapeNode(layer: Konva.Layer | null | undefined, id: string): Konva.Node | undefined {
  if (!layer || !id) return undefined;
  return layer.getChildren().find((child) => child.id() === id);
}

/** The shape as the page store holds it now, laid over its defaults. */
export function currentShape(id: string): Shape | undefined {
  const shape = useDesignStore.getState().shapes.find((s) => s.id === id);
  return shape ? ({ ...getShapeDefaults(shape.type), ...shape } as Shape) : undefined;
}

/** Makes the shape the only selected one, as a double click on it does. */
export function selectAlone(id: string): void {
  const store = useDesignStore.getState();
  store.clearSelection();
  store.selectShape(id);
}
