// Assembles the npm package in a folder from the WebAssembly module's two loaders and the
// package's sources, ready for npm pack:
//   node js/build.mjs MODULE_DIR PACKAGE_DIR
// MODULE_DIR holds payoutcalc-core.cjs and payoutcalc-core.mjs (the build's js/ folder).
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const [moduleDir, packageDir] = process.argv.slice(2);
if (!moduleDir || !packageDir) {
  console.error('usage: node js/build.mjs MODULE_DIR PACKAGE_DIR');
  process.exit(2);
}
const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..');
const api = readFileSync(path.join(here, 'api.js'), 'utf8');

rmSync(packageDir, { recursive: true, force: true });
mkdirSync(packageDir, { recursive: true });
const out = (name) => path.join(packageDir, name);

// Node's entry, for require and (through index.mjs) for import alike, so that a program that
// does both gets one module and one PayoutError.
writeFileSync(
  out('index.cjs'),
  `'use strict';\nconst createCore = require('./payoutcalc-core.cjs');\n\n${api}\nmodule.exports = { load, PayoutError };\n`,
);
// Browsers' and bundlers' entry: an ES module over the ES-module loader.
writeFileSync(
  out('browser.mjs'),
  `import createCore from './payoutcalc-core.mjs';\n\n${api}\nexport { load, PayoutError };\n`,
);
for (const name of ['index.mjs', 'index.d.ts', 'package.json', 'README.md']) {
  copyFileSync(path.join(here, name), out(name));
}
copyFileSync(path.join(root, 'LICENSE'), out('LICENSE'));
for (const name of ['payoutcalc-core.cjs', 'payoutcalc-core.mjs']) {
  copyFileSync(path.join(moduleDir, name), out(name));
}
const { version } = JSON.parse(readFileSync(out('package.json'), 'utf8'));
console.log(`payoutcalc ${version} assembled in ${packageDir}`);
