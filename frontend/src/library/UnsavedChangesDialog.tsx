// The question asked before the design on screen would be left with unsaved changes.

import { AlertTriangle } from 'lucide-react';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from '../kit';
import { primaryButton, secondaryButton } from '../kit/dialogButtons';

export interface UnsavedChangesDialogProps {
  isOpen: boolean;
  /** Escape and the dimmed area: closed without an answer. */
  onDismiss: () => void;
  /** "Cancel" and the close button: the user stays. */
  onCancel: () => void;
  onDiscard: () => void;
  onSave: () => void;
  /** A save is running: "Save & Continue" waits for it instead of starting a second one. */
  saving?: boolean;
}

export function UnsavedChangesDialog({ isOpen, onDismiss, onCancel, onDiscard, onSave, saving = false }: UnsavedChangesDialogProps) {
  return (
    <Dialog open={isOpen} onOpenChange={(open) => !open && onDismiss()}>
      <DialogContent onClose={onCancel} draggable={false} style={{ width: 500, maxWidth: '95vw' }} data-unsaved-changes-dialog="">
        <DialogHeader className="flex-row items-center gap-3">
          <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-full bg-[#ffedd5] text-[#ea580c]">
            <AlertTriangle size={16} aria-hidden="true" />
          </span>
          <DialogTitle>Unsaved Changes</DialogTitle>
        </DialogHeader>
        <p className="my-6 text-[rgb(55,65,81)]">Would you like to save your current design before leaving?</p>
        <DialogFooter>
          <button type="button" className={secondaryButton} onClick={onDiscard}>
            Don't Save
          </button>
          {/* The focus starts on the button that loses nothing: the save, or while one runs, staying. */}
          <button type="button" className={secondaryButton} data-autofocus={saving ? '' : undefined} onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className={primaryButton} disabled={saving} aria-busy={saving} data-autofocus={saving ? undefined : ''} onClick={onSave}>
            Save & Continue
          </button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
UnsavedChangesDialog.displayName = 'UnsavedChangesDialog';
