import type { TableCellRef } from '../uiStore';
import type { GroupBounds } from '../geometry/groupBounds';
import type { Shape, ShapeType } from '../shapes/types';
import type { PanelControls, UpdateShapes } from './panelControls';

/** What the side panel hands to each of its property panels. */
export interface PanelProps extends PanelControls {
  selectedShapes: readonly string[];
  updateShapes: UpdateShapes;
  /** The selected records, bottom-most first. */
  selectedShapeData: readonly Shape[];
  sameType: boolean;
  /** The common type, or null for a mixture. */
  type: ShapeType | null;
  /** The shown values: the bottom-most record, or the group's bounds for position and size. */
  generalProps: Shape;
  groupBound: GroupBounds;
  /** Canvas pixels per shown unit. */
  unitScale: number;
  unitLabel: string;
  selectedTableCell: TableCellRef | null;
}

/** The panels a selection gets are decided from what the panels are given. */
export type PanelCondition = (props: Pick<PanelProps, 'selectedShapeData' | 'sameType' | 'type' | 'generalProps'>) => boolean;
