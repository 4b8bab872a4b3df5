// Placeholder until the label setup dialog is built.
export interface LabelSetupDialogProps {
  isOpen: boolean;
  onClose: () => void;
  onSizeChange: (widthMm: number, heightMm: number, marginMm: number, labelType: 'rectangle' | 'circle') => void;
  currentWidth: number;
  currentHeight: number;
  labelType: string;
}

export function LabelSetupDialog(_props: LabelSetupDialogProps) {
  return null;
}
