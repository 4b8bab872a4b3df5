import { useMemo } from 'react';
import type { ShapeRendererProps } from '../contract';
import { ClosedFigure } from '../geometry/ClosedFigure';
import { drawableSides, regularPolygonPoints } from './geometry';

export function PolygonShape({ shapeProps: s, isBackground }: ShapeRendererProps<'polygon'>) {
  const figure = useMemo(() => regularPolygonPoints(drawableSides(s.sides), 100, 100), [s.sides]);
  return <ClosedFigure shape={s} isBackground={isBackground} figure={figure} />;
}
