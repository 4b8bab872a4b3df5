import { CollapsibleSection } from './CollapsibleSection';
import type { PanelCondition, PanelProps } from './panelTypes';

export const showsShapeGeneration: PanelCondition = ({ type }) => type === 'polygon';

export function ShapeGenerationPanel(props: PanelProps) {
  if (!showsShapeGeneration(props)) return null;
  const sides = Math.round(Number(props.generalProps.sides) || 0);
  return (
    <CollapsibleSection title="Shape Generation">
      {props.createSlider('Sides', sides, '', 4, 20, 1, 1, (v) => ({ sides: v }))}
    </CollapsibleSection>
  );
}
