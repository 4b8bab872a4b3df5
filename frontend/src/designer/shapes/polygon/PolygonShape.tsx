import { useMemo } from 'react';
import { Line } from 'react-konva';
import { outlineBox, outlineStroke, topNodeProps, type ShapeRendererProps } from '../../canvas/rendererContract';
import { fitPointsToBox } from '../geometry/geometry';
import { drawableSides, regularPolygonPoints } from './geometry';

export function PolygonShape({ shapeProps: s, isBackground }: ShapeRendererProps<'polygon'>) {
  const box = outlineBox(s);
  const points = useMemo(
    () => fitPointsToBox(regularPolygonPoints(drawableSides(s.sides), 100, 100), box.width, box.height),
    [s.sides, box.width, box.height],
  );
  return (
    <Line
      {...topNodeProps(s, isBackground)}
      points={points}
      closed
      offsetX={box.width / 2}
      offsetY={box.height / 2}
      fill={s.fill}
      {...outlineStroke(s)}
    />
  );
}
