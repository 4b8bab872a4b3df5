import { describe, expect, it } from 'vitest';
import { DESIGN_KEY_ALPHABET, generateDesignKey } from './designKey';

describe('generateDesignKey', () => {
  it('draws ten letters and digits', () => {
    const keys = Array.from({ length: 500 }, () => generateDesignKey());
    for (const key of keys) expect(key).toMatch(/^[A-Za-z0-9]{10}$/);
    expect(new Set(keys).size).toBe(keys.length);
  });

  it('maps each draw r to the character at floor(r x 62), "A" first and "9" last', () => {
    const indices = [0, 1, 25, 26, 51, 52, 61, 0, 30, 9];
    let i = 0;
    expect(generateDesignKey(() => (indices[i++] + 0.5) / 62)).toBe('ABZaz09AeJ');
    expect(generateDesignKey(() => 0.9999999999)).toBe('9999999999');
  });

  it('stays ten characters of the alphabet when a source answers outside [0, 1)', () => {
    for (const r of [1, -0.5, Number.NaN, 7]) {
      const key = generateDesignKey(() => r);
      expect(key).toHaveLength(10);
      expect([...key].every((c) => DESIGN_KEY_ALPHABET.includes(c))).toBe(true);
    }
  });

  it('reaches every character of the alphabet', () => {
    const seen = new Set<string>();
    for (let n = 0; n < 200 && seen.size < 62; n += 1) for (const c of generateDesignKey()) seen.add(c);
    expect(seen.size).toBe(62);
  });
});
