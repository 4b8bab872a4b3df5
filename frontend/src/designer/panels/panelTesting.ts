// Support for the panel tests: the page's stores back at their start values (storeTesting.ts), and small
// finders for the controls as a user sees them (by title, caption or label).

export { addShape, history, resetStores, selectOnly, separateSteps, shapeOf } from '../storeTesting';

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
