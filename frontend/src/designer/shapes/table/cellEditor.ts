// The in-place editor of one table cell: a text area laid over the cell's text box. Enter,
// Escape, loss of focus and a shortcut key end it; cell texts get no line breaks from it. Tab and Shift+Tab
// end it and move on to the next or the previous cell.

import { catchLateKeys, editEndedAt, fieldText, notePresses } from '../../../kit/lateKeys';
import { createOverlayTextArea, endsEditing, openEditorLayer, type EditorStage } from '../text/overlayTextArea';
import type { Shape } from '../types';
import { cellStyle, cellTextBox, tableLayout, type TableFields } from './tableLayout';

export type EditedTable = TableFields & Pick<Shape, 'x' | 'y'>;

export interface CellEditorHooks {
  /** The editor is open: the cell's text is no longer drawn. */
  opened(): void;
  /** The text when editing ended; called once. */
  committed(text: string): void;
  /** Tab (1) or Shift+Tab (−1) ended the edit: after the commit, the editor is to move on by that step. */
  moved?(step: 1 | -1): void;
  /** Keys typed before a click or wheel ended the edit came after it: the cell's text with them. */
  amended?(text: string): void;
}

const WHEEL_EVENT = 'wheel.quorixCellEditor';

/** Tab and Shift+Tab; the web engine here names the key of Shift+Tab "Unidentified", by its code alone Tab. */
const isTab = (event: KeyboardEvent) => event.key === 'Tab' || (event.key === 'Unidentified' && event.code === 'Tab');
const CELL_LINE_HEIGHT = 1.2;

/**
 * Opens the editor over cell (row, col) of the table on the stage; answers the function that ends it, or
 * null when there is no stage to edit on.
 */
export function openCellEditor(
  stage: EditorStage | null | undefined,
  table: EditedTable,
  row: number,
  col: number,
  hooks: CellEditorHooks,
): ((endedAt?: number) => void) | null {
  if (!stage) return null;
  const layout = tableLayout(table);
  if (row < 0 || col < 0 || row >= layout.rows || col >= layout.cols) return null;
  const style = cellStyle(table, row, col);
  const box = cellTextBox(layout, row, col);
  const place = openEditorLayer(stage);
  const s = place.scale;
  // The table's rotation is not applied: the area lies over the cell of the upright table.
  const tx = table.x - layout.width / 2;
  const ty = table.y - layout.height / 2;

  const textarea = createOverlayTextArea(style.text, s, {
    color: style.color,
    fontFamily: style.fontFamily,
    fontSize: style.fontSize,
    bold: style.bold,
    italic: style.italic,
    textDecoration: style.underline ? 'underline' : 'none',
    lineHeight: CELL_LINE_HEIGHT,
  });
  const css = textarea.style;
  css.left = `${place.left(tx + box.x)}px`;
  css.top = `${place.top(ty + box.y)}px`;
  css.width = `${box.width * s}px`;
  css.height = `${box.height * s}px`;
  css.textAlign = style.horizontalAlign;
  place.show(textarea);
  hooks.opened();
  textarea.focus({ preventScroll: true });
  textarea.select();

  let closed = false;
  /** Commits and closes; `endedAt` as in the text's editor, for the keys that may still be on their way. */
  const commit = (endedAt?: number) => {
    if (closed) return;
    closed = true;
    const text = textarea.value;
    place.remove();
    stage.off(WHEEL_EVENT);
    hooks.committed(text);
    const { amended } = hooks;
    if (endedAt !== undefined && amended) catchLateKeys(fieldText(textarea, false), endedAt, amended);
  };
  textarea.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === 'Escape') {
      event.preventDefault();
      commit();
    } else if (isTab(event)) {
      // Not the page's focus order: the next field would be some panel's, far from the table.
      event.preventDefault();
      commit();
      hooks.moved?.(event.shiftKey ? -1 : 1);
    } else if (endsEditing(event)) {
      commit();
    }
  });
  notePresses();
  textarea.addEventListener('blur', () => commit(editEndedAt()));
  // A zoom would leave the area away from its cell.
  stage.on(WHEEL_EVENT, (event) => commit(event?.evt?.timeStamp ?? performance.now()));
  return commit;
}
