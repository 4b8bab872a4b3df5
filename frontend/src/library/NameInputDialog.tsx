// Placeholder until the name prompt is built: the title bar's rename uses it.
export interface NameInputDialogProps {
  isOpen: boolean;
  onClose: () => void;
  onConfirm: (name: string) => void;
  title?: string;
  label?: string;
  placeholder?: string;
  initialValue?: string;
  confirmButtonText?: string;
  cancelButtonText?: string;
}

export function NameInputDialog(_props: NameInputDialogProps) {
  return null;
}
