// SPDX-License-Identifier: MIT
// The page as a screen reader says it: Orca, started by
// scripts/test-screen-reader, writes each utterance to its debug log
// (ORCA_SPEECH_LOG), which these tests read while a browser, with its window
// on Orca's display, holds a whole dialogue. Each turn must be said once and
// alone: every new prompt as it appears, no answer read back, and at the end
// the outcome and the exit status once, with the focus on Run again; and the
// same inside another page, two programs in frames, each after a click in it.
// WebKitGTK raises no event for a live region: a minimal page shows it, and
// fails the day it does; its Run again's description is read from the
// accessibility bus instead.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { startServer } from '../../serve.mjs';
import { terminalPoint } from '../browser.mjs';
import { conversations } from '../conversations.mjs';

const speechLog = process.env.ORCA_SPEECH_LOG;
const livePage = new URL('live-regions.html', import.meta.url);
const describeButtons = fileURLToPath(new URL('description.py', import.meta.url));

// Orca's utterances, in order, each with its whitespace collapsed, as
// "TIME - SPEECH OUTPUT: 'TEXT'{VOICE}" entries of the log (the voice left out
// in a reading of the whole page), whose text may take several lines.
function utterances() {
  const entries = readFileSync(speechLog, 'latin1').split(/\n(?=\d\d:\d\d:\d\d\.\d+ - )/);
  const decoded = entries.map((entry) => Buffer.from(entry, 'latin1').toString('utf8'));
  return decoded
    .map((entry) => /^\S+ - SPEECH OUTPUT: '([\s\S]*)'(\{[^}]*\})?\s*$/.exec(entry))
    .filter(Boolean)
    .map(([, text]) => text.replace(/\s+/g, ' ').trim());
}

// Waits, at most `timeout` ms, until Orca has said `text`, alone or within
// more, after the first `from` utterances; returns the count of utterances
// then.
async function waitForSpeech(from, text, timeout = 10000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const said = utterances();
    const at = said.findIndex((utterance, index) => index >= from && utterance.includes(text));
    if (at >= 0) {
      return at + 1;
    }
    if (Date.now() > deadline) {
      throw new Error(
        `waited ${timeout} ms in vain for Orca to say ${JSON.stringify(text)}; it said ${JSON.stringify(said.slice(from))}`,
      );
    }
    await sleep(50);
  }
}

// What Orca says of its own modes and of loading, which comes and goes with
// its version and the engine, and is none of the page's words.
const ORCA_OWN = /^(Browse mode|Focus mode|Loading\. Please wait\.|Finished loading\.)$/;

const collapse = (text) => text.replace(/\s+/g, ' ').trim();

// The browsers, each non-headless on Orca's display with its accessibility
// on, and a page in it: {page, close}.
const ENGINES = {
  chromium: () =>
    openPage({
      executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
      defaultViewport: { width: 1280, height: 720 },
      args: [
        '--force-renderer-accessibility',
        '--disable-gpu',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      ],
    }),
  firefox: () =>
    openPage({
      browser: 'firefox',
      protocol: 'webDriverBiDi',
      executablePath: process.env.FIREFOX ?? '/usr/bin/firefox-esr',
      env: { ...process.env, GNOME_ACCESSIBILITY: '1' },
    }),
};

// Starts the browser puppeteer's `options` name, non-headless, and opens a
// page in it.
async function openPage(options) {
  const browser = await puppeteer.launch({ ...options, headless: false });
  const page = await browser.newPage();
  return { page, close: () => browser.close() };
}

describe('a whole dialogue with Orca', { skip: !speechLog && 'no ORCA_SPEECH_LOG' }, () => {
  let site;
  before(async () => {
    site = await startServer(process.env.DIALOGUES_SITE);
  });
  after(() => new Promise((done) => site.server.close(done)));

  const name = 'fourfunction';
  const turns = conversations[name];
  for (const engine of Object.keys(ENGINES)) {
    test(`${engine}: each prompt once as it appears, no answer, the end once`, async () => {
      const { page, close } = await ENGINES[engine]();
      try {
        const start = utterances().length;
        await page.goto(`${site.url}?program=${name}`);
        let said = await waitForSpeech(start, 'Answer entry.', 20000);
        const dialogueStart = said;
        const expected = [];
        for (const [index, [written, typed]] of turns.entries()) {
          if (index < turns.length - 1) {
            expected.push(collapse(written));
            said = await waitForSpeech(said, collapse(written));
            await page.keyboard.type(typed.replace(/\n$/, ''));
            await page.keyboard.press('Enter');
          } else {
            expected.push(
              'Run again push button.',
              `${collapse(written)} ${name} exited with status 0.`,
            );
            await waitForSpeech(said, expected.at(-1));
          }
        }
        // What comes late: a second reading of the end.
        await sleep(1500);
        const heard = utterances()
          .slice(dialogueStart)
          .filter((text) => !ORCA_OWN.test(text));
        assert.deepEqual(heard, expected);
      } finally {
        await close();
      }
    });
  }
});

describe('WebKitGTK', { skip: !speechLog && 'no ORCA_SPEECH_LOG' }, () => {
  const NEWS = ['Log news', 'Status news', 'Alert news'];
  const FOCUSED = 'Updates made push button.';

  test('chromium says the news of each live region of the minimal page', async () => {
    const { page, close } = await ENGINES.chromium();
    try {
      let said = utterances().length;
      await page.goto(livePage.href);
      for (const news of [...NEWS, FOCUSED]) {
        said = await waitForSpeech(said, news, 15000);
      }
    } finally {
      await close();
    }
  });

  test('MiniBrowser says none of it, only the focus: make WebKit an engine above once it does', async () => {
    const start = utterances().length;
    const browser = spawn(process.env.MINIBROWSER, [fileURLToPath(livePage)], { stdio: 'ignore' });
    // With no window manager on the display, the window is given the focus
    // by hand, and a click puts it into the page.
    const focus = spawn(
      'xdotool',
      ['search', '--sync', '--limit', '1', '--name', 'Live regions'].concat([
        'windowfocus',
        '--sync',
        'mousemove',
        '--window',
        '%1',
        '400',
        '400',
        'click',
        '1',
      ]),
      { stdio: 'ignore' },
    );
    try {
      await waitForSpeech(start, FOCUSED, 20000);
      // Anything said of the news, which came before the focus, is said by now.
      await sleep(500);
      const heard = utterances().slice(start);
      assert.deepEqual(
        NEWS.filter((news) => heard.includes(news)),
        [],
        `WebKitGTK now raises live-region events (Orca said ${JSON.stringify(heard)})`,
      );
    } finally {
      focus.kill();
      browser.kill();
    }
  });

  test("Run again's description is the outcome and the status, whole", async () => {
    const site = await startServer(process.env.DIALOGUES_SITE);
    const name = 'fourfunction';
    const turns = conversations[name];
    const input = turns.map(([, typed = '']) => typed).join('');
    const expected = `${collapse(turns.at(-1)[0])} ${name} exited with status 0.`;
    const browser = spawn(
      process.env.MINIBROWSER,
      [`${site.url}?program=${name}&input=${encodeURIComponent(input)}`],
      { stdio: 'ignore' },
    );
    try {
      const deadline = Date.now() + 20000;
      let descriptions = [];
      while (!descriptions.includes(expected)) {
        if (Date.now() > deadline) {
          throw new Error(
            `waited 20 s in vain for MiniBrowser's Run again described as ${JSON.stringify(expected)}; its descriptions: ${JSON.stringify(descriptions)}`,
          );
        }
        await sleep(200);
        descriptions = execFileSync('/usr/bin/python3', [
          describeButtons,
          'MiniBrowser',
          'Run again',
        ])
          .toString()
          .split('\n')
          .filter(Boolean);
      }
    } finally {
      browser.kill();
      await new Promise((done) => site.server.close(done));
    }
  });
});

// Waits, at most `timeout` ms, until Orca has said nothing for `quiet` ms.
async function waitForQuiet(quiet = 1000, timeout = 20000) {
  const deadline = Date.now() + timeout;
  let count = utterances().length;
  let since = Date.now();
  while (Date.now() - since < quiet) {
    if (Date.now() > deadline) {
      throw new Error(`waited ${timeout} ms in vain for Orca to be quiet for ${quiet} ms`);
    }
    await sleep(50);
    const now = utterances().length;
    if (now !== count) {
      count = now;
      since = Date.now();
    }
  }
}

// Two programs in frames as docs/web.md's snippet puts them, in a page of
// another origin (127.0.0.1 on another port). Orca reads the page through as
// it loads, each frame's first prompt with it or as it appears, but nothing
// of the embedded page's hidden heading. Each dialogue is then held after a click in
// its frame's terminal, and from the click on Orca must say no more than the
// frame's landmark and names on entering it, then the focus in the answer's
// field, which names the program, each later prompt once as it appears, no
// answer, and the end once: nothing of what the embedded page hides (its
// headings, as names of its sections too), and nothing from the other frame.
describe('inside another page, with Orca', { skip: !speechLog && 'no ORCA_SPEECH_LOG' }, () => {
  const names = ['fourfunction', 'signum'];
  let site;
  let course;
  before(async () => {
    site = await startServer(process.env.DIALOGUES_SITE);
    const frames = names.map(
      (name) =>
        `<iframe class="dialogues" src="${site.url}?program=${name}&amp;embed" title="${name}, a program to talk to" style="width: 100%; height: 15rem; border: 0"></iframe>`,
    );
    const page = `<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>A course page</title></head>
<body>
<p>Talk to the two programs below.</p>
${frames.join('\n<p>And to the second one:</p>\n')}
<p>The end of the course page.</p>
<script>
  addEventListener('message', (event) => {
    for (const frame of document.querySelectorAll('iframe.dialogues')) {
      if (event.source === frame.contentWindow && Number.isFinite(event.data?.dialoguesHeight)) {
        frame.style.height = event.data.dialoguesHeight + 'px';
      }
    }
  });
</script>
</body>
</html>
`;
    course = await startServer(process.env.DIALOGUES_SITE, 0, {
      answer: async (request, response) => {
        response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
        response.end(page);
        return true;
      },
    });
  });
  after(async () => {
    for (const { server } of [site, course]) {
      server.closeAllConnections();
      await new Promise((done) => server.close(done));
    }
  });

  // What Orca may say as the focus enters a frame, before its line, which
  // comes and goes with where its caret was: the landmarks left and entered,
  // and the frame's document by the host's title for it or its own.
  const entering = (name) =>
    new RegExp(
      `^((leaving )?main content\\.?|(${name}, a program to talk to|${name} · Dialogues) document web\\.)$`,
    );
  for (const engine of Object.keys(ENGINES)) {
    test(`${engine}: after a click in each frame, each later prompt once as it appears, no answer but Orca's echo of the typing, the end once, nothing hidden`, async () => {
      const { page, close } = await ENGINES[engine]();
      try {
        const start = utterances().length;
        await page.goto(course.url);
        const listed = await page.frames();
        const frames = names.map((name) =>
          listed.find((frame) => frame.url().includes(`program=${name}&`)),
        );
        // Each first prompt on the screen, and then read, as news or as Orca
        // reads the page through, which comes first as the frames load.
        for (const [index, name] of names.entries()) {
          await frames[index].waitForFunction(
            (prompt) => document.getElementById('transcript').textContent === prompt,
            { timeout: 20000, polling: 50 },
            conversations[name][0][0],
          );
        }
        await waitForQuiet();
        const loading = utterances().slice(start);
        for (const name of names) {
          assert.ok(
            loading.join(' ').includes(collapse(conversations[name][0][0])),
            `${name}'s first prompt not read as the page loaded: ${JSON.stringify(loading)}`,
          );
        }
        for (const frame of frames) {
          const summary = await frame.evaluate(
            () => document.getElementById('program-summary').textContent,
          );
          assert.deepEqual(
            loading.filter((text) => text.includes(summary)),
            [],
            'the hidden heading read as the page loaded',
          );
        }
        for (const [index, name] of names.entries()) {
          const frame = frames[index];
          const [x, y] = await terminalPoint(page, index, frame);
          const clicked = utterances().length;
          await page.mouse.click(x, y);
          const focus = `Answer to ${name} entry.`;
          let said = await waitForSpeech(clicked, focus);
          const expected = [focus];
          const turns = conversations[name];
          for (const [turn, [written, typed]] of turns.entries()) {
            if (turn === turns.length - 1) {
              expected.push(
                'Run again push button.',
                `${collapse(written)} ${name} exited with status 0.`,
              );
              await waitForSpeech(said, expected.at(-1));
            } else {
              if (turn > 0) {
                expected.push(collapse(written));
                said = await waitForSpeech(said, collapse(written));
              }
              await page.keyboard.type(typed.replace(/\n$/, ''));
              await page.keyboard.press('Enter');
            }
          }
          // What comes late: a second reading of the end.
          await sleep(1500);
          // Orca's echo of the reader's own typing: the answer as typed and
          // the emptied line ("blank") after Enter, which it says when the
          // frame's events reach it late, as on a busy machine, where they
          // pass through the frame's own process. The page says neither: the
          // dialogue on the program's own page above holds that.
          const typedAnswers = turns
            .map(([, typed = '']) => typed.replace(/\n$/, ''))
            .filter(Boolean);
          const echo = (text) => text === 'blank' || typedAnswers.includes(text);
          const heard = utterances()
            .slice(clicked)
            .filter((text) => !ORCA_OWN.test(text) && !echo(text));
          const focused = heard.indexOf(focus);
          assert.deepEqual(
            heard.slice(0, focused).filter((text) => !entering(name).test(text)),
            [],
            `more than the frame's names said on entering ${name}'s frame`,
          );
          assert.deepEqual(heard.slice(focused), expected, `${name}'s dialogue`);
        }
      } finally {
        await close();
      }
    });
  }
});
