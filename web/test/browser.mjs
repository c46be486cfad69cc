// SPDX-License-Identifier: MIT
// What the browser tests share: the site served by web/serve.mjs, Debian's
// Chromium driven by playwright-core, and a conversation held key by key,
// each answer typed once its prompt is on the screen.
import { existsSync } from 'node:fs';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from '../serve.mjs';

const failures = fileURLToPath(new URL('../../build/web-test-failures/', import.meta.url));

// Chromium's own settings for this use: no first-run pages and no traffic of
// its own; playwright adds --no-sandbox for root and --headless.
const CHROMIUM_ARGUMENTS = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export const PHONE = {
  viewport: { width: 390, height: 844 },
  hasTouch: true,
  isMobile: true,
  deviceScaleFactor: 2,
};

// The browser: CHROMIUM, else chromium on PATH (Debian's /usr/bin/chromium).
function chromiumPath() {
  const folders = (process.env.PATH ?? '').split(':').filter(Boolean);
  const found = folders.map((folder) => join(folder, 'chromium')).find(existsSync);
  return process.env.CHROMIUM ?? found ?? '/usr/bin/chromium';
}

// Serves the site (DIALOGUES_SITE, else build/web/site) and starts Chromium;
// playwright gives it a fresh profile of its own. `close()` ends both.
export async function startBrowser() {
  const { server, url } = await startServer(process.env.DIALOGUES_SITE);
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: CHROMIUM_ARGUMENTS,
  });
  return {
    url,
    browser,
    async close() {
      await browser.close();
      await new Promise((done) => server.close(done));
    },
  };
}

// Runs `body(page)` in a new page (with `options` such as PHONE); when it
// fails, saves a screenshot as build/web-test-failures/NAME.png.
export async function withPage(browser, name, options, body) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  try {
    await body(page);
    if (errors.length > 0) {
      throw errors[0];
    }
  } catch (error) {
    await mkdir(failures, { recursive: true });
    const path = join(failures, `${name.replace(/[^A-Za-z0-9-]+/g, '-')}.png`);
    await page.screenshot({ path, fullPage: true }).catch(() => {});
    error.message += `\n(screenshot: ${path})`;
    throw error;
  } finally {
    await context.close();
  }
}

export const screenText = (page) => page.evaluate(() => window.dialogues.screenText());

// Waits until the terminal shows exactly `text`, at most `timeout` ms, and
// fails with what it shows otherwise.
export async function expectScreen(page, text, timeout = 10000) {
  try {
    await page.waitForFunction((expected) => window.dialogues?.screenText() === expected, text, {
      timeout,
      polling: 20,
    });
  } catch {
    const shown = await screenText(page).catch(() => '(no terminal)');
    throw new Error(`the screen shows ${JSON.stringify(shown)}, not ${JSON.stringify(text)}`);
  }
}

export async function expectStatus(page, pattern) {
  await page.waitForFunction(
    (source) => new RegExp(source).test(document.getElementById('status').textContent),
    pattern.source,
    { timeout: 10000 },
  );
}

// Types `keys` one by one: "\n" is Enter, "\b" Backspace, "\x04" Ctrl-D.
// With `onScreen`, characters and Backspace come as an on-screen keyboard
// sends them, as input events without a key of their own.
export async function typeKeys(page, keys, { onScreen = false } = {}) {
  const named = { '\n': 'Enter', '\b': 'Backspace', '\x04': 'Control+D' };
  for (const key of keys) {
    if (onScreen && key === '\b') {
      await page.evaluate(() =>
        document.activeElement.dispatchEvent(
          new InputEvent('input', { inputType: 'deleteContentBackward', bubbles: true }),
        ),
      );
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

export async function holdConversation(page, turns, typing = {}) {
  let expected = '';
  for (const [written, typed = ''] of turns) {
    expected += written;
    await expectScreen(page, expected);
    await typeKeys(page, typed, typing);
    expected += echoOf(typed);
  }
  await expectStatus(page, /exited with status 0\.$/);
  await expectScreen(page, expected);
}
