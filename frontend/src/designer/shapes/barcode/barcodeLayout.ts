// Where the bars and the value of a symbol go. Every bar is one run of bar modules of the pattern, placed
// at its exact module position: a symbol drawn in parts (guarded EAN and UPC, whose guard bars are taller)
// keeps its parts edge to edge, so no fractional module width can open a gap between them.

import { SVG_NS, xmlAttribute } from '../image/pictureUrl';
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

/** The CSS font of a part's value, as the encoder measures it. */
export function valueFont(options: Pick<PartOptions, 'fontOptions' | 'fontSize' | 'font'>): string {
  return `${options.fontOptions} ${options.fontSize}px ${options.font}`;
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

/** A number as written into markup: at most six decimals, so sums of module widths carry no float noise. */
function num(value: number): string {
  return String(Number(value.toFixed(6)));
}

export interface SymbolLook {
  background: string;
  lineColor: string;
  font: string;
  fontOptions: string;
}

/**
 * The drawing as SVG markup: the background, the bars as one path in the line colour and the value's
 * parts. `crisp` asks for bars without soft edges; only a drawing laid out on whole dots should ask.
 */
export function symbolMarkup(drawing: SymbolDrawing, look: SymbolLook, crisp = false): string {
  const { width, height } = drawing;
  const background = look.background ? `<rect x="0" y="0" width="${num(width)}" height="${num(height)}" fill="${xmlAttribute(look.background)}"/>` : '';
  const d = drawing.bars.map((b) => `M${num(b.x)} ${num(b.y)}h${num(b.width)}v${num(b.height)}h${num(-b.width)}z`).join('');
  const path = d ? `<path d="${d}" fill="${xmlAttribute(look.lineColor)}"${crisp ? ' shape-rendering="crispEdges"' : ''}/>` : '';
  const style =
    (look.fontOptions.includes('bold') ? ' font-weight="bold"' : '') + (look.fontOptions.includes('italic') ? ' font-style="italic"' : '');
  const texts = drawing.texts
    .map(
      (t) =>
        `<text x="${num(t.x)}" y="${num(t.y)}" font-family="${xmlAttribute(look.font)}" font-size="${num(t.fontSize)}"${style} ` +
        `text-anchor="${t.anchor}" fill="${xmlAttribute(look.lineColor)}">${xmlText(t.text)}</text>`,
    )
    .join('');
  return `<svg xmlns="${SVG_NS}" width="${num(width)}" height="${num(height)}" viewBox="0 0 ${num(width)} ${num(height)}">${background}${path}${texts}</svg>`;
}

/** Text content of an XML element; characters XML cannot carry at all become a replacement mark. */
function xmlText(value: string): string {
  return value
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/[\x00-\x08\x0b\x0c\x0e-\x1f]/g, '\ufffd');
}
