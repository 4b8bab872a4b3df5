import Konva from 'konva';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { wholePixels } from './canvasParts';
import { LayerDrawing, reachOf, TRANSFORMER_STEPS, unseenChanges } from './layerDrawing';
import layerDrawingSource from './layerDrawing.ts?raw';

const EDGE = 2;

// The scene graph asks a canvas for a 2D context to make its shapes and canvases; measuring them draws nothing.
beforeAll(() => {
  const calls = {
    getImageData: () => ({ data: new Uint8ClampedArray([255, 0, 0, 255]) }),
    measureText: (text: string) => ({ width: text.length * 5, actualBoundingBoxAscent: 8, actualBoundingBoxDescent: 2 }),
  };
  const context = new Proxy(calls, { get: (target, key) => (key in target ? target[key as keyof typeof target] : () => undefined) });
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(context as unknown as CanvasRenderingContext2D);
});

/** The node under a zoom, as the stage's scale places it. */
function onStage(node: Konva.Node, scale = 1) {
  const zoom = new Konva.Group({ scaleX: scale, scaleY: scale });
  zoom.add(node as Konva.Shape);
  return node;
}

describe('where a node may draw', () => {
  it.each([
    ['a filled rectangle: its bounds and the edge pixels', () => new Konva.Rect({ x: 10, y: 20, width: 30, height: 10, fill: '#000' }), 1,
      { x: 10 - EDGE, y: 20 - EDGE, width: 30 + 2 * EDGE, height: 10 + 2 * EDGE }],
    // A sharp corner's miter reaches up to ten stroke widths beyond the outline; the bounds add half of one.
    ['an outline with sharp corners: its strokes\' miters too, at the zoom', () => new Konva.Line({ points: [0, 0, 40, 0, 20, 5], closed: true, x: 50, y: 50, stroke: '#000', strokeWidth: 2 }), 2,
      { x: 100 - 2 - 2 * 10 - EDGE, y: 100 - 2 - 2 * 10 - EDGE, width: 80 + 4 + 4 * 10 + 2 * EDGE, height: 10 + 4 + 4 * 10 + 2 * EDGE }],
    ['a hidden node: nowhere', () => new Konva.Rect({ x: 10, y: 20, width: 30, height: 10, fill: '#000', visible: false }), 1,
      { x: 0, y: 0, width: 0, height: 0 }],
  ])('%s', (_name, make, scale, expected) => {
    const reach = reachOf(onStage(make(), scale)).scene;
    for (const key of ['x', 'y', 'width', 'height'] as const) expect(reach[key]).toBeCloseTo(expected[key], 5);
  });

  it('a shape drawn by a function of its own, and a group holding one, may draw anywhere', () => {
    const lines = new Konva.Shape({ sceneFunc: (context) => context.fillRect(0, 0, 500, 500) });
    const group = new Konva.Group();
    group.add(new Konva.Shape({ sceneFunc: () => undefined }));
    for (const node of [lines, group]) {
      const { scene, hit } = reachOf(onStage(node));
      expect(scene.width).toBeGreaterThan(1e8);
      expect(hit.width).toBeGreaterThan(1e8);
    }
  });

  it('a hit region reaches as far as its press band does, beyond what is drawn', () => {
    const { scene, hit } = reachOf(onStage(new Konva.Rect({ x: 10, y: 20, width: 30, height: 10, fill: '#000', hitStrokeWidth: 10, lineJoin: 'round' })));
    expect(scene.x).toBeCloseTo(10 - EDGE, 5);
    expect(hit.x).toBeCloseTo(10 - EDGE - 5, 5);
  });
});

describe('whole device pixels of a box', () => {
  it.each([
    ['rounded outwards', { x: 1.2, y: 2.7, width: 3, height: 1 }, 1, { x: 1, y: 2, width: 4, height: 2 }],
    ['at two pixels a unit', { x: 1.2, y: 2.7, width: 3, height: 1 }, 2, { x: 2, y: 5, width: 7, height: 3 }],
    ['cut to the canvas', { x: -5, y: 90, width: 20, height: 50 }, 1, { x: 0, y: 90, width: 15, height: 10 }],
    ['nothing outside it', { x: 200, y: 0, width: 5, height: 5 }, 1, { x: 0, y: 0, width: 0, height: 0 }],
  ])('%s', (_name, box, ratio, expected) => {
    expect(wholePixels(box, 0, 100, 100, ratio)).toEqual(expected);
  });
});

// The drawing replaces and calls members of the scene graph past its typed interface, where the compiler
// cannot see them; the version is pinned exactly, and this fails before a new one that renamed or dropped any
// of them could draw stale pictures.
describe('the scene graph members the drawing hooks', () => {
  const methods: [string, object, readonly string[]][] = [
    ['Node', Konva.Node.prototype, ['_setAttr', '_requestDraw', '_remove', '_fire']],
    // _drawChildNodes: the drag's own drawing replaces it on the layer, and the drawing looks for that.
    ['Container', Konva.Container.prototype, ['add', '_clearChildren', '_drawChildNodes']],
    ['Transformer', Konva.Transformer.prototype, TRANSFORMER_STEPS],
    ['Layer', Konva.Layer.prototype, ['batchDraw', 'draw', 'drawScene', 'drawHit', 'getIntersection']],
    ['Stage', Konva.Stage.prototype, ['_getOwnerWindow']],
  ];
  const fields = (): [string, object, string][] => {
    const layer = new Konva.Layer();
    return [
      ['Text', new Konva.Text({ text: 'a' }), 'textArr'],
      ['Canvas', layer.getCanvas(), '_canvas'],
      ['Context', layer.getCanvas().getContext(), '_context'],
    ];
  };

  it.each(methods.flatMap(([owner, proto, names]) => names.map((name) => [`${owner}.${name}`, proto, name] as const)))(
    '%s is a method',
    (_name, proto, name) => {
      expect(typeof (proto as Record<string, unknown>)[name]).toBe('function');
    },
  );

  it('the fields it reads are there', () => {
    for (const [owner, object, name] of fields()) expect((object as Record<string, unknown>)[name], `${owner}.${name}`).toBeTruthy();
  });

  it('every underscored member the drawing names is one of those', () => {
    const checked = new Set([...methods.flatMap(([, , names]) => names), ...fields().map(([, , name]) => name)]);
    const named = new Set(layerDrawingSource.match(/\b_[A-Za-z]\w*/g));
    expect([...named].filter((name) => !checked.has(name))).toEqual([]);
  });
});

describe('changes undone before anything is drawn', () => {
  it('ask for no frame and leave the next frame to the changes seen around them', () => {
    const frames: Array<() => void> = [];
    const request = vi.spyOn(Konva.Util, 'requestAnimFrame').mockImplementation((callback) => void frames.push(callback as () => void));
    const container = document.createElement('div');
    document.body.appendChild(container);
    const stage = new Konva.Stage({ container, width: 200, height: 100 });
    const layer = new Konva.Layer();
    const box = new Konva.Rect({ x: 10, y: 10, width: 20, height: 20, fill: '#000' });
    const other = new Konva.Rect({ x: 100, y: 10, width: 20, height: 20, fill: '#000' });
    layer.add(box, other);
    stage.add(layer);
    const drawing = LayerDrawing.track(layer);
    const runFrames = () => frames.splice(0).forEach((frame) => frame());
    try {
      layer.batchDraw();
      runFrames();
      const { full, partial } = drawing.counts;
      // A picture's looks, put on and taken off within one step: the screen has nothing new to show.
      unseenChanges(layer, () => {
        box.fill('#f00');
        box.strokeWidth(3);
        box.visible(false);
        stage.scale({ x: 2, y: 2 });
        stage.scale({ x: 1, y: 1 });
        box.visible(true);
        box.strokeWidth(0);
        box.fill('#000');
      });
      expect(frames).toHaveLength(0);
      // A change seen outside it is drawn as ever, in part.
      other.fill('#00f');
      expect(frames).toHaveLength(1);
      runFrames();
      expect(drawing.counts).toMatchObject({ full, partial: partial + 1 });
    } finally {
      drawing.release();
      stage.destroy();
      container.remove();
      request.mockRestore();
    }
  });
});
