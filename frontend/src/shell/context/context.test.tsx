import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { useDesignStore } from '../../designer/designStore';
import { TestDesigner } from '../../designer/testDesigner';
import { cleanup, click, mouse, render } from '../../kit/testing';
import { useUiStore } from '../../designer/uiStore';
import { ContextButton } from './ContextButton';
import { ContextMenu, contextMenuHeader, contextMenuItems } from './ContextMenu';
import { runPageAction, type PageActionId } from '../actions/pageActions';

describe('menu content', () => {
  it.each([
    [[], 'Background'],
    [[{ type: 'text' }], 'Text'],
    [[{ type: 'text' }, { type: 'text' }, { type: 'text' }], 'Texts'],
    [[{ type: 'text' }, { type: 'barcode' }], 'Objects'],
    [[{ type: 'qrcode' }], 'QR Code'],
  ] as const)('%j is headed %s', (selected, header) => {
    expect(contextMenuHeader(selected)).toBe(header);
  });

  it.each([
    [[], ['Select All']],
    [[{ locked: false }, { locked: true }], ['Duplicate', 'Delete', 'Lock', 'Move Forward', 'Move Backward', 'Move to Front', 'Move to Back']],
    [[{ locked: true }, { locked: true }], ['Duplicate', 'Delete', 'Unlock', 'Move Forward', 'Move Backward', 'Move to Front', 'Move to Back']],
  ] as const)('%j offers %j', (selected, labels) => {
    const items = contextMenuItems(selected);
    expect(items.map((item) => item.label)).toEqual(labels);
    expect(items.filter((item) => item.dividerAbove).map((item) => item.label)).toEqual(selected.length ? ['Move Forward'] : []);
  });
});

describe('menu actions', () => {
  let designer: TestDesigner;
  beforeEach(() => {
    designer = new TestDesigner();
    for (const id of ['a', 'b', 'c', 'd', 'e']) designer.add('rectangle', { id });
    designer.advance(5000);
  });

  it.each<[PageActionId, string[], string[]]>([
    ['bringToFront', ['b', 'd'], ['a', 'c', 'e', 'b', 'd']],
    ['sendToBack', ['b', 'd'], ['b', 'd', 'a', 'c', 'e']],
    ['bringForward', ['b', 'c'], ['a', 'd', 'b', 'c', 'e']],
    ['sendBackward', ['c', 'd'], ['a', 'c', 'd', 'b', 'e']],
    ['delete', ['a', 'e'], ['b', 'c', 'd']],
  ])('%s on %j leaves %j, in one history entry', (action, selected, order) => {
    designer.select(...selected);
    const before = designer.pastLength;
    runPageAction(action, { design: designer.store, ui: useUiStore });
    expect(designer.ids()).toEqual(order);
    expect(designer.pastLength).toBe(before + 1);
  });

  it('duplicate adds offset copies and selects them; select all selects every shape', () => {
    designer.select('a', 'b');
    runPageAction('duplicate', { design: designer.store, ui: useUiStore });
    expect(designer.shapes).toHaveLength(7);
    expect(designer.state.selectedShapes).toEqual(designer.ids().slice(5));
    designer.select();
    runPageAction('selectAll', { design: designer.store, ui: useUiStore });
    expect(designer.state.selectedShapes).toHaveLength(7);
  });

  it('Lock on one locked and one unlocked shape leaves both locked; Unlock then unlocks both', () => {
    designer.state.toggleShapesLocked(['b']);
    designer.select('a', 'b');
    runPageAction('lock', { design: designer.store, ui: useUiStore });
    expect([designer.shape('a').locked, designer.shape('b').locked]).toEqual([true, true]);
    runPageAction('lock', { design: designer.store, ui: useUiStore });
    expect([designer.shape('a').locked, designer.shape('b').locked]).toEqual([false, false]);
  });
});

describe('ContextMenu and ContextButton', () => {
  afterEach(() => {
    cleanup();
    useDesignStore.getState().loadDesign([]);
    useUiStore.setState({ isContextMenuVisible: false, isContextButtonVisible: false });
  });

  const addTwoTexts = () => {
    act(() => {
      useDesignStore.getState().addShape('text', { id: 't1' });
      useDesignStore.getState().addShape('text', { id: 't2' });
      useDesignStore.getState().selectAllShapes();
    });
  };

  it('opens at the stored position plus the offsets, reports a click and closes itself', () => {
    const onAction = vi.fn();
    const { container } = render(<ContextMenu offsetX={-344} offsetY={-56} onAction={onAction} />);
    expect(container.innerHTML).toBe('');
    addTwoTexts();
    act(() => useUiStore.getState().openContextMenu({ x: 500, y: 300 }));
    const menu = container.querySelector<HTMLElement>('[data-context-menu]')!;
    expect(menu.style.left).toBe('156px');
    expect(menu.style.top).toBe('244px');
    expect(container.querySelector('[data-context-menu-header]')!.textContent).toBe('Texts');
    click(container.querySelector('[data-action="bringToFront"]')!);
    expect(onAction).toHaveBeenCalledWith('bringToFront');
    expect(useUiStore.getState().isContextMenuVisible).toBe(false);
  });

  it('opened near the right and bottom edges it is moved inside the window, and back when opened elsewhere', () => {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 1200 });
    Object.defineProperty(window, 'innerHeight', { configurable: true, value: 800 });
    // jsdom lays nothing out: the menu is 160 x 250 px where its style puts it, in a workspace at (344, 48).
    const box = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      const left = 344 + parseFloat(this.style.left || '0');
      const top = 48 + parseFloat(this.style.top || '0');
      return { left, top, width: 160, height: 250, right: left + 160, bottom: top + 250, x: left, y: top, toJSON: () => ({}) } as DOMRect;
    });
    const { container } = render(<ContextMenu offsetX={-344} offsetY={-48} onAction={() => undefined} />);
    addTwoTexts();
    act(() => useUiStore.getState().openContextMenu({ x: 1150, y: 700 }));
    const menu = () => container.querySelector<HTMLElement>('[data-context-menu]')!;
    const inWindow = () => menu().getBoundingClientRect();
    expect([inWindow().right, inWindow().bottom]).toEqual([1192, 792]);
    act(() => useUiStore.getState().closeContextMenu());
    act(() => useUiStore.getState().openContextMenu({ x: 500, y: 300 }));
    expect([inWindow().left, inWindow().top]).toEqual([500, 300]);
    box.mockRestore();
  });

  it('closes on a press or a wheel turn outside it, not on a wheel turn over it nor on Escape', () => {
    const { container } = render(<ContextMenu offsetX={0} offsetY={0} onAction={() => undefined} />);
    act(() => useUiStore.getState().openContextMenu({ x: 10, y: 10 }));
    const menu = container.querySelector('[data-context-menu]')!;
    act(() => {
      menu.dispatchEvent(new WheelEvent('wheel', { bubbles: true }));
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    mouse(menu, 'mousedown');
    expect(useUiStore.getState().isContextMenuVisible).toBe(true);
    act(() => {
      document.body.dispatchEvent(new WheelEvent('wheel', { bubbles: true }));
    });
    expect(useUiStore.getState().isContextMenuVisible).toBe(false);
    act(() => useUiStore.getState().openContextMenu({ x: 10, y: 10 }));
    mouse(document.body, 'mousedown');
    expect(useUiStore.getState().isContextMenuVisible).toBe(false);
  });

  it('clearing the selection while open turns it into the background menu', () => {
    const { container } = render(<ContextMenu offsetX={0} offsetY={0} onAction={() => undefined} />);
    addTwoTexts();
    act(() => useUiStore.getState().openContextMenu({ x: 10, y: 10 }));
    act(() => useDesignStore.getState().clearSelection());
    expect(container.querySelector('[data-context-menu-header]')!.textContent).toBe('Background');
    expect([...container.querySelectorAll('[role="menuitem"]')].map((el) => el.textContent)).toEqual(['Select All']);
  });

  it('the button shows only with a selection, opens the menu at the click and hides; a press elsewhere hides it', () => {
    const { container } = render(<ContextButton />);
    act(() => useUiStore.getState().showContextButton({ x: 120, y: 40 }));
    expect(container.innerHTML).toBe('');
    addTwoTexts();
    const button = container.querySelector<HTMLElement>('[data-context-button]')!;
    expect([button.style.left, button.style.top]).toEqual(['120px', '40px']);
    mouse(button, 'click', { clientX: 470, clientY: 130 });
    expect(useUiStore.getState()).toMatchObject({ isContextMenuVisible: true, contextMenuPosition: { x: 470, y: 130 }, isContextButtonVisible: false });

    act(() => useUiStore.getState().showContextButton({ x: 120, y: 40 }));
    mouse(document.body, 'mousedown');
    expect(useUiStore.getState().isContextButtonVisible).toBe(false);
  });
});
