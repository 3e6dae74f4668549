'use strict';
// Makes a script of the site smaller for the network: parsed with acorn,
// its local names shortened and its spaces and comments left out by the
// terser that emscripten ships (which has no compressor, so the code itself
// stays as written). A module keeps the names it imports and exports; the
// minified text is parsed again, and its imports and exports compared with
// the source's, before it is written.
//
//   node minify.js TERSER_DIR module|script INPUT OUTPUT
//
// acorn comes from NODE_PATH (Debian's /usr/share/nodejs), as for
// emscripten's own optimiser.
const fs = require('fs');
const acorn = require('acorn');

const [terserDir, kind, input, output] = process.argv.slice(2);
if (!output || (kind !== 'module' && kind !== 'script')) {
  console.error('usage: node minify.js TERSER_DIR module|script INPUT OUTPUT');
  process.exit(2);
}
const terser = require(terserDir);

const parse = (text) => acorn.parse(text, { ecmaVersion: 2020, sourceType: kind });

// What a module takes from others and gives them, by name.
function interfaceOf(program) {
  const names = [];
  for (const node of program.body) {
    if (node.type === 'ImportDeclaration') {
      for (const s of node.specifiers) names.push(`import ${node.source.value} ${s.imported ? s.imported.name : s.type}`);
      if (!node.specifiers.length) names.push(`import ${node.source.value}`);
    } else if (node.type === 'ExportNamedDeclaration') {
      const d = node.declaration;
      if (d && d.id) names.push(`export ${d.id.name}`);
      if (d && d.declarations) for (const v of d.declarations) names.push(`export ${v.id.name}`);
      for (const s of node.specifiers) names.push(`export ${s.exported.name}`);
    } else if (node.type === 'ExportDefaultDeclaration' || node.type === 'ExportAllDeclaration') {
      names.push(`export ${node.type}`);
    }
  }
  return names.sort().join('\n');
}

const source = fs.readFileSync(input, 'utf8');
const tree = parse(source);
const top = terser.AST_Node.from_mozilla_ast(tree);
top.figure_out_scope({});
top.compute_char_frequency({});  // the order of the short names
// A module's top level is its own; a script's is the page's.
top.mangle_names({ toplevel: kind === 'module' });
const minified = top.print_to_string({ beautify: false }) + '\n';
const again = parse(minified);
if (kind === 'module' && interfaceOf(again) !== interfaceOf(tree)) {
  console.error(`${input}: the minified module's imports or exports differ from the source's`);
  process.exit(1);
}
fs.writeFileSync(output, minified);
