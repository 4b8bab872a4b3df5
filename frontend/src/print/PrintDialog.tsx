// Placeholder until the print dialog is built: the editor layout mounts it here.
export interface PrintDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

export function PrintDialog(_props: PrintDialogProps) {
  return null;
}
