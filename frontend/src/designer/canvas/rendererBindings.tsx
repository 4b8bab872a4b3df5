// The renderers that act on the page's stores get what they need here, as props. This module is the one
// place a renderer's store state is read: the shapes draw from what the canvas hands them and never
// reach up to it, and a renderer can be drawn with any stores, or none, that answer the same.

import { useDesignStore } from '../designStore';
import { PathTextShape } from '../shapes/path-text/PathTextShape';
import type { ShapeRendererProps } from '../shapes/contract';
import { TableShape, type TableStores } from '../shapes/table/TableShape';
import { fitTextWhoseFontArrived } from '../shapes/text/textFit';
import { TextShape } from '../shapes/text/TextShape';
import { currentShape } from '../storeAccess';
import { useCanvasScale, useIsSelected } from './storeHooks';
import { useUiStore } from '../uiStore';

const fitToArrivedFont = (id: string) => fitTextWhoseFontArrived(useDesignStore, id);

export function BoundTextShape(props: ShapeRendererProps<'text'>) {
  return <TextShape {...props} fitToArrivedFont={fitToArrivedFont} />;
}

export function BoundPathTextShape(props: ShapeRendererProps<'path-text'>) {
  // Hooks of their own: one subscription serves every path text, and a drag's frames tell none of them.
  const selected = useIsSelected(props.shapeProps.id);
  const scale = useCanvasScale();
  return <PathTextShape {...props} selected={selected} scale={scale} />;
}

const tableStores: TableStores = {
  current: currentShape,
  updateShapes: (updates, mode) => useDesignStore.getState().updateShapes(updates, mode),
  cellEditorOpened: (cell) => {
    const ui = useUiStore.getState();
    ui.setSelectedTableCell(cell);
    ui.setEditingTableCell(cell);
  },
  cellEditorClosed: () => useUiStore.getState().setEditingTableCell(null),
};

export function BoundTableShape(props: ShapeRendererProps<'table'>) {
  return <TableShape {...props} stores={tableStores} />;
}
