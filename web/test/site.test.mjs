// SPDX-License-Identifier: MIT
// The site around the page: its service worker's name follows every file it
// serves, and an update of one copy of the site deletes that copy's older
// cache alone; every icon its manifest names decodes at its size.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { startServer } from '../serve.mjs';
import { conversations } from './conversations.mjs';
import { BROWSERS, expectScreen, startBrowser, withPage } from './browser.mjs';

const build = fileURLToPath(new URL('../../build/web/', import.meta.url));
const site = process.env.DIALOGUES_SITE ?? join(build, 'site');
const bundle = fileURLToPath(new URL('../bundle.mjs', import.meta.url));
// The worker before its digest is put in, as the build makes it.
const template = join(build, 'web', 'service-worker.js');

// The files the worker caches, as it lists them, the folder itself aside.
const cachedFiles = () =>
  [
    ...readFileSync(template, 'utf8')
      .match(/^const FILES = \[(.*)\];$/m)[1]
      .matchAll(/'([^']*)'/g),
  ]
    .map(([, file]) => file)
    .filter((file) => file !== './');

// Makes the service worker of the site in `folder` as the build does, and
// gives its text.
function makeWorker(folder) {
  const worker = join(folder, 'service-worker.js');
  execFileSync(process.execPath, [
    bundle,
    'worker',
    worker,
    template,
    ...cachedFiles().map((file) => join(folder, file)),
  ]);
  return readFileSync(worker, 'utf8');
}

const filesIn = (folder, under = '') =>
  readdirSync(join(folder, under), { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? filesIn(folder, join(under, entry.name)) : [join(under, entry.name)],
  );

describe('the service worker', () => {
  test('caches every file the served site uses, and any change to one of them changes the worker', async () => {
    const copy = await mkdtemp(join(tmpdir(), 'dialogues-site-'));
    try {
      cpSync(site, copy, { recursive: true });
      const cached = cachedFiles();
      // The scripts of the page opened as a file aside, which a served page
      // does not load.
      assert.deepEqual(
        [...cached, 'service-worker.js'].sort(),
        filesIn(site)
          .filter((file) => !/^programs\/[^/]*\.js$/.test(file))
          .sort(),
      );
      const built = readFileSync(join(site, 'service-worker.js'), 'utf8');
      assert.equal(makeWorker(copy), built, "the build's worker is not made of every cached file");
      for (const file of cached) {
        const original = readFileSync(join(copy, file));
        appendFileSync(join(copy, file), '\n');
        assert.notEqual(makeWorker(copy), built, `a change to ${file} leaves the worker as it was`);
        writeFileSync(join(copy, file), original);
      }
    } finally {
      await rm(copy, { recursive: true, force: true });
    }
  });
});

for (const kind of BROWSERS) {
  describe(`the site in ${kind}`, () => {
    let session;
    before(async () => {
      session = await startBrowser(kind);
    });
    after(() => session.close());

    test('an update deletes the older cache of its own copy alone, and each copy opens offline after it', () =>
      withPage(session, 'update', {}, async (page) => {
        // Two copies of the site on one host, /a/ and /b/.
        const host = await mkdtemp(join(tmpdir(), 'dialogues-host-'));
        const { server, url } = await startServer(host);
        try {
          for (const folder of ['a', 'b']) {
            cpSync(site, join(host, folder), { recursive: true });
          }
          const caches = () => page.evaluate(async () => (await window.caches.keys()).sort());
          const visit = async (folder) => {
            await page.goto(`${url}${folder}/?program=signum`);
            await expectScreen(page, conversations.signum[0][0]);
          };
          const controlled = (folder) =>
            page
              .waitForFunction(() => navigator.serviceWorker.controller !== null, undefined, {
                timeout: 10000,
                polling: 50,
              })
              .catch(() => assert.fail(`no service worker controls /${folder}/ after 10 s`));

          await visit('a');
          await controlled('a');
          const [olderOfA, ...others] = await caches();
          assert.deepEqual(others, []);
          await visit('b');
          await controlled('b');
          await page.evaluate(async () =>
            (await window.caches.open('another application')).put('/kept', new Response('kept')),
          );
          const beforeUpdate = await caches();
          assert.equal(
            beforeUpdate.length,
            3,
            `${JSON.stringify(beforeUpdate)}: b's worker deleted a cache not its own`,
          );

          // A new release at /a/: its style changes, and so its worker.
          appendFileSync(join(host, 'a', 'style.css'), '\n/* the new release */\n');
          makeWorker(join(host, 'a'));
          await visit('a');
          await page.evaluate(async () =>
            (await navigator.serviceWorker.getRegistration()).update(),
          );
          let afterUpdate = beforeUpdate;
          for (let tries = 0; afterUpdate.includes(olderOfA) && tries < 100; ++tries) {
            await sleep(100);
            afterUpdate = await caches();
          }
          assert.ok(
            !afterUpdate.includes(olderOfA),
            `a's update left its older cache: ${JSON.stringify(afterUpdate)}`,
          );
          const newerOfA = afterUpdate.find((name) => !beforeUpdate.includes(name));
          assert.deepEqual(
            afterUpdate,
            [...beforeUpdate.filter((name) => name !== olderOfA), newerOfA].sort(),
          );

          server.closeAllConnections();
          await new Promise((done) => server.close(done));
          await visit('a');
          assert.match(
            await page.evaluate(async () => (await fetch('style.css')).text()),
            /the new release/,
          );
          await visit('b');
        } finally {
          server.closeAllConnections();
          server.close();
          await rm(host, { recursive: true, force: true });
        }
      }));

    test('every icon the manifest names decodes, at the size it declares', () =>
      withPage(session, 'icons', {}, async (page) => {
        await page.goto(session.url);
        const icons = await page.evaluate(async () => {
          const manifest = new URL(document.querySelector('link[rel=manifest]').href);
          const { icons } = await (await fetch(manifest)).json();
          return Promise.all(
            icons.map(async ({ src, sizes, type }) => {
              const address = new URL(src, manifest).href;
              const served = (await fetch(address)).headers.get('Content-Type');
              const image = new Image();
              image.src = address;
              const decoded = await image.decode().then(
                () => `${image.naturalWidth}x${image.naturalHeight}`,
                (error) => `not decoded: ${error.message}`,
              );
              return { src, type, sizes, served, decoded };
            }),
          );
        });
        assert.ok(
          icons.some(({ type }) => type === 'image/png'),
          'the manifest names no PNG icon',
        );
        for (const { src, type, sizes, served, decoded } of icons) {
          assert.equal(served, type, `${src} is served as ${served}`);
          if (sizes === 'any') {
            assert.doesNotMatch(decoded, /^not decoded/, src);
          } else {
            assert.equal(decoded, sizes, src);
          }
        }
      }));
  });
}
