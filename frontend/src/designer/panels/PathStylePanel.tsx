import { Circle, Waves } from 'lucide-react';
import { CollapsibleSection } from './CollapsibleSection';
import { ButtonRow, Caption } from './panelControls';
import type { PanelCondition, PanelProps } from './panelTypes';

export const showsPathStyle: PanelCondition = ({ type }) => type === 'path-text';

/** Offset range and button step of each path: a circle's radius grows or shrinks, a wave's height grows. */
export const pathOffsetRanges = {
  circle: { min: -100, max: 100, buttonStep: 10 },
  wave: { min: 0, max: 50, buttonStep: 5 },
} as const;

export function PathStylePanel(props: PanelProps) {
  if (!showsPathStyle(props)) return null;
  const { generalProps: g, createSlider, createSelectButton } = props;
  const wave = g.pathStyle === 'wave';
  const offset = pathOffsetRanges[wave ? 'wave' : 'circle'];
  return (
    <CollapsibleSection title="Path Style">
      <div className="flex flex-col gap-4">
        <div>
          <Caption>Path Type</Caption>
          <ButtonRow>
            {createSelectButton(<Circle size={16} aria-hidden="true" />, 'Circle', g.pathStyle === 'circle', () => ({ pathStyle: 'circle' }))}
            {createSelectButton(<Waves size={16} aria-hidden="true" />, 'Wave', wave, () => ({ pathStyle: 'wave' }))}
          </ButtonRow>
        </div>
        {wave && createSlider('Wave Cycles', Math.round(Number(g.pathStyleWaveCycles) || 0), '', 1, 15, 1, 1, (v) => ({ pathStyleWaveCycles: v }))}
        {createSlider('Path Offset', Math.round(Number(g.pathOffset) || 0), ' px', offset.min, offset.max, 1, offset.buttonStep, (v) => ({ pathOffset: v }))}
      </div>
    </CollapsibleSection>
  );
}
