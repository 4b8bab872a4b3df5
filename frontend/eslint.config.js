// A small set of rules that catch faults rather than style: the rules of hooks, and promises whose failure
// nobody would hear of. The type-aware rules read tsconfig.json through the linter's own TypeScript (see
// lint/index.js).
import { reactHooks, tseslint } from './lint/index.js';

export default [
  { ignores: ['dist/', 'node_modules/', 'lint/', 'public/', 'eslint.config.js'] },
  {
    files: ['src/**/*.{ts,tsx}', 'vite.config.ts', 'vitest.setup.ts'],
    languageOptions: {
      parser: tseslint.parser,
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    plugins: { '@typescript-eslint': tseslint.plugin, 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      '@typescript-eslint/no-floating-promises': 'error',
      '@typescript-eslint/no-misused-promises': 'error',
    },
  },
];
