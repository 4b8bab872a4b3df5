// The library dialog "Open Label": the stored designs page by page, with search, opening, copying,
// deleting, a new empty design and the import of a design file.

import { useLayoutEffect, useRef, useState, type ChangeEvent } from 'react';
import { FileUp, Plus, Search, X } from 'lucide-react';
import { invokeCommand, whileAtWork } from '../bridge';
import { LabelSetupDialog } from '../designer/labelSetup/LabelSetupDialog';
import { MM_PER_INCH } from '../designer/labelParameters';
import { Input, ModalWindow, SelectBox, showErrorAlert, showSuccessToast } from '../kit';
import { useUiStore } from '../designer/uiStore';
import { DesignCard } from './DesignCard';
import { compactButton, dangerButton, iconButton, secondaryButton } from '../kit/dialogButtons';
import { errorText, messageOr } from '../kit/errorText';
import { pageCount as countPages, pageToShow } from './libraryPaging';
import { useSaveService } from './SaveFlow';
import {
  announceLoad,
  applyImportedDesign,
  forgetDeletedDesign,
  loadStoredDesign,
  readDesignFileText,
  startNewDesign,
  toListItem,
  type LabelListItem,
  type LabelListRow,
} from './libraryActions';
import { failToLoad, readCard as readStoredCard, type CardUse, type CheckedCard } from './storedDesign';

export interface OpenDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

export const PAGE_SIZES = [8, 16, 24, 32] as const;
export const DEFAULT_PAGE_SIZE = 16;
const PAGE_SIZE_OPTIONS = PAGE_SIZES.map((n) => ({ value: String(n), label: String(n) }));

/** The size the label setup dialog starts from when the label has none: 80 x 40 mm. */
const NEW_DESIGN_FALLBACK_MM = { width: 80, height: 40 };

function sizeInUnit(mm: unknown, fallback: number, unit: 'mm' | 'in'): number {
  const n = Number(mm);
  const value = mm !== null && mm !== undefined && Number.isFinite(n) && n !== 0 ? n : fallback;
  return unit === 'in' ? value / MM_PER_INCH : value;
}

export function OpenDialog({ isOpen, onClose }: OpenDialogProps) {
  const saveFlow = useSaveService();
  const [cards, setCards] = useState<LabelListItem[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [searchText, setSearchText] = useState('');
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState<number>(DEFAULT_PAGE_SIZE);
  const [total, setTotal] = useState(0);
  const [pendingDeletion, setPendingDeletion] = useState<number | null>(null);
  const [setupOpen, setSetupOpen] = useState(false);
  const [hovered, setHovered] = useState<number | null>(null);
  const rulerUnit = useUiStore((state) => state.rulerUnit);
  const fileInput = useRef<HTMLInputElement>(null);

  // Listings read the values of the moment, also from callbacks made before a change.
  const current = useRef({ searchText, page, pageSize, onClose });
  current.current = { searchText, page, pageSize, onClose };

  const fetchLabels = async (search: string, atPage: number = current.current.page) => {
    const size = current.current.pageSize;
    setLoading(true);
    setError(null);
    let listingFollows = false;
    try {
      const [rows, count] = await invokeCommand<[LabelListRow[], number]>('list_labels', {
        args: { keyword: search === '' ? null : search, offset: (atPage - 1) * size, limit: size },
      });
      // A page past the last one that has designs (its last design was deleted) gives way to that one; its
      // own listing follows, so the empty page is never shown as if the library had nothing on it.
      const shown = pageToShow(atPage, count, size);
      if (shown !== atPage && atPage === current.current.page) {
        listingFollows = true;
        setPage(shown);
        return;
      }
      setCards(rows.map(toListItem));
      setTotal(count);
    } catch (failure) {
      console.error('Failed to fetch labels:', failure);
      // The library's own text names the cause (a damaged, locked or missing file): it is the message.
      setError(errorText(failure) || 'Cannot get label list');
      setCards([]);
      setTotal(0);
    } finally {
      if (!listingFollows) setLoading(false);
    }
  };

  // Listed on opening and on every change of page or page size; a typed search waits for Enter. Started
  // before the dialog is painted, so that it never shows the cards of its last opening as current.
  useLayoutEffect(() => {
    if (isOpen) void fetchLabels(current.current.searchText, page);
  }, [isOpen, page, pageSize]);

  if (!isOpen) return null;

  const pageCount = countPages(total, pageSize);

  const searchLabels = () => {
    if (current.current.page !== 1) setPage(1);
    else void fetchLabels(searchText, 1);
  };

  /** Reads and checks a stored design; the page is at work meanwhile, since a large one takes a while. */
  const readCard = (key: string, as: CardUse): Promise<CheckedCard | null> => whileAtWork(() => readStoredCard(key, as));

  /**
   * Puts a checked design into the editor and closes the library; false when that failed. A large design
   * keeps the page at work until it is drawn.
   */
  const openCard = (card: CheckedCard, as: 'open' | 'duplicate'): boolean => whileAtWork(() => putCard(card, as));

  const putCard = ({ row, read }: CheckedCard, as: 'open' | 'duplicate'): boolean => {
    try {
      const warning = loadStoredDesign(row, read, as, saveFlow);
      announceLoad(warning, as === 'open' ? `Successfully loaded "${row.name}"` : `Duplicated "${row.name}" as new label`);
    } catch (failure) {
      failToLoad(as, failure);
      return false;
    }
    current.current.onClose();
    return true;
  };

  /**
   * Opens a stored design, or a copy of it, into the editor: once it has been read and checked, and once
   * the design on screen is safe (saved, or given up after the unsaved-changes question). Every refusal
   * comes before the question, so that a design that cannot be opened never costs the one on screen. After
   * the question the card is read again: "Save & Continue" may just have stored the very design it shows,
   * and what opens must be what the library now holds, or the next save would write the old one back.
   */
  const loadByKey = async (key: string, as: 'open' | 'duplicate') => {
    setLoading(true);
    try {
      const card = await readCard(key, as);
      if (!card) return;
      saveFlow.guard({
        proceed: (afterQuestion) => {
          if (!afterQuestion) return openCard(card, as);
          return readCard(key, as).then((fresh) => fresh !== null && openCard(fresh, as));
        },
      });
    } finally {
      setLoading(false);
    }
  };

  const confirmDeletion = async () => {
    if (pendingDeletion === null) return;
    try {
      await invokeCommand('delete_label', { id: pendingDeletion });
      forgetDeletedDesign(pendingDeletion, saveFlow);
      showSuccessToast('Label deleted successfully');
      setPendingDeletion(null);
      void fetchLabels(searchText, page);
    } catch (failure) {
      console.error('Delete error:', failure);
      void showErrorAlert('Delete Failed', messageOr(failure, 'Failed to delete label'));
    }
  };

  const importChosenFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.target;
    const file = input.files?.[0];
    if (!file) return;
    try {
      // A large file takes the page a while to read, and longer to draw: it is at work meanwhile.
      const imported = await whileAtWork(async () => readDesignFileText(await file.text(), file.name));
      if (imported) {
        saveFlow.guard({
          proceed: () =>
            whileAtWork(() => {
              try {
                applyImportedDesign(imported, saveFlow);
              } catch (failure) {
                console.error('File open error:', failure);
                void showErrorAlert('Open Failed', `Cannot open file: ${errorText(failure)}`);
                return false;
              }
              current.current.onClose();
              return true;
            }),
        });
      }
    } catch (failure) {
      console.error('File open error:', failure);
      void showErrorAlert('Open Failed', `Cannot open file: ${failure instanceof Error ? failure.message : 'Unknown error occurred'}`);
    } finally {
      // Choosing the same file again must import it again.
      input.value = '';
    }
  };

  const body = loading ? (
    <div className="flex h-64 items-center justify-center text-[#6b7280]">Loading...</div>
  ) : error !== null ? (
    <div className="flex h-64 flex-col items-center justify-center gap-2 text-center" data-library-error="">
      <div className="text-lg font-semibold text-[#dc2626]">⚠️ Error</div>
      <div className="text-[#4b5563]">{error}</div>
    </div>
  ) : (
    <div className="grid max-h-[64vh] gap-4 overflow-y-auto p-1" style={{ gridTemplateColumns: 'repeat(auto-fill, minmax(200px, 1fr))' }}>
      <div
        role="button"
        tabIndex={0}
        data-new-design=""
        className="flex cursor-pointer flex-col p-2"
        onClick={() => setSetupOpen(true)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') setSetupOpen(true);
        }}
      >
        <div className="flex h-[150px] w-full items-center justify-center rounded-lg border-2 border-dashed border-[#d1d5db] text-[#9ca3af] hover:border-[#0a84ff] hover:text-[#0a84ff]">
          <Plus size={48} aria-hidden="true" />
        </div>
        <div className="mt-2 text-sm font-medium text-[#111827]">New Design</div>
      </div>
      {cards.map((item) => (
        <DesignCard
          key={item.id}
          item={item}
          hovered={hovered === item.id}
          onHover={setHovered}
          onOpen={(key) => void loadByKey(key, 'open')}
          onDuplicate={(key) => void loadByKey(key, 'duplicate')}
          onDelete={setPendingDeletion}
        />
      ))}
    </div>
  );

  return (
    <>
      <ModalWindow
        marker="data-open-dialog"
        layerClassName="z-30 bg-[rgba(0,0,0,0.5)]"
        aria-labelledby="open-dialog-title"
        className="flex max-h-[90vh] w-[900px] max-w-[95vw] flex-col rounded-lg bg-white shadow-2xl"
      >
        <div className="flex items-center justify-between border-b border-[#e5e7eb] px-6 py-4">
          <h2 id="open-dialog-title" className="text-lg font-semibold text-[#111827]">
            Open Label
          </h2>
          <button type="button" aria-label="Close" className="rounded-md p-1 text-[#6b7280] hover:bg-[#f3f4f6]" onClick={onClose}>
            <X size={20} aria-hidden="true" />
          </button>
        </div>
        <div className="min-h-0 flex-1 overflow-hidden px-6 py-4">{body}</div>
        <div className="flex items-center justify-between gap-3 border-t border-[#e5e7eb] px-6 py-3">
          <div className="flex min-w-0 items-center gap-2">
            <button type="button" title="Open JSON file" className={compactButton} onClick={() => fileInput.current?.click()}>
              <FileUp size={16} aria-hidden="true" />
              Import a Design
            </button>
            <input ref={fileInput} type="file" accept=".json" className="hidden" data-import-input="" onChange={(e) => void importChosenFile(e)} />
            <div className="relative w-64 min-w-0">
              <Input
                type="text"
                className="w-full text-sm"
                style={{ paddingLeft: 12, paddingRight: searchText === '' ? 12 : 32 }}
                placeholder="Search by name or description"
                data-autofocus=""
                value={searchText}
                onChange={(event) => setSearchText(event.target.value)}
                onKeyDown={(event) => {
                  if (event.key === 'Enter') searchLabels();
                }}
              />
              {searchText !== '' && (
                <button
                  type="button"
                  title="Clear search"
                  className="absolute right-2 top-1/2 -translate-y-1/2 text-[#9ca3af] hover:text-[#4b5563]"
                  onClick={() => setSearchText('')}
                >
                  ✕
                </button>
              )}
            </div>
            <button type="button" title="Search" aria-label="Search" className={iconButton} onClick={searchLabels}>
              <Search size={16} aria-hidden="true" />
            </button>
          </div>
          <div className="flex shrink-0 items-center gap-2 whitespace-nowrap text-sm text-[rgb(55,65,81)]">
            <span data-library-total="">Total: {total}</span>
            <SelectBox
              className="w-20"
              options={PAGE_SIZE_OPTIONS}
              value={String(pageSize)}
              placement="top"
              onChange={(value) => {
                setPage(1);
                setPageSize(Number(value));
              }}
            />
            <button type="button" className={compactButton} disabled={page <= 1} onClick={() => setPage(Math.max(1, page - 1))}>
              Prev
            </button>
            <span data-library-page="">
              Page {page} / {pageCount}
            </span>
            <button type="button" className={compactButton} disabled={page >= pageCount} onClick={() => page < pageCount && setPage(page + 1)}>
              Next
            </button>
          </div>
        </div>
      </ModalWindow>
      {pendingDeletion !== null && (
        <ModalWindow
          marker="data-confirm-delete"
          layerClassName="z-40 bg-[rgba(0,0,0,0.3)]"
          role="alertdialog"
          aria-labelledby="confirm-delete-title"
          className="w-[420px] max-w-[90vw] rounded-lg bg-white p-6 shadow-2xl"
        >
          <h3 id="confirm-delete-title" className="text-lg font-semibold text-[#111827]">
            Confirm Delete
          </h3>
          <p className="my-4 text-[rgb(55,65,81)]">Are you sure you want to delete this label? This action cannot be undone.</p>
          <div className="flex justify-end gap-3">
            <button type="button" className={secondaryButton} onClick={() => setPendingDeletion(null)}>
              Cancel
            </button>
            <button type="button" className={dangerButton} onClick={() => void confirmDeletion()}>
              Delete
            </button>
          </div>
        </ModalWindow>
      )}
      <LabelSetupDialog
        isOpen={setupOpen}
        onClose={() => setSetupOpen(false)}
        onSizeChange={(width, height, margin, labelType) => {
          setSetupOpen(false);
          saveFlow.guard({
            proceed: () => {
              startNewDesign(width, height, margin, labelType, saveFlow);
              current.current.onClose();
            },
          });
        }}
        currentWidth={sizeInUnit(window.labelWidth, NEW_DESIGN_FALLBACK_MM.width, rulerUnit)}
        currentHeight={sizeInUnit(window.labelHeight, NEW_DESIGN_FALLBACK_MM.height, rulerUnit)}
        labelType={window.labelType || 'rectangle'}
      />
    </>
  );
}
OpenDialog.displayName = 'OpenDialog';
