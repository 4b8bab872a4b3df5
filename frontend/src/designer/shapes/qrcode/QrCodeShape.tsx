import type Konva from 'konva';
import { useCallback, useMemo } from 'react';
import { Image as PictureNode } from 'react-konva';
import { centredBox, topNodeProps, type ShapeRendererProps } from '../contract';
import { CANVAS_DPI } from '../../labelParameters';
import { usePrintResolution } from '../../printResolution';
import { drawDotsOnCanvas } from '../barcode/crispBarcodes';
import { useShapePicture } from '../image/usePicture';
import { qrDotsRaster } from './qrDots';
import { qrPictureUrl } from './qrSymbol';

export function QrCodeShape({ shapeProps: s, isBackground }: ShapeRendererProps<'qrcode'>) {
  const dotsPerPixel = usePrintResolution((state) => state.dpi) / CANVAS_DPI;
  // The symbol as the print dialog's printer prints it, whole dots a module; none when it cannot be drawn
  // so (no symbol, or a box too small for a dot a module), and the symbol is then stretched over the box.
  // The pictures depend on these fields alone; a move does not make them anew.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the shape is read only through the fields listed
  const dots = useMemo(() => qrDotsRaster(s, dotsPerPixel), [s.text, s.level, s.stroke, s.width, s.height, dotsPerPixel]);
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the shape is read only through the fields listed
  const url = useMemo(() => (dots ? null : qrPictureUrl(s)), [dots, s.text, s.level, s.fill, s.stroke, s.width, s.height]);
  const picture = useShapePicture(url ?? '', s);
  const sceneFunc = useCallback(
    (context: Konva.Context, node: Konva.Shape) => {
      const native = (context as unknown as { _context?: CanvasRenderingContext2D })._context;
      if (!native || !dots) return;
      native.save();
      try {
        drawDotsOnCanvas(native, node, dots as unknown as CanvasImageSource & { width: number; height: number }, dotsPerPixel, String(s.fill ?? ''));
      } finally {
        native.restore();
      }
    },
    [dots, dotsPerPixel, s.fill],
  );
  return (
    <PictureNode
      {...topNodeProps(s, isBackground)}
      image={dots ? undefined : (picture ?? undefined)}
      sceneFunc={dots ? sceneFunc : undefined}
      {...centredBox(s.width, s.height)}
    />
  );
}
