import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { SaveButton } from './SaveButton';
import { SaveServiceProvider } from './SaveFlow';
import { createSaveService, type SaveService, type SaveServiceOptions } from './saveService';
import { showErrorAlert, showSuccessToast } from '../kit/alerts';
import { renderLabelImage } from '../designer/canvas/renderLabelImage';
import { getDesignLayer, getDesignStage } from '../designer/canvas/stageAccess';
import { useDesignStore } from '../designer/designStore';
import { PIXELS_PER_MM } from '../designer/labelParameters';
import { setTransport } from '../bridge';
import { cleanup, click, key, render, typeInto } from '../kit/testing';
import { button, fakeNative, flush, labelGlobals, setLabelGlobals, type FakeNative } from './dialogTesting';

vi.mock('../kit/alerts', () => ({ showErrorAlert: vi.fn(async () => undefined), showSuccessToast: vi.fn(), showConfirm: vi.fn() }));
vi.mock('../designer/canvas/renderLabelImage', async (original) => ({ ...(await original<object>()), renderLabelImage: vi.fn() }));
vi.mock('../designer/canvas/stageAccess', async (original) => ({
  ...(await original<object>()),
  getDesignStage: vi.fn(),
  getDesignLayer: vi.fn(),
}));

const THUMB = 'data:image/png;base64,VGh1bWI=';
const onSaved = vi.fn();
const navigate = vi.fn();
let native: FakeNative;
let service: SaveService;

const handle = () => service;
/** Whether the design counts as changed since it was last saved or given up; it starts changed. */
const unsaved = () => service.hasUnsavedChanges();
const nameDialog = () => document.querySelector('[data-name-input-dialog]');
const unsavedDialog = () => document.querySelector('[data-unsaved-changes-dialog]');
const nameField = () => document.getElementById('nameInput') as HTMLInputElement;

/** A native library that stores rows with ids from 41 on, or rejects with `failure`. */
function library(failure?: string) {
  let next = 41;
  native = fakeNative({
    save_label: () => {
      if (failure) throw failure;
      return next++;
    },
    update_label: () => {
      if (failure) throw failure;
      return null;
    },
  });
}

function mount(options: SaveServiceOptions = { onSaved, navigate }) {
  service = createSaveService(options);
  service.markUnsaved();
  return render(
    <SaveServiceProvider service={service}>
      <SaveButton />
    </SaveServiceProvider>,
  );
}

async function callHandle(run: (ref: SaveService) => unknown) {
  await act(async () => {
    await Promise.resolve(run(handle()!)).catch(() => undefined);
  });
  await flush();
}

async function confirmName(text: string) {
  typeInto(nameField(), text);
  click(button(nameDialog()!, 'Save'));
  await flush();
}

beforeEach(() => {
  vi.mocked(getDesignStage).mockReturnValue({} as never);
  vi.mocked(getDesignLayer).mockReturnValue({} as never);
  vi.mocked(renderLabelImage).mockResolvedValue(THUMB);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  useDesignStore.getState().loadDesign([]);
  useDesignStore.getState().setCanvasSizePixels({ width: 60 * PIXELS_PER_MM, height: 30 * PIXELS_PER_MM });
  useDesignStore.getState().addShape('text', { text: 'Hello World' });
  setLabelGlobals({ designId: 0, designKey: '', labelName: 'rectangle_60x30', labelWidth: 60, labelHeight: 30, labelMargin: 0, labelType: 'rectangle', isNewDesign: true });
  library();
});

afterEach(() => {
  cleanup();
  setTransport(null);
  vi.clearAllMocks();
  vi.restoreAllMocks();
});

describe('the first save of a new design', () => {
  it('asks the name, offering the default name, and stores the design under the trimmed name', async () => {
    setLabelGlobals({ ...labelGlobals(), labelName: 'New Label' });
    const { container } = mount();
    click(button(container, 'Save'));
    expect(nameDialog()!.textContent).toContain('Save New Design');
    expect(nameDialog()!.textContent).toContain('Design Name');
    expect(nameField().placeholder).toBe('Enter design name');
    expect(nameField().value).toBe('rectangle_60x30');
    expect(labelGlobals().labelName).toBe('rectangle_60x30');
    expect(native.calls).toEqual([]);

    await confirmName('  Shelf A  ');
    expect(nameDialog()).toBeNull();
    const [call] = native.argsOf('save_label');
    const args = call!.args as Record<string, unknown>;
    expect(args).toMatchObject({ name: 'Shelf A', description: 'hello world', width: 60, height: 30, shape_type: 'rectangle', margin: 0, thumbnail: THUMB });
    expect(args.key).toMatch(/^[A-Za-z0-9]{10}$/);
    expect(Object.keys(args)).toEqual(['name', 'description', 'key', 'width', 'height', 'shape_type', 'margin', 'content', 'thumbnail']);
    const content = JSON.parse(args.content as string);
    expect(content.children[0].children.map((n: { attrs: { text: string } }) => n.attrs.text)).toEqual(['Hello World']);

    expect(labelGlobals()).toMatchObject({ designId: 41, designKey: args.key, labelName: 'Shelf A', isNewDesign: false });
    expect(showSuccessToast).toHaveBeenCalledWith('Design "Shelf A" saved successfully!');
    expect(unsaved()).toBe(false);
    expect(onSaved).toHaveBeenCalledWith('Shelf A');
    expect(navigate).not.toHaveBeenCalled();
  });

  it('renders the thumbnail 200 pixels wide without background, and saves without one when that fails', async () => {
    mount();
    await callHandle((ref) => ref.save());
    await confirmName('A');
    expect(renderLabelImage).toHaveBeenCalledWith({ pixelRatio: 200 / (60 * PIXELS_PER_MM), background: 'none', minimumArea: true });

    vi.mocked(renderLabelImage).mockRejectedValue(new Error('no canvas'));
    setLabelGlobals({ ...labelGlobals(), isNewDesign: true, designKey: '' });
    await callHandle((ref) => ref.save());
    await confirmName('B');
    expect((native.argsOf('save_label')[1]!.args as Record<string, unknown>).thumbnail).toBe('');
    expect(console.error).toHaveBeenCalledWith('Error generating thumbnail:', expect.any(Error));
    expect(showErrorAlert).not.toHaveBeenCalled();
  });

  it('cannot be confirmed with a blank name, and Cancel, Escape and the close button save nothing', async () => {
    mount();
    for (const dismiss of [() => click(button(nameDialog()!, 'Cancel')), () => key('Escape'), () => click(button(nameDialog()!, 'Close'))]) {
      await callHandle((ref) => ref.save());
      typeInto(nameField(), '   ');
      expect(button(nameDialog()!, 'Save').disabled).toBe(true);
      key('Enter', {}, nameField());
      expect(nameDialog()).not.toBeNull();
      dismiss();
      expect(nameDialog()).toBeNull();
    }
    expect(native.calls).toEqual([]);
  });

  it('a failed save shows "Save Failed" with the native text, changes nothing and offers the typed name again', async () => {
    library('DB insert error: UNIQUE constraint failed: labels.key');
    setLabelGlobals({ ...labelGlobals(), designKey: 'IMPORTEDKY' });
    mount();
    await callHandle((ref) => ref.save());
    await confirmName('Crate');
    expect(showErrorAlert).toHaveBeenCalledWith('Save Failed', 'DB insert error: UNIQUE constraint failed: labels.key');
    expect((native.argsOf('save_label')[0]!.args as Record<string, unknown>).key).toBe('IMPORTEDKY');
    expect(labelGlobals()).toMatchObject({ designId: 0, designKey: 'IMPORTEDKY', labelName: 'rectangle_60x30', isNewDesign: true });
    expect(unsaved()).toBe(true);
    expect(onSaved).not.toHaveBeenCalled();

    await callHandle((ref) => ref.save());
    expect(nameField().value).toBe('Crate');
  });

  it.each([
    ['a placeholder', 'New Design', 'rectangle_60x30'],
    ['empty', '', 'rectangle_60x30'],
    ['a copy', 'Lamp (Copy)', 'Lamp (Copy)'],
    ['renamed after start-up', 'Shelf A', 'Shelf A'],
  ])("offers the label's current name: label name %s", async (_, labelName, offered) => {
    mount();
    // The name the label had when the button was mounted plays no part: a rename since then counts.
    setLabelGlobals({ ...labelGlobals(), labelName });
    await callHandle((ref) => ref.save());
    expect(nameField().value).toBe(offered);
    await confirmName(offered);
    expect(labelGlobals().labelName).toBe(offered);
  });

  it('ignores a save request while a save is running: one row, however often Save is pressed', async () => {
    let finish: (id: number) => void = () => undefined;
    native = fakeNative({ save_label: () => new Promise<number>((resolve) => (finish = resolve)), update_label: () => null });
    setLabelGlobals({ ...labelGlobals(), isNewDesign: false, designId: 0, labelName: 'Crate' });
    const { container } = mount();
    click(button(container, 'Save'));
    await flush();
    expect(button(container, 'Save').disabled).toBe(true);
    await callHandle((ref) => ref.save());
    expect(native.argsOf('save_label')).toHaveLength(1);
    finish(41);
    await flush();
    expect(button(container, 'Save').disabled).toBe(false);
    expect(labelGlobals()).toMatchObject({ designId: 41, isNewDesign: false });
    // Once it has ended, the next save is heard again: it updates the row the first one stored.
    await callHandle((ref) => ref.save());
    expect([native.argsOf('save_label').length, native.argsOf('update_label').length]).toEqual([1, 1]);
  });
});

describe('saving a design that is not new', () => {
  it('updates the row it was opened from, without asking, and keeps its key', async () => {
    setLabelGlobals({ ...labelGlobals(), designId: 7, designKey: 'KEY0000007', labelName: 'Crate', isNewDesign: false });
    mount();
    await callHandle((ref) => ref.save());
    expect(nameDialog()).toBeNull();
    const args = native.argsOf('update_label')[0]!.args as Record<string, unknown>;
    expect(Object.keys(args)).toEqual(['id', 'name', 'description', 'width', 'height', 'shape_type', 'margin', 'content', 'thumbnail']);
    expect(args).toMatchObject({ id: 7, name: 'Crate' });
    expect(native.argsOf('save_label')).toEqual([]);
    expect(labelGlobals()).toMatchObject({ designId: 7, designKey: 'KEY0000007', isNewDesign: false });
    expect(showSuccessToast).toHaveBeenCalledWith('Design "Crate" updated successfully!');
    expect([unsaved(), onSaved.mock.calls]).toEqual([false, [['Crate']]]);
  });

  it('a row deleted meanwhile: says so, offers the name dialog and stores the design anew, then does what waited', async () => {
    native = fakeNative({ save_label: () => 51, update_label: () => { throw 'DB update error: Label not found'; } });
    setLabelGlobals({ ...labelGlobals(), designId: 7, designKey: 'KEY0000007', labelName: 'Crate', isNewDesign: false });
    mount();
    // The save was asked for by the unsaved-changes question, before a navigation.
    await callHandle((ref) => ref.askBeforeLeaving('app://localhost/next'));
    click(button(unsavedDialog()!, 'Save & Continue'));
    await flush();
    expect(showErrorAlert).toHaveBeenCalledWith('Save Failed', expect.stringContaining('"Crate" is no longer in the library'));
    expect(labelGlobals()).toMatchObject({ designId: undefined, designKey: '', isNewDesign: true });
    expect(unsaved()).toBe(true);
    expect([unsavedDialog(), navigate.mock.calls.length]).toEqual([null, 0]);
    expect(nameField().value).toBe('Crate');
    await confirmName('Crate again');
    const args = native.argsOf('save_label')[0]!.args as Record<string, unknown>;
    expect(args.name).toBe('Crate again');
    expect(args.key).not.toBe('KEY0000007');
    expect(labelGlobals()).toMatchObject({ designId: 51, isNewDesign: false });
    expect(navigate).toHaveBeenCalledWith('app://localhost/next');
  });

  it('stores a design without a row as a new row under its name, and updates that row afterwards', async () => {
    setLabelGlobals({ labelName: 'Loose', labelWidth: 0, labelHeight: 25 });
    mount();
    await callHandle((ref) => ref.save());
    const args = native.argsOf('save_label')[0]!.args as Record<string, unknown>;
    expect(args).toMatchObject({ name: 'Loose', width: 50, height: 25, shape_type: 'rectangle', margin: 0 });
    expect(labelGlobals()).toMatchObject({ designId: 41, designKey: args.key, isNewDesign: false });
    await callHandle((ref) => ref.save());
    expect(native.argsOf('update_label')[0]!.args).toMatchObject({ id: 41, name: 'Loose' });
  });

  it('saves an empty label name as "New Label"', async () => {
    setLabelGlobals({ designId: 3, labelName: '', isNewDesign: false });
    mount();
    await callHandle((ref) => ref.save());
    expect(native.argsOf('update_label')[0]!.args).toMatchObject({ id: 3, name: 'New Label' });
  });

  it.each([
    ['no stage', () => vi.mocked(getDesignStage).mockReturnValue(undefined), 'Stage is not found!'],
    ['no layer', () => vi.mocked(getDesignLayer).mockReturnValue(undefined), 'Layer is not found!'],
  ])('fails with %s before any command, and the handle rejects', async (_, breakCanvas, text) => {
    breakCanvas();
    setLabelGlobals({ designId: 3, labelName: 'X', isNewDesign: false });
    mount();
    let rejected: unknown;
    await act(async () => {
      await handle().save().catch((error) => (rejected = error));
    });
    expect((rejected as Error).message).toBe(text);
    expect(showErrorAlert).toHaveBeenCalledWith('Save Failed', text);
    expect(native.calls).toEqual([]);
    expect(unsaved()).toBe(true);
  });
});

describe('the unsaved-changes question', () => {
  const answer = (name: string) => click(button(unsavedDialog()!, name));

  it('shows the question; "Don\'t Save" clears the mark and navigates, "Cancel" stays', async () => {
    mount();
    await callHandle((ref) => ref.askBeforeLeaving('/'));
    expect(unsavedDialog()!.textContent).toContain('Unsaved Changes');
    expect(unsavedDialog()!.textContent).toContain('Would you like to save your current design before leaving?');
    expect([...unsavedDialog()!.querySelectorAll('button')].map((b) => b.textContent).filter((t) => t !== 'Close')).toEqual([
      "Don't Save",
      'Cancel',
      'Save & Continue',
    ]);
    answer('Cancel');
    expect([unsavedDialog(), unsaved(), navigate.mock.calls.length]).toEqual([null, true, 0]);

    await callHandle((ref) => ref.askBeforeLeaving('/'));
    answer("Don't Save");
    expect(unsavedDialog()).toBeNull();
    expect(unsaved()).toBe(false);
    expect(navigate).toHaveBeenCalledWith('/');
    expect(native.calls).toEqual([]);
  });

  it('after Escape the target is kept: the next first save confirmed in the name dialog navigates to it', async () => {
    mount();
    await callHandle((ref) => ref.askBeforeLeaving('/'));
    key('Escape');
    expect(unsavedDialog()).toBeNull();
    await callHandle((ref) => ref.save());
    await confirmName('Shelf');
    expect(navigate).toHaveBeenCalledWith('/');
  });

  it('after Cancel the target is forgotten: a later save does not navigate', async () => {
    mount();
    await callHandle((ref) => ref.askBeforeLeaving('/'));
    answer('Cancel');
    await callHandle((ref) => ref.save());
    await confirmName('Shelf');
    expect(native.argsOf('save_label')).toHaveLength(1);
    expect(navigate).not.toHaveBeenCalled();
  });

  it('"Save & Continue" on a new design asks the name and then navigates', async () => {
    mount();
    await callHandle((ref) => ref.askBeforeLeaving('/'));
    answer('Save & Continue');
    expect(unsavedDialog()).toBeNull();
    await confirmName('Shelf');
    expect(navigate).toHaveBeenCalledWith('/');
  });

  it('"Save & Continue" on a stored design saves and navigates; when the save fails the question comes back', async () => {
    setLabelGlobals({ designId: 7, designKey: 'KEY0000007', labelName: 'Crate', isNewDesign: false });
    library('DB update error: disk I/O error');
    mount();
    await callHandle((ref) => ref.askBeforeLeaving('/'));
    answer('Save & Continue');
    await flush();
    expect(showErrorAlert).toHaveBeenCalledWith('Save Failed', 'DB update error: disk I/O error');
    expect(unsavedDialog()).not.toBeNull();
    expect(navigate).not.toHaveBeenCalled();

    library();
    answer('Save & Continue');
    await flush();
    expect(native.argsOf('update_label')).toHaveLength(1);
    expect(navigate).toHaveBeenCalledWith('/');
  });

  it('without a navigation callback the page location is set', async () => {
    const assign = vi.fn();
    const original = window.location;
    Object.defineProperty(window, 'location', { configurable: true, value: { set href(v: string) { assign(v); } } });
    try {
      mount({ onSaved });
      await callHandle((ref) => ref.askBeforeLeaving('/next'));
      answer("Don't Save");
      expect(assign).toHaveBeenCalledWith('/next');
    } finally {
      Object.defineProperty(window, 'location', { configurable: true, value: original });
    }
  });
});

describe('the question before an action of the page (closing the window, loading another design)', () => {
  const answer = (name: string) => click(button(unsavedDialog()!, name));
  const action = () => ({ proceed: vi.fn(), stayed: vi.fn() });

  it.each([
    ['"Don\'t Save"', () => answer("Don't Save"), 'proceed', false],
    ['"Cancel"', () => answer('Cancel'), 'stayed', true],
    ['the close button', () => answer('Close'), 'stayed', true],
    ['Escape', () => key('Escape'), 'stayed', true],
  ])('%s lets it go ahead or drops it', async (_, respond, outcome, stillUnsaved) => {
    const pending = action();
    mount();
    await callHandle((ref) => ref.askBeforeLeaving(pending));
    respond();
    await flush();
    expect(pending[outcome as 'proceed' | 'stayed']).toHaveBeenCalledTimes(1);
    expect(pending[outcome === 'proceed' ? 'stayed' : 'proceed']).not.toHaveBeenCalled();
    expect([unsaved(), native.calls.length, navigate.mock.calls.length]).toEqual([stillUnsaved, 0, 0]);
    // A later save does not run a dropped action.
    await callHandle((ref) => ref.save());
    await confirmName('Shelf');
    expect(pending.proceed.mock.calls.length).toBe(outcome === 'proceed' ? 1 : 0);
  });

  it.each([
    ['answers that it replaced nothing', () => false],
    ['fails', () => {
      throw new Error('refused');
    }],
  ])('after "Don\'t Save", an action that %s leaves the changes marked unsaved', async (_, proceed) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    mount();
    const stop = service.trackChanges();
    service.markUnsaved();
    await callHandle((ref) => ref.askBeforeLeaving({ proceed }));
    answer("Don't Save");
    await flush();
    expect(unsaved()).toBe(true);
    // An action that went ahead leaves the flag to what it did.
    await callHandle((ref) => ref.askBeforeLeaving({ proceed: () => true }));
    answer("Don't Save");
    expect(unsaved()).toBe(false);
    stop();
  });

  it('"Save & Continue" on a new design goes ahead once the name was given and the design stored', async () => {
    const pending = action();
    mount();
    await callHandle((ref) => ref.askBeforeLeaving(pending));
    answer('Save & Continue');
    expect(pending.proceed).not.toHaveBeenCalled();
    await confirmName('Shelf');
    expect(native.argsOf('save_label')).toHaveLength(1);
    expect(pending.proceed).toHaveBeenCalledTimes(1);
  });

  it('cancelling the name dialog after "Save & Continue" drops the action', async () => {
    const pending = action();
    mount();
    await callHandle((ref) => ref.askBeforeLeaving(pending));
    answer('Save & Continue');
    click(button(nameDialog()!, 'Cancel'));
    expect([pending.proceed.mock.calls.length, pending.stayed.mock.calls.length, native.calls.length]).toEqual([0, 1, 0]);
  });

  it('a failed first save asks again, and the action goes ahead only after a save that succeeds', async () => {
    library('DB insert error: disk full');
    const pending = action();
    mount();
    await callHandle((ref) => ref.askBeforeLeaving(pending));
    answer('Save & Continue');
    await confirmName('Shelf');
    await flush();
    expect(showErrorAlert).toHaveBeenCalledWith('Save Failed', 'DB insert error: disk full');
    expect(unsavedDialog()).not.toBeNull();
    expect(pending.proceed).not.toHaveBeenCalled();

    library();
    answer('Save & Continue');
    expect(nameField().value).toBe('Shelf');
    await confirmName('Shelf');
    expect(pending.proceed).toHaveBeenCalledTimes(1);
  });

  it('"Save & Continue" is disabled while a save runs and does not start a second one', async () => {
    let finish: () => void = () => undefined;
    native = fakeNative({ update_label: () => new Promise<null>((resolve) => (finish = () => resolve(null))) });
    setLabelGlobals({ designId: 7, designKey: 'KEY0000007', labelName: 'Crate', isNewDesign: false });
    const pending = action();
    mount();
    void handle().save();
    await flush();
    await callHandle((ref) => ref.askBeforeLeaving(pending));
    expect(button(unsavedDialog()!, 'Save & Continue').disabled).toBe(true);
    finish();
    await flush();
    answer('Save & Continue');
    await flush();
    finish();
    await flush();
    expect(native.argsOf('update_label')).toHaveLength(2);
    expect(pending.proceed).toHaveBeenCalledTimes(1);
  });
});

it('is a button of the save service handed down: it saves through it, and nothing is published on the window', async () => {
  setLabelGlobals({ ...labelGlobals(), designId: 7, labelName: 'Crate', isNewDesign: false });
  const { container } = mount();
  click(button(container, 'Save'));
  await flush();
  expect(native.argsOf('update_label')).toHaveLength(1);
  expect(Object.keys(window).filter((name) => /save/i.test(name))).toEqual([]);
});

describe('the unsaved mark as the flow tells it', () => {
  it('is told at once on every change and never twice the same: a save, a drawn change, a failed save, "Don\'t Save"', async () => {
    const marks: boolean[] = [];
    setLabelGlobals({ ...labelGlobals(), designId: 7, designKey: 'KEY0000007', labelName: 'Crate', isNewDesign: false });
    mount({ onSaved, navigate, onUnsavedChange: (next) => marks.push(next) });
    service.markUnsaved();
    expect(marks).toEqual([true]);
    await callHandle((ref) => ref.save());
    expect(marks).toEqual([true, false]);
    const stop = service.trackChanges();
    act(() => useDesignStore.getState().addShape('text', { text: 'more' }));
    act(() => useDesignStore.getState().addShape('text', { text: 'again' }));
    expect(marks).toEqual([true, false, true]);
    library('DB update error: disk full');
    await callHandle((ref) => ref.save());
    expect(marks).toEqual([true, false, true]);
    await callHandle((ref) => ref.askBeforeLeaving('/'));
    click(button(unsavedDialog()!, "Don't Save"));
    expect(marks).toEqual([true, false, true, false]);
    stop();
  });
});
