// Drives a fresh document store the way the editor does, with a hand-wound clock and predictable ids.

import { vi } from 'vitest';
import type { TextMeasurer } from './shapes/text/textFit';
import { deepCopy } from './copy';
import { createDesignStore, type DesignStoreApi, type ShapeUpdate } from './designStore';
import type { TextLayouter } from './shapes/text/measureText';
import type { Shape, ShapeChanges, ShapeProps, ShapeType } from './shapes/types';

/**
 * Text layout by a simple rule, for tests without a canvas: every character is half the font size wide
 * (0.6 in bold); lines break at their line breaks and at the wrap width.
 */
export const stubTextLayout: TextLayouter = (text, style, wrapWidth) => {
  const charWidth = ((style.fontSize ?? 12) * (style.bold ? 0.6 : 0.5));
  let lineCount = 0;
  let widestLine = 0;
  for (const line of text.split('\n')) {
    const width = line.length * charWidth;
    const wraps = wrapWidth === null ? 1 : Math.max(1, Math.ceil(width / wrapWidth));
    lineCount += wraps;
    widestLine = Math.max(widestLine, wrapWidth === null ? width : Math.min(width, wrapWidth));
  }
  return { lineCount, widestLine };
};

/**
 * A measuring surface for the scene graph's own text layout in tests, whose glyphs are half the font size
 * wide; installed in place of the page's canvas until the spy is restored.
 */
export function installMeasuringCanvas(): void {
  const context = {
    font: '12px Arial',
    fontKerning: 'auto',
    save() {},
    restore() {},
    clearRect() {},
    fillRect() {},
    // An unaltered picture: the scene graph checks for a browser that adds noise to read-backs.
    getImageData: (_x: number, _y: number, w: number, h: number) => ({
      data: Uint8ClampedArray.from({ length: w * h * 4 }, (_, i) => (i % 4 === 3 ? 255 : 40)),
    }),
    measureText(this: { font: string }, t: string) {
      return { width: t.length * 0.5 * Number.parseFloat(this.font.replace(/^\D*/, '')) };
    },
  };
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(context as unknown as CanvasRenderingContext2D);
}

export interface TestDesignerOptions {
  /** How texts are measured for the fits after undo, redo and loading; by default nothing is measured. */
  measureText?: TextMeasurer;
  /** Told when an add is refused because the design is full; by default nothing is told. */
  onFull?: (shapes: number) => void;
}

export class TestDesigner {
  /** Milliseconds on the history's clock. */
  clock = 1_000_000;
  private nextId = 0;
  readonly store: DesignStoreApi;

  constructor(canvas = { width: 200, height: 100 }, options: TestDesignerOptions = {}) {
    this.store = createDesignStore({
      now: () => this.clock,
      newId: () => `id-${++this.nextId}`,
      measureText: options.measureText ?? (() => null),
      onFull: options.onFull ?? (() => undefined),
    });
    this.store.getState().setCanvasSizePixels(canvas);
  }

  get state() {
    return this.store.getState();
  }

  get shapes(): Shape[] {
    return this.state.shapes;
  }

  /** The shapes as plain data, for comparing states before and after. */
  snapshot(): Shape[] {
    return deepCopy(this.state.shapes);
  }

  ids(): string[] {
    return this.shapes.map((shape) => shape.id);
  }

  names(): string[] {
    return this.shapes.map((shape) => shape.name);
  }

  shape(id: string): Shape {
    const found = this.shapes.find((shape) => shape.id === id);
    if (!found) throw new Error(`no shape ${id}`);
    return found;
  }

  advance(ms: number): this {
    this.clock += ms;
    return this;
  }

  /** Adds a shape and answers its id. */
  add(type: ShapeType, props: ShapeProps = {}): string {
    this.state.addShape(type, props);
    return this.state.selectedShapes[0];
  }

  update(id: string, props: ShapeChanges): this {
    this.state.updateShapes([{ id, props }]);
    return this;
  }

  updateAll(updates: ShapeUpdate[]): this {
    this.state.updateShapes(updates);
    return this;
  }

  select(...ids: string[]): this {
    this.state.clearSelection();
    for (const id of ids) this.state.selectShape(id, true);
    return this;
  }

  undo(): this {
    this.state.history.undo();
    return this;
  }

  redo(): this {
    this.state.history.redo();
    return this;
  }

  get pastLength(): number {
    return this.state.history.past.length;
  }
}
