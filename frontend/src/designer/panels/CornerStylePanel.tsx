import { CollapsibleSection } from './CollapsibleSection';
import type { PanelCondition, PanelProps } from './panelTypes';

export const showsCornerStyle: PanelCondition = ({ type }) => type === 'rectangle';

export function CornerStylePanel(props: PanelProps) {
  if (!showsCornerStyle(props)) return null;
  const radius = Math.round(Number(props.generalProps.cornerRadius) || 0);
  return (
    <CollapsibleSection title="Corner Style">
      {props.createSlider('Corner Radius', radius, ' px', 0, 50, 1, 1, (v) => ({ cornerRadius: v }))}
    </CollapsibleSection>
  );
}
