// Which alert or question the page shows, for the parts that give it the keys and the focus. Apart from the
// alerts themselves, so that a test that stands in for the alerts leaves this as it is.

import Swal from 'sweetalert2';

/** The alert or question on screen, or null (a toast does not count: it takes no keys). */
export function modalAlertPopup(): HTMLElement | null {
  const popup = Swal.getPopup();
  // One that is fading out after its answer has given the keys back already.
  const open = popup !== null && popup.isConnected && !popup.classList.contains('swal2-toast') && !popup.classList.contains('swal2-hide');
  return open ? popup : null;
}

/** Whether an alert or a question is on screen. */
export function isModalAlertOpen(): boolean {
  return modalAlertPopup() !== null;
}
