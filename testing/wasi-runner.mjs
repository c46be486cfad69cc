// SPDX-License-Identifier: MIT
// Runs a WASI preview-1 command module, such as build/wasi/fourfunction.wasm,
// under Node's node:wasi, as a program is run from a shell:
//
//     node testing/wasi-runner.mjs build/wasi/fourfunction.wasm
//
// The module gets this process's standard input, output and error (descriptors
// 0, 1 and 2), no arguments but its own name, no environment and no folder, and
// this process exits with the module's exit status. A module that cannot be
// loaded, instantiated or started, or that traps, ends it with one line on
// standard error and status 127.
//
// Node's own streams for the descriptors are never made: for a pipe they would
// set O_NONBLOCK on it, which the module shares with this process's caller,
// and a runner killed while the module waits would leave it so. Importing
// node:process makes them (its exports include process.stdin and the others),
// so this file uses the global process, writes its messages with writeSync,
// and does not print Node's warning that WASI is experimental, which would go
// through them.
import { readFileSync, writeSync } from "node:fs";
import { basename } from "node:path";

const { process } = globalThis;

function fail(message, status) {
  writeSync(2, `wasi-runner: ${message.replace(/\s*\n\s*/g, " ")}\n`);
  process.exit(status);
}

process.removeAllListeners("warning");
// Node opens its inspector on 127.0.0.1:9229 at SIGUSR1, for any local user to
// connect to. A listener takes the signal from it, and removing the listener
// gives the signal back its default action: the runner ends by SIGUSR1, at
// once even while the module waits in a read, as a native program does.
const noInspector = () => {};
process.on("SIGUSR1", noInspector);
process.off("SIGUSR1", noInspector);
const { WASI } = await import("node:wasi");

if (process.argv.length !== 3) {
  fail("usage: node wasi-runner.mjs MODULE.wasm", 2);
}
const path = process.argv[2];
let module;
try {
  module = new WebAssembly.Module(readFileSync(path));
} catch (error) {
  fail(`${path}: ${error.message}`, 127);
}
const wasi = new WASI({
  version: "preview1",
  args: [basename(path, ".wasm")],
  env: {},
  stdin: 0,
  stdout: 1,
  stderr: 2,
  returnOnExit: true,
});
// A module that imports what node:wasi lacks, or that gets no memory, cannot
// be instantiated: that is a failure to start it, as for a missing module.
let instance;
try {
  instance = new WebAssembly.Instance(module, wasi.getImportObject());
} catch (error) {
  fail(`${path}: ${error.message}`, 127);
}
// A trap (unreachable, a stack overflow) or a missing _start or memory export
// is thrown here.
let status;
try {
  status = wasi.start(instance);
} catch (error) {
  fail(`${path}: ${error}`, 127);
}
process.exit(status);
