// The "Print Label" dialog: printer, print path, resolution, copies, darkness, offsets and rotation, a
// preview of the exact picture that is sent, and the one print request.

import { useEffect, useRef, useState } from 'react';
import { Loader2, Printer, RefreshCw } from 'lucide-react';
import { invokeCommand } from '../bridge';
import { PICTURE_SUPERSEDED, renderPrintPicture } from '../designer/canvas/renderLabelImage';
import { useDesignStore, type CanvasSize } from '../designer/designStore';
import { setPrintResolution } from '../designer/printResolution';
import type { Shape } from '../designer/shapes/types';
import { primaryButton, secondaryButton, iconButton } from '../kit/dialogButtons';
import { errorText } from '../kit/errorText';
import { useAfterLateKeys } from '../kit/lateKeys';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle, SelectBox, showErrorAlert, showSuccessToast } from '../kit';
import { afterNextPaint } from './afterNextPaint';
import { NumberField } from './NumberField';
import { Switch } from './Switch';
import { confirmFineBarcodes, refuseUnprintableLabel } from './labelPrintProblems';
import { MAX_COPIES, buildPrintPayload, copiesProblem } from './printPayload';
import {
  PRINT_DEPTH_OPTIONS,
  SYSTEM_PRINTING,
  dpiOptions,
  protocolOptions,
  readPrintSettings,
  writePrintSettings,
  type PrintSettings,
} from './printSettings';

export interface PrintDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

/** What a preview picture was rendered from; a picture of anything else is neither shown nor sent to the printer. */
interface PreviewSource {
  shapes: readonly Shape[];
  canvasSize: CanvasSize;
  dpi: number;
}

const sameSource = (a: PreviewSource, b: PreviewSource) => a.shapes === b.shapes && a.canvasSize === b.canvasSize && a.dpi === b.dpi;

/** A preview drawn: the print picture, or '' when it could not be drawn. */
interface Preview {
  source: PreviewSource;
  image: string;
}

/** A preview being drawn, which Print waits for when it is of the design as it stands. */
interface Rendering {
  source: PreviewSource;
  picture: Promise<string>;
  controller: AbortController;
}

/** Resolves once the picture is decoded, or cannot be (the preview then shows what the engine makes of it). */
function decoded(url: string): Promise<void> {
  if (!url || typeof Image === 'undefined') return Promise.resolve();
  const picture = new Image();
  picture.src = url;
  return typeof picture.decode === 'function' ? picture.decode().catch(() => undefined) : Promise.resolve();
}

/** A drawing given up because the design or the resolution changed meanwhile: another follows. */
const superseded = (error: unknown) => (error instanceof Error && error.message === PICTURE_SUPERSEDED) || (error instanceof DOMException && error.name === 'AbortError');

/** Shown in the printer field until the spooler's first answer. */
export const LOADING_PRINTERS = 'Loading printers…';

const fieldLabel = 'mb-1 block text-sm font-medium text-[rgb(55,65,81)]';

/** The offsets, which reach only the raw jobs: any sign, in millimetres. */
const MARGIN_FIELDS = [
  { id: 'print-offset-x', label: 'Left Margin (mm)', key: 'offsetX' },
  { id: 'print-offset-y', label: 'Top Margin (mm)', key: 'offsetY' },
] as const;

const typedNumber = (text: string) => {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? n : 0;
};
const typedCopies = (text: string) => Math.max(1, typedNumber(text));

export function PrintDialog({ isOpen, onClose }: PrintDialogProps) {
  // The stored record is read once, when the editor mounts the dialog.
  const [settings, setSettings] = useState<PrintSettings>(readPrintSettings);
  const [printers, setPrinters] = useState<string[]>([]);
  const [loadingPrinters, setLoadingPrinters] = useState(false);
  // Until the first answer the list is not known to be empty: the field says it is coming.
  const [printersAnswered, setPrintersAnswered] = useState(false);
  const [detectedDpi, setDetectedDpi] = useState<number | null>(null);
  const lastAskedPrinter = useRef('');
  // The picture last drawn with what it was drawn from: shown only while that is what the canvas shows, so a
  // reopened dialog never shows the picture of an earlier design. Print reads it after the question about
  // fine barcodes, when the preview shown at the click may have been replaced meanwhile.
  const [preview, setPreview] = useState<Preview | null>(null);
  const previewRef = useRef<Preview | null>(null);
  const rendering = useRef<Rendering | null>(null);
  const [printing, setPrinting] = useState(false);
  // Followed only while open: a closed dialog is not drawn again for every frame of a drag.
  const shapes = useDesignStore((state) => (isOpen ? state.shapes : null));
  const canvasSize = useDesignStore((state) => state.canvasSizePixels);

  const latest = useRef({ isOpen, settings, onClose });
  latest.current = { isOpen, settings, onClose };

  const update = (patch: Partial<PrintSettings>) => setSettings((current) => ({ ...current, ...patch }));

  // Every change of a choice is remembered, whoever made it; also the record just read, once. The canvas
  // draws barcodes as this resolution prints them.
  useEffect(() => {
    writePrintSettings(settings);
    setPrintResolution(settings.dpi);
  }, [settings]);

  const loadPrinters = async () => {
    setLoadingPrinters(true);
    try {
      const names = await invokeCommand<string[]>('list_printers');
      if (!Array.isArray(names)) throw new Error('The printer list could not be read');
      setPrinters(names);
      if (names.length > 0) setSettings((current) => (current.printerName === '' ? { ...current, printerName: names[0] } : current));
    } catch (error) {
      console.error('Failed to load printers:', error);
      void showErrorAlert('Failed to Load Printers', errorText(error));
    } finally {
      setLoadingPrinters(false);
      setPrintersAnswered(true);
    }
  };

  const { printerName, dpi } = settings;

  useEffect(() => {
    if (isOpen) void loadPrinters();
  }, [isOpen, printerName]);

  useEffect(() => {
    if (!isOpen) return;
    const name = printerName.trim();
    if (name === '') {
      setDetectedDpi(null);
      lastAskedPrinter.current = '';
      return;
    }
    // The same printer is not asked twice in a row, also across closing and reopening.
    if (name === lastAskedPrinter.current) return;
    lastAskedPrinter.current = name;
    let current = true;
    invokeCommand<number | null>('get_printer_dpi', { printerName: name }).then(
      (answer) => {
        if (!current) return;
        if (typeof answer === 'number' && answer > 0) {
          setDetectedDpi(answer);
          update({ dpi: answer });
        } else setDetectedDpi(null);
      },
      (error) => {
        if (!current) return;
        console.warn('Failed to auto-detect printer DPI:', error);
        setDetectedDpi(null);
      },
    );
    // An answer for a printer no longer chosen, or after closing, is dropped.
    return () => {
      current = false;
    };
  }, [isOpen, printerName]);

  const currentSource = (): PreviewSource => {
    const { shapes: now, canvasSizePixels } = useDesignStore.getState();
    return { shapes: now, canvasSize: canvasSizePixels, dpi: latest.current.settings.dpi };
  };

  /**
   * Starts drawing the print picture of `source`: the printer's dots at one pixel a dot, drawn a few
   * milliseconds at a time while the dialog stays responsive. Shown when done, if the dialog is still open.
   */
  const startRendering = (source: PreviewSource): Rendering => {
    dropRendering(source);
    const controller = new AbortController();
    const picture = renderPrintPicture(source.dpi, { signal: controller.signal });
    const job: Rendering = { source, picture, controller };
    rendering.current = job;
    const show = (image: string) => {
      if (!latest.current.isOpen || controller.signal.aborted) return;
      const drawn = (previewRef.current = { source, image });
      // Shown once decoded away from the page's thread: a 600 dpi label is millions of pixels, which the
      // first frame that shows them would otherwise decode itself, holding the page for hundreds of ms.
      void decoded(image).then(() => {
        if (latest.current.isOpen && previewRef.current === drawn) setPreview(drawn);
      });
    };
    picture.then(
      (image) => {
        if (rendering.current === job) rendering.current = null;
        show(image);
      },
      (error) => {
        if (rendering.current === job) rendering.current = null;
        if (superseded(error)) return;
        console.error('Failed to generate preview:', error);
        show('');
      },
    );
    return job;
  };

  /** Gives up a drawing of anything but `source` (of everything when null). */
  const dropRendering = (source: PreviewSource | null) => {
    const job = rendering.current;
    if (!job || (source && sameSource(job.source, source))) return;
    job.controller.abort();
    rendering.current = null;
  };

  useEffect(() => () => dropRendering(null), []);

  // The dialog shows itself first: drawing the label at the printer's resolution begins after the paint.
  useEffect(() => {
    if (!isOpen) {
      dropRendering(null);
      return;
    }
    const source = currentSource();
    dropRendering(source);
    return afterNextPaint(() => {
      if (!rendering.current) startRendering(source);
    });
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a drawing starts for a new design, size or resolution, not for each render's functions
  }, [isOpen, shapes, canvasSize, dpi]);

  /** The picture of the design as it stands now: the preview when it is of it, else the one being drawn, else a new one. */
  const printPicture = async (): Promise<string> => {
    for (;;) {
      const source = currentSource();
      const shown = previewRef.current;
      if (shown && shown.image && sameSource(shown.source, source)) return shown.image;
      const job = rendering.current && sameSource(rendering.current.source, source) ? rendering.current : startRendering(source);
      try {
        return await job.picture;
      } catch (error) {
        if (superseded(error) && latest.current.isOpen) continue;
        if (!superseded(error)) console.error('Failed to generate preview:', error);
        return '';
      }
    }
  };

  const printLabel = async () => {
    setPrinting(true);
    try {
      const chosen = latest.current.settings;
      if (!chosen.printerName) {
        void showErrorAlert('Print Failed', 'Please select a printer');
        return;
      }
      if (refuseUnprintableLabel('Print Failed', chosen.dpi)) return;
      if (!(await confirmFineBarcodes(chosen.dpi, 'Print Anyway'))) return;
      const image = await printPicture();
      if (!image) {
        void showErrorAlert('Print Failed', 'Failed to generate print image');
        return;
      }
      const payload = buildPrintPayload(latest.current.settings, image);
      await invokeCommand('print_label_protocol', { payload });
      showSuccessToast('Print job sent successfully');
      latest.current.onClose();
    } catch (error) {
      console.error('Print error:', error);
      void showErrorAlert('Print Failed', errorText(error));
    } finally {
      setPrinting(false);
    }
  };

  // A click at once after typing the copies or an offset prints with every key typed before it.
  const printTyped = useAfterLateKeys(() => void printLabel());

  if (!isOpen) return null;

  const shown = preview && shapes && sameSource(preview.source, { shapes, canvasSize, dpi }) ? preview : null;

  const printerOptions = printers.map((name) => ({ value: name, label: name }));
  const copiesRefusal = copiesProblem(settings.copies);
  // The spooler's own settings for the printer place and darken a picture job; these fields reach only
  // the raw jobs.
  const systemPrinting = settings.protocol.toLowerCase() === SYSTEM_PRINTING;

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent onClose={onClose} draggable={false} style={{ maxWidth: '95vw' }} data-print-dialog="">
        <div className="flex max-h-[calc(85vh-3rem)] flex-col">
          <DialogHeader className="mb-4">
            <DialogTitle>Print Label</DialogTitle>
          </DialogHeader>
          <div className="flex min-h-0 flex-1 gap-6 overflow-y-auto p-1">
            <div className="flex w-[400px] shrink-0 flex-col gap-4">
              <div>
                <span className={fieldLabel}>Printer</span>
                <div className="flex gap-2">
                  <SelectBox
                    className="min-w-0 flex-1"
                    options={printerOptions}
                    value={printerName}
                    placeholder={(loadingPrinters || !printersAnswered) && printers.length === 0 ? LOADING_PRINTERS : 'Select Printer'}
                    onChange={(name) => update({ printerName: name })}
                  />
                  <button
                    type="button"
                    title="Refresh Printer List"
                    aria-label="Refresh Printer List"
                    className={iconButton}
                    disabled={loadingPrinters}
                    onClick={() => void loadPrinters()}
                  >
                    <RefreshCw size={16} aria-hidden="true" className={loadingPrinters ? 'animate-spin' : undefined} />
                  </button>
                </div>
              </div>
              <div>
                <span className={fieldLabel}>Print Protocol</span>
                <SelectBox
                  options={protocolOptions(navigator.userAgent)}
                  value={settings.protocol}
                  onChange={(protocol) => update({ protocol })}
                />
              </div>
              <div className="grid grid-cols-2 gap-4">
                <div>
                  <span className={fieldLabel}>DPI</span>
                  <SelectBox
                    options={dpiOptions(detectedDpi)}
                    value={String(dpi)}
                    disabled={detectedDpi !== null}
                    onChange={(value) => update({ dpi: Number(value) })}
                  />
                </div>
                <div>
                  <label className={fieldLabel} htmlFor="print-copies">
                    Copies
                  </label>
                  <NumberField id="print-copies" value={settings.copies} min={1} max={MAX_COPIES} toValue={typedCopies} onChange={(copies) => update({ copies })} />
                  {copiesRefusal && (
                    <p role="alert" className="mt-1 text-xs text-[#dc2626]" data-copies-refusal="">
                      {copiesRefusal}
                    </p>
                  )}
                </div>
                <div>
                  <span className={fieldLabel}>Print Depth</span>
                  <SelectBox
                    options={PRINT_DEPTH_OPTIONS}
                    value={String(settings.printDepth)}
                    disabled={systemPrinting}
                    onChange={(value) => update({ printDepth: Number(value) })}
                  />
                </div>
              </div>
              <div className="grid grid-cols-2 gap-4">
                {MARGIN_FIELDS.map(({ id, label, key }) => (
                  <div key={id}>
                    <label className={fieldLabel} htmlFor={id}>
                      {label}
                    </label>
                    <NumberField
                      id={id}
                      value={settings[key]}
                      toValue={typedNumber}
                      disabled={systemPrinting}
                      describedBy={systemPrinting ? 'print-system-note' : undefined}
                      onChange={(value) => update({ [key]: value })}
                    />
                  </div>
                ))}
              </div>
              {/* Its room is kept for the raw jobs too: the dialog keeps its height, and Print stays under the
                  pointer, when the print path changes. */}
              <p
                id="print-system-note"
                className="-mt-2 text-xs text-[#6b7280]"
                data-print-system-note=""
                aria-hidden={!systemPrinting}
                style={systemPrinting ? undefined : { visibility: 'hidden' }}
              >
                With system printing, the printer's own settings set the margins and the print depth.
              </p>
              <div className="flex items-center justify-between">
                <span className="text-sm font-medium text-[rgb(55,65,81)]">Rotate 90°</span>
                <Switch label="Rotate 90°" checked={settings.rotate90} onChange={(rotate90) => update({ rotate90 })} />
              </div>
            </div>
            <div className="flex min-h-[400px] w-[350px] shrink-0 items-center justify-center rounded-lg bg-[#f3f4f6] p-4" data-print-preview="">
              {!shown ? (
                <div className="flex flex-col items-center gap-2 text-[#6b7280]">
                  <Loader2 size={32} className="animate-spin" aria-hidden="true" />
                  <span>Generating Preview...</span>
                </div>
              ) : shown.image ? (
                <img src={shown.image} alt="preview" className="max-h-[60vh] max-w-full object-contain shadow" />
              ) : (
                <span className="text-[#6b7280]">No Preview</span>
              )}
            </div>
          </div>
          <DialogFooter className="mt-6">
            <button type="button" className={secondaryButton} onClick={onClose}>
              Cancel
            </button>
            <button type="button" className={primaryButton} disabled={!printerName || printing || copiesRefusal !== null} onClick={printTyped}>
              <Printer size={16} aria-hidden="true" />
              {printing ? 'Printing...' : 'Print'}
            </button>
          </DialogFooter>
        </div>
      </DialogContent>
    </Dialog>
  );
}
PrintDialog.displayName = 'PrintDialog';
