// Reading printed barcodes back: zbarimg for the formats it knows, the bar and space runs for the others.

import { execFileSync } from 'node:child_process';

export const ZBAR_ARGS = ['-q', '-Supca.enable', '-Sean2.enable', '-Sean5.enable', '-Scodabar.enable', '-Scode93.enable'];

/** What zbarimg reads in a picture file ("TYPE:text"), or why it read nothing. */
export function zbar(file) {
  try {
    return execFileSync('zbarimg', [...ZBAR_ARGS, file], { encoding: 'utf8' }).trim();
  } catch (error) {
    return `(nothing read: ${String(error.stdout ?? '').trim() || error.status})`;
  }
}

/** The module pattern as runs [[dark, length], ...], the first run a bar, each module `dots` wide. */
export function patternRuns(pattern, dots) {
  const runs = [];
  for (const bit of pattern.replace(/^0+|0+$/g, '')) {
    const dark = bit === '1';
    if (runs.length && runs.at(-1)[0] === dark) runs.at(-1)[1] += dots;
    else runs.push([dark, dots]);
  }
  return runs;
}
