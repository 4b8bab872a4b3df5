import { afterEach, describe, expect, it, vi } from 'vitest';
import { LABEL_SETTINGS_KEY } from './labelSettings';
import { createUiStore, defaultFontFamilies, type DialogName } from './uiStore';

afterEach(() => localStorage.clear());

const saved = { version: 1, widthMm: 50, heightMm: 25, marginMm: 0, labelType: 'rectangle', rulerUnit: 'in', updatedAt: 1 };

describe('UiStore at start', () => {
  it.each([
    ['nothing is saved', null, 'mm'],
    ['the saved record is invalid', JSON.stringify({ ...saved, version: 2 }), 'mm'],
    ['the saved record is unreadable', '{', 'mm'],
    ['a valid record with inches is saved', JSON.stringify(saved), 'in'],
  ])('starts in the saved unit: %s', (_, record, unit) => {
    if (record !== null) localStorage.setItem(LABEL_SETTINGS_KEY, record);
    expect(createUiStore().getState().rulerUnit).toBe(unit);
  });

  it('starts with the properties panel, both switches on, the interface families and nothing open', () => {
    const state = createUiStore().getState();
    expect(state).toMatchObject({
      activePanel: 'properties',
      selectionSource: null,
      isGridVisible: true,
      isRulerVisible: true,
      openDialogs: [],
      isContextMenuVisible: false,
      contextMenuPosition: { x: 0, y: 0 },
      isContextButtonVisible: false,
      contextButtonPosition: { x: 0, y: 0 },
      selectedTableCell: null,
      editingTableCell: null,
    });
    expect(state.fontFamilies).toEqual([...defaultFontFamilies]);
    expect(state.fontFamilies.slice(0, 5)).toEqual(['Manrope', 'Oswald', 'Product Sans', 'Elite Math', 'Courier Quorix']);
    expect(state.fontFamilies).toHaveLength(13);
  });
});

describe('UiStore actions', () => {
  it.each([
    ['openExportDialog', 'closeExportDialog', 'export'],
    ['openOpenDialog', 'closeOpenDialog', 'open'],
    ['openPrintDialog', 'closePrintDialog', 'print'],
    ['openShortcutsHelp', 'closeShortcutsHelp', 'shortcutsHelp'],
    ['openAboutDialog', 'closeAboutDialog', 'about'],
  ] as const)('%s and %s open and close the dialog %s and nothing else', (open, close, name: DialogName) => {
    const store = createUiStore();
    const before = store.getState();
    store.getState()[open]();
    const opened = store.getState();
    expect(opened.openDialogs).toEqual([name]);
    expect({ ...opened, openDialogs: [] }).toEqual(before);
    store.getState()[close]();
    expect(store.getState().openDialogs).toEqual([]);
  });

  it('a dialog opened over others closes back to them, whichever closes first', () => {
    const store = createUiStore();
    const s = () => store.getState();
    s().openExportDialog();
    s().openShortcutsHelp();
    s().openAboutDialog();
    expect(s().openDialogs).toEqual(['export', 'shortcutsHelp', 'about']);
    s().closeShortcutsHelp();
    expect(s().openDialogs).toEqual(['export', 'about']);
    s().closeAboutDialog();
    expect(s().openDialogs).toEqual(['export']);
  });

  it('opening an open dialog or closing a closed one leaves the state as it is', () => {
    const store = createUiStore();
    store.getState().openPrintDialog();
    const before = store.getState();
    store.getState().openPrintDialog();
    store.getState().closeExportDialog();
    expect(store.getState()).toBe(before);
  });

  it('switches grid, ruler and unit', () => {
    const store = createUiStore();
    const s = () => store.getState();
    s().toggleGrid();
    s().toggleRuler();
    expect([s().isGridVisible, s().isRulerVisible]).toEqual([false, false]);
    s().toggleRulerUnit();
    expect(s().rulerUnit).toBe('in');
    s().setRulerUnit('cm' as never);
    s().toggleRulerUnit();
    expect(s().rulerUnit).toBe('mm');
  });

  it('opening the context menu while open only moves it; closing keeps the position', () => {
    const store = createUiStore();
    const s = () => store.getState();
    s().openContextMenu({ x: 10, y: 20 });
    s().openContextMenu({ x: 30, y: 40 });
    expect([s().isContextMenuVisible, s().contextMenuPosition]).toEqual([true, { x: 30, y: 40 }]);
    s().closeContextMenu();
    expect([s().isContextMenuVisible, s().contextMenuPosition]).toEqual([false, { x: 30, y: 40 }]);
    s().openContextMenu({ x: 5, y: 6 });
    expect([s().isContextMenuVisible, s().contextMenuPosition]).toEqual([true, { x: 5, y: 6 }]);
  });

  it('shows the context button at a point and hides it without moving it', () => {
    const store = createUiStore();
    const s = () => store.getState();
    s().showContextButton({ x: 120, y: 25 });
    s().hideContextButton();
    expect([s().isContextButtonVisible, s().contextButtonPosition]).toEqual([false, { x: 120, y: 25 }]);
  });

  it('opening the menu notifies subscribers once with both fields changed', () => {
    const store = createUiStore();
    const seen = vi.fn();
    store.subscribe((state) => seen(state.isContextMenuVisible, state.contextMenuPosition));
    store.getState().openContextMenu({ x: 1, y: 2 });
    expect(seen.mock.calls).toEqual([[true, { x: 1, y: 2 }]]);
  });

  it.each([
    ['set drops repeats, keeping first places', [['Arial', 'Arial', 'Verdana']], [], ['Arial', 'Verdana']],
    ['append adds new names at the end only', [['Arial', 'Verdana']], [['Verdana', 'Georgia', 'arial']], ['Arial', 'Verdana', 'Georgia', 'arial']],
    ['an empty list empties it', [[]], [], []],
    ['append drops repeats within the given list', [['A']], [['B', 'B', 'A', 'C']], ['A', 'B', 'C']],
  ])('font families: %s', (_, sets, appends, expected) => {
    const store = createUiStore();
    for (const list of sets) store.getState().setFontFamilies(list);
    for (const list of appends) store.getState().appendFontFamilies(list);
    expect(store.getState().fontFamilies).toEqual(expected);
  });

  it('sets the panel, the selection source and the table cells as given', () => {
    const store = createUiStore();
    const s = () => store.getState();
    const cell = { tableId: 't', row: 1, col: 2 };
    s().setActivePanel('layers');
    s().setSelectionSource('canvas');
    s().setSelectedTableCell(cell);
    s().setEditingTableCell(cell);
    s().setEditingTableCell(null);
    expect(s()).toMatchObject({ activePanel: 'layers', selectionSource: 'canvas', selectedTableCell: cell, editingTableCell: null });
    s().setSelectionSource(null);
    expect(s().selectionSource).toBeNull();
  });
});
