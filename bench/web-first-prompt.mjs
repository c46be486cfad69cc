// SPDX-License-Identifier: MIT
// node bench/web-first-prompt.mjs RUNS: opens pages of the site in headless
// Chromium, each run in a fresh context with an empty cache, against the site
// served with gzip by web/serve.mjs, and prints as Markdown tables the
// medians of RUNS runs of:
// - for each program's shared link (?program=NAME): the bytes received
//   (bodies as sent, gzipped, and with the headers) for the requests done
//   when the first prompt shows, and the time from the start of the
//   navigation to the moment the page has the first prompt on its screen and
//   waits for input;
// - on a slow network (60 KB/s each way, 300 ms latency), for a shared link
//   on a desktop and a phone screen and for the list of programs: the time
//   to the first prompt (for the list, to its load event), the layout shift
//   up to then and up to the end of loading, and the bytes before then.
import { PHONE, startBrowser } from "../web/test/browser.mjs";

const runs = Number(process.argv[2] ?? 7);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2
    ? sorted[middle]
    : (sorted[middle - 1] + sorted[middle]) / 2;
};
const kilobytes = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const SLOW = {
  offline: false,
  latency: 300,
  downloadThroughput: 60 * 1024,
  uploadThroughput: 60 * 1024,
};

// In the page: resolves, from the navigation's start, to the time at which
// the first prompt is on the screen (the terminal "reading"), or the list
// has loaded, with the layout shift up to then; `settled` also waits for
// the manual page and the source to show, and the layout shift up to that.
function watchPage(program) {
  let shift = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (!entry.hadRecentInput) {
        shift += entry.value;
      }
    }
  }).observe({ type: "layout-shift", buffered: true });
  const when = (test) =>
    new Promise((resolve) => {
      const check = () => {
        if (test()) {
          requestAnimationFrame(() => resolve(performance.now()));
          return true;
        }
        return false;
      };
      if (!check()) {
        new MutationObserver(
          (changes, observer) => check() && observer.disconnect(),
        ).observe(document, {
          subtree: true,
          childList: true,
          attributes: true,
        });
      }
    });
  const shown = program
    ? when(
        () => document.getElementById("terminal")?.dataset.state === "reading",
      )
    : new Promise((resolve) =>
        document.readyState === "complete"
          ? resolve(performance.now())
          : addEventListener("load", () => resolve(performance.now())),
      );
  // The requests done by `time`: the page and what it loaded.
  const transfers = (time) => {
    const entries = [
      ...performance.getEntriesByType("navigation"),
      ...performance.getEntriesByType("resource"),
    ].filter((entry) => entry.responseEnd <= time);
    return {
      requests: entries.length,
      bodies: entries.reduce((sum, entry) => sum + entry.encodedBodySize, 0),
      total: entries.reduce((sum, entry) => sum + entry.transferSize, 0),
    };
  };
  window.benchmark = shown.then(async (time) => {
    const first = { time, shift, ...transfers(time) };
    if (program) {
      await when(() => document.querySelector("#source .line") !== null);
    }
    await new Promise((resolve) => setTimeout(resolve, 500));
    return { ...first, settledShift: shift };
  });
}

// One run: the page at `address` in a fresh context (`options`, such as
// PHONE), on a slow network if `slow`.
async function measure(session, address, { program, slow, options = {} }) {
  const context = await session.browser.newContext({
    ...options,
    serviceWorkers: "block",
  });
  const page = await context.newPage();
  if (slow) {
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", SLOW);
  }
  await page.addInitScript(watchPage, program);
  await page.goto(address, { waitUntil: "commit" });
  const result = await page.evaluate(() => window.benchmark);
  await context.close();
  return result;
}

const session = await startBrowser();
const page0 = await session.browser.newPage();
await page0.goto(session.url);
const programs = await page0
  .locator("#programs a")
  .evaluateAll((links) => links.map((link) => link.dataset.program));
await page0.close();

console.log(
  `Until the first prompt shows, the median of ${runs} runs with an empty cache`,
);
console.log();
console.log(
  "| program | requests | bodies (gzip) | with headers | navigation to first prompt |",
);
console.log("|---|---:|---:|---:|---:|");
for (const name of programs) {
  const samples = [];
  for (let run = 0; run < runs; ++run) {
    samples.push(
      await measure(session, `${session.url}?program=${name}`, {
        program: true,
      }),
    );
  }
  console.log(
    `| \`${name}\` | ${median(samples.map((s) => s.requests))} | ${kilobytes(median(samples.map((s) => s.bodies)))} | ` +
      `${kilobytes(median(samples.map((s) => s.total)))} | ${median(samples.map((s) => s.time)).toFixed(0)} ms |`,
  );
}

console.log();
console.log(
  `On a slow network (60 KB/s, 300 ms latency), the median of ${runs} runs with an empty cache`,
);
console.log();
console.log(
  "| page | screen | time to first prompt (list: load) | layout shift until then | layout shift when loaded | bytes until then (with headers) |",
);
console.log("|---|---|---:|---:|---:|---:|");
for (const [page, address, program] of [
  ["`?program=fourfunction`", "?program=fourfunction", true],
  ["the list", "", false],
]) {
  for (const [screen, options] of [
    ["desktop 1280×720", {}],
    ["phone 390×844", PHONE],
  ]) {
    const samples = [];
    for (let run = 0; run < runs; ++run) {
      samples.push(
        await measure(session, session.url + address, {
          program,
          slow: true,
          options,
        }),
      );
    }
    console.log(
      `| ${page} | ${screen} | ${median(samples.map((s) => s.time)).toFixed(0)} ms | ` +
        `${median(samples.map((s) => s.shift)).toFixed(3)} | ${median(samples.map((s) => s.settledShift)).toFixed(3)} | ` +
        `${kilobytes(median(samples.map((s) => s.total)))} |`,
    );
  }
}
await session.close();
