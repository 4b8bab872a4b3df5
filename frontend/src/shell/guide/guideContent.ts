// What the user guide says: its questions and answers, and the shortcuts in the order they are listed.

export interface FaqCard {
  question: string;
  answer: string;
  /** Background, question colour and answer colour. */
  colors: { background: string; question: string; answer: string };
}

export const FAQ_CARDS: readonly FaqCard[] = [
  {
    question: 'How do I add shapes to my design?',
    answer:
      'Use the left sidebar to select different shape tools (text, rectangle, circle, etc.), then click and drag on the canvas to create your shape.',
    colors: { background: '#eff6ff', question: 'rgb(30, 58, 138)', answer: 'rgb(30, 64, 175)' },
  },
  {
    question: 'How do I resize objects?',
    answer: 'Select an object and drag the corner handles to resize. Hold Shift while dragging to maintain proportions.',
    colors: { background: '#f0fdf4', question: 'rgb(20, 83, 45)', answer: 'rgb(22, 101, 52)' },
  },
  {
    question: 'How do I change object properties?',
    answer: 'Select an object and use the Properties panel on the right to modify colors, fonts, sizes, and other attributes.',
    colors: { background: '#fefce8', question: 'rgb(113, 63, 18)', answer: 'rgb(133, 77, 14)' },
  },
  {
    question: 'How do I export my design?',
    answer: 'Click the Export button in the header or use File menu to save as PNG or PDF with different DPI settings.',
    colors: { background: '#faf5ff', question: 'rgb(88, 28, 135)', answer: 'rgb(107, 33, 168)' },
  },
  {
    question: 'How do I print my labels?',
    answer:
      'Click the Print button in the header, connect your WebUSB printer, and configure print settings like DPI and protocol.',
    colors: { background: '#fef2f2', question: 'rgb(127, 29, 29)', answer: 'rgb(153, 27, 27)' },
  },
];

export interface Shortcut {
  keys: string;
  description: string;
}

/** "[MOUSE]" in a key text stands for the mouse-pointer icon. */
export const MOUSE_MARK = '[MOUSE]';

export const SHORTCUTS: readonly Shortcut[] = [
  { keys: '[MOUSE] Scroll', description: 'Zoom in/out canvas' },
  { keys: '[MOUSE] Drag', description: 'Pan canvas / Move objects' },
  { keys: '[MOUSE] Click', description: 'Select an object' },
  { keys: 'Shift + [MOUSE] Click', description: 'Select multiple objects' },
  { keys: 'Delete / Backspace', description: 'Delete selected objects' },
  { keys: 'Escape', description: 'Clear selection' },
  { keys: 'Ctrl + A', description: 'Select all objects' },
  { keys: 'Ctrl + X', description: 'Cut selected objects' },
  { keys: 'Ctrl + C', description: 'Copy selected objects' },
  { keys: 'Ctrl + V', description: 'Paste objects' },
  { keys: 'Ctrl + [', description: 'Send backward' },
  { keys: 'Ctrl + ]', description: 'Bring forward' },
  { keys: 'Alt + Ctrl + [', description: 'Send to back' },
  { keys: 'Alt + Ctrl + ]', description: 'Bring to front' },
  { keys: 'Arrow keys', description: 'Move objects (1px)' },
  { keys: 'Shift + Arrow keys', description: 'Move objects faster (10px)' },
  { keys: 'Ctrl + Z', description: 'Undo last action' },
  { keys: 'Ctrl + Y', description: 'Redo last action' },
  { keys: 'Ctrl + /', description: 'Open this help dialog' },
];

export type KeyPart = { kind: 'text'; text: string } | { kind: 'mouse'; text: string };

/**
 * A key text as shown: without "[MOUSE]" it is one text as written; with it, the part before the first
 * mark (trimmed) and, for every mark, the pointer icon with the trimmed text after it.
 */
export function splitKeyText(keys: string): KeyPart[] {
  if (!keys.includes(MOUSE_MARK)) return [{ kind: 'text', text: keys }];
  const [before, ...after] = keys.split(MOUSE_MARK);
  return [{ kind: 'text', text: before.trim() }, ...after.map((text) => ({ kind: 'mouse' as const, text: text.trim() }))];
}
