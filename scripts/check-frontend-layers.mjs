#!/usr/bin/env node
// Fails when a front-end module imports from a layer above its own, so that imports run one way:
//
//   main.tsx -> shell -> print -> library -> designer -> kit -> bridge -> styles
//
// A layer is a top-level entry of frontend/src. A module may import from its own layer and from any layer
// below it. Tests are held to the same order, and so are module paths given to vi.mock and import(). An
// entry of frontend/src that is in no layer fails too: a new folder has to be given its place here.
//
// The designer has an order of its own inside, held the same way (see DESIGNER_TIERS):
//
//   views -> canvas -> the stores and the shapes -> drawing
//
//   node scripts/check-frontend-layers.mjs [FRONTEND_SRC]

import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

// From the top down.
const LAYERS = ['main.tsx', 'shell', 'print', 'library', 'designer', 'kit', 'bridge', 'styles'];

// The designer's entries in tiers from the top down; an entry imports from its own tier and the tiers below.
// FILES stands for the modules directly in designer/: the stores and the design's rules. The stores and the
// shapes are one tier, since the stores hold shapes and a shape's editors write to the stores; the canvas
// draws the shapes through their contract (shapes/contract.ts) and hands the renderers the stores' state
// as props (canvas/rendererBindings.tsx). drawing/ is what the canvas and the shapes share about drawing on
// the page: frames, pending loads, web fonts.
const FILES = '(modules)';
const DESIGNER_TIERS = [
  ['sidebar', 'statusbar', 'panels', 'color', 'gallery', 'labelSetup', 'image', 'shortcuts'],
  ['canvas'],
  [FILES, 'shapes', 'geometry'],
  ['drawing'],
];
// A shape's renderer (shapes/<type>/<Type>Shape.tsx) draws from its props and reads no store: the canvas
// hands it what it needs of them.
const RENDERER = /^shapes\/[^/]+\/[A-Z]\w*Shape\.tsx$/;
const STORE_MODULES = new Set(['designStore', 'uiStore', 'storeAccess']);
const tierName = (tier) => DESIGNER_TIERS[tier].join(', ');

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

const designer = join(root, 'designer');

/** The tier of a path inside frontend/src/designer, or null outside it; -1 for an entry in no tier. */
function designerTierOf(path) {
  const rel = relative(designer, path);
  if (rel === '' || rel.startsWith('..') || rel.startsWith(sep)) return null;
  const parts = rel.split(sep);
  const entry = parts.length === 1 ? FILES : parts[0];
  return DESIGNER_TIERS.findIndex((tier) => tier.includes(entry));
}

const problems = [];
for (const name of readdirSync(root)) {
  if (layerOf(join(root, name)) < 0) problems.push(`${name}: in no layer; give it a place in LAYERS (${LAYERS.join(' > ')})`);
}
for (const name of readdirSync(designer)) {
  if (statSync(join(designer, name)).isDirectory() && designerTierOf(join(designer, name, 'x')) < 0) {
    problems.push(`designer/${name}: in no tier; give it a place in DESIGNER_TIERS`);
  }
}

let imports = 0;
for (const file of sourceFiles(root)) {
  const from = layerOf(file);
  if (from < 0) continue; // reported above
  for (const { path, line } of moduleSpecifiers(file, readFileSync(file, 'utf8'))) {
    if (!path.startsWith('.')) continue; // a package
    imports += 1;
    const target = resolve(dirname(file), path);
    const to = layerOf(target);
    if (to !== null && to >= 0 && to < from) {
      problems.push(`${relative(root, file)}:${line}: imports '${path}' (${LAYERS[to]}), a layer above ${LAYERS[from]}`);
      continue;
    }
    const inDesigner = relative(designer, file).split(sep).join('/');
    const targetInDesigner = relative(designer, target).split(sep).join('/').replace(/\.tsx?$/, '');
    if (RENDERER.test(inDesigner) && STORE_MODULES.has(targetInDesigner)) {
      problems.push(`${relative(root, file)}:${line}: a renderer imports the store '${path}'; hand it what it needs as props`);
      continue;
    }
    const fromTier = designerTierOf(file);
    const toTier = designerTierOf(target);
    if (fromTier === null || toTier === null || fromTier < 0 || toTier < 0 || toTier >= fromTier) continue;
    problems.push(
      `${relative(root, file)}:${line}: imports '${path}' (designer: ${tierName(toTier)}), a tier above ${tierName(fromTier)}`,
    );
  }
}

if (problems.length > 0) {
  console.error(`front-end layers (${LAYERS.join(' > ')}; designer tiers): ${problems.length} problem(s)`);
  for (const problem of problems) console.error(`  ${problem}`);
  process.exit(1);
}
console.log(
  `front-end layers (${LAYERS.join(' > ')}; designer: ${DESIGNER_TIERS.map((tier) => tier.join(' ')).join(' > ')}): ` +
    `${imports} relative imports, all one way`,
);
