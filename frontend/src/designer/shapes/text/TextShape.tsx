import type Konva from 'konva';
import { useRef } from 'react';
import { Text } from 'react-konva';
import { useDesignStore } from '../../designStore';
import { canvasFont, useCanvasFont } from '../../canvas/canvasFonts';
import { topNodeProps, type ShapeRendererProps } from '../../canvas/rendererContract';
import { currentShape, selectAlone } from '../../canvas/stageAccess';
import { editTextInPlace, type EditedShape } from './editTextInPlace';
import { textBoxEditHandler } from './textEdit';
import { applyTextTransform, fontStyleOf, textDecorationOf } from './textStyle';

export function TextShape({ shapeProps: s, isBackground }: ShapeRendererProps<'text'>) {
  const ref = useRef<Konva.Text>(null);
  const fontStyle = fontStyleOf(s);
  useCanvasFont(ref, canvasFont(fontStyle, s.fontSize, s.fontFamily));

  const edit = () => {
    selectAlone(s.id);
    const shape = currentShape(s.id);
    if (!shape) return;
    editTextInPlace(ref.current, shape as EditedShape, textBoxEditHandler(useDesignStore.getState, shape), true);
  };

  return (
    <Text
      ref={ref}
      {...topNodeProps(s, isBackground)}
      width={s.width}
      height={s.height}
      offsetX={s.width / 2}
      offsetY={s.height / 2}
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
      stroke={s.stroke}
      strokeWidth={s.strokeWidth}
      dash={Array.isArray(s.strokeDash) ? s.strokeDash : undefined}
      dashEnabled={s.hasStrokeDash === true}
      onDblClick={edit}
      onDblTap={edit}
    />
  );
}
