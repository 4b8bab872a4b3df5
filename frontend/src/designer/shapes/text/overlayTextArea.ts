// The text area that the in-place editors (a text's, a table cell's) lay over the canvas: placed on the page
// from label coordinates, see-through and bare but for the font, so that the text seems to be typed on the
// label itself.

/** What the editors need of the stage: its zoom, position, element and wheel events. */
export interface EditorStage {
  scaleX(): number;
  x(): number;
  y(): number;
  container(): HTMLElement;
  /** The handler gets the scene graph's event, whose `evt` is the page's. */
  on(event: string, handler: (event?: { evt?: Event }) => void): unknown;
  off(event: string): unknown;
}

/** The page position of label coordinates at the stage's zoom and pan as they are now. */
export interface StagePagePlace {
  scale: number;
  left(x: number): number;
  top(y: number): number;
}

export function stagePagePlace(stage: EditorStage): StagePagePlace {
  const scale = stage.scaleX();
  const area = stage.container().getBoundingClientRect();
  const cx = area.left + window.scrollX;
  const cy = area.top + window.scrollY;
  return {
    scale,
    left: (x) => cx + x * scale + stage.x(),
    top: (y) => cy + y * scale + stage.y(),
  };
}

export interface OverlayFont {
  color: string;
  fontFamily: string;
  /** In label units; the area shows it at the stage's zoom. */
  fontSize: number;
  bold: boolean;
  italic: boolean;
  /** A CSS text-decoration value. */
  textDecoration: string;
  lineHeight: number;
}

/** A text area holding `value` in the font at the zoom `scale`; the caller places it and adds it to the page. */
export function createOverlayTextArea(value: string, scale: number, font: OverlayFont): HTMLTextAreaElement {
  const textarea = document.createElement('textarea');
  textarea.value = value;
  const css = textarea.style;
  css.position = 'absolute';
  css.margin = '0';
  css.padding = '0';
  // The page's style sheet gives text areas a white ground with !important; the editor must stay see-through.
  css.setProperty('background', 'transparent', 'important');
  css.border = 'none';
  css.outline = 'none';
  css.resize = 'none';
  css.overflow = 'hidden';
  css.color = font.color;
  css.fontFamily = font.fontFamily;
  css.fontSize = `${font.fontSize * scale}px`;
  css.fontWeight = font.bold ? 'bold' : 'normal';
  css.fontStyle = font.italic ? 'italic' : 'normal';
  css.textDecoration = font.textDecoration;
  css.lineHeight = String(font.lineHeight);
  css.zIndex = '1000';
  return textarea;
}

/** Keys with Control or Command that a text area uses for its own editing. */
const FIELD_EDITING_KEYS: ReadonlySet<string> = new Set([
  'a', 'c', 'v', 'x', 'z', 'y',
  'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'Backspace', 'Delete', 'Insert',
  'Control', 'Meta', 'Shift', 'Alt',
]);

/**
 * Whether a key pressed in an in-place editor is one of the program's shortcuts (Ctrl+S, the menu's keys):
 * the edit ends and is committed before the shortcut acts on the design.
 */
export function endsEditing(event: KeyboardEvent): boolean {
  if (!event.ctrlKey && !event.metaKey) return false;
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  return !FIELD_EDITING_KEYS.has(key);
}
