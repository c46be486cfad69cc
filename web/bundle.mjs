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
// cache of its files;
//   node bundle.mjs icon OUT SIZE
// draws icon.svg's picture as a SIZE by SIZE PNG, for what installs the site
// as an app and takes no SVG.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { basename } from 'node:path';
import { deflateSync } from 'node:zlib';

// The distance from (x, y) to the segment from (ax, ay) to (bx, by).
function distance(x, y, [ax, ay, bx, by]) {
  const [dx, dy] = [bx - ax, by - ay];
  const t = Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(x - ax - t * dx, y - ay - t * dy);
}

// icon.svg in a 64-unit square: a dark rounded square, a prompt's chevron
// and a cursor's bar.
function iconPixel(x, y) {
  const corner = Math.hypot(Math.max(0, Math.abs(x - 32) - 20), Math.max(0, Math.abs(y - 32) - 20));
  if (corner > 12) {
    return [0, 0, 0, 0];
  }
  if (
    [
      [14, 22, 26, 32],
      [26, 32, 14, 42],
    ].some((segment) => distance(x, y, segment) <= 2.5)
  ) {
    return [0x7f, 0xd1, 0xa0, 255];
  }
  if (distance(x, y, [32, 44, 50, 44]) <= 2.5) {
    return [0xe8, 0xe6, 0xe1, 255];
  }
  return [0x1c, 0x22, 0x30, 255];
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) {
    c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return c >>> 0;
});

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  let crc = 0xffffffff;
  for (const byte of body) {
    crc = CRC_TABLE[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  }
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const check = Buffer.alloc(4);
  check.writeUInt32BE((crc ^ 0xffffffff) >>> 0);
  return Buffer.concat([length, body, check]);
}

function png(size) {
  const rows = [];
  for (let y = 0; y < size; ++y) {
    const row = [0]; // no filter
    for (let x = 0; x < size; ++x) {
      row.push(...iconPixel(((x + 0.5) * 64) / size, ((y + 0.5) * 64) / size));
    }
    rows.push(Buffer.from(row));
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows), { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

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
} else if (kind === 'icon') {
  writeFileSync(out, png(Number(files[0])));
} else {
  throw new Error(`bundle.mjs: unknown kind ${kind}`);
}
