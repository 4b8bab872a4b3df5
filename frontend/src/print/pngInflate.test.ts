// The PDF writer's PNG reader was written against pako; what it gets in its place must answer as pako does.

import { deflateSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
// pako itself, by its file: the bare name resolves to the module under test.
// @ts-expect-error the package declares no types
import * as pako from 'pako/dist/pako.esm.mjs';
import { inflate, Inflate } from './pngInflate';

const bytes = (n: number, seed: number) => Uint8Array.from({ length: n }, (_, i) => ((i * seed) ^ (i >> 3)) & 0xff);

/** A zlib stream of the data, cut into parts at the given offsets, as a PNG holds it in several chunks. */
function cut(stream: Uint8Array, at: number[]): Uint8Array[] {
  const edges = [0, ...at.filter((a) => a < stream.length), stream.length];
  return edges.slice(1).map((end, i) => stream.subarray(edges[i], end));
}

describe('inflating PNG data for the PDF writer', () => {
  it.each([
    ['stored, in one part', deflateSync(bytes(5000, 7), { level: 0 }), []],
    ['compressed, in one part', deflateSync(bytes(5000, 7), { level: 9 }), []],
    ['compressed, in uneven parts', deflateSync(bytes(70000, 13), { level: 6 }), [1, 2, 100, 4000]],
    ['stored in several blocks, cut inside a block header', deflateSync(bytes(140000, 3), { level: 0 }), [65540, 65541, 131000]],
    ['of nothing', deflateSync(new Uint8Array(0)), [3]],
  ])('gives what pako gives for a stream %s', (_name, stream, at) => {
    const ours = new Inflate();
    const theirs = new pako.Inflate();
    for (const part of cut(stream, at)) {
      ours.push(part);
      theirs.push(part);
      expect(ours.err).toBe(theirs.err);
    }
    expect([...ours.result]).toEqual([...theirs.result]);
    expect([...inflate(stream)]).toEqual([...pako.inflate(stream)]);
  });

  it('keeps its parts when the bytes they were read from change afterwards', () => {
    const stream = deflateSync(bytes(3000, 5));
    const expected = [...inflate(stream)];
    const buffer = Uint8Array.from(stream);
    const ours = new Inflate();
    ours.push(buffer.subarray(0, 10));
    ours.push(buffer.subarray(10));
    buffer.fill(0);
    expect([...ours.result]).toEqual(expected);
  });

  it('refuses a broken stream when its result is read', () => {
    const broken = Uint8Array.from(deflateSync(bytes(3000, 5)));
    broken[2] = 0xff;
    const ours = new Inflate();
    ours.push(broken);
    expect(() => ours.result).toThrow();
    expect(() => inflate(broken)).toThrow();
  });
});
