// The linter over the page's script and worker, its tests, benchmarks and
// this file; the vendored zip library is left as it comes.
import js from "@eslint/js";
import globals from "globals";

export default [
  { ignores: ["node_modules/", "vendor/"] },
  js.configs.recommended,
  {
    files: ["page.js"],
    languageOptions: {
      sourceType: "script",
      // What build_page.py puts before the page's script.
      globals: { ...globals.browser, WASM_BASE64: "readonly", WORKER_SOURCE: "readonly", fflate: "readonly" },
    },
  },
  {
    files: ["worker.js"],
    languageOptions: { sourceType: "script", globals: globals.worker },
  },
  {
    files: ["**/*.mjs", "eslint.config.js"],
    languageOptions: { sourceType: "module", globals: globals.node },
  },
  {
    // Their functions passed to the page run there.
    files: ["test/browser_test.mjs", "bench.mjs"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    rules: {
      "no-unused-vars": ["error", { caughtErrors: "none" }],
      eqeqeq: "error",
      "prefer-const": "error",
      "no-var": "error",
    },
  },
];
