// SPDX-License-Identifier: MIT
// What the browser tests share: the site served by web/serve.mjs, Debian's
// Chromium driven by playwright-core, Debian's Firefox ESR by puppeteer-core
// over WebDriver BiDi and Debian's WebKitGTK by selenium-webdriver over
// WebDriver, behind one small interface, and a conversation held key by key,
// each answer typed once its prompt is on the screen.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { Builder, By, Key } from 'selenium-webdriver';
import { startServer } from '../serve.mjs';

const failures = fileURLToPath(new URL('../../build/web-test-failures/', import.meta.url));

// Chromium's own settings for this use: no first-run pages and no traffic of
// its own; its sandbox is off only for root, where it cannot start.
const CHROMIUM_ARGUMENTS = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// How playwright starts Debian's Chromium (CHROMIUM, else chromium on PATH).
const chromiumLaunch = () => ({
  executablePath: executable('CHROMIUM', ['chromium']),
  headless: true,
  chromiumSandbox: process.getuid?.() !== 0,
  args: CHROMIUM_ARGUMENTS,
});

export const PHONE = {
  viewport: { width: 390, height: 844 },
  hasTouch: true,
  isMobile: true,
  deviceScaleFactor: 2,
};

// The browsers the tests run in: DIALOGUES_BROWSERS, else all three.
export const BROWSERS = (process.env.DIALOGUES_BROWSERS ?? 'chromium firefox webkit')
  .split(/\s+/)
  .filter(Boolean);

// A browser's program: CHROMIUM or FIREFOX, else the first of `names` on
// PATH (Debian's /usr/bin/chromium, /usr/bin/firefox-esr).
function executable(variable, names) {
  const folders = (process.env.PATH ?? '').split(':').filter(Boolean);
  const found = names
    .flatMap((name) => folders.map((folder) => join(folder, name)))
    .find(existsSync);
  return process.env[variable] ?? found ?? join('/usr/bin', names[0]);
}

// Firefox's page, under the names of playwright's that the tests use.
function firefoxPage(page) {
  const combination = async (keys) => {
    const parts = keys.split('+');
    const key = parts.pop();
    for (const modifier of parts) {
      await page.keyboard.down(modifier);
    }
    await page.keyboard.press(key);
    for (const modifier of parts.reverse()) {
      await page.keyboard.up(modifier);
    }
  };
  return {
    kind: 'firefox',
    goto: (url) => page.goto(url),
    evaluate: (body, argument) => page.evaluate(body, argument),
    waitForFunction: (body, argument, { timeout, polling } = {}) =>
      page.waitForFunction(body, { timeout, polling }, argument),
    click: (selector) => page.click(selector),
    keyboard: {
      press: combination,
      type: (text) => page.keyboard.type(text),
      // As an IME or dictation gives text: an edit of the field, with no key.
      insertText: (text) =>
        page.evaluate((inserted) => document.execCommand('insertText', false, inserted), text),
    },
    screenshot: (options) => page.screenshot(options),
    on: (event, listener) => page.on(event, listener),
  };
}

// WebKit's page, under the names of playwright's that the tests use, over
// one WebDriver session. WebDriver reports no script errors, so each page
// loaded collects its own from the moment the driver sees it (`errors()`).
function webkitPage(driver) {
  // Runs `body(argument)` in the page and resolves to its (awaited) value.
  const evaluate = async (body, argument) => {
    const { value, error } = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       Promise.resolve()
         .then(() => (${body})(arguments[0]))
         .then((value) => done({ value }), (error) => done({ error: String(error) }));`,
      argument,
    );
    if (error !== undefined) {
      throw new Error(error);
    }
    return value;
  };
  const KEYS = { Enter: Key.ENTER, Backspace: Key.BACK_SPACE, Tab: Key.TAB, Control: Key.CONTROL };
  const keyOf = (name) => KEYS[name] ?? name;
  const watchErrors = () =>
    evaluate(() => {
      window.pageErrors ??= [];
      addEventListener('error', (event) => window.pageErrors.push(String(event.message)));
      addEventListener('unhandledrejection', (event) =>
        window.pageErrors.push(String(event.reason)),
      );
    });
  return {
    kind: 'webkit',
    driver,
    async goto(url) {
      await driver.get(url);
      await watchErrors();
    },
    evaluate,
    async waitForFunction(body, argument, { timeout = 30000, polling = 100 } = {}) {
      const end = Date.now() + timeout;
      for (;;) {
        const value = await evaluate(body, argument).catch(() => undefined);
        if (value) {
          return value;
        }
        if (Date.now() > end) {
          throw new Error(`waited ${timeout} ms in vain for ${body}`);
        }
        await new Promise((resolve) => setTimeout(resolve, polling));
      }
    },
    click: async (selector) => (await driver.findElement(By.css(selector))).click(),
    keyboard: {
      async press(keys) {
        const parts = keys.split('+').map(keyOf);
        const key = parts.pop();
        let actions = driver.actions();
        for (const modifier of parts) {
          actions = actions.keyDown(modifier);
        }
        actions = actions.sendKeys(key);
        for (const modifier of parts.reverse()) {
          actions = actions.keyUp(modifier);
        }
        await actions.perform();
      },
      type: (text) => driver.actions().sendKeys(text).perform(),
      insertText: (text) =>
        evaluate((inserted) => document.execCommand('insertText', false, inserted), text),
    },
    async screenshot({ path }) {
      await writeFile(path, await driver.takeScreenshot(), 'base64');
    },
    errors: async () =>
      (await evaluate(() => window.pageErrors ?? []).catch(() => [])).map(
        (message) => new Error(message),
      ),
    on() {},
  };
}

// Resolves as `promise` does, or fails once `milliseconds` have passed
// without it, naming `what` it waited for.
function withinTime(promise, milliseconds, what) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(
      () => reject(new Error(`waited ${milliseconds} ms in vain for ${what}`)),
      milliseconds,
    );
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// A free port of 127.0.0.1, for a driver to listen on.
async function freePort() {
  const probe = createServer();
  await new Promise((done) => probe.listen(0, '127.0.0.1', done));
  const { port } = probe.address();
  await new Promise((done) => probe.close(done));
  return port;
}

// Starts Debian's WebKitWebDriver (WEBKIT_WEBDRIVER, else WebKitWebDriver on
// PATH) on a free port, on the display DISPLAY names, else on one of its own
// from xvfb-run; resolves to its address and a function that stops it.
async function startWebKitDriver() {
  const port = await freePort();
  const driver = executable('WEBKIT_WEBDRIVER', ['WebKitWebDriver']);
  const command = process.env.DISPLAY
    ? [driver, `--port=${port}`]
    : ['xvfb-run', '-a', driver, `--port=${port}`];
  const child = spawn(command[0], command.slice(1), { detached: true, stdio: 'ignore' });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const address = `http://127.0.0.1:${port}`;
  const stop = async () => {
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch {
      return; // it has ended
    }
    await exited;
  };
  const end = Date.now() + 20000;
  for (;;) {
    const ready = await fetch(`${address}/status`)
      .then((response) => response.ok)
      .catch(() => false);
    if (ready) {
      return { address, stop };
    }
    if (Date.now() > end || child.exitCode !== null) {
      await stop();
      throw new Error(`${command.join(' ')} did not answer at ${address}/status within 20 s`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Chromium with a profile of its own in `folder`, as a person's browser is,
// and not the private context that `startBrowser` gives each page, in which
// Chromium offers no installation.
export function chromiumWithProfile(folder) {
  return chromium.launchPersistentContext(folder, chromiumLaunch());
}

// Serves the site (DIALOGUES_SITE, else build/web/site) and starts `kind`,
// "chromium", "firefox" or "webkit", each page in a fresh profile or context
// of its own (in WebKit, whose driver holds one session at a time, a session
// of its own). `close()` ends both.
export async function startBrowser(kind = 'chromium') {
  const { server, url } = await startServer(process.env.DIALOGUES_SITE);
  let browser;
  let newPage;
  if (kind === 'webkit') {
    const driver = await startWebKitDriver();
    browser = { close: driver.stop };
    newPage = async () => {
      const session = await withinTime(
        new Builder()
          .usingServer(driver.address)
          .withCapabilities({ browserName: 'MiniBrowser' })
          .build(),
        30000,
        `a MiniBrowser session from WebKitWebDriver at ${driver.address}`,
      );
      // Bounds for a script's and a page's loading, which are 30 s and
      // 300 s otherwise.
      await session.manage().setTimeouts({ script: 20000, pageLoad: 20000 });
      return { page: webkitPage(session), close: () => session.quit() };
    };
  } else if (kind === 'firefox') {
    browser = await puppeteer.launch({
      browser: 'firefox',
      protocol: 'webDriverBiDi',
      executablePath: executable('FIREFOX', ['firefox-esr', 'firefox']),
      headless: true,
    });
    newPage = async () => {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      return { page: firefoxPage(page), close: () => context.close() };
    };
  } else {
    browser = await chromium.launch(chromiumLaunch());
    newPage = async (options) => {
      const context = await browser.newContext(options);
      const page = await context.newPage();
      page.kind = 'chromium';
      return { page, close: () => context.close() };
    };
  }
  return {
    kind,
    url,
    browser,
    newPage,
    async close() {
      await browser.close();
      await new Promise((done) => server.close(done));
    },
  };
}

// Runs `body(page)` in a new page of `session` (with `options` such as PHONE,
// in Chromium); when it fails, saves a screenshot as
// build/web-test-failures/NAME.png.
export async function withPage(session, name, options, body) {
  const { page, close } = await session.newPage(options);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  try {
    await body(page);
    errors.push(...((await page.errors?.()) ?? []));
    if (errors.length > 0) {
      throw errors[0];
    }
  } catch (error) {
    await mkdir(failures, { recursive: true });
    const path = join(failures, `${session.kind}-${name.replace(/[^A-Za-z0-9-]+/g, '-')}.png`);
    await page.screenshot({ path, fullPage: true }).catch(() => {});
    error.message += `\n(screenshot: ${path})`;
    throw error;
  } finally {
    await close();
  }
}

// The text of the terminal's screen, as the page documents it: its
// transcript, the lines waiting to be read and the line being typed.
function shownText() {
  return ['transcript', 'queued', 'line']
    .map((id) => document.getElementById(id)?.textContent ?? '')
    .join('');
}

export const screenText = (page) => page.evaluate(shownText);

// Waits until the terminal shows exactly `text`, at most `timeout` ms, and
// fails with what it shows otherwise.
export async function expectScreen(page, text, timeout = 10000) {
  try {
    await page.waitForFunction(
      ([expected, shown]) => new Function(`return (${shown})()`)() === expected,
      [text, shownText.toString()],
      { timeout, polling: 20 },
    );
  } catch {
    const shown = await screenText(page).catch(() => '(no terminal)');
    throw new Error(`the screen shows ${JSON.stringify(shown)}, not ${JSON.stringify(text)}`);
  }
}

export async function expectStatus(page, pattern) {
  await page.waitForFunction(
    (source) => new RegExp(source).test(document.getElementById('status').textContent),
    pattern.source,
    { timeout: 10000, polling: 20 },
  );
}

// Types `keys` one by one: "\n" is Enter, "\b" Backspace, "\x04" Ctrl-D.
// With `onScreen`, characters and Backspace come as an on-screen keyboard
// sends them, as input events without a key of their own.
export async function typeKeys(page, keys, { onScreen = false } = {}) {
  const named = { '\n': 'Enter', '\b': 'Backspace', '\x04': 'Control+D' };
  for (const key of keys) {
    if (onScreen && key === '\b') {
      // As an on-screen keyboard erases: an edit of the field, with no key.
      await page.evaluate(() => document.execCommand('delete'));
    } else if (key in named) {
      await page.keyboard.press(named[key]);
    } else if (onScreen) {
      await page.keyboard.insertText(key);
    } else {
      await page.keyboard.type(key);
    }
  }
}

// What a terminal shows of `keys` typed: Backspace takes back the last
// character of the line, if any; Ctrl-D shows nothing.
function echoOf(keys) {
  let echo = '';
  let line = [];
  for (const key of keys) {
    if (key === '\b') {
      line.pop();
    } else if (key === '\n') {
      echo += `${line.join('')}\n`;
      line = [];
    } else if (key !== '\x04') {
      line.push(key);
    }
  }
  return echo + line.join('');
}

// Opens NAME's page, holds the conversation `turns` and expects the exit status 0.
export async function converse(page, url, name, turns, typing = {}) {
  await page.goto(`${url}?program=${name}`);
  await holdConversation(page, turns, typing);
}

// Holds the conversation `turns` on from the screen as it is, and expects the
// exit status 0.
export async function continueConversation(page, turns) {
  await holdConversation(page, turns, {}, await screenText(page));
}

export async function holdConversation(page, turns, typing = {}, shown = '') {
  let expected = shown;
  for (const [written, typed = ''] of turns) {
    expected += written;
    await expectScreen(page, expected);
    await typeKeys(page, typed, typing);
    expected += echoOf(typed);
  }
  await expectStatus(page, /exited with status 0\.$/);
  await expectScreen(page, expected);
}
