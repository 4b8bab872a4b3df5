// The menu of common commands for the selection, or "Select All" with nothing selected. It opens at the
// pointer (right click on the canvas, or the context button) and lies in the workspace area; opened near
// the window's edge it is moved back inside, so that every item can be reached.

import type { ReactNode, RefObject } from 'react';
import { useLayoutEffect, useRef, useState } from 'react';
import { useDesignStore } from '../../designer/designStore';
import { getShapeTypeName } from '../../designer/shapes/model';
import type { Shape } from '../../designer/shapes/types';
import { shiftIntoWindow } from '../../kit/windowFit';
import { useUiStore } from '../../designer/uiStore';
import { pageAction, selectedInZOrder, type PageActionId } from '../actions/pageActions';
import { useOutsidePress } from './useOutsidePress';

export interface ContextMenuProps {
  /** Pixels added to the stored (window) position to place the menu in the workspace area. */
  offsetX: number;
  offsetY: number;
  /** Told the id of the action of the chosen item. */
  onAction: (action: PageActionId) => void;
}

export interface MenuItem {
  action: PageActionId;
  label: string;
  icon: ReactNode;
  /** A divider line above the item. */
  dividerAbove?: boolean;
}

/** A place of the menu: the action it offers, shown as the actions table names it. */
interface MenuPlace {
  action: PageActionId;
  dividerAbove?: boolean;
}

const BACKGROUND_MENU: readonly MenuPlace[] = [{ action: 'selectAll' }];

const SELECTION_MENU: readonly MenuPlace[] = [
  { action: 'duplicate' },
  { action: 'delete' },
  { action: 'lock' },
  { action: 'bringForward', dividerAbove: true },
  { action: 'sendBackward' },
  { action: 'bringToFront' },
  { action: 'sendToBack' },
];

/** "Background" with nothing selected, else the common type's name (plural for several) or Object(s). */
export function contextMenuHeader(selected: readonly Pick<Shape, 'type'>[]): string {
  if (selected.length === 0) return 'Background';
  const types = new Set(selected.map((shape) => shape.type));
  const type = types.size === 1 ? selected[0].type : undefined;
  return getShapeTypeName(type, selected.length > 1);
}

/** The items for a selection, in order: the selection's commands, or "Select All" with nothing selected. */
export function contextMenuItems(selected: readonly Pick<Shape, 'locked'>[]): MenuItem[] {
  return (selected.length === 0 ? BACKGROUND_MENU : SELECTION_MENU).map(({ action, dividerAbove }) => {
    const named = pageAction(action).label?.(selected);
    if (!named) throw new Error(`The action "${action}" has no menu label`);
    const Icon = named.icon;
    return { action, label: named.text, icon: <Icon size={16} aria-hidden="true" />, dividerAbove };
  });
}

/**
 * The shift that keeps the menu inside the window, measured after every drawing: the menu's size follows
 * the selection (Escape while it is open leaves "Select All" alone), and its place follows the pointer.
 */
function useShiftIntoWindow(ref: RefObject<HTMLDivElement | null>): { dx: number; dy: number } {
  const [shift, setShift] = useState({ dx: 0, dy: 0 });
  // eslint-disable-next-line react-hooks/exhaustive-deps -- measured after every drawing; the shift is set only when it changes
  useLayoutEffect(() => {
    const menu = ref.current;
    if (!menu) return;
    const rect = menu.getBoundingClientRect();
    const unshifted = { left: rect.left - shift.dx, top: rect.top - shift.dy, width: rect.width, height: rect.height };
    const next = shiftIntoWindow(unshifted, window.innerWidth, window.innerHeight);
    if (next.dx !== shift.dx || next.dy !== shift.dy) setShift(next);
  });
  return shift;
}

const NO_SHAPES: Shape[] = [];

export function ContextMenu({ offsetX, offsetY, onAction }: ContextMenuProps) {
  const visible = useUiStore((s) => s.isContextMenuVisible);
  // A closed menu does not follow the design (a drag changes it every frame).
  const shapes = useDesignStore((s) => (visible ? s.shapes : NO_SHAPES));
  const selectedShapes = useDesignStore((s) => s.selectedShapes);
  const position = useUiStore((s) => s.contextMenuPosition);
  const closeContextMenu = useUiStore((s) => s.closeContextMenu);
  const ref = useRef<HTMLDivElement>(null);
  useOutsidePress(ref, visible, closeContextMenu, ['mousedown', 'wheel']);
  const shift = useShiftIntoWindow(ref);

  if (!visible) return null;
  const selected = selectedInZOrder({ shapes, selectedShapes });
  return (
    <div
      ref={ref}
      role="menu"
      data-context-menu=""
      className="absolute z-50 min-w-[160px] overflow-hidden rounded-md border border-[#e5e7eb] bg-white shadow-xl"
      style={{ left: position.x + offsetX + shift.dx, top: position.y + offsetY + shift.dy }}
      onContextMenu={(event) => event.preventDefault()}
    >
      <div className="border-b border-[#e5e7eb] px-3 py-2 text-sm font-medium text-[#6b7280]" data-context-menu-header="">
        {contextMenuHeader(selected)}
      </div>
      <div className="flex flex-col py-1">
        {contextMenuItems(selected).map((item) => (
          <div key={item.action}>
            {item.dividerAbove && <div className="my-1 h-px bg-[#e5e7eb]" role="separator" />}
            <button
              type="button"
              role="menuitem"
              data-action={item.action}
              className="flex w-full items-center gap-3 px-4 py-1.5 text-left text-sm hover:bg-[#f3f4f6]"
              onClick={() => {
                onAction(item.action);
                closeContextMenu();
              }}
            >
              <span className="text-[#4b5563]">{item.icon}</span>
              {item.label}
            </button>
          </div>
        ))}
      </div>
    </div>
  );
}
