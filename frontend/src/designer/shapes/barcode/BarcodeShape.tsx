import { useMemo } from 'react';
import { Image as PictureNode } from 'react-konva';
import { topNodeProps, type ShapeRendererProps } from '../../canvas/rendererContract';
import { makePlaceholderImage } from '../image/pictureUrl';
import { usePicture } from '../image/usePicture';
import { barcodePictureUrl } from './barcodePicture';

export function BarcodeShape({ shapeProps: s, isBackground }: ShapeRendererProps<'barcode'>) {
  const url = useMemo(
    () => barcodePictureUrl(s),
    // The picture depends on these fields alone; a move does not make it anew.
    [s.text, s.format, s.flat, s.displayValue, s.textMargin, s.textAlign, s.fontFamily, s.fontSize, s.bold, s.italic, s.fill, s.stroke, s.width, s.height],
  );
  const placeholder = useMemo(() => makePlaceholderImage(s), [s.width, s.height, s.stroke]);
  const picture = usePicture(url, placeholder);
  return (
    <PictureNode
      {...topNodeProps(s, isBackground)}
      image={picture ?? undefined}
      width={s.width}
      height={s.height}
      offsetX={s.width / 2}
      offsetY={s.height / 2}
    />
  );
}
