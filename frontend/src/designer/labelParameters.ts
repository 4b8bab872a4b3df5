// The label itself (size, margin, outline, library row) lives in page globals, set up by the page shell and
// the application root; the design's name and whether it is new to the library are held by the page's save
// service, which takes them over as it is made. Every part reads and writes all of them through the
// accessors below.

export type LabelType = 'rectangle' | 'circle';
export type RulerUnit = 'mm' | 'in';
export type LengthUnit = 'px' | RulerUnit;

/** Canvas pixels per millimetre: 96 per inch. */
export const PIXELS_PER_MM = 3.779528;
/** Canvas pixels per inch: a picture for a printer of N dpi is drawn at N / 96 of its pixels a canvas pixel. */
export const CANVAS_DPI = 96;
export const MM_PER_INCH = 25.4;

export interface LabelParameters {
  /** Row id of the stored design; 0 = not stored yet. */
  designId: number;
  /** The stored design's key; empty = none. */
  designKey: string;
  labelName: string;
  /** Millimetres, 10 to 200. */
  labelWidth: number;
  /** Millimetres, 10 to 200; equal to the width for a round label. */
  labelHeight: number;
  /** Millimetres, 0 to 50 and at most half the width and half the height. */
  labelMargin: number;
  labelType: LabelType;
  /** True while the design has not been stored: the first save asks for a name. */
  isNewDesign: boolean;
  pixelsPerMm: number;
  /** A design handed to the page at start; null = none. */
  labelContent: unknown;
}

export const labelParameterDefaults: Readonly<LabelParameters> = Object.freeze({
  designId: 0,
  designKey: '',
  labelName: 'New Design',
  labelWidth: 60,
  labelHeight: 30,
  labelMargin: 0,
  labelType: 'rectangle',
  isNewDesign: true,
  pixelsPerMm: PIXELS_PER_MM,
  labelContent: null,
});

const parameterNames = Object.keys(labelParameterDefaults) as (keyof LabelParameters)[];

declare global {
  // The page globals as they may be found: the page shell and hand-written pages set some of them only.
  interface Window {
    designId?: number;
    designKey?: string;
    labelWidth?: number;
    labelHeight?: number;
    labelMargin?: number;
    labelType?: LabelType;
    pixelsPerMm?: number;
    labelContent?: unknown;
  }
}

/** The design's name and new-design flag, unset ones absent. */
export type LabelIdentity = Partial<Pick<LabelParameters, 'labelName' | 'isNewDesign'>>;

/** Whoever holds the design's name and new-design flag: the page's save service. */
export interface LabelIdentityHolder {
  labelIdentity(): LabelIdentity;
  /** Sets the given members; the others stay as they are. */
  setLabelIdentity(values: LabelIdentity): void;
}

const identityNames = ['labelName', 'isNewDesign'] as const satisfies readonly (keyof LabelParameters)[];
const globalNames = parameterNames.filter((name) => !(identityNames as readonly string[]).includes(name));

/** Holds the two until a save service takes them over (the page's start, and tests without one). */
function looseIdentity(): LabelIdentityHolder {
  let held: LabelIdentity = {};
  return {
    labelIdentity: () => held,
    setLabelIdentity: (values) => {
      held = { ...held, ...values };
    },
  };
}

let identityHolder: LabelIdentityHolder = looseIdentity();

/**
 * Hands the design's name and new-design flag to `holder` from now on; answers what was held so far, for the
 * new holder to start from.
 */
export function holdLabelIdentity(holder: LabelIdentityHolder): LabelIdentity {
  const current = identityHolder.labelIdentity();
  identityHolder = holder;
  return current;
}

/**
 * Takes the name and new-design flag a page was handed as globals (a hand-written page may set them before
 * the editor starts) into the holder, and removes the globals, which nothing reads after that.
 */
export function takeHandedInIdentity(): void {
  const page = window as unknown as Record<string, unknown>;
  const handed: Record<string, unknown> = {};
  for (const name of identityNames) {
    if (page[name] !== undefined) handed[name] = page[name];
    delete page[name];
  }
  if (Object.keys(handed).length > 0) identityHolder.setLabelIdentity(handed as LabelIdentity);
}

/** The label values as they stand, unset ones absent; no defaults are filled in. */
export function getLabelParameters(): Partial<LabelParameters> {
  const values: Record<string, unknown> = {};
  const page = window as unknown as Record<string, unknown>;
  for (const name of globalNames) if (page[name] !== undefined) values[name] = page[name];
  const identity = identityHolder.labelIdentity();
  for (const name of identityNames) if (identity[name] !== undefined) values[name] = identity[name];
  return values as Partial<LabelParameters>;
}

/** Writes the given label values; the others stay as they are. */
export function setLabelParameters(values: Partial<LabelParameters>): void {
  const target = window as unknown as Record<string, unknown>;
  for (const name of globalNames) if (name in values) target[name] = values[name];
  const identity: Record<string, unknown> = {};
  for (const name of identityNames) if (name in values) identity[name] = values[name];
  if (Object.keys(identity).length > 0) identityHolder.setLabelIdentity(identity as LabelIdentity);
}

/** A page global taken as a number; the fallback when it is absent, 0 or not a number. */
function dimension(value: unknown, fallback: number): number {
  const n = Number(value);
  return Number.isFinite(n) && n !== 0 ? n : fallback;
}

function pixelsPerMm(): number {
  const n = Number(window.pixelsPerMm);
  return Number.isFinite(n) && n > 0 ? n : PIXELS_PER_MM;
}

export function getLabelName(): string {
  const { labelName } = identityHolder.labelIdentity();
  return labelName ? labelName : 'New Design';
}

export function getLabelType(): LabelType {
  return window.labelType ? window.labelType : 'rectangle';
}

export interface LabelSize {
  width: number;
  height: number;
  /** Canvas pixels per unit of the asked unit. */
  scale: number;
}

export function getLabelSize(unit: LengthUnit = 'px'): LabelSize {
  const w = dimension(window.labelWidth, labelParameterDefaults.labelWidth);
  const h = dimension(window.labelHeight, labelParameterDefaults.labelHeight);
  const p = pixelsPerMm();
  if (unit === 'mm') return { width: w, height: h, scale: p };
  if (unit === 'in') return { width: w / MM_PER_INCH, height: h / MM_PER_INCH, scale: p * MM_PER_INCH };
  return { width: w * p, height: h * p, scale: 1 };
}

export function getLabelMargin(unit: LengthUnit = 'px'): number {
  const n = Number(window.labelMargin);
  const m = Number.isFinite(n) ? n : 0;
  if (unit === 'mm') return m;
  if (unit === 'in') return m / MM_PER_INCH;
  return m * pixelsPerMm();
}

/** Closer than this to a whole number, a size in a name is written as that whole number (59.9999999 mm is 60). */
const WHOLE_NUMBER_TOLERANCE = 0.000001;

/** A size for a name: "0" when not finite, whole when close to it, else its shortest round-trip form. */
export function formatNameNumber(value: number): string {
  if (!Number.isFinite(value)) return '0';
  const whole = Math.round(value);
  if (Math.abs(value - whole) < WHOLE_NUMBER_TOLERANCE) return String(whole);
  return String(value);
}

/** The name a design has until the user names it: its outline and size in millimetres, rectangle_60x30. */
export function defaultLabelName(type: unknown, widthMm: number, heightMm: number): string {
  const outline = type === undefined || type === null || String(type) === '' ? 'rectangle' : String(type);
  return `${outline}_${formatNameNumber(widthMm)}x${formatNameNumber(heightMm)}`;
}

/**
 * Whether the design carries the default name of the label as it is now, never having been stored under
 * a name of the user's: such a name follows the label's size and outline when they change.
 */
export function carriesDefaultName(): boolean {
  const { labelName, isNewDesign } = identityHolder.labelIdentity();
  if (isNewDesign === false) return false;
  return labelName === defaultLabelName(window.labelType, Number(window.labelWidth), Number(window.labelHeight));
}

/**
 * The size of a new shape: a fraction of the label's shorter side in canvas pixels, rounded to whole
 * steps (halves up) and held at a minimum; 1 for the fraction 0.
 */
export function sizeRelativeToLabel(fraction: number, step: number, minimum: number): number {
  if (fraction === 0) return 1;
  const { width, height } = getLabelSize('px');
  return Math.max(minimum, Math.round((Math.min(width, height) * fraction) / step) * step);
}

/** The window event that announces a change of the label. */
export const LABEL_SIZE_CHANGED_EVENT = 'labelSizeChanged';

export interface LabelSizeChangedDetail {
  /** Millimetres. */
  width: number;
  height: number;
  margin?: number;
  labelType?: LabelType;
}

/** Announces a label change; send it after `LabelParameters` have been changed. */
export function dispatchLabelSizeChanged(detail: LabelSizeChangedDetail): void {
  window.dispatchEvent(new CustomEvent<LabelSizeChangedDetail>(LABEL_SIZE_CHANGED_EVENT, { detail }));
}

/** Listens to label changes; the returned function stops listening. */
export function onLabelSizeChanged(handler: (detail: LabelSizeChangedDetail) => void): () => void {
  const listener = (event: Event) => handler((event as CustomEvent<LabelSizeChangedDetail>).detail);
  window.addEventListener(LABEL_SIZE_CHANGED_EVENT, listener);
  return () => window.removeEventListener(LABEL_SIZE_CHANGED_EVENT, listener);
}
