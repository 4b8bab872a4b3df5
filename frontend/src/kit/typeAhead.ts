// Type-ahead search of a drop-down list: which option the typed letters lead to.

export interface TypeAheadOption {
  label: string;
  disabled?: boolean;
}

export interface TypeAheadMatch {
  index: number;
  /** The typed text to keep: the whole buffer, or only its last character when that alone matched. */
  buffer: string;
}

function firstMatch(options: readonly TypeAheadOption[], prefix: string, begin: number): number {
  const n = options.length;
  for (let i = 0; i < n; i += 1) {
    const index = (begin + i) % n;
    const option = options[index];
    if (!option.disabled && option.label.toLowerCase().startsWith(prefix)) return index;
  }
  return -1;
}

/**
 * The option that the lower-cased typed text leads to from the highlighted index (−1 for none), or null.
 * A single character searches from the option after the highlighted one, so repeating a letter walks
 * through the options that start with it; a longer text searches from the highlighted one itself. When a
 * longer text matches nothing, its last character alone is tried from the option after the highlighted one.
 */
export function findTypeAheadMatch(options: readonly TypeAheadOption[], buffer: string, highlighted: number): TypeAheadMatch | null {
  const n = options.length;
  if (n === 0 || buffer === '') return null;
  const start = highlighted >= 0 ? highlighted : 0;
  const characters = Array.from(buffer);
  const begin = characters.length === 1 ? (start + 1) % n : start % n;
  const index = firstMatch(options, buffer, begin);
  if (index >= 0) return { index, buffer };
  if (characters.length > 1) {
    const last = characters[characters.length - 1];
    const retry = firstMatch(options, last, (start + 1) % n);
    if (retry >= 0) return { index: retry, buffer: last };
  }
  return null;
}
