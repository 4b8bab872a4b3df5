import { Ellipse } from 'react-konva';
import { outlineBox, outlineStroke, topNodeProps, type ShapeRendererProps } from '../contract';

export function CircleShape({ shapeProps: s, isBackground }: ShapeRendererProps<'circle'>) {
  const box = outlineBox(s);
  return (
    <Ellipse
      {...topNodeProps(s, isBackground)}
      radiusX={box.width / 2}
      radiusY={box.height / 2}
      fill={s.fill}
      {...outlineStroke(s)}
    />
  );
}
