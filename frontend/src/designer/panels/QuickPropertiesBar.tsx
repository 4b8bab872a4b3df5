// Placeholder until the quick-properties bar is built: the editor layout mounts it here.
export interface QuickPropertiesBarProps {
  canvasSizePixels: { width: number; height: number };
}

export function QuickPropertiesBar(_props: QuickPropertiesBarProps) {
  return null;
}
