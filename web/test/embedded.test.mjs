// SPDX-License-Identifier: MIT
// The page inside another: docs/web.md's snippet, with two programs, in a
// host page of another origin (127.0.0.1 on another port), in each browser.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { startServer } from '../serve.mjs';
import { conversations } from './conversations.mjs';
import {
  BROWSERS,
  expectScreen,
  screenText,
  startBrowser,
  terminalPoint,
  typeKeys,
  withPage,
} from './browser.mjs';

const site =
  process.env.DIALOGUES_SITE ?? fileURLToPath(new URL('../../build/web/site', import.meta.url));

// The snippet of docs/web.md that puts a program into another page: its
// <iframe> and its <script>, for the site served at SITE.
const SITE = 'https://example.org/dialogues/';
function snippet() {
  const text = readFileSync(new URL('../../docs/web.md', import.meta.url), 'utf8');
  const block = text.match(/the script once:\n\n((?: {4}.*\n|\n)+)/)[1].replace(/^ {4}/gm, '');
  const [, frame, script] = block.match(/^(<iframe[^]*?<\/iframe>)\n(<script>[^]*<\/script>)/);
  assert.ok(frame.includes(`${SITE}?program=fourfunction&amp;embed`), frame);
  return { frame, script };
}

// A course page: the programs `names` of the site at `siteUrl` in the
// snippet's frames, the second below the fold. Its own script notes, from its
// first line (when nothing has the focus), each element that holds its focus
// in `focusSeen`, and its load's time in `loadedAt`.
function hostPage(siteUrl, names) {
  const { frame, script } = snippet();
  const frames = names.map((name) =>
    frame.replaceAll(SITE, siteUrl).replaceAll('fourfunction', name),
  );
  return `<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>A course page</title>
<script>
  window.focusSeen = [];
  const note = () => {
    const seen = document.activeElement?.tagName ?? 'nothing';
    if (focusSeen.at(-1) !== seen) {
      focusSeen.push(seen);
    }
  };
  note();
  for (const type of ['focus', 'blur', 'focusin', 'focusout']) {
    addEventListener(type, note, true);
  }
  setInterval(note, 20);
  addEventListener('load', () => (window.loadedAt = performance.now()));
</script>
</head>
<body>
<p>Talk to the two programs below.</p>
${frames.join('\n<p style="min-height: 150vh">And the second one, further down:</p>\n')}
<p>The end of the course page.</p>
${script}
</body>
</html>
`;
}

const prompt = (name) => conversations[name][0][0];

for (const kind of BROWSERS) {
  describe(`inside another page, in ${kind}`, () => {
    let session;
    before(async () => {
      session = await startBrowser(kind);
    });
    after(() => session.close());

    test(`two programs in a page of another origin: the terminal alone, as tall as it needs, the keys where the reader clicks, and offline once visited${kind === 'webkit' ? ' (webkit: where a frame of another origin cannot take the focus, even within its own page, so that a program taking it cannot be seen)' : ''}`, () =>
      withPage(session, 'embedded', {}, async (page) => {
        const names = ['passmark', 'signum'];
        const host = await mkdtemp(join(tmpdir(), 'dialogues-course-'));
        const programs = await startServer(site);
        const course = await startServer(host);
        try {
          writeFileSync(join(host, 'index.html'), hostPage(programs.url, names));
          // Each program's frame, found by its address.
          const frames = async () => {
            for (let tries = 0; tries < 100; ++tries) {
              // As WebKit's driver lists them (in a promise), or puppeteer.
              const listed = await page.frames();
              const found = names.map((name) =>
                listed.find((frame) => frame.url().includes(`program=${name}&`)),
              );
              if (found.every(Boolean)) {
                return found;
              }
              await sleep(100);
            }
            throw new Error(`no frame of ${names.join(' and ')} in 10 s`);
          };
          const frameHeights = () =>
            page.evaluate(() =>
              [...document.querySelectorAll('iframe')].map((frame) =>
                Math.round(frame.getBoundingClientRect().height),
              ),
            );
          // Each frame as tall as the content of its page, in time.
          const expectFitting = async (shown) => {
            let heights;
            let needed;
            for (let tries = 0; tries < 100; ++tries) {
              heights = await frameHeights();
              needed = await Promise.all(
                shown.map((frame) =>
                  frame.evaluate(() => Math.ceil(document.body.getBoundingClientRect().height)),
                ),
              );
              if (heights.every((height, index) => Math.abs(height - needed[index]) <= 1)) {
                return heights;
              }
              await sleep(100);
            }
            throw new Error(`the frames are ${heights} px tall, their pages ${needed} px`);
          };

          await page.goto(course.url);
          // What held the host's focus until a second after its load, read
          // from the host alone (WebKit's driver focuses each frame it
          // reads), and both programs waiting for their first answer by then.
          assert.deepEqual(
            await page.evaluate(
              () =>
                new Promise((resolve) =>
                  setTimeout(
                    () => resolve(window.focusSeen),
                    window.loadedAt + 1000 - performance.now(),
                  ),
                ),
            ),
            ['nothing', 'BODY'],
            'a program took the focus before a click',
          );
          let [passmark, signum] = await frames();
          for (const frame of [passmark, signum]) {
            assert.equal(
              await frame.evaluate(() => document.getElementById('terminal').dataset.state),
              'reading',
              `${frame.url()} had not started when the host's focus was read`,
            );
          }
          await expectScreen(passmark, prompt('passmark'));
          await expectScreen(signum, prompt('signum'));
          for (const frame of [passmark, signum]) {
            assert.deepEqual(
              await frame.evaluate(() =>
                ['.masthead', '#terminal', '#controls', '.back', '.reading', '.footer'].map(
                  (selector) => document.querySelector(selector).checkVisibility(),
                ),
              ),
              [false, true, true, false, false, false],
              'the terminal and its controls alone are shown',
            );
          }
          const before = await expectFitting([passmark, signum]);
          assert.equal(
            await page.evaluate(() => document.activeElement.tagName),
            'BODY',
            'a program took the focus before a click',
          );
          assert.equal(await page.evaluate(() => window.scrollY), 0, 'a program scrolled its host');

          // A click in the second program's terminal, then in the first's.
          for (const [index, name, frame, other] of [
            [1, 'signum', signum, passmark],
            [0, 'passmark', passmark, signum],
          ]) {
            const otherScreen = await screenText(other);
            await page.mouse.click(...(await terminalPoint(page, index, frame)));
            const [[written, typed], [outcome]] = conversations[name];
            await typeKeys(page, typed);
            await expectScreen(frame, `${written}${typed}${outcome}`);
            assert.equal(await screenText(other), otherScreen, `${name}'s keys reached the other`);
          }
          // passmark's outcome takes more lines than its terminal had.
          const ended = await expectFitting([passmark, signum]);
          assert.ok(ended[0] > before[0], `passmark's frame kept its ${before[0]} px`);

          // Once visited, the programs run with their site's server gone.
          for (const [frame, name] of [
            [passmark, 'passmark'],
            [signum, 'signum'],
          ]) {
            await frame
              .waitForFunction(() => navigator.serviceWorker.controller !== null, undefined, {
                timeout: 10000,
                polling: 50,
              })
              .catch(() => assert.fail(`no service worker controls ${name}'s frame after 10 s`));
          }
          programs.server.closeAllConnections();
          await new Promise((done) => programs.server.close(done));
          await page.goto(course.url);
          [passmark, signum] = await frames();
          await expectScreen(passmark, prompt('passmark'));
          await expectScreen(signum, prompt('signum'));
        } finally {
          for (const { server } of [programs, course]) {
            server.closeAllConnections();
            server.close();
          }
          await rm(host, { recursive: true, force: true });
        }
      }));
  });
}
