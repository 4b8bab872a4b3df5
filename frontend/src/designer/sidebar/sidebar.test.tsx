import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { cleanup, click, render } from '../../kit/testing';
import { useUiStore } from '../uiStore';
import { useDesignStore } from '../designStore';
import { setLabelParameters } from '../labelParameters';
import { AppSidebar } from './AppSidebar';

const imageDialog = vi.hoisted(() => ({ renders: [] as Array<{ isOpen: boolean; imageFile: File | null }> }));
vi.mock('../image/ImageProcessingDialog', () => ({
  ImageProcessingDialog: (props: { isOpen: boolean; imageFile: File | null; onClose: () => void }) => {
    imageDialog.renders.push({ isOpen: props.isOpen, imageFile: props.imageFile });
    return props.isOpen ? (
      <button type="button" data-close-image onClick={props.onClose}>
        close
      </button>
    ) : null;
  },
}));

const tool = (tooltip: string) => document.querySelector<HTMLButtonElement>(`[data-sidebar-button="${tooltip}"]`)!;

function choose(input: HTMLInputElement, files: File[]) {
  Object.defineProperty(input, 'files', { configurable: true, value: files });
  act(() => {
    input.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

beforeEach(() => {
  setLabelParameters({ labelWidth: 60, labelHeight: 30, pixelsPerMm: 3.779528 });
  useDesignStore.getState().loadDesign([]);
  useDesignStore.getState().setCanvasSizePixels({ width: 60 * 3.779528, height: 30 * 3.779528 });
  imageDialog.renders = [];
});
afterEach(cleanup);

describe('AppSidebar', () => {
  it('lists its tools in order', () => {
    render(<AppSidebar />);
    expect([...document.querySelectorAll('[data-sidebar-button]')].map((b) => b.getAttribute('title'))).toEqual([
      'Open',
      'Add Text',
      'Add Path Text',
      'Add Barcode',
      'Add QR Code',
      'Add Table',
      'Add Shape',
      'Add Image',
      'Layers',
      'User Guide',
    ]);
    expect([...document.querySelectorAll('.sidebar-section-label')].map((l) => l.textContent)).toEqual(['File', 'Text', 'Data', 'Shapes', 'Media', 'Layer']);
  });

  it('"Add Text" three times stacks Text 1 to 3 at the label centre, the last selected and undoable', () => {
    render(<AppSidebar />);
    for (let i = 0; i < 3; i++) click(tool('Add Text'));
    const { shapes, selectedShapes, history } = useDesignStore.getState();
    expect(shapes.map((s) => s.name)).toEqual(['Text 1', 'Text 2', 'Text 3']);
    expect(shapes[2]).toMatchObject({ type: 'text', width: 125, height: 18, fontSize: 12 });
    expect(shapes[2].x).toBeCloseTo(30 * 3.779528, 9);
    expect(selectedShapes).toEqual([shapes[2].id]);
    expect(history.canUndo()).toBe(true);
  });

  it.each([
    ['Add Path Text', { type: 'path-text', width: 80, height: 80, fontSize: 12 }],
    ['Add Barcode', { type: 'barcode', width: 80, height: 40, fontSize: 9 }],
    ['Add QR Code', { type: 'qrcode', width: 55, height: 55 }],
    ['Add Table', { type: 'table', width: 180, height: 40, rows: 2, cols: 3 }],
  ])('%s adds %o', (tooltip, fields) => {
    render(<AppSidebar />);
    click(tool(tooltip));
    expect(useDesignStore.getState().shapes).toEqual([expect.objectContaining(fields)]);
  });

  it('"Add Shape" opens the gallery, a pick adds the shape and closes it', () => {
    render(<AppSidebar />);
    click(tool('Add Shape'));
    click(document.querySelector('[data-gallery-tile="Heart"]')!);
    expect(document.querySelector('[data-shape-gallery]')).toBeNull();
    expect(useDesignStore.getState().shapes).toEqual([expect.objectContaining({ type: 'geometry', width: 50, height: 50 })]);
  });

  it('the open, about, layers and guide buttons reach the interface store; Layers keeps the selection', () => {
    useUiStore.setState({ activePanel: 'properties', openDialogs: [] });
    render(<AppSidebar />);
    click(tool('Add QR Code'));
    click(tool('Open'));
    click(document.querySelector('button[title="About"]')!);
    click(tool('User Guide'));
    click(tool('Layers'));
    expect(useUiStore.getState()).toMatchObject({ openDialogs: ['open', 'about', 'shortcutsHelp'], activePanel: 'layers' });
    expect(useDesignStore.getState().selectedShapes).toHaveLength(1);
  });

  it('a chosen picture opens the image dialog, the same file twice too; cancelling the chooser changes nothing', () => {
    render(<AppSidebar />);
    const input = document.querySelector<HTMLInputElement>('[data-image-input]')!;
    expect(input.accept).toBe('image/*');
    const clicked = vi.spyOn(input, 'click').mockImplementation(() => undefined);
    click(tool('Add Image'));
    expect(clicked).toHaveBeenCalledTimes(1);

    const picture = new File(['x'], 'logo.png', { type: 'image/png' });
    choose(input, [picture]);
    expect(imageDialog.renders.at(-1)).toEqual({ isOpen: true, imageFile: picture });
    click(document.querySelector('[data-close-image]')!);
    expect(imageDialog.renders.at(-1)).toEqual({ isOpen: false, imageFile: picture });

    choose(input, [picture]);
    expect(imageDialog.renders.at(-1)).toEqual({ isOpen: true, imageFile: picture });
    click(document.querySelector('[data-close-image]')!);

    choose(input, []);
    expect(imageDialog.renders.at(-1)).toEqual({ isOpen: false, imageFile: picture });
  });
});
