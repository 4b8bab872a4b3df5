// The one-field name prompt: the first save asks the design's name with it, the title bar's rename too.

import { useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle, Input } from '../kit';
import { primaryButton, secondaryButton } from '../kit/dialogButtons';

export interface NameInputDialogProps {
  isOpen: boolean;
  onClose: () => void;
  /** Receives the entered name, trimmed. */
  onConfirm: (name: string) => void;
  title?: string;
  label?: string;
  placeholder?: string;
  initialValue?: string;
  confirmButtonText?: string;
  cancelButtonText?: string;
}

export const NAME_INPUT_ID = 'nameInput';

export function NameInputDialog({
  isOpen,
  onClose,
  onConfirm,
  title = 'Enter Name',
  label = 'Name',
  placeholder = 'Enter name',
  initialValue = '',
  confirmButtonText = 'Save',
  cancelButtonText = 'Cancel',
}: NameInputDialogProps) {
  const [value, setValue] = useState(initialValue);
  const [shownFor, setShownFor] = useState({ isOpen, initialValue });

  // Every opening (and closing) starts from the initial value again, so an abandoned edit is not offered.
  // Set while rendering, not after: the dialog's first paint already shows the name it offers, and a key
  // typed at once edits that name, not the one offered last time.
  if (shownFor.isOpen !== isOpen || shownFor.initialValue !== initialValue) {
    setShownFor({ isOpen, initialValue });
    setValue(initialValue);
  }

  if (!isOpen) return null;

  const trimmed = value.trim();
  const confirm = () => {
    if (trimmed === '') return;
    onConfirm(trimmed);
    onClose();
  };
  // Escape is left to the dialog, which closes on it wherever the focus is.
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    confirm();
  };

  return createPortal(
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent onClose={onClose} draggable={false} style={{ width: 500, maxWidth: '95vw' }} data-name-input-dialog="">
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
        </DialogHeader>
        <div className="my-6 flex flex-col gap-2">
          <label htmlFor={NAME_INPUT_ID} className="text-sm font-medium text-[rgb(55,65,81)]">
            {label}
          </label>
          <Input
            type="text"
            id={NAME_INPUT_ID}
            className="w-full"
            value={value}
            placeholder={placeholder}
            data-autofocus=""
            onChange={(event) => setValue(event.target.value)}
            onKeyDown={onKeyDown}
          />
        </div>
        <DialogFooter>
          <button type="button" className={secondaryButton} onClick={onClose}>
            {cancelButtonText}
          </button>
          <button type="button" className={primaryButton} disabled={trimmed === ''} onClick={confirm}>
            {confirmButtonText}
          </button>
        </DialogFooter>
      </DialogContent>
    </Dialog>,
    document.body,
  );
}
NameInputDialog.displayName = 'NameInputDialog';
