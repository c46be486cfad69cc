#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// A small static web server for trying the site on this computer:
//   node web/serve.mjs [FOLDER] [--port PORT]
// serves FOLDER (build/web/site by default) on 127.0.0.1 alone, at PORT or at
// a free port, and writes the address to standard output. It sends each file
// as it is, with its media type and, where the browser accepts it, gzip, as
// most static hosts do, and nothing else. The browser tests and the benchmark
// start it through startServer().
import { createServer } from 'node:http';
import { readFile, realpath } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const MEDIA_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.cpp': 'text/plain; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
};

export const defaultSite = fileURLToPath(new URL('../build/web/site', import.meta.url));

// Resolves to {server, url} once `folder` is served at `port` (0: any free
// one). `answer(request, response)`, if given, sees each request first and
// resolves to true where it has answered it itself (the browser tests).
export async function startServer(folder = defaultSite, port = 0, { answer } = {}) {
  const root = await realpath(folder);
  const server = createServer(async (request, response) => {
    if (answer && (await answer(request, response))) {
      return;
    }
    const send = (status, headers, body) => {
      response.writeHead(status, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      send(405, { Allow: 'GET, HEAD', 'Content-Type': 'text/plain' }, 'Method Not Allowed\n');
      return;
    }
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      send(400, { 'Content-Type': 'text/plain' }, 'Bad Request\n');
      return;
    }
    if (path.endsWith('/')) {
      path += 'index.html';
    }
    let body;
    try {
      const file = await realpath(join(root, path));
      if (!file.startsWith(root + sep)) {
        throw new Error('outside the site');
      }
      body = await readFile(file);
      path = file;
    } catch {
      send(404, { 'Content-Type': 'text/plain' }, 'Not Found\n');
      return;
    }
    const headers = {
      'Content-Type': MEDIA_TYPES[extname(path)] ?? 'application/octet-stream',
      'Cache-Control': 'no-cache',
      Vary: 'Accept-Encoding',
    };
    if (/\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
      body = gzipSync(body, { level: 9 });
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    send(200, headers, body);
  });
  await new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', done);
  });
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const options = process.argv.slice(2);
  const portIndex = options.indexOf('--port');
  const port = portIndex >= 0 ? Number(options.splice(portIndex, 2)[1]) : 0;
  const folder = options[0] ?? defaultSite;
  try {
    const { url } = await startServer(folder, port);
    console.log(`Serving ${folder} at ${url} (Ctrl-C stops it)`);
  } catch (error) {
    console.error(`serve.mjs: ${folder}: ${error.message}`);
    process.exit(1);
  }
}
