// The editor as the user sees it: sidebar, title bar, side panel and the workspace with the canvas, the
// status bar and the context menu, and the application dialogs, each mounted once for the page's life.

import { useEffect, useState, useSyncExternalStore, type ReactNode } from 'react';
import { CanvasStage } from '../../designer/canvas/CanvasStage';
import { useDesignStore } from '../../designer/designStore';
import { getLabelParameters, getLabelSize } from '../../designer/labelParameters';
import { PropertiesPanel } from '../../designer/panels/PropertiesPanel';
import { QuickPropertiesBar } from '../../designer/panels/QuickPropertiesBar';
import { AppSidebar } from '../../designer/sidebar/AppSidebar';
import { GridControls } from '../../designer/statusbar/GridControls';
import { designSizeRefusal, loadContent } from '../../library';
import { OpenDialog } from '../../library/OpenDialog';
import { useSaveService } from '../../library/SaveFlow';
import { ExportDialog } from '../../print/ExportDialog';
import { PrintDialog } from '../../print/PrintDialog';
import { AboutDialog } from '../about/AboutDialog';
import { runPageAction } from '../actions/pageActions';
import { ContextButton } from '../context/ContextButton';
import { ContextMenu } from '../context/ContextMenu';
import { ShortcutsHelp } from '../guide/ShortcutsHelp';
import { AppHeader } from '../header/AppHeader';
import { showErrorAlert } from '../../kit';
import { useUiStore, type DialogName } from '../../designer/uiStore';
import { installEditMenu } from './editMenu';
import { installEditorKeyMap } from './editorKeyMap';
import { loadFontFamilies } from './interfaceFonts';
import { watchLabelGlobals } from './labelWatch';
import { listenToMenuEvents } from './menuEvents';
import { currentTitleText } from './titleText';

export const SIDEBAR_WIDTH = 64;
export const SIDE_PANEL_WIDTH = 280;
/** Room left for the title bar (48 px high) above the canvas. */
export const TITLE_BAR_ALLOWANCE = 56;

/** The canvas's size for a window of the given inner size. */
export function canvasAreaSize(windowWidth: number, windowHeight: number): { width: number; height: number } {
  return { width: windowWidth - SIDEBAR_WIDTH - SIDE_PANEL_WIDTH, height: windowHeight - TITLE_BAR_ALLOWANCE };
}

/** Loads a design handed in by the page; an empty or unreadable one leaves the design as it is. */
export function loadHandedInDesign(store = useDesignStore): void {
  const content = getLabelParameters().labelContent;
  if (content === null || content === undefined) return;
  try {
    const refusal = designSizeRefusal(content);
    if (refusal) {
      console.error('The handed-in design is refused:', refusal);
      void showErrorAlert('Open Failed', refusal);
      return;
    }
    const shapes = loadContent(content);
    if (shapes.length > 0) store.getState().loadDesign(shapes);
    else console.log('The handed-in design holds no shapes; keeping the empty design');
  } catch (error) {
    console.error('Failed to load the handed-in design:', error);
  }
}

function useWindowSize() {
  const [size, setSize] = useState(() => ({ width: window.innerWidth, height: window.innerHeight }));
  useEffect(() => {
    const onResize = () => setSize({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return size;
}

/** The title text, rebuilt whenever the label's name or size or the ruler unit changes. */
export function useTitleText(): string {
  const rulerUnit = useUiStore((s) => s.rulerUnit);
  const saveFlow = useSaveService();
  // The name is the save service's; the size is in page globals.
  useSyncExternalStore(saveFlow.subscribe, saveFlow.design);
  const [, setVersion] = useState(0);
  useEffect(() => watchLabelGlobals(['labelWidth', 'labelHeight', 'pixelsPerMm'], () => setVersion((v) => v + 1)), []);
  return currentTitleText(rulerUnit);
}

/**
 * A dialog that follows whether it is open in the interface store: opening or closing it draws the dialog
 * again and nothing else of the editor, whose canvas would otherwise build its elements anew for every
 * shape (some 200 ms with 500 shapes before the dialog could show), nor the other dialogs.
 */
export function EditorDialog({ name, children }: { name: DialogName; children: (isOpen: boolean) => ReactNode }) {
  const isOpen = useUiStore((s) => s.openDialogs.includes(name));
  return <>{children(isOpen)}</>;
}

export function AppMainWindow() {
  const ui = useUiStore.getState();
  const size = useWindowSize();
  const title = useTitleText();
  const canvas = canvasAreaSize(size.width, size.height);
  const labelPixels = getLabelSize('px');

  useEffect(() => {
    void loadFontFamilies();
    loadHandedInDesign();
  }, []);

  const saveFlow = useSaveService();
  useEffect(() => installEditorKeyMap({ design: useDesignStore, ui: useUiStore, saveFlow }), [saveFlow]);
  useEffect(() => installEditMenu(), []);
  useEffect(() => listenToMenuEvents(), []);

  return (
    <div className="app-main-window">
      <AppSidebar />
      <div className="flex min-w-0 flex-1 flex-col">
        <AppHeader title={title} />
        <div className="flex min-h-0 flex-1 overflow-hidden">
          <PropertiesPanel />
          <div className="workspace-area relative min-w-0 flex-1">
            <QuickPropertiesBar canvasSizePixels={{ width: labelPixels.width, height: labelPixels.height }} />
            <CanvasStage width={canvas.width} height={canvas.height} />
            <GridControls />
            <ContextButton />
            <ContextMenu offsetX={-(SIDEBAR_WIDTH + SIDE_PANEL_WIDTH)} offsetY={-TITLE_BAR_ALLOWANCE} onAction={(action) => runPageAction(action)} />
          </div>
        </div>
      </div>
      <EditorDialog name="shortcutsHelp">{(isOpen) => <ShortcutsHelp isOpen={isOpen} onClose={ui.closeShortcutsHelp} />}</EditorDialog>
      <EditorDialog name="open">{(isOpen) => <OpenDialog isOpen={isOpen} onClose={ui.closeOpenDialog} />}</EditorDialog>
      <EditorDialog name="print">{(isOpen) => <PrintDialog isOpen={isOpen} onClose={ui.closePrintDialog} />}</EditorDialog>
      <EditorDialog name="export">{(isOpen) => <ExportDialog isOpen={isOpen} onClose={ui.closeExportDialog} />}</EditorDialog>
      <EditorDialog name="about">{(isOpen) => <AboutDialog isOpen={isOpen} onClose={ui.closeAboutDialog} />}</EditorDialog>
    </div>
  );
}
