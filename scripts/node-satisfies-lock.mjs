// Exits 0 when the Node.js running this script satisfies the "engines.node" range of every package that
// frontend/package-lock.json pins, and 1 with the packages it falls short of otherwise. Written for any
// Node a Debian system may have (no packages of its own), so the install step can ask it before the front
// end's packages exist.
//
//   node scripts/node-satisfies-lock.mjs [VERSION]     (default: the running Node's version)
import { readFileSync } from 'node:fs';

const parse = (text) => {
  const parts = text.trim().replace(/^[=v\s]+/, '').split('.');
  return [0, 1, 2].map((i) => (parts[i] === undefined || /^[x*]$/i.test(parts[i]) ? null : Number.parseInt(parts[i], 10)));
};
const compare = (a, b) => {
  for (let i = 0; i < 3; i++) if ((a[i] ?? 0) !== (b[i] ?? 0)) return (a[i] ?? 0) - (b[i] ?? 0);
  return 0;
};

// One comparator of a range: >=, >, <=, <, =, ^, ~ or a bare, possibly partial, version ("8.*", "20").
function satisfiesComparator(version, comparator) {
  const m = /^(>=|<=|>|<|=|\^|~)?\s*(.*)$/.exec(comparator.trim());
  const op = m[1] ?? '';
  const bound = parse(m[2]);
  const c = compare(version, bound);
  switch (op) {
    case '>=': return c >= 0;
    case '>': return c > 0;
    case '<=': return c <= 0;
    case '<': return c < 0;
    case '^': {
      // The first part that is not zero stays fixed.
      const fixed = bound[0] !== 0 || bound[1] === null ? 0 : bound[1] !== 0 || bound[2] === null ? 1 : 2;
      for (let i = 0; i <= fixed; i++) if (bound[i] !== null && version[i] !== bound[i]) return false;
      return c >= 0;
    }
    case '~': return version[0] === bound[0] && (bound[1] === null || version[1] === bound[1]) && c >= 0;
    default:
      // A bare version matches every version it leaves open: "8.*" is any 8.
      return bound.every((part, i) => part === null || version[i] === part);
  }
}

export function satisfies(version, range) {
  const v = parse(version);
  return range.split('||').some((alternative) => {
    // "1.2 - 2.3" is not used by the lock; every comparator of an alternative must hold.
    const comparators = alternative.trim().replace(/(>=|<=|>|<|=|\^|~)\s+/g, '$1').split(/\s+/).filter(Boolean);
    return comparators.length === 0 || comparators.every((c) => satisfiesComparator(v, c));
  });
}

const version = process.argv[2] ?? process.version;
const lock = JSON.parse(readFileSync(new URL('../frontend/package-lock.json', import.meta.url), 'utf8'));
const unmet = [];
// Packages for another platform (the WebAssembly builds of native tools) are never installed here.
const forOtherPlatform = (list, own) => Array.isArray(list) && !list.some((item) => item === own || (item.startsWith('!') && item !== `!${own}`));
for (const [path, entry] of Object.entries(lock.packages ?? {})) {
  if (forOtherPlatform(entry.os, process.platform) || forOtherPlatform(entry.cpu, process.arch)) continue;
  const range = entry.engines && typeof entry.engines === 'object' ? entry.engines.node : undefined;
  if (typeof range === 'string' && !satisfies(version, range)) {
    unmet.push(`${path.replace(/^.*node_modules\//, '') || 'the front end'} wants node ${range}`);
  }
}
if (unmet.length) {
  console.error(`Node.js ${version} does not satisfy the front end's locked tools: ${unmet.join('; ')}`);
  process.exit(1);
}
