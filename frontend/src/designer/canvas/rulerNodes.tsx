// Rulers along the label's top and left edges and the grid over it, in the ruler unit. Every length is
// divided by the zoom so they keep their size on screen; none of their nodes takes a press.

import type { ReactElement } from 'react';
import { Line, Shape, Text } from 'react-konva';
import { getLabelSize, type RulerUnit } from '../labelParameters';
import { gridLines, rulerTicks, type TickKind } from './rulers';

const RULER_COLOUR = '#555555';
const GRID_COLOUR = '#e0e0e0';

/** Tick length, line width and number size, screen pixels. */
const tickStyle: Record<TickKind, { length: number; width: number; fontSize: number }> = {
  major: { length: 10, width: 1, fontSize: 10 },
  medium: { length: 8, width: 0.7, fontSize: 9 },
  minor: { length: 5, width: 0.5, fontSize: 0 },
};
/** Gap between a tick's end and its number, screen pixels. */
const NUMBER_GAP = 16;
const NUMBER_SIDE_GAP = 8;
/** Width of a number's box per character, as a share of its font size. */
const CHARACTER_WIDTH = 0.8;

interface RulerNumberProps {
  id: string;
  /** Top-left corner of the number's box, canvas pixels. */
  x: number;
  y: number;
  align: 'center' | 'right';
  text: string;
  /** Font size on screen, pixels. */
  screenSize: number;
  scale: number;
}

/**
 * A ruler number: a box of (characters) x 0.8 x its font size, never wrapped. It is laid out at its screen
 * size and scaled down by the zoom, because a canvas draws a font of a pixel or two with its glyph advances
 * rounded, which spreads the digits apart and cuts the last one off once the zoom enlarges them.
 */
function RulerNumber({ id, x, y, align, text, screenSize, scale }: RulerNumberProps) {
  return (
    <Text
      id={id}
      x={x}
      y={y}
      scaleX={1 / scale}
      scaleY={1 / scale}
      width={text.length * screenSize * CHARACTER_WIDTH}
      align={align}
      wrap="none"
      text={text}
      fontSize={screenSize}
      fill={RULER_COLOUR}
      listening={false}
    />
  );
}

type Segment = [number, number, number, number];

/**
 * Lines of one kind drawn as one path: a ruler has a couple of hundred ticks and the grid dozens of lines,
 * and one node each made every drag frame redraw hundreds of nodes for them.
 */
function Lines({ id, segments, stroke, width }: { id: string; segments: Segment[]; stroke: string; width: number }) {
  return (
    <Shape
      id={id}
      stroke={stroke}
      strokeWidth={width}
      listening={false}
      perfectDrawEnabled={false}
      sceneFunc={(context, shape) => {
        context.beginPath();
        for (const [x1, y1, x2, y2] of segments) {
          context.moveTo(x1, y1);
          context.lineTo(x2, y2);
        }
        context.strokeShape(shape);
      }}
    />
  );
}

export function renderRulers(scale: number, unit: RulerUnit): ReactElement[] {
  const label = getLabelSize(unit);
  const k = label.scale;
  const s = scale;
  const nodes: ReactElement[] = [
    <Line key="h-baseline" id="ruler-h-baseline" points={[0, 0, label.width * k, 0]} stroke={RULER_COLOUR} strokeWidth={1 / s} listening={false} />,
    <Line key="v-baseline" id="ruler-v-baseline" points={[0, 0, 0, label.height * k]} stroke={RULER_COLOUR} strokeWidth={1 / s} listening={false} />,
  ];
  for (const axis of ['h', 'v'] as const) {
    const ticks = rulerTicks(axis === 'h' ? label.width : label.height, unit);
    for (const kind of ['major', 'medium', 'minor'] as const) {
      const length = tickStyle[kind].length / s;
      const segments = ticks
        .filter((tick) => tick.kind === kind)
        .map((tick): Segment => {
          const at = tick.value * k;
          return axis === 'h' ? [at, -length, at, 0] : [-length, at, 0, at];
        });
      if (segments.length > 0) {
        nodes.push(
          <Lines key={`${axis}-${kind}-tick`} id={`ruler-${axis}-${kind}-tick`} segments={segments} stroke={RULER_COLOUR} width={tickStyle[kind].width / s} />,
        );
      }
    }
    for (const tick of ticks) {
      if (tick.label === undefined) continue;
      const style = tickStyle[tick.kind];
      const length = style.length / s;
      const fontSize = style.fontSize / s;
      const boxWidth = tick.label.length * fontSize * CHARACTER_WIDTH;
      const at = tick.value * k;
      nodes.push(
        axis === 'h' ? (
          <RulerNumber
            key={`h-label-${tick.value}`}
            id="ruler-h-label"
            x={at - boxWidth / 2}
            y={-length - NUMBER_GAP / s}
            align="center"
            text={tick.label}
            screenSize={style.fontSize}
            scale={s}
          />
        ) : (
          <RulerNumber
            key={`v-label-${tick.value}`}
            id="ruler-v-label"
            x={-length - NUMBER_SIDE_GAP / s - boxWidth}
            y={at - fontSize / 2}
            align="right"
            text={tick.label}
            screenSize={style.fontSize}
            scale={s}
          />
        ),
      );
    }
  }
  return nodes;
}

export function renderGrid(scale: number, unit: RulerUnit): ReactElement[] {
  const label = getLabelSize(unit);
  const k = label.scale;
  const lines = gridLines(label.width, label.height, unit);
  const segments: Segment[] = [
    ...lines.horizontal.map((v): Segment => [0, v * k, label.width * k, v * k]),
    ...lines.vertical.map((v): Segment => [v * k, 0, v * k, label.height * k]),
  ];
  return [<Lines key="grid" id="canvas-grid" segments={segments} stroke={GRID_COLOUR} width={0.5 / scale} />];
}
