import type { RecordMode } from '../../history';
import type { Shape, ShapeChanges } from '../types';

interface Updater {
  updateShapes(updates: readonly { id: string; props: ShapeChanges }[], mode?: RecordMode): void;
}

/**
 * Stores an edited cell text as one undo step: a deep copy of the grid with the text in the cell, when
 * that cell exists. An edit that changed nothing leaves no step that would undo nothing.
 */
export function commitCellText(store: Updater, table: Pick<Shape, 'id' | 'cells'>, row: number, col: number, text: string): void {
  const cells = structuredClone(Array.isArray(table.cells) ? table.cells : []);
  const cell = cells[row]?.[col];
  if (!cell || cell.text === text) return;
  cell.text = text;
  store.updateShapes([{ id: table.id, props: { cells } }], 'record');
}
