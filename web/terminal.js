// SPDX-License-Identifier: MIT
// A program's terminal on the page, built on the browser's own text input:
// the transcript (what the program wrote and the answers it read) is one
// element, and the line being typed is a plain-text field
// right after the last prompt, so that editing, IME, dictation, predictive
// text, whole characters and word wrapping are the browser's. Enter hands the
// line over; lines handed over and not yet read wait, shown between the two,
// so that the screen shows exactly what the program gets, in order. What
// the program wrote before each read is said once more, alone, as a new block
// of a hidden element with role="log": appended to the transcript's flowing
// text, Chromium would read the whole transcript again at every turn, and the
// answers, which the screen reader echoed as they were typed, again too.
import { InputQueue } from './input-queue.js';
import { runCommand } from './wasi.js';

const STANDARD_ERROR = 2;

// A run ended from outside (Ctrl-C, Stop): the program's waiting read, and
// runCommand's promise, are rejected with this.
export class Interrupted extends Error {}

// Every control character but tab and newline, which the screen shows as
// they are.
const CONTROL = /[\0-\x08\x0b-\x1f\x7f-\x9f]/g;

// `text` with each control character in caret notation, as a terminal with
// echoctl shows them (^A, ^?); the C1 controls with "M-" before, as cat -v.
export function caretNotation(text) {
  return text.replace(CONTROL, (character) => {
    const code = character.charCodeAt(0);
    if (code === 0x7f) {
      return '^?';
    }
    return (code > 0x7f ? 'M-^' : '^') + String.fromCharCode((code & 0x1f) + 0x40);
  });
}

export class ProgramTerminal {
  // `element`: the terminal's box, holding .transcript, .queued and .line;
  // `languages`: the language of what the program writes before its first
  // read, and after (one for both); `germanWords`: German words in a
  // dialogue of another language, marked as German; `onStateChange(state, detail)` hears of
  // "running", "reading" (waiting for a line), "exited" (detail: the status)
  // and "interrupted"; `onNotice(text)` of what the terminal left out.
  constructor(
    element,
    { module, languages, germanWords = [], onStateChange, onNotice, replay = [] },
  ) {
    this.element = element;
    this.transcript = element.querySelector('.transcript');
    this.queued = element.querySelector('.queued');
    this.line = element.querySelector('.line');
    this.spoken = element.querySelector('.spoken');
    // The output shown since the last block was spoken.
    this.unspoken = [];
    this.module = module;
    this.languages = languages;
    // Split at, and capturing, each German word.
    this.germanWords =
      germanWords.length > 0 ? new RegExp(`\\b(${germanWords.join('|')})\\b`, 'u') : null;
    this.onStateChange = onStateChange;
    this.onNotice = onNotice;
    this.replay = replay;
    this.queue = null;
    this.typeahead = [];
    this.runs = 0;

    this.line.addEventListener('beforeinput', (event) => {
      if (event.inputType === 'insertParagraph' || event.inputType === 'insertLineBreak') {
        event.preventDefault();
        this.handOver('enter');
      } else if (event.inputType === 'deleteContentBackward' && !event.isComposing) {
        // Browsers erase a combining mark alone; a terminal user expects the
        // character as seen to go.
        if (this.eraseCharacterBeforeCaret()) {
          event.preventDefault();
        }
      }
    });
    this.line.addEventListener('keydown', (event) => this.onKey(event));
    this.line.addEventListener('paste', (event) => {
      event.preventDefault();
      this.insert(event.clipboardData.getData('text/plain'));
    });
    this.line.addEventListener('input', () => this.tidyLine());
    // A click on the box, but not a selection in it, goes to the line.
    element.addEventListener('click', () => {
      if (window.getSelection().isCollapsed && this.line.isContentEditable) {
        this.focus();
      }
    });
  }

  // Takes over what was typed before the page's script ran: [action, line]
  // pairs, action "enter" or "end".
  takeTypeahead(entries) {
    for (const [action, text] of entries) {
      this.typeahead.push(action === 'enter' ? `${text}\n` : text);
    }
    this.showQueued();
  }

  onKey(event) {
    if (event.isComposing || !event.ctrlKey || event.altKey || event.metaKey) {
      return;
    }
    // By the key's place, so that Caps Lock and a non-Latin layout change
    // nothing.
    if (event.code === 'KeyD') {
      event.preventDefault();
      this.handOver('end');
    } else if (event.code === 'KeyC' && !event.shiftKey) {
      if (window.getSelection().toString() === '') {
        event.preventDefault();
        this.interrupt();
      } // else the browser copies the selection
    } else if (event.code === 'KeyU') {
      event.preventDefault();
      this.line.textContent = '';
    }
  }

  // Enter hands the line over with its newline; Ctrl-D without one, and on
  // an empty line it is the end of the input.
  handOver(action) {
    const text = this.line.textContent + (action === 'enter' ? '\n' : '');
    this.line.textContent = '';
    if (this.queue === null) {
      this.typeahead.push(text);
    } else {
      this.queue.push(text);
    }
    this.showQueued();
  }

  // Types `text` at the caret, as a paste does.
  insert(text) {
    const selection = window.getSelection();
    if (selection.rangeCount > 0 && this.line.contains(selection.anchorNode)) {
      const range = selection.getRangeAt(0);
      range.deleteContents();
      const node = document.createTextNode(text);
      range.insertNode(node);
      range.setStartAfter(node);
      range.collapse(true);
    } else {
      this.line.append(text);
    }
    this.tidyLine();
  }

  // A line break in what was pasted or dropped hands the line over there;
  // other control characters are left out, and said so.
  tidyLine() {
    const text = this.line.textContent;
    const lines = text.split(/\r\n|\r|\n/);
    const controls = lines.join('').match(CONTROL);
    if (lines.length === 1 && controls === null) {
      return;
    }
    for (const [index, line] of lines.entries()) {
      this.line.textContent = line.replace(CONTROL, '');
      if (index < lines.length - 1) {
        this.handOver('enter');
      }
    }
    this.placeCaretAtEnd();
    if (controls !== null) {
      this.onNotice(
        `Left out ${controls.map(caretNotation).join(' ')}: control characters cannot be typed into the line.`,
      );
    }
  }

  // The caret's place in the line's text, or null if there is a selection or
  // the caret is elsewhere.
  caretOffset() {
    const selection = window.getSelection();
    if (!selection.isCollapsed || !this.line.contains(selection.anchorNode)) {
      return null;
    }
    const range = document.createRange();
    range.selectNodeContents(this.line);
    range.setEnd(selection.anchorNode, selection.anchorOffset);
    return range.toString().length;
  }

  // Erases the grapheme before the caret: whether it did.
  eraseCharacterBeforeCaret() {
    const offset = this.caretOffset();
    if (offset === null || offset === 0 || typeof Intl.Segmenter !== 'function') {
      return false;
    }
    const text = this.line.textContent;
    const graphemes = [...new Intl.Segmenter().segment(text.slice(0, offset))];
    const start = graphemes.at(-1).index;
    this.line.textContent = text.slice(0, start) + text.slice(offset);
    const node = this.line.firstChild;
    if (node !== null) {
      window.getSelection().collapse(node, start);
    }
    return true;
  }

  placeCaretAtEnd() {
    if (document.activeElement === this.line) {
      window.getSelection().selectAllChildren(this.line);
      window.getSelection().collapseToEnd();
    }
  }

  showQueued() {
    this.queued.textContent = this.queue === null ? this.typeahead.join('') : this.queue.queuedText;
    this.scrollToEnd();
  }

  scrollToEnd() {
    this.element.scrollTop = this.element.scrollHeight;
  }

  // Adds `text` to the transcript, as output of `kind` ("output", "error")
  // or an "answer".
  append(text, kind, language) {
    if (text === '') {
      return;
    }
    const piece = document.createElement('span');
    piece.className = kind;
    if (language) {
      piece.lang = language;
    }
    piece.textContent = text;
    this.transcript.append(piece);
    if (kind !== 'answer') {
      this.unspoken.push(piece.cloneNode(true));
    }
    this.scrollToEnd();
  }

  // Gives the screen reader's log the output not yet spoken, as one block in
  // place of the last, so that a reader going through the page meets only
  // the latest prompt twice.
  speak() {
    if (this.unspoken.length > 0) {
      const block = document.createElement('div');
      block.append(...this.unspoken);
      this.spoken.replaceChildren(block);
      this.unspoken = [];
    }
  }

  interrupt() {
    if (this.queue === null) {
      return;
    }
    this.append(`${this.queue.queuedText}${this.line.textContent}^C\n`, 'answer');
    this.line.textContent = '';
    this.queue.abandon(new Interrupted());
    this.showQueued();
  }

  // Focuses the line, with the caret at its end unless it is in it already.
  focus() {
    this.line.focus();
    if (!this.line.contains(window.getSelection().anchorNode)) {
      this.placeCaretAtEnd();
    }
  }

  // The text of the screen: the transcript, the lines waiting to be read and
  // the line being typed.
  screenText() {
    return this.transcript.textContent + this.queued.textContent + this.line.textContent;
  }

  // Runs the program from the start on a cleared screen; resolves when it has
  // ended.
  async run() {
    this.transcript.replaceChildren();
    this.spoken.replaceChildren();
    this.unspoken = [];
    if (this.runs++ > 0) {
      this.line.textContent = '';
    }
    this.line.contentEditable = 'plaintext-only';
    const decoders = new Map([1, 2].map((descriptor) => [descriptor, new TextDecoder()]));
    let language = this.languages[0];
    const write = (descriptor, text) => {
      const kind = descriptor === STANDARD_ERROR ? 'error' : 'output';
      const shown = caretNotation(text);
      const pieces = this.germanWords === null ? [shown] : shown.split(this.germanWords);
      for (const [index, piece] of pieces.entries()) {
        this.append(piece, kind, index % 2 === 1 ? 'de' : language);
      }
    };
    const queue = new InputQueue({
      taken: (text) => {
        this.append(text, 'answer');
        language = this.languages.at(-1);
      },
    });
    for (const text of this.typeahead) {
      queue.push(text);
    }
    this.typeahead = [];
    this.queue = queue;
    const replay = [...this.replay];
    this.onStateChange('running');
    let status;
    let interrupted = false;
    try {
      status = await runCommand(this.module, {
        readInput: (size) => {
          if (replay.length > 0 && queue.queuedText === '' && this.line.textContent === '') {
            queue.push(`${replay.shift()}\n`);
          }
          const input = queue.read(size);
          this.showQueued();
          if (queue.reading) {
            this.speak();
            this.onStateChange('reading');
            input.then(
              () => this.onStateChange('running'),
              () => {},
            );
          }
          return input;
        },
        writeOutput: (descriptor, bytes) =>
          write(descriptor, decoders.get(descriptor).decode(bytes, { stream: true })),
      });
    } catch (error) {
      if (!(error instanceof Interrupted)) {
        throw error;
      }
      interrupted = true;
    } finally {
      this.queue = null;
      for (const [descriptor, decoder] of decoders) {
        write(descriptor, decoder.decode());
      }
      // The cursor goes with the program; what was typed and never read
      // stays on the screen.
      this.line.contentEditable = 'false';
    }
    if (interrupted) {
      this.onStateChange('interrupted');
    } else {
      this.onStateChange('exited', status);
    }
  }
}
