// The side panel: the layer list, or the property panels of the selection, or a short help while nothing
// is selected.

import { Fragment, memo, useEffect, useMemo, type ComponentType } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { useUiStore } from '../uiStore';
import { gestureRunning, sameButPlace } from '../canvas/gestureFrames';
import { useGestureEnds, useSelectedRecords } from '../canvas/storeHooks';
import { useDesignStore } from '../designStore';
import { BarcodeStylePanel, showsBarcodeStyle } from './BarcodeStylePanel';
import { BasicsPanel } from './BasicsPanel';
import { CornerStylePanel, showsCornerStyle } from './CornerStylePanel';
import { FontStylePanel, showsFontStyle } from './FontStylePanel';
import { ImageStylePanel, showsImageStyle } from './ImageStylePanel';
import { LayersPanel } from './LayersPanel';
import { NoSelectionHelp } from './NoSelectionHelp';
import { createPanelControls } from './panelControls';
import type { PanelCondition, PanelProps } from './panelTypes';
import { PathStylePanel, showsPathStyle } from './PathStylePanel';
import { QrCodeStylePanel, showsQrCodeStyle } from './QrCodeStylePanel';
import { panelSelection, unitLabel, unitScale } from './selection';
import { ShapeGenerationPanel, showsShapeGeneration } from './ShapeGenerationPanel';
import { showsStrokeStyle, StrokeStylePanel } from './StrokeStylePanel';
import { showsTableStructure, TableStructurePanel } from './TableStructurePanel';

interface PanelEntry {
  name: string;
  Panel: ComponentType<PanelProps>;
  shows: PanelCondition;
}

/** The property panels in the order they stack; each shows only for selections it fits. */
export const propertyPanels: readonly PanelEntry[] = [
  { name: 'Basics', Panel: BasicsPanel, shows: () => true },
  { name: 'Stroke Style', Panel: StrokeStylePanel, shows: showsStrokeStyle },
  { name: 'Corner Style', Panel: CornerStylePanel, shows: showsCornerStyle },
  { name: 'Shape Generation', Panel: ShapeGenerationPanel, shows: showsShapeGeneration },
  { name: 'Barcode Style', Panel: BarcodeStylePanel, shows: showsBarcodeStyle },
  { name: 'Font Style', Panel: FontStylePanel, shows: showsFontStyle },
  { name: 'Path Style', Panel: PathStylePanel, shows: showsPathStyle },
  { name: 'QR Code Style', Panel: QrCodeStylePanel, shows: showsQrCodeStyle },
  { name: 'Image Style', Panel: ImageStylePanel, shows: showsImageStyle },
  { name: 'Table Structure', Panel: TableStructurePanel, shows: showsTableStructure },
];

/** Whether a panel that shows nothing of the position would be handed the same as before but for it. */
export function samePanelPropsButPosition(a: PanelProps, b: PanelProps): boolean {
  const keys = Object.keys(a) as (keyof PanelProps)[];
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => {
    if (key === 'groupBound') return true;
    if (key === 'generalProps') return sameButPlace(a.generalProps, b.generalProps);
    if (key === 'selectedShapeData')
      return a.selectedShapeData.length === b.selectedShapeData.length && a.selectedShapeData.every((shape, i) => sameButPlace(shape, b.selectedShapeData[i]));
    return Object.is(a[key], b[key]);
  });
}

/**
 * The panels below Basics show nothing of where the selection lies. While a drag or a transform writes a
 * new position every frame they are not drawn again for it; the gesture's end draws them with what it wrote.
 */
const PositionFreePanel = memo(
  function PositionFreePanel({ Panel, props }: { Panel: ComponentType<PanelProps>; props: PanelProps }) {
    return <Panel {...props} />;
  },
  (before, after) => gestureRunning() && before.Panel === after.Panel && samePanelPropsButPosition(before.props, after.props),
);

export function panelTitle(activePanel: string, selected: readonly { name: string }[]): string {
  if (activePanel === 'layers') return 'Layers';
  if (selected.length === 0) return 'Properties';
  if (selected.length === 1) return selected[0].name || 'Properties';
  return `${selected.length} Objects`;
}

/** The layer list of the page's design: only it follows every change of any shape. */
function DesignLayers({ selectedShapes }: { selectedShapes: readonly string[] }) {
  const shapes = useDesignStore((s) => s.shapes);
  return <LayersPanel shapes={shapes} selectedShapes={selectedShapes} />;
}

export function PropertiesPanel() {
  const { selectedShapes, updateShapes } = useDesignStore(useShallow((s) => ({ selectedShapes: s.selectedShapes, updateShapes: s.updateShapes })));
  const selectedRecords = useSelectedRecords();
  // The panels below Basics skip a gesture's moves; its end draws them with what it left in the store.
  useGestureEnds();
  const { activePanel, selectionSource, rulerUnit, selectedTableCell } = useUiStore(
    useShallow((s) => ({ activePanel: s.activePanel, selectionSource: s.selectionSource, rulerUnit: s.rulerUnit, selectedTableCell: s.selectedTableCell })),
  );

  // A selection made on the canvas brings the properties back in place of the layer list.
  useEffect(() => {
    if (selectedShapes.length > 0 && selectionSource === 'canvas') {
      const ui = useUiStore.getState();
      ui.setActivePanel('properties');
      ui.setSelectionSource(null);
    }
  }, [selectedShapes, selectionSource]);

  // A picked cell belongs to its table; once the table leaves the selection the pick is dropped.
  useEffect(() => {
    if (selectedTableCell && !selectedShapes.includes(selectedTableCell.tableId)) useUiStore.getState().setSelectedTableCell(null);
  }, [selectedShapes, selectedTableCell]);

  const selection = useMemo(() => panelSelection(selectedRecords, selectedShapes), [selectedRecords, selectedShapes]);
  const controls = useMemo(() => createPanelControls({ selectedShapes, updateShapes }), [selectedShapes, updateShapes]);
  const title = panelTitle(activePanel, selection.selectedShapeData);

  let body;
  if (activePanel === 'layers') body = <DesignLayers selectedShapes={selectedShapes} />;
  else if (!selection.generalProps) body = <NoSelectionHelp />;
  else {
    const props: PanelProps = {
      ...controls,
      ...selection,
      generalProps: selection.generalProps,
      selectedShapes,
      updateShapes,
      unitScale: unitScale(rulerUnit),
      unitLabel: unitLabel(rulerUnit),
      // A pick whose table has just left the selection is dropped by the effect above; until then it is ignored.
      selectedTableCell: selectedTableCell && selectedShapes.includes(selectedTableCell.tableId) ? selectedTableCell : null,
    };
    const shown = propertyPanels.filter((entry) => entry.shows(props));
    body = (
      <div className="flex flex-col gap-4 pb-10">
        {shown.map(({ name, Panel }, index) => (
          <Fragment key={name}>
            {index > 0 && <hr className="border-gray-200" />}
            <div data-panel={name}>{Panel === BasicsPanel ? <Panel {...props} /> : <PositionFreePanel Panel={Panel} props={props} />}</div>
          </Fragment>
        ))}
      </div>
    );
  }

  return (
    <aside className="flex h-full w-[280px] shrink-0 flex-col border-r border-gray-200 bg-white" data-testid="properties-panel">
      <div className="properties-panel-header flex items-center justify-center px-3 py-2">
        <h2 className="properties-panel-title truncate pb-1 text-sm font-medium" data-testid="properties-panel-title">
          {title}
        </h2>
      </div>
      {/* A control the focus scrolls to stops short of the edge, so its ring shows whole. */}
      <div className="always-show-scrollbar min-h-0 flex-1 scroll-py-2 overflow-y-scroll px-3 pt-3">{body}</div>
    </aside>
  );
}
