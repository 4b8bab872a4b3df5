// The in-place text editor: a text area laid over a shape on the page, which the text and the path text
// shapes open on a double click. It reports running changes while typing and one final change.

import type { Shape } from '../types';
import { measureText, type MeasuredTextFields, type TextSize } from './measureText';

/** (text, size or null, live): live for the running updates while typing, false for the final commit. */
export type TextEditChange = (text: string, size: TextSize | null, live: boolean) => void;

/** What the editor needs of the stage: its zoom, position, element and wheel events. */
export interface EditorStage {
  scaleX(): number;
  x(): number;
  y(): number;
  container(): HTMLElement;
  on(event: string, handler: () => void): unknown;
  off(event: string): unknown;
}

/** What the editor needs of the shape's node. */
export interface EditableNode {
  hide(): unknown;
  show(): unknown;
  getStage(): EditorStage | null;
}

export type EditedShape = MeasuredTextFields &
  Pick<Shape, 'x' | 'y' | 'width' | 'height' | 'rotation' | 'fill' | 'text'>;

const WHEEL_EVENT = 'wheel.quorixTextEditor';

/**
 * Opens the editor over the node for the shape; answers the function that commits and closes it (also run
 * by Escape, loss of focus and any wheel over the stage), or null when there is nothing to edit on.
 */
export function editTextInPlace(
  node: EditableNode | null | undefined,
  shape: EditedShape,
  onChange: TextEditChange,
  multiline = true,
  measure: (text: string, shape: MeasuredTextFields) => TextSize = measureText,
): (() => void) | null {
  const stage = node?.getStage();
  if (!node || !stage) return null;
  node.hide();

  const s = stage.scaleX();
  const area = stage.container().getBoundingClientRect();
  const cx = area.left + window.scrollX;
  const cy = area.top + window.scrollY;
  const initialText = shape.text ?? '';

  const textarea = document.createElement('textarea');
  textarea.value = initialText;
  const style = textarea.style;
  style.position = 'absolute';
  style.left = `${cx + (shape.x - shape.width / 2) * s + stage.x()}px`;
  style.top = `${cy + (shape.y - shape.height / 2) * s + stage.y() - 2}px`;
  style.width = `${shape.width * s}px`;
  style.minHeight = `${shape.height * s}px`;
  style.margin = '0';
  style.padding = '0';
  // The page's style sheet gives text areas a white ground with !important; the editor must stay see-through.
  style.setProperty('background', 'transparent', 'important');
  style.border = 'none';
  style.outline = 'none';
  style.resize = 'none';
  style.overflow = 'hidden';
  style.color = shape.fill;
  style.fontFamily = shape.fontFamily ?? '';
  style.fontSize = `${(shape.fontSize ?? 12) * s}px`;
  style.fontWeight = shape.bold ? 'bold' : 'normal';
  style.fontStyle = shape.italic ? 'italic' : 'normal';
  style.textDecoration = [shape.underline ? 'underline' : '', shape.strikethrough ? 'line-through' : '']
    .filter(Boolean)
    .join(' ') || 'none';
  style.letterSpacing = `${(shape.letterSpacing ?? 0) * 3}px`;
  style.lineHeight = String(shape.lineHeight ?? 1);
  style.transform = `rotate(${shape.rotation ?? 0}deg)`;
  style.transformOrigin = 'center center';
  style.zIndex = '1000';
  // A text that the canvas does not wrap is not wrapped while typing either; the area widens instead.
  const wraps = shape.wrap === 'word' || shape.wrap === 'char';
  if (!wraps) {
    textarea.wrap = 'off';
    style.whiteSpace = 'pre';
  }
  document.body.appendChild(textarea);
  textarea.focus();
  textarea.select();

  const running = () => {
    if (textarea.scrollHeight > shape.height * s) {
      textarea.style.height = '5px';
      textarea.style.height = `${textarea.scrollHeight + 10}px`;
    }
    if (!wraps && textarea.scrollWidth > textarea.clientWidth) {
      textarea.style.width = `${textarea.scrollWidth + 10}px`;
    }
    let size: TextSize;
    try {
      size = measure(textarea.value, shape);
    } catch {
      return;
    }
    onChange(textarea.value, size, true);
  };

  let closed = false;
  const commit = () => {
    if (closed) return;
    closed = true;
    if (textarea.value !== initialText) {
      let size: TextSize | null = null;
      try {
        size = measure(textarea.value, shape);
      } catch {
        size = null;
      }
      onChange(textarea.value, size, false);
    }
    textarea.remove();
    stage.off(WHEEL_EVENT);
    node.show();
  };

  textarea.addEventListener('input', running);
  textarea.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      commit();
    } else if (event.key === 'Enter' && !multiline) {
      event.preventDefault();
    }
  });
  textarea.addEventListener('blur', commit);
  stage.on(WHEEL_EVENT, commit);
  running();
  return commit;
}
