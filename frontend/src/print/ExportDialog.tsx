// Placeholder until the export dialog is built: the editor layout mounts it here.
export interface ExportDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

export function ExportDialog(_props: ExportDialogProps) {
  return null;
}
