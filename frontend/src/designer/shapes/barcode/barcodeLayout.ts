// Where the bars and the value of a symbol go. Every bar is one run of bar modules of the pattern, placed
// at its exact module position: a symbol drawn in parts (guarded EAN and UPC, whose guard bars are taller)
// keeps its parts edge to edge, so no fractional module width can open a gap between them.

import type { SymbolPart } from './symbology';

export interface Bar {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface ValueText {
  x: number;
  /** Base line. */
  y: number;
  anchor: 'start' | 'middle' | 'end';
  text: string;
  fontSize: number;
}

export interface SymbolDrawing {
  width: number;
  height: number;
  bars: Bar[];
  texts: ValueText[];
}

/** The width of a text in a CSS font. */
export type MeasureText = (text: string, font: string) => number;

/** How far below its base line a letter reaches, as a share of the font size ("Q", "g", "p"). */
export const VALUE_DESCENT = 0.2;

type PartOptions = SymbolPart['options'];

/** The CSS font of a part's value, as it is measured and drawn: the family quoted, as one name, then a sans-serif face where the family is missing. */
export function valueFont(options: Pick<PartOptions, 'fontOptions' | 'fontSize' | 'font'>): string {
  const family = String(options.font ?? '').replace(/["\\]/g, '');
  return `${options.fontOptions} ${options.fontSize}px "${family}", sans-serif`;
}

/** Sets a 2D context's font and alignment for one value text of a drawing. */
export function setValueText(context: CanvasRenderingContext2D, text: ValueText, look: Pick<PartOptions, 'fontOptions' | 'font'>): void {
  context.font = valueFont({ fontOptions: look.fontOptions, fontSize: text.fontSize, font: look.font });
  context.textAlign = text.anchor === 'start' ? 'left' : text.anchor === 'end' ? 'right' : 'center';
}

/** The runs of bar modules of a pattern, as [first module, module count]. */
export function barRuns(data: string): Array<[number, number]> {
  const runs: Array<[number, number]> = [];
  let start = -1;
  for (let i = 0; i <= data.length; i++) {
    const bar = data[i] === '1';
    if (bar && start < 0) start = i;
    else if (!bar && start >= 0) {
      runs.push([start, i - start]);
      start = -1;
    }
  }
  return runs;
}

/**
 * Lays out the symbol's parts left to right. A symbol of one part whose value is wider than its bars
 * grows to the value's width, the bars placed by the value's alignment; a symbol of several parts is
 * exactly as wide as its modules. With `onDots`, every edge of a bar lies on a whole unit (the module
 * width must then be whole too) and the picture's size is rounded up.
 */
export function layoutSymbol(parts: readonly SymbolPart[], measure: MeasureText, onDots = false): SymbolDrawing {
  const first = parts[0]?.options;
  if (!first) throw new Error('The symbol has no parts');
  const single = parts.length === 1;
  const bars: Bar[] = [];
  const texts: ValueText[] = [];
  let x = first.marginLeft;
  let height = 0;
  for (const part of parts) {
    const o = part.options;
    const showsText = o.displayValue && part.text.length > 0;
    const textWidth = showsText ? measure(part.text, valueFont(o)) : 0;
    const barsWidth = part.data.length * o.width;
    let partWidth = single ? Math.max(textWidth, barsWidth) : barsWidth;
    let padding = 0;
    if (single && showsText && barsWidth < textWidth) {
      if (o.textAlign === 'center') padding = (textWidth - barsWidth) / 2;
      else if (o.textAlign === 'right') padding = textWidth - barsWidth;
    }
    if (onDots) {
      partWidth = Math.ceil(partWidth);
      padding = Math.floor(padding);
    }
    const top = onDots ? Math.round(o.marginTop) : o.marginTop;
    const bottom = onDots ? Math.round(o.marginTop + o.height) : o.marginTop + o.height;
    for (const [start, count] of barRuns(part.data)) {
      bars.push({ x: x + padding + start * o.width, y: top, width: count * o.width, height: bottom - top });
    }
    if (showsText) {
      const y = o.marginTop + o.height + o.textMargin + o.fontSize - VALUE_DESCENT * o.fontSize;
      if (o.textAlign === 'left' || padding > 0) texts.push({ x, y, anchor: 'start', text: part.text, fontSize: o.fontSize });
      else if (o.textAlign === 'right') texts.push({ x: x + partWidth - 1, y, anchor: 'end', text: part.text, fontSize: o.fontSize });
      else texts.push({ x: x + partWidth / 2, y, anchor: 'middle', text: part.text, fontSize: o.fontSize });
    }
    const partHeight = o.height + (showsText ? o.fontSize + o.textMargin : 0) + o.marginTop + o.marginBottom;
    height = Math.max(height, partHeight);
    x += partWidth;
  }
  const width = x + first.marginRight;
  return onDots ? { width: Math.ceil(width), height: Math.ceil(height), bars, texts } : { width, height, bars, texts };
}
