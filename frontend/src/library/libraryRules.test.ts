import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { showErrorAlert } from '../kit/alerts';
import { useDesignStore } from '../designer/designStore';
import { setTransport } from '../bridge';
import { applyImportedDesign, readDesignFileText } from './libraryActions';
import { designFileMembersProblem, labelValuesProblem, storedLabelProblem } from './labelProperties';
import { pageCount, pageToShow } from './libraryPaging';
import { createSaveService } from './saveService';
import { fakeNative, labelGlobals, setLabelGlobals } from './dialogTesting';
import { getDesignLayer, getDesignStage } from '../designer/canvas/stageAccess';
import { renderLabelImage } from '../designer/canvas/renderLabelImage';

vi.mock('../kit/alerts', () => ({ showErrorAlert: vi.fn(async () => undefined), showSuccessToast: vi.fn(), showConfirm: vi.fn() }));
vi.mock('../designer/canvas/renderLabelImage', async (original) => ({ ...(await original<object>()), renderLabelImage: vi.fn(async () => '') }));
vi.mock('../designer/canvas/stageAccess', async (original) => ({ ...(await original<object>()), getDesignStage: vi.fn(), getDesignLayer: vi.fn() }));

const ON_SCREEN = { designId: 5, designKey: 'CURRENTKEY', labelName: 'Current', labelWidth: 50, labelHeight: 25, labelMargin: 1, labelType: 'rectangle', isNewDesign: false };

/** A design file as the export writes it, with label properties changed by `label`. */
function designFile(label: Record<string, unknown> = {}, root: Record<string, unknown> = {}): string {
  return JSON.stringify({
    className: 'Stage',
    attrs: { width: 226.77168, height: 113.38584 },
    children: [{ className: 'Layer', attrs: {}, children: [] }],
    designSize: { width: 226.77168, height: 113.38584 },
    labelProperties: { designKey: 'EXPORTEDKY', name: 'Crate', templateId: 0, labelWidth: 60, labelHeight: 30, labelType: 'rectangle', margin: 2, ...label },
    exportInfo: { format: 'Quorix Design File', version: '1.1', exportedAt: '2025-03-05T10:00:00.000Z' },
    ...root,
  });
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  useDesignStore.getState().loadDesign([]);
  useDesignStore.getState().addShape('text', { text: 'before' });
  setLabelGlobals(ON_SCREEN);
});

afterEach(() => {
  setTransport(null);
  vi.clearAllMocks();
  vi.restoreAllMocks();
});

describe('the import refuses a file whose label the label setup would not accept', () => {
  const PLEASE = ' Please select a valid design file.';
  it.each([
    ['a width of 5000 mm', { labelWidth: 5000 }, {}, 'The label width 5000 mm is outside 10 to 200 mm.'],
    ['a width of -1 mm', { labelWidth: -1 }, {}, 'The label width -1 mm is outside 10 to 200 mm.'],
    ['a width given as "abc"', { labelWidth: 'abc' }, {}, 'The label width "abc" is not a number.'],
    ['a width given as the text "60"', { labelWidth: '60' }, {}, 'The label width "60" is not a number.'],
    ['a height of 9.9 mm', { labelHeight: 9.9 }, {}, 'The label height 9.9 mm is outside 10 to 200 mm.'],
    ['the label type "hexagon"', { labelType: 'hexagon' }, {}, 'The label type "hexagon" is neither "rectangle" nor "circle".'],
    ['a label type that is no text', { labelType: 3 }, {}, 'The label type 3 is not a text.'],
    ['a margin of 99 mm', { labelWidth: 200, labelHeight: 200, margin: 99 }, {}, 'The label margin 99 mm is outside 0 to 50 mm.'],
    ['a margin of -1 mm', { margin: -1 }, {}, 'The label margin -1 mm is outside 0 to 50 mm.'],
    ['a margin of more than half the height', { margin: 16 }, {}, 'The label margin 16 mm is more than half of the label size (60 × 30 mm).'],
    ['a round label of unequal sides', { labelType: 'circle', labelWidth: 40, labelHeight: 30 }, {}, "The round label's height 30 mm differs from its width 40 mm."],
    ['a name that is no text', { name: 12 }, {}, 'The label name 12 is not a text.'],
    ['label properties that are no object', {}, { labelProperties: 'big' }, 'The label properties of the design file are not an object.'],
    ['no label width and a stage 5000 mm wide', { labelWidth: undefined }, { designSize: { width: 5000 * 3.779528, height: 113.38584 } }, 'The label width 5000 mm is outside 10 to 200 mm.'],
    ['a design size that is no number', { labelWidth: undefined }, { designSize: { width: 'wide', height: 100 } }, 'The designSize width "wide" is not a number.'],
    ['children that are no list', {}, { children: { className: 'Layer' } }, 'The design file holds no list of layers.'],
  ])('%s', (_, label, root, problem) => {
    expect(readDesignFileText(designFile(label, root), 'crate.json')).toBeNull();
    expect(showErrorAlert).toHaveBeenCalledWith('Open Failed', problem + PLEASE);
    expect(labelGlobals()).toEqual(ON_SCREEN);
    expect(useDesignStore.getState().shapes.map((s) => s.text)).toEqual(['before']);
  });

  it.each([
    ['the exported label', {}, {}, { labelWidth: 60, labelHeight: 30, labelMargin: 2, labelType: 'rectangle', labelName: 'Crate' }],
    ['the limits themselves', { labelWidth: 200, labelHeight: 100, margin: 50 }, {}, { labelWidth: 200, labelHeight: 100, labelMargin: 50 }],
    ['a round label', { labelType: 'circle', labelWidth: 40, labelHeight: 40, margin: 0 }, {}, { labelType: 'circle', labelMargin: 0 }],
    ['a file without margin, type and name (written before they were carried)', { margin: undefined, labelType: undefined, name: undefined }, {}, { labelMargin: 0, labelType: 'rectangle', labelName: '' }],
    ['null members, read as absent', { labelWidth: null, margin: null }, {}, { labelWidth: 60, labelMargin: 0 }],
  ])('accepts %s', (_, label, root, expected) => {
    const imported = readDesignFileText(designFile(label, root), 'crate.json');
    expect(showErrorAlert).not.toHaveBeenCalled();
    expect(imported!.label).toMatchObject(expected);
  });
});

it('an imported design is new to the library: its first save draws a fresh key, never the one of its file', async () => {
  vi.mocked(getDesignStage).mockReturnValue({} as never);
  vi.mocked(getDesignLayer).mockReturnValue({} as never);
  vi.mocked(renderLabelImage).mockResolvedValue('');
  const native = fakeNative({ save_label: () => 77 });
  const flow = createSaveService();
  applyImportedDesign(readDesignFileText(designFile(), 'crate.json')!, flow);
  expect(labelGlobals()).toMatchObject({ designId: undefined, designKey: '', isNewDesign: true });
  // Being new, its save asks its name first.
  await flow.save();
  flow.confirmName('Crate');
  await vi.waitFor(() => expect(flow.isSaving()).toBe(false));
  const { key } = native.argsOf('save_label')[0]!.args as { key: string };
  expect(key).toMatch(/^[A-Za-z0-9]{10}$/);
  expect(key).not.toBe('EXPORTEDKY');
  expect(labelGlobals()).toMatchObject({ designId: 77, designKey: key, isNewDesign: false });
});

describe('the label rule shared by the import and the opening of a stored design', () => {
  it.each([
    [{ labelWidth: 10, labelHeight: 10, labelMargin: 5, labelType: 'rectangle' }, null],
    [{ labelWidth: 10, labelHeight: 10, labelMargin: 5.01, labelType: 'rectangle' }, 'The label margin 5.01 mm is more than half of the label size (10 × 10 mm).'],
    [{ labelWidth: Number.NaN, labelHeight: 10, labelMargin: 0, labelType: 'rectangle' }, 'The label width NaN mm is outside 10 to 200 mm.'],
    [{ labelWidth: 200.5, labelHeight: 10, labelMargin: 0, labelType: 'rectangle' }, 'The label width 200.5 mm is outside 10 to 200 mm.'],
    [{ labelWidth: 60, labelHeight: 30, labelMargin: 0, labelType: '' }, 'The label type "" is neither "rectangle" nor "circle".'],
  ])('%j: %s', (values, problem) => {
    expect(labelValuesProblem(values)).toBe(problem);
  });

  const row = { id: 9, name: 'Crate', description: '', key: 'KEY0000009', width: 60, height: 30, shape_type: 'rectangle', margin: 0, content: '{}' };
  it.each([
    ['a sound row', row, null],
    ['an empty label type and no margin, read as a rectangle without margin', { ...row, shape_type: '', margin: null }, null],
    ['no content', { ...row, content: undefined }, 'The stored design has no content.'],
    ['a name that is no text', { ...row, name: 5 }, 'The name 5 is not a text.'],
    ['an id that is no whole number', { ...row, id: '9' }, 'The stored design\'s id "9" is not a whole number.'],
    ['a negative height', { ...row, height: -3 }, 'The label height -3 mm is outside 10 to 200 mm.'],
    ['a margin of 99 mm', { ...row, width: 200, height: 200, margin: 99 }, 'The label margin 99 mm is outside 0 to 50 mm.'],
  ])('a stored design with %s', (_, stored, problem) => {
    expect(storedLabelProblem(stored)).toBe(problem);
  });

  it('a file root is checked only where the reader looks', () => {
    expect(designFileMembersProblem({ className: 'Stage', children: [], attrs: { width: 100, height: 50, draggable: 'yes' } })).toBeNull();
    expect(designFileMembersProblem({ className: 'Stage', children: [], attrs: 'none' })).toBe('The attrs of the design file is not an object.');
  });
});

describe('paging', () => {
  it.each([
    // page, total, page size -> the page to show, and the number of pages
    [1, 0, 16, 1, 1],
    [2, 17, 16, 2, 2],
    [2, 16, 16, 1, 1],
    [3, 17, 8, 3, 3],
    [3, 16, 8, 2, 2],
    [5, 0, 8, 1, 1],
  ])('page %i with %i designs at %i a page shows page %i of %i', (page, total, size, shown, pages) => {
    expect(pageToShow(page, total, size)).toBe(shown);
    expect(pageCount(total, size)).toBe(pages);
  });
});
