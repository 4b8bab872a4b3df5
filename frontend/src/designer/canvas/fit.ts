// Zoom and placement of the label in the canvas area: the fit, and the wheel zoom about the pointer.

export const MIN_ZOOM = 0.5;
export const MAX_ZOOM = 20;
export const ZOOM_STEP = 0.25;
/** The fitted label takes this share of the area's width or height, whichever is tighter. */
export const FIT_SHARE = 0.6;

export interface Point {
  x: number;
  y: number;
}

export interface Size {
  width: number;
  height: number;
}

export interface StageView {
  scale: number;
  /** Stage position: screen pixels within the area of the canvas point (0, 0). */
  position: Point;
}

/** Every zoom control keeps the scale within 0.5 to 20. */
export function clampZoom(scale: number): number {
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, scale));
}

const finiteOr = (value: number, fallback: number) => (Number.isFinite(value) ? value : fallback);

/**
 * The scale and position that fit a label of `label` canvas pixels into an area of `area` screen pixels:
 * 0.6 of the tighter side, rounded to a quarter (halves up), 1 when that rounds to nothing, then clamped;
 * the label centred.
 */
export function computeCanvasFit(area: Size, label: Size): StageView {
  const a = Math.max(1, finiteOr(area.width, 1));
  const b = Math.max(1, finiteOr(area.height, 1));
  const lw = Math.max(1, finiteOr(label.width, 1));
  const lh = Math.max(1, finiteOr(label.height, 1));
  const f = Math.min((a / lw) * FIT_SHARE, (b / lh) * FIT_SHARE);
  const rounded = Math.floor(f / ZOOM_STEP + 0.5) * ZOOM_STEP;
  const scale = clampZoom(rounded === 0 || !Number.isFinite(rounded) ? 1 : rounded);
  return {
    scale,
    position: { x: finiteOr((a - lw * scale) / 2, 0), y: finiteOr((b - lh * scale) / 2, 0) },
  };
}

/**
 * One wheel step: a quarter out for a turn towards the user (positive delta), a quarter in away from the
 * user, whatever the size of the delta; the canvas point under the pointer stays under it.
 */
export function zoomAtPointer(view: StageView, pointer: Point, deltaY: number): StageView {
  const scale = clampZoom(view.scale - ZOOM_STEP * Math.sign(deltaY || 0));
  const at = (p: number, stage: number) => p - ((p - stage) / view.scale) * scale;
  return { scale, position: { x: at(pointer.x, view.position.x), y: at(pointer.y, view.position.y) } };
}

/** A point of the area in canvas coordinates. */
export function toCanvasPoint(view: StageView, p: Point): Point {
  return { x: (p.x - view.position.x) / view.scale, y: (p.y - view.position.y) / view.scale };
}
