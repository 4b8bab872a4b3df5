// Outline generators and the written-out outlines of the shape gallery, in its preview space: a 40 × 40
// square with its centre at (20, 20), y growing downwards, each outline a flat list x0, y0, x1, y1, …

const CENTRE = 20;

/** A star of n points: 2n vertices alternating between the outer and the inner radius, the first straight up. */
export function starPoints(n: number, inner: number, outer: number): number[] {
  const step = (2 * Math.PI) / (2 * n);
  const points: number[] = [];
  for (let i = 0; i < 2 * n; i++) {
    const r = i % 2 === 0 ? outer : inner;
    points.push(CENTRE + r * Math.sin(i * step), CENTRE - r * Math.cos(i * step));
  }
  return points;
}

/** A flower of k petals: 360 points, one per degree, the radius swinging between inner and outer. */
export function flowerPoints(k: number, inner: number, outer: number): number[] {
  const points: number[] = [];
  for (let d = 0; d < 360; d++) {
    const theta = (d * Math.PI) / 180;
    const r = (inner + outer) / 2 + ((outer - inner) / 2) * Math.sin(k * theta);
    points.push(CENTRE + r * Math.cos(theta), CENTRE + r * Math.sin(theta));
  }
  return points;
}

const pairs = (list: readonly (readonly [number, number])[]): number[] => list.flatMap(([x, y]) => [x, y]);

export const heartOutline: readonly number[] = pairs([
  [20, 36.89], [17.59, 34.48], [7.27, 23.34], [5.62, 20.87], [4.39, 18.42], [3.64, 15.95], [3.38, 13.41], [3.56, 11.37],
  [4.08, 9.47], [4.92, 7.76], [6.03, 6.28], [7.38, 5.06], [8.93, 4.14], [10.66, 3.57], [12.52, 3.37], [14.65, 3.63],
  [16.66, 4.4], [18.47, 5.6], [20, 7.18], [21.53, 5.6], [23.34, 4.4], [25.35, 3.63], [27.48, 3.37], [29.34, 3.57],
  [31.07, 4.14], [32.62, 5.06], [33.97, 6.28], [35.08, 7.76], [35.92, 9.47], [36.44, 11.37], [36.62, 13.41], [36.36, 15.95],
  [35.61, 18.42], [34.38, 20.87], [32.73, 23.34], [22.41, 34.5],
]);

export const cloudOutline: readonly number[] = pairs([
  [6.9, 18.22], [6.12, 18.45], [5.34, 18.85], [3.9, 20.07], [2.76, 21.76], [2.36, 22.74], [2.11, 23.78], [2.01, 24.87],
  [2.11, 25.99], [2.41, 27.13], [2.95, 28.26], [3.74, 29.37], [4.81, 30.45], [6.18, 31.46], [7.88, 32.41], [11.1, 32.62],
  [17.77, 32.68], [30.88, 32.61], [32.47, 32.48], [33.79, 32.12], [34.85, 31.58], [35.7, 30.89], [36.35, 30.09], [36.83, 29.21],
  [37.37, 27.39], [37.63, 24.68], [37.42, 22.49], [36.81, 20.74], [35.89, 19.38], [34.74, 18.33], [33.43, 17.53], [30.68, 16.42],
  [30.44, 16.1], [30.32, 15.4], [30.02, 13.21], [29.6, 11.86], [28.84, 10.44], [27.62, 9.02], [25.84, 7.67], [24.73, 7.14],
  [23.37, 6.79], [21.87, 6.7], [20.31, 6.95], [18.79, 7.64], [17.42, 8.85], [16.82, 9.68], [16.29, 10.67], [15.85, 11.83],
  [15.5, 13.18], [15.28, 13.43], [14.86, 13.28], [13.48, 12.36], [12.55, 11.9], [11.48, 11.64], [10.3, 11.74], [9.01, 12.36],
  [8.46, 12.93], [8.05, 13.74], [7.53, 15.69], [7.22, 17.43], [7.08, 17.99],
]);

/** Offsets from a corner's centre for the top right quarter circle of radius 4, from its top to its right end. */
const QUARTER: readonly (readonly [number, number])[] = [
  [0, -4], [0.81, -3.92], [1.56, -3.69], [2.83, -2.83], [3.69, -1.56], [3.92, -0.81], [4, 0],
];

/**
 * The rectangle (2, 8) to (38, 32) with corners rounded at radius 4, clockwise from the top left corner's
 * lower end: four quarter circles of seven points each. Only a picture: its entry adds a rectangle.
 */
export const roundedRectangleOutline: readonly number[] = (() => {
  // Each corner turns the top right quarter by a further quarter turn clockwise: (x, y) -> (-y, x).
  const turn = ([x, y]: readonly [number, number]): [number, number] => [-y, x];
  const corners: { centre: [number, number]; turns: number }[] = [
    { centre: [6, 12], turns: 3 },
    { centre: [34, 12], turns: 0 },
    { centre: [34, 28], turns: 1 },
    { centre: [6, 28], turns: 2 },
  ];
  const points: number[] = [];
  for (const { centre, turns } of corners) {
    for (const offset of QUARTER) {
      let p: readonly [number, number] = offset;
      for (let t = 0; t < turns; t++) p = turn(p);
      points.push(centre[0] + p[0] + 0, centre[1] + p[1] + 0);
    }
  }
  return points;
})();

/** Two decimals at most, trailing zeros dropped. */
function coordinate(value: number): string {
  const text = String(Number(value.toFixed(2)));
  return text === '-0' ? '0' : text;
}

/** The closed path of an outline for its preview picture: M x,y L x,y … Z. */
export function outlinePath(points: readonly number[]): string {
  const parts: string[] = [];
  for (let i = 0; i + 1 < points.length; i += 2) {
    parts.push(`${i === 0 ? 'M' : 'L'}${coordinate(points[i])},${coordinate(points[i + 1])}`);
  }
  return parts.length > 0 ? `${parts.join(' ')} Z` : '';
}
