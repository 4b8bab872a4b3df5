// Under WebDriver the page offers its stores and the canvas to the test driving it; never otherwise.

import { useUiStore } from '../uiStore';
import { useDesignStore } from '../designStore';
import { encodeBarcode } from '../shapes/barcode/symbology';
import { encodeQr } from '../shapes/qrcode/qrSymbol';
import { dispatchLabelSizeChanged, getLabelParameters, setLabelParameters } from '../labelParameters';
import { pendingAssetLoads } from '../drawing/assetLoads';
import { renderLabelImage, renderPrintPicture } from './renderLabelImage';
import { getDesignStage } from './stageAccess';
import { drawingOf } from './layerDrawing';

declare global {
  interface Window {
    __QUORIX_AUTOMATION__?: boolean;
    __quorixTest?: Record<string, unknown>;
  }
}

export function exposeForAutomation(): void {
  if (typeof window === 'undefined' || window.__QUORIX_AUTOMATION__ !== true) return;
  window.__quorixTest = Object.freeze({
    design: useDesignStore,
    ui: useUiStore,
    renderLabelImage,
    renderPrintPicture,
    stage: getDesignStage,
    layerDrawing: () => drawingOf(getDesignStage()?.getLayers()[0]),
    pendingAssetLoads,
    barcodePattern: encodeBarcode,
    // The symbol's modules, rows of '1' (dark) and '0', for reading printed QR codes back.
    qrModules: (text: string, level: string) => {
      const matrix = encodeQr(text, level);
      return Array.from({ length: matrix.size }, (_, row) =>
        Array.from({ length: matrix.size }, (_, col) => (matrix.isDark(row, col) ? '1' : '0')).join(''),
      );
    },
    label: Object.freeze({ get: getLabelParameters, set: setLabelParameters, changed: dispatchLabelSizeChanged }),
  });
}
