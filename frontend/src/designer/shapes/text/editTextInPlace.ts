// The in-place text editor: a text area laid over a shape on the page, which the text and the path text
// shapes open on a double click. It reports running changes while typing and one final change.

import { afterTypingPause, animationFrames, atNextFrame, TYPING_PAUSE_MS, type FrameScheduler } from '../../drawing/nextFrame';
import type { Shape } from '../types';
import { catchLateKeys, editEndedAt, fieldText, notePresses } from '../../../kit/lateKeys';
import { measureText, type MeasuredTextFields, type TextSize } from './measureText';
import { createOverlayTextArea, endsEditing, openEditorLayer, type EditorStage } from './overlayTextArea';

export type { EditorStage } from './overlayTextArea';

/** (text, size or null, live): live for the running updates while typing, false for the final commit. */
export type TextEditChange = (text: string, size: TextSize | null, live: boolean) => void;

/** What the editor needs of the shape's node. */
export interface EditableNode {
  hide(): unknown;
  show(): unknown;
  getStage(): EditorStage | null;
}

export type EditedShape = MeasuredTextFields &
  Pick<Shape, 'x' | 'y' | 'width' | 'height' | 'rotation' | 'fill' | 'text'>;

const WHEEL_EVENT = 'wheel.quorixTextEditor';

export interface TextEditorOptions {
  measure?: (text: string, shape: MeasuredTextFields) => TextSize;
  /** The frames at which the text area grows and the running update is made. */
  frames?: FrameScheduler;
  /** How long typing rests before the running update. */
  pauseMs?: number;
}

/**
 * Opens the editor over the node for the shape; answers the function that commits and closes it (also run
 * by Escape, loss of focus, any wheel over the stage and a shortcut key), or null when there is nothing to
 * edit on. A key only changes the text area, which grows at the next frame; measuring the text and the
 * running update, which redraws the canvas, follow when typing pauses. So keys cost next to nothing however
 * large the design, and whatever ends the edit commits what the text area holds at that moment.
 */
export function editTextInPlace(
  node: EditableNode | null | undefined,
  shape: EditedShape,
  onChange: TextEditChange,
  multiline = true,
  { measure = measureText, frames = animationFrames, pauseMs = TYPING_PAUSE_MS }: TextEditorOptions = {},
): ((endedAt?: number) => void) | null {
  const stage = node?.getStage();
  if (!node || !stage) return null;
  node.hide();

  const place = openEditorLayer(stage);
  const s = place.scale;
  const initialText = shape.text ?? '';

  const textarea = createOverlayTextArea(initialText, s, {
    color: shape.fill,
    fontFamily: shape.fontFamily ?? '',
    fontSize: shape.fontSize ?? 12,
    bold: Boolean(shape.bold),
    italic: Boolean(shape.italic),
    textDecoration:
      [shape.underline ? 'underline' : '', shape.strikethrough ? 'line-through' : ''].filter(Boolean).join(' ') || 'none',
    lineHeight: shape.lineHeight ?? 1,
  });
  const style = textarea.style;
  const left = place.left(shape.x - shape.width / 2);
  const top = place.top(shape.y - shape.height / 2) - 2;
  style.left = `${left}px`;
  style.top = `${top}px`;
  style.width = `${shape.width * s}px`;
  style.minHeight = `${shape.height * s}px`;
  // The area grows with its text up to the canvas area's edges, never past them: beyond, it scrolls its
  // own text to keep the caret in sight.
  const room = place.room(left, top);
  style.maxWidth = `${Math.max(shape.width * s, room.width)}px`;
  style.maxHeight = `${Math.max(shape.height * s, room.height)}px`;
  style.letterSpacing = `${(shape.letterSpacing ?? 0) * 3}px`;
  style.transform = `rotate(${shape.rotation ?? 0}deg)`;
  style.transformOrigin = 'center center';
  // A text that the canvas does not wrap is not wrapped while typing either; the area widens instead.
  const wraps = shape.wrap === 'word' || shape.wrap === 'char';
  if (!wraps) {
    textarea.wrap = 'off';
    style.whiteSpace = 'pre';
  }
  place.show(textarea);
  // Nothing scrolls to it: the canvas area shows it where it lies.
  textarea.focus({ preventScroll: true });
  textarea.select();

  const growArea = () => {
    if (textarea.scrollHeight > shape.height * s) {
      textarea.style.height = '5px';
      textarea.style.height = `${textarea.scrollHeight + 10}px`;
    }
    if (!wraps && textarea.scrollWidth > textarea.clientWidth) {
      textarea.style.width = `${textarea.scrollWidth + 10}px`;
    }
  };
  const runningUpdate = () => {
    let size: TextSize;
    try {
      size = measure(textarea.value, shape);
    } catch {
      return;
    }
    onChange(textarea.value, size, true);
  };
  const growing = atNextFrame(growArea, frames);
  const running = afterTypingPause(runningUpdate, { frames, pauseMs });

  const commitText = (text: string) => {
    let size: TextSize | null = null;
    try {
      size = measure(text, shape);
    } catch {
      size = null;
    }
    onChange(text, size, false);
  };

  let closed = false;
  /**
   * Commits and closes. `endedAt`, the moment a press, a wheel or a loss of focus ended the edit, is given
   * when keys typed before it may still be on their way: they are added to the text when they come.
   */
  const commit = (endedAt?: number) => {
    if (closed) return;
    closed = true;
    growing.cancel();
    running.cancel();
    if (textarea.value !== initialText) commitText(textarea.value);
    if (endedAt !== undefined) catchLateKeys(fieldText(textarea, multiline), endedAt, commitText);
    place.remove();
    stage.off(WHEEL_EVENT);
    node.show();
  };

  textarea.addEventListener('input', () => {
    growing.schedule();
    running.schedule();
  });
  textarea.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      commit();
    } else if (event.key === 'Enter' && !multiline) {
      event.preventDefault();
    } else if (endsEditing(event)) {
      // Committed before the key goes on, so that what it does (a save, closing the window) has the text.
      commit();
    }
  });
  notePresses();
  textarea.addEventListener('blur', () => commit(editEndedAt()));
  stage.on(WHEEL_EVENT, (event) => commit(event?.evt?.timeStamp ?? performance.now()));
  growArea();
  runningUpdate();
  return commit;
}
