// The layer list: one row per shape, top-most first, to select, rename, show or hide, lock, delete and
// restack shapes. Every change is recorded in the undo history.

import { memo, useLayoutEffect, useMemo, useRef, useState, type MouseEvent, type RefObject } from 'react';
import { Eye, EyeOff, GripVertical, Layers, Lock, LockOpen, Trash2 } from 'lucide-react';
import { useUiStore } from '../uiStore';
import { showConfirm } from '../../kit/alerts';
import { joinClassNames } from '../../kit/classNames';
import { Input } from '../../kit/Input';
import { FieldBackground } from './importantBackground';
import { useDesignStore } from '../designStore';
import type { Shape } from '../shapes/types';

export interface LayersPanelProps {
  /** The whole design, bottom first. */
  shapes: readonly Shape[];
  selectedShapes: readonly string[];
}

export function deleteLayerText(name: string): string {
  return `Are you sure you want to delete "${name}"? Undo (Ctrl+Z) brings it back.`;
}

/** The name a rename stores for the typed text: the text trimmed, or the name from before the edit when blank. */
export function renamedTo(typed: string, before: string): string {
  const name = typed.trim();
  return name === '' ? before : name;
}

/**
 * A layer's name field. While it has the focus it shows what is typed, as any text field does; every edit
 * stores the trimmed text, and a blank text stores the name from before the edit, which the field shows
 * again when the edit ends (Enter or leaving it).
 */
function LayerNameField({ shape, selected, onRename }: { shape: Shape; selected: boolean; onRename: (name: string) => void }) {
  const [editing, setEditing] = useState<{ before: string; text: string } | null>(null);
  return (
    <Input
      aria-label="Layer name"
      className={joinClassNames('h-7 min-w-0 flex-1 px-2 text-sm', selected && '!border-blue-400')}
      value={editing ? editing.text : shape.name}
      onFocus={() => setEditing({ before: shape.name, text: shape.name })}
      onBlur={() => setEditing(null)}
      onKeyDown={(event) => {
        if (event.key === 'Enter') event.currentTarget.blur();
      }}
      onChange={(event) => {
        const text = event.target.value;
        const before = editing?.before ?? shape.name;
        setEditing({ before, text });
        const name = renamedTo(text, before);
        if (name !== shape.name) onRename(name);
      }}
    />
  );
}

/** Keeps a button's click from selecting its row. */
const own = (action: () => void) => (event: MouseEvent) => {
  event.stopPropagation();
  action();
};

const iconButton = 'flex shrink-0 items-center justify-center rounded p-1 hover:bg-gray-200';

const store = () => useDesignStore.getState();

function selectFromList(id: string): void {
  useUiStore.getState().setSelectionSource('layers');
  store().selectShape(id);
}

const rename = (id: string, name: string) => store().updateShapes([{ id, props: { name } }]);

async function remove(shape: Shape): Promise<void> {
  if (await showConfirm('Delete Layer', deleteLayerText(shape.name))) store().deleteShapes([shape.id]);
}

interface RowDrag {
  from: number | null;
  over: number | null;
  /** The rows as the list last showed them, top-most first. */
  rows: readonly Shape[];
}

/**
 * One row of the list. Drawn again only when its own record, place or selection changes: with every row
 * drawn again for each edit of any shape, an edit in a design of 1,000 shapes went over 1,000 rows.
 */
const LayerRow = memo(function LayerRow({ shape, row, selected, drag }: { shape: Shape; row: number; selected: boolean; drag: RefObject<RowDrag> }) {
  const visible = shape.visible !== false;
  return (
    <div
      draggable
      data-layer-row={shape.id}
      className={joinClassNames('flex cursor-grab items-center gap-3 rounded p-2', selected ? 'bg-blue-100' : 'hover:bg-gray-100')}
      onClick={() => selectFromList(shape.id)}
      onDragStart={(event) => {
        if (store().selectedShapes.includes(shape.id)) store().clearSelection();
        selectFromList(shape.id);
        drag.current.from = row;
        drag.current.over = null;
        if (event.dataTransfer) {
          event.dataTransfer.effectAllowed = 'move';
          event.dataTransfer.setData('text/plain', shape.id);
        }
      }}
      onDragOver={(event) => {
        event.preventDefault();
        drag.current.over = row;
      }}
      onDrop={(event) => event.preventDefault()}
      onDragEnd={() => {
        const { from, over, rows } = drag.current;
        drag.current.from = drag.current.over = null;
        if (from === null || over === null || from === over) return;
        const moved = rows[from];
        if (moved) store().moveShapesToLayer([moved.id], rows.length - 1 - over);
      }}
    >
      <GripVertical size={18} className="shrink-0 text-gray-300" aria-hidden="true" />
      <button type="button" title={visible ? 'Hide' : 'Show'} className={iconButton} onClick={own(() => store().toggleShapesVisibility([shape.id]))}>
        {visible ? <Eye size={16} aria-hidden="true" /> : <EyeOff size={16} aria-hidden="true" />}
      </button>
      <FieldBackground color={selected ? '#eff6ff' : null}>
        <LayerNameField shape={shape} selected={selected} onRename={(name) => rename(shape.id, name)} />
      </FieldBackground>
      <button
        type="button"
        title={shape.locked ? 'Unlock' : 'Lock'}
        className={iconButton}
        onClick={own(() => store().updateShapes([{ id: shape.id, props: { locked: !shape.locked } }]))}
      >
        {shape.locked ? <Lock size={16} aria-hidden="true" /> : <LockOpen size={16} aria-hidden="true" />}
      </button>
      <button type="button" title="Delete" className={joinClassNames(iconButton, 'text-red-500')} onClick={own(() => void remove(shape))}>
        <Trash2 size={14} aria-hidden="true" />
      </button>
    </div>
  );
});

export function LayersPanel({ shapes, selectedShapes }: LayersPanelProps) {
  const rows = useMemo(() => [...shapes].reverse(), [shapes]);
  const drag = useRef<RowDrag>({ from: null, over: null, rows });
  useLayoutEffect(() => {
    drag.current.rows = rows;
  }, [rows]);
  const selected = useMemo(() => new Set(selectedShapes), [selectedShapes]);

  if (shapes.length === 0) {
    return (
      <div className="flex flex-col items-center justify-center gap-2 py-12 text-center text-gray-500" data-testid="layers-empty">
        <Layers size={36} className="text-gray-300" aria-hidden="true" />
        <div className="font-medium text-gray-700">No Layers</div>
        <div className="text-sm">Add shapes from the left toolbar to start creating.</div>
      </div>
    );
  }

  return (
    <div className="flex flex-col" data-testid="layers-panel">
      <div className="flex flex-col gap-1">
        {rows.map((shape, row) => (
          <LayerRow key={shape.id} shape={shape} row={row} selected={selected.has(shape.id)} drag={drag} />
        ))}
      </div>
      <p className="mt-3 border-t border-gray-200 pt-3 text-xs text-gray-400">Tip: drag and drop layers to reorder them.</p>
    </div>
  );
}
