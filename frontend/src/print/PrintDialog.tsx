// The "Print Label" dialog: printer, print path, resolution, copies, darkness, offsets and rotation, a
// preview of the exact picture that is sent, and the one print request.

import { useEffect, useRef, useState } from 'react';
import { Loader2, Printer, RefreshCw } from 'lucide-react';
import { invokeCommand } from '../bridge';
import { getLabelSize } from '../designer/labelParameters';
import { setPrintResolution } from '../designer/printResolution';
import { primaryButton, secondaryButton, iconButton } from '../kit/dialogButtons';
import { errorText } from '../kit/errorText';
import { useAfterLateKeys } from '../kit/lateKeys';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle, SelectBox, showErrorAlert, showSuccessToast } from '../kit';
import { NumberField } from './NumberField';
import { Switch } from './Switch';
import { confirmFineBarcodes, refuseUnprintableLabel } from './labelPrintProblems';
import { MAX_COPIES, buildPrintPayload, copiesProblem } from './printPayload';
import { NO_QUEUE_DETAILS, readQueueDetails, resolutionForQueue, smallLabelNote, type QueueDetails } from './printQueue';
import {
  PRINT_DEPTH_OPTIONS,
  SYSTEM_PRINTING,
  dpiOptions,
  protocolOptions,
  readPrintSettings,
  writePrintSettings,
  type PrintSettings,
} from './printSettings';
import { usePrintPreview } from './usePrintPreview';

export interface PrintDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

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
  // What the chosen queue reports of itself, and the queue whose resolution the chosen one is: the stored
  // printer's at first, whose stored resolution stays while the queue offers it.
  const [queue, setQueue] = useState<{ name: string; details: QueueDetails } | null>(null);
  const describedPrinter = useRef(settings.printerName);
  const [printing, setPrinting] = useState(false);

  const latest = useRef({ settings, onClose });
  latest.current = { settings, onClose };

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

  // The queue's own resolutions are offered, starting from its own when it has just been chosen; asked at
  // every opening, since a queue's driver may have been set up anew meanwhile.
  useEffect(() => {
    if (!isOpen || printerName.trim() === '') return;
    let current = true;
    const apply = (details: QueueDetails) => {
      if (!current) return;
      setQueue({ name: printerName, details });
      const justChosen = printerName !== describedPrinter.current;
      describedPrinter.current = printerName;
      setSettings((now) => {
        if (now.printerName !== printerName) return now;
        const dpi = resolutionForQueue(details, now.dpi, justChosen);
        return dpi === now.dpi ? now : { ...now, dpi };
      });
    };
    invokeCommand<unknown>('describe_print_queue', { printerName }).then(
      (answer) => apply(readQueueDetails(answer)),
      (error) => {
        if (current) console.warn('Failed to read the print queue:', error);
        apply(NO_QUEUE_DETAILS);
      },
    );
    // An answer for a printer no longer chosen, or after closing, is dropped.
    return () => {
      current = false;
    };
  }, [isOpen, printerName]);

  const { shown, printPicture } = usePrintPreview(isOpen, dpi);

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

  const printerOptions = printers.map((name) => ({ value: name, label: name }));
  const copiesRefusal = copiesProblem(settings.copies);
  // The spooler's own settings for the printer place and darken a picture job; these fields reach only
  // the raw jobs.
  const systemPrinting = settings.protocol.toLowerCase() === SYSTEM_PRINTING;
  const queueDetails = queue?.name === printerName ? queue.details : NO_QUEUE_DETAILS;
  // Only a picture job is raised to the queue's smallest page; a raw job states its own label size.
  const smallLabel = systemPrinting ? smallLabelNote(queueDetails.smallestPage, getLabelSize('mm'), settings.rotate90) : null;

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
                    options={dpiOptions(detectedDpi, queueDetails.resolutions)}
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
            <div className="flex w-[350px] shrink-0 flex-col gap-2">
              <div className="flex min-h-[400px] flex-1 items-center justify-center rounded-lg bg-[#f3f4f6] p-4" data-print-preview="">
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
              {/* Under the preview, whose column has room for it: the fields keep their places. */}
              {smallLabel && (
                <p role="note" className="text-xs text-[#b45309]" data-small-label-note="">
                  {smallLabel}
                </p>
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
