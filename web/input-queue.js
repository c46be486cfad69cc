// SPDX-License-Identifier: MIT
// What a terminal's driver keeps in canonical mode between the lines typed and
// a program's reads: the lines handed over and not yet read, each with its
// newline, or the end of the input (Ctrl-D on an empty line) or text without a
// newline (Ctrl-D after some text). Each read gets at most one of them; a read
// smaller than a line gets its beginning, the next read the rest.
const encoder = new TextEncoder();
const decoder = new TextDecoder();

export class InputQueue {
  // `taken(text)` hears of each piece of input a read takes, as text, so that
  // the page can move it from the queued text into the transcript.
  constructor({ taken = () => {} } = {}) {
    this.taken = taken;
    this.entries = []; // Uint8Array, or null for the end of the input
    this.waiting = null; // the read waiting for input: {size, resolve, reject}
    this.abandonedWith = null; // the error every read ends with, once abandoned
    this.echo = new TextDecoder(); // a character split between two reads shows whole
  }

  // Hands over `text`: a line with its newline, or text without one; the
  // empty text is the end of the input.
  push(text) {
    if (this.abandonedWith === null) {
      this.entries.push(text === '' ? null : encoder.encode(text));
      this.serve();
    }
  }

  // What is handed over and not yet read, as text.
  get queuedText() {
    return this.entries.map((entry) => (entry === null ? '' : decoder.decode(entry))).join('');
  }

  // Resolves, once there is input, to at most `size` bytes of one entry, or
  // to no bytes at the end of the input.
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

  // Whether a read is waiting for input.
  get reading() {
    return this.waiting !== null;
  }

  serve() {
    if (this.waiting === null || this.entries.length === 0) {
      return;
    }
    const { size, resolve } = this.waiting;
    this.waiting = null;
    const entry = this.entries[0];
    let bytes;
    if (entry === null) {
      bytes = new Uint8Array(0);
      this.entries.shift();
    } else if (entry.length <= size) {
      bytes = entry;
      this.entries.shift();
    } else {
      bytes = entry.subarray(0, size);
      this.entries[0] = entry.subarray(size);
    }
    this.taken(this.echo.decode(bytes, { stream: true }));
    resolve(bytes);
  }

  // Ends the waiting read, and every later one, with `error`, and forgets all
  // input.
  abandon(error) {
    this.abandonedWith = error;
    const waiting = this.waiting;
    this.waiting = null;
    this.entries = [];
    waiting?.reject(error);
  }
}
