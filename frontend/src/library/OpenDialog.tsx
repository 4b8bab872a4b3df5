// Placeholder until the library dialog is built: the editor layout mounts it here.
export interface OpenDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

export function OpenDialog(_props: OpenDialogProps) {
  return null;
}
