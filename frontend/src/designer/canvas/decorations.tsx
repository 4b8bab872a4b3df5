// The label background, the shade over what lies outside the label, the margin guide, the label border,
// the snap guides and the lock badges. All but the background keep their size on screen and take no press.

import type { ReactElement } from 'react';
import { Circle, Group, Line, Path, Rect, Shape as CustomShape } from 'react-konva';
import { CircleShape } from '../shapes/circle/CircleShape';
import { RectangleShape } from '../shapes/rectangle/RectangleShape';
import type { Shape } from '../shapes/types';
import type { LabelType } from '../labelParameters';
import type { Size } from './fit';
import { LIVE_AID_GROUP_NAME, LIVE_AID_NAME } from './dragSnapshot';
import { BACKGROUND_ID } from '../shapes/contract';
import { withDefaults } from './renderers';
import type { Guides } from './snapping';

const GUIDE_BLUE = '#2563eb';
const SNAP_RED = '#ef4444';
/** Outline width of the label background; pictures with the background draw it without. */
export const BACKGROUND_STROKE_WIDTH = 0.5;

export function renderLabelBackground(labelType: LabelType, size: Size): ReactElement {
  const record = {
    id: BACKGROUND_ID,
    name: BACKGROUND_ID,
    x: size.width / 2,
    y: size.height / 2,
    width: size.width,
    height: size.height,
    fill: '#ffffff',
    stroke: '#cccccc',
    strokeWidth: BACKGROUND_STROKE_WIDTH,
  };
  if (labelType === 'circle') {
    return <CircleShape key={BACKGROUND_ID} shapeProps={withDefaults({ ...record, type: 'circle' } as Shape & { type: 'circle' })} isBackground />;
  }
  return <RectangleShape key={BACKGROUND_ID} shapeProps={withDefaults({ ...record, type: 'rectangle' } as Shape & { type: 'rectangle' })} isBackground />;
}

/**
 * The shade over what lies outside the label: the canvas area's own grey, mostly opaque, so that a shape
 * or the part of one that runs past the label's edge (or, on a round label, into the corners of its box)
 * shows faintly, plainly apart from what prints. Pictures of the label leave it out with the rest of the
 * decoration, and print only what lies on the label.
 */
export const OUTSIDE_SHADE = 'rgba(229, 231, 235, 0.75)';

/**
 * Drawn in the pixels of the canvas it is drawn on, over all of it but the label; a rectangular label's
 * edges are taken out to whole pixels, so no pixel of the label is dimmed. While a selection is dragged it
 * and the decoration above it are drawn live over the pictures of the still shapes (`LIVE_AID_NAME`): the
 * rulers' ticks blend with the shade exactly as in a full drawing, which a picture of the two together,
 * laid over the shapes, would round differently.
 */
export function renderOutsideShade(labelType: LabelType, size: Size): ReactElement {
  const { width, height } = size;
  return (
    <CustomShape
      key="outside-shade"
      name={LIVE_AID_NAME}
      listening={false}
      perfectDrawEnabled={false}
      sceneFunc={(context) => {
        const native = (context as unknown as { _context?: CanvasRenderingContext2D })._context;
        if (!native) return;
        const m = native.getTransform();
        const at = (x: number, y: number) => ({ x: m.a * x + m.c * y + m.e, y: m.b * x + m.d * y + m.f });
        const [topLeft, bottomRight] = [at(0, 0), at(width, height)];
        native.save();
        native.setTransform(1, 0, 0, 1, 0, 0);
        native.beginPath();
        // The whole canvas clockwise, the label against it, so the label is left out of the fill.
        native.rect(0, 0, native.canvas.width, native.canvas.height);
        if (labelType === 'circle') {
          const radius = (Math.min(width, height) / 2) * Math.hypot(m.a, m.b);
          const centre = at(width / 2, height / 2);
          native.moveTo(centre.x + radius, centre.y);
          native.arc(centre.x, centre.y, radius, 0, 2 * Math.PI, true);
        } else {
          const [left, top] = [Math.floor(Math.min(topLeft.x, bottomRight.x)), Math.floor(Math.min(topLeft.y, bottomRight.y))];
          const [right, bottom] = [Math.ceil(Math.max(topLeft.x, bottomRight.x)), Math.ceil(Math.max(topLeft.y, bottomRight.y))];
          native.moveTo(left, top);
          native.lineTo(left, bottom);
          native.lineTo(right, bottom);
          native.lineTo(right, top);
        }
        native.closePath();
        native.fillStyle = OUTSIDE_SHADE;
        native.fill();
        native.restore();
      }}
    />
  );
}

export function renderMarginGuide(labelType: LabelType, size: Size, margin: number, scale: number): ReactElement | null {
  if (!(margin > 0)) return null;
  const style = { stroke: GUIDE_BLUE, strokeWidth: 1 / scale, dash: [4 / scale, 4 / scale], listening: false };
  if (labelType === 'circle') {
    const radius = Math.min(size.width, size.height) / 2 - margin;
    if (radius <= 0) return null;
    return <Circle key="margin-guide-circle" x={size.width / 2} y={size.height / 2} radius={radius} {...style} />;
  }
  return (
    <Rect
      key="margin-guide-rect"
      x={margin}
      y={margin}
      width={Math.max(0, size.width - 2 * margin)}
      height={Math.max(0, size.height - 2 * margin)}
      {...style}
    />
  );
}

export function renderLabelBorder(labelType: LabelType, size: Size, scale: number): ReactElement {
  const style = { stroke: GUIDE_BLUE, strokeWidth: 2 / scale, dash: [8 / scale, 8 / scale], listening: false };
  if (labelType === 'circle') {
    return <Circle key="canvas-border" x={size.width / 2} y={size.height / 2} radius={Math.min(size.width, size.height) / 2} {...style} />;
  }
  return <Rect key="canvas-border" x={0} y={0} width={size.width} height={size.height} {...style} />;
}

/** `renderSnapGuides`: every target within reach of the dragged shape, across the whole label. */
export function renderSnapGuides(guides: Guides, size: Size, scale: number): ReactElement {
  const style = { stroke: SNAP_RED, strokeWidth: 1 / scale, dash: [4 / scale, 4 / scale], listening: false };
  return (
    <Group name={LIVE_AID_GROUP_NAME} listening={false}>
      {guides.vertical.map((x, i) => (
        <Line key={`v-guide-${i}`} points={[x, 0, x, size.height]} {...style} />
      ))}
      {guides.horizontal.map((y, i) => (
        <Line key={`h-guide-${i}`} points={[0, y, size.width, y]} {...style} />
      ))}
    </Group>
  );
}

const PADLOCK = 'M19 11H5V21H19V11Z M17 11V7C17 4.23858 14.7614 2 12 2C9.23858 2 7 4.23858 7 7V11';

/** A padlock on the centre of every selected locked shape, upright, 24 screen pixels across. */
export function renderLockBadges(shapes: readonly Shape[], selected: readonly string[], scale: number): ReactElement[] {
  const byId = new Map(shapes.map((shape) => [shape.id, shape]));
  const u = 24 / scale;
  const badges: ReactElement[] = [];
  for (const id of selected) {
    const shape = byId.get(id);
    if (!shape?.locked) continue;
    badges.push(
      <Group key={`lock-icon-${id}`} name={LIVE_AID_NAME} x={shape.x} y={shape.y} listening={false}>
        <Circle
          radius={0.6 * u}
          fill="rgba(255, 255, 255, 0.9)"
          shadowColor="#000"
          shadowBlur={4 / scale}
          shadowOpacity={0.2}
        />
        <Path
          data={PADLOCK}
          scaleX={u / 24}
          scaleY={u / 24}
          offsetX={12}
          offsetY={12}
          stroke={GUIDE_BLUE}
          strokeWidth={2}
          lineCap="round"
          lineJoin="round"
        />
      </Group>,
    );
  }
  return badges;
}
