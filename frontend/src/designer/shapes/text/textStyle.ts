import type { Shape, TextTransform } from '../types';

/** The text as shown: the stored text with the case transform applied. */
export function applyTextTransform(text: string, transform: TextTransform | string | undefined): string {
  const value = typeof text === 'string' ? text : String(text ?? '');
  switch (transform) {
    case 'uppercase':
      return value.toUpperCase();
    case 'lowercase':
      return value.toLowerCase();
    case 'capitalize':
      // Split at single blanks only: a word right after a line break keeps its first letter as typed.
      return value
        .split(' ')
        .map((piece) => piece.charAt(0).toUpperCase() + piece.slice(1).toLowerCase())
        .join(' ');
    default:
      return value;
  }
}

/** The scene graph's font style word for the bold and italic flags. */
export function fontStyleOf(shape: Pick<Shape, 'bold' | 'italic'>): string {
  if (shape.bold && shape.italic) return 'italic bold';
  if (shape.bold) return 'bold';
  if (shape.italic) return 'italic';
  return 'normal';
}

/** The scene graph's decoration text for the underline and line-through flags. */
export function textDecorationOf(shape: Pick<Shape, 'underline' | 'strikethrough'>): string {
  return [shape.underline ? 'underline' : '', shape.strikethrough ? 'line-through' : ''].filter(Boolean).join(' ');
}
