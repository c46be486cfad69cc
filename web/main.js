// SPDX-License-Identifier: MIT
// The page: without a program named in the address, the list of programs;
// with `?program=NAME`, NAME's terminal, started at once, beside its manual
// page and its source. The programs it knows are the ones index.html lists.
import { isAsyncified } from './wasi.js';
import { ProgramTerminal } from './terminal.js';

const query = new URLSearchParams(window.location.search);
const name = query.get('program');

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

async function fetchFile(path, kind) {
  let response;
  try {
    response = await fetch(path);
  } catch (error) {
    throw new Error(`Its ${kind} (${path}) could not be fetched: ${error.message}.`);
  }
  if (!response.ok) {
    const answer = [response.status, response.statusText].filter(Boolean).join(' ');
    throw new Error(`Its ${kind} (${path}) is not on this site: the server answered ${answer}.`);
  }
  return response;
}

async function loadModule(path) {
  const bytes = await (await fetchFile(path, 'code')).arrayBuffer();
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
  return module;
}

// The manual page is HTML that mandoc made at build time; the source is shown
// as text.
async function showReading(entry) {
  const manual = element('manual');
  const source = element('source');
  const [manualResult, sourceResult] = await Promise.allSettled([
    fetchFile(`programs/${name}.html`, 'manual page').then((response) => response.text()),
    fetchFile(`programs/${entry.dataset.source}`, 'source').then((response) => response.text()),
  ]);
  if (manualResult.status === 'fulfilled') {
    manual.innerHTML = manualResult.value;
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

// One text while the program runs, whether it waits for a line or not, so
// that a screen reader announces the start and the end alone.
const STATUS_TEXTS = {
  loading: () => `Loading ${name}…`,
  running: () => `${name} is running: type each answer and press Enter.`,
  reading: () => STATUS_TEXTS.running(),
  exited: (status) => `${name} exited with status ${status}.`,
  interrupted: () => `${name} was stopped with Ctrl-C.`,
};

function showState(state, detail) {
  element('terminal').dataset.state = state;
  const text = STATUS_TEXTS[state](detail);
  if (element('status').textContent !== text) {
    element('status').textContent = text;
  }
  const ended = state === 'exited' || state === 'interrupted';
  element('run-again').hidden = !ended;
  element('end-input').disabled = ended;
  if (ended) {
    element('run-again').focus();
  }
}

async function openProgram() {
  element('list').hidden = true;
  element('program').hidden = false;
  element('program-name').textContent = name;
  const entry = document.querySelector(`#programs a[data-program="${CSS.escape(name)}"]`);
  if (entry === null) {
    document.title = 'No such program · Dialogues';
    element('program-summary').textContent = '';
    element('reading').hidden = true;
    element('terminal-heading').hidden = true;
    showProblem(`There is no program called “${name}” here. These are the programs:`);
    element('program').after(element('list'));
    element('list').hidden = false;
    return;
  }
  document.title = `${name} · Dialogues`;
  element('program-summary').textContent = entry.querySelector('.summary').textContent;
  element('source-name').textContent = entry.dataset.path;
  showState('loading');
  showReading(entry);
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
  const terminal = new ProgramTerminal(element('terminal'), {
    name,
    module,
    onStateChange: showState,
  });
  // The text on the terminal's screen, for the browser tests and the benchmark.
  window.dialogues = { screenText: () => terminal.screenText() };
  const run = () => {
    terminal.focus();
    return terminal.run().catch((error) => showProblem(`${name} failed: ${error.message}`));
  };
  element('run-again').addEventListener('click', run);
  element('end-input').addEventListener('click', () => {
    terminal.type('\x04');
    terminal.focus();
  });
  run();
}

if (name) {
  openProgram();
}
