// Designs the benchmarks draw: shapes of seven kinds (rectangles, circles, polygons, lines, outlines, texts,
// path texts) on a grid, the way a busy label lays them out, with a barcode, a QR code and a title.

const KINDS = ['rectangle', 'circle', 'polygon', 'line', 'geometry', 'text', 'path-text'];
const STAR = [14, 0, 17, 10, 28, 10, 19, 17, 22, 28, 14, 21, 6, 28, 9, 17, 0, 10, 11, 10];

/**
 * `count` shapes in rows of `columns` from (10, 10) canvas pixels, `step` apart across and down, each about
 * `size` pixels; ids s0, s1, … `sized(i)` may give shape i a size of its own ([width, height]).
 */
export function shapeGrid({ count = 500, columns = 20, step = [18.4, 22], size = 14, sized = () => null } = {}) {
  const out = [];
  const k = size / 14; // the texts' sizes were set for shapes of 14 pixels
  for (let i = 0; i < count; i++) {
    const type = KINDS[i % KINDS.length];
    const x = 10 + (i % columns) * step[0];
    const y = 10 + Math.floor(i / columns) * step[1];
    const props = { id: `s${i}`, x, y, width: size, height: size, strokeWidth: 1 };
    const own = sized(i);
    if (own) Object.assign(props, { width: own[0], height: own[1] });
    if (type === 'text') Object.assign(props, { width: 16 * k, height: 10 * k, text: `T${i}`, fontSize: 7 * k, fontFamily: 'Oswald' });
    if (type === 'path-text') Object.assign(props, { text: 'ROUND', fontSize: 4 * k, width: 16 * k, height: 16 * k });
    if (type === 'geometry') Object.assign(props, { points: STAR.map((v) => v * k), fill: '#fde047' });
    if (type === 'polygon') Object.assign(props, { sides: 5 + (i % 4) });
    if (type === 'circle') Object.assign(props, { fill: '#93c5fd' });
    out.push([type, props]);
  }
  return out;
}

const PX_PER_MM = 3.779528;

/** 500 shapes over a label of `w` x `h` mm: a grid of 497, an EAN-13 barcode, a QR code and a title over it. */
export function busyLabel(w, h) {
  const [cw, ch] = [w * PX_PER_MM, h * PX_PER_MM];
  const columns = 20;
  const rows = Math.ceil(497 / columns);
  const step = [(cw - 20) / columns, (ch - 20) / rows];
  return [
    ...shapeGrid({ count: 497, columns, step, size: Math.min(...step) * 0.75 }),
    ['barcode', { id: 'code', x: cw * 0.5, y: ch * 0.8, width: cw * 0.6, height: ch * 0.15, format: 'EAN13', text: '590123412345' }],
    ['qrcode', { id: 'qr', x: cw * 0.85, y: ch * 0.3, width: ch * 0.25, height: ch * 0.25, text: 'Q0098', level: 'M' }],
    ['text', { id: 'title', x: cw * 0.5, y: ch * 0.12, width: cw * 0.8, height: ch * 0.1, text: 'QUORIX LOGISTICS', fontSize: ch * 0.06 }],
  ];
}
