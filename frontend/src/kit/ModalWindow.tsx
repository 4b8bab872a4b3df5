// A window-sized dimmed layer holding one modal panel in its centre. The layer does not close on a
// click: the windows that use it close through their own buttons, so a stray click keeps what was typed.
// While it is up it has the keys and the focus (see modalFocus): the editor behind it hears none of them.

import type { HTMLAttributes } from 'react';
import { joinClassNames } from './classNames';
import { useEscapeCloses, useModalFocus } from './modalFocus';

export interface ModalWindowProps extends HTMLAttributes<HTMLDivElement> {
  /** The data attribute that marks the layer, e.g. "data-export-dialog". */
  marker: `data-${string}`;
  /** Classes of the layer beside its placement; the stacking level and the dimming. */
  layerClassName?: string;
  role?: 'dialog' | 'alertdialog';
  /** Given, Escape closes the window through it, as it closes the dialogs of the kit. */
  onEscape?: () => void;
}

export function ModalWindow({ marker, layerClassName = 'z-50 bg-[rgba(0,0,0,0.5)]', role = 'dialog', onEscape, children, ...panel }: ModalWindowProps) {
  const focus = useModalFocus();
  useEscapeCloses(onEscape !== undefined, focus.isInFront, onEscape);
  const markerProps = { [marker]: '' };
  return (
    <div className={joinClassNames('fixed inset-0 flex items-center justify-center', layerClassName)} {...markerProps}>
      <div ref={focus.ref} role={role} aria-modal="true" {...panel}>
        {children}
      </div>
    </div>
  );
}
ModalWindow.displayName = 'ModalWindow';
