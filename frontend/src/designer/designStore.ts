// The document store: the design's shapes in drawing order, the selection, the clipboard, the canvas size
// and zoom, and the undo history as the history module (history.ts) keeps it, which the store hands every
// change with its record mode and which replays a step through the store's own operations. Every change
// publishes new arrays and new records for the shapes it touched, so selectors that compare by identity
// see exactly what changed.

import { v4 as uuidv4 } from 'uuid';
import { create } from 'zustand';
import { showErrorAlert } from '../kit/alerts';
import { fitTextBox, measureDrawnText, textFits, type TextMeasurer } from './shapes/text/textFit';
import { deepCopy } from './copy';
import { designReplay, UndoHistory, type Clock, type DesignHistory, type HistoryCommand, type RecordMode } from './history';
import { insertAtPlaces, moveShapesTo, stepShapes, type StepDirection } from './layerOrder';
import { emptyLoadReport, MAX_DESIGN_SHAPES, prepareLoadedShapes, shapeLabel, type LoadReport } from './loadValidation';
import { shapeById, withRecords } from './shapeIndex';
import { applyFieldUpdate } from './shapes/fieldRules';
import { getShapeDefaults, nextShapeName } from './shapes/model';
import type { Shape, ShapeChanges, ShapeProps, ShapeType } from './shapes/types';

/** The document store keeps this many undo steps. */
export const HISTORY_CAPACITY = 100;

/** Offsets of a pasted and a duplicated copy from its source, in canvas pixels. */
export const PASTE_OFFSET = 5;
export const DUPLICATE_OFFSET = 10;

export interface CanvasSize {
  width: number;
  height: number;
}

/** One element of the list given to `updateShapes`. */
export interface ShapeUpdate {
  id: string;
  props: ShapeChanges;
}

export type { DesignHistory, RecordMode } from './history';

export interface DesignState {
  canvasSizePixels: CanvasSize;
  canvasScale: number;
  /** Drawing order: index 0 at the bottom, the last on top. */
  shapes: Shape[];
  /** Ids in the order of selecting. */
  selectedShapes: string[];
  /** What the next paste copies; follows later changes of the copied shapes. */
  clipboard: Shape[];
  history: DesignHistory;
}

/**
 * Every action that changes the design takes a last argument `mode`: how the change enters the undo
 * history ('record' when not given).
 */
export interface DesignActions {
  setCanvasSizePixels(size: CanvasSize): void;
  setCanvasScale(scale: number): void;
  /** Replaces the design; answers what was left out or reset on the way. */
  loadDesign(shapes: unknown): LoadReport;
  addShape(type: ShapeType, props?: ShapeProps, mode?: RecordMode): void;
  updateShapes(updates: readonly ShapeUpdate[], mode?: RecordMode): void;
  deleteShapes(ids: readonly string[], mode?: RecordMode): void;
  selectShape(id: string, additive?: boolean): void;
  selectAllShapes(): void;
  clearSelection(): void;
  copyShapes(): void;
  pasteShapes(mode?: RecordMode): void;
  duplicateShapes(ids: readonly string[], mode?: RecordMode): void;
  moveShapesUpLayer(ids: readonly string[], mode?: RecordMode): void;
  moveShapesDownLayer(ids: readonly string[], mode?: RecordMode): void;
  moveShapesToLayer(ids: readonly string[], index: number, mode?: RecordMode): void;
  toggleShapesVisibility(ids: readonly string[], mode?: RecordMode): void;
  toggleShapesLocked(ids: readonly string[], mode?: RecordMode): void;
  /**
   * Fits text boxes to their text (each update a text's box): worked out from the text, never recorded,
   * and no change of the user's, so it leaves the unsaved-changes mark as it is (`isFittingTexts`).
   */
  applyTextFits(updates: readonly ShapeUpdate[]): void;
  /** Whether the change being published is such a fit; asked by those who follow every change. */
  isFittingTexts(): boolean;
}

export type DesignStore = DesignState & DesignActions;

export interface DesignStoreOptions {
  /** Milliseconds clock of the undo history's merge window. */
  now?: Clock;
  /** Maker of new shape ids (UUID version 4 by default). */
  newId?: () => string;
  historyCapacity?: number;
  /** Measures what a text shape draws, for fitting text boxes after undo, redo and loading. */
  measureText?: TextMeasurer;
  /** Told when an add is refused because the design would have more shapes than the editor opens. */
  onFull?: (shapes: number) => void;
}

/** What the user is told when an add would take the design past the shapes the editor opens. */
export function designFullText(): string {
  return `A design holds at most ${MAX_DESIGN_SHAPES.toLocaleString('en-US')} shapes: the editor would not open it again with more. Nothing was added.`;
}

function tellFull(): void {
  void showErrorAlert('The Design Is Full', designFullText());
}

/** Makes a store; the page has one (`useDesignStore`), tests make their own. */
export function createDesignStore(options: DesignStoreOptions = {}) {
  const newId = options.newId ?? uuidv4;
  const measureText = options.measureText ?? measureDrawnText;
  const onFull = options.onFull ?? tellFull;

  return create<DesignStore>()((set, get) => {
    const history: UndoHistory = new UndoHistory({
      capacity: options.historyCapacity ?? HISTORY_CAPACITY,
      now: options.now ?? Date.now,
      replay: designReplay({
        shapes: () => get().shapes,
        reorder: (shapes) => set({ shapes }),
        replace: (changed) => set(replaceShapes(changed)),
        remove: removeShapes,
        reinsert,
        update: (updates) => get().updateShapes(updates, 'ignore'),
        flip: toggleField,
        refit: (ids) => publishFits(fittedTexts(get().shapes, ids)),
      }),
      onChange: () => set({ history: history.view() }),
    });

    /**
     * Publishes a change and enters `command` into the history in `mode`; the history is published with
     * the change when the command became or continued a step.
     */
    function commit(next: Partial<DesignState>, command: HistoryCommand, mode: RecordMode): void {
      set(history.record(command, mode) ? { ...next, history: history.view() } : next);
    }

    /** Replaces clipboard entries by the new records of the same shapes, so a paste copies current values. */
    function clipboardWith(changed: ReadonlyMap<string, Shape>): Shape[] {
      const { clipboard } = get();
      if (!clipboard.some((shape) => changed.has(shape.id))) return clipboard;
      return clipboard.map((shape) => changed.get(shape.id) ?? shape);
    }

    function replaceShapes(changed: ReadonlyMap<string, Shape>): Partial<DesignState> {
      return {
        shapes: withRecords(get().shapes, changed),
        clipboard: clipboardWith(changed),
      };
    }

    function freshId(taken: ReadonlySet<string>): string {
      let id = newId();
      while (taken.has(id)) id = newId();
      return id;
    }

    /** Copies of the sources with new ids, distinct names and the offset where the source is still present. */
    function copiesOf(sources: readonly Shape[], offset: number): Shape[] {
      const { shapes } = get();
      const present = new Set(shapes.map((shape) => shape.id));
      const named: Pick<Shape, 'name'>[] = [...shapes];
      const copies: Shape[] = [];
      for (const source of sources) {
        const shift = present.has(source.id) ? offset : 0;
        const copy: Shape = {
          ...deepCopy(source),
          id: freshId(present),
          name: nextShapeName(source.type, named),
          visible: true,
          x: source.x + shift,
          y: source.y + shift,
        };
        present.add(copy.id);
        named.push(copy);
        copies.push(copy);
      }
      return copies;
    }

    /** Whether `count` more shapes fit in the design; the user is told when they do not. */
    function roomFor(count: number): boolean {
      const shapes = get().shapes.length;
      if (shapes + count <= MAX_DESIGN_SHAPES) return true;
      console.warn(`The design has ${shapes} shapes; adding ${count} would take it past ${MAX_DESIGN_SHAPES}`);
      onFull(shapes);
      return false;
    }

    /** Puts new copies on top of the drawing, selected, as one add. */
    function addCopies(copies: Shape[], mode: RecordMode, also: Partial<DesignState> = {}): void {
      if (!roomFor(copies.length)) return;
      commit(
        { shapes: [...get().shapes, ...copies], selectedShapes: copies.map((copy) => copy.id), ...also },
        { command: 'add', data: copies.map((copy) => deepCopy(copy)) },
        mode,
      );
    }

    /** Puts recorded shapes back (undo of a delete at their places, redo of an add on top). */
    function reinsert(copies: readonly Shape[], places?: readonly number[]): void {
      if (copies.length === 0) return;
      const inserted = copies.map((copy) => deepCopy(copy));
      const { shapes } = get();
      const next = places ? insertAtPlaces(shapes, inserted, places) : [...shapes, ...inserted];
      set({
        shapes: next,
        selectedShapes: [inserted[inserted.length - 1].id],
        clipboard: clipboardWith(new Map(inserted.map((shape) => [shape.id, shape]))),
      });
    }

    function removeShapes(ids: readonly string[]): void {
      const gone = new Set(ids);
      const { shapes, selectedShapes } = get();
      set({
        shapes: shapes.filter((shape) => !gone.has(shape.id)),
        selectedShapes: selectedShapes.filter((id) => !gone.has(id)),
      });
    }

    /** Each listed shape once with the flag flipped (an id listed twice still flips once). */
    function flipped(ids: readonly string[], field: 'visible' | 'locked'): Map<string, Shape> {
      const listed = new Set(ids);
      const changed = new Map<string, Shape>();
      for (const shape of get().shapes) {
        if (listed.has(shape.id)) changed.set(shape.id, { ...shape, [field]: !shape[field] });
      }
      return changed;
    }

    function toggleField(ids: readonly string[], field: 'visible' | 'locked'): void {
      const changed = flipped(ids, field);
      if (changed.size > 0) set(replaceShapes(changed));
    }

    /**
     * Fits the boxes of the listed texts (all when none are listed) to their text, unrecorded. The fit is
     * derived, never recorded, so a state that undo, redo or loading gives back would otherwise keep the
     * box of the state it came from: a text drawn off its place or cut off.
     */
    function fittedTexts(shapes: readonly Shape[], ids?: ReadonlySet<string>): Map<string, Shape> {
      return new Map(textFits(shapes, measureText, ids).map(({ shape, change }) => [shape.id, applyFieldUpdate(shape, change)]));
    }

    let fitting = false;

    /** Publishes fitted text boxes as a fit, not as a change of the user's. */
    function publishFits(changed: ReadonlyMap<string, Shape>): void {
      if (changed.size === 0) return;
      fitting = true;
      try {
        set(replaceShapes(changed));
      } finally {
        fitting = false;
      }
    }

    function moveLayer(ids: readonly string[], direction: StepDirection, mode: RecordMode): void {
      const result = stepShapes(get().shapes, ids, direction, true);
      if (result.moved.length === 0) return;
      const command: HistoryCommand = { command: direction === 'up' ? 'layerUp' : 'layerDown', data: result.moved };
      commit({ shapes: result.shapes }, command, mode);
    }

    function toggle(ids: readonly string[], field: 'visible' | 'locked', mode: RecordMode): void {
      if (ids.length === 0) return;
      const command: HistoryCommand = {
        command: field === 'visible' ? 'toggleVisible' : 'toggleLocked',
        data: [...ids],
      };
      const changed = flipped(ids, field);
      commit(changed.size > 0 ? replaceShapes(changed) : {}, command, mode);
    }

    return {
      canvasSizePixels: { width: 0, height: 0 },
      canvasScale: 1,
      shapes: [],
      selectedShapes: [],
      clipboard: [],
      history: history.view(),

      setCanvasSizePixels: (size) => set({ canvasSizePixels: { width: size.width, height: size.height } }),

      setCanvasScale: (scale) => set({ canvasScale: scale }),

      loadDesign: (list) => {
        // The callers refuse such a design with an alert before anything changes; this keeps the editor
        // working should one reach the store all the same.
        if (Array.isArray(list) && list.length > MAX_DESIGN_SHAPES) {
          console.error(`loadDesign: Refusing ${list.length} shapes, more than the ${MAX_DESIGN_SHAPES} the editor works with`);
          return emptyLoadReport(list.length);
        }
        const { shapes: kept, report } = prepareLoadedShapes(list);
        const taken = new Set(kept.map((shape) => shape.id));
        const seen = new Set<string>();
        const shapes = kept.map((shape) => {
          if (!seen.has(shape.id)) {
            seen.add(shape.id);
            return shape;
          }
          const id = freshId(taken);
          taken.add(id);
          seen.add(id);
          console.warn('loadDesign: Shape has a duplicate id, giving it a new one:', shape.id, id);
          report.changes.push({ id, shape: shapeLabel(shape), change: 'id' });
          return { ...shape, id };
        });
        const fitted = fittedTexts(shapes);
        report.refitted = [...fitted.keys()];
        history.clear();
        set({ shapes: shapes.map((shape) => fitted.get(shape.id) ?? shape), selectedShapes: [], history: history.view() });
        return report;
      },

      addShape: (type, props = {}, mode = 'record') => {
        if (!roomFor(1)) return;
        const { shapes, canvasSizePixels } = get();
        const given = deepCopy(props);
        const taken = new Set(shapes.map((shape) => shape.id));
        // An id already in the design would make two shapes answer to one id; such a shape gets a new one.
        const id = typeof given.id === 'string' && given.id !== '' && !taken.has(given.id) ? given.id : freshId(taken);
        const shape = {
          ...getShapeDefaults(type),
          ...given,
          id,
          x: given.x !== undefined ? given.x : canvasSizePixels.width / 2,
          y: given.y !== undefined ? given.y : canvasSizePixels.height / 2,
          name: typeof given.name === 'string' && given.name.trim() !== '' ? given.name : nextShapeName(type, shapes),
        } as Shape;
        commit(
          { shapes: [...shapes, shape], selectedShapes: [shape.id] },
          { command: 'add', data: [deepCopy(shape)] },
          mode,
        );
      },

      updateShapes: (given, mode = 'record') => {
        const { shapes } = get();
        const live = withTextFits(
          given.filter((update) => shapeById(shapes, update.id) !== undefined),
          shapes,
          measureText,
        );
        if (live.length === 0) return;
        const changed = new Map<string, Shape>();
        for (const update of live) {
          const shape = changed.get(update.id) ?? shapeById(shapes, update.id)!;
          changed.set(update.id, applyFieldUpdate(shape, deepCopy(update.props)));
        }
        if (mode === 'ignore') {
          set(replaceShapes(changed));
          return;
        }
        const command: HistoryCommand = {
          command: 'update',
          data: live.map((update) => {
            const shape = shapeById(shapes, update.id) as unknown as Record<string, unknown>;
            const original: Record<string, unknown> = {};
            for (const field of Object.keys(update.props)) original[field] = deepCopy(shape[field]);
            return { id: update.id, original, update: deepCopy({ ...update.props }) };
          }),
        };
        commit(replaceShapes(changed), command, mode);
      },

      deleteShapes: (ids, mode = 'record') => {
        const gone = new Set(ids);
        const { shapes, selectedShapes } = get();
        const removed: Shape[] = [];
        const indices: number[] = [];
        shapes.forEach((shape, index) => {
          if (gone.has(shape.id)) {
            removed.push(shape);
            indices.push(index);
          }
        });
        const selection = selectedShapes.filter((id) => !gone.has(id));
        if (removed.length === 0 && selection.length === selectedShapes.length) return;
        commit(
          { shapes: shapes.filter((shape) => !gone.has(shape.id)), selectedShapes: selection },
          { command: 'delete', data: removed.map((s) => deepCopy(s)), indices },
          mode,
        );
      },

      selectShape: (id, additive = false) => {
        const { selectedShapes } = get();
        if (!selectedShapes.includes(id)) set({ selectedShapes: additive ? [...selectedShapes, id] : [id] });
        else if (additive) set({ selectedShapes: selectedShapes.filter((selected) => selected !== id) });
      },

      selectAllShapes: () => set({ selectedShapes: get().shapes.map((shape) => shape.id) }),

      clearSelection: () => {
        if (get().selectedShapes.length > 0) set({ selectedShapes: [] });
      },

      copyShapes: () => {
        const { shapes, selectedShapes } = get();
        const selected = new Set(selectedShapes);
        set({ clipboard: shapes.filter((shape) => selected.has(shape.id)) });
      },

      pasteShapes: (mode = 'record') => {
        const { clipboard } = get();
        if (clipboard.length === 0) return;
        const copies = copiesOf(clipboard, PASTE_OFFSET);
        addCopies(copies, mode, { clipboard: copies });
      },

      duplicateShapes: (ids, mode = 'record') => {
        const listed = new Set(ids);
        const { shapes } = get();
        const sources = shapes.filter((shape) => listed.has(shape.id));
        if (sources.length === 0) return;
        addCopies(copiesOf(sources, DUPLICATE_OFFSET), mode);
      },

      moveShapesUpLayer: (ids, mode = 'record') => moveLayer(ids, 'up', mode),

      moveShapesDownLayer: (ids, mode = 'record') => moveLayer(ids, 'down', mode),

      moveShapesToLayer: (ids, index, mode = 'record') => {
        const { shapes } = get();
        if (!Number.isInteger(index) || index < 0 || index > shapes.length - 1 || ids.length === 0) return;
        const command: HistoryCommand = {
          command: 'layerTo',
          data: ids.map((id) => ({ id, from: shapes.findIndex((shape) => shape.id === id), to: index })),
        };
        commit({ shapes: moveShapesTo(shapes, ids, index) }, command, mode);
      },

      toggleShapesVisibility: (ids, mode = 'record') => toggle(ids, 'visible', mode),

      toggleShapesLocked: (ids, mode = 'record') => toggle(ids, 'locked', mode),

      applyTextFits: (updates) => {
        const { shapes } = get();
        const changed = new Map<string, Shape>();
        for (const update of updates) {
          const shape = changed.get(update.id) ?? shapeById(shapes, update.id);
          if (shape?.type === 'text') changed.set(update.id, applyFieldUpdate(shape, deepCopy(update.props)));
        }
        publishFits(changed);
      },

      isFittingTexts: () => fitting,
    };
  });
}

/** The fields of a text that change the size its text needs. */
const TEXT_MEASURE_FIELDS: readonly string[] = ['text', 'fontSize', 'fontFamily', 'bold', 'italic', 'letterSpacing', 'lineHeight', 'textTransform', 'wrap'];

/**
 * The updates with each text's box fitted to its text where the update changes what the text needs and
 * sets no box of its own: in the same change, and so in the same undo step. However an edit of a field
 * ends (a pause, a click away that clears the selection, Tab, Enter, a shortcut, the panel going away),
 * the box holds the text, and undo gives back the text with the box it was drawn in. The box fields go
 * with every such write the text can be measured for, fitted or not, so that the writes of one field
 * merge into one step. A text whose font has not arrived is left to the canvas's fit.
 */
function withTextFits(updates: readonly ShapeUpdate[], shapes: readonly Shape[], measure: TextMeasurer): ShapeUpdate[] {
  const changed = new Map<string, Shape>();
  return updates.map((update) => {
    const before = changed.get(update.id) ?? shapeById(shapes, update.id)!;
    const after = applyFieldUpdate(before, deepCopy(update.props));
    changed.set(update.id, after);
    const fields = Object.keys(update.props);
    const fits = after.type === 'text' && !('width' in update.props) && !('height' in update.props) && fields.some((field) => TEXT_MEASURE_FIELDS.includes(field));
    if (!fits) return update;
    const measured = measure(after);
    if (!measured) return update;
    const box = fitTextBox(after, measured) ?? { width: after.width, height: after.height, x: after.x, y: after.y };
    changed.set(update.id, applyFieldUpdate(after, box));
    return { id: update.id, props: { ...update.props, ...box } };
  });
}

/** The page's one document store. */
export const useDesignStore = createDesignStore();

export type DesignStoreApi = ReturnType<typeof createDesignStore>;
