// Reaching the page's design store from outside a component: its view of a shape as the renderers draw
// it, and the selection a double click on a shape makes.

import { useDesignStore } from './designStore';
import { getShapeDefaults } from './shapes/model';
import type { Shape } from './shapes/types';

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
