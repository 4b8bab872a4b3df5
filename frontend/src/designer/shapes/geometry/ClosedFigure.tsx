import { useMemo } from 'react';
import { Line } from 'react-konva';
import { outlineBox, outlineStroke, topNodeProps } from '../contract';
import type { Shape } from '../types';
import { fitPointsToBox } from './geometry';

export interface ClosedFigureProps {
  shape: Shape;
  isBackground: boolean;
  /** The figure's corners [x0, y0, x1, y1, …] in any units; they are stretched over the outline box. */
  figure: readonly number[];
}

/** A filled, closed outline through the figure's corners: how a free geometry and a regular polygon draw. */
export function ClosedFigure({ shape, isBackground, figure }: ClosedFigureProps) {
  const box = outlineBox(shape);
  const points = useMemo(() => fitPointsToBox(figure, box.width, box.height), [figure, box.width, box.height]);
  return (
    <Line
      {...topNodeProps(shape, isBackground)}
      points={points}
      closed
      offsetX={box.width / 2}
      offsetY={box.height / 2}
      fill={shape.fill}
      {...outlineStroke(shape)}
    />
  );
}
