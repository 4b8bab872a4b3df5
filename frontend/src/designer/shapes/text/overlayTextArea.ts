// The text area that the in-place editors (a text's, a table cell's) lay over the canvas: placed over the
// canvas area from label coordinates, see-through and bare but for the font, so that the text seems to be
// typed on the label itself.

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

/**
 * The place of an in-place editor: a layer laid over the canvas area, of its size, that clips what lies
 * outside it. An editor on the page itself made the page wider than the window when its text grew past
 * the canvas (a long path text), and giving it the focus or typing at its end scrolled the whole window
 * sideways, sidebar and title with it, with a scroll bar until the edit ended.
 */
export interface EditorLayer {
  scale: number;
  /** Label coordinates in the layer at the stage's zoom and pan as they are now. */
  left(x: number): number;
  top(y: number): number;
  /** The widest and the tallest a text area whose corner lies at (left, top) may be and stay in the layer. */
  room(left: number, top: number): { width: number; height: number };
  /** Puts the text area in the layer. */
  show(textarea: HTMLTextAreaElement): void;
  /** Takes the layer and its text area off the page. */
  remove(): void;
}

export function openEditorLayer(stage: EditorStage): EditorLayer {
  const container = stage.container();
  const host = container.parentElement ?? container;
  const layer = document.createElement('div');
  layer.dataset.canvasEditorLayer = '';
  Object.assign(layer.style, { position: 'absolute', left: '0', top: '0', width: '100%', height: '100%', overflow: 'hidden', pointerEvents: 'none', zIndex: '1000' });
  // A layer that clips is still scrolled to show a caret outside it; it is held where it lies.
  layer.addEventListener('scroll', () => {
    layer.scrollLeft = 0;
    layer.scrollTop = 0;
  });
  host.appendChild(layer);
  const scale = stage.scaleX();
  const area = container.getBoundingClientRect();
  const own = layer.getBoundingClientRect();
  const dx = area.left - own.left;
  const dy = area.top - own.top;
  return {
    scale,
    left: (x) => dx + x * scale + stage.x(),
    top: (y) => dy + y * scale + stage.y(),
    room: (left, top) => ({ width: Math.max(0, layer.clientWidth - left), height: Math.max(0, layer.clientHeight - top) }),
    show(textarea) {
      textarea.style.pointerEvents = 'auto';
      layer.appendChild(textarea);
    },
    remove: () => layer.remove(),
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
