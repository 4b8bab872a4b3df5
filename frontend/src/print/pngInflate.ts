// What the PDF writer's PNG reader asks of its zlib library, answered by the zlib code that the writer
// embeds anyway for compressing, so that a second zlib library is not embedded beside it. The reader feeds
// a picture's data chunks one by one into one Inflate and reads the whole result once the picture ends.

import { unzlibSync } from 'fflate';
import { joinBytes } from '../designer/canvas/pngFile';

/** A whole zlib stream, inflated. */
export function inflate(data: Uint8Array): Uint8Array {
  return unzlibSync(data);
}

/** A zlib stream that arrives in parts and is inflated when its result is first read. */
export class Inflate {
  /** Always 0: a broken stream throws when the result is read instead. */
  readonly err = 0;
  private readonly parts: Uint8Array[] = [];
  private inflated: Uint8Array | null = null;

  push(part: Uint8Array): boolean {
    // A copy: the reader hands views into the picture's bytes.
    this.parts.push(part.slice());
    this.inflated = null;
    return true;
  }

  get result(): Uint8Array {
    if (this.inflated) return this.inflated;
    this.inflated = unzlibSync(joinBytes(this.parts));
    return this.inflated;
  }
}

/** The PNG writer of the same package imports this; the program writes its PNGs itself and never calls it. */
export function deflate(): never {
  throw new Error('PNG writing through the PDF writer is not part of this program');
}
