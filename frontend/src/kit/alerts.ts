// The page's alerts, questions and toasts. One facility for the whole page: showing one closes the one on
// screen, and that one then counts as dismissed. Texts are always set as plain text (titleText, text),
// never as markup, because they often carry error texts or names typed by the user.

import Swal, { type SweetAlertOptions, type SweetAlertResult } from 'sweetalert2';
import { modalAlertPopup } from './alertPopup';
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

/**
 * How long after an alert is gone the focus goes back where it was: the key that answered it (Enter) is
 * still being handled, and must not press the control that gets the focus back.
 */
export const RETURN_FOCUS_DELAY_MS = 100;

/** Where the focus was before the alert on screen, or the first of those that replaced each other, opened. */
let focusBefore: Element | null = null;

/**
 * Shows a modal alert and, once it is gone, gives the focus back where it was, unless the user has put it
 * somewhere since. The alert library gave it back whatever had happened meanwhile: a field clicked at once
 * after OK lost the focus a moment later, and what was typed into it went to the control behind.
 */
function fireModal(options: SweetAlertOptions): Promise<SweetAlertResult> {
  if (!modalAlertPopup()) focusBefore = document.activeElement;
  return Swal.fire({
    ...options,
    returnFocus: false,
    didClose: () => {
      setTimeout(() => {
        if (modalAlertPopup()) return;
        const target = focusBefore;
        focusBefore = null;
        const active = document.activeElement;
        if (target instanceof HTMLElement && target.isConnected && (!active || active === document.body)) target.focus();
      }, RETURN_FOCUS_DELAY_MS);
    },
  });
}

/** A modal error alert with one "OK" button; settles when it is dismissed (nobody needs to wait). */
export async function showErrorAlert(title: string, message: string): Promise<void> {
  await fireModal({
    icon: 'error',
    titleText: asText(title),
    text: asText(message),
    confirmButtonText: 'OK',
    confirmButtonColor: NEUTRAL_BUTTON_COLOR,
  });
}

/** A modal notice with one "OK" button, for news the user must not miss; settles when it is dismissed. */
export async function showInfoAlert(title: string, message: string): Promise<void> {
  await fireModal({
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
  const result = await fireModal({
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
