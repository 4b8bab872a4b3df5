import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { ExportDialog } from './ExportDialog';
import { exportBaseName, labelPdfPage, pngWithResolution } from './exportFile';
import { EXPORT_SETTINGS_KEY, parseExportSettings } from './exportSettings';
import { showConfirm, showErrorAlert, showSuccessToast } from '../kit/alerts';
import { renderLabelImage } from '../designer/canvas/renderLabelImage';
import { useDesignStore } from '../designer/designStore';
import { PIXELS_PER_MM } from '../designer/labelParameters';
import { setTransport } from '../bridge';
import { cleanup, click, key, render } from '../kit/testing';
import { button, fakeNative, flush, setLabelGlobals, type FakeNative } from '../library/dialogTesting';

vi.mock('../kit/alerts', () => ({ showErrorAlert: vi.fn(async () => undefined), showSuccessToast: vi.fn(), showConfirm: vi.fn() }));
vi.mock('../designer/canvas/renderLabelImage', async (original) => ({ ...(await original<object>()), renderLabelImage: vi.fn() }));

// A real 1 x 1 PNG, so that the PDF writer can read it.
const PNG_BASE64 = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';
const PNG_URL = `data:image/png;base64,${PNG_BASE64}`;
const onClose = vi.fn();
let native: FakeNative;

/** The shell: the save dialog answers `path` (null = cancelled); the writer keeps what it is given. */
function shell(path: string | null, writeFailure?: string) {
  native = fakeNative({
    'plugin:dialog|save': () => path,
    'plugin:fs|write_file': () => {
      if (writeFailure) throw new Error(writeFailure);
      return null;
    },
  });
}

const dialog = () => document.querySelector<HTMLElement>('[data-export-dialog]');
const saveOptions = () => native.argsOf('plugin:dialog|save').map((a) => a!.options);
const written = () => native.argsOf('plugin:fs|write_file').map((a) => ({ path: a!.path, bytes: Uint8Array.from(atob(a!.data as string), (c) => c.charCodeAt(0)) }));
const today = () => new Date().toISOString().slice(0, 10);

async function exportAs(format: 'png' | 'pdf' | 'json', dpi?: 203 | 300 | 600) {
  click(dialog()!.querySelector(`[data-export-format="${format}"]`)!);
  if (dpi) click(dialog()!.querySelector(`[data-export-dpi="${dpi}"]`)!);
  click(button(dialog()!, 'Export'));
  await flush(10);
}

// The PDF writer is loaded on first use; loading it once here keeps that out of the exports' timing.
beforeAll(async () => {
  await import('jspdf');
});

beforeEach(() => {
  localStorage.clear();
  vi.mocked(renderLabelImage).mockResolvedValue(PNG_URL);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  setLabelGlobals({ labelName: 'Shelf A', labelWidth: 60, labelHeight: 30, labelType: 'rectangle', designKey: 'KEY0000001' });
  useDesignStore.getState().loadDesign([]);
  useDesignStore.getState().setCanvasSizePixels({ width: 60 * PIXELS_PER_MM, height: 30 * PIXELS_PER_MM });
});

afterEach(() => {
  cleanup();
  setTransport(null);
  vi.clearAllMocks();
  vi.restoreAllMocks();
});

describe('the suggested file name', () => {
  it.each([
    ['Shelf A', 300, '2025-03-05T12:00:00Z', 'Shelf A-300dpi-2025-03-05'],
    ['', 203, '2025-03-05T12:00:00Z', 'design-203dpi-2025-03-05'],
    [undefined, 600, '2025-12-31T23:59:59.999Z', 'design-600dpi-2025-12-31'],
    ['a/b:c', 203, '0999-01-02T00:00:00Z', 'a_b:c-203dpi-0999-01-02'],
  ])('%s at %s dpi on %s is %s', (name, dpi, when, expected) => {
    expect(exportBaseName(name, dpi, new Date(when))).toBe(expected);
  });

  it.each([
    ['Shelf A/B', 'Shelf A_B'],
    ['..\\up', '.._up'],
    ['tab\tand\nline', 'tab_and_line'],
    ['bell\u0007 del\u007f c1\u0085', 'bell_ del_ c1_'],
    ['Grüße: <ok> *?', 'Grüße: <ok> *?'],
  ])('a label named %j is offered as %j: no path separator or control character reaches the name', (name, part) => {
    expect(exportBaseName(name, 203, new Date('2025-03-05T12:00:00Z'))).toBe(`${part}-203dpi-2025-03-05`);
  });

  it('carries the UTC date: shortly before midnight behind UTC it is already the next day', () => {
    // 23:30 on 4 March at UTC-5 is 04:30 on 5 March in UTC.
    expect(exportBaseName('x', 203, new Date('2025-03-04T23:30:00-05:00'))).toBe('x-203dpi-2025-03-05');
  });
});

describe('the stored choices', () => {
  it.each([
    [null, { format: 'png', dpi: 203, includeBackground: false }],
    ['{"format":"pdf","dpi":600,"includeBackground":true}', { format: 'pdf', dpi: 600, includeBackground: true }],
    ['{"format":"","dpi":0,"includeBackground":null}', { format: 'png', dpi: 203, includeBackground: false }],
    ['{"format":"svg","dpi":450}', { format: 'png', dpi: 450, includeBackground: false }],
  ])('%s gives %o', (text, expected) => {
    expect(parseExportSettings(text)).toEqual(expected);
  });

  it('are shown as chosen cards; a resolution that matches no card leaves all three plain and is still used', async () => {
    localStorage.setItem(EXPORT_SETTINGS_KEY, '{"format":"json","dpi":450}');
    shell('/tmp/out.json');
    render(<ExportDialog isOpen onClose={onClose} />);
    const pressed = () => [...dialog()!.querySelectorAll('[aria-pressed="true"]')].map((b) => b.textContent);
    expect(pressed()).toEqual(['JSON DataJson format data, perfect for importing and further editing']);
    click(button(dialog()!, 'Export'));
    await flush(10);
    expect(saveOptions()[0]).toEqual({ defaultPath: `Shelf A-450dpi-${today()}.json`, filters: [{ name: 'JSON File', extensions: ['json'] }] });
  });

  it('a text that does not parse gives the start values and is not written back on mounting', () => {
    localStorage.setItem(EXPORT_SETTINGS_KEY, 'nope');
    shell(null);
    render(<ExportDialog isOpen={false} onClose={onClose} />);
    expect(console.error).toHaveBeenCalledWith('Failed to parse saved export settings:', expect.any(SyntaxError));
    expect(localStorage.getItem(EXPORT_SETTINGS_KEY)).toBe('nope');
  });
});

describe('exporting', () => {
  it('shows the three formats and resolutions, and draws nothing while closed', () => {
    shell(null);
    const { rerender } = render(<ExportDialog isOpen={false} onClose={onClose} />);
    expect(dialog()).toBeNull();
    rerender(<ExportDialog isOpen onClose={onClose} />);
    expect(dialog()!.querySelector('h2')!.textContent).toBe('Export Design');
    expect([...dialog()!.querySelectorAll('[data-export-format] span:first-of-type')].map((s) => s.textContent)).toEqual(['PNG Image', 'PDF Document', 'JSON Data']);
    // The PDF holds a picture of the label; it is not called a vector format.
    expect(dialog()!.querySelector('[data-export-format="pdf"]')!.textContent).toBe(
      "PDF DocumentOne page of the label's size holding a picture of the label, ready to print or share",
    );
    expect([...dialog()!.querySelectorAll('[data-export-dpi]')].map((s) => s.textContent)).toEqual([
      '203 DPIStandard thermal printer',
      '300 DPIHigh quality printing',
      '600 DPIProfessional quality',
    ]);
  });

  it('writes the PNG picture at the chosen resolution, stores the choices and closes with the toast', async () => {
    shell('/home/u/Shelf A.png');
    render(<ExportDialog isOpen onClose={onClose} />);
    click(dialog()!.querySelector('[role="switch"]')!);
    await exportAs('png', 300);
    expect(renderLabelImage).toHaveBeenCalledWith({ dpi: 300, background: 'label' });
    expect(saveOptions()).toEqual([{ defaultPath: `Shelf A-300dpi-${today()}.png`, filters: [{ name: 'PNG Image', extensions: ['png'] }] }]);
    // The picture with its resolution, so that other programs show it at the label's size.
    expect(written()).toEqual([{ path: '/home/u/Shelf A.png', bytes: pngWithResolution(Uint8Array.from(atob(PNG_BASE64), (c) => c.charCodeAt(0)), 300) }]);
    expect(localStorage.getItem(EXPORT_SETTINGS_KEY)).toBe('{"format":"png","dpi":300,"includeBackground":true}');
    expect(showSuccessToast).toHaveBeenCalledWith('Design successfully exported as PNG (300 DPI)!');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('suggests the folder last used for the same kind of file, and a bare name for a kind not exported yet', async () => {
    shell('/home/u/labels/first.png');
    const { rerender } = render(<ExportDialog isOpen onClose={onClose} />);
    await exportAs('png');
    shell('/home/u/pdfs/first.pdf');
    rerender(<ExportDialog isOpen={false} onClose={onClose} />);
    rerender(<ExportDialog isOpen onClose={onClose} />);
    await exportAs('pdf');
    shell('/tmp/next.png');
    rerender(<ExportDialog isOpen={false} onClose={onClose} />);
    rerender(<ExportDialog isOpen onClose={onClose} />);
    await exportAs('png');
    await exportAs('json');
    expect(saveOptions().map((o) => (o as { defaultPath: string }).defaultPath)).toEqual([`/home/u/labels/Shelf A-203dpi-${today()}.png`, `Shelf A-203dpi-${today()}.json`]);
  });

  it('a written file whose settings cannot be stored is reported as written, not as a failed export', async () => {
    shell('/home/u/Shelf A.png');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('The quota has been exceeded.');
    });
    render(<ExportDialog isOpen onClose={onClose} />);
    await exportAs('png', 300);
    expect(written().map((w) => w.path)).toEqual(['/home/u/Shelf A.png']);
    expect(showErrorAlert).toHaveBeenCalledWith(
      'Export Settings Not Saved',
      'The design was exported as PNG (300 DPI) to /home/u/Shelf A.png, but the export settings could not be remembered: The quota has been exceeded.',
    );
    expect(vi.mocked(showErrorAlert).mock.calls.some(([title]) => title === 'Export Failed')).toBe(false);
    expect(showSuccessToast).not.toHaveBeenCalled();
  });

  it('refuses a PNG or PDF of a label with a barcode that cannot be drawn, and still writes the JSON design', async () => {
    useDesignStore.getState().loadDesign([{ id: 'b1', type: 'barcode', name: 'Price', x: 100, y: 50, width: 80, height: 40, format: 'EAN13', text: 'ABC' }]);
    shell('/tmp/a.png');
    render(<ExportDialog isOpen onClose={onClose} />);
    for (const format of ['png', 'pdf'] as const) {
      await exportAs(format);
      expect(showErrorAlert).toHaveBeenLastCalledWith('Export Failed', 'The barcode "Price" has a value that EAN13 does not accept.');
    }
    expect(renderLabelImage).not.toHaveBeenCalled();
    expect(saveOptions()).toEqual([]);
    expect(localStorage.getItem(EXPORT_SETTINGS_KEY)).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    await exportAs('json');
    expect(written()).toHaveLength(1);
  });

  it.each([
    ['"Export Anyway" writes the file', true, 1],
    ['"Cancel" writes nothing and keeps the dialog', false, 0],
  ])('asks before a barcode on one dot per module at the resolution: %s', async (_name, goOn, files) => {
    useDesignStore.getState().loadDesign([{ id: 'b1', type: 'barcode', name: 'Code', x: 100, y: 50, width: 80, height: 40 }]);
    vi.mocked(showConfirm).mockResolvedValue(goOn);
    shell('/tmp/a.png');
    render(<ExportDialog isOpen onClose={onClose} />);
    await exportAs('png', 203);
    expect(showConfirm).toHaveBeenCalledWith(
      'Barcode May Not Scan',
      'The barcode "Code" prints at 203 dpi with 1 dot per module, which many scanners cannot read: for 2 dots per module it needs a width of at least 25.28 mm.',
      { confirmText: 'Export Anyway', icon: 'warning' },
    );
    expect(written()).toHaveLength(files);
    expect(onClose).toHaveBeenCalledTimes(files);
    expect(showErrorAlert).not.toHaveBeenCalled();
    // The JSON design file carries no picture and asks nothing.
    vi.mocked(showConfirm).mockClear();
    if (!goOn) {
      await exportAs('json');
      expect(showConfirm).not.toHaveBeenCalled();
      expect(written()).toHaveLength(1);
    }
  });

  it('renders without the background unless it is asked for', async () => {
    shell('/tmp/a.png');
    render(<ExportDialog isOpen onClose={onClose} />);
    await exportAs('png');
    expect(renderLabelImage).toHaveBeenCalledWith({ dpi: 203, background: 'none' });
  });

  it.each([
    ['a 60 x 30 mm label: landscape', 60, 30, [170.08, 85.04]],
    ['a 50 x 50 mm label: portrait', 50, 50, [141.73, 141.73]],
    ['a 30 x 60 mm label: portrait', 30, 60, [85.04, 170.08]],
  ])('writes a one-page PDF of %s', async (_, width, height, [pw, ph]) => {
    setLabelGlobals({ labelName: 'Shelf A', labelWidth: width, labelHeight: height });
    const page = labelPdfPage();
    expect([page.width, page.height]).toEqual([(width / 25.4) * 72, (height / 25.4) * 72]);
    expect(page.orientation).toBe(width > height ? 'landscape' : 'portrait');
    shell('/tmp/a.pdf');
    render(<ExportDialog isOpen onClose={onClose} />);
    await exportAs('pdf', 600);
    expect(saveOptions()[0]).toEqual({ defaultPath: `Shelf A-600dpi-${today()}.pdf`, filters: [{ name: 'PDF Document', extensions: ['pdf'] }] });
    const pdf = new TextDecoder('latin1').decode(written()[0].bytes);
    expect(pdf.startsWith('%PDF-')).toBe(true);
    expect(pdf.match(/\/Type \/Page\b/g)).toHaveLength(1);
    const box = pdf.match(/\/MediaBox \[([^\]]+)\]/)![1].trim().split(/\s+/);
    expect(Number(box[2])).toBeCloseTo(pw, 1);
    expect(Number(box[3])).toBeCloseTo(ph, 1);
    // The picture fills the page: drawn with the page's width and height from its corner.
    expect(pdf).toContain(`${box[2]} 0 0 ${box[3]} 0. 0. cm`);
    expect(showSuccessToast).toHaveBeenCalledWith('Design successfully exported as PDF (600 DPI)!');
  });

  it('writes the JSON design file as UTF-8, without rendering a picture', async () => {
    useDesignStore.getState().addShape('text', { text: 'Grüße' });
    shell('/tmp/a.json');
    render(<ExportDialog isOpen onClose={onClose} />);
    await exportAs('json', 600);
    expect(renderLabelImage).not.toHaveBeenCalled();
    expect(saveOptions()[0]).toEqual({ defaultPath: `Shelf A-600dpi-${today()}.json`, filters: [{ name: 'JSON File', extensions: ['json'] }] });
    const text = new TextDecoder().decode(written()[0].bytes);
    const file = JSON.parse(text);
    expect(file.children[0].children[0].attrs.text).toBe('Grüße');
    expect(file.labelProperties).toEqual({ designKey: 'KEY0000001', name: 'Shelf A', templateId: 0, labelWidth: 60, labelHeight: 30, labelType: 'rectangle', margin: 0 });
    expect(text).toContain('\n  "designSize": {\n');
    expect(showSuccessToast).toHaveBeenCalledWith('Design successfully exported as JSON!');
  });

  it('cancelling the save dialog writes, stores and shows nothing, and keeps the dialog open', async () => {
    shell(null);
    render(<ExportDialog isOpen onClose={onClose} />);
    await exportAs('pdf', 300);
    expect(written()).toEqual([]);
    expect(localStorage.getItem(EXPORT_SETTINGS_KEY)).toBeNull();
    expect([showSuccessToast, showErrorAlert].map((f) => vi.mocked(f).mock.calls.length)).toEqual([0, 0]);
    expect(onClose).not.toHaveBeenCalled();
    expect(dialog()!.querySelector('[aria-pressed="true"][data-export-format="pdf"]')).not.toBeNull();
  });

  it.each([
    ['the writer refuses the path', () => shell('/tmp/a.png', 'forbidden path: /tmp/a.png'), 'forbidden path: /tmp/a.png'],
    ['the canvas has no stage', () => { shell('/tmp/a.png'); vi.mocked(renderLabelImage).mockRejectedValue(new Error('Stage is not found!')); }, 'Stage is not found!'],
  ])('when %s it alerts "Export Failed" with the text and stores nothing', async (_, arrange, text) => {
    arrange();
    render(<ExportDialog isOpen onClose={onClose} />);
    await exportAs('png');
    expect(showErrorAlert).toHaveBeenCalledWith('Export Failed', text);
    expect(localStorage.getItem(EXPORT_SETTINGS_KEY)).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    expect(button(dialog()!, 'Export').disabled).toBe(false);
  });

  it('"Export" reads "Exporting..." while under way; Cancel, the close button and Escape still close; the dimmed area does not', async () => {
    let answer!: (path: string | null) => void;
    native = fakeNative({ 'plugin:dialog|save': () => new Promise((resolve) => (answer = resolve)) });
    render(<ExportDialog isOpen onClose={onClose} />);
    click(dialog()!);
    expect(onClose).not.toHaveBeenCalled();
    click(button(dialog()!, 'Export'));
    await flush();
    expect(button(dialog()!, 'Exporting...').disabled).toBe(true);
    click(button(dialog()!, 'Cancel'));
    click(button(dialog()!, 'Close'));
    key('Escape');
    expect(onClose).toHaveBeenCalledTimes(3);
    answer(null);
    await flush();
    expect(button(dialog()!, 'Export').disabled).toBe(false);
  });
});
