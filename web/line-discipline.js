// SPDX-License-Identifier: MIT
// What a terminal's driver does in canonical mode, between the keys typed and
// a program's reads: it echoes what is typed, lets Backspace and Ctrl-U edit
// the line, and hands the line over at Enter, with its newline; each read gets
// at most one line, and Ctrl-D on an empty line is the end of the input (a
// read of no bytes). Ctrl-D after some text hands that text over without a
// newline; Ctrl-C interrupts the program.

const ERASE = '\b\x1b[K';
const encoder = new TextEncoder();

// Escape sequences of keys the line cannot use (arrows, function keys).
const KEY_SEQUENCE = /\x1b(?:\[[0-9;?]*[@-~]|O.|.)?/g;

export class LineDiscipline {
  // `echo(text)` shows text on the terminal; `interrupt()` is called at Ctrl-C.
  constructor({ echo, interrupt }) {
    this.echo = echo;
    this.interrupt = interrupt;
    this.line = []; // the characters of the line being typed
    this.lines = []; // finished input not yet read: Uint8Array, or null for the end
    this.waiting = null; // the read waiting for input: {size, resolve, reject}
    this.abandonedWith = null; // the error every read ends with, once abandoned
  }

  // Takes what the terminal reports as typed or pasted.
  receive(data) {
    for (const character of data.replace(KEY_SEQUENCE, '')) {
      switch (character) {
        case '\r':
        case '\n':
          this.line.push('\n');
          this.echo('\r\n');
          this.finishLine();
          break;
        case '\x7f':
        case '\b':
          if (this.line.length > 0) {
            this.line.pop();
            this.echo(ERASE);
          }
          break;
        case '\x15': // Ctrl-U
          this.echo(ERASE.repeat(this.line.length));
          this.line = [];
          break;
        case '\x04': // Ctrl-D
          this.finishLine();
          break;
        case '\x03': // Ctrl-C
          this.echo('^C\r\n');
          this.line = [];
          this.lines = [];
          this.interrupt();
          break;
        default:
          if (character >= ' ') {
            this.line.push(character);
            this.echo(character);
          }
      }
    }
  }

  // Hands the line over; an empty one, at Ctrl-D, is the end of the input.
  finishLine() {
    this.lines.push(this.line.length > 0 ? encoder.encode(this.line.join('')) : null);
    this.line = [];
    this.serve();
  }

  // Resolves, once there is input, to at most `size` bytes of one line, or to
  // no bytes at the end of the input.
  read(size) {
    return new Promise((resolve, reject) => {
      if (this.abandonedWith !== null) {
        reject(this.abandonedWith);
        return;
      }
      this.waiting = { size, resolve, reject };
      this.serve();
    });
  }

  // Whether a read is waiting for the user.
  get reading() {
    return this.waiting !== null;
  }

  serve() {
    if (this.waiting === null || this.lines.length === 0) {
      return;
    }
    const { size, resolve } = this.waiting;
    this.waiting = null;
    const line = this.lines[0];
    if (line === null) {
      this.lines.shift();
      resolve(new Uint8Array(0));
    } else if (line.length <= size) {
      this.lines.shift();
      resolve(line);
    } else {
      this.lines[0] = line.subarray(size);
      resolve(line.subarray(0, size));
    }
  }

  // Ends the waiting read, and every later one, with `error`, and forgets all
  // input.
  abandon(error) {
    this.abandonedWith = error;
    const waiting = this.waiting;
    this.waiting = null;
    this.line = [];
    this.lines = [];
    if (waiting !== null) {
      waiting.reject(error);
    }
  }
}
