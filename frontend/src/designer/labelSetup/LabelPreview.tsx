// A scaled drawing of the label being set up, with its width and height written beside it.

import { Circle, Square } from 'lucide-react';
import type { RulerUnit } from '../labelParameters';
import { trimmedDecimals } from './labelSetupRules';

export interface LabelPreviewProps {
  width: number;
  height: number;
  isCircle: boolean;
  rulerUnit: RulerUnit;
}

/** Preview pixels per unit: 2.5 per millimetre. */
const PX_PER_UNIT: Record<RulerUnit, number> = { mm: 2.5, in: 63.5 };
export const PREVIEW_MAX_SIDE = 180;

/** The preview box's size in pixels: to scale, the longer side at most 180 px. */
export function previewBox(width: number, height: number, isCircle: boolean, unit: RulerUnit): { width: number; height: number } {
  const w = Math.max(0, width) * PX_PER_UNIT[unit];
  const h = (isCircle ? Math.max(0, width) : Math.max(0, height)) * PX_PER_UNIT[unit];
  const longer = Math.max(w, h);
  const shrink = longer > PREVIEW_MAX_SIDE ? PREVIEW_MAX_SIDE / longer : 1;
  return { width: w * shrink, height: h * shrink };
}

export function previewCaption(value: number, unit: RulerUnit): string {
  return unit === 'mm' ? `${Math.round(value)} mm` : `${trimmedDecimals(value)}"`;
}

export function LabelPreview({ width, height, isCircle, rulerUnit }: LabelPreviewProps) {
  const box = previewBox(width, height, isCircle, rulerUnit);
  const heightCaption = previewCaption(isCircle ? width : height, rulerUnit);
  return (
    <div className="flex flex-col items-center gap-4" data-label-preview="">
      <div className="flex items-center gap-3">
        <div className="flex flex-col items-center gap-2">
          <div
            className="relative border-2 border-dashed border-[#94a3b8] bg-gradient-to-br from-[#f8fafc] to-[#e2e8f0]"
            style={{ width: box.width, height: box.height, borderRadius: isCircle ? '9999px' : 6 }}
            data-preview-box=""
          >
            <div
              className="absolute inset-2 border border-dashed border-[#cbd5e1] opacity-60"
              style={{ borderRadius: isCircle ? '9999px' : 4 }}
            />
          </div>
          <div className="flex w-full items-center gap-2 text-xs text-[#64748b]">
            <span className="h-px flex-1 bg-[#cbd5e1]" />
            <span data-preview-width="">{previewCaption(width, rulerUnit)}</span>
            <span className="h-px flex-1 bg-[#cbd5e1]" />
          </div>
        </div>
        <div className="flex flex-col items-center gap-2 self-stretch pb-6 text-xs text-[#64748b]" style={{ height: box.height + 24 }}>
          <span className="w-px flex-1 bg-[#cbd5e1]" />
          <span data-preview-height="" style={{ writingMode: 'vertical-rl' }}>
            {heightCaption}
          </span>
          <span className="w-px flex-1 bg-[#cbd5e1]" />
        </div>
      </div>
      <div className="flex items-center gap-2 text-sm text-[#475569]">
        {isCircle ? <Circle size={16} aria-hidden="true" /> : <Square size={16} aria-hidden="true" />}
        {isCircle ? 'Circle Label' : 'Rectangle Label'}
      </div>
    </div>
  );
}
