import { defineConfig, type Plugin } from 'vitest/config';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

/**
 * The PDF writer's plug-ins that the one-page picture export never calls: text beyond the writer's own
 * (fonts, their metrics, shaping, right-to-left), form fields, links, outlines, tables, scripts, vector and
 * page drawing, document settings, and the decoders of picture formats other than PNG. Its module is one
 * file in which each plug-in is one top-level statement that adds itself to the writer, known here by a
 * name that only that statement holds; those statements are taken out, and the code that only they used
 * falls away with them. PNG pictures, their compression, the stream filters and the file loader stay. The
 * vector-picture, page-capture and markup libraries that the writer would load on demand are imported by
 * plug-ins left out only, so they are not embedded either.
 */
const PDF_PLUGINS_LEFT_OUT = [
  'jsPDFAPI.createAnnotation', // links and annotations
  'jsPDFAPI.__arabicParser__', // Arabic shaping of text
  'jsPDFAPI.autoPrint',
  'var Canvas = function Canvas()', // the canvas wrapper of the page-drawing context
  'jsPDFAPI.setHeaderFunction', // tables of text cells
  'var ContextLayer = function ContextLayer(', // the page-drawing context
  'jsPDFAPI.html =',
  'jsPDFAPI.addJS',
  'var namesOid;', // outlines
  'jsPDFAPI.processGIF89A',
  'jsPDFAPI.processBMP',
  'jsPDFAPI.processWEBP',
  'function WebPDecoder(',
  'WebPDecoder.prototype.getData =',
  'jsPDFAPI.setLanguage',
  'API.splitTextToSize',
  'API.__fontmetrics__', // widths of the standard fonts' glyphs, for text
  'var binaryStringToUint8Array = function binaryStringToUint8Array(', // embedding TrueType fonts
  'jsPDFAPI.addSvgAsImage',
  'jsPDFAPI.putTotalPages',
  'jsPDFAPI.viewerPreferences',
  'jsPDF.API.addMetadata =',
  'jsPDFAPI.pdfEscape16 =', // Unicode text in embedded fonts
  'jsPDFAPI.addFileToVFS',
  'bidiEngineFunction', // right-to-left text
  'jsPDF.API.TTFFont =',
  'jsPDF.API.PDFObject =',
];
const PDF_WRITER = /node_modules\/jspdf\/dist\/jspdf\.es\.js$/;
/** The form fields are no one statement but a stretch of the module, and their names are in its exports. */
function leaveOutFormFields(code: string, fail: (message: string) => never): string {
  const first = code.indexOf('\nvar jsPDFAPI = jsPDF.API;\nvar scaleFactor = 1;\n');
  const last = '\nvar AcroForm = jsPDF.AcroForm;\n';
  const end = code.indexOf(last);
  const exports = /\nexport \{([^}]*)\};/.exec(code);
  if (first < 0 || end < first || !code.slice(first, first + 2000).includes('jsPDFAPI.__acroform__ = {};') || !exports) {
    fail('PDF writer: the form fields were not found where they were');
  }
  const kept = exports![1]!.split(',').map((n) => n.trim()).filter((n) => !n.startsWith('AcroForm'));
  return (code.slice(0, first) + code.slice(end + last.length - 1)).replace(exports![0], `\nexport { ${kept.join(', ')} };`);
}
function leaveOutPdfPlugins(markers: readonly string[]): Plugin {
  return {
    name: 'quorix-pdf-plugins',
    enforce: 'pre',
    transform(code, id) {
      if (!PDF_WRITER.test(id)) return null;
      const lines = leaveOutFormFields(code, this.error.bind(this)).split('\n');
      const found = new Set<string>();
      const out: string[] = [];
      for (let i = 0; i < lines.length; ) {
        const line = lines[i]!;
        // A top-level statement starts in the first column and ends at the first closing line there.
        const opens = /^\(function \(|^jsPDF\.API\.\w+ = |^function \w+\(|^\w+\.prototype\.\w+ = /.test(line);
        let end = -1;
        if (opens) {
          for (let k = i + 1; k < lines.length; k++) {
            if (/^(\}\)\(jsPDF(\.API)?\)|\}\(\)|\}|\});?$/.test(lines[k]!)) {
              end = k;
              break;
            }
            if (/^\S/.test(lines[k]!) && !/^\}/.test(lines[k]!)) break;
          }
        }
        if (end < 0) {
          out.push(line);
          i++;
          continue;
        }
        const block = lines.slice(i, end + 1).join('\n');
        const marker = markers.find((m) => block.includes(m));
        if (marker) found.add(marker);
        else out.push(...lines.slice(i, end + 1));
        i = end + 1;
      }
      // A new version of the writer that moved a plug-in must not slip through with it still inside.
      const missing = markers.filter((m) => !found.has(m));
      if (missing.length) this.error(`PDF writer plug-ins not found: ${missing.join(', ')}`);
      return { code: out.join('\n'), map: null };
    },
  };
}

/**
 * Modules of libraries that their own code imports but that nothing the program calls reaches, each
 * answered by a module with only what the importer reads of it: the scene graph's tweens and animations
 * (the program moves nodes itself, frame by frame) and the barcode encoder's canvas and SVG renderers (the
 * program hands the encoder a plain object and draws the bars itself). Whoever starts using one of them
 * must take its entry out here first.
 */
const MODULES_LEFT_OUT: readonly { importer: string; source: string; code: string }[] = [
  { importer: 'konva/lib/_CoreInternals.js', source: './Tween.js', code: 'export const Tween = undefined; export const Easings = undefined;' },
  { importer: 'konva/lib/_CoreInternals.js', source: './Animation.js', code: 'export const Animation = undefined;' },
  {
    importer: 'jsbarcode/bin/help/getRenderProperties.js',
    source: '../renderers',
    code: "import objectRenderer from 'jsbarcode/bin/renderers/object.js'; export default { ObjectRenderer: objectRenderer.default ?? objectRenderer };",
  },
];
const LEFT_OUT_PREFIX = '\0left-out:';
function leaveOutModules(modules: typeof MODULES_LEFT_OUT): Plugin {
  return {
    name: 'quorix-left-out-modules',
    enforce: 'pre',
    resolveId(source, importer) {
      const at = modules.findIndex((m) => m.source === source && importer?.replaceAll('\\', '/').endsWith(`node_modules/${m.importer}`));
      return at < 0 ? null : `${LEFT_OUT_PREFIX}${at}`;
    },
    load(id) {
      return id.startsWith(LEFT_OUT_PREFIX) ? modules[Number(id.slice(LEFT_OUT_PREFIX.length))]!.code : null;
    },
  };
}

/**
 * The program's version: written once, as the CMake project's version. The CMake build hands it over in
 * QUORIX_VERSION; a build or test run by hand reads it where it is written.
 */
function projectVersion(): string {
  if (process.env.QUORIX_VERSION) return process.env.QUORIX_VERSION;
  const cmake = readFileSync(fileURLToPath(new URL('../CMakeLists.txt', import.meta.url)), 'utf8');
  const version = /^project\(\s*quorix\s+VERSION\s+([0-9.]+)/m.exec(cmake)?.[1];
  if (!version) throw new Error('no project version in CMakeLists.txt');
  return version;
}

/**
 * Writes the npm packages whose code the bundle holds (name, version, folder), for the package's copyright
 * file to list with their licences: what the bundler took in, so the list follows the dependencies. The
 * bundler's helpers count as its own code, and the style sheet's framework when its banner is in a style
 * sheet.
 */
function listBundledPackages(outFile: string | undefined): Plugin {
  const root = fileURLToPath(new URL('.', import.meta.url));
  const packageOf = (id: string): string | null => {
    const at = id.lastIndexOf(`node_modules${sep}`);
    if (at < 0) return null;
    const parts = id.slice(at + 13).split(sep);
    return parts.slice(0, parts[0]!.startsWith('@') ? 2 : 1).join('/');
  };
  return {
    name: 'quorix-bundled-packages',
    apply: 'build',
    generateBundle(_options, bundle) {
      if (!outFile) return;
      const names = new Set<string>();
      for (const item of Object.values(bundle)) {
        if (item.type === 'chunk') {
          for (const id of item.moduleIds) {
            // The bundler's own helpers that it writes into the bundle ("\0rolldown/runtime.js").
            const helper = /^\0(vite|rolldown)\//.exec(id);
            const name = helper ? helper[1]! : packageOf(id.split('?')[0]!);
            if (name) names.add(name);
          }
        } else if (typeof item.source === 'string' && /^\/\*! tailwindcss v/m.test(item.source)) {
          names.add('tailwindcss');
        }
      }
      const packages = [...names].sort().map((name) => {
        const folder = join(root, 'node_modules', name);
        const manifest = JSON.parse(readFileSync(join(folder, 'package.json'), 'utf8')) as { version: string };
        return { name, version: manifest.version, folder: relative(root, folder).split(sep).join('/') };
      });
      mkdirSync(dirname(outFile), { recursive: true });
      writeFileSync(outFile, `${JSON.stringify(packages, null, 2)}\n`);
    },
  };
}

// The build output is embedded into the executable, so names must be stable in shape:
// scripts under assets/js, the style sheet under assets/css, each with a content hash.
export default defineConfig({
  plugins: [
    leaveOutModules(MODULES_LEFT_OUT),
    leaveOutPdfPlugins(PDF_PLUGINS_LEFT_OUT),
    react(),
    tailwindcss(),
    listBundledPackages(process.env.QUORIX_BUNDLED_PACKAGES),
  ],
  base: '/',
  define: { __QUORIX_VERSION__: JSON.stringify(projectVersion()) },
  resolve: {
    alias: [
      // The scene graph with only the node kinds the program draws, also for the canvas components' library.
      { find: /^konva$/, replacement: fileURLToPath(new URL('./src/designer/canvas/sceneGraph.ts', import.meta.url)) },
      { find: /^react-konva$/, replacement: 'react-konva/es/ReactKonvaCore.js' },
      // The readable build, whose plug-ins can be told apart (see leaveOutPdfPlugins).
      { find: /^jspdf$/, replacement: 'jspdf/dist/jspdf.es.js' },
      // The PDF writer's PNG reader inflates through the writer's own zlib code (see pngInflate.ts).
      { find: /^pako$/, replacement: fileURLToPath(new URL('./src/print/pngInflate.ts', import.meta.url)) },
    ],
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 2048,
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: {
        entryFileNames: 'assets/js/[name]-[hash].js',
        chunkFileNames: 'assets/js/[name]-[hash].js',
        assetFileNames: (info) =>
          (info.names ?? []).some((n) => n.endsWith('.css'))
            ? 'assets/css/[name]-[hash][extname]'
            : 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    environment: 'jsdom',
    globals: true,
    include: ['src/**/*.test.{ts,tsx}'],
    setupFiles: ['./vitest.setup.ts'],
    // What a test may take before it counts as hung, on a busy machine too: pinned to two cores beside a load
    // on every core the slowest ordinary test took about 2 s, close enough to Vitest's 5 s to fail now and
    // then. Tests that do heavy work (large designs) declare the time they need themselves.
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
