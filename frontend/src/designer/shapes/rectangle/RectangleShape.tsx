import { Rect } from 'react-konva';
import { centredBox, outlineBox, outlineStroke, topNodeProps, type ShapeRendererProps } from '../contract';

export function RectangleShape({ shapeProps: s, isBackground }: ShapeRendererProps<'rectangle'>) {
  const box = outlineBox(s);
  return (
    <Rect
      {...topNodeProps(s, isBackground)}
      {...centredBox(box.width, box.height)}
      cornerRadius={Math.max(0, s.cornerRadius || 0)}
      fill={s.fill}
      {...outlineStroke(s)}
    />
  );
}
