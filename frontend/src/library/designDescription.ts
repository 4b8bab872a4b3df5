// The description of a stored design: the words the library search matches besides the name.

import type { Shape } from '../designer/shapes/types';

/** Types whose texts a user would search for; path texts and table cells are not indexed. */
const DESCRIBED_TYPES: ReadonlySet<string> = new Set(['text', 'barcode', 'qrcode']);

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/**
 * The lower-cased texts (and `value` texts) of the text, barcode and QR code shapes, each whole and once,
 * in the order of first appearance, joined by single blanks. Lower-casing is the locale-independent one, so
 * the same design gives the same description everywhere.
 */
export function buildDescription(shapes: readonly (Shape | null | undefined)[]): string {
  const entries = new Set<string>();
  for (const shape of shapes) {
    if (!shape || !DESCRIBED_TYPES.has(shape.type)) continue;
    const text = nonEmptyText(shape.text);
    if (text !== undefined) entries.add(text.toLowerCase());
    const value = nonEmptyText((shape as unknown as Record<string, unknown>).value);
    if (value !== undefined) entries.add(value.toLowerCase());
  }
  return [...entries].join(' ');
}
