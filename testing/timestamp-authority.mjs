#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// A timestamp authority on this computer alone, for the signing checks:
//   node testing/timestamp-authority.mjs CONFIG SECONDS
// answers each RFC 3161 request POSTed to it (application/timestamp-query)
// with the reply of `openssl ts -reply -config CONFIG`, whose [tsa] section
// names the authority's key and certificate, listens on 127.0.0.1 at a free
// port, writes its address to standard output, and ends by itself after
// SECONDS, whoever started it.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [config, seconds] = process.argv.slice(2);
if (!config || !(Number(seconds) > 0)) {
  console.error('usage: node testing/timestamp-authority.mjs CONFIG SECONDS');
  process.exit(2);
}

const server = createServer((request, response) => {
  const parts = [];
  request.on('data', (part) => parts.push(part));
  request.on('end', () => {
    if (
      request.method !== 'POST' ||
      request.headers['content-type'] !== 'application/timestamp-query'
    ) {
      response.writeHead(400, { 'Content-Type': 'text/plain' }).end('not a timestamp query\n');
      return;
    }
    // openssl reads and writes files: its standard streams here are sockets.
    const folder = mkdtempSync(join(tmpdir(), 'timestamp-'));
    const [query, answer] = [join(folder, 'query'), join(folder, 'reply')];
    try {
      writeFileSync(query, Buffer.concat(parts));
      const options = ['-config', config, '-queryfile', query, '-out', answer];
      execFileSync('openssl', ['ts', '-reply', ...options], { stdio: 'pipe' });
      const reply = readFileSync(answer);
      response.writeHead(200, { 'Content-Type': 'application/timestamp-reply' }).end(reply);
    } catch (error) {
      response
        .writeHead(500, { 'Content-Type': 'text/plain' })
        .end(`openssl ts -reply failed:\n${error.stderr}`);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
server.listen(0, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
setTimeout(
  () => {
    console.error(`the timestamp authority ends after ${seconds} s`);
    process.exit(0);
  },
  Number(seconds) * 1000,
).unref();
