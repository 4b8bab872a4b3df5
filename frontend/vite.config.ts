import { defineConfig, type Plugin } from 'vitest/config';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

/**
 * The PDF writer loads these on demand for its vector-picture, page-capture and markup features; the PDF
 * export places one picture on a page and reaches none of them. Each is answered by a module that says so,
 * instead of being embedded in the executable.
 */
const LEFT_OUT = ['canvg', 'html2canvas', 'dompurify'];
const PREFIX = '\0left-out:';
function leaveOut(names: readonly string[]): Plugin {
  return {
    name: 'quorix-leave-out',
    enforce: 'pre',
    resolveId: (source) => (names.includes(source) ? PREFIX + source : null),
    load: (id) =>
      id.startsWith(PREFIX)
        ? `throw new Error(${JSON.stringify(`${id.slice(PREFIX.length)} is not part of this program`)});`
        : null,
  };
}

// The build output is embedded into the executable, so names must be stable in shape:
// scripts under assets/js, the style sheet under assets/css, each with a content hash.
export default defineConfig({
  plugins: [leaveOut(LEFT_OUT), react(), tailwindcss()],
  base: '/',
  resolve: {
    alias: [
      // The scene graph with only the node kinds the program draws, also for the canvas components' library.
      { find: /^konva$/, replacement: fileURLToPath(new URL('./src/designer/canvas/sceneGraph.ts', import.meta.url)) },
      { find: /^react-konva$/, replacement: 'react-konva/es/ReactKonvaCore.js' },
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
