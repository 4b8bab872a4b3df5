// The page's half of the program's one table of actions. The shortcut table (designer/shortcuts) gives
// every action its id, its keys and the native menu item that carries it; this table gives each action of
// the page what it does, when it can act, and, for the actions a menu of the page offers, the words and the
// picture it shows them with. The editor's keys, the native Edit menu's items, the context menu and the
// title bar's undo and redo all run an action by its id through `runPageAction`, so that none of them
// does an action in a way of its own.

import type { LucideIcon } from 'lucide-react';
import { ArrowDownToDot, ArrowDownToLine, ArrowUpFromDot, ArrowUpToLine, Copy, Lock, LockOpen, SquareCheck, Trash2 } from 'lucide-react';
import { useDesignStore, type DesignStore } from '../../designer/designStore';
import type { Shape } from '../../designer/shapes/types';
import { useUiStore, type UiStore } from '../../designer/uiStore';
import type { SaveService } from '../../library/saveService';

interface StoreApi<T> {
  getState(): T;
}

/** What the actions act on. */
export interface ActionStores {
  design: StoreApi<DesignStore>;
  ui: StoreApi<UiStore>;
  /** The save flow Save asks; without one, Save does nothing. */
  saveFlow?: Pick<SaveService, 'save'>;
}

const defaultStores: ActionStores = { design: useDesignStore, ui: useUiStore };

/** How a menu shows an action. */
export interface ActionLabel {
  text: string;
  icon: LucideIcon;
}

export interface PageAction {
  /** Does the action; `faster` when its faster modifier is held. */
  run(stores: ActionStores, faster: boolean): void;
  /** Whether the action can act on the design as it is; it is not run when it cannot. Always, when not given. */
  enabled?(design: DesignStore): boolean;
  /** How a menu shows the action for the selected shapes. */
  label?(selected: readonly Pick<Shape, 'locked'>[]): ActionLabel;
}

/** Arrow steps in canvas pixels. */
export const ARROW_STEP = 1;
export const ARROW_STEP_SHIFT = 10;

/** The selected shapes in drawing order, bottom first. */
export function selectedInZOrder(state: Pick<DesignStore, 'shapes' | 'selectedShapes'>): Shape[] {
  const selected = new Set(state.selectedShapes);
  return state.shapes.filter((shape) => selected.has(shape.id));
}

/** Selected ids from the lowest to the highest place in the drawing order. */
function selectedBottomUp(state: Pick<DesignStore, 'shapes' | 'selectedShapes'>): string[] {
  return selectedInZOrder(state).map((shape) => shape.id);
}

/** Selected ids from the highest to the lowest place in the drawing order. */
function selectedTopDown(state: Pick<DesignStore, 'shapes' | 'selectedShapes'>): string[] {
  return selectedBottomUp(state).reverse();
}

const hasSelection = (design: DesignStore) => design.selectedShapes.length > 0;

/** Locks the selection, or unlocks it when every selected shape is locked already. */
function toggleSelectionLock(state: DesignStore): void {
  const selected = selectedInZOrder(state);
  const allLocked = selected.length > 0 && selected.every((shape) => shape.locked);
  state.toggleShapesLocked(allLocked ? state.selectedShapes : selected.filter((shape) => !shape.locked).map((shape) => shape.id));
}

const move =
  (axis: 'x' | 'y', sign: 1 | -1): PageAction['run'] =>
  ({ design }, faster) => {
    const state = design.getState();
    const delta = sign * (faster ? ARROW_STEP_SHIFT : ARROW_STEP);
    state.updateShapes(selectedInZOrder(state).map((shape) => ({ id: shape.id, props: { [axis]: shape[axis] + delta } })));
  };

const named = (text: string, icon: LucideIcon) => () => ({ text, icon });

/**
 * Every action of the shortcut table that the page does: all but the native menu's own. Each move of the
 * drawing order goes in the order in which no selected shape overtakes another, so the selection keeps
 * its own order among itself.
 */
const PAGE_ACTIONS = {
  delete: {
    run: ({ design }) => design.getState().deleteShapes(design.getState().selectedShapes),
    enabled: hasSelection,
    label: named('Delete', Trash2),
  },
  duplicate: {
    run: ({ design }) => design.getState().duplicateShapes(design.getState().selectedShapes),
    enabled: hasSelection,
    label: named('Duplicate', Copy),
  },
  lock: {
    run: ({ design }) => toggleSelectionLock(design.getState()),
    enabled: hasSelection,
    label: (selected) => (selected.every((shape) => shape.locked) ? { text: 'Unlock', icon: LockOpen } : { text: 'Lock', icon: Lock }),
  },
  selectAll: {
    run: ({ design }) => design.getState().selectAllShapes(),
    label: named('Select All', SquareCheck),
  },
  clearSelection: { run: ({ design }) => design.getState().clearSelection() },
  undo: {
    run: ({ design }) => design.getState().history.undo(),
    enabled: (design) => design.history.canUndo(),
  },
  redo: {
    run: ({ design }) => design.getState().history.redo(),
    enabled: (design) => design.history.canRedo(),
  },
  cut: {
    run: ({ design }) => {
      const state = design.getState();
      state.copyShapes();
      design.getState().deleteShapes(state.selectedShapes);
    },
  },
  copy: { run: ({ design }) => design.getState().copyShapes() },
  paste: { run: ({ design }) => design.getState().pasteShapes() },
  bringToFront: {
    run: ({ design }) => {
      const state = design.getState();
      state.moveShapesToLayer(selectedBottomUp(state), state.shapes.length - 1);
    },
    enabled: hasSelection,
    label: named('Move to Front', ArrowUpToLine),
  },
  bringForward: {
    run: ({ design }) => design.getState().moveShapesUpLayer(selectedTopDown(design.getState())),
    enabled: hasSelection,
    label: named('Move Forward', ArrowUpFromDot),
  },
  sendToBack: {
    run: ({ design }) => design.getState().moveShapesToLayer(selectedTopDown(design.getState()), 0),
    enabled: hasSelection,
    label: named('Move to Back', ArrowDownToLine),
  },
  sendBackward: {
    run: ({ design }) => design.getState().moveShapesDownLayer(selectedBottomUp(design.getState())),
    enabled: hasSelection,
    label: named('Move Backward', ArrowDownToDot),
  },
  moveLeft: { run: move('x', -1) },
  moveUp: { run: move('y', -1) },
  moveRight: { run: move('x', 1) },
  moveDown: { run: move('y', 1) },
  openGuide: { run: ({ ui }) => ui.getState().openShortcutsHelp() },
  // Its answer is not waited for: a failure shows its own alert.
  save: { run: ({ saveFlow }) => void saveFlow?.save().catch(() => undefined) },
} satisfies Record<string, PageAction>;

export type PageActionId = keyof typeof PAGE_ACTIONS;

const actions: Readonly<Record<string, PageAction>> = PAGE_ACTIONS;

/** The actions of the shortcut table that the page does. */
export const PAGE_ACTION_IDS: readonly string[] = Object.keys(PAGE_ACTIONS);

/** The action of that id; a page action the table lacks is a fault of the program. */
export function pageAction(id: string): PageAction {
  const action = actions[id];
  if (!action) throw new Error(`The page does not do the action "${id}"`);
  return action;
}

/** Whether the action of that id can act on the design as it is. */
export function canRunPageAction(id: string, design: DesignStore): boolean {
  return pageAction(id).enabled?.(design) ?? true;
}

/** Does one action on the current design, as its key or a menu item does; nothing when it cannot act. */
export function runPageAction(id: string, stores: ActionStores = defaultStores, faster = false): void {
  if (canRunPageAction(id, stores.design.getState())) pageAction(id).run(stores, faster);
}
