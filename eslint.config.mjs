// The linter of the pages' modules (site/js) and their tests (tests/pages, tests/readers), run by
// the CTest test pages_lint; by hand: `npx eslint site/js tests/pages tests/readers` at the
// repository root.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    rules: {
      eqeqeq: ['error', 'always', { null: 'ignore' }],
      'no-shadow': 'error',
      'no-self-compare': 'error',
      'no-template-curly-in-string': 'error',
      'no-throw-literal': 'error',
      'no-unmodified-loop-condition': 'error',
      'no-unreachable-loop': 'error',
      'no-use-before-define': ['error', { functions: false }],
      'no-var': 'error',
      'prefer-const': 'error',
    },
  },
  {
    // The program's web engine is Chromium 102 (Qt 6.4): no syntax newer than ES2022.
    files: ['site/js/**/*.mjs'],
    languageOptions: { ecmaVersion: 2022, globals: globals.browser },
  },
  {
    files: ['tests/pages/**/*.mjs', 'tests/pages/**/*.js', 'tests/readers/**/*.mjs'],
    languageOptions: { globals: globals.node },
  },
  {
    files: ['tests/pages/**/*.js'],
    languageOptions: { sourceType: 'commonjs' },
  },
];
