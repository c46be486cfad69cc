// SPDX-License-Identifier: MIT
// A program's terminal on the page: an xterm.js terminal with its DOM
// renderer and screen-reader mode, sized to its box, fed by a line discipline,
// running the program's module until it exits, and again on request.
import { Terminal } from './xterm/xterm.mjs';
import { LineDiscipline } from './line-discipline.js';
import { Interrupted, runCommand } from './wasi.js';

const STANDARD_ERROR = 2;
const RED = '\x1b[31m';
const NORMAL = '\x1b[0m';

// The width of one cell in the terminal's font, in CSS pixels.
function cellWidth(element, font) {
  const probe = document.createElement('span');
  probe.style.cssText = `position:absolute;visibility:hidden;white-space:pre;font:${font}`;
  probe.textContent = 'W'.repeat(100);
  element.append(probe);
  const width = probe.getBoundingClientRect().width / 100;
  probe.remove();
  return width;
}

// The text of the terminal's lines up to the cursor, a line wrapped at the
// terminal's width joined to the one before: what the program wrote and the
// user typed, with every blank written and none that was not.
export function screenText(terminal) {
  const buffer = terminal.buffer.active;
  const cell = buffer.getNullCell();
  const last = buffer.baseY + buffer.cursorY;
  let text = '';
  for (let y = 0; y <= last; ++y) {
    const line = buffer.getLine(y);
    if (y > 0 && !line.isWrapped) {
      text += '\n';
    }
    let blanks = '';
    for (let x = 0; x < line.length; ++x) {
      line.getCell(x, cell);
      if (cell.getWidth() === 0) {
        continue; // the second cell of a wide character
      }
      const characters = cell.getChars();
      if (characters === '') {
        blanks += ' ';
      } else {
        text += blanks + characters;
        blanks = '';
      }
    }
  }
  return text;
}

export class ProgramTerminal {
  // `element`: the terminal's box; `onStateChange(state, detail)` hears of
  // "running", "reading" (waiting for a line), "exited" (detail: the
  // status) and "interrupted".
  constructor(element, { name, module, onStateChange }) {
    this.element = element;
    this.name = name;
    this.module = module;
    this.onStateChange = onStateChange;
    const style = getComputedStyle(element);
    this.font = `${style.fontSize} ${style.fontFamily}`;
    this.terminal = new Terminal({
      screenReaderMode: true,
      convertEol: true,
      cursorBlink: true,
      fontFamily: style.fontFamily,
      fontSize: parseFloat(style.fontSize),
      rows: this.rowsFor(element),
      cols: 80,
      scrollback: 1000,
      theme: {
        background: style.backgroundColor,
        foreground: style.color,
        cursor: style.caretColor,
        selectionBackground: '#3b5b8c',
      },
    });
    this.terminal.open(element);
    this.fit();
    new ResizeObserver(() => this.fit()).observe(element);
    // Tab moves the focus on through the page, as elsewhere, and Ctrl-C over
    // a selection copies it, as in a terminal window: xterm.js leaves both
    // keys to the browser.
    this.terminal.attachCustomKeyEventHandler(
      (event) =>
        event.key !== 'Tab' &&
        !(event.ctrlKey && event.key === 'c' && this.terminal.hasSelection()),
    );
    this.terminal.onData((data) => this.discipline?.receive(data));
    // On-screen keyboards often give a character, an erasure or a line break
    // as an input event alone, after no key or an unidentified one (229),
    // which xterm.js in its screen-reader mode leaves to the page; after a
    // known key it has taken the input itself.
    const typedBy = { insertLineBreak: '\r', deleteContentBackward: '\x7f' };
    let keyKnown = false;
    this.terminal.textarea.addEventListener('keydown', (event) => {
      keyKnown = event.keyCode !== 229;
    });
    this.terminal.textarea.addEventListener('input', (event) => {
      if (!keyKnown && !event.isComposing) {
        const typed = event.inputType === 'insertText' ? event.data : typedBy[event.inputType];
        if (typed) {
          this.discipline?.receive(typed);
        }
      }
      keyKnown = false;
    });
  }

  // Fewer rows on a small screen, where the on-screen keyboard takes half.
  rowsFor(element) {
    const rows = Number(element.dataset.rows) || 18;
    return window.matchMedia('(max-width: 40rem)').matches ? Math.min(rows, 12) : rows;
  }

  // As many columns as the box is wide.
  fit() {
    const width =
      this.element.clientWidth - 2 * parseFloat(getComputedStyle(this.element).paddingLeft);
    const columns = Math.max(20, Math.floor(width / cellWidth(this.element, this.font)));
    if (columns !== this.terminal.cols) {
      this.terminal.resize(columns, this.terminal.rows);
    }
  }

  focus() {
    this.terminal.focus();
  }

  // Types `data` as if from the keyboard (the page's Ctrl-D button).
  type(data) {
    this.discipline?.receive(data);
  }

  // Runs the program from the start on a cleared screen; resolves when it has
  // ended.
  async run() {
    this.terminal.reset();
    const decoders = new Map([1, 2].map((descriptor) => [descriptor, new TextDecoder()]));
    const write = (descriptor, text) => {
      if (text !== '') {
        this.terminal.write(descriptor === STANDARD_ERROR ? RED + text + NORMAL : text);
      }
    };
    let interrupted = false;
    const discipline = new LineDiscipline({
      echo: (text) => this.terminal.write(text),
      interrupt: () => {
        interrupted = true;
        discipline.abandon(new Interrupted());
      },
    });
    this.discipline = discipline;
    this.onStateChange('running');
    let status;
    try {
      status = await runCommand(this.module, {
        name: this.name,
        readInput: (size) => {
          // "reading" once what was written before is on the screen.
          this.terminal.write('', () => {
            if (discipline.reading) {
              this.onStateChange('reading');
            }
          });
          const input = discipline.read(size);
          input.then(
            () => this.onStateChange('running'),
            () => {},
          );
          return input;
        },
        writeOutput: (descriptor, bytes) =>
          write(descriptor, decoders.get(descriptor).decode(bytes, { stream: true })),
      });
    } catch (error) {
      if (!(error instanceof Interrupted)) {
        throw error;
      }
    } finally {
      this.discipline = null;
      for (const [descriptor, decoder] of decoders) {
        write(descriptor, decoder.decode());
      }
    }
    await new Promise((resolve) => this.terminal.write('', resolve));
    if (interrupted) {
      this.onStateChange('interrupted');
    } else {
      this.onStateChange('exited', status);
    }
  }

  screenText() {
    return screenText(this.terminal);
  }
}
