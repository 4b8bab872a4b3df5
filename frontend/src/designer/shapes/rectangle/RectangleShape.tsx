import { Rect } from 'react-konva';
import { outlineBox, outlineStroke, topNodeProps, type ShapeRendererProps } from '../../canvas/rendererContract';

export function RectangleShape({ shapeProps: s, isBackground }: ShapeRendererProps<'rectangle'>) {
  const box = outlineBox(s);
  return (
    <Rect
      {...topNodeProps(s, isBackground)}
      width={box.width}
      height={box.height}
      offsetX={box.width / 2}
      offsetY={box.height / 2}
      cornerRadius={Math.max(0, s.cornerRadius || 0)}
      fill={s.fill}
      {...outlineStroke(s)}
    />
  );
}
