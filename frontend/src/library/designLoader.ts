// Turns a parsed design (stored content text, an exported design file, a bare list of shapes or a record
// holding one under "designContent") into the list of shape records for the document store. It never
// fails: every problem is logged and gives a shorter or an empty list.

import { MAX_DESIGN_SHAPES, shapeLabel, type MemberReset, type ShapeChange } from '../designer/loadValidation';
import { isRecord, readContentNumber } from './contentValues';
import { normalizeShape } from './normalizeShape';

/** Layer nodes that are canvas furniture, not shapes. */
const CANVAS_NODE_IDS: ReadonlySet<unknown> = new Set(['canvas-background', 'canvas-border']);

/** The content's top-level version; 0 when it has none. A version that is no number reads NaN. */
function contentVersion(content: unknown): number {
  if (!isRecord(content) || !content.version) return 0;
  return readContentNumber(content.version);
}

/** The shape nodes of every layer of a stage, in layer order; nodes without an id in attrs are no shapes. */
function layerShapeNodes(children: unknown[]): unknown[] {
  const nodes: unknown[] = [];
  for (const layer of children) {
    if (!isRecord(layer) || layer.className !== 'Layer' || !Array.isArray(layer.children)) continue;
    for (const node of layer.children) {
      if (!isRecord(node) || !isRecord(node.attrs) || !node.attrs.id) continue;
      if (CANVAS_NODE_IDS.has(node.id) || CANVAS_NODE_IDS.has(node.attrs.id)) continue;
      nodes.push(node);
    }
  }
  return nodes;
}

function isEmptyList(value: unknown): boolean {
  return Array.isArray(value) && value.length === 0;
}

type ShapeSource = 'list' | 'designContent' | 'children' | 'layers';

/** Where the shapes are: the list itself, "designContent", or the children of a stage. */
function locateShapeList(content: unknown): { source: ShapeSource; list: unknown } {
  if (Array.isArray(content)) return { source: 'list', list: content };
  // A text or a number carries no shapes; that is an empty design, not a malformed one.
  if (!isRecord(content)) return { source: 'list', list: [] };
  const listed = content.designContent || [];
  if (!isEmptyList(listed) || !Array.isArray(content.children)) return { source: 'designContent', list: listed };
  if (!Object.hasOwn(content, 'attrs')) return { source: 'children', list: content.children };
  return { source: 'layers', list: layerShapeNodes(content.children) };
}

function takeShapeList(content: unknown): unknown {
  const { source, list } = locateShapeList(content);
  if (source === 'children' || source === 'layers') console.warn('loadContent: Taking the shapes from a stage structure');
  if (source === 'layers') console.warn('loadContent: Reading the layers of a stage in JSON form');
  return list;
}

/**
 * Whether parsed content has the form of a design: a stage whose children are a list (an empty design
 * included), a record with a list of shapes under "designContent", or a list of shapes. A stage whose
 * children are no list, an empty list, a number or a text hold no design, though the loader reads each as
 * an empty one; opened, such content would replace the design on screen by nothing, and a save then
 * write that nothing over the stored row.
 */
export function holdsDesign(content: unknown): boolean {
  if (Array.isArray(content)) return content.length > 0;
  if (!isRecord(content)) return false;
  if (Array.isArray(content.designContent) && content.designContent.length > 0) return true;
  return Array.isArray(content.children);
}

/** The number of items the content holds where `loadContent` takes its shapes from, none of them read. */
export function contentShapeCount(content: unknown): number {
  if (!content) return 0;
  try {
    const { list } = locateShapeList(content);
    return Array.isArray(list) ? list.length : 0;
  } catch {
    // Content that cannot even be walked yields no shapes when it is loaded.
    return 0;
  }
}

/** The alert text that refuses a design of more shapes than the editor works with. */
export function tooManyShapesText(count: number): string {
  const figure = (n: number) => n.toLocaleString('en-US');
  return `This design has ${figure(count)} shapes; the editor opens designs of at most ${figure(MAX_DESIGN_SHAPES)} shapes. Nothing was loaded.`;
}

/** The refusal text for content of more shapes than the editor works with, or undefined when it may load. */
export function designSizeRefusal(content: unknown): string | undefined {
  const count = contentShapeCount(content);
  return count > MAX_DESIGN_SHAPES ? tooManyShapesText(count) : undefined;
}

/** What the loader learns of the shapes it rebuilds, beyond the records themselves. */
export interface LoadNotes {
  /** Members that held a value of the wrong kind. */
  resets: MemberReset[];
  /** What else the rebuild changed of a shape as written. */
  changes: ShapeChange[];
}

function normalizeAll(list: unknown[], notes?: LoadNotes): unknown[] {
  const shapes: unknown[] = [];
  list.forEach((item, index) => {
    try {
      const outcome = normalizeShape(item);
      if ('shape' in outcome) {
        shapes.push(outcome.shape);
        const label = shapeLabel(outcome.shape);
        for (const member of outcome.reset) {
          console.warn(`loadContent: Shape "${label}" at index ${index} has a "${member}" of the wrong type; it takes the default`);
          notes?.resets.push({ shape: label, member });
        }
        for (const change of outcome.changes) notes?.changes.push({ id: outcome.shape.id, shape: label, change });
      } else if (outcome.rejected === 'invalid') console.warn(`loadContent: Skipping invalid shape at index ${index}:`, item);
      else console.warn(`loadContent: Unknown shape type at index ${index}:`, outcome.type);
    } catch (error) {
      console.error(`loadContent: Error processing shape at index ${index}:`, error, item);
    }
  });
  return shapes;
}

/**
 * A versioned item as found, except that a node carrying its shape under "attrs" (as every stage and design
 * file does) gives that shape: it is the shape the writer meant, and read as the node it is no shape at all.
 */
function unwrapNode(item: unknown): unknown {
  return isRecord(item) && isRecord(item.attrs) ? { ...item.attrs } : item;
}

/**
 * The shape records of a parsed design, ready to be checked and handed to `loadDesign`. Content without a
 * version (or below 1) is rebuilt shape by shape over the type defaults; versioned content is handed back
 * as found, apart from the shapes it holds as nodes, so its items are not necessarily shapes and callers
 * check them. `notes`, when given, learns each member of a rebuilt shape that held a value of the wrong
 * kind, and what else the rebuild changed.
 */
export function loadContent(content?: unknown, notes?: LoadNotes): unknown[] {
  if (!content) {
    console.warn('loadContent: No content data provided');
    return [];
  }
  try {
    const version = contentVersion(content);
    const list = takeShapeList(content);
    if (!Array.isArray(list)) {
      console.error('loadContent: Invalid content format, expected array or object with designContent/children:', content);
      return [];
    }
    if (!(version < 1)) return list.map(unwrapNode);
    return normalizeAll(list, notes);
  } catch (error) {
    console.error('loadContent: Error processing content:', error, content);
    return [];
  }
}
