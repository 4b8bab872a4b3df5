// Keeping floating panels (drop-down lists, the context menu) inside the window, so that every entry in
// them can be reached however close to an edge they were opened.

/** Space kept free between a floating panel and the window's edge. */
export const WINDOW_EDGE_PX = 8;

export interface ListPlacement {
  side: 'bottom' | 'top';
  /** Window pixels from the top of the window to the list's top edge (side "bottom"). */
  top?: number;
  /** Window pixels from the bottom of the window to the list's bottom edge (side "top"). */
  bottom?: number;
  maxHeight: number;
}

/**
 * Where a list opened beside a button goes: on the asked side when its content fits there (or that side
 * has the more room), else on the other side; never taller than the room on its side, so that it
 * scrolls instead of running off the window.
 */
export function placeListBesideButton(
  button: { top: number; bottom: number },
  contentHeight: number,
  windowHeight: number,
  asked: 'bottom' | 'top',
  gap: number,
  tallest: number,
): ListPlacement {
  const room = {
    bottom: Math.max(0, windowHeight - button.bottom - gap - WINDOW_EDGE_PX),
    top: Math.max(0, button.top - gap - WINDOW_EDGE_PX),
  };
  const other = asked === 'bottom' ? 'top' : 'bottom';
  const wanted = Math.min(tallest, contentHeight);
  const side = wanted <= room[asked] || room[asked] >= room[other] ? asked : other;
  const maxHeight = Math.min(tallest, room[side]);
  return side === 'bottom'
    ? { side, top: button.bottom + gap, maxHeight }
    : { side, bottom: windowHeight - button.top + gap, maxHeight };
}

/**
 * How far a panel must move to lie inside the window: left or up when it sticks out on the right or at the
 * bottom, right or down when it sticks out on the other side (which wins for a panel larger than the window).
 */
export function shiftIntoWindow(
  box: { left: number; top: number; width: number; height: number },
  windowWidth: number,
  windowHeight: number,
): { dx: number; dy: number } {
  const axis = (start: number, size: number, span: number) => {
    const latest = span - WINDOW_EDGE_PX - size;
    // Never moved towards an edge: one already closer than the margin stays where it is.
    const earliest = start >= 0 ? Math.min(start, WINDOW_EDGE_PX) : WINDOW_EDGE_PX;
    return Math.max(Math.min(start, latest), earliest) - start;
  };
  return { dx: axis(box.left, box.width, windowWidth), dy: axis(box.top, box.height, windowHeight) };
}
