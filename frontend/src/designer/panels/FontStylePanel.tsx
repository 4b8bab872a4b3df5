import type { ReactNode } from 'react';
import {
  AlignCenter,
  AlignLeft,
  AlignRight,
  AlignVerticalJustifyCenter,
  AlignVerticalJustifyEnd,
  AlignVerticalJustifyStart,
  Ban,
  Baseline,
  Bold,
  CaseLower,
  CaseSensitive,
  CaseUpper,
  Italic,
  Strikethrough,
  Underline,
  WholeWord,
  Type,
} from 'lucide-react';
import { SelectBox } from '../../kit/SelectBox';
import type { TextTransform } from '../shapes/types';
import { CollapsibleSection } from './CollapsibleSection';
import { fontFamilySelectOptions } from './fontFamilyOptions';
import { fontSizeSelectOptions } from './fontSizeOptions';
import { ButtonRow, Caption, updateAll } from './panelControls';
import type { PanelCondition, PanelProps } from './panelTypes';
import { formatNumber, isTextLike } from './selection';

/** Lettering is shown for texts, path texts and barcodes that print their value. */
export const showsFontStyle: PanelCondition = ({ selectedShapeData }) =>
  selectedShapeData.length > 0 &&
  selectedShapeData.every((shape) => isTextLike(shape) || (shape.type === 'barcode' && shape.displayValue === true));

const icon = (Icon: typeof Bold, size = 16) => <Icon size={size} aria-hidden="true" />;

export const textTransformButtons: ReadonlyArray<{ title: string; value: TextTransform; content: ReactNode }> = [
  { title: 'Uppercase', value: 'uppercase', content: icon(CaseUpper, 20) },
  { title: 'Lowercase', value: 'lowercase', content: icon(CaseLower, 20) },
  { title: 'Titlecase', value: 'capitalize', content: icon(CaseSensitive, 20) },
];

/** Each transform button switches its own transform on, or off again when it is already on. */
export function toggledTransform(current: unknown, value: TextTransform): TextTransform {
  return current === value ? 'none' : value;
}

export const horizontalAlignButtons = [
  { title: 'Align Left', value: 'left', content: icon(AlignLeft) },
  { title: 'Align Center', value: 'center', content: icon(AlignCenter) },
  { title: 'Align Right', value: 'right', content: icon(AlignRight) },
] as const;

export const verticalAlignButtons = [
  { title: 'Align Top', value: 'top', content: icon(AlignVerticalJustifyStart) },
  { title: 'Align Middle', value: 'middle', content: icon(AlignVerticalJustifyCenter) },
  { title: 'Align Bottom', value: 'bottom', content: icon(AlignVerticalJustifyEnd) },
] as const;

const wrapButtons = [
  { title: 'No Wrap', value: 'none', content: icon(Ban) },
  { title: 'Wrap Words', value: 'word', content: icon(WholeWord) },
  { title: 'Wrap Characters', value: 'char', content: icon(Type) },
] as const;

/** Font, attributes, alignment, case, spacing and wrapping of texts, path texts and barcode values. */
export function FontStylePanel(props: PanelProps) {
  if (!showsFontStyle(props)) return null;
  const { generalProps: g, selectedShapeData, sameType, type, selectedShapes, updateShapes, createSlider, createSelectButton } = props;
  const allTextLike = selectedShapeData.every(isTextLike);

  return (
    <CollapsibleSection title="Font Style">
      <div className="flex flex-col gap-4">
        {type === 'barcode' && (
          <>
            <div>
              <Caption>Font Family</Caption>
              <SelectBox
                className="h-9 text-sm"
                placement="top"
                options={fontFamilySelectOptions()}
                value={String(g.fontFamily ?? '')}
                onChange={(family) => updateAll(selectedShapes, updateShapes, { fontFamily: family })}
              />
            </div>
            <div>
              <Caption>Font Size</Caption>
              <SelectBox
                className="h-9 text-sm"
                placement="top"
                options={fontSizeSelectOptions}
                value={String(g.fontSize ?? '')}
                onChange={(size) => updateAll(selectedShapes, updateShapes, { fontSize: Number(size) })}
              />
            </div>
          </>
        )}
        <div>
          <Caption>Font Attributes</Caption>
          <ButtonRow>
            {createSelectButton(icon(Bold), 'Bold', g.bold === true, () => ({ bold: !g.bold }))}
            {createSelectButton(icon(Italic), 'Italic', g.italic === true, () => ({ italic: !g.italic }))}
            {type === 'text' && createSelectButton(icon(Underline), 'Underline', g.underline === true, () => ({ underline: !g.underline }))}
            {type === 'text' &&
              createSelectButton(icon(Strikethrough), 'Strikethrough', g.strikethrough === true, () => ({ strikethrough: !g.strikethrough }))}
          </ButtonRow>
        </div>
        {allTextLike && (
          <>
            <div>
              <Caption>Horizontal Alignment</Caption>
              <ButtonRow>
                {horizontalAlignButtons.map((b) => createSelectButton(b.content, b.title, g.horizontalAlign === b.value, () => ({ horizontalAlign: b.value })))}
                {type === 'path-text' &&
                  createSelectButton(icon(Baseline), 'Bottom Center', g.horizontalAlign === 'bottom-center', () => ({ horizontalAlign: 'bottom-center' }))}
              </ButtonRow>
            </div>
            <div>
              <Caption>Text Transform</Caption>
              <ButtonRow>
                {textTransformButtons.map((b) =>
                  createSelectButton(b.content, b.title, g.textTransform === b.value, () => ({ textTransform: toggledTransform(g.textTransform, b.value) })),
                )}
              </ButtonRow>
            </div>
            {createSlider('Letter Spacing', Math.round(Number(g.letterSpacing) || 0), ' px', -5, 20, 1, 1, (v) => ({ letterSpacing: v }))}
          </>
        )}
        {sameType && type === 'text' && (
          <>
            {createSlider('Line Height', Number(formatNumber(Number(g.lineHeight), 1)), '', 0.5, 3, 0.1, 0.1, (v) => ({ lineHeight: v }))}
            <div>
              <Caption>Vertical Alignment</Caption>
              <ButtonRow>
                {verticalAlignButtons.map((b) => createSelectButton(b.content, b.title, g.verticalAlign === b.value, () => ({ verticalAlign: b.value })))}
              </ButtonRow>
            </div>
            <div>
              <Caption>Text Wrapping</Caption>
              <ButtonRow>{wrapButtons.map((b) => createSelectButton(b.content, b.title, g.wrap === b.value, () => ({ wrap: b.value })))}</ButtonRow>
            </div>
          </>
        )}
      </div>
    </CollapsibleSection>
  );
}
