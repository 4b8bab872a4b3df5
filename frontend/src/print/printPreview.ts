// The print dialog's preview, which is also the picture Print sends: the print picture of the design as the
// canvas shows it, drawn a few milliseconds at a time once the dialog has painted, decoded away from the
// page's thread before it is shown, given up when the design, its size or the resolution changes, and
// waited for by Print. It holds no React state: `usePrintPreview` binds it to the dialog's life, and a test
// drives its steps with parts of its own.

import { PICTURE_SUPERSEDED, type PrintPictureOptions } from '../designer/canvas/renderLabelImage';
import type { CanvasSize } from '../designer/designStore';
import type { Shape } from '../designer/shapes/types';

/** What a preview picture was rendered from; a picture of anything else is neither shown nor sent to the printer. */
export interface PreviewSource {
  shapes: readonly Shape[];
  canvasSize: CanvasSize;
  dpi: number;
}

export const sameSource = (a: PreviewSource, b: PreviewSource) => a.shapes === b.shapes && a.canvasSize === b.canvasSize && a.dpi === b.dpi;

/** A preview drawn: the print picture, or '' when it could not be drawn. */
export interface Preview {
  source: PreviewSource;
  image: string;
}

/** A preview being drawn, which Print waits for when it is of the design as it stands. */
interface Drawing {
  source: PreviewSource;
  picture: Promise<string>;
  controller: AbortController;
  /** `hurry` sets `awaited` once Print waits for it: the rest is then drawn in one piece, at once. */
  pace: { awaited: boolean; hurry: () => void };
}

/** A drawing given up because the design or the resolution changed meanwhile: another follows. */
const superseded = (error: unknown) => (error instanceof Error && error.message === PICTURE_SUPERSEDED) || (error instanceof DOMException && error.name === 'AbortError');

/** What the preview works with: the canvas, the drawing, the decoding and the page's frames. */
export interface PreviewParts {
  /** The design the canvas shows now. */
  canvas: () => { shapes: readonly Shape[]; canvasSize: CanvasSize };
  /** Draws the print picture of the design as it stands, at `dpi` (as `renderPrintPicture` does). */
  draw: (dpi: number, options: PrintPictureOptions) => Promise<string>;
  /** Resolves once the picture is decoded, or cannot be. */
  decode: (image: string) => Promise<void>;
  /** Runs `run` once the dialog has painted; answers the function that cancels it. */
  afterPaint: (run: () => void) => () => void;
}

export class PrintPreview {
  private open = false;
  private dpi: number;
  /**
   * The picture last drawn with what it was drawn from: shown only while that is what the canvas shows, so a
   * reopened dialog never shows the picture of an earlier design. Print reads it after the question about
   * fine barcodes, when the preview shown at the click may have been replaced meanwhile.
   */
  private drawn: Preview | null = null;
  private drawing: Drawing | null = null;
  /** The picture drawn and decoded last, which the dialog shows while it is of the design on the canvas. */
  private revealed: Preview | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly parts: PreviewParts,
    dpi: number,
  ) {
    this.dpi = dpi;
  }

  /** The dialog as it is rendered: whether it is open, and the resolution chosen. The later steps go by them. */
  setDialog(open: boolean, dpi: number): void {
    this.open = open;
    this.dpi = dpi;
  }

  /** The design on the canvas at the chosen resolution. */
  source(): PreviewSource {
    const { shapes, canvasSize } = this.parts.canvas();
    return { shapes, canvasSize, dpi: this.dpi };
  }

  /**
   * The dialog opened, or the design, its size or the resolution changed while it is open: a drawing of
   * anything else is given up at once, and once the dialog has painted the picture of the design as it
   * stands is shown when it is drawn already (by Print clicked before the paint, or before the dialog was
   * last closed), else drawn. Answers the function that cancels the step after the paint.
   */
  follow(): () => void {
    const source = this.source();
    this.giveUp(source);
    return this.parts.afterPaint(() => {
      const drawn = this.drawn;
      if (drawn?.image && sameSource(drawn.source, source)) this.reveal(drawn);
      else if (!this.drawing) this.start(source);
    });
  }

  /** The dialog closed or went away: any drawing is given up. */
  stop(): void {
    this.giveUp(null);
  }

  /** The preview to show for `source`, the design as the dialog renders it: the revealed picture if it is of it. */
  shownFor(source: PreviewSource): Preview | null {
    const revealed = this.revealed;
    return revealed && sameSource(revealed.source, source) ? revealed : null;
  }

  /** The revealed picture, whatever it is of; with `subscribe`, a store React can follow. */
  readonly revealedPreview = (): Preview | null => this.revealed;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** The picture of the design as it stands now: the preview when it is of it, else the one being drawn, else a new one. */
  readonly printPicture = async (): Promise<string> => {
    for (;;) {
      const source = this.source();
      const shown = this.drawn;
      if (shown && shown.image && sameSource(shown.source, source)) return shown.image;
      const job = this.drawing && sameSource(this.drawing.source, source) ? this.drawing : this.start(source, true);
      job.pace.hurry();
      try {
        return await job.picture;
      } catch (error) {
        if (superseded(error) && this.open) continue;
        if (!superseded(error)) console.error('Failed to generate preview:', error);
        return '';
      }
    }
  };

  /**
   * Starts drawing the print picture of `source`: the printer's dots at one pixel a dot, drawn a few
   * milliseconds at a time while the dialog stays responsive, or in one piece once Print waits for it
   * (`awaited`). Shown when done, if the dialog is still open.
   */
  private start(source: PreviewSource, awaited = false): Drawing {
    this.giveUp(source);
    const controller = new AbortController();
    let awake = () => {};
    const whenAwaited = new Promise<void>((resolve) => (awake = resolve));
    const pace = {
      awaited,
      hurry: () => {
        pace.awaited = true;
        awake();
      },
    };
    const picture = this.parts.draw(source.dpi, { signal: controller.signal, awaited: () => pace.awaited, whenAwaited });
    const job: Drawing = { source, picture, controller, pace };
    this.drawing = job;
    const show = (image: string) => {
      if (!this.open || controller.signal.aborted) return;
      this.reveal((this.drawn = { source, image }));
    };
    picture.then(
      (image) => {
        if (this.drawing === job) this.drawing = null;
        show(image);
      },
      (error) => {
        if (this.drawing === job) this.drawing = null;
        if (superseded(error)) return;
        console.error('Failed to generate preview:', error);
        show('');
      },
    );
    return job;
  }

  /**
   * Shows a drawn picture once decoded away from the page's thread: a 600 dpi label is millions of pixels,
   * which the first frame that shows them would otherwise decode itself, holding the page for hundreds of ms.
   * Not while the dialog is closed (the next opening shows it), nor once another has been drawn.
   */
  private reveal(drawn: Preview): void {
    void this.parts.decode(drawn.image).then(() => {
      if (!this.open || this.drawn !== drawn || this.revealed === drawn) return;
      this.revealed = drawn;
      for (const listener of this.listeners) listener();
    });
  }

  /** Gives up a drawing of anything but `source` (of everything when null). */
  private giveUp(source: PreviewSource | null): void {
    const job = this.drawing;
    if (!job || (source && sameSource(job.source, source))) return;
    job.controller.abort();
    this.drawing = null;
  }
}
