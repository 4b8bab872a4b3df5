import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { OpenDialog } from './OpenDialog';
import { formatCardDate } from './DesignCard';
import type { LabelListRow, StoredLabel } from './libraryActions';
import type { LabelSetupDialogProps } from '../designer/labelSetup/LabelSetupDialog';
import { showErrorAlert, showSuccessToast } from '../kit/alerts';
import { getDesignLayer, getDesignStage } from '../designer/canvas/stageAccess';
import { useDesignStore } from '../designer/designStore';
import { PIXELS_PER_MM } from '../designer/labelParameters';
import { useUiStore } from '../designer/uiStore';
import { buildDesignFile, designFileText } from './designFile';
import { buildStageJson, stageJsonText } from './designContent';
import { rectanglesStageText as manyShapes } from './designFixtures';
import { tooManyShapesText } from './designLoader';
import { MAX_DESIGN_SHAPES } from '../designer/loadValidation';
import { setTransport } from '../bridge';
import { resetPageStateForTest } from '../bridge/pageState';
import { cleanup, click, key, mouse, render, typeInto } from '../kit/testing';
import { button, fakeNative, flush, labelGlobals, setLabelGlobals, type FakeNative } from './dialogTesting';
import { SaveServiceProvider } from './SaveFlow';
import { createSaveService, type SaveService } from './saveService';
import type { ReactNode } from 'react';

vi.mock('../kit/alerts', () => ({ showErrorAlert: vi.fn(async () => undefined), showSuccessToast: vi.fn(), showConfirm: vi.fn() }));
vi.mock('../designer/canvas/stageAccess', async (original) => {
  const actual = await original<typeof import('../designer/canvas/stageAccess')>();
  return { ...actual, getDesignStage: vi.fn(actual.getDesignStage), getDesignLayer: vi.fn(actual.getDesignLayer) };
});
let setupProps: LabelSetupDialogProps | undefined;
vi.mock('../designer/labelSetup/LabelSetupDialog', () => ({
  LabelSetupDialog: (props: LabelSetupDialogProps) => {
    setupProps = props;
    return null;
  },
}));

let native: FakeNative;
let rows: StoredLabel[];
/** What the dialog showed each time a listing was asked for. */
let shownAtListing: string[] = [];
const onClose = vi.fn();
const sizeEvents: unknown[] = [];
const onSize = (event: Event) => sizeEvents.push((event as CustomEvent).detail);

const content = (texts: string[]) =>
  stageJsonText(
    buildStageJson(
      texts.map((text, i) => ({ ...useDesignStore.getState().shapes[0], id: `s${i}`, type: 'text', text, x: 10, y: 10, width: 50, height: 20 }) as never),
      { width: 100, height: 50 },
    ),
  );

function stored(n: number, extra: Partial<StoredLabel> = {}): StoredLabel {
  return {
    id: n,
    name: `Label ${n}`,
    description: '',
    key: `KEY${String(n).padStart(7, '0')}`,
    width: 60,
    height: 40,
    shape_type: 'rectangle',
    margin: 2,
    content: JSON.stringify({ className: 'Stage', attrs: { width: 100, height: 50 }, children: [{ className: 'Layer', attrs: {}, children: [] }] }),
    thumbnail: 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAX+XDSwAAAABJRU5ErkJggg==',
    created_at: `2025-03-0${1 + (n % 9)}T10:20:30.123+00:00`,
    updated_at: '2025-03-09T10:20:30+00:00',
    ...extra,
  };
}

/** A library of stored designs, listed newest (highest id) first with the native search and paging. */
function library(list: StoredLabel[], failures: Record<string, unknown> = {}) {
  rows = list;
  shownAtListing = [];
  native = fakeNative({
    list_labels: (a) => {
      shownAtListing.push(dialog()?.textContent ?? '');
      if ('list_labels' in failures) throw failures.list_labels;
      const { keyword, offset, limit } = a!.args as { keyword: string | null; offset: number; limit: number };
      const word = (keyword ?? '').trim().toLowerCase();
      const matching = [...rows].reverse().filter((r) => word === '' || r.name.toLowerCase().includes(word) || r.description.includes(word));
      const page: LabelListRow[] = matching
        .slice(offset, offset + limit)
        .map((r) => [r.id, r.name, r.description, r.key, r.width, r.height, r.thumbnail, r.created_at]);
      return [page, matching.length];
    },
    get_label_by_key: (a) => {
      const row = rows.find((r) => r.key === a!.key);
      if (!row) throw 'Label not found';
      return row;
    },
    update_label: (a) => {
      const { id, ...fields } = a!.args as StoredLabel;
      if (!rows.some((r) => r.id === id)) throw 'DB update error: Label not found';
      rows = rows.map((r) => (r.id === id ? { ...r, ...fields } : r));
      return null;
    },
    delete_label: (a) => {
      if (failures.delete_label) throw failures.delete_label;
      rows = rows.filter((r) => r.id !== a!.id);
      return null;
    },
  });
}

const dialog = () => document.querySelector<HTMLElement>('[data-open-dialog]');
const cards = () => [...document.querySelectorAll<HTMLElement>('[data-design-card]')];
const footerText = () => dialog()!.textContent!;
const searchField = () => dialog()!.querySelector<HTMLInputElement>('input[placeholder="Search by name or description"]')!;
const listed = () => native.argsOf('list_labels').map((a) => a!.args);

/** The save flow the dialogs are handed, a new one for each test. */
let saveFlow: SaveService;
const inSaveFlow = (node: ReactNode) => <SaveServiceProvider service={saveFlow}>{node}</SaveServiceProvider>;

async function mountOpen() {
  const rendered = render(inSaveFlow(<OpenDialog isOpen onClose={onClose} />));
  await flush();
  return rendered;
}

async function choosePageSize(size: string) {
  click(dialog()!.querySelector('button[aria-haspopup="listbox"]')!);
  const option = [...document.querySelectorAll<HTMLElement>('li[role="option"]')].find((li) => li.textContent === size)!;
  mouse(option, 'mousedown');
  await flush();
}

/** What the page told the shell of its work, in order among the commands named. */
async function workReports(...among: string[]) {
  // The end is told once the design is drawn, two frames after it is loaded.
  if (typeof requestAnimationFrame === 'function')
    await act(() => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));
  await flush();
  return native.calls
    .filter(([cmd]) => cmd === 'set_page_state' || among.includes(cmd))
    .map(([cmd, a]) => (cmd === 'set_page_state' ? `at work ${String((a as Record<string, unknown>).atWork)}` : cmd));
}

/** The library's own commands, without the page's reports of what it holds. */
const libraryCalls = () => native.calls.map(([cmd]) => cmd).filter((cmd) => cmd !== 'set_page_state');

async function hoverAndPress(card: HTMLElement, name: 'Duplicate' | 'Delete') {
  mouse(card, 'mouseover');
  click(button(card, name));
  await flush();
}

beforeEach(() => {
  resetPageStateForTest();
  saveFlow = createSaveService();
  setupProps = undefined;
  sizeEvents.length = 0;
  window.addEventListener('labelSizeChanged', onSize);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  useDesignStore.getState().loadDesign([]);
  useDesignStore.getState().addShape('text', { text: 'before' });
  setLabelGlobals({ designId: 5, designKey: 'CURRENTKEY', labelName: 'Current', labelWidth: 50, labelHeight: 25, labelMargin: 1, labelType: 'rectangle', isNewDesign: false });
  useUiStore.setState({ rulerUnit: 'mm' });
});

afterEach(() => {
  cleanup();
  window.removeEventListener('labelSizeChanged', onSize);
  setTransport(null);
  vi.clearAllMocks();
  vi.restoreAllMocks();
});

describe('listing', () => {
  it('draws nothing while closed and lists nothing then', () => {
    library([]);
    render(inSaveFlow(<OpenDialog isOpen={false} onClose={onClose} />));
    expect(dialog()).toBeNull();
    expect(native.calls).toEqual([]);
  });

  it('an empty library shows only the "New Design" card, total 0 and page 1 of 1 with both page buttons disabled', async () => {
    library([]);
    await mountOpen();
    expect(listed()).toEqual([{ keyword: null, offset: 0, limit: 16 }]);
    expect(dialog()!.querySelector('h2')!.textContent).toBe('Open Label');
    expect(dialog()!.querySelector('[data-new-design]')!.textContent).toBe('New Design');
    expect(cards()).toEqual([]);
    expect(dialog()!.querySelector('[data-library-total]')!.textContent).toBe('Total: 0');
    expect(dialog()!.querySelector('[data-library-page]')!.textContent).toBe('Page 1 / 1');
    expect([button(dialog()!, 'Prev').disabled, button(dialog()!, 'Next').disabled]).toEqual([true, true]);
  });

  it('shows each design as a card with its picture, name (or key) and date, newest first', async () => {
    library([stored(1, { name: '' }), stored(2, { thumbnail: '' }), stored(3, { name: 'Shelf <b>&</b>' })]);
    await mountOpen();
    expect(cards().map((c) => c.dataset.designCard)).toEqual(['KEY0000003', 'KEY0000002', 'KEY0000001']);
    const [third, second, first] = cards();
    expect(third.querySelector('img')!.alt).toBe('Shelf <b>&</b>');
    expect(third.querySelector('[title]')!.textContent).toBe('Shelf <b>&</b>');
    expect(third.querySelector('b')).toBeNull();
    // The listing carries the time each design was created, and the caption says so.
    expect(third.textContent).toContain(`Created: ${formatCardDate(stored(3).created_at)}`);
    expect(second.querySelector('img')).toBeNull();
    expect(first.querySelector('[title]')!.textContent).toBe('KEY0000001');
    expect(third.querySelector('button')).toBeNull();
    mouse(third, 'mouseover');
    expect([...third.querySelectorAll('button')].map((b) => b.title)).toEqual(['Duplicate', 'Delete']);
  });

  it('shows a thumbnail only when it is a PNG or JPEG data picture, warning about each other one', async () => {
    const sources = ['http://example.com/t.png', 'file:///etc/hosts', 'data:image/svg+xml;base64,PHN2Zy8+', 'data:image/jpeg;base64,/9j/4AAQ/9k='];
    library(sources.map((thumbnail, i) => stored(i + 1, { thumbnail })));
    await mountOpen();
    const pictures = cards().map((card) => card.querySelector('img')?.getAttribute('src') ?? null);
    expect(pictures).toEqual(['data:image/jpeg;base64,/9j/4AAQ/9k=', null, null, null]);
    const warned = vi.mocked(console.warn).mock.calls.map(([text]) => text);
    expect(warned).toEqual([3, 2, 1].map((n) => `Dropping the thumbnail of design "Label ${n}" (KEY000000${n}): only PNG and JPEG data pictures are shown:`));
  });

  it('pages: Next and Prev move by one page, and a page size starts again at page 1', async () => {
    library(Array.from({ length: 17 }, (_, i) => stored(i + 1)));
    await mountOpen();
    expect(footerText()).toContain('Total: 17');
    expect(footerText()).toContain('Page 1 / 2');
    click(button(dialog()!, 'Next'));
    await flush();
    expect(cards().map((c) => c.dataset.designCard)).toEqual(['KEY0000001']);
    expect(footerText()).toContain('Page 2 / 2');
    expect([button(dialog()!, 'Prev').disabled, button(dialog()!, 'Next').disabled]).toEqual([false, true]);
    await choosePageSize('8');
    expect(footerText()).toContain('Page 1 / 3');
    expect(listed()).toEqual([
      { keyword: null, offset: 0, limit: 16 },
      { keyword: null, offset: 16, limit: 16 },
      { keyword: null, offset: 0, limit: 8 },
    ]);
  });

  it('deleting the only card of the last page shows the last page that has designs', async () => {
    library(Array.from({ length: 17 }, (_, i) => stored(i + 1)));
    await mountOpen();
    click(button(dialog()!, 'Next'));
    await flush();
    await hoverAndPress(cards()[0], 'Delete');
    const box = document.querySelector('[data-confirm-delete]')!;
    expect(box.textContent).toContain('Confirm Delete');
    expect(box.textContent).toContain('Are you sure you want to delete this label? This action cannot be undone.');
    click(button(box, 'Delete'));
    await flush();
    expect(native.argsOf('delete_label')).toEqual([{ id: 1 }]);
    expect(showSuccessToast).toHaveBeenCalledWith('Label deleted successfully');
    expect(document.querySelector('[data-confirm-delete]')).toBeNull();
    expect(listed().slice(-2)).toEqual([
      { keyword: null, offset: 16, limit: 16 },
      { keyword: null, offset: 0, limit: 16 },
    ]);
    expect(cards()).toHaveLength(16);
    // Between the empty listing and the one of the page shown, the dialog says it is loading; it never
    // shows page 1 without its designs.
    expect(shownAtListing.at(-1)).toContain('Loading...');
    expect(footerText()).toContain('Page 1 / 1');
    expect([button(dialog()!, 'Prev').disabled, button(dialog()!, 'Next').disabled]).toEqual([true, true]);
    expect(labelGlobals()).toMatchObject({ designId: 5, designKey: 'CURRENTKEY', isNewDesign: false });
  });

  it('deleting the design that is open in the editor makes it a new design, so that its next save stores it anew', async () => {
    library([stored(4), stored(5)]);
    await mountOpen();
    await hoverAndPress(cards()[0], 'Delete');
    click(button(document.querySelector('[data-confirm-delete]')!, 'Delete'));
    await flush();
    expect(native.argsOf('delete_label')).toEqual([{ id: 5 }]);
    expect(labelGlobals()).toMatchObject({ designId: undefined, designKey: '', labelName: 'Current', isNewDesign: true });
    expect(saveFlow.hasUnsavedChanges()).toBe(true);
    expect(useDesignStore.getState().shapes.map((s) => s.text)).toEqual(['before']);
  });

  it('a failed deletion keeps the question open with "Delete Failed"; Cancel closes it', async () => {
    library([stored(1)], { delete_label: 'DB delete error: database is locked' });
    await mountOpen();
    await hoverAndPress(cards()[0], 'Delete');
    click(button(document.querySelector('[data-confirm-delete]')!, 'Delete'));
    await flush();
    expect(showErrorAlert).toHaveBeenCalledWith('Delete Failed', 'Failed to delete label');
    expect(document.querySelector('[data-confirm-delete]')).not.toBeNull();
    click(button(document.querySelector('[data-confirm-delete]')!, 'Cancel'));
    expect(document.querySelector('[data-confirm-delete]')).toBeNull();
    expect(rows).toHaveLength(1);
  });

  it('searches on Enter or the button from page 1; a page size change lists with the typed word; ✕ lists nothing', async () => {
    library([stored(1, { name: 'Shipping Box' }), stored(2), stored(3, { description: 'fragile parcel' })]);
    await mountOpen();
    typeInto(searchField(), 'ship');
    await flush();
    expect(listed()).toHaveLength(1);
    key('Enter', {}, searchField());
    await flush();
    expect(cards().map((c) => c.dataset.designCard)).toEqual(['KEY0000001']);
    typeInto(searchField(), ' fragile ');
    await choosePageSize('24');
    expect(listed().at(-1)).toEqual({ keyword: ' fragile ', offset: 0, limit: 24 });
    expect(cards().map((c) => c.dataset.designCard)).toEqual(['KEY0000003']);
    click(button(dialog()!, 'Clear search'));
    await flush();
    expect(searchField().value).toBe('');
    expect(cards().map((c) => c.dataset.designCard)).toEqual(['KEY0000003']);
    click(button(dialog()!, 'Search'));
    await flush();
    expect(listed().at(-1)).toEqual({ keyword: null, offset: 0, limit: 24 });
    expect(cards()).toHaveLength(3);
  });

  it.each([
    ['the library\'s text', 'database disk image is malformed', 'database disk image is malformed'],
    ['an error\'s message', new Error('broken bridge'), 'broken bridge'],
    ['an empty text', '', 'Cannot get label list'],
  ])('a failed listing shows %s in the error view with total 0 and no "New Design" card; the footer stays', async (_, failure, shown) => {
    library([stored(1)], { list_labels: failure });
    await mountOpen();
    expect(dialog()!.querySelector('[data-library-error]')!.textContent).toBe(`⚠️ Error${shown}`);
    expect(dialog()!.querySelector('[data-new-design]')).toBeNull();
    expect(footerText()).toContain('Total: 0');
    expect(searchField()).not.toBeNull();
  });

  it('keeps the search text, page and page size across closing and lists again on opening', async () => {
    library(Array.from({ length: 20 }, (_, i) => stored(i + 1)));
    const { rerender } = await mountOpen();
    await choosePageSize('8');
    click(button(dialog()!, 'Next'));
    typeInto(searchField(), 'label');
    await flush();
    rerender(inSaveFlow(<OpenDialog isOpen={false} onClose={onClose} />));
    rerender(inSaveFlow(<OpenDialog isOpen onClose={onClose} />));
    await flush();
    expect(searchField().value).toBe('label');
    expect(listed().at(-1)).toEqual({ keyword: 'label', offset: 8, limit: 8 });
  });

  it('only the close button closes it: neither Escape nor the dimmed area does', async () => {
    library([]);
    await mountOpen();
    key('Escape');
    click(dialog()!);
    expect(onClose).not.toHaveBeenCalled();
    click(button(dialog()!, 'Close'));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('opening and duplicating', () => {
  const designRow = () =>
    stored(9, { name: 'Crate', width: 80, height: 50, margin: 0, shape_type: '', content: content(['one', 'two']) });

  it('opens a card: its row becomes the label, the size is announced and its shapes are loaded', async () => {
    library([designRow()]);
    await mountOpen();
    click(cards()[0]);
    await flush();
    expect(native.argsOf('get_label_by_key')).toEqual([{ key: 'KEY0000009' }]);
    expect(labelGlobals()).toMatchObject({ designId: 9, designKey: 'KEY0000009', labelName: 'Crate', labelWidth: 80, labelHeight: 50, labelType: 'rectangle', labelMargin: 0, isNewDesign: false });
    expect(sizeEvents).toEqual([{ width: 80, height: 50 }]);
    expect(useDesignStore.getState().shapes.map((s) => s.text)).toEqual(['one', 'two']);
    expect(useDesignStore.getState().history.canUndo()).toBe(false);
    expect(showSuccessToast).toHaveBeenCalledWith('Successfully loaded "Crate"');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('tells the shell the page is at work from before the card is read until the design is drawn', async () => {
    library([designRow()]);
    await mountOpen();
    click(cards()[0]);
    await flush();
    const reports = await workReports('get_label_by_key');
    expect(reports[0]).toBe('at work true');
    expect(reports.indexOf('get_label_by_key')).toBeGreaterThan(0);
    expect(reports.at(-1)).toBe('at work false');
  });

  it('a card with the keyboard focus shows its buttons too; Enter on one is the button\'s, not the card\'s', async () => {
    library([designRow()]);
    await mountOpen();
    const card = cards()[0]!;
    act(() => card.focus());
    const duplicate = button(card, 'Duplicate');
    act(() => duplicate.focus());
    key('Enter', {}, duplicate);
    await flush();
    expect(libraryCalls()).toEqual(['list_labels']);
    click(duplicate);
    await flush();
    expect(showSuccessToast).toHaveBeenCalledWith('Duplicated "Crate" as new label');
  });

  it('duplicates a card as a new, unnamed-key copy and stores nothing', async () => {
    library([designRow()]);
    await mountOpen();
    await hoverAndPress(cards()[0], 'Duplicate');
    expect(labelGlobals()).toMatchObject({ designId: undefined, designKey: '', labelName: 'Crate (Copy)', labelWidth: 80, isNewDesign: true });
    expect(useDesignStore.getState().shapes.map((s) => s.text)).toEqual(['one', 'two']);
    expect(showSuccessToast).toHaveBeenCalledWith('Duplicated "Crate" as new label');
    expect(libraryCalls()).toEqual(['list_labels', 'get_label_by_key']);
    expect(rows).toHaveLength(1);
  });

  // Nothing to save in a design as the library holds it: only a change since asks before leaving. A copy
  // is no design of the library's yet, and stays unsaved.
  it.each([
    ['opened', (card: HTMLElement) => click(card), false],
    ['duplicated', (card: HTMLElement) => hoverAndPress(card, 'Duplicate'), true],
  ] as const)('a design %s from the library counts as unsaved: %s', async (_, act, unsaved) => {
    const stop = saveFlow.trackChanges();
    try {
      library([designRow()]);
      await mountOpen();
      await act(cards()[0]);
      await flush();
      expect(useDesignStore.getState().shapes.map((s) => s.text)).toEqual(['one', 'two']);
      expect(saveFlow.hasUnsavedChanges()).toBe(unsaved);
      // A text box fitted to its text (its font arrived, it was selected) is no change of the user's.
      const [first] = useDesignStore.getState().shapes;
      useDesignStore.getState().applyTextFits([{ id: first!.id, props: { width: 77 } }]);
      expect(useDesignStore.getState().shapes[0]!.width).toBe(77);
      expect(saveFlow.hasUnsavedChanges()).toBe(unsaved);
      useDesignStore.getState().updateShapes([{ id: first!.id, props: { text: 'changed' } }]);
      expect(saveFlow.hasUnsavedChanges()).toBe(true);
    } finally {
      stop();
    }
  });

  it.each([
    ['a key no longer stored', 'open', { key: 'GONE000000' }, 'Open Failed', 'Failed to open design'],
    ['content that is not JSON', 'open', { content: '{not json' }, 'Open Failed', 'Invalid design data format.'],
    ['a key no longer stored', 'duplicate', { key: 'GONE000000' }, 'Duplicate Failed', 'Failed to duplicate design'],
    ['content that is not JSON', 'duplicate', { content: '{not json' }, 'Duplicate Failed', 'Invalid design data format.'],
    // Content that parses but holds no design: the loader would read each as an empty one, and a save then
    // write that nothing over the row.
    ...[
      ['a stage whose children are an object', { className: 'Stage', attrs: {}, children: {} }],
      ['a stage whose children are a text', { className: 'Stage', attrs: {}, children: 'layers' }],
      ['a stage whose children are null', { className: 'Stage', attrs: {}, children: null }],
      ['a stage without children', { className: 'Stage', attrs: {} }],
      ['an empty list', []],
      ['a number', 7],
      ['a text', 'design'],
    ].map(([what, value]) => [`content that is ${what}`, 'open', { content: JSON.stringify(value) }, 'Open Failed', 'Invalid design data format.'] as const),
    ['a label 5000 mm wide', 'open', { width: 5000 }, 'Open Failed', 'This design cannot be opened. The label width 5000 mm is outside 10 to 200 mm.'],
    ['an unknown label type', 'duplicate', { shape_type: 'hexagon' }, 'Duplicate Failed', 'This design cannot be opened. The label type "hexagon" is neither "rectangle" nor "circle".'],
    ['a width that is no number', 'open', { width: 'abc' as unknown as number }, 'Open Failed', 'This design cannot be opened. The label width "abc" is not a number.'],
    ['a design of too many shapes', 'open', { content: manyShapes(MAX_DESIGN_SHAPES + 1) }, 'Open Failed', tooManyShapesText(MAX_DESIGN_SHAPES + 1)],
    ['a design of too many shapes', 'duplicate', { content: manyShapes(MAX_DESIGN_SHAPES + 1) }, 'Duplicate Failed', tooManyShapesText(MAX_DESIGN_SHAPES + 1)],
    ['a label type of a megabyte, quoted short', 'open', { shape_type: 'x'.repeat(1 << 20) }, 'Open Failed', `This design cannot be opened. The label type "${'x'.repeat(40)}…" is neither "rectangle" nor "circle".`],
    ['versioned content of which no shape is valid', 'open', { content: JSON.stringify({ version: 1, designContent: [{ id: 'a', type: 'text' }, 7] }) }, 'Open Failed', 'All 2 shapes of this design are invalid, so it was not opened. The design on screen is unchanged.'],
    ['content whose one shape is of no known type', 'duplicate', { content: JSON.stringify([{ id: 'a', type: 'star', x: 1, y: 1, width: 5, height: 5 }]) }, 'Duplicate Failed', 'All 1 shape of this design is invalid, so it was not opened. The design on screen is unchanged.'],
  ] as const)('%s (%s) alerts and changes nothing; the dialog stays open', async (_, action, broken, title, text) => {
    library([stored(1)]);
    await mountOpen();
    const card = cards()[0];
    Object.assign(rows[0], broken);
    if (action === 'open') click(card);
    else await hoverAndPress(card, 'Duplicate');
    await flush();
    expect(showErrorAlert).toHaveBeenCalledWith(title, text);
    expect(labelGlobals()).toMatchObject({ designId: 5, designKey: 'CURRENTKEY', labelName: 'Current' });
    expect(useDesignStore.getState().shapes.map((s) => s.text)).toEqual(['before']);
    expect([onClose.mock.calls.length, cards().length]).toEqual([0, 1]);
  });

  it('versioned content opens whole: the shapes its nodes carry are read as shapes', async () => {
    const versioned = { ...JSON.parse(content(['one', 'two'])), version: 1 };
    library([stored(3, { name: 'Versioned', content: JSON.stringify(versioned) })]);
    await mountOpen();
    click(cards()[0]);
    await flush();
    expect(useDesignStore.getState().shapes.map((s) => s.text)).toEqual(['one', 'two']);
    expect(showErrorAlert).not.toHaveBeenCalled();
    expect(showSuccessToast).toHaveBeenCalledWith('Successfully loaded "Versioned"');
  });

  it('a design that loads in part warns what was left out or reset, then announces the success', async () => {
    let dismiss!: () => void;
    vi.mocked(showErrorAlert).mockImplementation(() => new Promise<void>((resolve) => (dismiss = resolve)));
    const shapes = [
      { id: 'a', name: 'Title', type: 'text', text: 'kept', fontFamily: 12, x: 1, y: 1, width: 40, height: 20 },
      { id: 'b', type: 'image', src: 'https://example.com/logo.png', x: 1, y: 1, width: 40, height: 20 },
      { id: 'c', type: 'text', x: 'left', y: 1, width: 40, height: 20 },
    ];
    library([stored(3, { name: 'Partly', content: JSON.stringify({ version: 1, designContent: shapes }) })]);
    await mountOpen();
    click(cards()[0]);
    await flush();
    expect(useDesignStore.getState().shapes.map((s) => [s.id, s.fontFamily ?? s.src])).toEqual([['a', 'Arial'], ['b', '']]);
    expect(vi.mocked(showErrorAlert).mock.calls).toEqual([
      [
        'Open Warning',
        'Design loaded with 2 valid shapes. 1 invalid shapes were ignored. 1 value of the wrong type took its default: "fontFamily" of "Title". ' +
          '1 picture was left out: only PNG and JPEG pictures held in the design are loaded.',
      ],
    ]);
    expect(showSuccessToast).not.toHaveBeenCalled();
    dismiss();
    await flush();
    expect(showSuccessToast).toHaveBeenCalledWith('Successfully loaded "Partly"');
    vi.mocked(showErrorAlert).mockImplementation(async () => undefined);
  });

  it('a stage that holds no shapes opens an empty design under the stored name and size', async () => {
    const emptyStage = { attrs: { width: 226, height: 151 }, className: 'Stage', children: [{ attrs: {}, className: 'Layer', children: [] }] };
    library([stored(4, { content: JSON.stringify(emptyStage) })]);
    await mountOpen();
    click(cards()[0]);
    await flush();
    expect(useDesignStore.getState().shapes).toEqual([]);
    expect(labelGlobals()).toMatchObject({ labelName: 'Label 4', labelWidth: 60, labelHeight: 40, labelMargin: 2 });
    expect(showSuccessToast).toHaveBeenCalledWith('Successfully loaded "Label 4"');
  });
});

describe('a new design', () => {
  it('opens the label setup with the label size in the ruler unit, and applying starts an empty design', async () => {
    library([]);
    await mountOpen();
    click(dialog()!.querySelector('[data-new-design]')!);
    expect(setupProps).toMatchObject({ isOpen: true, currentWidth: 50, currentHeight: 25, labelType: 'rectangle' });
    useUiStore.setState({ rulerUnit: 'in' });
    await flush();
    expect(setupProps).toMatchObject({ currentWidth: 50 / 25.4, currentHeight: 25 / 25.4 });

    setupProps!.onSizeChange(70, 70, 3, 'circle');
    setupProps!.onClose();
    await flush();
    expect(labelGlobals()).toMatchObject({ designId: undefined, designKey: '', labelName: '', labelWidth: 70, labelHeight: 70, labelMargin: 3, labelType: 'circle', isNewDesign: true });
    expect(sizeEvents).toEqual([{ width: 70, height: 70 }]);
    expect(useDesignStore.getState().shapes).toEqual([]);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('offers 80 x 40 mm when the label has no size, and closing the setup returns to the library', async () => {
    setLabelGlobals({});
    library([]);
    await mountOpen();
    click(dialog()!.querySelector('[data-new-design]')!);
    expect(setupProps).toMatchObject({ currentWidth: 80, currentHeight: 40, labelType: 'rectangle' });
    setupProps!.onClose();
    await flush();
    expect(setupProps!.isOpen).toBe(false);
    expect([onClose.mock.calls.length, dialog() !== null]).toEqual([0, true]);
  });
});

describe('asking first while the design on screen has unsaved changes', () => {
  let prompt: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    prompt = vi.spyOn(saveFlow, 'askBeforeLeaving').mockImplementation(() => undefined) as unknown as ReturnType<typeof vi.fn>;
    saveFlow.markUnsaved();
  });

  const file = JSON.stringify({ className: 'Stage', children: [], labelProperties: { name: 'Imported', labelWidth: 40, labelHeight: 20 } });
  it.each([
    ['opening a card', async () => click(cards()[0]), 'Label 1'],
    ['duplicating a card', async () => hoverAndPress(cards()[0], 'Duplicate'), 'Label 1 (Copy)'],
    ['importing a file', async () => {
      const input = dialog()!.querySelector<HTMLInputElement>('[data-import-input]')!;
      Object.defineProperty(input, 'files', { configurable: true, value: [new File([file], 'in.json')] });
      input.dispatchEvent(new Event('change', { bubbles: true }));
    }, 'Imported'],
    ['a new design', async () => {
      click(dialog()!.querySelector('[data-new-design]')!);
      setupProps!.onSizeChange(70, 30, 0, 'rectangle');
      setupProps!.onClose();
    }, ''],
  ])('%s replaces nothing until the question lets it go ahead', async (_, act, loadedName) => {
    library([stored(1)]);
    await mountOpen();
    await act();
    await flush();
    expect(prompt).toHaveBeenCalledTimes(1);
    expect(labelGlobals()).toMatchObject({ designId: 5, labelName: 'Current' });
    expect(useDesignStore.getState().shapes.map((s) => s.text)).toEqual(['before']);
    expect(onClose).not.toHaveBeenCalled();

    const [action] = prompt.mock.calls[0]!;
    await action.proceed(true);
    await flush();
    expect(labelGlobals().labelName).toBe(loadedName);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a label too narrow', { width: 5 }, 'This design cannot be opened. The label width 5 mm is outside 10 to 200 mm.'],
    ['too many shapes', { content: manyShapes(MAX_DESIGN_SHAPES + 1) }, tooManyShapesText(MAX_DESIGN_SHAPES + 1)],
    ['no valid shape', { content: '{"version":1,"designContent":[{"id":"a"}]}' }, 'All 1 shape of this design is invalid, so it was not opened. The design on screen is unchanged.'],
  ])('a design refused for %s is not asked about: it alerts, and the changes stay unsaved', async (_, broken, text) => {
    library([stored(1, broken)]);
    await mountOpen();
    click(cards()[0]);
    await flush();
    expect(prompt).not.toHaveBeenCalled();
    expect(showErrorAlert).toHaveBeenCalledWith('Open Failed', text);
    expect(saveFlow.hasUnsavedChanges()).toBe(true);
    expect(useDesignStore.getState().shapes.map((s) => s.text)).toEqual(['before']);
  });
});

describe('the card of a design opened after the unsaved-changes question', () => {
  const texts = () => useDesignStore.getState().shapes.map((shape) => shape.text);
  const answer = async (name: string) => {
    click(button(document.querySelector('[data-unsaved-changes-dialog]')!, name));
    await flush();
  };
  let stopTracking: () => void;
  beforeEach(() => {
    // The canvas a save draws its picture from.
    vi.mocked(getDesignStage).mockReturnValue({} as never);
    vi.mocked(getDesignLayer).mockReturnValue({} as never);
    // The design on screen is the stored row 5, changed since it was opened.
    library([stored(4), stored(5, { key: 'CURRENTKEY', name: 'Current', content: content(['before']) })]);
    stopTracking = saveFlow.trackChanges();
    const [shape] = useDesignStore.getState().shapes;
    useDesignStore.getState().updateShapes([{ id: shape!.id, props: { text: 'after' } }]);
  });
  afterEach(() => {
    stopTracking();
    vi.mocked(getDesignStage).mockReset();
    vi.mocked(getDesignLayer).mockReset();
  });

  // The card is read again once the question is answered: after "Save & Continue" it holds what was just
  // stored, and a next save must not write the version read before the question back over it.
  it.each([
    ['"Save & Continue", its own card opened', 'Save & Continue', 'open', ['after'], false],
    ['"Save & Continue", its own card duplicated', 'Save & Continue', 'duplicate', ['after'], true],
    ['"Don\'t Save", its own card opened', "Don't Save", 'open', ['before'], false],
  ] as const)('%s: the editor shows what the library holds', async (_, choice, as, shown, unsaved) => {
    await mountOpen();
    if (as === 'open') click(cards()[0]);
    else await hoverAndPress(cards()[0], 'Duplicate');
    await flush();
    expect(texts()).toEqual(['after']);
    await answer(choice);
    expect(texts()).toEqual(shown);
    expect(rows.find((r) => r.id === 5)!.content.includes('"after"')).toBe(choice === 'Save & Continue');
    expect(saveFlow.hasUnsavedChanges()).toBe(unsaved);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('a card gone from the library by the time the question is answered opens nothing: the changes stay, unsaved', async () => {
    await mountOpen();
    click(cards()[0]);
    await flush();
    rows = rows.filter((r) => r.id !== 5);
    await answer("Don't Save");
    expect(showErrorAlert).toHaveBeenCalledWith('Open Failed', 'Failed to open design');
    expect(texts()).toEqual(['after']);
    expect(labelGlobals()).toMatchObject({ designId: 5, labelName: 'Current' });
    expect(saveFlow.hasUnsavedChanges()).toBe(true);
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('importing a design file', () => {
  async function importFile(text: string, name = 'design.json') {
    const input = dialog()!.querySelector<HTMLInputElement>('[data-import-input]')!;
    expect(input.accept).toBe('.json');
    Object.defineProperty(input, 'files', { configurable: true, value: [new File([text], name, { type: 'application/json' })] });
    input.dispatchEvent(new Event('change', { bubbles: true }));
    await flush();
    return input;
  }

  it('tells the shell the page is at work while it reads the file and until the design is drawn', async () => {
    library([]);
    await mountOpen();
    await importFile(designFileText(buildDesignFile(useDesignStore.getState())));
    const reports = await workReports();
    expect(reports[0]).toBe('at work true');
    expect(reports.at(-1)).toBe('at work false');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('restores an exported design: shapes, size, type, name and margin, as a new design without the key of its source', async () => {
    const store = useDesignStore.getState();
    store.loadDesign([]);
    store.setCanvasSizePixels({ width: 70 * PIXELS_PER_MM, height: 70 * PIXELS_PER_MM });
    store.addShape('text', { text: 'Grüße' });
    store.addShape('rectangle', { visible: false });
    const exported = structuredClone(store.shapes);
    setLabelGlobals({ designId: 12, designKey: 'EXPORTEDKY', labelName: 'Round', labelWidth: 70, labelHeight: 70, labelMargin: 4, labelType: 'circle', isNewDesign: false });
    const text = designFileText(buildDesignFile(store));
    setLabelGlobals({ designId: 5, labelName: 'Other', isNewDesign: false });
    store.loadDesign([]);

    library([]);
    await mountOpen();
    const input = await importFile(text, 'Round-203dpi-2025-03-05.json');
    expect(useDesignStore.getState().shapes).toEqual(exported);
    // The source may still be in the library: the import's first save draws a key of its own.
    expect(labelGlobals()).toMatchObject({ designId: undefined, designKey: '', labelName: 'Round', labelWidth: 70, labelHeight: 70, labelMargin: 4, labelType: 'circle', isNewDesign: true });
    expect(sizeEvents).toEqual([{ width: 70, height: 70 }]);
    expect(showSuccessToast).toHaveBeenCalledWith('Successfully loaded design from Round-203dpi-2025-03-05.json');
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(input.value).toBe('');
  });

  it.each([
    ['only className and children', { className: 'Stage', children: [] }, { labelWidth: 60, labelHeight: 30, labelType: 'rectangle', labelName: '', designKey: '' }],
    ['a design size of 100 x 50 mm', { className: 'Stage', children: [], designSize: { width: 377.9528, height: 188.9764 } }, { labelWidth: 100, labelHeight: 50 }],
    ['a stage size of 100 x 50 mm', { className: 'Stage', children: [], attrs: { width: 377.9528, height: 0 } }, { labelWidth: 100, labelHeight: 30 }],
  ])('takes the label size from %s', async (_, root, expected) => {
    library([]);
    await mountOpen();
    await importFile(JSON.stringify(root));
    const globals = labelGlobals();
    expect(globals).toMatchObject({ ...expected, labelWidth: expect.any(Number) });
    expect(globals.labelWidth as number).toBeCloseTo(expected.labelWidth, 9);
    expect(globals.labelHeight as number).toBeCloseTo(expected.labelHeight, 9);
  });

  it.each([
    ['text that is not JSON', '{"className":', 'Invalid JSON file format. Please select a valid design file.'],
    ['a root without className', JSON.stringify({ children: [] }), 'Invalid design file format. Please select a valid design file.'],
    ['a root with empty children member', JSON.stringify({ className: 'Stage', children: 0 }), 'Invalid design file format. Please select a valid design file.'],
    ['a label 5000 mm wide', JSON.stringify({ className: 'Stage', children: [], labelProperties: { labelWidth: 5000 } }), 'The label width 5000 mm is outside 10 to 200 mm. Please select a valid design file.'],
    ['children that are no list', JSON.stringify({ className: 'Stage', children: 'x' }), 'The design file holds no list of layers. Please select a valid design file.'],
  ])('refuses %s with "Open Failed" and changes nothing; the same file can be chosen again', async (_, text, message) => {
    library([]);
    await mountOpen();
    const input = await importFile(text);
    expect(showErrorAlert).toHaveBeenCalledWith('Open Failed', message);
    expect(labelGlobals()).toMatchObject({ designId: 5, labelName: 'Current' });
    expect(useDesignStore.getState().shapes.map((s) => s.text)).toEqual(['before']);
    expect([onClose.mock.calls.length, input.value]).toEqual([0, '']);
    await importFile(text);
    expect(showErrorAlert).toHaveBeenCalledTimes(2);
  });

  it('warns about shapes that cannot be loaded and announces the success only after the warning', async () => {
    const layer = (children: unknown[]) => ({ className: 'Stage', attrs: {}, children: [{ className: 'Layer', attrs: {}, children }] });
    const text = (t: string) => ({ className: 'Rect', attrs: { id: t, type: 'text', text: t, x: 1, y: 1, width: 40, height: 20 } });
    library([]);
    await mountOpen();
    const dismissals: (() => void)[] = [];
    vi.mocked(showErrorAlert).mockImplementation(() => new Promise<void>((resolve) => dismissals.push(resolve)));
    // The nodes of a versioned stage carry shapes, and are read as them: it loads whole.
    await importFile(JSON.stringify({ ...layer([text('a'), text('b')]), version: 1 }));
    expect(useDesignStore.getState().shapes.map((s) => s.id)).toEqual(['a', 'b']);
    expect(vi.mocked(showSuccessToast).mock.calls).toEqual([['Successfully loaded design from design.json']]);
    // Versioned content is handed over as it is, so only the dialog's own check drops its non-shapes.
    const kept = { id: 'kept', type: 'text', text: 'kept', x: 1, y: 1, width: 40, height: 20 };
    await importFile(JSON.stringify({ className: 'Stage', children: [], version: 2, designContent: [kept, { id: 'x', type: 'text', x: '1' }] }));
    expect(useDesignStore.getState().shapes.map((s) => s.id)).toEqual(['kept']);
    await importFile(JSON.stringify({ ...layer([{ attrs: { id: 'a', type: 'text' } }]), version: 1 }));
    expect(vi.mocked(showErrorAlert).mock.calls).toEqual([
      ['Open Warning', 'Design loaded with 1 valid shapes. 1 invalid shapes were ignored.'],
      ['Open Warning', 'Design loaded but all shapes were invalid. Opening empty design.'],
    ]);
    expect(useDesignStore.getState().shapes).toEqual([]);
    expect(showSuccessToast).toHaveBeenCalledTimes(1);
    dismissals.forEach((dismiss) => dismiss());
    await flush();
    expect(showSuccessToast).toHaveBeenCalledTimes(3);
    vi.mocked(showErrorAlert).mockImplementation(async () => undefined);
  });

  it('loads only PNG and JPEG data pictures and warns, naming each shape whose picture it drops', async () => {
    const png = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAX+XDSwAAAABJRU5ErkJggg==';
    const jpeg = 'data:image/jpeg;base64,/9j/4AAQ/9k=';
    const sources: Record<string, string> = {
      png,
      jpeg,
      remote: 'http://example.com/logo.png',
      secure: 'https://example.com/logo.png',
      file: 'file:///etc/passwd',
      script: 'javascript:alert(1)',
      svg: 'data:image/svg+xml;base64,PHN2ZyB4bWxucz0naHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmcnLz4=',
      none: '',
    };
    const picture = (name: string) => ({ className: 'Image', attrs: { id: `id-${name}`, name, type: 'image', src: sources[name], x: 10, y: 10, width: 20, height: 20 } });
    const file = { className: 'Stage', attrs: {}, children: [{ className: 'Layer', attrs: {}, children: Object.keys(sources).map(picture) }] };
    library([]);
    await mountOpen();
    await importFile(JSON.stringify(file));
    const loaded = Object.fromEntries(useDesignStore.getState().shapes.map((s) => [s.name, s.src]));
    expect(loaded).toEqual({ png, jpeg, remote: '', secure: '', file: '', script: '', svg: '', none: '' });
    const warned = vi.mocked(console.warn).mock.calls.filter(([text]) => String(text).includes('picture source'));
    expect(warned.map(([text]) => text)).toEqual(
      ['remote', 'secure', 'file', 'script', 'svg'].map(
        (name) => `loadDesign: Dropping the picture source of shape "${name}" (id-${name}): only PNG and JPEG data pictures are loaded:`,
      ),
    );
    expect(showErrorAlert).toHaveBeenCalledWith(
      'Open Warning',
      'Design loaded with 8 shapes. 5 pictures were left out: only PNG and JPEG pictures held in the design are loaded.',
    );
    await flush();
    expect(showSuccessToast).toHaveBeenCalledWith('Successfully loaded design from design.json');
  });

  // Reading 110,000 shapes and loading 10,000 of them: about 1.2 s when this file runs alone, 2 s beside a load
  // on every core, and 6.7 s were seen on a machine at a load of 30; the time is the test's own.
  it('refuses a design of 100,000 shapes at once, changing nothing, and loads one of 10,000', async () => {
    library([]);
    await mountOpen();
    const input = await importFile(manyShapes(100_000));
    expect(showErrorAlert).toHaveBeenCalledWith('Open Failed', tooManyShapesText(100_000));
    expect(tooManyShapesText(100_000)).toBe(
      'This design has 100,000 shapes; the editor opens designs of at most 10,000 shapes. Nothing was loaded.',
    );
    expect(labelGlobals()).toMatchObject({ designId: 5, labelName: 'Current', labelWidth: 50 });
    expect(sizeEvents).toEqual([]);
    expect(useDesignStore.getState().shapes.map((s) => s.text)).toEqual(['before']);
    expect([onClose.mock.calls.length, input.value]).toEqual([0, '']);

    await importFile(manyShapes(MAX_DESIGN_SHAPES));
    expect(useDesignStore.getState().shapes).toHaveLength(10_000);
    expect(showSuccessToast).toHaveBeenCalledWith('Successfully loaded design from design.json');
    expect(onClose).toHaveBeenCalledTimes(1);
  }, 60_000);

  it('a file that cannot be read alerts "Cannot open file: " with the reason', async () => {
    library([]);
    await mountOpen();
    const input = dialog()!.querySelector<HTMLInputElement>('[data-import-input]')!;
    const file = new File(['x'], 'x.json');
    file.text = () => Promise.reject(new Error('read failed'));
    Object.defineProperty(input, 'files', { configurable: true, value: [file] });
    input.dispatchEvent(new Event('change', { bubbles: true }));
    await flush();
    expect(showErrorAlert).toHaveBeenCalledWith('Open Failed', 'Cannot open file: read failed');
  });
});
