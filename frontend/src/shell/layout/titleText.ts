// The title the editor hands to its title bar: the label's name and size in the current ruler unit.

import { getLabelName, getLabelSize, type RulerUnit } from '../../designer/labelParameters';

/** Two decimals, then trailing zeros and a trailing decimal point dropped: 60, 2.36, 1.5. */
export function formatTitleNumber(value: number): string {
  return value.toFixed(2).replace(/\.?0+$/, '');
}

/** "name (width × height unit)", e.g. rectangle_60x30 (60 × 30mm). */
export function buildTitleText(name: string, width: number, height: number, unit: RulerUnit): string {
  return `${name} (${formatTitleNumber(width)} \u00d7 ${formatTitleNumber(height)}${unit})`;
}

/** The title of the label as the page globals hold it now. */
export function currentTitleText(unit: RulerUnit): string {
  const size = getLabelSize(unit);
  return buildTitleText(getLabelName(), size.width, size.height, unit);
}
