// SPDX-License-Identifier: MIT
// Build steps of the site that need more than copying, so that it runs from a
// file too, where browsers refuse modules and fetch:
//   node bundle.mjs page OUT MODULE...
// writes the page's modules, in the order given (each after what it
// imports), as one classic script: their imports of each other dropped,
// their exports made plain declarations, all in one function's scope,
// without the comments on lines of their own;
//   node bundle.mjs program OUT NAME MODULE MANUAL SOURCE
// writes the classic script programs/NAME.js that puts NAME's module
// (base64), manual page and source in window.dialoguesPrograms;
//   node bundle.mjs worker OUT TEMPLATE FILE...
// writes the service worker of TEMPLATE with the digest of the FILEs in
// place of %CONTENT_DIGEST%, so that any change to the site replaces the
// cache of its files.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { basename } from 'node:path';

const [kind, out, ...files] = process.argv.slice(2);
if (kind === 'page') {
  const parts = files.map((file) => {
    const text = readFileSync(file, 'utf8')
      .replace(/^import [^;]* from '\.\/[^']*';\n/gm, '')
      .replace(/^export /gm, '')
      // Comments on lines of their own, and blank lines, are for the
      // sources: a third of the bytes to send.
      .replace(/^\s*(\/\/.*)?\n/gm, '');
    if (/^\s*(import|export)\b/m.test(text)) {
      throw new Error(`${file}: an import or export that the bundle cannot take`);
    }
    return text;
  });
  const header = `// SPDX-License-Identifier: MIT\n// ${files.map((file) => basename(file)).join(', ')}, bundled\n`;
  writeFileSync(out, `${header}(() => {\n'use strict';\n${parts.join('')}})();\n`);
} else if (kind === 'program') {
  const [name, module, manual, source] = files;
  const program = {
    module: readFileSync(module).toString('base64'),
    manual: readFileSync(manual, 'utf8'),
    source: readFileSync(source, 'utf8'),
  };
  writeFileSync(
    out,
    `(window.dialoguesPrograms ??= {})[${JSON.stringify(name)}] = ${JSON.stringify(program)};\n`,
  );
} else if (kind === 'worker') {
  const [template, ...contents] = files;
  const digest = createHash('sha256');
  contents.forEach((file) => digest.update(readFileSync(file)));
  const text = readFileSync(template, 'utf8');
  writeFileSync(out, text.replace('%CONTENT_DIGEST%', digest.digest('hex').slice(0, 16)));
} else {
  throw new Error(`bundle.mjs: unknown kind ${kind}`);
}
