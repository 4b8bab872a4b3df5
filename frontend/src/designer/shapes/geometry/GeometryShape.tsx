import { useMemo } from 'react';
import { Line } from 'react-konva';
import { outlineBox, outlineStroke, topNodeProps, type ShapeRendererProps } from '../../canvas/rendererContract';
import { fitPointsToBox } from './geometry';

export function GeometryShape({ shapeProps: s, isBackground }: ShapeRendererProps<'geometry'>) {
  const box = outlineBox(s);
  const points = useMemo(
    () => fitPointsToBox(Array.isArray(s.points) ? s.points : [], box.width, box.height),
    [s.points, box.width, box.height],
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
