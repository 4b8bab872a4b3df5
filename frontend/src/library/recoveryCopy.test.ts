import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setTransport } from '../bridge';
import { renderLabelImage } from '../designer/canvas/renderLabelImage';
import { getDesignLayer, getDesignStage } from '../designer/canvas/stageAccess';
import { useDesignStore } from '../designer/designStore';
import { MAX_DESIGN_SHAPES } from '../designer/loadValidation';
import { PIXELS_PER_MM, setLabelParameters } from '../designer/labelParameters';
import { showErrorAlert, showInfoAlert } from '../kit/alerts';
import { buildSavedContent } from './designContent';
import { fakeNative, flush, labelGlobals, setLabelGlobals } from './dialogTesting';
import { applyImportedDesign, loadStoredDesign, readDesignFileText, readShapes, startNewDesign, type StoredLabel } from './libraryActions';
import {
  createPageRecoveryKeeper,
  gatherRecoveryCopy,
  installRecovery,
  NOT_RECOVERED_TITLE,
  readRecoveryCopy,
  recoveryCopyText,
  RECOVERED_TITLE,
  refusedCopyText,
  takeBackRecoveryCopy,
  type RecoveryCopy,
} from './recoveryCopy';
import { KEEP_INTERVAL_MS } from './recoveryKeeper';
import { createSaveService, type SaveService } from './saveService';

vi.mock('../kit/alerts', () => ({
  showErrorAlert: vi.fn(async () => undefined),
  showInfoAlert: vi.fn(async () => undefined),
  showSuccessToast: vi.fn(),
  showConfirm: vi.fn(),
}));
vi.mock('../designer/canvas/renderLabelImage', async (original) => ({ ...(await original<object>()), renderLabelImage: vi.fn(async () => '') }));
vi.mock('../designer/canvas/stageAccess', async (original) => ({ ...(await original<object>()), getDesignStage: vi.fn(), getDesignLayer: vi.fn() }));

const LABEL = { labelWidth: 60, labelHeight: 30, labelMargin: 1, labelType: 'rectangle' };
const OPENED = { designId: 12, designKey: 'SHELFKEY01', labelName: 'Shelf', isNewDesign: false, ...LABEL };
const NEW = { designId: 0, designKey: '', labelName: 'rectangle_60x30', isNewDesign: true, ...LABEL };

/** Three shapes drawn by the user on a 60 x 30 mm label. */
function drawThree() {
  const store = useDesignStore.getState();
  store.loadDesign([]);
  store.setCanvasSizePixels({ width: 60 * PIXELS_PER_MM, height: 30 * PIXELS_PER_MM });
  store.addShape('text', { text: 'Grüße "Shelf" A' });
  store.addShape('rectangle', { x: 30, y: 20 });
  store.addShape('qrcode', { text: 'https://example.invalid/shelf' });
}

const shapesNow = () => useDesignStore.getState().shapes.map(({ id, type }) => ({ id, type }));

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  vi.mocked(getDesignStage).mockReturnValue({} as never);
  vi.mocked(getDesignLayer).mockReturnValue({} as never);
  vi.mocked(renderLabelImage).mockResolvedValue('');
  drawThree();
});

afterEach(() => {
  setTransport(null);
  vi.useRealTimers();
  vi.clearAllMocks();
  vi.restoreAllMocks();
});

describe('the copy holds what a save stores and whose it is, and nothing else', () => {
  it.each([
    ['a design opened from the library', OPENED, { designId: 12, designKey: 'SHELFKEY01', name: 'Shelf', isNewDesign: false }],
    ['a design never saved', NEW, { designId: null, designKey: '', name: 'rectangle_60x30', isNewDesign: true }],
  ])('%s', (_what, globals, whose) => {
    setLabelGlobals(globals);
    const copy = gatherRecoveryCopy(true);
    expect(copy).toEqual({
      format: 'Quorix Recovery Copy',
      version: 1,
      ...whose,
      width: 60,
      height: 30,
      shape_type: 'rectangle',
      margin: 1,
      content: JSON.parse(buildSavedContent(useDesignStore.getState()).content),
      unsaved: true,
    });
  });
});

describe('a copy read back', () => {
  it.each([
    ['a design opened from the library', OPENED],
    ['a design never saved', NEW],
    ['a copy of a stored design', { ...NEW, labelName: 'Shelf (Copy)' }],
  ])('brings back %s with its shapes, name, label, row and unsaved mark', async (_what, globals) => {
    setLabelGlobals(globals);
    const before = shapesNow();
    const text = recoveryCopyText(gatherRecoveryCopy(true));
    // The page starts afresh, as after a crash: another label, nothing drawn, nothing unsaved.
    setLabelGlobals({ designId: 0, designKey: '', labelName: 'circle_40x40', isNewDesign: true, labelWidth: 40, labelHeight: 40, labelMargin: 0, labelType: 'circle' });
    useDesignStore.getState().loadDesign([]);
    const mark = createSaveService();
    const stopTracking = mark.trackChanges();
    const native = fakeNative({ take_recovery_copy: () => text });

    expect(await takeBackRecoveryCopy(mark)).toBe(true);
    stopTracking();
    expect(shapesNow()).toEqual(before);
    expect(labelGlobals()).toMatchObject({ ...globals, designId: globals.designId || undefined });
    expect(mark.hasUnsavedChanges()).toBe(true);
    expect(showInfoAlert).toHaveBeenCalledWith(RECOVERED_TITLE, expect.stringContaining(`"${globals.labelName}" is back as it was`));
    // The copy stays on disk until the design is saved or given up.
    expect(native.calls.map(([cmd]) => cmd)).toEqual(['take_recovery_copy']);
  });

  it('with nothing to take back, nothing changes and nothing is said', async () => {
    fakeNative({ take_recovery_copy: () => null });
    const before = shapesNow();
    expect(await takeBackRecoveryCopy(createSaveService())).toBe(false);
    expect(shapesNow()).toEqual(before);
    expect(showInfoAlert).not.toHaveBeenCalled();
    expect(showErrorAlert).not.toHaveBeenCalled();
  });
});

describe('a damaged or hostile copy is refused as a damaged import is, and removed', () => {
  const good = () => gatherRecoveryCopy(true);
  const withCopy = (change: Partial<Record<keyof RecoveryCopy, unknown>>) => JSON.stringify({ ...good(), ...change });
  const manyShapes = () => ({
      className: 'Stage',
      attrs: { width: 200, height: 100 },
      children: [{ className: 'Layer', attrs: {}, children: Array.from({ length: MAX_DESIGN_SHAPES + 1 }, (_, i) => ({ className: 'Rect', attrs: { id: `r${i}`, type: 'rectangle', x: 1, y: 1, width: 5, height: 5 } })) }],
  });

  it.each([
    ['no JSON text', () => '{"format":"Quorix Recovery Copy",', 'It is no JSON text.'],
    ['no object', () => '[1,2,3]', 'It is no recovery copy of a design.'],
    ['a file of another kind', () => withCopy({ format: 'Quorix Design File' }), 'It is no recovery copy of a design.'],
    ['a form this version does not read', () => withCopy({ version: 2 }), 'It was written in the form 2, which this version does not read.'],
    ['no content', () => withCopy({ content: undefined }), 'It has no content.'],
    ['a name that is no text', () => withCopy({ name: 42 }), 'The name 42 is not a text.'],
    ['a row id that is no row id', () => withCopy({ designId: 1.5 }), 'The library row 1.5 is no row id.'],
    ['a mark that is no mark', () => withCopy({ unsaved: 'yes' }), 'Its member "unsaved" is "yes", not true or false.'],
    ['a label the label setup refuses', () => withCopy({ width: 500 }), 'The label width 500 mm is outside 10 to 200 mm.'],
    ['content that is a text', () => withCopy({ content: '{"className":' }), 'Its content is "{\\"className\\":", not a design.'],
    ['content that is a number', () => withCopy({ content: 42 }), 'Its content is 42, not a design.'],
    ['content that is a list', () => withCopy({ content: [] }), 'Its content is [], not a design.'],
    ['content that holds no design', () => withCopy({ content: { className: 'Stage' } }), 'Invalid design data format.'],
    ['more shapes than the editor works with', () => withCopy({ content: manyShapes() }), 'This design has 10,001 shapes; the editor opens designs of at most 10,000 shapes. Nothing was loaded.'],
    [
      'only invalid shapes',
      () => withCopy({ content: { className: 'Stage', attrs: {}, children: [{ className: 'Layer', attrs: {}, children: [{ attrs: { id: 'x', type: 'nonsense', x: 1, y: 1, width: 1, height: 1 } }] }] } }),
      'All 1 shape of this design is invalid, so it was not opened. The design on screen is unchanged.',
    ],
  ])('%s', async (_what, text, problem) => {
    const reading = readRecoveryCopy(text());
    expect(reading).toEqual({ ok: false, problem });

    const copy = text();
    const before = shapesNow();
    const globals = labelGlobals();
    const native = fakeNative({ take_recovery_copy: () => copy, drop_recovery_copy: () => null });
    expect(await takeBackRecoveryCopy(createSaveService())).toBe(false);
    await flush();
    expect(native.calls.map(([cmd]) => cmd)).toEqual(['take_recovery_copy', 'drop_recovery_copy']);
    expect(showErrorAlert).toHaveBeenCalledWith(NOT_RECOVERED_TITLE, refusedCopyText(problem));
    expect(shapesNow()).toEqual(before);
    expect(labelGlobals()).toEqual(globals);
  });

  it('a copy the shell refused itself is told in its words, and the start goes on', async () => {
    const refusal = 'A recovery copy of unsaved changes was found, but it cannot be opened: it is cut short or is no design\'s copy. It was removed.';
    fakeNative({
      take_recovery_copy: () => {
        throw refusal;
      },
    });
    const before = shapesNow();
    expect(await takeBackRecoveryCopy(createSaveService())).toBe(false);
    expect(showErrorAlert).toHaveBeenCalledWith(NOT_RECOVERED_TITLE, refusal);
    expect(shapesNow()).toEqual(before);
  });
});

describe('the page keeps its copy while something is unsaved, and Save, Don\'t Save, New and opening another design remove it', () => {
  let service: SaveService;
  let native: ReturnType<typeof fakeNative>;
  let stop: () => void;
  const told = () => native.calls.map(([cmd]) => cmd).filter((cmd) => cmd !== 'take_recovery_copy');
  /** The copy handed to the shell at the given keep. */
  const keptCopy = (at: number): unknown => JSON.parse(native.textOf('keep_recovery_copy')[at]!);

  const row: StoredLabel = {
    id: 31,
    name: 'Crate',
    description: '',
    key: 'CRATEKEY01',
    width: 50,
    height: 25,
    shape_type: 'rectangle',
    margin: 0,
    content: JSON.stringify({ className: 'Stage', attrs: { width: 189, height: 94 }, children: [{ className: 'Layer', attrs: {}, children: [{ className: 'Rect', attrs: { id: 'c1', type: 'rectangle', x: 10, y: 10, width: 20, height: 20 } }] }] }),
    thumbnail: '',
    created_at: '2025-01-01T00:00:00Z',
    updated_at: '2025-01-01T00:00:00Z',
  };
  const designFile = JSON.stringify({
    className: 'Stage',
    attrs: { width: 226.77168, height: 113.38584 },
    children: [{ className: 'Layer', attrs: {}, children: [] }],
    labelProperties: { designKey: '', name: 'Imported', templateId: 0, labelWidth: 60, labelHeight: 30, labelType: 'rectangle', margin: 0 },
  });

  beforeEach(async () => {
    vi.useFakeTimers();
    setLabelGlobals(OPENED);
    native = fakeNative({ take_recovery_copy: () => null, keep_recovery_copy: () => null, drop_recovery_copy: () => null, update_label: () => null });
    let keeper: ReturnType<typeof createPageRecoveryKeeper> | undefined;
    service = createSaveService({ onChanged: () => keeper!.changed(), onDesignSafe: () => keeper!.settled() });
    keeper = createPageRecoveryKeeper(() => service.hasUnsavedChanges());
    const stopTracking = service.trackChanges();
    const stopRecovery = installRecovery(service, keeper);
    stop = () => {
      stopTracking();
      stopRecovery();
    };
    await vi.advanceTimersByTimeAsync(0);
    // The user draws one more shape: its copy is kept.
    useDesignStore.getState().addShape('circle');
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS);
    expect(told()).toEqual(['keep_recovery_copy']);
    expect(keptCopy(0)).toMatchObject({ name: 'Shelf', designId: 12, unsaved: true });
  });

  afterEach(() => stop());

  it.each([
    ['Save', async () => service.save()],
    ["Don't Save", () => {
      service.askBeforeLeaving({ proceed: () => true });
      service.discardAndContinue();
    }],
    ['New', () => startNewDesign(80, 40, 0, 'rectangle', service)],
    ['an import', () => applyImportedDesign(readDesignFileText(designFile, 'imported.json')!, service)],
    ['opening a stored design', () => loadStoredDesign(row, readShapes(JSON.parse(row.content)), 'open', service)],
    ['a copy of a stored design', () => loadStoredDesign(row, readShapes(JSON.parse(row.content)), 'duplicate', service)],
  ])('%s removes it, and what comes on screen gets none until the user changes it', async (_what, act) => {
    await act();
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS * 3);
    expect(told()).toEqual(['keep_recovery_copy', ...(_what === 'Save' ? ['update_label'] : []), 'drop_recovery_copy']);
    useDesignStore.getState().addShape('text');
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS);
    expect(told().at(-1)).toBe('keep_recovery_copy');
  });

  it('a rename is kept as a change', async () => {
    setLabelParameters({ labelName: 'Shelf B' });
    service.markUnsaved();
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS);
    expect(native.textOf('keep_recovery_copy')).toHaveLength(2);
    expect(keptCopy(1)).toMatchObject({ name: 'Shelf B' });
  });

  it('changes given up for a design that did not come stay kept', async () => {
    service.askBeforeLeaving({ proceed: () => false });
    service.discardAndContinue();
    await vi.advanceTimersByTimeAsync(KEEP_INTERVAL_MS * 3);
    expect(told()).toEqual(['keep_recovery_copy']);
    expect(service.hasUnsavedChanges()).toBe(true);
  });
});
