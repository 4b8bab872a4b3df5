import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PrintPictureOptions } from '../designer/canvas/renderLabelImage';
import type { Shape } from '../designer/shapes/types';
import { PrintPreview, type PreviewParts } from './printPreview';

/** A drawing the preview started, finished or failed by the test. */
interface Drawing {
  dpi: number;
  options: PrintPictureOptions;
  finish: (image: string) => void;
  fail: (error: unknown) => void;
}

const shape = (id: string) => ({ id, type: 'rectangle', x: 1, y: 1, width: 10, height: 10 }) as Shape;
/** Lets every promise the steps so far started settle. */
const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * The preview with parts of the test's own, driven as the dialog drives it: rendered open or closed, its
 * design changed, its frame painted; drawings and decodings end when the test says.
 */
function previewDialog() {
  const design = { shapes: [] as readonly Shape[], canvasSize: { width: 200, height: 100 } };
  const drawings: Drawing[] = [];
  let frames: Array<() => void> = [];
  let slowDecoding = false;
  const decoding: Array<() => void> = [];
  const parts: PreviewParts = {
    canvas: () => ({ shapes: design.shapes, canvasSize: design.canvasSize }),
    // As the print picture does, the drawing ends when it ends: a given-up one may still arrive late.
    draw: (dpi, options) => new Promise<string>((finish, fail) => drawings.push({ dpi, options, finish, fail })),
    decode: () => (slowDecoding ? new Promise<void>((done) => decoding.push(done)) : Promise.resolve()),
    afterPaint: (run) => {
      frames.push(run);
      return () => {
        frames = frames.filter((frame) => frame !== run);
      };
    },
  };
  const preview = new PrintPreview(parts, 203);
  let cancelFollow: (() => void) | undefined;
  // What the dialog's effect does for an opening and for each change while open: the last one's step after
  // the paint is cancelled first.
  const follow = () => {
    cancelFollow?.();
    cancelFollow = preview.follow();
  };
  return {
    preview,
    drawings,
    open(dpi = 203) {
      preview.setDialog(true, dpi);
      follow();
    },
    close() {
      preview.setDialog(false, 203);
      cancelFollow?.();
      preview.stop();
    },
    /** A change of the design on the canvas; an open dialog follows it. */
    change(open = true) {
      design.shapes = [...design.shapes, shape(`s${design.shapes.length}`)];
      if (open) follow();
    },
    paint() {
      const due = frames;
      frames = [];
      for (const run of due) run();
    },
    decodeSlowly(slow: boolean) {
      slowDecoding = slow;
    },
    finishDecoding() {
      for (const done of decoding.splice(0)) done();
    },
    /** Opened and drawn, its picture still being decoded: a large picture takes a while. */
    async drawnStillDecoding(image: string) {
      slowDecoding = true;
      this.open();
      this.paint();
      drawings.at(-1)!.finish(image);
      await settle();
    },
    /** The picture the dialog shows for the design as it stands now, if any. */
    shown: () => preview.shownFor(preview.source())?.image ?? null,
  };
}

let dialog: ReturnType<typeof previewDialog>;

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  dialog = previewDialog();
});

afterEach(() => vi.restoreAllMocks());

describe('the print preview', () => {
  it('is drawn once the dialog has painted, not before, and shown once drawn', async () => {
    dialog.open();
    expect(dialog.drawings).toEqual([]);
    dialog.paint();
    expect(dialog.drawings.map(({ dpi, options }) => [dpi, options.awaited!()])).toEqual([[203, false]]);
    dialog.drawings[0]!.finish('A');
    await settle();
    expect(dialog.shown()).toBe('A');
  });

  it('gives up the drawing under way when the design changes; that picture, arriving late, is neither shown nor sent', async () => {
    dialog.open();
    dialog.paint();
    const [first] = dialog.drawings;
    dialog.change();
    expect(first!.options.signal!.aborted).toBe(true);
    dialog.paint();
    expect(dialog.drawings).toHaveLength(2);
    first!.finish('A');
    await settle();
    expect(dialog.preview.revealedPreview()).toBeNull();
    dialog.drawings[1]!.finish('B');
    await settle();
    expect(dialog.shown()).toBe('B');
    await expect(dialog.preview.printPicture()).resolves.toBe('B');
    expect(dialog.drawings).toHaveLength(2);
  });

  it('Print while the preview is drawn waits for that drawing, which from then on is drawn in one piece', async () => {
    dialog.open();
    dialog.paint();
    const [drawing] = dialog.drawings;
    expect(drawing!.options.awaited!()).toBe(false);
    let hurried = false;
    void drawing!.options.whenAwaited!.then(() => (hurried = true));
    await settle();
    expect(hurried).toBe(false);
    const printed = dialog.preview.printPicture();
    expect(drawing!.options.awaited!()).toBe(true);
    await Promise.resolve();
    expect(hurried).toBe(true);
    drawing!.finish('A');
    await expect(printed).resolves.toBe('A');
    expect(dialog.drawings).toHaveLength(1);
    await settle();
    expect(dialog.shown()).toBe('A');
  });

  it('Print before the first paint draws the picture once, in one piece; the paint meanwhile draws none of its own', async () => {
    dialog.open();
    const printed = dialog.preview.printPicture();
    dialog.paint();
    expect(dialog.drawings.map(({ dpi, options }) => [dpi, options.awaited!()])).toEqual([[203, true]]);
    dialog.drawings[0]!.finish('A');
    await expect(printed).resolves.toBe('A');
    dialog.paint();
    await settle();
    expect(dialog.drawings).toHaveLength(1);
    expect(dialog.shown()).toBe('A');
  });

  it('Print waiting for a drawing that a change gives up gets the picture of the design as it then stands', async () => {
    dialog.open();
    dialog.paint();
    const printed = dialog.preview.printPicture();
    dialog.change();
    const [first] = dialog.drawings;
    expect(first!.options.signal!.aborted).toBe(true);
    // As a drawing given up ends at its next step, in the page's own realm (the test's signal is Node's).
    first!.fail(new DOMException('This operation was aborted', 'AbortError'));
    await settle();
    expect(dialog.drawings.map(({ options }) => options.awaited!())).toEqual([true, true]);
    dialog.drawings[1]!.finish('B');
    await expect(printed).resolves.toBe('B');
  });

  it('a picture decoded only after the dialog closed is shown at the next opening on the same design, not drawn again', async () => {
    await dialog.drawnStillDecoding('A');
    expect(dialog.shown()).toBeNull();
    dialog.close();
    dialog.finishDecoding();
    await settle();
    expect(dialog.preview.revealedPreview()).toBeNull();
    dialog.decodeSlowly(false);
    dialog.open();
    dialog.paint();
    await settle();
    expect(dialog.shown()).toBe('A');
    expect(dialog.drawings).toHaveLength(1);
  });

  it('a picture is never shown for another design: not once decoded while the new one is drawn, nor at an opening after a change', async () => {
    await dialog.drawnStillDecoding('A');
    dialog.change();
    dialog.paint();
    dialog.finishDecoding();
    await settle();
    expect(dialog.preview.revealedPreview()?.image).toBe('A');
    expect(dialog.shown()).toBeNull();
    dialog.drawings[1]!.finish('B');
    await settle();
    dialog.finishDecoding();
    await settle();
    expect(dialog.shown()).toBe('B');
    // Closed, changed, opened again: nothing until the picture of the design as it now stands is drawn.
    dialog.close();
    dialog.change(false);
    dialog.open();
    expect(dialog.shown()).toBeNull();
    dialog.paint();
    expect(dialog.drawings).toHaveLength(3);
  });

  it('a picture that cannot be drawn is shown as none, and Print draws it again', async () => {
    dialog.open();
    dialog.paint();
    dialog.drawings[0]!.fail(new Error('Stage is not found!'));
    await settle();
    expect(dialog.preview.shownFor(dialog.preview.source())).toMatchObject({ image: '' });
    expect(console.error).toHaveBeenCalledWith('Failed to generate preview:', expect.any(Error));
    const printed = dialog.preview.printPicture();
    expect(dialog.drawings).toHaveLength(2);
    dialog.drawings[1]!.fail(new Error('Stage is not found!'));
    await expect(printed).resolves.toBe('');
  });
});
