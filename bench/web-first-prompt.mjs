// SPDX-License-Identifier: MIT
// node bench/web-first-prompt.mjs RUNS: opens pages of the site in each
// browser of the tests (DIALOGUES_BROWSERS, else Chromium, Firefox ESR and
// WebKitGTK), each run in a fresh context or session with an empty cache,
// against the site served with gzip by web/serve.mjs, and prints for each
// browser as Markdown tables the medians of RUNS runs of:
// - for each program's shared link (?program=NAME): the bytes received
//   (bodies as sent, gzipped, and with the headers) for the requests done
//   when the first prompt shows, and the time from the start of the
//   navigation to the moment the page has the first prompt on its screen and
//   waits for input;
// - on a slow network (60 KB/s each way, 300 ms latency: Chromium's own
//   emulation, elsewhere a throttling proxy on 127.0.0.1), for a shared link
//   on a desktop and a phone screen (WebKit's narrowest window is wider) and
//   for the list of programs: the time to the first prompt (for the list, to
//   its load event), the layout shift up to then and up to the end of
//   loading (scored by the Layout Instability API where there is one, else
//   from where the elements are at each frame), and the bytes before then.
import {
  BROWSERS,
  PHONE,
  startBrowser,
  viewportIn,
  watchLayoutShift,
} from "../web/test/browser.mjs";
import { startThrottle } from "../web/test/throttle.mjs";

const runs = Number(process.argv[2] ?? 7);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2
    ? sorted[middle]
    : (sorted[middle - 1] + sorted[middle]) / 2;
};
const kilobytes = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const LATENCY = 300;
const RATE = 60 * 1024;
const SLOW = {
  offline: false,
  latency: LATENCY,
  downloadThroughput: RATE,
  uploadThroughput: RATE,
};
const NAMES = {
  chromium: "Chromium",
  firefox: "Firefox ESR",
  webkit: "WebKitGTK",
};

// In the page: resolves, from the navigation's start, to the time at which
// the first prompt is on the screen (the terminal "reading"), or the list
// has loaded, with the layout shift up to then; `settled` also waits for
// the manual page and the source to show, and the layout shift up to that.
function watchPage([program, layoutShiftWatcher]) {
  new Function(`return (${layoutShiftWatcher})`)()();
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
          ? resolve(
              performance.getEntriesByType("navigation")[0].loadEventStart,
            )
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
    const first = {
      time,
      shift: window.layoutShift,
      scoredBy: window.layoutShiftSource,
      ...transfers(time),
    };
    if (program) {
      await when(() => document.querySelector("#source .line") !== null);
    }
    await new Promise((resolve) => setTimeout(resolve, 500));
    return { ...first, settledShift: window.layoutShift };
  });
}

// One run: the page at `path` of the site in a fresh context (in Chromium
// with `options`, such as PHONE; elsewhere with their viewport) or, in
// WebKit, a session of its own, on a slow network if `slow`: in Chromium
// its own emulation, with no service worker registered; elsewhere, where no
// page is controlled by a service worker at its first visit, a slow link of
// the run's own, which what a closed page left running does not share.
async function measure(session, path, { program, slow, options = {} }) {
  const watcher = [program, watchLayoutShift.toString()];
  const chromium = session.kind === "chromium";
  const throttle =
    slow && !chromium
      ? await startThrottle(new URL(session.url).port, {
          latency: LATENCY,
          bytesPerSecond: RATE,
        })
      : null;
  const { page, close } = await session.newPage(
    chromium
      ? options
      : { viewport: viewportIn(session.kind, options.viewport ?? DESKTOP) },
  );
  try {
    if (chromium) {
      await page.addInitScript(() => {
        navigator.serviceWorker.register = async () => {};
      });
      if (slow) {
        const cdp = await page.createCDPSession();
        await cdp.send("Network.enable");
        await cdp.send("Network.emulateNetworkConditions", SLOW);
      }
    }
    await page.addInitScript(watchPage, watcher);
    await page.goto((throttle?.url ?? session.url) + path, {
      waitUntil: "commit",
    });
    return await page.evaluate(() => window.benchmark);
  } finally {
    await close();
    await throttle?.close();
  }
}

const DESKTOP = { width: 1280, height: 720 };

for (const kind of BROWSERS) {
  const session = await startBrowser(kind);
  await report(session);
  await session.close();
}

// Prints the tables of `session`'s browser.
async function report(session) {
  const programs = await listedPrograms(session);
  const { kind } = session;
  console.log(`### ${NAMES[kind]}`);
  console.log();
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
        await measure(session, `?program=${name}`, {
          program: true,
        }),
      );
    }
    console.log(
      `| \`${name}\` | ${median(samples.map((s) => s.requests))} | ${kilobytes(median(samples.map((s) => s.bodies)))} | ` +
        `${kilobytes(median(samples.map((s) => s.total)))} | ${median(samples.map((s) => s.time)).toFixed(0)} ms |`,
    );
  }

  const network =
    kind === "chromium"
      ? "Chromium's network emulation"
      : "a throttling proxy on 127.0.0.1";
  console.log();
  console.log(
    `On a slow network (60 KB/s, 300 ms latency, by ${network}), the median of ${runs} runs with an empty cache`,
  );
  console.log();
  console.log(
    "| page | screen | time to first prompt (list: load) | layout shift until then | layout shift when loaded | bytes until then (with headers) |",
  );
  console.log("|---|---|---:|---:|---:|---:|");
  let scoredBy;
  for (const [page, path, program] of [
    ["`?program=fourfunction`", "?program=fourfunction", true],
    ["the list", "", false],
  ]) {
    for (const options of [{ viewport: DESKTOP }, PHONE]) {
      const { width, height } = viewportIn(kind, options.viewport);
      const screen =
        options === PHONE
          ? `phone ${width}×${height}${width > PHONE.viewport.width ? ", the narrowest window" : ""}${kind === "chromium" ? "" : ", no touch"}`
          : `desktop ${width}×${height}`;
      const samples = [];
      for (let run = 0; run < runs; ++run) {
        samples.push(
          await measure(session, path, {
            program,
            slow: true,
            options,
          }),
        );
      }
      scoredBy = samples[0].scoredBy;
      console.log(
        `| ${page} | ${screen} | ${median(samples.map((s) => s.time)).toFixed(0)} ms | ` +
          `${median(samples.map((s) => s.shift)).toFixed(3)} | ${median(samples.map((s) => s.settledShift)).toFixed(3)} | ` +
          `${kilobytes(median(samples.map((s) => s.total)))} |`,
      );
    }
  }
  console.log();
  console.log(`The layout shift is scored by ${scoredBy}.`);
  console.log();
}

// The programs the list links to, in its order.
async function listedPrograms(session) {
  const { page, close } = await session.newPage();
  try {
    await page.goto(session.url);
    return await page.evaluate(() =>
      [...document.querySelectorAll("#programs a")].map(
        (link) => link.dataset.program,
      ),
    );
  } finally {
    await close();
  }
}
