// Turns a picture file into a two-tone picture fit for a thermal printer: the user crops it, sets the
// threshold, may invert, smooth and trim it, sees the result beside the source, and confirms it as a new
// image shape. The dialog lives as long as the editor, so its settings and crop survive closing it.

import { ChevronLeft, ChevronRight, X } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import ReactCrop, { type PercentCrop } from 'react-image-crop';
import { useDesignStore } from '../designStore';
import { sizeRelativeToLabel } from '../labelParameters';
import {
  importedShapeSize,
  INITIAL_CROP_PERCENT,
  percentToShownPixels,
  shownPictureSize,
  type Area,
  type Size,
} from './cropGeometry';
import {
  clampThreshold,
  loadImageProcessorSettings,
  saveImageProcessorSettings,
  THRESHOLD_STEP,
  thresholdPercent,
  type ImageProcessorSettings,
} from './imageProcessorSettings';
import { decodeFile } from './decodeFile';
import { processImage, rasterToPngDataUrl } from './processImage';
import { ModalWindow } from '../../kit';
import { showErrorAlert } from '../../kit/alerts';

export interface ImageProcessingDialogProps {
  isOpen: boolean;
  onClose: () => void;
  imageFile: File | null;
}

interface SourcePicture {
  image: HTMLImageElement;
  natural: Size;
}

interface Processed {
  width: number;
  height: number;
  url: string;
}

/** Height of the crop panel; the source picture is fitted into it (inside its border). */
const CROP_PANEL_HEIGHT = 300;
const SHOWN_PICTURE_MAX_HEIGHT = CROP_PANEL_HEIGHT - 2;
const INITIAL_CROP_DELAY_MS = 100;
/** The crop box is never made smaller than this many shown pixels each way. */
const MIN_CROP_BOX = 4;

/** The shown size of a picture element: its computed size, or its bounding box where that is missing. */
function displayedSize(image: HTMLImageElement): Size {
  const style = getComputedStyle(image);
  const width = Number.parseFloat(style.width);
  const height = Number.parseFloat(style.height);
  if (width > 0 && height > 0) return { width, height };
  const box = image.getBoundingClientRect();
  return { width: box.width, height: box.height };
}

export function ImageProcessingDialog({ isOpen, onClose, imageFile }: ImageProcessingDialogProps) {
  const [settings, setSettings] = useState<ImageProcessorSettings>(loadImageProcessorSettings);
  const [source, setSource] = useState<SourcePicture | null>(null);
  const [sourceUrl, setSourceUrl] = useState<string | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  /** The crop box in per cent of the shown picture, as the crop widget moves and resizes it. */
  const [crop, setCrop] = useState<PercentCrop | undefined>(undefined);
  /** The completed crop in pixels of the shown picture. */
  const [completedCrop, setCompletedCrop] = useState<Area | null>(null);
  /** The shown picture's size the crop is measured on. */
  const [measured, setMeasured] = useState<Size | null>(null);
  const [processed, setProcessed] = useState<Processed | null>(null);
  const canvasSize = useDesignStore((state) => state.canvasSizePixels);

  const panelRef = useRef<HTMLDivElement>(null);
  const shownRef = useRef<HTMLImageElement>(null);
  /** The picture whose initial crop is due; a newer file cancels the pending one. */
  const initialCropFor = useRef<HTMLImageElement | null>(null);

  // A new file replaces the source; its temporary URL is released when a later file replaces it or the
  // dialog goes away.
  useEffect(() => {
    if (!imageFile) return;
    let alive = true;
    const { url, loaded } = decodeFile(imageFile);
    setLoadError(null);
    // The result of the previous picture is not offered for confirming while the new one is decoded.
    setProcessed(null);
    loaded.then(
      (image) => {
        if (!alive) return;
        setSourceUrl(url);
        setSource({ image, natural: { width: image.naturalWidth, height: image.naturalHeight } });
        setCrop(undefined);
        setCompletedCrop(null);
        setMeasured(null);
        initialCropFor.current = null;
      },
      (error: Error) => {
        if (!alive) return;
        setLoadError(error.message);
        setSource(null);
        setSourceUrl(null);
        setProcessed(null);
      },
    );
    return () => {
      alive = false;
      URL.revokeObjectURL(url);
    };
  }, [imageFile]);

  const measure = useCallback((): Size | null => {
    const shown = shownRef.current;
    if (!source || !shown) return null;
    const panel = panelRef.current?.getBoundingClientRect();
    const panelSize = { width: panel?.width || 360, height: panel?.height || CROP_PANEL_HEIGHT };
    return shownPictureSize(displayedSize(shown), source.natural, panelSize);
  }, [source]);

  // The crop box starts at 80 % of the shown picture, centred, once the picture has been laid out.
  const onShownPictureLoaded = () => {
    if (!source || initialCropFor.current === source.image) return;
    const picture = source.image;
    initialCropFor.current = picture;
    window.setTimeout(() => {
      if (initialCropFor.current !== picture) return;
      const shown = measure();
      if (!shown) return;
      setMeasured(shown);
      setCrop({ unit: '%', ...INITIAL_CROP_PERCENT });
      setCompletedCrop(percentToShownPixels(INITIAL_CROP_PERCENT, shown));
    }, INITIAL_CROP_DELAY_MS);
  };

  const onCropComplete = (_pixels: unknown, box: PercentCrop) => {
    if (!(box.width > 0 && box.height > 0)) return;
    const shown = measured ?? measure();
    if (!shown) return;
    setMeasured(shown);
    setCompletedCrop(percentToShownPixels(box, shown));
  };

  const resetCrop = () => {
    // Without a crop the whole picture is processed; dragging over the picture draws a new box.
    setCrop(undefined);
    setCompletedCrop(null);
    setMeasured(null);
  };

  // Processed while the dialog is open only: a label change while it is closed would otherwise make the
  // editor wait for a picture nobody sees.
  useEffect(() => {
    if (!source || !isOpen) return;
    try {
      const raster = processImage({
        source: source.image,
        natural: source.natural,
        crop: completedCrop,
        shown: measured,
        canvasSize,
        options: settings,
      });
      setProcessed({ width: raster.width, height: raster.height, url: rasterToPngDataUrl(raster) });
    } catch (error) {
      console.error('Failed to process image:', error);
      setProcessed(null);
      void showErrorAlert('Image Processing Failed', error instanceof Error ? error.message : String(error));
    }
  }, [source, completedCrop, measured, canvasSize, settings, isOpen]);

  const change = (patch: Partial<ImageProcessorSettings>) => setSettings((current) => ({ ...current, ...patch }));
  const stepThreshold = (delta: number) =>
    setSettings((current) => ({ ...current, threshold: clampThreshold(current.threshold + delta) }));

  const confirm = () => {
    if (!processed) return;
    saveImageProcessorSettings(settings);
    const size = importedShapeSize(processed, sizeRelativeToLabel(0.9, 5, 40));
    useDesignStore.getState().addShape('image', {
      width: size.width,
      height: size.height,
      fill: settings.makeWhiteTransparent ? 'transparent' : '#ffffff',
      src: processed.url,
      originalWidth: processed.width,
      originalHeight: processed.height,
      cropLeft: 0,
      cropTop: 0,
      cropRight: processed.width,
      cropBottom: processed.height,
    });
    onClose();
  };

  if (!isOpen) return null;

  const checkbox = (key: 'invertColor' | 'makeWhiteTransparent' | 'smoothEdges' | 'removeWhitespace', label: string) => (
    <label className="flex cursor-pointer items-center gap-2 text-sm text-[rgb(55,65,81)]">
      <input
        type="checkbox"
        checked={settings[key]}
        onChange={(event) => change({ [key]: event.target.checked })}
        className="h-4 w-4"
      />
      {label}
    </label>
  );

  return (
    <ModalWindow marker="data-image-processing-dialog" aria-label="Image Processing" className="flex flex-col overflow-hidden rounded-lg bg-white shadow-2xl" style={{ width: 800, maxWidth: '90vw', maxHeight: '90vh' }}>
      <div className="flex items-center justify-between border-b border-[#e5e7eb] px-6 py-4">
        <h2 className="text-lg font-semibold text-[#111827]">Image Processing</h2>
        <button
          type="button"
          aria-label="Close"
          onClick={onClose}
          className="rounded-md p-1 text-[#6b7280] hover:bg-[#f3f4f6] hover:text-[rgb(55,65,81)]"
        >
          <X size={20} aria-hidden="true" />
        </button>
      </div>

      <div className="flex flex-col gap-4 overflow-auto px-6 py-4">
        <div className="grid grid-cols-2 gap-4">
          <div className="flex flex-col gap-2">
            <h3 className="text-sm font-medium text-[rgb(55,65,81)]">Original Image (Crop)</h3>
            <div
              ref={panelRef}
              className="relative flex w-full items-center justify-center overflow-hidden rounded border border-[#e5e7eb] bg-[#f3f4f6]"
              style={{ height: CROP_PANEL_HEIGHT }}
              data-crop-panel=""
            >
              {sourceUrl && (
                <ReactCrop
                  crop={crop}
                  onChange={(_pixels, box) => setCrop(box)}
                  onComplete={onCropComplete}
                  keepSelection
                  minWidth={MIN_CROP_BOX}
                  minHeight={MIN_CROP_BOX}
                  style={{ maxHeight: SHOWN_PICTURE_MAX_HEIGHT }}
                >
                  <img ref={shownRef} src={sourceUrl} alt="Original" onLoad={onShownPictureLoaded} data-crop-source="" />
                </ReactCrop>
              )}
              {loadError && <p className="p-4 text-sm text-[#b91c1c]">{loadError}</p>}
            </div>
          </div>
          <div className="flex flex-col gap-2">
            <h3 className="text-sm font-medium text-[rgb(55,65,81)]">Processed Image</h3>
            <div
              className="flex w-full items-center justify-center overflow-hidden rounded border border-[#e5e7eb] bg-white"
              style={{ height: CROP_PANEL_HEIGHT }}
            >
              {processed && (
                <img
                  src={processed.url}
                  alt="Processed"
                  data-processed-image=""
                  data-raster-width={processed.width}
                  data-raster-height={processed.height}
                  className="max-h-full max-w-full object-contain"
                />
              )}
            </div>
          </div>
        </div>

        <div>
          <button
            type="button"
            onClick={resetCrop}
            disabled={!completedCrop}
            className="rounded-md border border-[#d1d5db] px-3 py-1.5 text-sm text-[rgb(55,65,81)] hover:bg-[#f9fafb] disabled:cursor-not-allowed disabled:opacity-50"
          >
            Reset Crop
          </button>
        </div>

        <div className="flex flex-col gap-2">
          <div className="flex items-center justify-between text-sm text-[rgb(55,65,81)]">
            <span className="font-medium">Threshold</span>
            <span data-threshold-value="">{thresholdPercent(settings.threshold)}</span>
          </div>
          <div className="flex items-center gap-2">
            <button
              type="button"
              title="Decrease Threshold"
              aria-label="Decrease Threshold"
              onClick={() => stepThreshold(-THRESHOLD_STEP)}
              className="rounded-md border border-[#d1d5db] p-1 hover:bg-[#f9fafb]"
            >
              <ChevronLeft size={16} aria-hidden="true" />
            </button>
            <input
              type="range"
              min={0}
              max={255}
              step={1}
              value={settings.threshold}
              aria-label="Threshold"
              onChange={(event) => change({ threshold: clampThreshold(Math.round(Number(event.target.value))) })}
              className="flex-1"
            />
            <button
              type="button"
              title="Increase Threshold"
              aria-label="Increase Threshold"
              onClick={() => stepThreshold(THRESHOLD_STEP)}
              className="rounded-md border border-[#d1d5db] p-1 hover:bg-[#f9fafb]"
            >
              <ChevronRight size={16} aria-hidden="true" />
            </button>
          </div>
        </div>

        <div className="grid grid-cols-2 gap-2">
          {checkbox('invertColor', 'Invert Color')}
          {checkbox('makeWhiteTransparent', 'Make White Transparent')}
          {checkbox('smoothEdges', 'Smooth Edges')}
          {checkbox('removeWhitespace', 'Remove Whitespace')}
        </div>
      </div>

      <div className="flex justify-end gap-3 border-t border-[#e5e7eb] px-6 py-4">
        <button
          type="button"
          onClick={onClose}
          className="rounded-md border border-[#d1d5db] px-4 py-2 text-sm text-[rgb(55,65,81)] hover:bg-[#f9fafb]"
        >
          Cancel
        </button>
        <button
          type="button"
          onClick={confirm}
          disabled={!processed}
          className="rounded-md bg-[#2563eb] px-4 py-2 text-sm font-medium text-white hover:bg-[#1d4ed8] disabled:cursor-not-allowed disabled:opacity-50"
        >
          Confirm
        </button>
      </div>
    </ModalWindow>
  );
}
