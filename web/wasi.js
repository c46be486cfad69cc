// SPDX-License-Identifier: MIT
// Runs a WASI preview-1 command module in the browser: standard input comes
// from a function that returns a promise of bytes, standard output and error
// go to functions that take bytes. The module's fd_read is made asynchronous
// by binaryen's asyncify: when no input is there yet, the module's stack is
// unwound, and rewound into the same fd_read once the input has come. The
// host has only the calls the programs import: reading, writing, poll_oneoff
// and proc_exit; a module that needs another is refused before it runs.

const ERRNO_SUCCESS = 0;
const ERRNO_BADF = 8;
const ERRNO_INVAL = 28;

const EVENTTYPE_CLOCK = 0;
const EVENTTYPE_FD_READ = 1;
const EVENTTYPE_FD_WRITE = 2;
const SUBSCRIPTION_SIZE = 48;
const EVENT_SIZE = 32;
const IOVEC_SIZE = 8;

// What asyncify_get_state() returns.
const ASYNCIFY_UNWINDING = 1;
const ASYNCIFY_REWINDING = 2;

// What a module's stack needs while it is unwound: the programs' call chains
// are short, and asyncify fails loudly ("unreachable") when this is too small.
const ASYNCIFY_STACK_SIZE = 16384;
const PAGE_SIZE = 65536;

// Thrown by proc_exit, through the module's frames, to end the run.
class ProgramExit {
  constructor(status) {
    this.status = status;
  }
}

// Runs `module` (a WebAssembly.Module) once and resolves to its exit status.
// `readInput(size)` resolves to a Uint8Array of at most `size` bytes, empty
// at the end of the input; `writeOutput(descriptor, bytes)` takes what the
// program writes to descriptor 1 or 2.
export async function runCommand(module, { readInput, writeOutput }) {
  let instance;
  let pendingInput = null; // the bytes a suspended fd_read waits for
  let asyncifyData = 0;

  const memory = () => instance.exports.memory.buffer;
  const view = () => new DataView(memory());

  // The buffers of the iovec array at `iovs`, as views into the module's
  // memory.
  function buffers(iovs, iovsLength) {
    const data = view();
    return Array.from({ length: iovsLength }, (_, i) => {
      const at = iovs + i * IOVEC_SIZE;
      return new Uint8Array(memory(), data.getUint32(at, true), data.getUint32(at + 4, true));
    });
  }

  const calls = {
    fd_read(descriptor, iovs, iovsLength, readPointer) {
      if (instance.exports.asyncify_get_state() === ASYNCIFY_REWINDING) {
        // Back from the wait: the input has come.
        instance.exports.asyncify_stop_rewind();
        const bytes = pendingInput;
        pendingInput = null;
        let copied = 0;
        for (const buffer of buffers(iovs, iovsLength)) {
          const piece = bytes.subarray(copied, copied + buffer.length);
          buffer.set(piece);
          copied += piece.length;
        }
        view().setUint32(readPointer, copied, true);
        return ERRNO_SUCCESS;
      }
      if (descriptor !== 0) {
        return ERRNO_BADF;
      }
      const size = buffers(iovs, iovsLength).reduce((total, buffer) => total + buffer.length, 0);
      if (size === 0) {
        view().setUint32(readPointer, 0, true);
        return ERRNO_SUCCESS;
      }
      // Unwind; run() waits for this promise, then rewinds into this call.
      pendingInput = readInput(size);
      const data = view();
      data.setUint32(asyncifyData, asyncifyData + 8, true);
      data.setUint32(asyncifyData + 4, asyncifyData + 8 + ASYNCIFY_STACK_SIZE, true);
      instance.exports.asyncify_start_unwind(asyncifyData);
      return ERRNO_SUCCESS;
    },

    fd_write(descriptor, iovs, iovsLength, writtenPointer) {
      if (descriptor !== 1 && descriptor !== 2) {
        return ERRNO_BADF;
      }
      let written = 0;
      for (const buffer of buffers(iovs, iovsLength)) {
        writeOutput(descriptor, buffer.slice());
        written += buffer.length;
      }
      view().setUint32(writtenPointer, written, true);
      return ERRNO_SUCCESS;
    },

    // Standard input is always ready (its read waits, asynchronously), and so
    // is output; a clock's time is taken as passed at once, as nothing can
    // wait synchronously here.
    poll_oneoff(subscriptions, events, count, eventsPointer) {
      if (count === 0) {
        return ERRNO_INVAL;
      }
      const data = view();
      for (let i = 0; i < count; ++i) {
        const subscription = subscriptions + i * SUBSCRIPTION_SIZE;
        const event = events + i * EVENT_SIZE;
        const type = data.getUint8(subscription + 8);
        let error = ERRNO_SUCCESS;
        if (type === EVENTTYPE_FD_READ || type === EVENTTYPE_FD_WRITE) {
          const descriptor = data.getUint32(subscription + 16, true);
          const known =
            type === EVENTTYPE_FD_READ ? descriptor === 0 : descriptor === 1 || descriptor === 2;
          if (!known) {
            error = ERRNO_BADF;
          }
        } else if (type !== EVENTTYPE_CLOCK) {
          return ERRNO_INVAL;
        }
        data.setBigUint64(event, data.getBigUint64(subscription, true), true);
        data.setUint16(event + 8, error, true);
        data.setUint8(event + 10, type);
        data.setBigUint64(event + 16, 0n, true); // nbytes: unknown
        data.setUint16(event + 24, 0, true); // flags
      }
      data.setUint32(eventsPointer, count, true);
      return ERRNO_SUCCESS;
    },

    proc_exit(status) {
      throw new ProgramExit(status);
    },
  };

  instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: calls });
  // A page of its own after the module's memory for asyncify's saved stack;
  // the C library's allocator asks for the memory's size before it grows it.
  asyncifyData = instance.exports.memory.grow(1) * PAGE_SIZE;

  try {
    for (;;) {
      instance.exports._start();
      if (instance.exports.asyncify_get_state() !== ASYNCIFY_UNWINDING) {
        return 0; // returned from main without proc_exit
      }
      instance.exports.asyncify_stop_unwind();
      pendingInput = await pendingInput;
      instance.exports.asyncify_start_rewind(asyncifyData);
    }
  } catch (error) {
    if (error instanceof ProgramExit) {
      return error.status;
    }
    throw error;
  }
}

// The calls runCommand's host has, all in wasi_snapshot_preview1.
const HOST_CALLS = ['fd_read', 'fd_write', 'poll_oneoff', 'proc_exit'];

// What `module` imports that runCommand's host lacks, as "module.name".
export function missingImports(module) {
  return WebAssembly.Module.imports(module)
    .filter(
      (entry) => entry.module !== 'wasi_snapshot_preview1' || !HOST_CALLS.includes(entry.name),
    )
    .map((entry) => `${entry.module}.${entry.name}`);
}

// Whether `module` was built with asyncify, which runCommand needs.
export function isAsyncified(module) {
  const names = WebAssembly.Module.exports(module).map((entry) => entry.name);
  return [
    'asyncify_start_unwind',
    'asyncify_stop_unwind',
    'asyncify_start_rewind',
    'asyncify_stop_rewind',
    'asyncify_get_state',
  ].every((name) => names.includes(name));
}
