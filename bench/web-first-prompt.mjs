// SPDX-License-Identifier: MIT
// node bench/web-first-prompt.mjs RUNS: for each program, opens
// ?program=NAME in headless Chromium RUNS times, each in a fresh context with
// an empty cache, against the site served with gzip by web/serve.mjs, and
// prints as a Markdown table the medians of: the bytes received (bodies as
// sent, gzipped, and with the headers) for the requests done when the first
// prompt shows, and the time from the start of the navigation to the moment
// the page has the first prompt on its screen and waits for input.
import { startBrowser } from "../web/test/browser.mjs";

const runs = Number(process.argv[2] ?? 7);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2
    ? sorted[middle]
    : (sorted[middle - 1] + sorted[middle]) / 2;
};

const chromium = await startBrowser();
const page0 = await chromium.browser.newPage();
await page0.goto(chromium.url);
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
    const context = await chromium.browser.newContext();
    const page = await context.newPage();
    const finished = [];
    page.on("requestfinished", (request) =>
      finished.push({ request, at: Date.now() }),
    );
    await page.goto(`${chromium.url}?program=${name}`, { waitUntil: "commit" });
    // The page marks the terminal "reading" once what was written before the
    // read is on the screen; the time is taken in the page, from its
    // navigation's start.
    const time = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const check = () => {
            if (
              document.getElementById("terminal")?.dataset.state === "reading"
            ) {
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
              attributes: true,
              attributeFilter: ["data-state"],
            });
          }
        }),
    );
    const shownAt = Date.now();
    let bodies = 0;
    let headers = 0;
    let requests = 0;
    for (const { request, at } of finished) {
      if (at > shownAt) {
        continue;
      }
      const sizes = await request.sizes();
      bodies += sizes.responseBodySize;
      headers += sizes.responseHeadersSize;
      requests += 1;
    }
    samples.push({ requests, bodies, total: bodies + headers, time });
    await context.close();
  }
  const kilobytes = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
  console.log(
    `| \`${name}\` | ${median(samples.map((s) => s.requests))} | ${kilobytes(median(samples.map((s) => s.bodies)))} | ` +
      `${kilobytes(median(samples.map((s) => s.total)))} | ${median(samples.map((s) => s.time)).toFixed(0)} ms |`,
  );
}
await chromium.close();
