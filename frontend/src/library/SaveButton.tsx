// Placeholder until the save flow is built: the title bar places it between Redo and Print.
export interface SaveButtonProps {
  onSaveSuccess: (name: string) => void;
  onNavigateAfterSave: (address: string) => void;
}

export function SaveButton(_props: SaveButtonProps) {
  return null;
}
