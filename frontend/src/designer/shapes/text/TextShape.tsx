import type Konva from 'konva';
import { useRef } from 'react';
import { Text } from 'react-konva';
import { canvasFont, useCanvasFont, useFontArrival } from '../../drawing/canvasFonts';
import { centredBox, dashedStroke, topNodeProps, type ShapeRendererProps } from '../contract';
import { openTextEditor } from './openTextEditor';
import { textBoxEditHandler } from './textEdit';
import { applyTextTransform, fontStyleOf, textDecorationOf } from './textStyle';

function fontAvailable(font: string): boolean {
  try {
    return typeof document === 'undefined' || !document.fonts || document.fonts.check(font);
  } catch {
    return true;
  }
}

export interface TextShapeProps extends ShapeRendererProps<'text'> {
  /** Fits the text's box to its text, once the font it awaited has arrived. */
  fitToArrivedFont(id: string): void;
}

export function TextShape({ shapeProps: s, isBackground, fitToArrivedFont }: TextShapeProps) {
  const ref = useRef<Konva.Text>(null);
  const fontStyle = fontStyleOf(s);
  const font = canvasFont(fontStyle, s.fontSize, s.fontFamily);
  useCanvasFont(ref, font);
  // A text drawn while its font was still on the way follows it into its box once it is there, selected
  // or not; a text whose font was there all along keeps the box it has.
  const awaited = useRef<string | null>(null);
  if (!fontAvailable(font)) awaited.current = font;
  else if (awaited.current !== font) awaited.current = null;
  useFontArrival(font, () => {
    if (!isBackground && awaited.current === font) fitToArrivedFont(s.id);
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
