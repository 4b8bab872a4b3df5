// The step that applies a new label size from the label setup dialog.

import { useDesignStore } from '../designStore';
import {
  carriesDefaultName,
  defaultLabelName,
  dispatchLabelSizeChanged,
  getLabelParameters,
  getLabelSize,
  setLabelParameters,
  type LabelParameters,
  type LabelType,
} from '../labelParameters';
import { persistLabelSettings } from '../persistLabelSettings';

/**
 * Sets the label's size (and margin and type when given), announces it and stores the settings. A design
 * that still carries the default name of the old label takes that of the new one, so the title and the
 * first save offer rectangle_100x150 after a change to 100 × 150 mm, not the name of the size it started at.
 */
export function applyLabelSize(widthMm: number, heightMm: number, marginMm?: number, labelType?: LabelType, store = useDesignStore): void {
  const type: LabelType = (labelType ?? getLabelParameters().labelType) === 'circle' ? 'circle' : 'rectangle';
  const height = type === 'circle' ? widthMm : heightMm;
  const values: Partial<LabelParameters> = { labelWidth: widthMm, labelHeight: height };
  if (marginMm !== undefined) values.labelMargin = marginMm;
  if (labelType !== undefined) values.labelType = labelType;
  if (carriesDefaultName()) values.labelName = defaultLabelName(type, widthMm, height);
  setLabelParameters(values);
  dispatchLabelSizeChanged({
    width: widthMm,
    height,
    ...(marginMm !== undefined ? { margin: marginMm } : {}),
    ...(labelType !== undefined ? { labelType } : {}),
  });
  const pixels = getLabelSize('px');
  store.getState().setCanvasSizePixels({ width: pixels.width, height: pixels.height });
  const margin = marginMm ?? Number(getLabelParameters().labelMargin ?? 0);
  persistLabelSettings({ widthMm, heightMm: height, marginMm: Number.isFinite(margin) ? margin : 0, labelType: type });
  console.log('Label size changed to:', widthMm, '\u00d7', height, 'mm', 'margin:', margin, 'type:', type);
}
