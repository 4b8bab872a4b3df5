// The interface state: side panel, switches, ruler unit, font families, the open dialogs, context menu
// and button, and the table cell being styled or edited. Nothing of the design or of the label's size.

import { create } from 'zustand';
import type { RulerUnit } from './labelParameters';
import { getSavedRulerUnit } from './labelSettings';

export type ActivePanel = 'properties' | 'layers';
/** The application dialogs the editor mounts once, by name. */
export type DialogName = 'export' | 'open' | 'print' | 'shortcutsHelp' | 'about';
export type SelectionSource = 'canvas' | 'layers';

export interface Point {
  x: number;
  y: number;
}

/** A table cell: the table shape's id and a zero-based row and column. */
export interface TableCellRef {
  tableId: string;
  row: number;
  col: number;
}

/** The families offered by the font pickers at start; the style sheet's `--font-interface` lists the same. */
export const defaultFontFamilies: readonly string[] = Object.freeze([
  'Manrope',
  'Oswald',
  'Product Sans',
  'Elite Math',
  'Courier Quorix',
  'Segoe UI',
  'Calibri',
  'Arial',
  'Times New Roman',
  'Verdana',
  'Tahoma',
  'Georgia',
  'Courier New',
]);

export interface UiState {
  activePanel: ActivePanel;
  selectionSource: SelectionSource | null;
  isGridVisible: boolean;
  isRulerVisible: boolean;
  rulerUnit: RulerUnit;
  fontFamilies: string[];
  /**
   * The open dialogs in the order they were opened, the newest last; none at start. A dialog covers the
   * editor's controls, so the editor opens one at a time; the user guide's key opens the guide over one,
   * and the native menu opens About over one.
   */
  openDialogs: readonly DialogName[];
  isContextMenuVisible: boolean;
  /** Window (client) pixels. */
  contextMenuPosition: Point;
  isContextButtonVisible: boolean;
  /** Pixels of the workspace area, whose top-left corner is the canvas's. */
  contextButtonPosition: Point;
  selectedTableCell: TableCellRef | null;
  editingTableCell: TableCellRef | null;
}

export interface UiActions {
  setActivePanel(panel: ActivePanel): void;
  toggleGrid(): void;
  toggleRuler(): void;
  toggleRulerUnit(): void;
  setRulerUnit(unit: RulerUnit): void;
  openExportDialog(): void;
  closeExportDialog(): void;
  openOpenDialog(): void;
  closeOpenDialog(): void;
  openPrintDialog(): void;
  closePrintDialog(): void;
  openShortcutsHelp(): void;
  closeShortcutsHelp(): void;
  openAboutDialog(): void;
  closeAboutDialog(): void;
  openContextMenu(position: Point): void;
  closeContextMenu(): void;
  showContextButton(position: Point): void;
  hideContextButton(): void;
  setSelectionSource(source: SelectionSource | null): void;
  setFontFamilies(families: readonly string[]): void;
  appendFontFamilies(families: readonly string[]): void;
  setSelectedTableCell(cell: TableCellRef | null): void;
  setEditingTableCell(cell: TableCellRef | null): void;
}

export type UiStore = UiState & UiActions;

/** Opens a dialog; one already open stays where it is. */
const opening = (name: DialogName) => (state: UiState) =>
  state.openDialogs.includes(name) ? state : { openDialogs: [...state.openDialogs, name] };

/** Closes a dialog, wherever it is among the open ones. */
const closing = (name: DialogName) => (state: UiState) =>
  state.openDialogs.includes(name) ? { openDialogs: state.openDialogs.filter((open) => open !== name) } : state;

/** The names in the order of their first appearance, compared exactly. */
function withoutRepeats(names: readonly string[]): string[] {
  return [...new Set(names)];
}

/** Makes a store; the page has one (`useUiStore`), tests make their own. */
export function createUiStore() {
  return create<UiStore>()((set) => ({
    activePanel: 'properties',
    selectionSource: null,
    isGridVisible: true,
    isRulerVisible: true,
    rulerUnit: getSavedRulerUnit(),
    fontFamilies: [...defaultFontFamilies],
    openDialogs: [],
    isContextMenuVisible: false,
    contextMenuPosition: { x: 0, y: 0 },
    isContextButtonVisible: false,
    contextButtonPosition: { x: 0, y: 0 },
    selectedTableCell: null,
    editingTableCell: null,

    setActivePanel: (panel) => set({ activePanel: panel }),
    toggleGrid: () => set((state) => ({ isGridVisible: !state.isGridVisible })),
    toggleRuler: () => set((state) => ({ isRulerVisible: !state.isRulerVisible })),
    toggleRulerUnit: () => set((state) => ({ rulerUnit: state.rulerUnit === 'mm' ? 'in' : 'mm' })),
    setRulerUnit: (unit) => set({ rulerUnit: unit }),
    openExportDialog: () => set(opening('export')),
    closeExportDialog: () => set(closing('export')),
    openOpenDialog: () => set(opening('open')),
    closeOpenDialog: () => set(closing('open')),
    openPrintDialog: () => set(opening('print')),
    closePrintDialog: () => set(closing('print')),
    openShortcutsHelp: () => set(opening('shortcutsHelp')),
    closeShortcutsHelp: () => set(closing('shortcutsHelp')),
    openAboutDialog: () => set(opening('about')),
    closeAboutDialog: () => set(closing('about')),
    openContextMenu: (position) =>
      set({ isContextMenuVisible: true, contextMenuPosition: { x: position.x, y: position.y } }),
    closeContextMenu: () => set({ isContextMenuVisible: false }),
    showContextButton: (position) =>
      set({ isContextButtonVisible: true, contextButtonPosition: { x: position.x, y: position.y } }),
    hideContextButton: () => set({ isContextButtonVisible: false }),
    setSelectionSource: (source) => set({ selectionSource: source }),
    setFontFamilies: (families) => set({ fontFamilies: withoutRepeats(families) }),
    appendFontFamilies: (families) => set((state) => ({ fontFamilies: withoutRepeats([...state.fontFamilies, ...families]) })),
    setSelectedTableCell: (cell) => set({ selectedTableCell: cell }),
    setEditingTableCell: (cell) => set({ editingTableCell: cell }),
  }));
}

/** The page's one interface store, created when the script loads. */
export const useUiStore = createUiStore();
