// Sizes of the image import: the shown picture and its crop, the working raster tied to the label, and
// the new image shape.

import { CANVAS_DPI } from '../labelParameters';

export interface Size {
  width: number;
  height: number;
}

export interface Area {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Room left around a picture fitted into the crop panel. */
const PANEL_INSET = 20;

/**
 * The shown picture's size for crop arithmetic: as measured, unless that is at least the picture's own
 * size in either direction; then the picture fitted into the panel less 20 pixels (never enlarged).
 */
export function shownPictureSize(measured: Size | null, natural: Size, panel: Size): Size {
  if (measured && measured.width > 0 && measured.height > 0 && measured.width < natural.width && measured.height < natural.height) {
    return measured;
  }
  const factor = Math.min((panel.width - PANEL_INSET) / natural.width, (panel.height - PANEL_INSET) / natural.height);
  return factor < 1 && factor > 0 ? { width: natural.width * factor, height: natural.height * factor } : { ...natural };
}

/** The crop box in per cent of the shown picture at start: 80 % x 80 %, centred. */
export const INITIAL_CROP_PERCENT: Readonly<Area> = Object.freeze({ x: 10, y: 10, width: 80, height: 80 });

/** A crop box in per cent of the shown picture as shown pixels, each value a whole pixel. */
export function percentToShownPixels(box: Area, shown: Size): Area {
  return {
    x: Math.round((box.x / 100) * shown.width),
    y: Math.round((box.y / 100) * shown.height),
    width: Math.round((box.width / 100) * shown.width),
    height: Math.round((box.height / 100) * shown.height),
  };
}

/** A crop in shown pixels as a region of the picture in its own pixels, kept inside the picture. */
export function cropInPicture(crop: Area, shown: Size, natural: Size): Area {
  const kx = natural.width / shown.width;
  const ky = natural.height / shown.height;
  const x = Math.min(Math.max(0, crop.x * kx), natural.width - 1);
  const y = Math.min(Math.max(0, crop.y * ky), natural.height - 1);
  return {
    x,
    y,
    width: Math.max(1, Math.min(crop.width * kx, natural.width - x)),
    height: Math.max(1, Math.min(crop.height * ky, natural.height - y)),
  };
}

/** The working raster is never finer than the label at this resolution along its longer side. */
export const MAX_WORKING_DPI = 600;

/**
 * The working raster: five times the label's shorter side in canvas pixels wide (the fraction dropped),
 * as high as keeps the picture's proportions, so a large photograph is reduced before the per-pixel
 * passes. A picture far taller than wide would make that raster enormous (a 50 x 1000 picture on a 200 mm
 * label: 3779 x 75580), so its longer side is held to the label's longer side at 600 dpi, both sides
 * scaled alike.
 */
export function workingRasterSize(canvasSize: Size, picture: Size): Size {
  const width = Math.max(1, Math.floor(5 * Math.min(canvasSize.width, canvasSize.height)));
  const height = Math.max(1, Math.floor((width * picture.height) / picture.width + 1e-9));
  const cap = Math.max(1, Math.floor((MAX_WORKING_DPI / CANVAS_DPI) * Math.max(canvasSize.width, canvasSize.height)));
  const longest = Math.max(width, height);
  if (!(longest > cap)) return { width, height };
  const scale = cap / longest;
  return {
    width: Math.min(cap, Math.max(1, Math.round(width * scale))),
    height: Math.min(cap, Math.max(1, Math.round(height * scale))),
  };
}

/** The new shape's box: `side` along the raster's longer direction, the other in proportion. */
export function importedShapeSize(raster: Size, side: number): Size {
  return raster.width > raster.height
    ? { width: side, height: (side * raster.height) / raster.width }
    : { width: (side * raster.width) / raster.height, height: side };
}
