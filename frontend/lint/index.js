// The linter's plug-ins, loaded from this folder so that their type-aware rules get the TypeScript of this
// folder, one they support: the front end's own compiler is the native one, which they cannot load. The
// front end's package.json keeps the plug-ins' helper package (ts-api-utils) here too, by an override, so
// that it takes the same TypeScript.
export { default as tseslint } from 'typescript-eslint';
export { default as reactHooks } from 'eslint-plugin-react-hooks';
