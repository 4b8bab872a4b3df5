// Binds the print dialog's preview to the dialog's life: it follows the design while the dialog is open, is
// given up when it closes or goes away, and renders again when a picture is revealed.

import { useEffect, useState, useSyncExternalStore } from 'react';
import { renderPrintPicture } from '../designer/canvas/renderLabelImage';
import { useDesignStore } from '../designer/designStore';
import { afterNextPaint } from './afterNextPaint';
import { knowPrintFits } from './labelPrintProblems';
import { PrintPreview, type Preview, type PreviewParts } from './printPreview';

/** Resolves once the picture is decoded, or cannot be (the preview then shows what the engine makes of it). */
function decoded(url: string): Promise<void> {
  if (!url || typeof Image === 'undefined') return Promise.resolve();
  const picture = new Image();
  picture.src = url;
  return typeof picture.decode === 'function' ? picture.decode().catch(() => undefined) : Promise.resolve();
}

const PAGE_PARTS: PreviewParts = {
  canvas: () => {
    const { shapes, canvasSizePixels } = useDesignStore.getState();
    return { shapes, canvasSize: canvasSizePixels };
  },
  draw: (dpi, options) => {
    // Print asks first what keeps the label from printing at the resolution; asked meanwhile, in a task of
    // its own between the drawing's, the answers are known by the click.
    const ask = setTimeout(() => knowPrintFits(dpi));
    options.signal?.addEventListener('abort', () => clearTimeout(ask), { once: true });
    return renderPrintPicture(dpi, options);
  },
  decode: decoded,
  afterPaint: afterNextPaint,
};

export interface PrintPreviewView {
  /** The preview of the design as the dialog shows it; null while none is drawn of it. */
  shown: Preview | null;
  /** The picture Print sends: of the design as it stands when asked, waited for when it is still drawn. */
  printPicture: () => Promise<string>;
}

export function usePrintPreview(isOpen: boolean, dpi: number): PrintPreviewView {
  const [preview] = useState(() => new PrintPreview(PAGE_PARTS, dpi));
  // Read by the steps that come after this render: a picture arriving once the dialog closed is kept, not shown.
  preview.setDialog(isOpen, dpi);
  // Followed only while open: a closed dialog is not drawn again for every frame of a drag.
  const shapes = useDesignStore((state) => (isOpen ? state.shapes : null));
  const canvasSize = useDesignStore((state) => state.canvasSizePixels);
  // Rendered again when a picture is revealed; which one is shown is the preview's to say.
  useSyncExternalStore(preview.subscribe, preview.revealedPreview);

  useEffect(() => () => preview.stop(), [preview]);

  // The dialog shows itself first: drawing the label at the printer's resolution begins after the paint. A
  // drawing starts for a new design, size or resolution, which the preview reads itself.
  useEffect(() => {
    if (!isOpen) {
      preview.stop();
      return;
    }
    return preview.follow();
  }, [preview, isOpen, shapes, canvasSize, dpi]);

  return { shown: shapes ? preview.shownFor({ shapes, canvasSize, dpi }) : null, printPicture: preview.printPicture };
}
