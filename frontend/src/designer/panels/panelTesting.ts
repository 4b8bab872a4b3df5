// Support for the panel tests: the page's stores back at their start values, a label of known size, and
// small finders for the controls as a user sees them (by title, caption or label).

import { useUiStore } from '../uiStore';
import { useDesignStore } from '../designStore';
import { PIXELS_PER_MM, setLabelParameters } from '../labelParameters';
import type { Shape, ShapeProps, ShapeType } from '../shapes/types';

/** A 60 x 30 mm label without margin, as the page starts. */
export function resetStores(label: { widthMm?: number; heightMm?: number; marginMm?: number } = {}): void {
  const { widthMm = 60, heightMm = 30, marginMm = 0 } = label;
  setLabelParameters({ labelWidth: widthMm, labelHeight: heightMm, labelMargin: marginMm, pixelsPerMm: PIXELS_PER_MM });
  useDesignStore.getState().loadDesign([]);
  useDesignStore.setState({
    clipboard: [],
    canvasScale: 1,
    canvasSizePixels: { width: widthMm * PIXELS_PER_MM, height: heightMm * PIXELS_PER_MM },
  });
  useUiStore.setState(useUiStore.getInitialState(), true);
}

/** Adds a shape and answers its id; the new shape ends up selected alone. */
export function addShape(type: ShapeType, props: ShapeProps = {}): string {
  useDesignStore.getState().addShape(type, props);
  return useDesignStore.getState().selectedShapes[0];
}

export function selectOnly(...ids: string[]): void {
  const state = useDesignStore.getState();
  state.clearSelection();
  for (const id of ids) useDesignStore.getState().selectShape(id, true);
}

export function shapeOf(id: string): Shape {
  const shape = useDesignStore.getState().shapes.find((s) => s.id === id);
  if (!shape) throw new Error(`no shape ${id}`);
  return shape;
}

export function history() {
  return useDesignStore.getState().history;
}

/** Closes the history's merge window, so the next edit is a step of its own. */
export function separateSteps(): void {
  history().closeMergeWindow();
}

/** A text inside a double-quoted attribute selector. */
const quoted = (text: string) => text.replace(/["\\]/g, '\\$&');

export function byTitle(root: ParentNode, title: string): HTMLElement {
  const found = root.querySelector<HTMLElement>(`[title="${quoted(title)}"]`);
  if (!found) throw new Error(`nothing titled ${title}`);
  return found;
}

export function byLabel<T extends HTMLElement = HTMLInputElement>(root: ParentNode, label: string): T {
  const found = root.querySelector<T>(`[aria-label="${quoted(label)}"]`);
  if (!found) throw new Error(`nothing labelled ${label}`);
  return found;
}

export function checkBox(root: ParentNode, label: string): HTMLInputElement {
  const found = [...root.querySelectorAll('label')].find((el) => el.textContent?.trim() === label)?.querySelector('input');
  if (!found) throw new Error(`no check box ${label}`);
  return found as HTMLInputElement;
}

/** The shown text of a slider ("45°", "80%"). */
export function sliderValue(root: ParentNode, label: string): string {
  return root.querySelector(`[data-slider="${quoted(label)}"] [data-slider-value]`)?.textContent ?? '';
}

/** The titles of the property panels on screen, in order. */
export function shownPanels(root: ParentNode): string[] {
  return [...root.querySelectorAll<HTMLElement>('[data-panel]')].map((el) => el.dataset.panel ?? '');
}

/** The section titles on screen, in order. */
export function shownSections(root: ParentNode): string[] {
  return [...root.querySelectorAll<HTMLElement>('[data-section]')].map((el) => el.dataset.section ?? '');
}
