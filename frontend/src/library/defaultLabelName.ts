// The name offered for a design saved for the first time without one: its outline and size, rectangle_60x30.

/** Closer than this to a whole number, a size is written as that whole number (59.9999999 mm is 60). */
const WHOLE_NUMBER_TOLERANCE = 0.000001;

const FALLBACK_SIDE_MM = 50;

/** A size for a name: "0" when not finite, whole when close to it, else its shortest round-trip form. */
export function formatNameNumber(value: number): string {
  if (!Number.isFinite(value)) return '0';
  const whole = Math.round(value);
  if (Math.abs(value - whole) < WHOLE_NUMBER_TOLERANCE) return String(whole);
  return String(value);
}

function side(value: unknown): number {
  return typeof value === 'number' ? value : FALLBACK_SIDE_MM;
}

/** The default name of the current label, from the page globals `labelType`, `labelWidth`, `labelHeight`. */
export function makeDefaultLabelName(): string {
  const globals = window as unknown as Record<string, unknown>;
  const rawType = globals.labelType;
  const type = rawType === undefined || rawType === null || String(rawType) === '' ? 'rectangle' : String(rawType);
  return `${type}_${formatNameNumber(side(globals.labelWidth))}x${formatNameNumber(side(globals.labelHeight))}`;
}
