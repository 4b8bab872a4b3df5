import type Konva from 'konva';
import { useMemo, useRef } from 'react';
import { Group, Path, Rect, TextPath } from 'react-konva';
import { canvasFont, useCanvasFont } from '../../drawing/canvasFonts';
import { centredBox, dashedStroke, EDITING_AID_NAME, topNodeProps, type ShapeRendererProps } from '../contract';
import { openTextEditor } from '../text/openTextEditor';
import { pathTextEditHandler } from '../text/textEdit';
import { applyTextTransform, fontStyleOf } from '../text/textStyle';
import { buildTextPath, isPathTextDrawable, pathTextAlign, pathTextBoxes } from './geometry';

export interface PathTextShapeProps extends ShapeRendererProps<'path-text'> {
  /** Whether the shape is selected: its curve is drawn as an editing aid then. */
  selected: boolean;
  /** The canvas's zoom. */
  scale: number;
}

export function PathTextShape({ shapeProps: s, isBackground, selected, scale }: PathTextShapeProps) {
  const textRef = useRef<Konva.TextPath>(null);
  const fontStyle = fontStyleOf(s);
  useCanvasFont(textRef, canvasFont(fontStyle, s.fontSize, s.fontFamily));

  const boxes = pathTextBoxes(s);
  const drawable = isPathTextDrawable(s);
  const data = useMemo(
    () => (drawable ? buildTextPath(s, boxes.path.width, boxes.path.height) : ''),
    // The curve depends on these fields alone.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the shape is read only through the fields listed
    [drawable, boxes.path.width, boxes.path.height, s.pathStyle, s.pathStyleWaveCycles, s.pathOffset, s.horizontalAlign],
  );

  const edit = () => openTextEditor(textRef.current, s.id, pathTextEditHandler, false);

  const { opacity, ...top } = topNodeProps(s, isBackground);
  return (
    <Group {...top} {...centredBox(boxes.group.width, boxes.group.height)}>
      {/* Gives the group its full extent for the transformer; draws nothing and takes no press. */}
      <Rect width={boxes.group.width} height={boxes.group.height} listening={false} />
      {drawable && selected && (
        <Path
          name={EDITING_AID_NAME}
          x={boxes.path.x}
          y={boxes.path.y}
          data={data}
          stroke="#bbbbbb"
          strokeWidth={2 / scale}
          listening={false}
        />
      )}
      {drawable && (
        <TextPath
          ref={textRef}
          x={boxes.path.x}
          y={boxes.path.y}
          data={data}
          text={applyTextTransform(s.text ?? '', s.textTransform)}
          fontFamily={s.fontFamily}
          fontSize={s.fontSize}
          fontStyle={fontStyle}
          letterSpacing={s.letterSpacing}
          align={pathTextAlign(s)}
          fill={s.fill}
          {...dashedStroke(s)}
          opacity={opacity}
          onDblClick={edit}
          onDblTap={edit}
        />
      )}
    </Group>
  );
}
