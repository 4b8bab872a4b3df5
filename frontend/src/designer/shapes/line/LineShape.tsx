import { Arrow } from 'react-konva';
import { outlineStroke, topNodeProps, type ShapeRendererProps } from '../contract';
import { lineGeometry } from './geometry';

/** A straight segment along the box's width with an optional arrow head at its end; never filled. */
export function LineShape({ shapeProps: s, isBackground }: ShapeRendererProps<'line'>) {
  const g = lineGeometry(s);
  return (
    <Arrow
      {...topNodeProps(s, isBackground)}
      points={g.points}
      offsetX={g.offsetX}
      {...outlineStroke(s)}
      lineCap={s.lineCap}
      pointerAtEnding={s.hasArrow === true}
      pointerLength={g.head.length}
      pointerWidth={g.head.width}
      fill={s.stroke}
    />
  );
}
