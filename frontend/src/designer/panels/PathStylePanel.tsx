import { useMemo } from 'react';
import { Circle, Waves } from 'lucide-react';
import { canvasFont, useFontArrivals } from '../drawing/canvasFonts';
import { getShapeDefaults } from '../shapes/model';
import { pathTextFitNote } from '../shapes/path-text/pathTextFit';
import { fontStyleOf } from '../shapes/text/textStyle';
import type { Shape, ShapeOf } from '../shapes/types';
import { CollapsibleSection } from './CollapsibleSection';
import { ButtonRow, Caption } from './panelControls';
import type { PanelCondition, PanelProps } from './panelTypes';
import { PrintNote } from './PrintNote';

export const showsPathStyle: PanelCondition = ({ type }) => type === 'path-text';

/** Offset range and button step of each path: a circle's radius grows or shrinks, a wave's height grows. */
export const pathOffsetRanges = {
  circle: { min: -100, max: 100, buttonStep: 10 },
  wave: { min: 0, max: 50, buttonStep: 5 },
} as const;

/**
 * Tells when a path text's letters run past the end of its path, which the canvas drops without a sign;
 * laid out anew once its font has arrived. With several selected, each note names its path text.
 */
function PathTextFitNote({ record, named }: { record: Shape; named: boolean }) {
  const shape = { ...getShapeDefaults('path-text'), ...record } as ShapeOf<'path-text'>;
  const arrivals = useFontArrivals(canvasFont(fontStyleOf(shape), shape.fontSize, shape.fontFamily));
  const s = shape;
  const note = useMemo(
    () => pathTextFitNote(s),
    // The layout depends on these fields alone; a move does not lay it out anew.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the shape is read only through the fields listed
    [s.text, s.textTransform, s.fontFamily, s.fontSize, s.bold, s.italic, s.letterSpacing, s.width, s.height, s.strokeWidth, s.pathStyle, s.pathStyleWaveCycles, s.pathOffset, s.horizontalAlign, arrivals],
  );
  return <PrintNote text={note && named ? `"${shape.name}": ${note}` : note} testId="path-text-fit-note" />;
}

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
        {props.selectedShapeData.map((record) => (
          <PathTextFitNote key={record.id} record={record} named={props.selectedShapeData.length > 1} />
        ))}
      </div>
    </CollapsibleSection>
  );
}
