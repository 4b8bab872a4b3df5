// Turns a parsed design (stored content text, an exported design file, a bare list of shapes or a record
// holding one under "designContent") into the list of shape records for the document store. It never
// fails: every problem is logged and gives a shorter or an empty list.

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

/** Where the shapes are: the list itself, "designContent", or the children of a stage. */
function takeShapeList(content: unknown): unknown {
  if (Array.isArray(content)) return content;
  // A text or a number carries no shapes; that is an empty design, not a malformed one.
  if (!isRecord(content)) return [];
  const listed = content.designContent || [];
  if (!isEmptyList(listed) || !Array.isArray(content.children)) return listed;
  console.warn('loadContent: Taking the shapes from a stage structure');
  if (!Object.hasOwn(content, 'attrs')) return content.children;
  console.warn('loadContent: Reading the layers of a stage in JSON form');
  return layerShapeNodes(content.children);
}

function normalizeAll(list: unknown[]): unknown[] {
  const shapes: unknown[] = [];
  list.forEach((item, index) => {
    try {
      const outcome = normalizeShape(item);
      if ('shape' in outcome) shapes.push(outcome.shape);
      else if (outcome.rejected === 'invalid') console.warn(`loadContent: Skipping invalid shape at index ${index}:`, item);
      else console.warn(`loadContent: Unknown shape type at index ${index}:`, outcome.type);
    } catch (error) {
      console.error(`loadContent: Error processing shape at index ${index}:`, error, item);
    }
  });
  return shapes;
}

/**
 * The shape records of a parsed design, ready to be checked and handed to `loadDesign`. Content without a
 * version (or below 1) is rebuilt shape by shape over the type defaults; versioned content is handed back
 * as found, so its items are not necessarily shapes and callers check them.
 */
export function loadContent(content?: unknown): unknown[] {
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
    if (!(version < 1)) return [...list];
    return normalizeAll(list);
  } catch (error) {
    console.error('loadContent: Error processing content:', error, content);
    return [];
  }
}
