import { useUiStore } from './uiStore';
import { getLabelParameters, type LabelType, type RulerUnit } from './labelParameters';
import { saveLabelSettings } from './labelSettings';

export interface LabelSettingsOverrides {
  widthMm?: number;
  heightMm?: number;
  marginMm?: number;
  labelType?: LabelType;
  rulerUnit?: RulerUnit;
}

function numberOr(value: unknown, fallback: number): number {
  const n = Number(value);
  return Number.isFinite(n) && n !== 0 ? n : fallback;
}

/** Stores the current label (with any overrides) and the interface's ruler unit. */
export function persistLabelSettings(overrides: LabelSettingsOverrides = {}): void {
  const label = getLabelParameters();
  const widthMm = numberOr(overrides.widthMm ?? label.labelWidth, 60);
  const marginMm = numberOr(overrides.marginMm ?? label.labelMargin, 0);
  const labelType: LabelType = (overrides.labelType ?? label.labelType) === 'circle' ? 'circle' : 'rectangle';
  const heightMm = labelType === 'circle' ? widthMm : numberOr(overrides.heightMm ?? label.labelHeight, 30);
  const rulerUnit = overrides.rulerUnit ?? useUiStore.getState().rulerUnit;
  saveLabelSettings(widthMm, heightMm, marginMm, labelType, rulerUnit);
}
