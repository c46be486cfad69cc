// SPDX-License-Identifier: MIT
// A program's page (`?program=NAME`), which index.html has laid out from its
// first byte: NAME's terminal, started as soon as its module is there, beside
// its manual page and its source. Served, the page fetches the program's
// files; opened as a file, where browsers refuse to fetch, it loads them as
// the classic script programs/NAME.js that the build makes of them.
import { isAsyncified, missingImports } from './wasi.js';
import { ProgramTerminal } from './terminal.js';

const query = new URLSearchParams(window.location.search);
const name = query.get('program');
const fromFile = window.location.protocol === 'file:';
// Inside another page (&embed), which keeps the focus and the scroll where
// its reader put them, and which the page tells the height it needs.
const inAnotherPage = query.has('embed');
const mayTakeFocus = () => !inAnotherPage || document.hasFocus();

const element = (id) => document.getElementById(id);

// Says in words why the program cannot run, where its terminal would be.
function showProblem(text) {
  const problem = element('problem');
  problem.textContent = text;
  problem.hidden = false;
  element('terminal').dataset.state = 'failed';
  element('terminal').hidden = true;
  element('controls').hidden = true;
}

// Resolves to the response for `path`, from `started` (its fetch, already
// under way) or a fetch of its own; fails with what went wrong, in words.
async function fetchFile(path, kind, started = null) {
  let response;
  try {
    response = await (started ?? fetch(path));
  } catch (error) {
    throw new Error(`Its ${kind} (${path}) could not be fetched: ${error.message}.`);
  }
  if (!response.ok) {
    const answer = [response.status, response.statusText].filter(Boolean).join(' ');
    throw new Error(`Its ${kind} (${path}) is not on this site: the server answered ${answer}.`);
  }
  return response;
}

// The program's files as programs/NAME.js holds them: {module (base64),
// manual, source}.
let embedded = null;
function loadEmbedded() {
  embedded ??= new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = `programs/${encodeURIComponent(name)}.js`;
    script.onload = () => resolve(window.dialoguesPrograms?.[name]);
    script.onerror = () =>
      reject(new Error(`Its files (${script.getAttribute('src')}) are not beside the page.`));
    document.head.append(script);
  });
  return embedded;
}

async function moduleBytes(path) {
  if (fromFile) {
    const { module } = await loadEmbedded();
    return Uint8Array.from(atob(module), (character) => character.charCodeAt(0));
  }
  // index.html has fetched the module from the start.
  return (await fetchFile(path, 'code', window.dialoguesModule)).arrayBuffer();
}

async function loadModule(path) {
  const bytes = await moduleBytes(path);
  let module;
  try {
    module = await WebAssembly.compile(bytes);
  } catch (error) {
    throw new Error(
      `Its code (${path}) is not a WebAssembly module this browser can run: ${error.message}.`,
    );
  }
  if (!isAsyncified(module)) {
    throw new Error(
      `Its code (${path}) was built without asyncify, which the page needs to wait for input.`,
    );
  }
  const missing = missingImports(module);
  if (missing.length > 0) {
    throw new Error(
      `Its code (${path}) needs what the page does not offer: ${missing.join(', ')}.`,
    );
  }
  return module;
}

async function readingText(path, kind, part) {
  if (fromFile) {
    return (await loadEmbedded())[part];
  }
  return (await fetchFile(path, kind)).text();
}

// The manual page is HTML that mandoc made at build time; the source is shown
// as text.
async function showReading(entry) {
  const manual = element('manual');
  const source = element('source');
  const [manualResult, sourceResult] = await Promise.allSettled([
    readingText(`programs/${name}.html`, 'manual page', 'manual'),
    readingText(`programs/${entry.dataset.source}`, 'source', 'source'),
  ]);
  if (manualResult.status === 'fulfilled') {
    manual.innerHTML = manualResult.value;
    // Its blocks that scroll sideways are reached by keyboard; its heading
    // anchors are links to copy, not stops on the way.
    for (const block of manual.querySelectorAll('pre, .Bd-indent')) {
      block.tabIndex = 0;
    }
    for (const anchor of manual.querySelectorAll('a.permalink')) {
      anchor.tabIndex = -1;
    }
  } else {
    manual.textContent = manualResult.reason.message.replace(/^Its/, 'The');
  }
  if (sourceResult.status === 'fulfilled') {
    // A line of text each, numbered by the style.
    const lines = sourceResult.value.replace(/\n$/, '').split('\n');
    source.replaceChildren(
      ...lines.map((line) => {
        const element = document.createElement('span');
        element.className = 'line';
        element.textContent = `${line}\n`;
        return element;
      }),
    );
  } else {
    source.textContent = sourceResult.reason.message.replace(/^Its/, 'The');
  }
}

// One text while the program runs, whether it waits for a line or not. It is
// no live region: the screen reader hears the end with the focus on Run again.
const STATUS_TEXTS = {
  loading: () => `Loading ${name}…`,
  running: () => `${name} is running: type each answer and press Enter.`,
  reading: () => STATUS_TEXTS.running(),
  exited: (status) => `${name} exited with status ${status}.`,
  interrupted: () => `${name} was stopped with Ctrl-C.`,
};

let ending = '';
function showState(state, detail) {
  element('terminal').dataset.state = state;
  const text = STATUS_TEXTS[state](detail);
  if (element('status').textContent !== text) {
    element('status').textContent = text;
  }
  const ended = state === 'exited' || state === 'interrupted';
  element('run-again').hidden = !ended;
  element('end-input').disabled = ended;
  element('stop').disabled = ended;
  if (ended) {
    ending = text;
    // Run again is described by what the program wrote after its last
    // answer and by the status, in one element, so that a screen reader
    // reads out the outcome with the focus, which a live region's news would
    // not outlast. Where the focus stays in another page, the screen
    // reader's log says it instead.
    const transcript = element('transcript');
    const answers = transcript.querySelectorAll('.answer');
    const range = document.createRange();
    range.selectNodeContents(transcript);
    if (answers.length > 0) {
      range.setStartAfter(answers[answers.length - 1]);
    }
    const outcome = `${range.toString().trimEnd()} ${text}`.trimStart();
    element('outcome').textContent = outcome;
    if (mayTakeFocus()) {
      element('run-again').focus();
    } else {
      element('spoken').replaceChildren(
        Object.assign(document.createElement('div'), { textContent: outcome }),
      );
    }
  }
}

// The terminal keeps the line being typed and the controls in view: it is as
// tall as the visible part of the page leaves room for, with an on-screen
// keyboard open too.
function fitToVisibleHeight() {
  const viewport = window.visualViewport;
  const box = element('terminal');
  const update = () => {
    if (viewport.height >= window.innerHeight - 1) {
      box.style.removeProperty('--visible-height');
      return;
    }
    const controls = element('controls').getBoundingClientRect().height;
    box.style.setProperty('--visible-height', `${Math.floor(viewport.height - controls - 24)}px`);
    if (document.activeElement === element('line')) {
      box.scrollIntoView({ block: 'start' });
    }
  };
  viewport?.addEventListener('resize', update);
}

// Tells the page around this one the height of this page's content, as
// {dialoguesHeight: PIXELS}, at once and at every change (which a browser
// may hold back while the frame is out of view).
function tellHeightToHost() {
  const tell = () =>
    window.parent.postMessage(
      { dialoguesHeight: Math.ceil(document.body.getBoundingClientRect().height) },
      '*',
    );
  tell();
  new ResizeObserver(tell).observe(document.body);
}

function transcriptText(terminal) {
  return `${terminal.screenText()}${ending ? `\n[${ending}]\n` : ''}`;
}

async function copyTranscript(terminal) {
  const text = transcriptText(terminal);
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    const field = document.createElement('textarea');
    field.value = text;
    document.body.append(field);
    field.select();
    document.execCommand('copy');
    field.remove();
  }
  element('notice').textContent = 'The transcript is copied.';
}

function saveTranscript(terminal) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([transcriptText(terminal)], { type: 'text/plain' }));
  link.download = `${name}-transcript.txt`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

async function openProgram() {
  const entry = document.querySelector(`#programs a[data-program="${CSS.escape(name)}"]`);
  if (entry === null) {
    return; // index.html says so
  }
  showState('loading');
  if (!inAnotherPage) {
    showReading(entry);
    fitToVisibleHeight();
  }
  if (typeof WebAssembly !== 'object') {
    showProblem(`${name} cannot run here: this browser has no WebAssembly.`);
    return;
  }
  let module;
  try {
    module = await loadModule(`programs/${name}.wasm`);
  } catch (error) {
    showProblem(`${name} could not be loaded. ${error.message}`);
    return;
  }
  const replay = (query.get('input') ?? '').split('\n');
  if (replay.at(-1) === '') {
    replay.pop();
  }
  const terminal = new ProgramTerminal(element('terminal'), {
    module,
    languages: entry.dataset.lang.split(' '),
    germanWords: entry.dataset.german?.split(' ') ?? [],
    onStateChange: showState,
    onNotice: (text) => (element('notice').textContent = text),
    replay,
  });
  const typeahead = window.dialoguesTypeahead;
  typeahead.taken = true;
  terminal.takeTypeahead(typeahead);
  const run = () => {
    ending = '';
    element('notice').textContent = '';
    const running = terminal.run(); // makes the line editable at once
    if (mayTakeFocus()) {
      terminal.focus();
    }
    if (!inAnotherPage) {
      // The terminal and its controls in view, on a short screen too.
      element('terminal').closest('section').scrollIntoView({ block: 'nearest' });
    }
    return running.catch((error) => showProblem(`${name} failed: ${error.message}`));
  };
  const typing = (action) => () => {
    action();
    terminal.focus();
  };
  element('run-again').addEventListener('click', run);
  element('end-input').addEventListener(
    'click',
    typing(() => terminal.handOver('end')),
  );
  element('stop').addEventListener(
    'click',
    typing(() => terminal.interrupt()),
  );
  element('copy').addEventListener('click', () => copyTranscript(terminal));
  element('save').addEventListener('click', () => saveTranscript(terminal));
  run();
}

function start() {
  if (inAnotherPage && window.parent !== window) {
    tellHeightToHost();
  }
  openProgram();
}

if (name !== null) {
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
}
