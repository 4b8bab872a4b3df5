import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The build output is embedded into the executable, so names must be stable in shape:
// scripts under assets/js, the style sheet under assets/css, each with a content hash.
export default defineConfig({
  plugins: [react(), tailwindcss()],
  base: '/',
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
