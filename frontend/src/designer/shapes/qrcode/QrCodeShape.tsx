import { useMemo } from 'react';
import { Image as PictureNode } from 'react-konva';
import { centredBox, topNodeProps, type ShapeRendererProps } from '../../canvas/rendererContract';
import { useShapePicture } from '../image/usePicture';
import { qrPictureUrl } from './qrSymbol';

export function QrCodeShape({ shapeProps: s, isBackground }: ShapeRendererProps<'qrcode'>) {
  // The picture depends on these fields alone; a move does not make it anew.
  const url = useMemo(() => qrPictureUrl(s), [s.text, s.level, s.fill, s.stroke, s.width, s.height]);
  const picture = useShapePicture(url, s);
  return <PictureNode {...topNodeProps(s, isBackground)} image={picture ?? undefined} {...centredBox(s.width, s.height)} />;
}
