import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import { useDesignStore } from '../designer/designStore';
import { getLabelParameters, setLabelParameters } from '../designer/labelParameters';
import type { SaveSteps, StoreOutcome } from './saveDesign';
import { createSaveService, type DesignIdentity, type PendingAction, type SaveService, type SaveServiceOptions } from './saveService';

/** Save steps that record what they are asked; each save runs until the test ends it. */
function fakeSteps() {
  const saves: { name: string; isNew: boolean; end: (outcome: StoreOutcome | Error) => void }[] = [];
  const told: string[] = [];
  const failures: unknown[] = [];
  let read = () => undefined as void;
  const steps: SaveSteps = {
    save: (name, isNew) =>
      new Promise<StoreOutcome>((resolve, reject) => {
        saves.push({ name, isNew, end: (outcome) => (outcome instanceof Error ? reject(outcome) : resolve(outcome)) });
      }),
    announce: (name, outcome) => {
      told.push(`${outcome.kind} ${name}`);
      // A row gone is told by an alert that the user reads; the test says when.
      return outcome.kind === 'row-gone' ? new Promise<void>((resolve) => (read = resolve)) : Promise.resolve();
    },
    failed: (error) => failures.push(error),
  };
  return { steps, saves, told, failures, read: () => read() };
}

const turn = () => new Promise((resolve) => setTimeout(resolve, 0));

function action(replaced: boolean | void = undefined) {
  return { proceed: vi.fn((_afterQuestion: boolean) => replaced), stayed: vi.fn() } satisfies PendingAction;
}

describe('the save service', () => {
  let fake: ReturnType<typeof fakeSteps>;
  let onSaved: Mock<(name: string) => void>;
  const make = (design: DesignIdentity, options: SaveServiceOptions = {}): SaveService =>
    createSaveService({ design, steps: fake.steps, onSaved, ...options });

  beforeEach(() => {
    fake = fakeSteps();
    onSaved = vi.fn();
    setLabelParameters({ designId: 7, designKey: 'k7', labelWidth: 60, labelHeight: 30, labelType: 'rectangle' });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => {
    setLabelParameters({ designId: undefined, designKey: undefined, labelWidth: undefined, labelHeight: undefined, labelType: undefined });
    vi.restoreAllMocks();
  });

  describe('saving', () => {
    it('saves a stored design over its row under its name, without asking, and then counts it as saved', async () => {
      const flow = make({ name: 'Shelf', isNew: false });
      flow.markUnsaved();
      const done = flow.save();
      expect([flow.view().state, fake.saves.map((s) => [s.name, s.isNew])]).toEqual(['saving', [['Shelf', false]]]);
      fake.saves[0]!.end({ kind: 'updated' });
      await done;
      expect([flow.view().state, flow.hasUnsavedChanges(), fake.told]).toEqual(['idle', false, ['updated Shelf']]);
      expect(onSaved).toHaveBeenCalledWith('Shelf');
    });

    it('asks a new design its name first; an unnamed one is offered, and takes, the default name of its label', async () => {
      const flow = make({ name: '', isNew: true });
      await flow.save();
      expect(flow.view()).toEqual({ state: 'naming', offeredName: 'rectangle_60x30' });
      expect(flow.design().name).toBe('rectangle_60x30');
      expect(fake.saves).toEqual([]);

      flow.confirmName('Crate');
      flow.nameDialogClosed();
      fake.saves[0]!.end({ kind: 'created', id: 41, key: 'new-key' });
      await turn();
      expect(flow.design()).toEqual({ name: 'Crate', isNew: false });
      expect([window.designId, window.designKey]).toEqual([41, 'new-key']);
    });

    it('saves once at a time: a save asked while one runs is ignored', async () => {
      const flow = make({ name: 'Shelf', isNew: false });
      void flow.save();
      await flow.save();
      flow.saveAndContinue();
      expect(fake.saves).toHaveLength(1);
    });

    it('a failed save is told, rejects, keeps the mark, and offers the typed name again while the label keeps its name', async () => {
      const flow = make({ name: 'rectangle_60x30', isNew: true });
      flow.markUnsaved();
      await flow.save();
      flow.confirmName('Crate');
      flow.nameDialogClosed();
      fake.saves[0]!.end(new Error('disk full'));
      await turn();
      expect([fake.failures.map(String), flow.hasUnsavedChanges(), flow.view().state]).toEqual([['Error: disk full'], true, 'idle']);
      await flow.save();
      expect(flow.view().offeredName).toBe('Crate');

      const stored = make({ name: 'Shelf', isNew: false });
      const saved = stored.save();
      fake.saves[1]!.end(new Error('locked'));
      await expect(saved).rejects.toThrow('locked');
    });

    it('a design whose row is gone becomes a new, unsaved one; once the alert is read, its name is asked, and what waited waits for that save', async () => {
      const flow = make({ name: 'Shelf', isNew: false });
      flow.markUnsaved();
      const leave = action();
      flow.guard(leave);
      flow.saveAndContinue();
      fake.saves[0]!.end({ kind: 'row-gone' });
      await turn();
      expect([flow.design(), flow.hasUnsavedChanges(), window.designId, window.designKey]).toEqual([{ name: 'Shelf', isNew: true }, true, undefined, '']);
      expect(flow.view().state).toBe('idle');
      fake.read();
      await turn();
      expect(flow.view()).toEqual({ state: 'naming', offeredName: 'Shelf' });
      expect(leave.proceed).not.toHaveBeenCalled();

      flow.confirmName('Shelf 2');
      flow.nameDialogClosed();
      fake.saves[1]!.end({ kind: 'created', id: 50, key: 'k50' });
      await turn();
      expect(leave.proceed).toHaveBeenCalledWith(true);
    });
  });

  describe('the question before the design is left', () => {
    it('lets an action through at once while nothing is unsaved, and asks while something is', () => {
      const flow = make({ name: 'Shelf', isNew: false });
      const first = action();
      flow.guard(first);
      expect([first.proceed.mock.calls, flow.view().state]).toEqual([[[false]], 'idle']);
      flow.markUnsaved();
      const second = action();
      flow.guard(second);
      expect([second.proceed.mock.calls, flow.view().state]).toEqual([[], 'asking']);
    });

    it('"Save & Continue" stores the design and then carries out what waited', async () => {
      const flow = make({ name: 'Shelf', isNew: false });
      flow.markUnsaved();
      const leave = action();
      flow.guard(leave);
      flow.saveAndContinue();
      expect(flow.view().state).toBe('saving');
      expect(leave.proceed).not.toHaveBeenCalled();
      fake.saves[0]!.end({ kind: 'updated' });
      await turn();
      expect(leave.proceed).toHaveBeenCalledWith(true);
    });

    it('a failed "Save & Continue" brings the question back', async () => {
      const flow = make({ name: 'Shelf', isNew: false });
      flow.markUnsaved();
      flow.guard(action());
      flow.saveAndContinue();
      fake.saves[0]!.end(new Error('disk full'));
      await turn();
      expect(flow.view().state).toBe('asking');
    });

    it.each<[string, boolean | void, boolean]>([
      ['that replaced the design leaves nothing unsaved', undefined, false],
      ['that was refused on the way puts the mark back', false, true],
    ])('"Don\'t Save" gives the changes up for the action: one %s', (_, replaced, unsavedAfter) => {
      const flow = make({ name: 'Shelf', isNew: false });
      flow.markUnsaved();
      const leave = action(replaced);
      flow.guard(leave);
      flow.discardAndContinue();
      expect([leave.proceed.mock.calls, flow.view().state, flow.hasUnsavedChanges()]).toEqual([[[true]], 'idle', unsavedAfter]);
    });

    it('"Cancel" drops what waited and tells it; the name dialog closed without a name does so too', async () => {
      const flow = make({ name: '', isNew: true });
      flow.markUnsaved();
      const first = action();
      flow.guard(first);
      flow.stay();
      expect([first.stayed.mock.calls.length, flow.view().state]).toEqual([1, 'idle']);

      const second = action();
      flow.guard(second);
      flow.saveAndContinue();
      expect(flow.view().state).toBe('naming');
      flow.nameDialogClosed();
      expect([second.stayed.mock.calls.length, flow.view().state]).toEqual([1, 'idle']);
      expect(second.proceed).not.toHaveBeenCalled();
    });

    it('Escape drops an action, while an address waits for the next save', async () => {
      const navigate = vi.fn();
      const flow = make({ name: 'Shelf', isNew: false }, { navigate });
      flow.markUnsaved();
      const leave = action();
      flow.guard(leave);
      flow.dismiss();
      expect(leave.stayed).toHaveBeenCalledTimes(1);

      flow.askBeforeLeaving('/');
      flow.dismiss();
      void flow.save();
      fake.saves[0]!.end({ kind: 'updated' });
      await turn();
      expect(navigate).not.toHaveBeenCalled();
      flow.saveAndContinue();
      fake.saves[1]!.end({ kind: 'updated' });
      await turn();
      expect(navigate).toHaveBeenCalledWith('/');
    });

    it('asked while a save runs, the question waits for it: its state names both, and the save\'s end leaves the question', async () => {
      const flow = make({ name: 'Shelf', isNew: false });
      flow.markUnsaved();
      const done = flow.save();
      flow.askBeforeLeaving(action());
      expect([flow.view().state, flow.isSaving()]).toEqual(['asking-while-saving', true]);
      flow.saveAndContinue();
      expect(fake.saves).toHaveLength(1);
      fake.saves[0]!.end(new Error('disk full'));
      await done.catch(() => undefined);
      expect([flow.view().state, flow.isSaving()]).toEqual(['asking', false]);
    });
  });

  describe('the unsaved mark and the design', () => {
    afterEach(() => useDesignStore.getState().loadDesign([]));

    it('follows the drawn shapes from the start of tracking, and tells each change of the mark once', () => {
      const told: boolean[] = [];
      const onChanged = vi.fn();
      const flow = make({ name: 'Shelf', isNew: false }, { onUnsavedChange: (u) => told.push(u), onChanged });
      flow.markUnsaved();
      const stop = flow.trackChanges();
      expect(flow.hasUnsavedChanges()).toBe(false);
      useDesignStore.getState().addShape('text');
      useDesignStore.getState().loadDesign([]);
      expect([flow.hasUnsavedChanges(), told, onChanged.mock.calls.length]).toEqual([true, [true, false, true], 3]);
      stop();
      flow.markUnchanged();
      useDesignStore.getState().loadDesign([]);
      expect(flow.hasUnsavedChanges()).toBe(false);
    });

    it('holds the design\'s name and new-design flag, and tells a change of them, not a repeat', () => {
      const flow = make({ name: 'Shelf', isNew: false });
      const listener = vi.fn();
      flow.subscribe(listener);
      const before = flow.design();
      flow.setDesign({ name: 'Shelf' });
      expect([listener.mock.calls.length, flow.design()]).toEqual([0, before]);
      flow.setDesign({ name: 'Crate', isNew: true });
      expect([listener.mock.calls.length, flow.design()]).toEqual([1, { name: 'Crate', isNew: true }]);
      // The label's accessors ask the service.
      expect(getLabelParameters()).toMatchObject({ labelName: 'Crate', isNewDesign: true });
    });
  });
});
