import type Konva from 'konva';
import { useCallback, useEffect, useRef, useState } from 'react';
import { Group, Line, Rect, Text } from 'react-konva';
import { canvasFont, useCanvasFont } from '../../drawing/canvasFonts';
import { topNodeProps, type ShapeRendererProps } from '../contract';
import type { RecordMode } from '../../history';
import type { Shape, ShapeChanges } from '../types';
import { openCellEditor, type EditedTable } from './cellEditor';
import { commitCellText } from './cellText';
import { finishTableResize, startTableResize, tableResizeChanges, windowPointInTable } from './columnResize';
import {
  cellOrigin,
  cellStyle,
  cellTextBox,
  drawnGridLines,
  resizeHandles,
  steppedCell,
  tableLayout,
  type CellStyle,
  type ResizeHandle,
} from './tableLayout';

interface CellPlace {
  row: number;
  col: number;
}

interface CellTextProps {
  box: { x: number; y: number; width: number; height: number };
  style: CellStyle;
  onEdit: () => void;
}

/** One cell's word-wrapped text; lines that do not fit are dropped and the last shown ends in "…". */
function CellText({ box, style, onEdit }: CellTextProps) {
  const ref = useRef<Konva.Text>(null);
  useCanvasFont(ref, canvasFont(style.fontStyle, style.fontSize, style.fontFamily));
  return (
    <Text
      ref={ref}
      x={box.x}
      y={box.y}
      width={box.width}
      height={box.height}
      text={style.shownText}
      fontFamily={style.fontFamily}
      fontSize={style.fontSize}
      fontStyle={style.fontStyle}
      textDecoration={style.underline ? 'underline' : ''}
      align={style.horizontalAlign}
      verticalAlign={style.verticalAlign}
      wrap="word"
      ellipsis
      fill={style.color}
      onDblClick={onEdit}
      onDblTap={onEdit}
    />
  );
}

/** The cursor of the canvas area. */
function setCursor(node: Konva.Node | null | undefined, cursor: string): void {
  const container = node?.getStage()?.container();
  if (container) container.style.cursor = cursor;
}

/** A press and drag on a handle resizes; the handle itself never moves, and its drag reaches no one else. */
function keepInPlace(this: Konva.Node) {
  return this.absolutePosition();
}

/** Where a pointer event lies along the table's own axis for the track type, canvas pixels; null without a point. */
function pointerAlongTable(event: MouseEvent | TouchEvent, type: 'col' | 'row', table: Konva.Node): number | null {
  const point = 'touches' in event ? (event.touches[0] ?? event.changedTouches[0]) : event;
  const container = table.getStage()?.container();
  if (!point || !container) return null;
  const inverse = table.getAbsoluteTransform().copy().invert().getMatrix();
  const local = windowPointInTable({ x: point.clientX, y: point.clientY }, container.getBoundingClientRect(), inverse);
  return type === 'col' ? local.x : local.y;
}

/** What a table does to the page's stores while a cell is edited or a track resized. */
export interface TableStores {
  /** The table as the design store holds it now, laid over its defaults. */
  current(id: string): Shape | undefined;
  /** Writes changes of shapes' fields to the design. */
  updateShapes(updates: readonly { id: string; props: ShapeChanges }[], mode?: RecordMode): void;
  /** A cell's editor opened: the cell is the selected and the edited one. */
  cellEditorOpened(cell: { tableId: string; row: number; col: number }): void;
  /** The cell's editor closed with its text kept. */
  cellEditorClosed(): void;
}

export interface TableShapeProps extends ShapeRendererProps<'table'> {
  stores: TableStores;
}

export function TableShape({ shapeProps: s, isBackground, stores }: TableShapeProps) {
  const groupRef = useRef<Konva.Group>(null);
  const [editing, setEditing] = useState<CellPlace | null>(null);
  const layout = tableLayout(s);
  const lines = drawnGridLines(layout);
  const id = s.id;

  const editTableCell = useCallback(
    function edit(row: number, col: number) {
      const table = stores.current(id);
      const stage = groupRef.current?.getStage();
      if (!table || !stage) return;
      openCellEditor(stage, table as EditedTable, row, col, {
        opened: () => {
          setEditing({ row, col });
          stores.cellEditorOpened({ tableId: id, row, col });
        },
        committed: (text) => {
          const now = stores.current(id);
          if (now) commitCellText(stores, now, row, col, text);
          setEditing(null);
          stores.cellEditorClosed();
        },
        amended: (text) => {
          const now = stores.current(id);
          if (now) commitCellText(stores, now, row, col, text);
        },
        moved: (step) => {
          const now = stores.current(id);
          const next = now && steppedCell(tableLayout(now), row, col, step);
          if (next) edit(next.row, next.col);
        },
      });
    },
    [id, stores],
  );

  // The resize follows the pointer anywhere in the window, unrecorded, and records one step at the release.
  // The listeners are installed by the press itself, so that a release right after it is never missed.
  const endResize = useRef<(() => void) | null>(null);
  useEffect(() => () => endResize.current?.(), []);

  const startResize = (handle: ResizeHandle, event: Konva.KonvaEventObject<MouseEvent | TouchEvent>) => {
    const node = groupRef.current;
    const start = node && pointerAlongTable(event.evt, handle.type, node);
    const table = stores.current(id);
    if (!node || start === null || !table) return;
    endResize.current?.();
    const drag = startTableResize(table, handle.type, handle.index, start);
    let last: ShapeChanges | null = null;
    // Measured in the table's frame, which a resize leaves where it is (its size does not change).
    const along = (pointer: MouseEvent | TouchEvent) => pointerAlongTable(pointer, drag.type, node);
    const onMove = (move: MouseEvent | TouchEvent) => {
      const at = along(move);
      if (at === null) return;
      last = tableResizeChanges(drag, at);
      stores.updateShapes([{ id, props: last }], 'ignore');
    };
    const onUp = (up: MouseEvent | TouchEvent) => {
      const at = along(up);
      stop();
      finishTableResize(stores, id, drag, at === null ? last : tableResizeChanges(drag, at));
      setCursor(groupRef.current, 'default');
    };
    const stop = () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('touchmove', onMove);
      window.removeEventListener('mouseup', onUp);
      window.removeEventListener('touchend', onUp);
      endResize.current = null;
    };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('touchmove', onMove);
    window.addEventListener('mouseup', onUp);
    window.addEventListener('touchend', onUp);
    endResize.current = stop;
  };

  const stopDragEvent = (event: Konva.KonvaEventObject<DragEvent>) => {
    event.cancelBubble = true;
  };

  const { opacity: _opacity, rotation: _rotation, ...top } = topNodeProps(s, isBackground);
  const cells: CellPlace[] = [];
  for (let row = 0; row < layout.rows; row++) for (let col = 0; col < layout.cols; col++) cells.push({ row, col });

  return (
    <Group
      ref={groupRef}
      {...top}
      rotation={layout.rotation}
      opacity={layout.opacity}
      offsetX={layout.width / 2}
      offsetY={layout.height / 2}
    >
      {cells.map(({ row, col }) => {
        const origin = cellOrigin(layout, row, col);
        return (
          <Rect
            key={`bg-${row}-${col}`}
            x={origin.x}
            y={origin.y}
            width={layout.colWidths[col]}
            height={layout.rowHeights[row]}
            fill={layout.background}
            listening={false}
          />
        );
      })}
      {lines.horizontal.map((y, i) => (
        <Line key={`h-${i}`} points={[0, y, layout.width, y]} stroke={layout.gridColor} strokeWidth={layout.gridWidth} listening={false} />
      ))}
      {lines.vertical.map((x, j) => (
        <Line key={`v-${j}`} points={[x, 0, x, layout.height]} stroke={layout.gridColor} strokeWidth={layout.gridWidth} listening={false} />
      ))}
      {cells.map(({ row, col }) =>
        editing && editing.row === row && editing.col === col ? null : (
          <CellText
            key={`t-${row}-${col}`}
            box={cellTextBox(layout, row, col)}
            style={cellStyle(s, row, col)}
            onEdit={() => editTableCell(row, col)}
          />
        ),
      )}
      {resizeHandles(layout).map((handle) => (
        <Rect
          key={`${handle.type}-${handle.index}`}
          x={handle.x}
          y={handle.y}
          width={handle.width}
          height={handle.height}
          fill="transparent"
          draggable
          dragBoundFunc={keepInPlace}
          onDragStart={stopDragEvent}
          onDragMove={stopDragEvent}
          onDragEnd={stopDragEvent}
          onMouseDown={(event) => startResize(handle, event)}
          onTouchStart={(event) => startResize(handle, event)}
          onMouseEnter={(event) => setCursor(event.target, handle.type === 'col' ? 'col-resize' : 'row-resize')}
          onMouseLeave={(event) => {
            if (!endResize.current) setCursor(event.target, 'default');
          }}
        />
      ))}
    </Group>
  );
}
