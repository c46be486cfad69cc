// SPDX-License-Identifier: MIT
// What the browser tests share: the site served by web/serve.mjs, Debian's
// Chromium (over the DevTools protocol) and Firefox ESR (over WebDriver BiDi)
// driven by puppeteer-core and Debian's WebKitGTK by selenium-webdriver over
// WebDriver, behind one small interface, and a conversation held key by key,
// each answer typed once its prompt is on the screen.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { Builder, By, Key, Origin } from 'selenium-webdriver';
import { Pointer } from 'selenium-webdriver/lib/input.js';
import { gzipSync } from 'node:zlib';
import { defaultSite, startServer } from '../serve.mjs';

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

// How puppeteer starts Debian's Chromium (CHROMIUM, else chromium on PATH)
// and Firefox ESR (FIREFOX, else firefox-esr on PATH), headless.
const LAUNCH = {
  chromium: () => ({
    browser: 'chrome',
    executablePath: executable('CHROMIUM', ['chromium']),
    headless: true,
    args: [...CHROMIUM_ARGUMENTS, ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  }),
  firefox: () => ({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: executable('FIREFOX', ['firefox-esr', 'firefox']),
    headless: true,
  }),
};

const DESKTOP = { width: 1280, height: 720 };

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

// A page puppeteer drives, in Chromium or Firefox, under the names the tests
// use.
function puppeteerPage(kind, page) {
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
    kind,
    // puppeteer waits for no less than the DOM.
    goto: (url, { waitUntil = 'load' } = {}) =>
      page.goto(url, { waitUntil: waitUntil === 'load' ? 'load' : 'domcontentloaded' }),
    addInitScript: (body, argument) => page.evaluateOnNewDocument(body, argument),
    evaluate: (body, argument) => page.evaluate(body, argument),
    waitForFunction: (body, argument, { timeout, polling } = {}) =>
      page.waitForFunction(body, { timeout, polling }, argument),
    click: (selector) => page.click(selector),
    keyboard: {
      press: combination,
      type: (text) => page.keyboard.type(text),
      // As an IME or dictation gives text, with no key: Chromium's own
      // insertion of text, elsewhere an edit of the field.
      insertText: (text) =>
        kind === 'chromium'
          ? page.keyboard.sendCharacter(text)
          : page.evaluate((inserted) => document.execCommand('insertText', false, inserted), text),
    },
    screenshot: (options) => page.screenshot(options),
    // Firefox reports a script it refuses for its media type as an error of
    // the page, where the other browsers report none: the test of such a
    // script checks what the page says of it.
    on: (event, listener) =>
      page.on(event, (error) => {
        if (!(event === 'pageerror' && /blocked due to MIME type/.test(error.message))) {
          listener(error);
        }
      }),
    touch: ({ x, y }) => page.touchscreen.tap(x, y),
    mouse: { click: (x, y) => page.mouse.click(x, y) },
    // Its frames, of other origins too, each with the names above.
    frames: () =>
      page.frames().map((frame) => ({
        url: () => frame.url(),
        evaluate: (body, argument) => frame.evaluate(body, argument),
        waitForFunction: (body, argument, { timeout, polling } = {}) =>
          frame.waitForFunction(body, { timeout, polling }, argument),
      })),
    // Resolves once the page has made no request for half a second.
    waitForNetworkIdle: () => page.waitForNetworkIdle({ idleTime: 500 }),
    // A session of the DevTools protocol with the page (Chromium only).
    createCDPSession: () => page.createCDPSession(),
  };
}

// Gives Chromium's `page`, in its browser context `context`, what `options`
// ask for: a viewport (DESKTOP unless given) with its scale, touch and
// mobile layout; JavaScript off; a colour scheme or forced colours; the
// permissions named for `origin`. Every page keeps the focus, as a window in
// front does, for the clipboard and the focus events. Resolves to what only
// Chromium does for the tests: `waitForDownload()`, which resolves to the
// next download's suggested name and a promise of its file once saved, and
// `close()`, which forgets the downloads.
async function emulateInChromium(browser, context, page, origin, options) {
  const { viewport = DESKTOP, isMobile = false, hasTouch = false } = options;
  await page.setViewport({
    ...viewport,
    isMobile,
    hasTouch,
    deviceScaleFactor: options.deviceScaleFactor ?? 1,
  });
  await page.emulateFocusedPage(true);
  if (options.javaScriptEnabled === false) {
    await page.setJavaScriptEnabled(false);
  }
  // The colour scheme and forced colours, over a session of the page's own
  // (puppeteer's emulation of media features has no forced colours), which
  // lasts as long as the page.
  const media = await page.createCDPSession();
  await media.send('Emulation.setEmulatedMedia', {
    features: [
      { name: 'prefers-color-scheme', value: options.colorScheme ?? 'light' },
      { name: 'forced-colors', value: options.forcedColors ?? 'none' },
    ],
  });
  const granted = (options.permissions ?? []).map((name) => ({
    permission: { name },
    state: 'granted',
  }));
  if (granted.length > 0) {
    await context.setPermission(origin, ...granted);
  }
  const folder = await mkdtemp(join(tmpdir(), 'dialogues-downloads-'));
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {
    behavior: 'allowAndName',
    browserContextId: context.id,
    downloadPath: folder,
    eventsEnabled: true,
  });
  const waiting = [];
  const saved = new Map();
  cdp.on('Browser.downloadWillBegin', ({ guid, suggestedFilename }) => {
    const file = new Promise((resolve, reject) => saved.set(guid, { resolve, reject }));
    file.catch(() => {});
    waiting.shift()?.({ suggestedFilename: () => suggestedFilename, path: () => file });
  });
  cdp.on('Browser.downloadProgress', ({ guid, state }) => {
    if (state === 'completed') {
      saved.get(guid)?.resolve(join(folder, guid));
    } else if (state === 'canceled') {
      saved.get(guid)?.reject(new Error(`the download ${guid} was cancelled`));
    }
  });
  return {
    waitForDownload: () =>
      withinTime(new Promise((resolve) => waiting.push(resolve)), 30000, 'a download to begin'),
    async close() {
      await cdp.detach().catch(() => {});
      await rm(folder, { recursive: true, force: true });
    },
  };
}

// WebKit's page, under the names the tests use, over
// one WebDriver session. WebDriver reports no script errors, so each page
// loaded collects its own from the moment the driver sees it (`errors()`).
// The driver's commands go to one browsing context at a time, so a frame's
// are sent, one after another with the page's, between a switch to the frame
// and one back, which puts back the focus that the switch moves; and as that
// takes commands, `frames()` resolves to the frames, where puppeteer's pages
// return them.
function webkitPage(driver) {
  let queue = Promise.resolve();
  const oneAtATime = (task) => {
    const done = queue.then(task);
    queue = done.catch(() => {});
    return done;
  };
  // Runs `body(argument)` in the current context and resolves to its
  // (awaited) value.
  const run = async (body, argument) => {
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
  // `evaluate` in the page, or in the frame of the element `frame`.
  const evaluateIn = (frame) => (body, argument) =>
    oneAtATime(async () => {
      if (frame === undefined) {
        return run(body, argument);
      }
      const focused = await driver.executeScript('return document.activeElement');
      await driver.switchTo().frame(frame);
      try {
        return await run(body, argument);
      } finally {
        await driver.switchTo().defaultContent();
        // The switch focuses the frame, where puppeteer's reading one
        // moves no focus: the focus goes back where it was.
        await driver.executeScript(
          `const [before, frame] = arguments;
           if (document.activeElement === frame && before !== frame) {
             window.focus();
             before?.focus();
           }`,
          focused,
          frame,
        );
      }
    });
  const evaluate = evaluateIn(undefined);
  const KEYS = {
    Enter: Key.ENTER,
    Backspace: Key.BACK_SPACE,
    Tab: Key.TAB,
    Shift: Key.SHIFT,
    Control: Key.CONTROL,
    Alt: Key.ALT,
    Meta: Key.META,
  };
  const keyOf = (name) => KEYS[name] ?? name;
  const watchErrors = () =>
    evaluate(() => {
      window.pageErrors ??= [];
      addEventListener('error', (event) => window.pageErrors.push(String(event.message)));
      addEventListener('unhandledrejection', (event) =>
        window.pageErrors.push(String(event.reason)),
      );
    });
  // Each command takes the driver tens of milliseconds, so the page itself
  // tests `body` every `polling` ms, for a few seconds a command; a page
  // left for another ends the command, and the next one tests the new page.
  const waitingWith =
    (evaluate) =>
    async (body, argument, { timeout = 30000, polling = 100 } = {}) => {
      const end = Date.now() + timeout;
      for (;;) {
        const value = await evaluate(
          ([source, value, within, every]) => {
            const test = new Function(`return (${source})`)();
            const until = performance.now() + within;
            return new Promise((resolve) => {
              const poll = async () => {
                const result = await Promise.resolve()
                  .then(() => test(value))
                  .catch(() => undefined);
                if (result || performance.now() >= until) {
                  resolve(result);
                } else {
                  setTimeout(poll, every);
                }
              };
              poll();
            });
          },
          [body.toString(), argument, Math.max(0, Math.min(5000, end - Date.now())), polling],
        ).catch(() => undefined);
        if (value) {
          return value;
        }
        if (Date.now() > end) {
          throw new Error(`waited ${timeout} ms in vain for ${body}`);
        }
        await new Promise((resolve) => setTimeout(resolve, polling));
      }
    };
  const waitForFunction = waitingWith(evaluate);
  // A frame, or the page itself, as puppeteer's frames are: its address
  // as it was when the frames were listed.
  const frameOf = async (element) => {
    const inFrame = evaluateIn(element);
    const url = await inFrame(() => location.href).catch(() => 'about:blank');
    return { url: () => url, evaluate: inFrame, waitForFunction: waitingWith(inFrame) };
  };
  return {
    kind: 'webkit',
    driver,
    // The session loads pages without waiting (its page load strategy is
    // "none"), so that a test can see a page before it has loaded.
    async goto(url, { waitUntil = 'load' } = {}) {
      await driver.executeScript('window.leftBehind = true');
      await driver.get(url);
      await waitForFunction(() => !window.leftBehind && location.href !== 'about:blank', null, {
        polling: 10,
      });
      await watchErrors();
      const states = { domcontentloaded: ['interactive', 'complete'], load: ['complete'] };
      if (waitUntil !== 'commit') {
        await waitForFunction((ready) => ready.includes(document.readyState), states[waitUntil]);
      }
    },
    evaluate,
    waitForFunction,
    click: async (selector) => (await driver.findElement(By.css(selector))).click(),
    mouse: {
      click: (x, y) =>
        oneAtATime(() =>
          driver
            .actions()
            .move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT, duration: 0 })
            .click()
            .perform(),
        ),
    },
    // The page and the frames in it (not those in its frames).
    frames: async () => {
      const elements = await oneAtATime(() => driver.findElements(By.css('iframe, frame')));
      return Promise.all([undefined, ...elements].map(frameOf));
    },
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
    async touch({ x, y }) {
      const finger = new Pointer('finger', Pointer.Type.TOUCH);
      await driver
        .actions()
        .insert(
          finger,
          finger.move({ x, y, origin: Origin.VIEWPORT, duration: 0 }),
          finger.press(),
          finger.release(),
        )
        .perform();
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

// Sizes the window of a WebDriver session so that the page has `width` and
// `height`, or as near as the window can be (WebKit's is at least 447 CSS
// pixels wide).
async function setWindowInside(driver, { width, height }) {
  const window = driver.manage().window();
  await window.setRect({ width, height });
  const inside = await driver.executeScript('return [innerWidth, innerHeight]');
  const outside = await window.getRect();
  await window.setRect({
    width: width + outside.width - inside[0],
    height: height + outside.height - inside[1],
  });
}

// The size a page gets in a session of `kind` asked for `viewport`.
export function viewportIn(kind, { width, height }) {
  return { width: kind === 'webkit' ? Math.max(width, WEBKIT_NARROWEST) : width, height };
}

export const WEBKIT_NARROWEST = 447;

// Locators, as the tests use them, for a page that has only `evaluate`: the
// elements of a chain of selectors, each step all of them or its first.
function locator(page, chain) {
  const inPage = (body, argument) =>
    page.evaluate(
      ([steps, source, value]) => {
        let found = [document];
        for (const [selector, first] of steps) {
          found = found.flatMap((element) => [...element.querySelectorAll(selector)]);
          found = first ? found.slice(0, 1) : found;
        }
        return new Function(`return (${source})`)()(found, value);
      },
      [chain, body.toString(), argument],
    );
  const visible = (found) => {
    const box = found[0]?.getBoundingClientRect();
    return (
      box !== undefined &&
      box.width > 0 &&
      box.height > 0 &&
      getComputedStyle(found[0]).visibility !== 'hidden'
    );
  };
  return {
    locator: (selector) => locator(page, [...chain, [selector, false]]),
    first: () => locator(page, [...chain.slice(0, -1), [chain.at(-1)[0], true]]),
    count: () => inPage((found) => found.length),
    textContent: () => inPage((found) => found[0]?.textContent ?? null),
    innerText: () => inPage((found) => found[0]?.innerText ?? null),
    getAttribute: (name) => inPage((found, attribute) => found[0]?.getAttribute(attribute), name),
    isVisible: () => inPage(visible),
    evaluateAll: (body) => inPage(body),
    async waitFor({ state = 'visible', timeout = 30000 } = {}) {
      const end = Date.now() + timeout;
      while (!(await inPage(state === 'visible' ? visible : (found) => found.length > 0))) {
        if (Date.now() > end) {
          throw new Error(`waited ${timeout} ms in vain for ${chain.at(-1)[0]} to be ${state}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    },
    // A tap of a finger at the middle of the first element.
    async tap() {
      const point = await inPage(([element]) => {
        const box = element.getBoundingClientRect();
        return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
      });
      await page.touch(point);
    },
  };
}

// An address glob (`**` any text, `*` any but "/") or a regular
// expression, as a regular expression for a whole address.
function addressExpression(pattern) {
  if (pattern instanceof RegExp) {
    return pattern;
  }
  const source = pattern
    .split(/(\*\*|\*)/)
    .map((part) =>
      part === '**' ? '.*' : part === '*' ? '[^/]*' : part.replace(/[.?+^${}()|[\]\\]/g, '\\$&'),
    )
    .join('');
  return new RegExp(`^${source}$`);
}

// What a test can do to the network of a browser without interception of
// its own, at the test's server: answer requests in its place (`route`),
// put scripts at the top of each page (`initScripts`), be gone (`offline`),
// and tell of each request and response. `forget()` ends all of it, at the
// end of each page.
function serverNetwork(site) {
  const network = {
    routes: [],
    initScripts: [],
    offline: false,
    sockets: new Set(),
    listeners: { request: [], response: [] },
    forget() {
      network.routes = [];
      network.initScripts = [];
      network.offline = false;
      network.listeners = { request: [], response: [] };
    },
    setOffline(offline) {
      network.offline = offline;
      if (offline) {
        for (const socket of network.sockets) {
          socket.destroy();
        }
      }
    },
    watch(server) {
      server.on('connection', (socket) => {
        if (network.offline) {
          socket.destroy();
          return;
        }
        network.sockets.add(socket);
        socket.on('close', () => network.sockets.delete(socket));
      });
    },
    async answer(request, response) {
      const address = `http://${request.headers.host}${request.url}`;
      const reported = { url: () => address, status: () => response.statusCode };
      // The page's requests, as puppeteer reports them: not its service
      // worker's, which have the worker as their referrer.
      if (!/\/service-worker\.js$/.test(request.headers.referer ?? '')) {
        network.listeners.request.forEach((listener) => listener(reported));
        response.on('finish', () =>
          network.listeners.response.forEach((listener) => listener(reported)),
        );
      }
      const route = network.routes.find(({ expression }) => expression.test(address));
      if (route) {
        let answered = false;
        await route.handler({
          fulfill({ status = 200, contentType, headers = {}, body = '' }) {
            answered = true;
            const type = contentType ? { 'Content-Type': contentType } : {};
            response.writeHead(status, { ...type, ...headers });
            response.end(body);
          },
          continue() {},
        });
        if (answered) {
          return true;
        }
      }
      const destination = request.headers['sec-fetch-dest'];
      const page = destination
        ? destination === 'document'
        : /text\/html/.test(request.headers.accept ?? '');
      const path = new URL(address).pathname;
      if (network.initScripts.length === 0 || !page || !/(\/|\.html)$/.test(path)) {
        return false;
      }
      const file = join(site, path.endsWith('/') ? `${path}index.html` : path);
      const html = await readFile(file, 'utf8').catch(() => null);
      if (html === null) {
        return false;
      }
      const scripts = network.initScripts
        .map(([body, argument]) => `<script>(${body})(${JSON.stringify(argument)});</script>`)
        .join('');
      let body = Buffer.from(html.replace(/<head>/i, (head) => head + scripts));
      const headers = { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-cache' };
      if (/\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
        body = gzipSync(body, { level: 9 });
        headers['Content-Encoding'] = 'gzip';
      }
      response.writeHead(200, { ...headers, 'Content-Length': body.length });
      response.end(body);
      return true;
    },
  };
  return network;
}

// What the pages of every browser share: locators, and the test server's
// network as the page's (`route`, `context().setOffline`).
function withServerNetwork(page, network) {
  page.locator = (selector) => locator(page, [[selector, false]]);
  page.route = async (pattern, handler) => {
    network.routes.push({ expression: addressExpression(pattern), handler });
  };
  page.context = () => ({ setOffline: async (offline) => network.setOffline(offline) });
  page.waitForURL = (pattern) => {
    const { source, flags } = addressExpression(pattern);
    return page.waitForFunction(
      ([expression, options]) => new RegExp(expression, options).test(location.href),
      [source, flags],
      { timeout: 10000, polling: 50 },
    );
  };
  page.addScriptTag = async ({ path }) =>
    page.evaluate((source) => new Function(source)(), await readFile(path, 'utf8'));
  return page;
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
  // The driver and its browsers, a process group of their own; ended too
  // when this process ends without stopping them, as after an error.
  const end = () => {
    try {
      process.kill(-child.pid, 'SIGTERM');
      return true;
    } catch {
      return false; // they have ended
    }
  };
  process.once('exit', end);
  const stop = async () => {
    process.off('exit', end);
    if (end()) {
      await exited;
    }
  };
  const deadline = Date.now() + 20000;
  for (;;) {
    const ready = await fetch(`${address}/status`)
      .then((response) => response.ok)
      .catch(() => false);
    if (ready) {
      return { address, stop };
    }
    if (Date.now() > deadline || child.exitCode !== null) {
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
  return puppeteer.launch({ ...LAUNCH.chromium(), userDataDir: folder });
}

// Serves the site (DIALOGUES_SITE, else build/web/site) and starts `kind`,
// "chromium", "firefox" or "webkit", each page in a fresh profile or context
// of its own (in WebKit, whose driver holds one session at a time, a session
// of its own, each waited for `sessionWait` ms from at most `sessionTries`
// drivers in turn). `close()` ends both.
export async function startBrowser(
  kind = 'chromium',
  { sessionWait = 40000, sessionTries = 3 } = {},
) {
  const site = process.env.DIALOGUES_SITE ?? defaultSite;
  const network = serverNetwork(site);
  const { server, url } = await startServer(site, 0, { answer: network.answer });
  network.watch(server);
  let browser;
  let newPage;
  if (kind === 'webkit') {
    let driver = await startWebKitDriver();
    browser = { close: () => driver.stop() };
    // On a busy machine a MiniBrowser now and then never comes up: after
    // `sessionWait` ms the driver and its browser are ended and a new driver
    // asked, `sessionTries` drivers in all.
    const startSession = async () => {
      const failures = [];
      for (;;) {
        try {
          return await withinTime(
            new Builder()
              .usingServer(driver.address)
              .withCapabilities({ browserName: 'MiniBrowser', pageLoadStrategy: 'none' })
              .build(),
            sessionWait,
            `a MiniBrowser session from WebKitWebDriver at ${driver.address}`,
          );
        } catch (error) {
          failures.push(error.message);
          await driver.stop();
          if (failures.length === sessionTries) {
            throw new Error(
              `${sessionTries} WebKitWebDriver processes in turn gave no MiniBrowser session: ${failures.join('; ')}`,
            );
          }
          driver = await startWebKitDriver();
        }
      }
    };
    newPage = async ({ viewport } = {}) => {
      const session = await startSession();
      // Bounds for a script's and a page's loading, which are 30 s and
      // 300 s otherwise.
      await session.manage().setTimeouts({ script: 20000, pageLoad: 20000 });
      if (viewport) {
        await setWindowInside(session, viewport);
      }
      const page = withServerNetwork(webkitPage(session), network);
      // Scripts to run first go into the page as the server sends it.
      page.addInitScript = async (body, argument) => network.initScripts.push([body, argument]);
      page.on = (event, listener) => network.listeners[event]?.push(listener);
      return {
        page,
        close: async () => {
          network.forget();
          await session.quit();
        },
      };
    };
  } else {
    browser = await puppeteer.launch(LAUNCH[kind]());
    const { origin } = new URL(url);
    newPage = async (options = {}) => {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const adapted = withServerNetwork(puppeteerPage(kind, page), network);
      let chromium;
      if (kind === 'chromium') {
        chromium = await emulateInChromium(browser, context, page, origin, options);
        adapted.waitForDownload = chromium.waitForDownload;
        // Offline as the browser is, and with the server gone too, so that
        // not even the service worker's own requests reach it.
        adapted.context = () => ({
          async setOffline(offline) {
            network.setOffline(offline);
            await page.setOfflineMode(offline);
          },
        });
      } else {
        await page.setViewport(options.viewport ?? DESKTOP);
      }
      return {
        page: adapted,
        close: async () => {
          network.forget();
          await context.close();
          await chromium?.close();
        },
      };
    };
  }
  return {
    kind,
    url,
    newPage,
    async close() {
      await browser.close();
      network.setOffline(true);
      await new Promise((done) => server.close(done));
    },
  };
}

// Runs `body(page)` in a new page of `session` (with `options` such as PHONE,
// in Chromium; elsewhere its viewport), for two minutes at most; when it
// fails, saves a screenshot as build/web-test-failures/KIND-NAME.png.
export async function withPage(session, name, options, body) {
  const { page, close } = await session.newPage(options);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  try {
    await withinTime(body(page), 120000, `the test ${name} in ${session.kind} to end`);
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

// The point of the host page, near the top of the terminal of its frame
// number `index`, whose document `frame` is, where a reader would click to
// type there; the frame is scrolled into view first.
export async function terminalPoint(page, index, frame) {
  const [left, top] = await page.evaluate((at) => {
    const frame = document.querySelectorAll('iframe')[at];
    frame.scrollIntoView({ block: 'center' });
    const { left, top } = frame.getBoundingClientRect();
    return [left, top];
  }, index);
  const [x, y] = await frame.evaluate(() => {
    const box = document.getElementById('terminal').getBoundingClientRect();
    return [box.left + box.width / 2, box.top + 20];
  });
  return [left + x, top + y];
}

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

// In the page: sums its layout shift, as the Layout Instability API scores
// it, into window.layoutShift, and names how in window.layoutShiftSource.
// Where the browser has no such API (Firefox, WebKit), the score is taken
// from where each element is at every frame: an element that stays in view
// and moves shifts the layout by the share of the view it covers, times the
// distance it moved over the view's larger side.
export function watchLayoutShift() {
  window.layoutShift = 0;
  if (PerformanceObserver.supportedEntryTypes.includes('layout-shift')) {
    window.layoutShiftSource = 'the Layout Instability API';
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (!entry.hadRecentInput) {
          window.layoutShift += entry.value;
        }
      }
    }).observe({ type: 'layout-shift', buffered: true });
    return;
  }
  window.layoutShiftSource = 'the positions of elements at each frame';
  let placed = new Map();
  const inView = (box) =>
    Math.max(0, Math.min(box.right, innerWidth) - Math.max(box.left, 0)) *
    Math.max(0, Math.min(box.bottom, innerHeight) - Math.max(box.top, 0));
  requestAnimationFrame(function frame() {
    const now = new Map();
    let impact = 0;
    let distance = 0;
    for (const element of document.body?.querySelectorAll('*') ?? []) {
      const box = element.getBoundingClientRect();
      if (box.width === 0 && box.height === 0) {
        continue;
      }
      // Where it is on the page, which scrolling does not change.
      const place = { x: box.left + scrollX, y: box.top + scrollY, box };
      now.set(element, place);
      const before = placed.get(element);
      const moved = before && Math.max(Math.abs(before.x - place.x), Math.abs(before.y - place.y));
      if (moved >= 1 && inView(before.box) > 0 && inView(box) > 0) {
        impact += Math.max(inView(before.box), inView(box)) / (innerWidth * innerHeight);
        distance = Math.max(distance, moved / Math.max(innerWidth, innerHeight));
      }
    }
    window.layoutShift += Math.min(impact, 1) * distance;
    placed = now;
    requestAnimationFrame(frame);
  });
}
