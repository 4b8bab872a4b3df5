// The label setup: outline, size, margin and the unit they are shown in, with quick sizes and a preview.
// It checks the values and hands them in millimetres to its opener; it changes nothing itself but the
// interface's ruler unit.

import { useEffect, useRef, useState, type ReactNode } from 'react';
import { Circle, Square } from 'lucide-react';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle, Input, showErrorAlert } from '../../kit';
import { useAfterLateKeys } from '../../kit/lateKeys';
import { useUiStore } from '../uiStore';
import { getLabelMargin, getLabelSize, getLabelType, type LabelType, type RulerUnit } from '../labelParameters';
import { LabelPreview } from './LabelPreview';
import {
  fieldLimits,
  fieldText,
  heightPresets,
  isPresetActive,
  presetCaption,
  readField,
  validateLabelSetup,
  widthPresets,
} from './labelSetupRules';

export interface LabelSetupDialogProps {
  isOpen: boolean;
  onClose: () => void;
  onSizeChange: (widthMm: number, heightMm: number, marginMm: number, labelType: 'rectangle' | 'circle') => void;
  /** The label's size in the interface's current ruler unit. */
  currentWidth: number;
  currentHeight: number;
  labelType: string;
}

/**
 * A number field's state: the text shown and the number it stands for. Until the user edits a field it
 * keeps the exact value it was set from, so a size shown rounded is applied unrounded.
 */
interface Field {
  text: string;
  value: number;
}

const fieldOf = (value: number, unit: RulerUnit): Field => ({ text: fieldText(value, unit), value });
const typedField = (text: string): Field => ({ text, value: readField(text) });

interface Values {
  width: Field;
  height: Field;
  margin: Field;
  type: LabelType;
}

function valuesFrom(width: number, height: number, margin: number, type: string, unit: RulerUnit): Values {
  const labelType: LabelType = type === 'circle' ? 'circle' : 'rectangle';
  return {
    width: fieldOf(width, unit),
    height: fieldOf(labelType === 'circle' ? width : height, unit),
    margin: fieldOf(margin, unit),
    type: labelType,
  };
}

function SectionHeading({ children }: { children: string }) {
  return <h4 className="text-xs font-semibold uppercase tracking-wide text-[#6b7280]">{children}</h4>;
}

function TypeCard({ selected, title, line, icon, onSelect }: { selected: boolean; title: string; line: string; icon: ReactNode; onSelect: () => void }) {
  return (
    <button
      type="button"
      aria-pressed={selected}
      data-label-type={title.toLowerCase()}
      className={`flex flex-1 items-center gap-3 rounded-lg border-2 p-3 text-left ${
        selected ? 'border-[#2563eb] bg-[#eff6ff] shadow-md' : 'border-[#e5e7eb] bg-white hover:border-[#cbd5e1]'
      }`}
      onClick={onSelect}
    >
      <span className={selected ? 'text-[#2563eb]' : 'text-[#6b7280]'}>{icon}</span>
      <span className="flex flex-col">
        <span className="text-sm font-semibold text-[#111827]">{title}</span>
        <span className="text-xs text-[#6b7280]">{line}</span>
      </span>
    </button>
  );
}

function PresetRow({ caption, presets, value, unit, onPick }: { caption: string; presets: readonly number[]; value: number; unit: RulerUnit; onPick: (v: number) => void }) {
  return (
    <div className="flex flex-col gap-2">
      <span className="text-sm text-[rgb(55,65,81)]">{caption}</span>
      <div className="flex flex-wrap gap-2">
        {presets.map((preset) => (
          <button
            key={preset}
            type="button"
            data-preset={caption}
            aria-pressed={isPresetActive(preset, value)}
            className={`rounded-md border px-3 py-1 text-sm ${
              isPresetActive(preset, value) ? 'border-[#2563eb] bg-[#2563eb] text-white' : 'border-[#e5e7eb] bg-white text-[rgb(55,65,81)] hover:bg-[#f3f4f6]'
            }`}
            onClick={() => onPick(preset)}
          >
            {presetCaption(preset, unit)}
          </button>
        ))}
      </div>
    </div>
  );
}

export function LabelSetupDialog({ isOpen, onClose, onSizeChange, currentWidth, currentHeight, labelType }: LabelSetupDialogProps) {
  const rulerUnit = useUiStore((s) => s.rulerUnit);
  const setRulerUnit = useUiStore((s) => s.setRulerUnit);
  const fromProps = () => valuesFrom(currentWidth, currentHeight, getLabelMargin(rulerUnit), labelType, rulerUnit);
  const [values, setValues] = useState<Values>(fromProps);

  // New properties: take them. A new unit (chosen here or anywhere else): the label as last applied, in
  // that unit, since the opener's properties may still be in the old one.
  const unitRef = useRef(rulerUnit);
  useEffect(() => {
    setValues(valuesFrom(currentWidth, currentHeight, getLabelMargin(unitRef.current), labelType, unitRef.current));
  }, [currentWidth, currentHeight, labelType]);
  useEffect(() => {
    if (unitRef.current === rulerUnit) return;
    unitRef.current = rulerUnit;
    const size = getLabelSize(rulerUnit);
    setValues(valuesFrom(size.width, size.height, getLabelMargin(rulerUnit), getLabelType(), rulerUnit));
  }, [rulerUnit]);

  const isCircle = values.type === 'circle';
  const limits = fieldLimits[rulerUnit];
  const unitText = rulerUnit === 'mm' ? 'mm' : 'in';

  const cancel = () => {
    setValues(fromProps());
    onClose();
  };

  // What was typed but not applied is dropped by the unit's effect above.
  const switchUnit = (unit: RulerUnit) => {
    if (unit !== rulerUnit) setRulerUnit(unit);
  };

  const setWidth = (width: Field) => setValues((v) => ({ ...v, width, height: v.type === 'circle' ? width : v.height }));
  const setHeight = (height: Field) => setValues((v) => (v.type === 'circle' ? v : { ...v, height }));
  const chooseType = (type: LabelType) => setValues((v) => ({ ...v, type, height: type === 'circle' ? v.width : v.height }));

  const apply = () => {
    const height = isCircle ? values.width.value : values.height.value;
    const checked = validateLabelSetup(values.width.value, height, values.margin.value, rulerUnit);
    if (!checked.ok) {
      void showErrorAlert('Invalid Label Size', checked.message);
      return;
    }
    onSizeChange(checked.values.widthMm, checked.values.heightMm, checked.values.marginMm, values.type);
    onClose();
  };
  // A click at once after typing a size applies every key typed before it.
  const applyTyped = useAfterLateKeys(apply);

  return (
    <Dialog open={isOpen} onOpenChange={(open) => !open && cancel()}>
      <DialogContent
        draggable={false}
        onClose={cancel}
        style={{ width: 1000, maxWidth: 'calc(100vw - 32px)', maxHeight: '85vh' }}
        data-label-setup=""
      >
        <div className="grid max-h-[calc(85vh-48px)] grid-cols-3 gap-6 overflow-hidden">
          <div className="col-span-1 flex items-center justify-center rounded-lg bg-gradient-to-br from-[#f8fafc] to-[#e5e7eb] p-6">
            <LabelPreview width={values.width.value} height={values.height.value} isCircle={isCircle} rulerUnit={rulerUnit} />
          </div>
          <div className="col-span-2 flex flex-col gap-5 overflow-y-auto p-1">
            <DialogHeader>
              <DialogTitle>Label Setup</DialogTitle>
            </DialogHeader>

            <section className="flex flex-col gap-2">
              <SectionHeading>Shape Type</SectionHeading>
              <div className="flex gap-3">
                <TypeCard selected={!isCircle} title="Rectangle" line="Custom width & height" icon={<Square size={22} />} onSelect={() => chooseType('rectangle')} />
                <TypeCard selected={isCircle} title="Circle" line="Equal width & height" icon={<Circle size={22} />} onSelect={() => chooseType('circle')} />
              </div>
            </section>

            <section className="flex flex-col gap-3">
              <div className="flex items-center justify-between">
                <SectionHeading>Dimensions</SectionHeading>
                <div className="flex rounded-md bg-[#f3f4f6] p-0.5" data-setup-unit-switch="">
                  {(['mm', 'in'] as const).map((unit) => (
                    <button
                      key={unit}
                      type="button"
                      aria-pressed={rulerUnit === unit}
                      className={`rounded px-3 py-0.5 text-xs font-medium ${rulerUnit === unit ? 'bg-white text-[#2563eb] shadow-sm' : 'text-[#6b7280]'}`}
                      onClick={() => switchUnit(unit)}
                    >
                      {unit === 'mm' ? 'mm' : 'inch'}
                    </button>
                  ))}
                </div>
              </div>
              <div className="grid grid-cols-2 gap-4">
                <label className="flex flex-col gap-1 text-sm text-[rgb(55,65,81)]">
                  Width
                  <span className="flex items-center gap-2">
                    <Input type="number" name="width" data-autofocus="" {...limits.width} value={values.width.text} onChange={(e) => setWidth(typedField(e.target.value))} />
                    <span className="text-sm text-[#6b7280]">{unitText}</span>
                  </span>
                </label>
                <label className="flex flex-col gap-1 text-sm text-[rgb(55,65,81)]">
                  Height
                  <span className="flex items-center gap-2">
                    <Input
                      type="number"
                      name="height"
                      {...limits.height}
                      disabled={isCircle}
                      value={values.height.text}
                      onChange={(e) => setHeight(typedField(e.target.value))}
                    />
                    <span className="text-sm text-[#6b7280]">{unitText}</span>
                  </span>
                </label>
              </div>
              <div className="flex flex-col gap-1">
                <SectionHeading>Margin</SectionHeading>
                <span className="flex w-1/2 items-center gap-2 pr-2">
                  <Input
                    type="number"
                    name="margin"
                    {...limits.margin}
                    value={values.margin.text}
                    onChange={(e) => setValues((v) => ({ ...v, margin: typedField(e.target.value) }))}
                  />
                  <span className="text-sm text-[#6b7280]">{unitText}</span>
                </span>
              </div>
            </section>

            <section className="flex flex-col gap-3">
              <SectionHeading>Quick Sizes</SectionHeading>
              <PresetRow caption="Width Presets" presets={widthPresets[rulerUnit]} value={values.width.value} unit={rulerUnit} onPick={(v) => setWidth(fieldOf(v, rulerUnit))} />
              {!isCircle && (
                <PresetRow caption="Height Presets" presets={heightPresets[rulerUnit]} value={values.height.value} unit={rulerUnit} onPick={(v) => setHeight(fieldOf(v, rulerUnit))} />
              )}
            </section>

            <DialogFooter>
              <button type="button" className="rounded-lg border border-[#e5e7eb] bg-white px-4 py-2 text-sm font-medium text-[rgb(55,65,81)] hover:bg-[#f3f4f6]" onClick={cancel}>
                Cancel
              </button>
              <button type="button" className="rounded-lg bg-[#2563eb] px-4 py-2 text-sm font-medium text-white hover:bg-[#1e40af]" onClick={applyTyped}>
                Apply Changes
              </button>
            </DialogFooter>
          </div>
        </div>
      </DialogContent>
    </Dialog>
  );
}
