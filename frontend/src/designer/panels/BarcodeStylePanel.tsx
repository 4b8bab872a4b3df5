import { AlignCenter, AlignLeft, AlignRight } from 'lucide-react';
import { SelectBox } from '../../kit/SelectBox';
import {
  barcodeExamples,
  barcodeFormatLabel,
  barcodeFormats,
  barcodeRuleTexts,
  isBarcodeFormat,
  isValidBarcodeValue,
} from '../shapes/barcode/barcodeFormats';
import { barcodePrintWarning } from '../shapes/barcode/barcodePrintFit';
import { getShapeDefaults } from '../shapes/model';
import type { ShapeOf } from '../shapes/types';
import { usePrintResolution } from '../printResolution';
import { CollapsibleSection } from './CollapsibleSection';
import { InvalidValueNotice } from './InvalidValueNotice';
import { PrintNote } from './PrintNote';
import { ButtonRow, Caption, CheckField, updateAll } from './panelControls';
import type { PanelCondition, PanelProps } from './panelTypes';

export const showsBarcodeStyle: PanelCondition = ({ type }) => type === 'barcode';

const formatOptions = barcodeFormats.map((format) => ({ value: format, label: barcodeFormatLabel(format) }));

/** Formats whose symbol may be drawn without lengthened guard bars. */
const flatFormats: ReadonlySet<string> = new Set(['EAN13', 'EAN8']);

const valueAlignButtons = [
  { title: 'Left', value: 'left', Icon: AlignLeft },
  { title: 'Center', value: 'center', Icon: AlignCenter },
  { title: 'Right', value: 'right', Icon: AlignRight },
] as const;

/** Tells, while the user types, that the value does not fit the format, with the rule and an example. */
function InvalidValueBox({ format }: { format: keyof typeof barcodeRuleTexts }) {
  return (
    <InvalidValueNotice
      heading={`Invalid ${barcodeFormatLabel(format)}`}
      remedy="Please correct your value according to the format requirements."
      testId="barcode-invalid"
    >
      <div>{barcodeRuleTexts[format]}</div>
      <div className="mb-2">Example: {barcodeExamples[format]}</div>
    </InvalidValueNotice>
  );
}

/** The print dialog's warning for the barcode at its resolution, under the fields; nothing when it prints well. */
function FineBarcodeNote({ shape }: { shape: ShapeOf<'barcode'> }) {
  const dpi = usePrintResolution((state) => state.dpi);
  return <PrintNote text={barcodePrintWarning(shape, dpi)} testId="barcode-print-note" />;
}

export function BarcodeStylePanel(props: PanelProps) {
  if (!showsBarcodeStyle(props)) return null;
  const { generalProps: g, selectedShapes, updateShapes, createSlider, createSelectButton } = props;
  const write = (changes: Parameters<typeof updateAll>[2]) => updateAll(selectedShapes, updateShapes, changes);
  const format = String(g.format ?? '');
  // A format from elsewhere has no encoder and no rule to show; the select then asks for a format.
  const invalid = isBarcodeFormat(format) && !isValidBarcodeValue(format, g.text);

  return (
    <CollapsibleSection title="Barcode Style">
      <div className="flex flex-col gap-4">
        {invalid && isBarcodeFormat(format) && <InvalidValueBox format={format} />}
        <div>
          <Caption>Barcode Format</Caption>
          <SelectBox className="h-9 text-sm" options={formatOptions} value={format} onChange={(next) => write({ format: next })} />
        </div>
        {flatFormats.has(format) && <CheckField label="Flat" checked={g.flat === true} onChange={(checked) => write({ flat: checked })} />}
        <CheckField label="Display Value" checked={g.displayValue === true} onChange={(checked) => write({ displayValue: checked })} />
        {g.displayValue === true && (
          <>
            {createSlider('Value Margin', Math.round(Number(g.textMargin) || 0), ' px', 0, 30, 1, 5, (v) => ({ textMargin: v }))}
            <div>
              <Caption>Value Alignment</Caption>
              <ButtonRow>
                {valueAlignButtons.map(({ title, value, Icon }) =>
                  createSelectButton(<Icon size={16} aria-hidden="true" />, title, g.textAlign === value, () => ({ textAlign: value })),
                )}
              </ButtonRow>
            </div>
          </>
        )}
        {!invalid && isBarcodeFormat(format) && <FineBarcodeNote shape={{ ...getShapeDefaults('barcode'), ...g } as ShapeOf<'barcode'>} />}
      </div>
    </CollapsibleSection>
  );
}
