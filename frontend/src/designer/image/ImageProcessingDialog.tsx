// Placeholder until the image import is built: the sidebar mounts it here.
export interface ImageProcessingDialogProps {
  isOpen: boolean;
  onClose: () => void;
  imageFile: File | null;
}

export function ImageProcessingDialog(_props: ImageProcessingDialogProps) {
  return null;
}
