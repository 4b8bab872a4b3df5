import type { ShapeRendererProps } from '../contract';
import { ClosedFigure } from './ClosedFigure';

// One list for every record without points, so that the fitted points are not made anew on each render.
const NO_POINTS: readonly number[] = [];

export function GeometryShape({ shapeProps: s, isBackground }: ShapeRendererProps<'geometry'>) {
  return <ClosedFigure shape={s} isBackground={isBackground} figure={Array.isArray(s.points) ? s.points : NO_POINTS} />;
}
