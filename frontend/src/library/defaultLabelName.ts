// The name offered for a design saved for the first time without one: its outline and size, rectangle_60x30.

import { defaultLabelName } from '../designer/labelParameters';

const FALLBACK_SIDE_MM = 50;

function side(value: unknown): number {
  return typeof value === 'number' ? value : FALLBACK_SIDE_MM;
}

/** The default name of the current label, from the page globals `labelType`, `labelWidth`, `labelHeight`. */
export function makeDefaultLabelName(): string {
  const globals = window as unknown as Record<string, unknown>;
  return defaultLabelName(globals.labelType, side(globals.labelWidth), side(globals.labelHeight));
}
