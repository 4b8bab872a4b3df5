import type Konva from 'konva';
import { useCallback, useMemo } from 'react';
import { Image as PictureNode } from 'react-konva';
import { useFontArrivals } from '../../drawing/canvasFonts';
import { centredBox, topNodeProps, type ShapeRendererProps } from '../contract';
import { CANVAS_DPI } from '../../labelParameters';
import { usePrintResolution } from '../../printResolution';
import { barcodeDotsRaster, measureValue } from './barcodeDots';
import { valueFont } from './barcodeLayout';
import { barcodeFontOptions, paintStretchedBarcode } from './barcodePicture';
import { drawDotsOnCanvas } from './crispBarcodes';

export function BarcodeShape({ shapeProps: s, isBackground }: ShapeRendererProps<'barcode'>) {
  const dotsPerPixel = usePrintResolution((state) => state.dpi) / CANVAS_DPI;
  // The dots are painted anew each time the value's font arrives.
  const arrivals = useFontArrivals(valueFont({ fontOptions: barcodeFontOptions(s), fontSize: 16, font: s.fontFamily }));
  // The barcode as the print dialog's printer prints it; none when it cannot be drawn on whole dots.
  const dots = useMemo(
    () => barcodeDotsRaster(s, dotsPerPixel),
    // The dots depend on these fields alone; a move does not paint them anew.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the shape is read only through the fields listed
    [s.text, s.format, s.flat, s.displayValue, s.textMargin, s.textAlign, s.fontFamily, s.fontSize, s.bold, s.italic, s.stroke, s.width, s.height, dotsPerPixel, arrivals],
  );
  const sceneFunc = useCallback(
    (context: Konva.Context, node: Konva.Shape) => {
      const native = (context as unknown as { _context?: CanvasRenderingContext2D })._context;
      if (!native) return;
      const fill = String(s.fill ?? '');
      native.save();
      try {
        if (dots) {
          drawDotsOnCanvas(native, node, dots as unknown as CanvasImageSource & { width: number; height: number }, dotsPerPixel, fill);
          return;
        }
        if (fill && fill !== 'transparent') {
          native.fillStyle = fill;
          native.fillRect(0, 0, node.width(), node.height());
        }
        paintStretchedBarcode(native, s, measureValue);
      } finally {
        native.restore();
      }
    },
    [dots, dotsPerPixel, s],
  );
  return <PictureNode {...topNodeProps(s, isBackground)} image={undefined} sceneFunc={sceneFunc} {...centredBox(s.width, s.height)} />;
}
