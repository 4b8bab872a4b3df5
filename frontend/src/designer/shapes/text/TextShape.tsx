import type Konva from 'konva';
import { useRef } from 'react';
import { Text } from 'react-konva';
import { canvasFont, useCanvasFont } from '../../canvas/canvasFonts';
import { centredBox, dashedStroke, topNodeProps, type ShapeRendererProps } from '../../canvas/rendererContract';
import { openTextEditor } from './openTextEditor';
import { textBoxEditHandler } from './textEdit';
import { applyTextTransform, fontStyleOf, textDecorationOf } from './textStyle';

export function TextShape({ shapeProps: s, isBackground }: ShapeRendererProps<'text'>) {
  const ref = useRef<Konva.Text>(null);
  const fontStyle = fontStyleOf(s);
  useCanvasFont(ref, canvasFont(fontStyle, s.fontSize, s.fontFamily));

  const edit = () => openTextEditor(ref.current, s.id, textBoxEditHandler, true);

  return (
    <Text
      ref={ref}
      {...topNodeProps(s, isBackground)}
      {...centredBox(s.width, s.height)}
      text={applyTextTransform(s.text, s.textTransform)}
      fontFamily={s.fontFamily}
      fontSize={s.fontSize}
      fontStyle={fontStyle}
      textDecoration={textDecorationOf(s)}
      letterSpacing={s.letterSpacing}
      lineHeight={s.lineHeight}
      align={s.horizontalAlign}
      verticalAlign={s.verticalAlign}
      wrap={s.wrap}
      fill={s.fill}
      {...dashedStroke(s)}
      onDblClick={edit}
      onDblTap={edit}
    />
  );
}
