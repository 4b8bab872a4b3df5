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
