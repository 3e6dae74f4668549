'use strict';
// Puts the page's modules into one script, run after the program's own
// (tobix.js carries both): one request instead of one a module, compiled
// in one go, and nothing that waits for the document to finish first.
// Each module becomes a function run once, in an order where every module
// comes after those it imports, and what it imports is taken from their
// results: its imports and exports are rewritten, the rest of its text is
// kept as written. That is sound because no module exports a binding it
// assigns again (only const, functions and classes) and no two import each
// other; anything else is refused rather than bundled wrong.
//
//   node bundle.js ENTRY OUTPUT [NAME=PATH ...]
//
// NAME=PATH reads the module imported as NAME (its file name) from PATH:
// the key table is made in the build tree. acorn comes from NODE_PATH.
const fs = require('fs');
const path = require('path');
const acorn = require('acorn');

const [entry, output, ...elsewhere] = process.argv.slice(2);
if (!output) {
  console.error('usage: node bundle.js ENTRY OUTPUT [NAME=PATH ...]');
  process.exit(2);
}
const sourceOf = new Map(elsewhere.map((pair) => pair.split('=')));

const modules = new Map();  // its file: { name, done }
const ordered = [];

function fail(file, what) {
  throw new Error(`${path.basename(file)}: ${what}`);
}

function bundle(file) {
  const known = modules.get(file);
  if (known) {
    if (!known.done) fail(file, 'imported by a module it imports');
    return known;
  }
  const module = { name: `module${modules.size}`, done: false };
  modules.set(file, module);
  const text = fs.readFileSync(sourceOf.get(path.basename(file)) || file, 'utf8');
  const tree = acorn.parse(text, { ecmaVersion: 2020, sourceType: 'module' });
  const edits = [];  // [start, end, replacement]
  const exported = [];
  for (const node of tree.body) {
    if (node.type === 'ImportDeclaration') {
      const from = bundle(path.resolve(path.dirname(file), node.source.value));
      const names = [];
      let replacement = '';
      for (const s of node.specifiers) {
        if (s.type === 'ImportNamespaceSpecifier') replacement += `const ${s.local.name} = ${from.name};`;
        else if (s.type === 'ImportSpecifier') {
          names.push(s.imported.name === s.local.name ? s.local.name : `${s.imported.name}: ${s.local.name}`);
        } else fail(file, 'a default import');
      }
      if (names.length) replacement += `const { ${names.join(', ')} } = ${from.name};`;
      edits.push([node.start, node.end, replacement]);
    } else if (node.type === 'ExportNamedDeclaration') {
      if (node.source) fail(file, 'an export from another module');
      const declaration = node.declaration;
      if (declaration) {
        if (declaration.type === 'VariableDeclaration') {
          if (declaration.kind !== 'const') fail(file, `an exported ${declaration.kind}, which its importers would not see change`);
          for (const v of declaration.declarations) {
            if (v.id.type !== 'Identifier') fail(file, 'an exported pattern');
            exported.push(v.id.name);
          }
        } else {
          exported.push(declaration.id.name);
        }
        edits.push([node.start, declaration.start, '']);
      } else {
        for (const s of node.specifiers) {
          exported.push(s.local.name === s.exported.name ? s.local.name : `${s.exported.name}: ${s.local.name}`);
        }
        edits.push([node.start, node.end, '']);
      }
    } else if (node.type === 'ExportDefaultDeclaration' || node.type === 'ExportAllDeclaration') {
      fail(file, 'a default export or an export of all');
    }
  }
  let body = text;
  for (const [start, end, replacement] of edits.sort((a, b) => b[0] - a[0])) {
    body = body.slice(0, start) + replacement + body.slice(end);
  }
  module.text = `const ${module.name} = (() => {\n${body}\nreturn Object.freeze({ ${exported.join(', ')} });\n})();\n`;
  module.done = true;
  ordered.push(module);
  return module;
}

try {
  bundle(path.resolve(entry));
} catch (error) {
  console.error(`bundle.js: ${error.message}`);
  process.exit(1);
}
const script = `(() => {\n'use strict';\n${ordered.map((m) => m.text).join('')}})();\n`;
acorn.parse(script, { ecmaVersion: 2020, sourceType: 'script' });  // what the browser will be given
fs.writeFileSync(output, script);
