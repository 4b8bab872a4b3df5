// Failures reach the dialogs in two forms: error objects from the front end itself, and the plain error
// texts with which native commands reject.

/** The text to show for a failure: an error's message, a rejected command's text as it came. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  return String(error);
}

/** An error object's message, or the fixed text of the action for anything else (a command's rejection). */
export function messageOr(error: unknown, fallback: string): string {
  return error instanceof Error ? error.message : fallback;
}

/** How many characters of a value a message quotes before it cuts the value short. */
export const QUOTED_VALUE_CHARS = 40;

/**
 * A text cut to its first `limit` characters and "…" when it is longer. A cut never splits a character
 * written as two UTF-16 units.
 */
export function cutText(text: string, limit: number): string {
  if (text.length <= limit) return text;
  let end = limit;
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end -= 1;
  return `${text.slice(0, end)}…`;
}

/**
 * A value of a file or a record as a message quotes it: numbers as they are, anything else as JSON text,
 * cut short, so that a megabyte in a member neither floods the message nor stalls the page showing it.
 */
export function quotedValue(value: unknown): string {
  if (typeof value === 'number') return String(value);
  if (typeof value === 'string') return JSON.stringify(cutText(value, QUOTED_VALUE_CHARS));
  let text: string;
  try {
    text = JSON.stringify(value) ?? String(value);
  } catch {
    text = String(value);
  }
  return cutText(text, QUOTED_VALUE_CHARS);
}
