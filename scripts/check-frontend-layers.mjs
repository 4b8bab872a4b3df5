#!/usr/bin/env node
// Fails when a front-end module imports from a layer above its own, so that imports run one way:
//
//   main.tsx -> shell -> print -> library -> designer -> kit -> bridge -> styles
//
// A layer is a top-level entry of frontend/src. A module may import from its own layer and from any layer
// below it. Tests are held to the same order, and so are module paths given to vi.mock and import(). An
// entry of frontend/src that is in no layer fails too: a new folder has to be given its place here.
//
//   node scripts/check-frontend-layers.mjs [FRONTEND_SRC]

import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

// From the top down.
const LAYERS = ['main.tsx', 'shell', 'print', 'library', 'designer', 'kit', 'bridge', 'styles'];

const root = resolve(process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), '..', 'frontend', 'src'));

// The modules are read with the parser of the front end's own build tool, so comments, strings and regular
// expressions never pass for imports.
const { parseAst } = await import(createRequire(join(root, '..', 'package.json')).resolve('vite'));

// vi.mock and its kin name a module by its path as imports do.
const VI_MODULE_CALLS = new Set(['mock', 'doMock', 'unmock', 'doUnmock', 'importActual', 'importMock']);

/** The module path a node names, if it names one: import, export … from, import(), import('…') types, vi.mock. */
function namedModule(node) {
  switch (node.type) {
    case 'ImportDeclaration':
    case 'ExportNamedDeclaration':
    case 'ExportAllDeclaration':
    case 'ImportExpression':
      return node.source;
    case 'TSImportType':
      return node.source ?? node.argument?.literal ?? node.argument;
    case 'CallExpression': {
      const callee = node.callee;
      const isViCall =
        callee.type === 'MemberExpression' &&
        callee.object.type === 'Identifier' &&
        callee.object.name === 'vi' &&
        VI_MODULE_CALLS.has(callee.property.name);
      return isViCall ? node.arguments[0] : undefined;
    }
    default:
      return undefined;
  }
}

/** Each module path that the file names, with its line. */
function moduleSpecifiers(file, text) {
  const lang = file.endsWith('.tsx') ? 'tsx' : file.endsWith('.jsx') ? 'jsx' : /\.m?ts$/.test(file) ? 'ts' : 'js';
  const found = [];
  const lineStarts = [0];
  for (let i = 0; i < text.length; i += 1) if (text[i] === '\n') lineStarts.push(i + 1);
  const lineOf = (offset) => {
    let line = 0;
    while (line + 1 < lineStarts.length && lineStarts[line + 1] <= offset) line += 1;
    return line + 1;
  };
  const visit = (node) => {
    if (Array.isArray(node)) {
      node.forEach(visit);
      return;
    }
    if (node === null || typeof node !== 'object') return;
    const source = typeof node.type === 'string' ? namedModule(node) : undefined;
    if (source?.type === 'Literal' && typeof source.value === 'string') {
      found.push({ path: source.value, line: lineOf(source.start) });
    }
    for (const [key, value] of Object.entries(node)) if (key !== 'parent') visit(value);
  };
  visit(parseAst(text, { lang }, file));
  return found;
}

function* sourceFiles(dir) {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) yield* sourceFiles(path);
    else if (/\.(?:ts|tsx|mts|js|jsx|mjs)$/.test(name)) yield path;
  }
}

/** The layer of a path inside frontend/src, or null. */
function layerOf(path) {
  const rel = relative(root, path);
  if (rel.startsWith('..')) return null;
  const top = rel.split(sep)[0];
  const exact = LAYERS.indexOf(top);
  if (exact >= 0) return exact;
  // An import names a module without its extension: "./main" is main.tsx.
  return LAYERS.findIndex((layer) => layer.replace(/\.[^.]+$/, '') === top);
}

const problems = [];
for (const name of readdirSync(root)) {
  if (layerOf(join(root, name)) < 0) problems.push(`${name}: in no layer; give it a place in LAYERS (${LAYERS.join(' > ')})`);
}

let imports = 0;
for (const file of sourceFiles(root)) {
  const from = layerOf(file);
  if (from < 0) continue; // reported above
  for (const { path, line } of moduleSpecifiers(file, readFileSync(file, 'utf8'))) {
    if (!path.startsWith('.')) continue; // a package
    imports += 1;
    const to = layerOf(resolve(dirname(file), path));
    if (to === null || to < 0 || to >= from) continue;
    problems.push(`${relative(root, file)}:${line}: imports '${path}' (${LAYERS[to]}), a layer above ${LAYERS[from]}`);
  }
}

if (problems.length > 0) {
  console.error(`front-end layers (${LAYERS.join(' > ')}): ${problems.length} problem(s)`);
  for (const problem of problems) console.error(`  ${problem}`);
  process.exit(1);
}
console.log(`front-end layers (${LAYERS.join(' > ')}): ${imports} relative imports, all one way`);
