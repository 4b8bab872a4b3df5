// Boxes on the canvas, and drawing again only such a part of it.

/** A box of pixels; one with no area stands for nothing. */
export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const NOTHING: Box = { x: 0, y: 0, width: 0, height: 0 };

export const isEmpty = (box: Box) => !(box.width > 0 && box.height > 0);

/** The smallest box holding both; a box with no area adds nothing. */
export function unite(a: Box, b: Box): Box {
  if (isEmpty(a)) return b;
  if (isEmpty(b)) return a;
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x, y, width: Math.max(a.x + a.width, b.x + b.width) - x, height: Math.max(a.y + a.height, b.y + b.height) - y };
}

export const intersects = (a: Box, b: Box) =>
  !isEmpty(a) && !isEmpty(b) && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

/**
 * The box in whole pixels of a canvas `width` x `height`: scaled by `ratio` (pixels per unit of the box),
 * rounded outwards by `pad` pixels, then cut to the canvas; nothing when nothing is left.
 */
export function wholePixels(box: Box, pad: number, width: number, height: number, ratio = 1): Box {
  if (isEmpty(box)) return NOTHING;
  const x = Math.max(0, Math.floor(box.x * ratio - pad));
  const y = Math.max(0, Math.floor(box.y * ratio - pad));
  const right = Math.min(width, Math.ceil((box.x + box.width) * ratio + pad));
  const bottom = Math.min(height, Math.ceil((box.y + box.height) * ratio + pad));
  return right > x && bottom > y ? { x, y, width: right - x, height: bottom - y } : NOTHING;
}

/** Clears `device` (device pixels) of a context and runs `draw` cut to it, in the context's own transform. */
export function withinPart(context: CanvasRenderingContext2D, device: Box, draw: () => void): void {
  const base = context.getTransform();
  context.save();
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(device.x, device.y, device.width, device.height);
  context.beginPath();
  context.rect(device.x, device.y, device.width, device.height);
  context.clip();
  context.setTransform(base);
  try {
    draw();
  } finally {
    context.restore();
  }
}

/**
 * Clears `device` (device pixels) of a context and runs `draw` in the context's own transform, with no
 * clip: what it draws outside `device` is left there to be ignored. A path cut by a clip comes out
 * differently along the whole piece of it that is left, not only near the cut (an arc's outline was seen
 * to differ 60 pixels from it), so a part that must show what drawing the whole canvas shows is drawn
 * this way and only `device` of it is used.
 */
export function overPart(context: CanvasRenderingContext2D, device: Box, draw: () => void): void {
  context.save();
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(device.x, device.y, device.width, device.height);
  context.restore();
  draw();
}

/** Replaces `device` (device pixels) of a context with the same pixels of a picture. */
export function copyPart(from: HTMLCanvasElement, to: CanvasRenderingContext2D, device: Box): void {
  to.save();
  to.setTransform(1, 0, 0, 1, 0, 0);
  to.clearRect(device.x, device.y, device.width, device.height);
  to.drawImage(from, device.x, device.y, device.width, device.height, device.x, device.y, device.width, device.height);
  to.restore();
}
