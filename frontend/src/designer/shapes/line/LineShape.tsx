import { Arrow } from 'react-konva';
import { HIT_BAND, topNodeProps, type ShapeRendererProps } from '../../canvas/rendererContract';
import { lineGeometry } from './geometry';

/** A straight segment along the box's width with an optional arrow head at its end; never filled. */
export function LineShape({ shapeProps: s, isBackground }: ShapeRendererProps<'line'>) {
  const g = lineGeometry(s);
  return (
    <Arrow
      {...topNodeProps(s, isBackground)}
      points={g.points}
      offsetX={g.offsetX}
      stroke={s.stroke}
      strokeWidth={s.strokeWidth}
      lineCap={s.lineCap}
      dash={Array.isArray(s.strokeDash) ? s.strokeDash : undefined}
      dashEnabled={s.hasStrokeDash === true}
      hitStrokeWidth={HIT_BAND}
      pointerAtEnding={s.hasArrow === true}
      pointerLength={g.head.length}
      pointerWidth={g.head.width}
      fill={s.stroke}
    />
  );
}
