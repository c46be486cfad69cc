// SPDX-License-Identifier: MIT
// How WebKit's pages get their session when a browser does not come up: a
// stand-in for WebKitWebDriver that answers its status at once but, in the
// processes named, never answers the request for a session.
import assert from 'node:assert/strict';
import { chmodSync, readFileSync, writeFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { startBrowser } from './browser.mjs';

// The stand-in: the Nth process started appends its id to `log` and leaves
// the request for a session unanswered if N is among `silent`.
const STAND_IN = `#!/usr/bin/env node
const { appendFileSync, readFileSync } = require('node:fs');
const { createServer } = require('node:http');
const [log, silent] = [process.env.STAND_IN_LOG, process.env.STAND_IN_SILENT.split(' ')];
appendFileSync(log, process.pid + '\\n');
const started = String(readFileSync(log)).trim().split('\\n').length;
const port = Number(process.argv.find((argument) => argument.startsWith('--port=')).slice(7));
createServer((request, response) => {
  const answer = (value) => {
    response.writeHead(200, { 'Content-Type': 'application/json' });
    response.end(JSON.stringify({ value }));
  };
  if (request.url === '/status') {
    answer({ ready: true, message: '' });
  } else if (request.method === 'POST' && request.url === '/session') {
    if (!silent.includes(String(started))) {
      answer({ sessionId: 'only', capabilities: { browserName: 'MiniBrowser' } });
    }
  } else {
    answer(null);
  }
}).listen(port, '127.0.0.1');
`;

const running = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

for (const { silent, outcome } of [
  { silent: '1', outcome: 'a session from the second driver' },
  { silent: '1 2', outcome: 'a session from the third driver' },
  { silent: '1 2 3', outcome: 'a failure naming what was waited for' },
]) {
  test(`WebKit's session when drivers ${silent} of 3 never give one: ${outcome}`, async () => {
    const folder = await mkdtemp(join(tmpdir(), 'dialogues-driver-'));
    const driver = join(folder, 'WebKitWebDriver');
    const log = join(folder, 'started');
    writeFileSync(driver, STAND_IN);
    chmodSync(driver, 0o755);
    const stand = { WEBKIT_WEBDRIVER: driver, STAND_IN_LOG: log, STAND_IN_SILENT: silent };
    const saved = Object.keys(stand).map((name) => [name, process.env[name]]);
    Object.assign(process.env, stand);
    const session = await startBrowser('webkit', { sessionWait: 500, sessionTries: 3 });
    try {
      const tries = silent.split(' ').length;
      const begun = Date.now();
      if (tries < 3) {
        const { close } = await session.newPage();
        await close();
      } else {
        await assert.rejects(session.newPage(), {
          message:
            /^3 WebKitWebDriver processes in turn gave no MiniBrowser session: (waited 500 ms in vain for a MiniBrowser session from WebKitWebDriver at http:\/\/127\.0\.0\.1:\d+(; |$)){3}/,
        });
      }
      assert.ok(Date.now() - begun >= tries * 500, 'a driver was given up before its wait');
      const pids = readFileSync(log, 'utf8').trim().split('\n').map(Number);
      assert.equal(pids.length, Math.min(tries + 1, 3), 'drivers started');
      assert.deepEqual(
        pids.slice(0, tries).filter(running),
        [],
        'a driver given up is still running',
      );
    } finally {
      await session.close();
      for (const [name, value] of saved) {
        if (value === undefined) {
          delete process.env[name];
        } else {
          process.env[name] = value;
        }
      }
      await rm(folder, { recursive: true, force: true });
    }
  });
}
