// The parts of a PNG file that the program writes itself: the print dialog's 1-bit picture, and the export's
// picture with its resolution and its PDF picture.

export const PNG_SIGNATURE: readonly number[] = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

let crcTable: Uint32Array | undefined;

/**
 * The CRC-32 of PNG chunks (ISO 3309), carried on from `previous`, the CRC of the bytes before these: a
 * chunk's CRC can be made part by part as its data comes.
 */
export function crc32(bytes: Uint8Array, previous = 0): number {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  const table = crcTable;
  let crc = ~previous;
  for (let i = 0; i < bytes.length; i++) crc = table[(crc ^ bytes[i]!) & 0xff]! ^ (crc >>> 8);
  return ~crc >>> 0;
}

/** The bytes of a chunk's type, which its CRC covers before its data. */
export const chunkType = (type: string): Uint8Array => Uint8Array.from(type, (c) => c.charCodeAt(0));

/**
 * One chunk: its length, its type, the data and the CRC of type and data, which a caller that made it as
 * the data came gives as `crc`.
 */
export function pngChunk(type: string, data: Uint8Array, crc?: number): Uint8Array {
  const bytes = new Uint8Array(12 + data.length);
  const view = new DataView(bytes.buffer);
  view.setUint32(0, data.length);
  bytes.set(chunkType(type), 4);
  bytes.set(data, 8);
  view.setUint32(8 + data.length, crc ?? crc32(bytes.subarray(4, 8 + data.length)));
  return bytes;
}

/** The header chunk's data: the size, the bit depth and the colour type, standard compression and filters, not interlaced. */
export function pngHeader(width: number, height: number, bitDepth: number, colourType: number): Uint8Array {
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header[8] = bitDepth;
  header[9] = colourType;
  return header;
}

/** Byte runs put end to end. */
export function joinBytes(parts: readonly Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
  let offset = 0;
  for (const part of parts) {
    out.set(part, offset);
    offset += part.length;
  }
  return out;
}
