// Zoom steps of the status bar. Every zoom the controls set is clamped to 0.5 … 20.

export const MIN_ZOOM = 0.5;
export const MAX_ZOOM = 20;
export const ZOOM_STEP = 0.25;
/** The zoom a stored zoom outside the range is restored as: the document store's start value. */
export const DEFAULT_ZOOM = 1;

export const isZoomInRange = (scale: number) => Number.isFinite(scale) && scale >= MIN_ZOOM && scale <= MAX_ZOOM;

/**
 * Per cent. Only steps inside the zoom range are offered: a 25 % entry would give 50 %, the nearest zoom
 * there is.
 */
export const zoomPresets: readonly number[] = [25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 300, 400, 500].filter(
  (percent) => isZoomInRange(percent / 100),
);

export function clampZoom(scale: number): number {
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, scale));
}

export const zoomedOut = (scale: number) => clampZoom(scale - ZOOM_STEP);
export const zoomedIn = (scale: number) => clampZoom(scale + ZOOM_STEP);
export const presetZoom = (percent: number) => clampZoom(percent / 100);

/** The zoom as the level button shows it: 100%. */
export function formatZoom(scale: number): string {
  return `${Math.round(scale * 100)}%`;
}

/** The preset that the menu highlights: within 0.1 per cent of the zoom. */
export function isCurrentPreset(percent: number, scale: number): boolean {
  return Math.abs(percent - scale * 100) < 0.1;
}

export interface ZoomView {
  /** The label's size in canvas pixels. */
  label: { width: number; height: number };
  /** Where the label's top-left corner lies in the canvas area (screen pixels), as the last fit put it. */
  position: { x: number; y: number };
  /** The part of the canvas area that nothing floats over: its width, and its height down to the status bar. */
  free: { width: number; height: number };
}

/**
 * Whether the label at a zoom, its top-left corner staying where the fit put it, ends inside the free
 * part of the canvas area. A zoom that does not would hide the label's far side behind the status bar or
 * beyond the window's edge.
 */
export function zoomShowsLabel(scale: number, { label, position, free }: ZoomView): boolean {
  return position.x + label.width * scale <= free.width && position.y + label.height * scale <= free.height;
}
