// SPDX-License-Identifier: MIT
// How the page's terminal behaves around a conversation: line editing and
// every way of typing, the end of the input, running again, stopping, the
// page opened as a file; then, with what the server sends changed: the page
// before its module is there, programs that cannot run, use without a
// network, the keyboard alone, a phone, and what stands beside the terminal;
// each in every browser, or as near as the browser can be driven, which the
// test's name says.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { conversations } from './conversations.mjs';
import {
  BROWSERS,
  PHONE,
  WEBKIT_NARROWEST,
  chromiumWithProfile,
  continueConversation,
  converse,
  expectScreen,
  expectStatus,
  holdConversation,
  screenText,
  startBrowser,
  typeKeys,
  watchLayoutShift,
  withPage,
} from './browser.mjs';
import { startThrottle } from './throttle.mjs';
import {
  KEEPS_ITS_MEMORY,
  SPLIT_WRITES,
  WANTS_ARGUMENTS,
  WITHOUT_ASYNCIFY,
  assemble,
} from './modules.mjs';

// What each program writes at its turn `turn`: first, and at the end.
const written = (name, turn) => conversations[name][turn][0];
const prompt = (name) => written(name, 0);
const outcome = (name) => conversations[name].at(-1)[0];

// Pastes `text` into the line, as the browser reports a paste (with the
// text given as the event's clipboard, which Firefox's DataTransfer cannot
// be made to hold).
const paste = (page, text) =>
  page.evaluate((pasted) => {
    const event = new ClipboardEvent('paste', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'clipboardData', {
      value: { getData: (type) => (type === 'text/plain' ? pasted : '') },
    });
    document.getElementById('line').dispatchEvent(event);
  }, text);

// Presses Ctrl and the key at C's place, reporting `key` as its character.
const controlC = (page, key) =>
  page.evaluate((character) => {
    const event = { key: character, code: 'KeyC', ctrlKey: true, bubbles: true, cancelable: true };
    document.getElementById('line').dispatchEvent(new KeyboardEvent('keydown', event));
  }, key);

const site =
  process.env.DIALOGUES_SITE ?? fileURLToPath(new URL('../../build/web/site', import.meta.url));

for (const kind of BROWSERS) {
  describe(`typing in ${kind}`, () => {
    let session;
    before(async () => {
      session = await startBrowser(kind);
    });
    after(() => session.close());
    const run = (name, body) => withPage(session, name, {}, body);

    test('Backspace erases the last character typed, and nothing of the prompt', () =>
      run('backspace', (page) =>
        converse(page, session.url, 'letterband', [
          [prompt('letterband'), '\b\bä\bX\bC\n'],
          [outcome('letterband')],
        ]),
      ));

    for (const [what, text] of [
      ['a letter with a combining accent', 'e\u0301'],
      ['a wide character', '漢'],
      ['an emoji joined by ZWJ', '👩\u200d👩\u200d👧'],
    ]) {
      test(`Backspace erases ${what} whole`, () =>
        run(`grapheme-${what}`, async (page) => {
          await page.goto(`${session.url}?program=letterband`);
          await expectScreen(page, prompt('letterband'));
          await page.keyboard.insertText(text);
          await expectScreen(page, prompt('letterband') + text);
          await page.keyboard.press('Backspace');
          await expectScreen(page, prompt('letterband'));
          await continueConversation(page, [['', 'C\n'], [outcome('letterband')]]);
        }));
    }

    test('typed spaces reach the program', () =>
      run('spaces', (page) =>
        converse(page, session.url, 'scoreremark', [
          [prompt('scoreremark'), ' 65 \n'],
          [outcome('scoreremark')],
        ]),
      ));

    test('Ctrl-D on an empty line is the end of the input, for every read after it', () =>
      run('end-of-input', (page) =>
        converse(page, session.url, 'triequal', [
          [prompt('triequal'), '4\n'],
          [written('triequal', 1), '\x04'],
          [`${written('triequal', 2)}Auswertung: 2\n4 and 0 and 0 are not equal\n`],
        ]),
      ));

    test('End input after some text hands the text over and the input goes on', () =>
      run('end-input-after-text', async (page) => {
        await page.goto(`${session.url}?program=triequal`);
        await expectScreen(page, prompt('triequal'));
        await typeKeys(page, '4');
        await page.click('#end-input');
        await typeKeys(page, '2\n');
        await expectScreen(page, `${prompt('triequal')}42\n${written('triequal', 1)}`);
        await continueConversation(page, [
          ['', '42\n'],
          [written('triequal', 2), '42\n'],
          ['Auswertung: 1\n42 and 42 and 42 are equal\n'],
        ]);
      }));

    test('a program runs again, on a cleared screen, with Run again', () =>
      run('run-again', async (page) => {
        await converse(page, session.url, 'signum', conversations.signum);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'run-again');
        assert.equal(
          await page.evaluate(() => document.getElementById('line').isContentEditable),
          false,
        );
        await page.keyboard.press('Enter');
        await holdConversation(page, [[prompt('signum'), '0x10\n'], ['1']]);
      }));

    for (const [what, stop] of [
      ['Ctrl-C', (page) => page.keyboard.press('Control+c')],
      ['Ctrl-C with Caps Lock', (page) => page.keyboard.press('Control+C')],
      ['Ctrl-C on a Cyrillic layout', (page) => controlC(page, 'с')],
      ['the Stop button', (page) => page.click('#stop')],
    ]) {
      test(`${what} stops the program, and it can be run again`, () =>
        run(`interrupt-${what}`, async (page) => {
          await page.goto(`${session.url}?program=passmark`);
          await expectScreen(page, prompt('passmark'));
          await typeKeys(page, '7');
          await stop(page);
          await expectStatus(page, /stopped with Ctrl-C/);
          await expectScreen(page, `${prompt('passmark')}7^C\n`);
          await page.click('#run-again');
          await holdConversation(page, conversations.passmark);
        }));
    }

    for (const [what, press] of [
      ['Ctrl-C', (page) => page.keyboard.press('Control+c')],
      ['Ctrl-C on a Cyrillic layout', (page) => controlC(page, 'с')],
    ]) {
      test(`${what} over a selection copies it and leaves the program running`, () =>
        run(`copy-${what}`, async (page) => {
          await page.goto(`${session.url}?program=passmark`);
          await expectScreen(page, prompt('passmark'));
          await page.evaluate(() =>
            window.getSelection().selectAllChildren(document.getElementById('transcript')),
          );
          await press(page);
          await page.evaluate(() => window.getSelection().removeAllRanges());
          await page.click('#terminal');
          await continueConversation(page, [['', '75\n'], [outcome('passmark')]]);
        }));
    }

    for (const selected of [false, true]) {
      test(`Ctrl+Shift+C, the copy key of terminals, leaves the program running, ${selected ? 'over a selection' : 'with nothing selected'}`, () =>
        run(`copy-key-${selected}`, async (page) => {
          await page.goto(`${session.url}?program=passmark`);
          await expectScreen(page, prompt('passmark'));
          await typeKeys(page, '7');
          if (selected) {
            await page.evaluate(() =>
              window.getSelection().selectAllChildren(document.getElementById('transcript')),
            );
          }
          await page.keyboard.press('Control+Shift+C');
          await page.evaluate(() => window.getSelection().removeAllRanges());
          await page.click('#terminal');
          await continueConversation(page, [['', '5\n'], [outcome('passmark')]]);
        }));
    }

    test('a pasted tab reaches the program, and so does each pasted line', () =>
      run('paste', async (page) => {
        await page.goto(`${session.url}?program=fourfunction`);
        await expectScreen(page, prompt('fourfunction'));
        await paste(page, '*\n1.5\t\n-2\n');
        await expectStatus(page, /exited with status 0\.$/);
        await expectScreen(
          page,
          `${prompt('fourfunction')}*\n${written('fourfunction', 1)}1.5\t\n${written('fourfunction', 2)}-2\n${outcome('fourfunction')}`,
        );
      }));

    test('pasted control characters are left out, and the page says which', () =>
      run('paste-controls', async (page) => {
        await page.goto(`${session.url}?program=signum`);
        await expectScreen(page, prompt('signum'));
        await paste(page, '-\x01\x1b7\x7f\u009b');
        await expectScreen(page, `${prompt('signum')}-7`);
        const notice = await page.evaluate(() => document.getElementById('notice').textContent);
        assert.match(notice, /^Left out \^A \^\[ \^\? M-\^\[:/);
        await continueConversation(page, [['', '\n'], ['-1']]);
      }));

    test('?input= answers each prompt once it is on the screen, then the program goes on live', () =>
      run('replay', async (page) => {
        await page.goto(`${session.url}?program=triequal&input=${encodeURIComponent('3\n03\n')}`);
        await expectScreen(
          page,
          `${prompt('triequal')}3\n${written('triequal', 1)}03\n${written('triequal', 2)}`,
        );
        await continueConversation(page, [['', '0x3\n'], [outcome('triequal')]]);
      }));

    // What each program writes in German, run by run (a run ends at an
    // answer or at English text); the rest is English.
    const german = {
      fourfunction: conversations.fourfunction.map(([text]) => text),
      progelement: [],
      progtotal: [],
      digitorder: [prompt('digitorder')],
      digitmirror: [prompt('digitmirror')],
      triequal: ['Auswertung'],
      pairextremes: [],
      trioextremes: [],
      signum: [],
      scoreremark: [],
      letterband: [],
      passmark: [prompt('passmark')],
    };
    for (const name of Object.keys(conversations)) {
      test(`${name}'s German is marked as German, the rest as English`, () =>
        run(`languages-${name}`, async (page) => {
          await converse(page, session.url, name, conversations[name]);
          const runs = await page.evaluate(() => {
            const found = [];
            let last = null;
            for (const piece of document.querySelectorAll(
              '#transcript .output, #transcript .answer',
            )) {
              const language = piece.classList.contains('answer') ? 'answer' : piece.lang;
              if (language === last?.language) {
                last.text += piece.textContent;
              } else {
                last = { language, text: piece.textContent };
                found.push(last);
              }
            }
            return found;
          });
          const marked = (language) =>
            runs.filter((run) => run.language === language).map((run) => run.text);
          assert.deepEqual(marked('de'), german[name]);
          const all = conversations[name].map(([text]) => text).join('');
          assert.equal(
            marked('en').join('').length + marked('de').join('').length,
            all.length,
            `not all of ${JSON.stringify(all)} is marked de or en: ${JSON.stringify(runs)}`,
          );
          assert.equal(await page.evaluate(() => document.querySelectorAll('main').length), 1);
        }));
    }

    for (const [name, turns] of Object.entries(conversations)) {
      test(`opened as a file, the page runs ${name}, beside its manual page`, () =>
        run(`file-${name}`, async (page) => {
          await converse(page, pathToFileURL(`${site}/index.html`).href, name, turns);
          assert.match(
            await page.evaluate(() => document.getElementById('manual').textContent),
            /NAME/,
          );
        }));
    }
  });
}

// What stands for a phone in `kind`'s names of tests: Chromium's phone mode,
// else a window of a phone's size (in WebKit its narrowest, which is wider),
// touched by a finger.
const onPhone = (kind) =>
  ({
    chromium: 'on a phone',
    firefox: 'in a window of a phone’s size',
    webkit: `in WebKit’s narrowest window (${WEBKIT_NARROWEST} pixels)`,
  })[kind];

// Where `kind` cannot do what a test does, what it does instead, for the
// test's name.
const instead = (kind, what) => (kind === 'chromium' ? '' : ` (${kind}: ${what})`);

// Describes, with `body(kind)`, the tests `NAME KIND` for each browser.
const inEachBrowser = (name, body) =>
  BROWSERS.forEach((kind) => describe(`${name} ${kind}`, () => body(kind)));

inEachBrowser('in', (kind) => {
  let session;
  before(async () => {
    session = await startBrowser(kind);
  });
  after(() => session.close());
  const run = (name, options, body) => withPage(session, name, options, body);
  const serve = (page, path, body) =>
    page.route(`**/programs/${path}`, (route) =>
      route.fulfill({ status: 200, contentType: 'application/wasm', body }),
    );

  test("the umlauts of the prompt are on the screen and in the screen reader's log", () =>
    run('umlauts', {}, async (page) => {
      await page.goto(`${session.url}?program=fourfunction`);
      await expectScreen(page, prompt('fourfunction'));
      const log = page.locator('#terminal [role="log"]');
      const firstLine = written('fourfunction', 0).split('\n')[0];
      assert.ok(/[äöü]/.test(firstLine), `no umlaut in ${firstLine}`);
      assert.ok((await log.textContent()).includes(firstLine));
      assert.equal(await page.locator('#terminal').getAttribute('lang'), 'de');
    }));

  test('output is UTF-8 across writes, controls show in caret notation, standard error too', () =>
    run('split-writes', {}, async (page) => {
      await serve(page, 'signum.wasm', assemble(SPLIT_WRITES));
      await page.goto(`${session.url}?program=signum`);
      await expectStatus(page, /^signum exited with status 3\.$/);
      await expectScreen(page, 'möchten\nAM-^[2J^[[31mB^G\nFehler\n');
      assert.equal(await page.locator('#transcript .error').textContent(), 'Fehler\n');
    }));

  test("asyncify's saved stack stays out of the module's own memory", () =>
    run('asyncify-memory', {}, async (page) => {
      await serve(page, 'signum.wasm', assemble(KEEPS_ITS_MEMORY, { asyncify: true }));
      await page.goto(`${session.url}?program=signum`);
      await expectScreen(page, '');
      await page.waitForFunction(
        () => document.getElementById('terminal').dataset.state === 'reading',
      );
      await typeKeys(page, 'x\n');
      await expectScreen(page, 'x\nintact\n');
    }));

  test('before its module is there, the page is the program page, at its final size, and keeps what is typed', () =>
    run('loading', {}, async (page) => {
      let release;
      const released = new Promise((resolve) => (release = resolve));
      await page.route('**/programs/triequal.wasm', async (route) => {
        await released;
        await route.continue();
      });
      await page.goto(`${session.url}?program=triequal`, { waitUntil: 'domcontentloaded' });
      await page.waitForFunction(() => document.activeElement?.id === 'line');
      assert.equal(await page.locator('#list').isVisible(), false);
      assert.equal(
        await page.locator('#program-summary').textContent(),
        'whether three integers are equal',
      );
      const height = () => page.evaluate(() => document.getElementById('terminal').offsetHeight);
      const loadingHeight = await height();
      await typeKeys(page, '4\n');
      await page.click('#end-input');
      await typeKeys(page, '5');
      await expectScreen(page, '4\n5');
      release();
      await expectStatus(page, /exited with status 0\.$/);
      await expectScreen(
        page,
        `${prompt('triequal')}4\n${written('triequal', 1)}${written('triequal', 2)}Auswertung: 2\n4 and 0 and 0 are not equal\n5`,
      );
      assert.equal(await height(), loadingHeight);
    }));

  for (const [what, address, prepare, message] of [
    ['an unknown program', '?program=nosuch', null, /^There is no program called “nosuch” here\./],
    [
      'a missing module',
      '?program=signum',
      (page) =>
        page.route('**/programs/signum.wasm', (route) =>
          route.fulfill({ status: 404, body: 'Not Found' }),
        ),
      /^signum could not be loaded\. Its code \(programs\/signum\.wasm\) is not on this site: the server answered 404/,
    ],
    [
      'a module built without asyncify',
      '?program=signum',
      (page) => serve(page, 'signum.wasm', assemble(WITHOUT_ASYNCIFY)),
      /was built without asyncify, which the page needs to wait for input\.$/,
    ],
    [
      'a module that needs a call the page lacks',
      '?program=signum',
      (page) => serve(page, 'signum.wasm', assemble(WANTS_ARGUMENTS)),
      /needs what the page does not offer: wasi_snapshot_preview1\.args_sizes_get\.$/,
    ],
    [
      'a browser without WebAssembly',
      '?program=signum',
      (page) => page.addInitScript(() => delete globalThis.WebAssembly),
      /^signum cannot run here: this browser has no WebAssembly\.$/,
    ],
    [
      'a script sent as text, which the browser refuses',
      '?program=signum',
      (page) =>
        page.route('**/dialogues.js', (route) =>
          route.fulfill({
            status: 200,
            contentType: 'text/plain',
            headers: { 'X-Content-Type-Options': 'nosniff' },
            body: 'alert(1)',
          }),
        ),
      /^The page’s script \(dialogues\.js\) did not run/,
    ],
  ]) {
    test(`the page says so in words for ${what}`, () =>
      run(`problem-${what}`, {}, async (page) => {
        await prepare?.(page);
        await page.goto(session.url + address);
        const problem = page.locator('#problem');
        await problem.waitFor({ state: 'visible', timeout: 10000 });
        assert.match(await problem.innerText(), message);
        assert.equal(await page.locator('#terminal').isVisible(), false);
        assert.equal(await page.locator('main').count(), 1);
      }));
  }

  test(`with JavaScript off, the page says so${instead(kind, 'which its driver cannot turn JavaScript off in: the page as parsed without scripts')}`, () =>
    run('no-javascript', { javaScriptEnabled: false }, async (page) => {
      await page.goto(`${session.url}?program=signum`);
      const problem =
        kind !== 'chromium'
          ? page.evaluate(async () => {
              const html = await (await fetch(location.href)).text();
              const parsed = new DOMParser().parseFromString(html, 'text/html');
              return parsed.querySelector('.problem').textContent;
            })
          : page.locator('.problem').first().innerText();
      assert.match(await problem, /JavaScript, which is off/);
    }));

  test('the manual page and the source say so when they are missing', () =>
    run('reading-missing', {}, async (page) => {
      await page.route(/programs\/signum\.(html|cpp)$/, (route) =>
        route.fulfill({ status: 404, body: '' }),
      );
      await converse(page, session.url, 'signum', conversations.signum);
      assert.equal(
        await page.locator('#manual').textContent(),
        'The manual page (programs/signum.html) is not on this site: the server answered 404 Not Found.',
      );
      assert.equal(
        await page.locator('#source').textContent(),
        'The source (programs/signum.cpp) is not on this site: the server answered 404 Not Found.',
      );
    }));

  test(`after one visit the site works without a network${instead(kind, 'the server stops answering')}`, () =>
    run('offline', {}, async (page) => {
      await page.goto(`${session.url}?program=signum`);
      await expectScreen(page, prompt('signum'));
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      await page.context().setOffline(true);
      await converse(page, session.url, 'fourfunction', conversations.fourfunction);
      await page.goto(session.url);
      assert.equal(await page.locator('#programs a').count(), Object.keys(conversations).length);
    }));

  test(`the site can be installed as an app${instead(kind, 'a manifest, icons and a service worker as Chromium asks for them')}`, async () => {
    if (kind !== 'chromium') {
      await run('installable', {}, async (page) => {
        await page.goto(session.url);
        await page.evaluate(() => navigator.serviceWorker.ready);
        const manifest = await page.evaluate(async () => {
          const link = document.querySelector('link[rel="manifest"]');
          const found = await (await fetch(link.href)).json();
          const icons = [];
          for (const icon of found.icons) {
            const image = new Image();
            image.src = new URL(icon.src, link.href);
            await image.decode();
            icons.push(`${icon.sizes} ${image.naturalWidth}x${image.naturalHeight}`);
          }
          return { ...found, icons };
        });
        assert.ok(manifest.name && manifest.short_name, 'a name and a short name');
        assert.ok(['standalone', 'minimal-ui', 'fullscreen'].includes(manifest.display));
        assert.ok(manifest.start_url !== undefined);
        for (const size of ['192x192', '512x512']) {
          assert.ok(manifest.icons.includes(`${size} ${size}`), `${manifest.icons} has no ${size}`);
        }
      });
      return;
    }
    const profile = await mkdtemp(join(tmpdir(), 'dialogues-profile-'));
    const browser = await chromiumWithProfile(profile);
    try {
      const page = (await browser.pages())[0] ?? (await browser.newPage());
      await page.goto(session.url);
      await page.evaluate(() => navigator.serviceWorker.ready);
      const cdp = await page.createCDPSession();
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
    } finally {
      await browser.close();
      await rm(profile, { recursive: true, force: true });
    }
  });

  test('the keyboard alone opens a program from the list and talks to it', () =>
    run('keyboard', {}, async (page) => {
      await page.goto(session.url);
      const first = await page.locator('#programs a').first().getAttribute('data-program');
      await page.keyboard.press('Tab'); // the site's name
      await page.keyboard.press('Tab');
      await page.keyboard.press('Enter');
      await page.waitForURL(`**/?program=${first}`);
      await holdConversation(page, conversations[first]);
      // At the end the focus is on Run again, described by the outcome and
      // the status; it starts the program with the focus in the terminal,
      // which Tab leaves for the next control.
      const focused = async () => page.evaluate(() => document.activeElement.id);
      assert.equal(await focused(), 'run-again');
      assert.equal(
        await page.evaluate(() => document.getElementById('outcome').textContent),
        `${conversations[first].at(-1)[0].trimEnd()} ${first} exited with status 0.`,
      );
      await page.keyboard.press('Enter');
      await expectScreen(page, conversations[first][0][0]);
      await page.keyboard.press('Tab');
      assert.equal(await focused(), 'end-input');
    }));

  test(`${onPhone(kind)}, a tap on the terminal takes the on-screen keyboard's text`, () =>
    run('phone', PHONE, async (page) => {
      await page.goto(`${session.url}?program=fourfunction`);
      await expectScreen(page, prompt('fourfunction'));
      await page.evaluate(() => document.activeElement.blur());
      await page.locator('#terminal').tap();
      const [operator, first, second, last] = conversations.fourfunction;
      await holdConversation(page, [operator, [first[0], '1.7\b5\n'], second, last], {
        onScreen: true,
      });
      const widths = await page.evaluate(() => [
        document.documentElement.scrollWidth,
        window.innerWidth,
      ]);
      assert.ok(
        widths[0] <= widths[1],
        `the page is ${widths[0]} pixels wide on a ${widths[1]}-pixel screen`,
      );
    }));

  test(`${onPhone(kind)}, a long prompt wraps between words, never inside one${kind === 'webkit' ? ', the page laid out 390 pixels wide within it' : ''}`, () =>
    run('phone-wrap', PHONE, async (page) => {
      await page.goto(`${session.url}?program=fourfunction`);
      await expectScreen(page, prompt('fourfunction'));
      if (kind === 'webkit') {
        // At 447 pixels the prompt does not wrap.
        await page.evaluate((width) => {
          document.documentElement.style.width = `${width}px`;
        }, PHONE.viewport.width);
      }
      // Each word's rows: more than one is a word broken over two rows.
      const broken = await page.evaluate(() => {
        const text = document.querySelector('#transcript .output').firstChild;
        const words = [...text.data.matchAll(/\S+/g)];
        return words
          .filter((word) => {
            const range = document.createRange();
            range.setStart(text, word.index);
            range.setEnd(text, word.index + word[0].length);
            // WebKit gives a box for each of "+" and "," on one row, and
            // one of no width where the row before ends.
            const boxes = [...range.getClientRects()].filter((box) => box.width > 0);
            return new Set(boxes.map((box) => box.top)).size > 1;
          })
          .map((word) => word[0]);
      });
      assert.deepEqual(broken, []);
      const rows = await page.evaluate(() => {
        const range = document.createRange();
        range.selectNodeContents(document.getElementById('transcript'));
        return new Set([...range.getClientRects()].map((rect) => rect.top)).size;
      });
      assert.ok(rows > 3, `the prompt takes ${rows} rows: it wraps`);
    }));

  test(`Ctrl-C over a selection puts the selection on the clipboard${instead(kind, 'the browser’s copy of it, as the clipboard is not read without a person')}`, () =>
    run('copy-clipboard', { permissions: ['clipboard-read', 'clipboard-write'] }, async (page) => {
      await page.goto(`${session.url}?program=passmark`);
      await expectScreen(page, prompt('passmark'));
      await page.evaluate(() => {
        window.getSelection().selectAllChildren(document.getElementById('transcript'));
        addEventListener('copy', (event) => {
          window.copied = event.defaultPrevented ? null : window.getSelection().toString();
        });
      });
      await page.keyboard.press('Control+c');
      if (kind === 'chromium') {
        assert.equal(await page.evaluate(() => navigator.clipboard.readText()), prompt('passmark'));
      } else {
        await page.waitForFunction(() => window.copied !== undefined, null, { timeout: 10000 });
        assert.equal(await page.evaluate(() => window.copied), prompt('passmark'));
      }
      assert.equal(await page.locator('#terminal').getAttribute('data-state'), 'reading');
    }));

  test(`${onPhone(kind)}, the End input button is Ctrl-D`, () =>
    run('phone-end-input', PHONE, async (page) => {
      await page.goto(`${session.url}?program=triequal`);
      await expectScreen(page, prompt('triequal'));
      await page.locator('#terminal').tap();
      await typeKeys(page, '4\n', { onScreen: true });
      await expectScreen(page, `${prompt('triequal')}4\n${written('triequal', 1)}`);
      await page.locator('#end-input').tap();
      await expectStatus(page, /exited with status 0\.$/);
      await expectScreen(
        page,
        `${prompt('triequal')}4\n${written('triequal', 1)}${written('triequal', 2)}Auswertung: 2\n4 and 0 and 0 are not equal\n`,
      );
    }));

  for (const [what, options] of [
    [`${onPhone(kind)}, turned to landscape`, { ...PHONE, viewport: { width: 844, height: 390 } }],
    ['at 200 % zoom', { viewport: { width: 640, height: 360 }, deviceScaleFactor: 2 }],
  ]) {
    test(`${what}, the line being typed and the controls are in view`, () =>
      run(`in-view-${what}`, options, async (page) => {
        await page.goto(`${session.url}?program=fourfunction`);
        await expectScreen(page, prompt('fourfunction'));
        const [bottoms, height] = await page.evaluate(() => [
          ['line', 'end-input', 'stop'].map(
            (id) => document.getElementById(id).getBoundingClientRect().bottom,
          ),
          window.innerHeight,
        ]);
        assert.ok(
          bottoms.every((bottom) => bottom <= height),
          `${bottoms} below ${height}`,
        );
      }));
  }

  // A phone's on-screen keyboard shrinks the visual viewport, not the window;
  // no browser here opens one, so the page gets a visual viewport whose height
  // the test sets, and which says when it changes, as the browser's does.
  test(`${onPhone(kind)} with the on-screen keyboard open, the line being typed and the controls are in view`, () =>
    run('in-view-with-keyboard', PHONE, async (page) => {
      await page.addInitScript(() => {
        const viewport = new EventTarget();
        viewport.height = window.innerHeight;
        viewport.width = window.innerWidth;
        viewport.offsetTop = 0;
        viewport.scale = 1;
        Object.defineProperty(window, 'visualViewport', { value: viewport });
      });
      await page.goto(`${session.url}?program=fourfunction`);
      await expectScreen(page, prompt('fourfunction'));
      await page.locator('#terminal').tap();
      const [bottoms, visible] = await page.evaluate(() => {
        window.visualViewport.height = window.innerHeight - 336;
        window.visualViewport.dispatchEvent(new Event('resize'));
        return [
          ['line', 'end-input', 'stop'].map(
            (id) => document.getElementById(id).getBoundingClientRect().bottom,
          ),
          window.visualViewport.height,
        ];
      });
      assert.ok(
        bottoms.every((bottom) => bottom > 0 && bottom <= visible),
        `${bottoms} not within the ${visible} pixels above the keyboard`,
      );
    }));

  test(`on a slow network, the program page is one from its first byte and does not shift${instead(kind, 'through a throttling proxy, the shift from where the elements are at each frame')}`, () =>
    run('slow-network', {}, async (page) => {
      const slow = { latency: 300, bytesPerSecond: 60 * 1024 };
      let address = session.url;
      let throttle;
      if (kind === 'chromium') {
        const cdp = await page.createCDPSession();
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions', {
          offline: false,
          latency: slow.latency,
          downloadThroughput: slow.bytesPerSecond,
          uploadThroughput: slow.bytesPerSecond,
        });
      } else {
        throttle = await startThrottle(new URL(session.url).port, slow);
        address = throttle.url;
      }
      await page.addInitScript(watchLayoutShift);
      await page.addInitScript(() => {
        window.listShown = false;
        requestAnimationFrame(function watch() {
          const list = document.getElementById('list');
          window.listShown ||= list !== null && list.offsetHeight > 0;
          requestAnimationFrame(watch);
        });
      });
      await page.goto(`${address}?program=signum`, { waitUntil: 'commit' });
      await expectScreen(page, prompt('signum'), 20000);
      const [shift, listShown] = await page.evaluate(() => [window.layoutShift, window.listShown]);
      await throttle?.close();
      assert.ok(shift <= 0.05, `a layout shift of ${shift}`);
      assert.equal(listShown, false);
    }));

  test(`the transcript is copied and saved with the exit status${instead(kind, 'as the page hands it to the clipboard and to the download')}`, () =>
    run('transcript', { permissions: ['clipboard-read', 'clipboard-write'] }, async (page) => {
      await converse(page, session.url, 'signum', conversations.signum);
      const expected = `${prompt('signum')}-7\n-1\n[signum exited with status 0.]\n`;
      if (kind !== 'chromium') {
        await page.evaluate(() => {
          navigator.clipboard.writeText = async (text) => {
            window.copied = text;
          };
          HTMLAnchorElement.prototype.click = async function () {
            window.saved = [this.download, await (await fetch(this.href)).text()];
          };
        });
        await page.click('#copy');
        await page.click('#save');
        await page.waitForFunction(() => window.copied && window.saved, null, { timeout: 10000 });
        assert.deepEqual(await page.evaluate(() => [window.copied, ...window.saved]), [
          expected,
          'signum-transcript.txt',
          expected,
        ]);
        return;
      }
      await page.click('#copy');
      await page.waitForFunction(() => document.getElementById('notice').textContent !== '');
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), expected);
      const [download] = await Promise.all([page.waitForDownload(), page.click('#save')]);
      assert.equal(download.suggestedFilename(), 'signum-transcript.txt');
      assert.equal(readFileSync(await download.path(), 'utf8'), expected);
    }));

  test('the list names every program with its summary, each a plain link, and loads no script', () =>
    run('list', {}, async (page) => {
      const loaded = [];
      page.on('request', (request) => loaded.push(request.url()));
      await page.goto(session.url);
      const entries = await page
        .locator('#programs a')
        .evaluateAll((links) =>
          links.map((link) => [
            link.getAttribute('href'),
            link.querySelector('.summary').textContent,
          ]),
        );
      assert.deepEqual(
        entries.map(([href]) => href).sort(),
        Object.keys(conversations)
          .map((name) => `?program=${name}`)
          .sort(),
      );
      assert.ok(entries.every(([, summary]) => summary.length > 10));
      assert.deepEqual(
        loaded.filter((url) => url.endsWith('.js') && !url.endsWith('service-worker.js')),
        [],
      );
    }));

  test('every file the page loads comes from the site itself, and is there', () =>
    run('own-files', {}, async (page) => {
      const loaded = [];
      page.on('response', (response) => loaded.push(`${response.status()} ${response.url()}`));
      page.on('requestfailed', (request) => loaded.push(`failed ${request.url()}`));
      await converse(page, session.url, 'fourfunction', conversations.fourfunction);
      if (kind === 'chromium') {
        await page.waitForNetworkIdle();
      } else {
        // Every request the page made, from its own timing, to any host.
        await page.locator('#source .line').first().waitFor();
        await new Promise((resolve) => setTimeout(resolve, 500));
        const timed = await page.evaluate(() =>
          performance.getEntriesByType('resource').map((entry) => entry.name),
        );
        assert.deepEqual(
          timed.filter((address) => !address.startsWith(session.url)),
          [],
        );
      }
      const elsewhere = loaded.filter((entry) => !entry.startsWith(`200 ${session.url}`));
      assert.deepEqual(elsewhere, []);
      assert.equal(
        loaded.filter((entry) => entry.endsWith('/programs/fourfunction.wasm')).length,
        1,
      );
    }));

  test('beside the terminal: the manual page, and the source as it stands, as text', () =>
    run('reading', {}, async (page) => {
      await page.goto(`${session.url}?program=fourfunction`);
      await page.locator('#source .line').first().waitFor();
      const source = readFileSync(
        new URL('../../calculator/fourfunction.cpp', import.meta.url),
        'utf8',
      );
      assert.equal(await page.locator('#source').textContent(), source);
      assert.equal(await page.locator('#source-name').textContent(), 'calculator/fourfunction.cpp');
      const manual = page.locator('#manual');
      assert.match(await manual.locator('h1').first().innerText(), /NAME/);
      assert.match(
        await manual.innerText(),
        /fourfunction - apply \+, -, \* or \/ to two real numbers/,
      );
      // Its heading anchors are out of the tab order, its blocks in it.
      assert.equal(await manual.locator('a.permalink:not([tabindex="-1"])').count(), 0);
    }));
});

inEachBrowser('accessibility in', (kind) => {
  let session;
  before(async () => {
    session = await startBrowser(kind);
  });
  after(() => session.close());
  const axe = fileURLToPath(new URL('../node_modules/axe-core/axe.min.js', import.meta.url));

  // What axe (WCAG 2.1 AA) finds on the page as it is, as "rule: element".
  async function violations(page) {
    await page.addScriptTag({ path: axe });
    return page.evaluate(async () => {
      const { violations } = await window.axe.run(document, {
        runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'],
      });
      return violations.flatMap((rule) => rule.nodes.map((node) => `${rule.id}: ${node.target}`));
    });
  }

  // Where the browser cannot be told to prefer a colour scheme or force
  // colours, the style's rules for `feature` are applied as if it did.
  const emulated = instead(kind, 'the style’s rules for it applied by hand');
  const applyMedia = (page, feature) =>
    kind !== 'chromium' &&
    page.evaluate((wanted) => {
      for (const rule of [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules])) {
        if (rule instanceof CSSMediaRule && rule.media.mediaText.includes(wanted)) {
          rule.media.mediaText = 'all';
        }
      }
    }, feature);

  for (const colorScheme of ['light', 'dark']) {
    test(`axe finds nothing on the list, a running and an ended program, ${colorScheme}${colorScheme === 'dark' ? emulated : ''}`, () =>
      withPage(session, `axe-${colorScheme}`, { colorScheme }, async (page) => {
        const scheme = () =>
          colorScheme === 'dark' && applyMedia(page, 'prefers-color-scheme: dark');
        await page.goto(session.url);
        await scheme();
        assert.deepEqual(await violations(page), []);
        await page.goto(`${session.url}?program=fourfunction`);
        await scheme();
        await expectScreen(page, prompt('fourfunction'));
        await page.locator('#source .line').first().waitFor();
        assert.deepEqual(await violations(page), []);
        const [[, operator], ...rest] = conversations.fourfunction;
        await continueConversation(page, [['', operator], ...rest]);
        assert.deepEqual(await violations(page), []);
      }));
  }

  test(`in forced-colours mode the terminal keeps its border and the focus its ring${emulated}`, () =>
    withPage(session, 'forced-colors', { forcedColors: 'active' }, async (page) => {
      await page.goto(`${session.url}?program=signum`);
      await applyMedia(page, 'forced-colors: active');
      await expectScreen(page, prompt('signum'));
      const styles = await page.evaluate(() => {
        const style = getComputedStyle(document.getElementById('terminal'));
        return [style.borderTopStyle, style.borderTopColor, style.outlineStyle];
      });
      assert.equal(styles[0], 'solid');
      assert.notEqual(styles[1], 'rgba(0, 0, 0, 0)');
      assert.equal(styles[2], 'solid');
    }));
});
