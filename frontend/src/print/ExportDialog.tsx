// The "Export Design" dialog: the label as a PNG picture or a one-page PDF at a printer resolution, or the
// design as a JSON design file, written where the user says in the native save dialog.

import { useState, type ReactNode } from 'react';
import { getLabelParameters } from '../designer/labelParameters';
import { FileCode, FileImage, FileText, X, type LucideIcon } from 'lucide-react';
import { shellSaveDialog, shellWriteFile } from '../bridge';
import { renderLabelImage } from '../designer/canvas/renderLabelImage';
import { useDesignStore } from '../designer/designStore';
import { primaryButton, secondaryButton } from '../kit/dialogButtons';
import { errorText } from '../kit/errorText';
import { ModalWindow, showErrorAlert, showSuccessToast } from '../kit';
import { Switch } from './Switch';
import { buildDesignFile, designFileText, encodeDesignFile } from '../library/designFile';
import { exportBaseName, folderOf, labelPdfBytes, pngBytes, pngWithResolution, suggestedPath } from './exportFile';
import { confirmFineBarcodes, refuseUnprintableLabel } from './labelPrintProblems';
import {
  EXPORT_DPIS,
  EXPORT_FORMATS,
  formatChoice,
  readExportFolder,
  readExportSettings,
  writeExportFolder,
  writeExportSettings,
  type ExportFormat,
  type ExportSettings,
} from './exportSettings';

export interface ExportDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

const FORMAT_ICONS: Record<ExportFormat, LucideIcon> = { png: FileImage, pdf: FileText, json: FileCode };

interface ChoiceCardProps {
  selected: boolean;
  onSelect: () => void;
  children: ReactNode;
  /** The card's data attribute, by which the page's tests find it. */
  [data: `data-${string}`]: string | number;
}

/** One card of a row of choices; it shows pressed while it is the one chosen. */
function ChoiceCard({ selected, onSelect, children, ...data }: ChoiceCardProps) {
  return (
    <button
      type="button"
      aria-pressed={selected}
      {...data}
      className={`flex flex-1 flex-col items-center gap-2 rounded-lg border-2 p-4 text-center transition-colors ${
        selected ? 'border-[#0a84ff] bg-[#eff6ff]' : 'border-[#e5e7eb] bg-white hover:border-[#93c5fd]'
      }`}
      onClick={onSelect}
    >
      {children}
    </button>
  );
}

/** Writes the design in the chosen form; the path written, or null when the user cancelled the save dialog or the label was refused. */
async function exportTo(settings: ExportSettings): Promise<string | null> {
  const { format, dpi, includeBackground } = settings;
  const choice = formatChoice(format);
  if (format !== 'json' && refuseUnprintableLabel('Export Failed', dpi)) return null;
  if (format !== 'json' && !(await confirmFineBarcodes(dpi, 'Export Anyway'))) return null;
  const picture = format === 'json' ? '' : await renderLabelImage({ dpi, background: includeBackground ? 'label' : 'none' });
  const base = exportBaseName(getLabelParameters().labelName, dpi);
  const bytes =
    format === 'png'
      ? pngWithResolution(pngBytes(picture), dpi)
      : format === 'pdf'
        ? await labelPdfBytes(picture)
        : encodeDesignFile(designFileText(buildDesignFile(useDesignStore.getState())));
  const defaultPath = suggestedPath(readExportFolder(format), `${base}${choice.extension}`);
  const path = await shellSaveDialog({ defaultPath, filters: [choice.filter] });
  if (!path) return null;
  await shellWriteFile(path, bytes);
  const folder = folderOf(path);
  if (folder) writeExportFolder(format, folder);
  return path;
}

/** The toast's words for what was written: "JSON", or "PNG (300 DPI)". */
const exportedAs = ({ format, dpi }: ExportSettings) => (format === 'json' ? 'JSON' : `${format.toUpperCase()} (${dpi} DPI)`);

/**
 * Stores the choices after the file was written. When the storage refuses, the export still happened:
 * the user is told that the file is there and only the choices were not remembered. False in that case.
 */
function storeAfterExport(settings: ExportSettings, path: string): boolean {
  try {
    writeExportSettings(settings);
    return true;
  } catch (error) {
    console.error('Failed to store the export settings:', error);
    void showErrorAlert(
      'Export Settings Not Saved',
      `The design was exported as ${exportedAs(settings)} to ${path}, but the export settings could not be remembered: ${errorText(error)}`,
    );
    return false;
  }
}

export function ExportDialog({ isOpen, onClose }: ExportDialogProps) {
  // The stored record is read once, when the editor mounts the dialog; only a completed export stores it.
  const [settings, setSettings] = useState<ExportSettings>(readExportSettings);
  const [exporting, setExporting] = useState(false);

  if (!isOpen) return null;

  const update = (patch: Partial<ExportSettings>) => setSettings((current) => ({ ...current, ...patch }));

  const exportDesign = async () => {
    setExporting(true);
    try {
      const path = await exportTo(settings);
      if (!path || !storeAfterExport(settings, path)) return;
      showSuccessToast(`Design successfully exported as ${exportedAs(settings)}!`);
      onClose();
    } catch (error) {
      console.error('Export error:', error);
      void showErrorAlert('Export Failed', errorText(error));
    } finally {
      setExporting(false);
    }
  };

  return (
    <ModalWindow marker="data-export-dialog" onEscape={onClose} aria-labelledby="export-dialog-title" className="flex max-h-[90vh] w-[750px] max-w-[90vw] flex-col rounded-lg bg-white shadow-2xl">
      <div className="flex items-center justify-between border-b border-[#e5e7eb] px-6 py-4">
        <h2 id="export-dialog-title" className="text-lg font-semibold text-[#111827]">
          Export Design
        </h2>
        <button type="button" aria-label="Close" className="rounded-md p-1 text-[#6b7280] hover:bg-[#f3f4f6]" onClick={onClose}>
          <X size={20} aria-hidden="true" />
        </button>
      </div>
      <div className="min-h-0 flex-1 space-y-6 overflow-y-auto px-6 py-5">
        <section>
          <h3 className="mb-3 text-sm font-semibold text-[rgb(55,65,81)]">Export Format</h3>
          <div className="flex gap-3">
            {EXPORT_FORMATS.map((choice) => {
              const Icon = FORMAT_ICONS[choice.value];
              return (
                <ChoiceCard
                  key={choice.value}
                  selected={settings.format === choice.value}
                  onSelect={() => update({ format: choice.value })}
                  data-export-format={choice.value}
                >
                  <Icon size={28} aria-hidden="true" className="text-[#0a84ff]" />
                  <span className="font-medium text-[#111827]">{choice.title}</span>
                  <span className="text-xs text-[#6b7280]">{choice.description}</span>
                </ChoiceCard>
              );
            })}
          </div>
        </section>
        <section>
          <h3 className="mb-3 text-sm font-semibold text-[rgb(55,65,81)]">Printer DPI</h3>
          <div className="flex gap-3">
            {EXPORT_DPIS.map((choice) => (
              <ChoiceCard
                key={choice.value}
                selected={settings.dpi === choice.value}
                onSelect={() => update({ dpi: choice.value })}
                data-export-dpi={choice.value}
              >
                <span className="font-medium text-[#111827]">{choice.label}</span>
                <span className="text-xs text-[#6b7280]">{choice.description}</span>
              </ChoiceCard>
            ))}
          </div>
        </section>
        <section className="flex items-center justify-between">
          <span className="text-sm font-semibold text-[rgb(55,65,81)]">Include Background</span>
          <Switch label="Include Background" checked={settings.includeBackground} onChange={(includeBackground) => update({ includeBackground })} />
        </section>
      </div>
      <div className="flex justify-end gap-3 border-t border-[#e5e7eb] px-6 py-4">
        <button type="button" className={secondaryButton} onClick={onClose}>
          Cancel
        </button>
        <button type="button" className={primaryButton} disabled={exporting} onClick={() => void exportDesign()}>
          {exporting ? 'Exporting...' : 'Export'}
        </button>
      </div>
    </ModalWindow>
  );
}
ExportDialog.displayName = 'ExportDialog';
