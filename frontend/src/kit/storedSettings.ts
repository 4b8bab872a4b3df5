// Reading the small settings records the front end keeps in the page's local storage.

/** The text stored under a key, or null when there is none or the storage refuses to be read. */
export function readStoredText(key: string): string | null {
  try {
    return window.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/**
 * A stored settings text as a plain record. A text that does not parse is reported on the console under
 * "Failed to parse saved {what}:"; it, and anything that is not a plain object, gives null.
 */
export function parseStoredRecord(text: string, what: string): Record<string, unknown> | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    console.error(`Failed to parse saved ${what}:`, error);
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return null;
  return parsed as Record<string, unknown>;
}
