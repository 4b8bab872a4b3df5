import type Konva from 'konva';
import { useRef } from 'react';
import { Text } from 'react-konva';
import { canvasFont, useCanvasFont, useFontArrival } from '../../canvas/canvasFonts';
import { fitTextWhoseFontArrived } from '../../canvas/textFit';
import { useDesignStore } from '../../designStore';
import { centredBox, dashedStroke, topNodeProps, type ShapeRendererProps } from '../../canvas/rendererContract';
import { openTextEditor } from './openTextEditor';
import { textBoxEditHandler } from './textEdit';
import { applyTextTransform, fontStyleOf, textDecorationOf } from './textStyle';

export function TextShape({ shapeProps: s, isBackground }: ShapeRendererProps<'text'>) {
  const ref = useRef<Konva.Text>(null);
  const fontStyle = fontStyleOf(s);
  const font = canvasFont(fontStyle, s.fontSize, s.fontFamily);
  useCanvasFont(ref, font);
  // The box follows the text into the font once it is there, whether the text is selected or not.
  useFontArrival(font, () => {
    if (!isBackground) fitTextWhoseFontArrived(useDesignStore, s.id);
  });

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
