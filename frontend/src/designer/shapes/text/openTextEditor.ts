// A double click on a text or a path text: the shape becomes the only selection and the in-place editor
// opens over its node, editing the record as the store holds it at that moment.

import { useDesignStore } from '../../designStore';
import { currentShape, selectAlone } from '../../storeAccess';
import type { Shape } from '../types';
import { editTextInPlace, type EditableNode, type EditedShape, type TextEditChange } from './editTextInPlace';

/** Makes the change handler for an edit that starts from `shape` (see textEdit.ts). */
export type EditHandlerMaker = (getStore: typeof useDesignStore.getState, shape: Shape) => TextEditChange;

export function openTextEditor(
  node: EditableNode | null | undefined,
  id: string,
  makeHandler: EditHandlerMaker,
  multiline: boolean,
): void {
  selectAlone(id);
  const shape = currentShape(id);
  if (!shape) return;
  editTextInPlace(node, shape as EditedShape, makeHandler(useDesignStore.getState, shape), multiline);
}
