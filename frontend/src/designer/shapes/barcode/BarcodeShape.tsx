import { useMemo } from 'react';
import { Image as PictureNode } from 'react-konva';
import { centredBox, topNodeProps, type ShapeRendererProps } from '../../canvas/rendererContract';
import { useShapePicture } from '../image/usePicture';
import { barcodePictureUrl } from './barcodePicture';

export function BarcodeShape({ shapeProps: s, isBackground }: ShapeRendererProps<'barcode'>) {
  const url = useMemo(
    () => barcodePictureUrl(s),
    // The picture depends on these fields alone; a move does not make it anew.
    [s.text, s.format, s.flat, s.displayValue, s.textMargin, s.textAlign, s.fontFamily, s.fontSize, s.bold, s.italic, s.fill, s.stroke, s.width, s.height],
  );
  const picture = useShapePicture(url, s);
  return <PictureNode {...topNodeProps(s, isBackground)} image={picture ?? undefined} {...centredBox(s.width, s.height)} />;
}
