// The small round button that follows the selection box on the canvas and opens the context menu.

import { useRef } from 'react';
import { EllipsisVertical } from 'lucide-react';
import { useDesignStore } from '../../designer/designStore';
import { useUiStore } from '../../designer/uiStore';
import { useOutsidePress } from './useOutsidePress';

export function ContextButton() {
  const visible = useUiStore((s) => s.isContextButtonVisible);
  const position = useUiStore((s) => s.contextButtonPosition);
  const hideContextButton = useUiStore((s) => s.hideContextButton);
  const openContextMenu = useUiStore((s) => s.openContextMenu);
  const hasSelection = useDesignStore((s) => s.selectedShapes.length > 0);
  const ref = useRef<HTMLButtonElement>(null);
  const shown = visible && hasSelection;
  useOutsidePress(ref, shown, hideContextButton);

  if (!shown) return null;
  return (
    <button
      ref={ref}
      type="button"
      aria-label="More actions"
      data-context-button=""
      className="absolute z-10 flex h-8 w-8 cursor-pointer items-center justify-center rounded-full border border-[#0096ff] bg-white text-[#0096ff] shadow-xl"
      style={{ left: position.x, top: position.y }}
      onClick={(event) => {
        event.stopPropagation();
        openContextMenu({ x: event.clientX, y: event.clientY });
        hideContextButton();
      }}
    >
      <EllipsisVertical size={16} aria-hidden="true" />
    </button>
  );
}
