import type Konva from 'konva';
import { useCallback, useMemo, useState } from 'react';
import { Image as PictureNode } from 'react-konva';
import { useFontArrival } from '../../canvas/canvasFonts';
import { centredBox, topNodeProps, type ShapeRendererProps } from '../../canvas/rendererContract';
import { CANVAS_DPI } from '../../labelParameters';
import { usePrintResolution } from '../../printResolution';
import { barcodeDotsRaster, measureValue } from './barcodeDots';
import { valueFont } from './barcodeLayout';
import { barcodeFontOptions, paintStretchedBarcode } from './barcodePicture';
import { drawDotsInBox } from './crispBarcodes';

/** A counter that moves on as the value's font arrives: the dots are painted anew each time. */
function useFontArrivals(font: string): number {
  const [arrivals, setArrivals] = useState(0);
  useFontArrival(font, () => setArrivals((n) => n + 1));
  return arrivals;
}

export function BarcodeShape({ shapeProps: s, isBackground }: ShapeRendererProps<'barcode'>) {
  const dotsPerPixel = usePrintResolution((state) => state.dpi) / CANVAS_DPI;
  const arrivals = useFontArrivals(valueFont({ fontOptions: barcodeFontOptions(s), fontSize: 16, font: s.fontFamily }));
  // The barcode as the print dialog's printer prints it; none when it cannot be drawn on whole dots.
  const dots = useMemo(
    () => barcodeDotsRaster(s, dotsPerPixel),
    // The dots depend on these fields alone; a move does not paint them anew.
    [s.text, s.format, s.flat, s.displayValue, s.textMargin, s.textAlign, s.fontFamily, s.fontSize, s.bold, s.italic, s.stroke, s.width, s.height, dotsPerPixel, arrivals],
  );
  const sceneFunc = useCallback(
    (context: Konva.Context, node: Konva.Shape) => {
      const native = (context as unknown as { _context?: CanvasRenderingContext2D })._context;
      if (!native) return;
      const box = { width: node.width(), height: node.height() };
      const fill = String(s.fill ?? '');
      native.save();
      try {
        if (dots) {
          const source = dots as unknown as CanvasImageSource & { width: number; height: number };
          // Dots larger than a screen pixel show as the squares they print as; smaller ones are averaged.
          const screen = native.getTransform();
          native.imageSmoothingEnabled = Math.hypot(screen.a, screen.b) < dotsPerPixel;
          const toDots = node.getTransform().getMatrix().map((v) => v * dotsPerPixel);
          if (drawDotsInBox(native, toDots, dotsPerPixel, box, source, fill)) return;
          // Turned by an odd angle: centred in the box, as a picture of the label draws it then.
          if (fill && fill !== 'transparent') {
            native.fillStyle = fill;
            native.fillRect(0, 0, box.width, box.height);
          }
          const width = source.width / dotsPerPixel;
          const height = source.height / dotsPerPixel;
          native.drawImage(source, (box.width - width) / 2, (box.height - height) / 2, width, height);
          return;
        }
        if (fill && fill !== 'transparent') {
          native.fillStyle = fill;
          native.fillRect(0, 0, box.width, box.height);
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
