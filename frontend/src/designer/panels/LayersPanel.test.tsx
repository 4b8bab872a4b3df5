import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { useUiStore } from '../uiStore';
import { blur, cleanup, click, render, typeInto } from '../../kit/testing';
import { useDesignStore } from '../designStore';
import { addShape, byTitle, history, resetStores, selectOnly, shapeOf } from './panelTesting';
import { PropertiesPanel } from './PropertiesPanel';

const confirmAnswer = vi.hoisted(() => ({ value: true, asked: [] as Array<[string, string]> }));
vi.mock('../../kit/alerts', () => ({
  showConfirm: async (title: string, text: string) => {
    confirmAnswer.asked.push([title, text]);
    return confirmAnswer.value;
  },
  showErrorAlert: async () => undefined,
  showSuccessToast: () => undefined,
}));

beforeEach(() => {
  resetStores();
  confirmAnswer.value = true;
  confirmAnswer.asked = [];
  useUiStore.getState().setActivePanel('layers');
});
afterEach(cleanup);

/** Three rectangles A, B, C from bottom to top; nothing selected. */
function threeLayers(): string[] {
  const ids = ['A', 'B', 'C'].map((name) => addShape('rectangle', { name }));
  useDesignStore.getState().clearSelection();
  return ids;
}

const rows = (root: ParentNode) => [...root.querySelectorAll<HTMLElement>('[data-layer-row]')];
const rowNames = (root: ParentNode) => rows(root).map((row) => row.querySelector<HTMLInputElement>('input')!.value);
const order = () => useDesignStore.getState().shapes.map((s) => s.name);

function dragRow(root: ParentNode, from: number, to: number): void {
  const list = rows(root);
  const fire = (el: Element, type: string) =>
    act(() => {
      el.dispatchEvent(new Event(type, { bubbles: true, cancelable: true }));
    });
  fire(list[from], 'dragstart');
  fire(list[to], 'dragover');
  fire(list[to], 'drop');
  fire(list[from], 'dragend');
}

describe('the layer list', () => {
  it('says there are no layers in an empty design', () => {
    const { container } = render(<PropertiesPanel />);
    expect(container.querySelector('[data-testid="layers-empty"]')?.textContent).toBe('No LayersAdd shapes from the left toolbar to start creating.');
    expect(rows(container)).toHaveLength(0);
  });

  it('lists the top-most shape first', () => {
    threeLayers();
    const { container } = render(<PropertiesPanel />);
    expect(rowNames(container)).toEqual(['C', 'B', 'A']);
    expect(container.textContent).toContain('Tip: drag and drop layers to reorder them.');
  });

  it('selects a row from the list and stays on the list', () => {
    const [a, b] = threeLayers();
    const { container } = render(<PropertiesPanel />);
    click(rows(container)[2]);
    expect(useDesignStore.getState().selectedShapes).toEqual([a]);
    expect(useUiStore.getState().selectionSource).toBe('layers');
    expect(container.querySelector('[data-testid="properties-panel-title"]')?.textContent).toBe('Layers');
    act(() => selectOnly(a, b));
    click(rows(container)[1]);
    expect(useDesignStore.getState().selectedShapes).toEqual([a, b]);
  });

  it('edits the name like any text field and stores it trimmed on every edit', () => {
    const [a] = threeLayers();
    const { container } = render(<PropertiesPanel />);
    const field = rows(container)[2].querySelector('input')!;
    act(() => field.focus());
    // Select all and Backspace: the field is empty, and what is typed next replaces the name.
    typeInto(field, '');
    expect(field.value).toBe('');
    expect(shapeOf(a).name).toBe('A');
    typeInto(field, 'M');
    typeInto(field, 'MyLabel ');
    expect(field.value).toBe('MyLabel ');
    expect(shapeOf(a).name).toBe('MyLabel');
    typeInto(field, 'My Label');
    expect(shapeOf(a).name).toBe('My Label');
    expect(history().past.peek()?.command).toBe('update');
    blur(field);
    expect(field.value).toBe('My Label');
  });

  it('keeps the name from before the edit when the field is left blank', () => {
    const [a] = threeLayers();
    const { container } = render(<PropertiesPanel />);
    const field = rows(container)[2].querySelector('input')!;
    act(() => field.focus());
    typeInto(field, 'X');
    expect(shapeOf(a).name).toBe('X');
    typeInto(field, '   ');
    expect(shapeOf(a).name).toBe('A');
    expect(field.value).toBe('   ');
    act(() => {
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    });
    expect(document.activeElement).not.toBe(field);
    expect(field.value).toBe('A');
  });

  it('hides, shows, locks and unlocks a shape, each one undo step, without selecting its row', () => {
    const [, , c] = threeLayers();
    const { container } = render(<PropertiesPanel />);
    const top = () => rows(container)[0];
    click(byTitle(top(), 'Hide'));
    expect(shapeOf(c).visible).toBe(false);
    expect(history().past.peek()).toEqual({ command: 'toggleVisible', data: [c] });
    click(byTitle(top(), 'Show'));
    expect(shapeOf(c).visible).toBe(true);
    click(byTitle(top(), 'Lock'));
    expect(shapeOf(c).locked).toBe(true);
    expect(history().past.peek()).toMatchObject({ command: 'update', data: [{ id: c, update: { locked: true } }] });
    click(byTitle(top(), 'Unlock'));
    expect(shapeOf(c).locked).toBe(false);
    expect(useDesignStore.getState().selectedShapes).toEqual([]);
    // Hidden and locked shapes stay in the list and can be selected from it.
    click(byTitle(top(), 'Hide'));
    click(byTitle(top(), 'Lock'));
    click(top());
    expect(useDesignStore.getState().selectedShapes).toEqual([c]);
  });

  it('deletes after confirmation only, and undo brings the shape back', async () => {
    const [, b] = threeLayers();
    const { container } = render(<PropertiesPanel />);
    confirmAnswer.value = false;
    await act(async () => byTitle(rows(container)[1], 'Delete').click());
    expect(order()).toEqual(['A', 'B', 'C']);
    confirmAnswer.value = true;
    await act(async () => byTitle(rows(container)[1], 'Delete').click());
    expect(confirmAnswer.asked[1]).toEqual(['Delete Layer', 'Are you sure you want to delete "B"? Undo (Ctrl+Z) brings it back.']);
    expect(order()).toEqual(['A', 'C']);
    act(() => history().undo());
    expect(order()).toContain('B');
    expect(shapeOf(b).name).toBe('B');
  });
});

describe('reordering by drag and drop', () => {
  it.each([
    ['the last row onto the first makes it the top-most', 2, 0, ['B', 'C', 'A']],
    ['the first row onto the last makes it the bottom-most', 0, 2, ['C', 'A', 'B']],
    ['the middle row onto the first', 1, 0, ['A', 'C', 'B']],
  ])('%s', (_, from, to, expected) => {
    threeLayers();
    const { container } = render(<PropertiesPanel />);
    dragRow(container, from, to);
    expect(order()).toEqual(expected);
    expect(rowNames(container)).toEqual([...expected].reverse());
    expect(history().past.peek()?.command).toBe('layerTo');
    act(() => history().undo());
    expect(order()).toEqual(['A', 'B', 'C']);
  });

  it('a second drag moves the shape its row shows after the first', () => {
    threeLayers();
    const { container } = render(<PropertiesPanel />);
    dragRow(container, 2, 0);
    expect(rowNames(container)).toEqual(['A', 'C', 'B']);
    dragRow(container, 2, 0);
    expect(order()).toEqual(['C', 'A', 'B']);
    expect(rowNames(container)).toEqual(['B', 'A', 'C']);
  });

  it('changes nothing when a row is dropped onto itself', () => {
    threeLayers();
    const depth = history().past.length;
    const { container } = render(<PropertiesPanel />);
    dragRow(container, 1, 1);
    expect(order()).toEqual(['A', 'B', 'C']);
    expect(history().past.length).toBe(depth);
  });

  it('leaves only the dragged shape selected when the drag starts inside a multi-selection', () => {
    const [a, b, c] = threeLayers();
    selectOnly(a, b, c);
    const { container } = render(<PropertiesPanel />);
    dragRow(container, 1, 1);
    expect(useDesignStore.getState().selectedShapes).toEqual([b]);
    expect(useUiStore.getState().selectionSource).toBe('layers');
  });
});
