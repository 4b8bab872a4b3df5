import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { LOADING_PRINTERS, PrintDialog } from './PrintDialog';
import { PRINT_SETTINGS_KEY } from './printSettings';
import { showConfirm, showErrorAlert, showSuccessToast } from '../kit/alerts';
import { usePrintResolution } from '../designer/printResolution';
import { renderPrintPicture } from '../designer/canvas/renderLabelImage';
import { useDesignStore } from '../designer/designStore';
import { setTransport } from '../bridge';
import { blur, cleanup, click, key, mouse, render, typeInto } from '../kit/testing';
import { button, fakeNative, flush as flushPromises, setLabelGlobals, type FakeNative, type NativeHandler } from '../library/dialogTesting';

vi.mock('../kit/alerts', () => ({ showErrorAlert: vi.fn(async () => undefined), showSuccessToast: vi.fn(), showConfirm: vi.fn() }));
vi.mock('../designer/canvas/renderLabelImage', async (original) => ({ ...(await original<object>()), renderPrintPicture: vi.fn() }));

/** What describe_print_queue answers for a raw queue, and for queues with CUPS's stock label drivers. */
const RAW_QUEUE = { resolutions: [], defaultResolution: null, smallestPage: null };
const labelDriver = (resolutions: number[], own: number) => ({ resolutions, defaultResolution: own, smallestPage: { width: 12.7, height: 12.7 } });
const queues = (byName: Record<string, object>): NativeHandler => (args) => byName[(args as { printerName: string }).printerName] ?? RAW_QUEUE;

const picture = (dpi: number) => `data:image/png;base64,${btoa(`label at ${dpi}`)}`;
const onClose = vi.fn();
let native: FakeNative;

function printers(names: string[] | (() => never), extra: Record<string, NativeHandler> = {}) {
  native = fakeNative({
    list_printers: () => (typeof names === 'function' ? names() : names),
    get_printer_dpi: () => null,
    describe_print_queue: () => RAW_QUEUE,
    print_label_protocol: () => null,
    ...extra,
  });
}

const dialog = () => document.querySelector<HTMLElement>('[data-print-dialog]');
const selects = () => [...dialog()!.querySelectorAll<HTMLButtonElement>('button[aria-haspopup="listbox"]')];
const [PRINTER, PROTOCOL, DPI, DEPTH] = [0, 1, 2, 3];
const stored = () => JSON.parse(localStorage.getItem(PRINT_SETTINGS_KEY)!);
const previewImage = () => dialog()!.querySelector<HTMLImageElement>('img[alt="preview"]');
const renderedDpis = () => vi.mocked(renderPrintPicture).mock.calls.map(([dpi]) => dpi);

/** The frames after the dialog's first paint, after which its preview is drawn. */
const painted = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0)))));

/** The promises a step started, the frame after them, and what that frame started. */
async function flush() {
  await flushPromises();
  await painted();
  await flushPromises();
}

async function choose(select: number, label: string) {
  click(selects()[select]);
  mouse([...document.querySelectorAll<HTMLElement>('li[role="option"]')].find((li) => li.textContent === label)!, 'mousedown');
  await flush();
}

function mount(isOpen = true) {
  const rendered = render(<PrintDialog isOpen={isOpen} onClose={onClose} />);
  return { ...rendered, setOpen: (open: boolean) => rendered.rerender(<PrintDialog isOpen={open} onClose={onClose} />) };
}

async function mountOpen() {
  const rendered = mount();
  await flush();
  return rendered;
}

async function print() {
  click(button(dialog()!, 'Print'));
  await flush();
}

beforeEach(() => {
  localStorage.clear();
  vi.mocked(renderPrintPicture).mockImplementation(async (dpi) => picture(dpi));
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  setLabelGlobals({ labelWidth: 60, labelHeight: 30 });
  useDesignStore.getState().loadDesign([]);
});

afterEach(() => {
  cleanup();
  setTransport(null);
  vi.clearAllMocks();
  vi.restoreAllMocks();
});

describe('the remembered settings', () => {
  it('are read once when mounted and written back at once, also while closed; nothing is asked then', () => {
    printers([]);
    const { container } = mount(false);
    expect(container.innerHTML).toBe('');
    expect(localStorage.getItem(PRINT_SETTINGS_KEY)).toBe(
      '{"printerName":"","protocol":"windows_printing","dpi":203,"copies":1,"offsetX":0,"offsetY":0,"rotate90":false,"printDepth":12}',
    );
    expect(native.calls).toEqual([]);
    expect(renderPrintPicture).not.toHaveBeenCalled();
  });

  it.each([
    ['dpi 0 and copies 0', '{"printerName":"Zebra","dpi":0,"copies":0,"printDepth":15}', { printerName: 'Zebra', dpi: 203, copies: 1, printDepth: 15 }],
    ['a text that is not JSON', 'not json', { printerName: '', dpi: 203, copies: 1, printDepth: 12 }],
  ])('a stored record with %s is rewritten with the values taken', (_, text, expected) => {
    localStorage.setItem(PRINT_SETTINGS_KEY, text);
    printers([]);
    mount(false);
    expect(stored()).toMatchObject(expected);
  });

  it('remember every choice, keep them across closing, and are written whoever changes them', async () => {
    printers(['Office', 'Zebra']);
    const { setOpen } = await mountOpen();
    expect(stored().printerName).toBe('Office');
    await choose(PRINTER, 'Zebra');
    await choose(PROTOCOL, 'ZPL Protocol');
    await choose(DPI, '300');
    await choose(DEPTH, 'High');
    typeInto(dialog()!.querySelector<HTMLInputElement>('#print-copies')!, '3');
    typeInto(dialog()!.querySelector<HTMLInputElement>('#print-offset-x')!, '-1.5');
    typeInto(dialog()!.querySelector<HTMLInputElement>('#print-offset-y')!, '');
    click(dialog()!.querySelector('[role="switch"]')!);
    await flush();
    const chosen = { printerName: 'Zebra', protocol: 'ZPL', dpi: 300, copies: 3, offsetX: -1.5, offsetY: 0, rotate90: true, printDepth: 15 };
    expect(stored()).toEqual(chosen);
    setOpen(false);
    setOpen(true);
    await flush();
    expect(selects().map((s) => s.textContent)).toEqual(['Zebra', 'ZPL Protocol', '300', 'High']);
    expect(dialog()!.querySelector<HTMLInputElement>('#print-offset-x')!.value).toBe('-1.5');
    expect(stored()).toEqual(chosen);
  });
});

describe('printers and resolution', () => {
  it('the dialog is painted with "Loading printers…" before the spooler answers; the preview follows the paint, not the list', async () => {
    let answer!: (names: string[]) => void;
    printers([], { list_printers: () => new Promise<string[]>((resolve) => (answer = resolve)) });
    // The frames come when the test says: a slow first render must not let one pass unseen.
    const frames: FrameRequestCallback[] = [];
    const request = vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => frames.push(callback));
    try {
      mount();
      await flushPromises();
      expect(selects()[PRINTER].textContent).toBe(LOADING_PRINTERS);
      expect(button(dialog()!, 'Refresh Printer List').disabled).toBe(true);
      expect(dialog()!.textContent).toContain('Generating Preview...');
      expect(renderPrintPicture).not.toHaveBeenCalled();
      expect(frames.length).toBeGreaterThan(0);
      // The frame is painted; the preview is drawn in the task after it.
      act(() => frames.splice(0).forEach((frame) => frame(performance.now())));
      await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    } finally {
      request.mockRestore();
    }
    await flushPromises();
    expect(renderedDpis()).toEqual([203]);
    expect(previewImage()!.src).toBe(picture(203));
    expect(selects()[PRINTER].textContent).toBe(LOADING_PRINTERS);
    answer(['Office', 'Zebra']);
    await flush();
    expect(selects()[PRINTER].textContent).toBe('Office');
    expect(native.argsOf('get_printer_dpi')).toEqual([{ printerName: 'Office' }]);
  });

  it('loads the printers on opening, chooses the first, asks its resolution once, also across reopening', async () => {
    printers(['Office', 'Zebra']);
    const { setOpen } = await mountOpen();
    expect(selects()[PRINTER].textContent).toBe('Office');
    expect(native.argsOf('get_printer_dpi')).toEqual([{ printerName: 'Office' }]);
    const listings = native.argsOf('list_printers').length;
    setOpen(false);
    setOpen(true);
    await flush();
    expect(native.argsOf('list_printers').length).toBe(listings + 1);
    expect(native.argsOf('get_printer_dpi')).toHaveLength(1);
    await choose(PRINTER, 'Zebra');
    expect(native.argsOf('get_printer_dpi')).toEqual([{ printerName: 'Office' }, { printerName: 'Zebra' }]);
  });

  it('a detected resolution is added to the options, chosen, and locks "DPI"', async () => {
    printers(['Zebra'], { get_printer_dpi: () => 406 });
    await mountOpen();
    expect(selects()[DPI].textContent).toBe('406');
    expect(selects()[DPI].disabled).toBe(true);
    expect(stored().dpi).toBe(406);
    expect(renderedDpis().at(-1)).toBe(406);
  });

  it.each([
    ['answers null', () => null],
    ['fails', () => { throw 'no such printer'; }],
  ])('when the resolution query %s, "DPI" stays selectable', async (_, answer) => {
    printers(['Zebra'], { get_printer_dpi: answer });
    await mountOpen();
    expect(selects()[DPI].disabled).toBe(false);
    click(selects()[DPI]);
    expect([...document.querySelectorAll('li[role="option"]')].map((li) => li.textContent)).toEqual(['203', '300', '600']);
  });

  const dpiChoices = () => {
    click(selects()[DPI]);
    const options = [...document.querySelectorAll('li[role="option"]')].map((li) => li.textContent);
    click(selects()[DPI]);
    return options;
  };

  it("offers the resolutions the chosen queue reports, starting from the queue's own, and the usual three where it reports none", async () => {
    localStorage.setItem(PRINT_SETTINGS_KEY, '{"printerName":"Office","dpi":600}');
    printers(['Office', 'CPCL', 'ZPL'], { describe_print_queue: queues({ CPCL: labelDriver([203], 203), ZPL: labelDriver([203, 300, 600], 300) }) });
    const { setOpen } = await mountOpen();
    expect(native.argsOf('describe_print_queue')).toEqual([{ printerName: 'Office' }]);
    expect(dpiChoices()).toEqual(['203', '300', '600']);
    expect(selects()[DPI].textContent).toBe('600');
    // A queue whose driver prints at 203 dpi only: nothing else is offered, and the picture is drawn at it.
    await choose(PRINTER, 'CPCL');
    expect(dpiChoices()).toEqual(['203']);
    expect(selects()[DPI].textContent).toBe('203');
    expect(selects()[DPI].disabled).toBe(false);
    expect(renderedDpis().at(-1)).toBe(203);
    await print();
    expect(native.argsOf('print_label_protocol')[0]!.payload).toMatchObject({ printerName: 'CPCL', dpi: 203, imageData: picture(203) });
    // Another queue starts from its own; a choice among its resolutions is kept across reopening.
    await choose(PRINTER, 'ZPL');
    expect(dpiChoices()).toEqual(['203', '300', '600']);
    expect(selects()[DPI].textContent).toBe('300');
    await choose(DPI, '600');
    setOpen(false);
    setOpen(true);
    await flush();
    expect(native.argsOf('describe_print_queue').at(-1)).toEqual({ printerName: 'ZPL' });
    expect(selects()[DPI].textContent).toBe('600');
    expect(stored()).toMatchObject({ printerName: 'ZPL', dpi: 600 });
  });

  it.each([
    ['a resolution it offers stays', '{"printerName":"ZPL","dpi":600}', 600],
    ['one it does not offer gives way to its own', '{"printerName":"CPCL","dpi":300}', 203],
  ])('for the stored printer, %s', async (_, record, dpi) => {
    localStorage.setItem(PRINT_SETTINGS_KEY, record);
    printers(['CPCL', 'ZPL'], { describe_print_queue: queues({ CPCL: labelDriver([203], 203), ZPL: labelDriver([203, 300, 600], 300) }) });
    await mountOpen();
    expect(selects()[DPI].textContent).toBe(String(dpi));
    expect(stored().dpi).toBe(dpi);
  });

  it('a queue that cannot be asked leaves the usual three', async () => {
    printers(['Zebra'], { describe_print_queue: () => { throw 'The printer or class does not exist.'; } });
    await mountOpen();
    expect(dpiChoices()).toEqual(['203', '300', '600']);
    expect(console.warn).toHaveBeenCalledWith('Failed to read the print queue:', 'The printer or class does not exist.');
  });

  it("says before printing that a label smaller than the queue's smallest page prints lower, with system printing only", async () => {
    setLabelGlobals({ labelWidth: 60, labelHeight: 8 });
    printers(['ZPL', 'Raw'], { describe_print_queue: queues({ ZPL: labelDriver([203, 300, 600], 203) }) });
    await mountOpen();
    const note = () => dialog()!.querySelector('[data-small-label-note]')?.textContent ?? null;
    expect(note()).toBe("This printer's smallest page is 12.7 × 12.7 mm, larger than the label: it prints centred on that page, 2.3 mm lower than on the label. TSPL, ZPL, EPL and CPCL print it in place.");
    await choose(PROTOCOL, 'ZPL Protocol');
    expect(note()).toBeNull();
    await choose(PROTOCOL, 'Linux Printing (CUPS)');
    expect(note()).not.toBeNull();
    await choose(PRINTER, 'Raw');
    expect(note()).toBeNull();
  });

  it('a failing printer list alerts "Failed to Load Printers" with the text and keeps the list', async () => {
    let fail = false;
    printers(() => {
      if (fail) throw 'Failed to get printers on Linux: lpstat: not found';
      return ['Zebra'] as never;
    });
    await mountOpen();
    fail = true;
    click(button(dialog()!, 'Refresh Printer List'));
    await flush();
    expect(showErrorAlert).toHaveBeenCalledWith('Failed to Load Printers', 'Failed to get printers on Linux: lpstat: not found');
    click(selects()[PRINTER]);
    expect([...document.querySelectorAll('li[role="option"]')].map((li) => li.textContent)).toEqual(['Zebra']);
  });

  it('with no printers nothing is chosen, "Print" is disabled and the preview is still shown', async () => {
    printers([]);
    await mountOpen();
    expect(selects()[PRINTER].textContent).toBe('Select Printer');
    expect(button(dialog()!, 'Print').disabled).toBe(true);
    expect(previewImage()!.src).toBe(picture(203));
  });

  it('a stored printer that is no longer listed stays chosen and receives the request', async () => {
    localStorage.setItem(PRINT_SETTINGS_KEY, '{"printerName":"Gone"}');
    printers(['Zebra'], { print_label_protocol: () => { throw 'lp: The printer or class does not exist.'; } });
    await mountOpen();
    expect(selects()[PRINTER].textContent).toBe('Select Printer');
    await print();
    expect((native.argsOf('print_label_protocol')[0]!.payload as { printerName: string }).printerName).toBe('Gone');
    expect(showErrorAlert).toHaveBeenCalledWith('Print Failed', 'lp: The printer or class does not exist.');
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('the preview', () => {
  it('is the print picture at the resolution, drawn on opening and again for the design, the canvas size and the resolution only', async () => {
    printers(['Zebra']);
    await mountOpen();
    expect(renderedDpis()).toEqual([203]);
    expect(previewImage()!.src).toBe(picture(203));
    const before = vi.mocked(renderPrintPicture).mock.calls.length;
    click(dialog()!.querySelector('[role="switch"]')!);
    typeInto(dialog()!.querySelector<HTMLInputElement>('#print-offset-x')!, '4');
    await choose(PROTOCOL, 'TSPL Protocol');
    expect(vi.mocked(renderPrintPicture).mock.calls.length).toBe(before);
    await choose(DPI, '600');
    expect(previewImage()!.src).toBe(picture(600));
    useDesignStore.getState().addShape('rectangle');
    await flush();
    useDesignStore.getState().setCanvasSizePixels({ width: 100, height: 50 });
    await flush();
    expect(renderedDpis().slice(before)).toEqual([600, 600, 600]);
  });

  it('never shows the picture of another design than the one on the canvas, also when the dialog is opened again after a change', async () => {
    const pictureOf = (n: number) => `data:image/png;base64,${btoa(`${n} shapes`)}`;
    vi.mocked(renderPrintPicture).mockImplementation(async () => pictureOf(useDesignStore.getState().shapes.length));
    printers(['Zebra']);
    const { setOpen } = await mountOpen();
    expect(previewImage()!.src).toBe(pictureOf(0));
    // Opened again on the same design: its picture at once, before anything is drawn anew.
    setOpen(false);
    setOpen(true);
    expect(previewImage()!.src).toBe(pictureOf(0));
    await flush();
    setOpen(false);
    act(() => useDesignStore.getState().addShape('rectangle'));
    setOpen(true);
    // The first frame of the reopened dialog, and every one until the new picture is drawn.
    expect(previewImage()).toBeNull();
    expect(dialog()!.textContent).toContain('Generating Preview...');
    await flush();
    expect(previewImage()!.src).toBe(pictureOf(1));
    // A change while it is open takes the earlier picture away at once, too.
    act(() => useDesignStore.getState().addShape('rectangle'));
    expect(previewImage()).toBeNull();
    await flush();
    expect(previewImage()!.src).toBe(pictureOf(2));
  });

  it('a picture decoded only after the dialog closed is shown at the next opening on the same design, not drawn again', async () => {
    // Decoding a large picture takes a while: the dialog is closed before it is done.
    const own = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'decode');
    const waiting: Array<() => void> = [];
    let slow = true;
    HTMLImageElement.prototype.decode = () => (slow ? new Promise<void>((resolve) => waiting.push(resolve)) : Promise.resolve());
    try {
      printers(['Zebra']);
      const { setOpen } = await mountOpen();
      expect(renderedDpis()).toEqual([203]);
      expect(previewImage()).toBeNull();
      setOpen(false);
      slow = false;
      for (const done of waiting) done();
      await flush();
      setOpen(true);
      await flush();
      expect(previewImage()!.src).toBe(picture(203));
      expect(renderedDpis()).toEqual([203]);
    } finally {
      if (own) Object.defineProperty(HTMLImageElement.prototype, 'decode', own);
      else delete (HTMLImageElement.prototype as { decode?: unknown }).decode;
    }
  });

  it('a change that arrives while a preview is drawn gives that drawing up for the new one, so Print sends the current resolution', async () => {
    printers(['Zebra']);
    let release!: () => void;
    vi.mocked(renderPrintPicture).mockImplementationOnce((dpi) => new Promise((resolve) => (release = () => resolve(picture(dpi)))));
    await mountOpen();
    expect(dialog()!.textContent).toContain('Generating Preview...');
    const first = vi.mocked(renderPrintPicture).mock.calls[0]![1]!.signal!;
    expect(first.aborted).toBe(false);
    await choose(DPI, '300');
    expect(first.aborted).toBe(true);
    expect(renderedDpis()).toEqual([203, 300]);
    expect(previewImage()!.src).toBe(picture(300));
    // The picture given up arrives late: it is neither shown nor sent.
    release();
    await flush();
    expect(previewImage()!.src).toBe(picture(300));
    await print();
    expect(native.argsOf('print_label_protocol')[0]!.payload).toMatchObject({ dpi: 300, imageData: picture(300) });
    expect(renderedDpis()).toEqual([203, 300]);
  });

  it('Print while the preview is still drawn waits for that picture instead of drawing another, which then is drawn in one piece', async () => {
    printers(['Zebra']);
    let release!: () => void;
    vi.mocked(renderPrintPicture).mockImplementationOnce((dpi) => new Promise((resolve) => (release = () => resolve(picture(dpi)))));
    await mountOpen();
    const awaited = vi.mocked(renderPrintPicture).mock.calls[0]![1]!.awaited!;
    // A preview nobody waits for is drawn a few milliseconds at a time.
    expect(awaited()).toBe(false);
    click(button(dialog()!, 'Print'));
    await flush();
    expect(awaited()).toBe(true);
    expect(native.argsOf('print_label_protocol')).toEqual([]);
    release();
    await flush();
    expect(native.argsOf('print_label_protocol')[0]!.payload).toMatchObject({ imageData: picture(203) });
    expect(renderedDpis()).toEqual([203]);
  });

  it('Print clicked before the preview began draws the picture in one piece, once', async () => {
    // The printer remembered: Print can be clicked before the first paint, when the preview begins.
    localStorage.setItem(PRINT_SETTINGS_KEY, '{"printerName":"Zebra"}');
    printers(['Zebra']);
    mount();
    expect(renderPrintPicture).not.toHaveBeenCalled();
    click(button(dialog()!, 'Print'));
    await flush();
    expect(vi.mocked(renderPrintPicture).mock.calls.map(([dpi, options]) => [dpi, options!.awaited!()])).toEqual([[203, true]]);
    expect(native.argsOf('print_label_protocol')[0]!.payload).toMatchObject({ imageData: picture(203) });
  });

  it('a picture that cannot be rendered shows "No Preview", and Print says "Failed to generate print image"', async () => {
    printers(['Zebra']);
    vi.mocked(renderPrintPicture).mockRejectedValue(new Error('Stage is not found!'));
    await mountOpen();
    expect(dialog()!.textContent).toContain('No Preview');
    expect(console.error).toHaveBeenCalledWith('Failed to generate preview:', expect.any(Error));
    await print();
    expect(vi.mocked(renderPrintPicture).mock.calls.length).toBe(2);
    expect(showErrorAlert).toHaveBeenCalledWith('Print Failed', 'Failed to generate print image');
    expect(native.argsOf('print_label_protocol')).toEqual([]);
  });
});

describe('printing', () => {
  it.each([
    ['Linux Printing (CUPS)', 'windows_printing'],
    ['TSPL Protocol', 'TSPL'],
    ['ZPL Protocol', 'ZPL'],
    ['EPL Protocol', 'EPL'],
    ['CPCL Protocol', 'CPCL'],
  ])('sends one request for %s with the preview picture, then closes with the success toast', async (label, protocol) => {
    printers(['Zebra']);
    await mountOpen();
    await choose(PROTOCOL, label);
    await print();
    expect(native.argsOf('print_label_protocol')).toEqual([
      {
        payload: {
          printerName: 'Zebra',
          imageData: picture(203),
          width: 60,
          height: 30,
          offsetX: 0,
          offsetY: 0,
          copies: 1,
          dpi: 203,
          protocol,
          rotate90: false,
          printDepth: 12,
        },
      },
    ]);
    expect(showSuccessToast).toHaveBeenCalledWith('Print job sent successfully');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a barcode whose value its format refuses', { format: 'EAN13', text: 'ABC' }, 600, 'The barcode "Price" has a value that EAN13 does not accept.'],
    [
      'a barcode too narrow for one dot per module at the resolution',
      { format: 'CODE39', text: '123456789', width: 60 },
      203,
      'The barcode "Price" is too narrow for 203 dpi, even with its wide bars at 2:1: it needs a width of at least 17.9 mm.',
    ],
  ])('refuses %s, naming the shape, and sends nothing', async (_name, fields, dpi, message) => {
    useDesignStore.getState().loadDesign([{ id: 'b1', type: 'barcode', name: 'Price', x: 100, y: 50, width: 80, height: 40, ...fields }]);
    printers(['Zebra']);
    await mountOpen();
    if (dpi !== 203) await choose(DPI, String(dpi));
    await print();
    expect(showErrorAlert).toHaveBeenCalledWith('Print Failed', message);
    expect(native.argsOf('print_label_protocol')).toEqual([]);
    expect(onClose).not.toHaveBeenCalled();
    // The same barcode wide enough prints.
    useDesignStore.getState().updateShapes([{ id: 'b1', props: { text: '123456789012', format: 'EAN13', width: 200 } }]);
    await flush();
    await print();
    expect(native.argsOf('print_label_protocol')).toHaveLength(1);
  });

  it.each([
    ['"Print Anyway" prints', true, 1],
    ['"Cancel" sends nothing', false, 0],
  ])('asks before a barcode on one dot per module at the resolution: %s', async (_name, goOn, sent) => {
    // The default barcode: 101 modules in 169 dots at 203 dpi.
    useDesignStore.getState().loadDesign([{ id: 'b1', type: 'barcode', name: 'Code', x: 100, y: 50, width: 80, height: 40 }]);
    vi.mocked(showConfirm).mockResolvedValue(goOn);
    printers(['Zebra']);
    await mountOpen();
    await print();
    expect(showConfirm).toHaveBeenCalledWith(
      'Barcode May Not Scan',
      'The barcode "Code" prints at 203 dpi with 1 dot per module, which many scanners cannot read: for 2 dots per module it needs a width of at least 25.28 mm.',
      { confirmText: 'Print Anyway', icon: 'warning' },
    );
    expect(native.argsOf('print_label_protocol')).toHaveLength(sent);
    expect(showErrorAlert).not.toHaveBeenCalled();
    // At 300 dpi it prints on 2 dots per module without a question.
    vi.mocked(showConfirm).mockClear();
    await choose(DPI, '300');
    await print();
    expect(showConfirm).not.toHaveBeenCalled();
    expect(native.argsOf('print_label_protocol')).toHaveLength(sent + 1);
  });

  it('a design changed while the question is up is printed as it stands then, not as the preview showed it at the click', async () => {
    useDesignStore.getState().loadDesign([{ id: 'b1', type: 'barcode', name: 'Code', x: 100, y: 50, width: 80, height: 40, text: 'FIRST' }]);
    vi.mocked(renderPrintPicture).mockImplementation(async () => `data:image/png;base64,${btoa(String(useDesignStore.getState().shapes[0]!.text))}`);
    let answer!: (goOn: boolean) => void;
    vi.mocked(showConfirm).mockImplementationOnce(() => new Promise<boolean>((resolve) => (answer = resolve)));
    printers(['Zebra']);
    await mountOpen();
    await print();
    expect(showConfirm).toHaveBeenCalledTimes(1);
    act(() => useDesignStore.getState().updateShapes([{ id: 'b1', props: { text: 'SECOND' } }]));
    await flush();
    expect(previewImage()!.src).toBe(`data:image/png;base64,${btoa('SECOND')}`);
    answer(true);
    await flush();
    expect((native.argsOf('print_label_protocol')[0]!.payload as { imageData: string }).imageData).toBe(`data:image/png;base64,${btoa('SECOND')}`);
  });

  it('tells the canvas the resolution it prints at, the stored one from the start', async () => {
    localStorage.setItem(PRINT_SETTINGS_KEY, JSON.stringify({ dpi: 600 }));
    usePrintResolution.setState({ dpi: 203 });
    printers([]);
    mount(false);
    await flush();
    expect(usePrintResolution.getState().dpi).toBe(600);
  });

  it('disables the margins and the print depth for system printing, with a note, and enables them for a raw job', async () => {
    printers(['Zebra']);
    await mountOpen();
    const fields = () => [
      dialog()!.querySelector<HTMLInputElement>('#print-offset-x')!.disabled,
      dialog()!.querySelector<HTMLInputElement>('#print-offset-y')!.disabled,
      selects()[DEPTH]!.disabled,
    ];
    const note = () => {
      const shown = dialog()!.querySelector<HTMLElement>('[data-print-system-note]');
      return shown && shown.style.visibility !== 'hidden' && shown.getAttribute('aria-hidden') !== 'true' ? shown.textContent : null;
    };
    expect(fields()).toEqual([true, true, true]);
    expect(note()).toBe("With system printing, the printer's own settings set the margins and the print depth.");
    await choose(PROTOCOL, 'ZPL Protocol');
    expect(fields()).toEqual([false, false, false]);
    expect(note()).toBeNull();
  });

  it('"Print" reads "Printing..." and is disabled while the request is under way', async () => {
    let answer!: () => void;
    printers(['Zebra'], { print_label_protocol: () => new Promise<null>((resolve) => (answer = () => resolve(null))) });
    await mountOpen();
    await print();
    const busy = button(dialog()!, 'Printing...');
    expect(busy.disabled).toBe(true);
    answer();
    await flush();
    expect(onClose).toHaveBeenCalled();
  });

  it('a refused request shows the native text under "Print Failed" and keeps the dialog and its choices', async () => {
    printers(['Zebra'], {
      print_label_protocol: () => {
        throw 'Print command failed: lp: The printer or class does not exist.';
      },
    });
    await mountOpen();
    typeInto(dialog()!.querySelector<HTMLInputElement>('#print-copies')!, '2');
    await print();
    expect(showErrorAlert).toHaveBeenCalledWith('Print Failed', 'Print command failed: lp: The printer or class does not exist.');
    expect(onClose).not.toHaveBeenCalled();
    expect(button(dialog()!, 'Print').disabled).toBe(false);
    expect(stored().copies).toBe(2);
  });

  it.each([
    ['2.5', 'a fraction'],
    ['100000', 'more than 9,999'],
    ['10000', 'one more than 9,999'],
  ])('copies typed as "%s" (%s) are refused in the dialog, with the rule beside the field, and nothing is sent', async (typed) => {
    printers(['Zebra']);
    await mountOpen();
    typeInto(dialog()!.querySelector<HTMLInputElement>('#print-copies')!, typed);
    expect(dialog()!.querySelector('[data-copies-refusal]')!.textContent).toBe('Copies must be a whole number from 1 to 9,999');
    expect(button(dialog()!, 'Print').disabled).toBe(true);
    expect(native.argsOf('print_label_protocol')).toEqual([]);
  });

  it('9,999 copies are sent as they stand; the up button stops there', async () => {
    printers(['Zebra']);
    await mountOpen();
    const copies = dialog()!.querySelector<HTMLInputElement>('#print-copies')!;
    typeInto(copies, '9999');
    click(copies.parentElement!.querySelector('button[aria-label="Increase value"]')!);
    expect(dialog()!.querySelector('[data-copies-refusal]')).toBeNull();
    await print();
    expect((native.argsOf('print_label_protocol')[0]!.payload as { copies: number }).copies).toBe(9999);
  });

  it('a stored count outside the rule shows the rule as soon as the dialog opens', async () => {
    localStorage.setItem(PRINT_SETTINGS_KEY, '{"printerName":"Zebra","copies":2.5}');
    printers(['Zebra']);
    await mountOpen();
    expect(dialog()!.querySelector('[data-copies-refusal]')!.textContent).toBe('Copies must be a whole number from 1 to 9,999');
    expect(button(dialog()!, 'Print').disabled).toBe(true);
  });

  it.each([
    ['0', '1', 2],
    ['-3', '1', 2],
    ['', '', 1],
  ])('copies typed as "%s" count as 1 (the field shows "%s"); the down button stops at 1', async (typed, shown, afterUp) => {
    printers(['Zebra']);
    await mountOpen();
    const copies = dialog()!.querySelector<HTMLInputElement>('#print-copies')!;
    typeInto(copies, typed);
    expect([stored().copies, copies.value]).toEqual([1, shown]);
    click(copies.parentElement!.querySelector('button[aria-label="Decrease value"]')!);
    expect(stored().copies).toBe(1);
    click(copies.parentElement!.querySelector('button[aria-label="Increase value"]')!);
    expect(stored().copies).toBe(afterUp);
  });

  it.each([
    ['', '1', 1],
    ['0', '1', 1],
    ['007', '7', 7],
    ['2.50', '2.5', 2.5],
    ['3', '3', 3],
  ])('Copies typed as "%s" and left shows "%s", the number the print uses', async (typed, shown, used) => {
    printers(['Zebra']);
    await mountOpen();
    const copies = dialog()!.querySelector<HTMLInputElement>('#print-copies')!;
    typeInto(copies, typed);
    blur(copies);
    expect([copies.value, stored().copies]).toEqual([shown, used]);
  });

  it.each([
    ['', '0', 0],
    ['-1.50', '-1.5', -1.5],
  ])('a margin typed as "%s" and left shows "%s"', async (typed, shown, used) => {
    printers(['Zebra']);
    localStorage.setItem(PRINT_SETTINGS_KEY, '{"printerName":"Zebra","protocol":"ZPL","offsetX":2}');
    await mountOpen();
    const margin = dialog()!.querySelector<HTMLInputElement>('#print-offset-x')!;
    typeInto(margin, typed);
    blur(margin);
    expect([margin.value, stored().offsetX]).toEqual([shown, used]);
  });

  it('the Cancel button, the close button, Escape and the dimmed area close the dialog', async () => {
    printers([]);
    await mountOpen();
    click(button(dialog()!, 'Cancel'));
    click(button(dialog()!, 'Close'));
    key('Escape');
    click(document.querySelector('[data-dialog-layer]')!);
    expect(onClose).toHaveBeenCalledTimes(4);
  });
});
