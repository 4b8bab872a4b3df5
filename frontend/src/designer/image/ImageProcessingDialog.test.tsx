import { act, type ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, click, render } from '../../kit/testing';
import { useDesignStore } from '../designStore';
import { IMAGE_PROCESSOR_SETTINGS_KEY } from './imageProcessorSettings';
import type { ProcessInput } from './processImage';

// This environment decodes no pictures and has no raster surfaces: the decoder, the pixel pipeline and the
// crop widget stand in, so that what the dialog does with their results can be checked.
const processed = vi.hoisted(() => ({ calls: [] as ProcessInput[], size: { width: 566, height: 283 }, failure: null as Error | null }));
const cropWidget = vi.hoisted(() => ({ props: null as null | { crop?: unknown; onComplete: (pixels: unknown, box: unknown) => void } }));
const alerts = vi.hoisted(() => ({ errors: [] as Array<[string, string]> }));
vi.mock('./decodeFile', () => ({
  decodeFile: () => ({ url: 'blob:picture', loaded: Promise.resolve({ naturalWidth: 400, naturalHeight: 200 }) }),
}));
vi.mock('./processImage', () => ({
  processImage: (input: ProcessInput) => {
    processed.calls.push(input);
    if (processed.failure) throw processed.failure;
    return { ...processed.size, data: new Uint8ClampedArray(processed.size.width * processed.size.height * 4) };
  },
  rasterToPngDataUrl: () => 'data:image/png;base64,UFJPQ0VTU0VE',
}));
vi.mock('react-image-crop', () => ({
  default: (props: { children: ReactNode; crop?: unknown; onComplete: (pixels: unknown, box: unknown) => void }) => {
    cropWidget.props = props;
    return props.children;
  },
}));
vi.mock('../../kit/alerts', () => ({
  showErrorAlert: async (title: string, text: string) => {
    alerts.errors.push([title, text]);
  },
}));

const { ImageProcessingDialog } = await import('./ImageProcessingDialog');

const file = new File([new Uint8Array([1, 2, 3])], 'logo.png', { type: 'image/png' });
const button = (text: string) => [...document.querySelectorAll('button')].find((b) => b.textContent === text || b.title === text)!;
const checkbox = (label: string) =>
  [...document.querySelectorAll('label')].find((l) => l.textContent === label)!.querySelector('input')!;

async function open(onClose = vi.fn()) {
  render(<ImageProcessingDialog isOpen imageFile={file} onClose={onClose} />);
  await act(async () => {
    await Promise.resolve();
  });
  return onClose;
}

beforeEach(() => {
  localStorage.clear();
  processed.calls.length = 0;
  processed.failure = null;
  alerts.errors.length = 0;
  cropWidget.props = null;
  useDesignStore.getState().loadDesign([]);
  useDesignStore.getState().setCanvasSizePixels({ width: 60 * 3.779528, height: 30 * 3.779528 });
});
afterEach(cleanup);

describe('the image processing dialog', () => {
  it('draws nothing while closed', () => {
    const { container } = render(<ImageProcessingDialog isOpen={false} imageFile={file} onClose={vi.fn()} />);
    expect(container.innerHTML).toBe('');
  });

  it('processes the picture again for every setting, and steps the threshold by 5 %', async () => {
    await open();
    expect(document.querySelector('h2')!.textContent).toBe('Image Processing');
    expect(processed.calls.at(-1)).toMatchObject({ crop: null, options: { threshold: 191, invertColor: false } });
    click(button('Decrease Threshold'));
    click(button('Decrease Threshold'));
    expect(document.querySelector('[data-threshold-value]')!.textContent).toBe('65%');
    click(checkbox('Invert Color'));
    expect(processed.calls.at(-1)).toMatchObject({ options: { threshold: 165.5, invertColor: true } });
    expect(button('Reset Crop').disabled).toBe(true);
  });

  it('confirms a landscape result as an image shape 100 px wide with a white background when asked', async () => {
    const onClose = await open();
    click(checkbox('Make White Transparent'));
    click(button('Confirm'));
    const [shape] = useDesignStore.getState().shapes;
    expect(shape).toMatchObject({
      type: 'image',
      width: 100,
      height: 50,
      fill: '#ffffff',
      src: 'data:image/png;base64,UFJPQ0VTU0VE',
      originalWidth: 566,
      originalHeight: 283,
      cropLeft: 0,
      cropTop: 0,
      cropRight: 566,
      cropBottom: 283,
    });
    expect(useDesignStore.getState().selectedShapes).toEqual([shape.id]);
    expect(JSON.parse(localStorage.getItem(IMAGE_PROCESSOR_SETTINGS_KEY)!)).toMatchObject({ makeWhiteTransparent: false });
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('cancels without adding a shape or storing the settings', async () => {
    const onClose = await open();
    click(checkbox('Smooth Edges'));
    click(button('Cancel'));
    expect(useDesignStore.getState().shapes).toEqual([]);
    expect(localStorage.getItem(IMAGE_PROCESSOR_SETTINGS_KEY)).toBeNull();
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('starts the crop box at 80 % of the shown picture, centred, 100 ms after the picture is shown', async () => {
    await open();
    const shown = document.querySelector<HTMLImageElement>('img[data-crop-source]')!;
    await act(async () => {
      shown.dispatchEvent(new Event('load'));
      await new Promise((resolve) => setTimeout(resolve, 150));
    });
    // Without a layout the picture counts as fitted into the panel less 20 px: 340 x 170 of 400 x 200.
    expect(cropWidget.props!.crop).toEqual({ unit: '%', x: 10, y: 10, width: 80, height: 80 });
    expect(processed.calls.at(-1)).toMatchObject({ crop: { x: 34, y: 17, width: 272, height: 136 }, shown: { width: 340, height: 170 } });
    expect(button('Reset Crop').disabled).toBe(false);
  });

  it('processes the box the user moved or resized once the move ends, and Reset Crop takes the whole picture', async () => {
    await open();
    act(() => cropWidget.props!.onComplete({}, { unit: '%', x: 50, y: 0, width: 50, height: 100 }));
    expect(processed.calls.at(-1)).toMatchObject({ crop: { x: 170, y: 0, width: 170, height: 170 }, shown: { width: 340, height: 170 } });
    // A box without area (a click that drew nothing) changes nothing.
    const count = processed.calls.length;
    act(() => cropWidget.props!.onComplete({}, { unit: '%', x: 5, y: 5, width: 0, height: 0 }));
    expect(processed.calls).toHaveLength(count);
    click(button('Reset Crop'));
    expect(processed.calls.at(-1)).toMatchObject({ crop: null, shown: null });
    expect(cropWidget.props!.crop).toBeUndefined();
    expect(button('Reset Crop').disabled).toBe(true);
  });

  it('tells the user when the picture cannot be processed, and offers nothing to confirm', async () => {
    processed.failure = new Error('No raster could be made');
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await open();
    expect(logged).toHaveBeenCalledWith('Failed to process image:', processed.failure);
    logged.mockRestore();
    expect(alerts.errors).toEqual([['Image Processing Failed', 'No raster could be made']]);
    expect(document.querySelector('[data-processed-image]')).toBeNull();
    expect(button('Confirm').disabled).toBe(true);
  });
});
