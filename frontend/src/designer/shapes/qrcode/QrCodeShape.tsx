import { useMemo } from 'react';
import { Image as PictureNode } from 'react-konva';
import { topNodeProps, type ShapeRendererProps } from '../../canvas/rendererContract';
import { makePlaceholderImage } from '../image/pictureUrl';
import { usePicture } from '../image/usePicture';
import { qrPictureUrl } from './qrSymbol';

export function QrCodeShape({ shapeProps: s, isBackground }: ShapeRendererProps<'qrcode'>) {
  // The picture depends on these fields alone; a move does not make it anew.
  const url = useMemo(() => qrPictureUrl(s), [s.text, s.level, s.fill, s.stroke, s.width, s.height]);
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
