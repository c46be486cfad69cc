// SPDX-License-Identifier: MIT
// How the page's terminal behaves around a conversation: line editing, the end
// of the input, running again, stopping, programs that cannot run, the
// keyboard alone and a phone's touch screen and on-screen keyboard.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { conversations } from './conversations.mjs';
import { conversationOf, programs, readTable } from '../../testing/dialogue-table.mjs';
import {
  PHONE,
  converse,
  expectScreen,
  expectStatus,
  holdConversation,
  startBrowser,
  typeKeys,
  withPage,
} from './browser.mjs';

let chromium;
before(async () => {
  chromium = await startBrowser();
});
after(() => chromium.close());

const run = (name, options, body) => withPage(chromium.browser, name, options, body);

// The end of the input typed after triequal's first answer.
const endOfInput = conversationOf(readTable('triequal'), 'EndOfInputAtATerminalIsFinal');

test('Backspace erases the last character typed, and nothing of the prompt', () =>
  run('backspace', {}, async (page) => {
    const [[prompt, answer], outcome] = conversations.letterband;
    await converse(page, chromium.url, 'letterband', [[prompt, `\b\bä\bX\b${answer}`], outcome]);
  }));

test('Ctrl-D on an empty line is the end of the input, for every read after it', () =>
  run('end-of-input', {}, async (page) => {
    await converse(page, chromium.url, 'triequal', endOfInput);
  }));

test('a program runs again, on a cleared screen, with Run again', () =>
  run('run-again', {}, async (page) => {
    await converse(page, chromium.url, 'signum', conversations.signum);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'run-again');
    await page.keyboard.press('Enter');
    const { prompts, rows } = readTable('signum');
    const positive = rows.find((row) => row.name === 'Positive');
    await holdConversation(page, [[prompts, positive.input], [positive.after_prompts]]);
  }));

test('Ctrl-C stops the program, and it can be run again', () =>
  run('interrupt', {}, async (page) => {
    const { prompts } = readTable('passmark');
    await page.goto(`${chromium.url}?program=passmark`);
    await expectScreen(page, prompts);
    await typeKeys(page, '7');
    await page.keyboard.press('Control+C');
    await expectStatus(page, /stopped with Ctrl-C/);
    await expectScreen(page, `${prompts}7^C\n`);
    await page.click('#run-again');
    await holdConversation(page, conversations.passmark);
  }));

test("the umlauts of the prompt are on the screen and in the screen reader's text", () =>
  run('umlauts', {}, async (page) => {
    await page.goto(`${chromium.url}?program=fourfunction`);
    const [[prompts]] = conversations.fourfunction;
    await expectScreen(page, prompts);
    // Both as shown and as a screen reader reads it, which xterm.js
    // updates within a second.
    const firstLine = prompts.split('\n')[0].trimEnd();
    for (const rows of ['.xterm-rows', '.xterm-accessibility-tree']) {
      await page.waitForFunction(
        ([selector, text]) => document.querySelector(selector).textContent.includes(text),
        [`#terminal ${rows}`, firstLine],
        { timeout: 5000 },
      );
    }
  }));

// A module in place of signum's that writes "möchten" to standard output
// with the "ö" split between two writes, then "Fehler" to standard error, and
// exits with status 3 (assembled by binaryen's wasm-as).
const SPLIT_WRITES = `(module
  (import "wasi_snapshot_preview1" "fd_write" (func $fd_write (param i32 i32 i32 i32) (result i32)))
  (import "wasi_snapshot_preview1" "proc_exit" (func $proc_exit (param i32)))
  (memory (export "memory") 1)
  (data (i32.const 100) "m\\c3")
  (data (i32.const 200) "\\b6chten\\n")
  (data (i32.const 300) "Fehler\\n")
  (func $write (param $descriptor i32) (param $at i32) (param $length i32)
    (i32.store (i32.const 0) (local.get $at))
    (i32.store (i32.const 4) (local.get $length))
    (drop (call $fd_write (local.get $descriptor) (i32.const 0) (i32.const 1) (i32.const 8))))
  (func (export "_start")
    (call $write (i32.const 1) (i32.const 100) (i32.const 2))
    (call $write (i32.const 1) (i32.const 200) (i32.const 7))
    (call $write (i32.const 2) (i32.const 300) (i32.const 7))
    (call $proc_exit (i32.const 3)))
  (func (export "asyncify_start_unwind") (param i32))
  (func (export "asyncify_stop_unwind"))
  (func (export "asyncify_start_rewind") (param i32))
  (func (export "asyncify_stop_rewind"))
  (func (export "asyncify_get_state") (result i32) (i32.const 0)))`;

function assemble(text) {
  const folder = mkdtempSync(join(tmpdir(), 'dialogues-wat-'));
  try {
    writeFileSync(join(folder, 'module.wat'), text);
    execFileSync('wasm-as', [join(folder, 'module.wat'), '-o', join(folder, 'module.wasm')]);
    return readFileSync(join(folder, 'module.wasm'));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

test('output is UTF-8 across writes, standard error shows too, and the exit status is given', () =>
  run('split-writes', {}, async (page) => {
    const module = assemble(SPLIT_WRITES);
    await page.route('**/programs/signum.wasm', (route) =>
      route.fulfill({ status: 200, contentType: 'application/wasm', body: module }),
    );
    await page.goto(`${chromium.url}?program=signum`);
    await expectStatus(page, /^signum exited with status 3\.$/);
    await expectScreen(page, 'möchten\nFehler\n');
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
    'a browser without WebAssembly',
    '?program=signum',
    (page) => page.addInitScript(() => delete globalThis.WebAssembly),
    /^signum cannot run here: this browser has no WebAssembly\.$/,
  ],
]) {
  test(`the page says so in words for ${what}`, () =>
    run(`problem-${what}`, {}, async (page) => {
      await prepare?.(page);
      await page.goto(chromium.url + address);
      const problem = page.locator('#problem');
      await problem.waitFor({ state: 'visible', timeout: 10000 });
      assert.match(await problem.innerText(), message);
      assert.equal(await page.locator('#terminal').isVisible(), false);
    }));
}

test('the keyboard alone opens a program from the list and talks to it', () =>
  run('keyboard', {}, async (page) => {
    await page.goto(chromium.url);
    const first = await page.locator('#programs a').first().getAttribute('data-program');
    await page.keyboard.press('Tab'); // the site's name
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await page.waitForURL(`**/?program=${first}`);
    await holdConversation(page, conversations[first]);
    // At the end the focus is on Run again, which starts the program with the
    // focus in the terminal; Tab leaves the terminal for the next control.
    const focused = async () => page.evaluate(() => document.activeElement.id);
    assert.equal(await focused(), 'run-again');
    await page.keyboard.press('Enter');
    await expectScreen(page, conversations[first][0][0]);
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'end-input');
  }));

test("on a phone, a tap on the terminal takes the on-screen keyboard's text", () =>
  run('phone', PHONE, async (page) => {
    await page.goto(`${chromium.url}?program=fourfunction`);
    await page.locator('#terminal').waitFor();
    await page.evaluate(() => document.activeElement.blur());
    await page.locator('#terminal').tap();
    const [operator, first, second, outcome] = conversations.fourfunction;
    await holdConversation(page, [operator, [first[0], '1.7\b5\n'], second, outcome], {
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

test('on a phone, the End input button is Ctrl-D', () =>
  run('phone-end-input', PHONE, async (page) => {
    const [[first, answer], [second], [last]] = endOfInput;
    await page.goto(`${chromium.url}?program=triequal`);
    await page.locator('#terminal').tap();
    await expectScreen(page, first);
    await typeKeys(page, answer, { onScreen: true });
    await expectScreen(page, first + answer + second);
    await page.locator('#end-input').tap();
    await expectStatus(page, /exited with status 0\.$/);
    await expectScreen(page, first + answer + second + last);
  }));

test('the list names every program with its summary, each a plain link', () =>
  run('list', {}, async (page) => {
    await page.goto(chromium.url);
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
  }));

test('every file the page loads comes from the site itself, and is there', () =>
  run('own-files', {}, async (page) => {
    const loaded = [];
    page.on('response', (response) => loaded.push(`${response.status()} ${response.url()}`));
    page.on('requestfailed', (request) => loaded.push(`failed ${request.url()}`));
    await converse(page, chromium.url, 'fourfunction', conversations.fourfunction);
    await page.waitForLoadState('networkidle');
    const elsewhere = loaded.filter((entry) => !entry.startsWith(`200 ${chromium.url}`));
    assert.deepEqual(elsewhere, []);
    assert.ok(loaded.some((entry) => entry.endsWith('/programs/fourfunction.wasm')));
  }));

test('beside the terminal: the manual page, and the source as it stands, as text', () =>
  run('reading', {}, async (page) => {
    await page.goto(`${chromium.url}?program=fourfunction`);
    await page.locator('#source .line').first().waitFor();
    const { folder } = programs.find((program) => program.name === 'fourfunction');
    const path = `${folder}/fourfunction.cpp`;
    const source = readFileSync(new URL(`../../${path}`, import.meta.url), 'utf8');
    assert.equal(await page.locator('#source').textContent(), source);
    assert.equal(await page.locator('#source-name').textContent(), path);
    const manual = page.locator('#manual');
    assert.match(await manual.locator('h1').first().innerText(), /NAME/);
    assert.match(
      await manual.innerText(),
      /fourfunction - apply \+, -, \* or \/ to two real numbers/,
    );
  }));
