// Placeholder until the side panel is built: the editor layout mounts it here.
export function PropertiesPanel() {
  return <div className="w-[280px] shrink-0" data-testid="properties-panel" />;
}
