import type { LineCap } from '../shapes/types';
import { CollapsibleSection } from './CollapsibleSection';
import { ButtonRow, Caption, CheckField, updateAll } from './panelControls';
import type { PanelCondition, PanelProps } from './panelTypes';
import { formatNumber, recordCapability, typeCapability } from './selection';

/** Types whose outline is set elsewhere (letter outlines, grid lines) even though they have a stroke width. */
const strokeStyledElsewhere: ReadonlySet<string> = new Set(['text', 'path-text', 'table']);

export const showsStrokeStyle: PanelCondition = ({ selectedShapeData, sameType, type }) =>
  selectedShapeData.length > 0 &&
  selectedShapeData.every((shape) => recordCapability(shape, 'hasStrokeWidth')) &&
  !(sameType && type !== null && strokeStyledElsewhere.has(type));

const lineCaps: ReadonlyArray<{ label: string; cap: LineCap }> = [
  { label: 'Square', cap: 'square' },
  { label: 'Capped', cap: 'butt' },
  { label: 'Round', cap: 'round' },
];

/** Line ends and arrow (lines alone), and the dash of the outline. */
export function StrokeStylePanel(props: PanelProps) {
  if (!showsStrokeStyle(props)) return null;
  const { generalProps, selectedShapes, updateShapes, sameType, type, createSlider, createSelectButton } = props;
  const write = (changes: Parameters<typeof updateAll>[2]) => updateAll(selectedShapes, updateShapes, changes);
  // The line-end controls belong to a type that is a stroke along its width.
  const linesOnly = sameType && type !== null && typeCapability(type, 'fixedHeight');
  const dash = Array.isArray(generalProps.strokeDash) ? Number(generalProps.strokeDash[0]) : 5;

  return (
    <CollapsibleSection title="Stroke Style">
      <div className="flex flex-col gap-4">
        {linesOnly && (
          <>
            <div>
              <Caption>Line Cap</Caption>
              <ButtonRow>{lineCaps.map(({ label, cap }) => createSelectButton(label, '', generalProps.lineCap === cap, () => ({ lineCap: cap })))}</ButtonRow>
            </div>
            <CheckField label="Arrow" checked={generalProps.hasArrow === true} onChange={(checked) => write({ hasArrow: checked })} />
            {generalProps.hasArrow === true &&
              createSlider('Arrow Size', Math.round(Number(generalProps.arrowSize)), ' px', 1, 30, 1, 1, (v) => ({ arrowSize: v }))}
          </>
        )}
        <CheckField label="Dash" checked={generalProps.hasStrokeDash === true} onChange={(checked) => write({ hasStrokeDash: checked })} />
        {generalProps.hasStrokeDash === true &&
          createSlider('Dash Size', Number(formatNumber(dash, 1)), ' px', 1, 25, 0.5, 1, (v) => ({ strokeDash: [v, v] }))}
      </div>
    </CollapsibleSection>
  );
}
