// The page's alerts, questions and toasts. One facility for the whole page: showing one closes the one on
// screen, and that one then counts as dismissed. Texts are always set as plain text (titleText, text),
// never as markup, because they often carry error texts or names typed by the user.

import Swal from 'sweetalert2';
import { cutText } from './errorText';

/** Colour of the neutral button ("OK", "Cancel"). */
export const NEUTRAL_BUTTON_COLOR = '#3085d6';
/** Colour of the button that confirms a destructive question. */
export const CONFIRM_BUTTON_COLOR = '#d33';
/** How long a success toast stays on screen while the pointer is not on it. */
export const TOAST_DURATION_MS = 2000;

/**
 * The longest text an alert or a toast shows. Callers quote values short already; this holds for texts
 * that come whole from elsewhere (an error's message, a name): a megabyte laid out in the alert stalls the
 * page for many seconds and pushes its button off the screen.
 */
export const ALERT_TEXT_CHARS = 600;

function asText(value: unknown): string {
  let text: string;
  if (typeof value === 'string') text = value;
  else if (value === null || value === undefined) text = '';
  else if (value instanceof Error) text = value.message;
  else text = String(value);
  return cutText(text, ALERT_TEXT_CHARS);
}

/** A modal error alert with one "OK" button; settles when it is dismissed (nobody needs to wait). */
export async function showErrorAlert(title: string, message: string): Promise<void> {
  await Swal.fire({
    icon: 'error',
    titleText: asText(title),
    text: asText(message),
    confirmButtonText: 'OK',
    confirmButtonColor: NEUTRAL_BUTTON_COLOR,
  });
}

/** A modal notice with one "OK" button, for news the user must not miss; settles when it is dismissed. */
export async function showInfoAlert(title: string, message: string): Promise<void> {
  await Swal.fire({
    icon: 'info',
    titleText: asText(title),
    text: asText(message),
    confirmButtonText: 'OK',
    confirmButtonColor: NEUTRAL_BUTTON_COLOR,
  });
}

/** A toast at the top centre that closes itself after 2 s; its timer rests while the pointer is on it. */
export function showSuccessToast(text: string): void {
  void Swal.fire({
    toast: true,
    position: 'top',
    icon: 'success',
    titleText: asText(text),
    showConfirmButton: false,
    timer: TOAST_DURATION_MS,
    timerProgressBar: false,
    didOpen: (toast) => {
      toast.addEventListener('mouseenter', () => Swal.stopTimer());
      toast.addEventListener('mouseleave', () => Swal.resumeTimer());
    },
  });
}

export interface ConfirmOptions {
  /** The text of the button that goes on; "Confirm" unless given. */
  confirmText?: string;
  icon?: 'question' | 'warning';
}

/**
 * A modal question with "Confirm" (or the given text) and "Cancel". Resolves true only when that button
 * was pressed; Cancel, Escape, a click beside it, or another alert taking its place give false.
 */
export async function showConfirm(title: string, text: string, options: ConfirmOptions = {}): Promise<boolean> {
  const result = await Swal.fire({
    icon: options.icon ?? 'question',
    titleText: asText(title),
    text: asText(text),
    showCancelButton: true,
    confirmButtonText: options.confirmText ?? 'Confirm',
    confirmButtonColor: CONFIRM_BUTTON_COLOR,
    cancelButtonText: 'Cancel',
    cancelButtonColor: NEUTRAL_BUTTON_COLOR,
  });
  return result.isConfirmed === true;
}
