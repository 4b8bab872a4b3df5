import { describe, expect, it } from 'vitest';
import { deflateSync } from 'node:zlib';
import { pictureDataProblem, prepareLoadedShapes } from './loadValidation';
import { getShapeDefaults } from './shapes/model';

/** A whole PNG of the given declared size (its pixel data need not match for the checks here). */
function png(width: number, height: number): Buffer {
  const chunk = (type: string, data: Buffer) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'latin1');
    data.copy(out, 8);
    return out; // the CRC is not read by the check
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = 6;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr), chunk('IDAT', deflateSync(Buffer.alloc(4 * width * height + height))), chunk('IEND', Buffer.alloc(0))]);
}
const url = (type: string, bytes: Buffer) => `data:image/${type};base64,${bytes.toString('base64')}`;
const whole = png(2, 2);

describe('pictures whose data cannot be drawn', () => {
  it.each([
    ['a whole PNG', url('png', whole), undefined],
    ['a whole JPEG', url('jpeg', Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 16, 1, 2, 3, 4, 0xff, 0xd9])), undefined],
    ['random bytes under a PNG prefix', url('png', Buffer.from('not a picture at all, just words')), 'its data is no PNG or JPEG picture'],
    ['a PNG cut short', url('png', whole.subarray(0, whole.length - 20)), 'it is a PNG picture cut short'],
    ['a PNG declaring 60,000 × 60,000', url('png', Buffer.concat([png(1, 1).subarray(0, 16), Buffer.from([0, 0, 0xea, 0x60, 0, 0, 0xea, 0x60]), png(1, 1).subarray(24)])), 'it declares 60000 × 60000 pixels, more than can be drawn'],
    ['bad Base64', 'data:image/png;base64,iVBORw0KGgo!!!!', 'its data is not valid Base64'],
    ['no data', 'data:image/png;base64,', 'its data is not valid Base64'],
  ])('%s', (_, source, problem) => {
    expect(pictureDataProblem(source)).toBe(problem);
  });

  it('are left out at load and named in the report; a GIF counts as no PNG or JPEG', () => {
    const image = (id: string, src: string) => ({ ...getShapeDefaults('image'), id, name: id, src, x: 10, y: 10, width: 20, height: 20 });
    const { shapes, report } = prepareLoadedShapes([
      image('good', url('png', whole)),
      image('noise', url('png', Buffer.from('noise noise noise'))),
      image('gif', 'data:image/gif;base64,R0lGODlhAQABAAAAACw='),
    ]);
    expect(shapes.map((s) => [s.id, s.type === 'image' && s.src !== ''])).toEqual([['good', true], ['noise', false], ['gif', false]]);
    expect(report.damagedPictures).toEqual([{ shape: 'noise', why: 'its data is no PNG or JPEG picture' }]);
    expect(report.droppedPictures).toBe(1);
  });
});
