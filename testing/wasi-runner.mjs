// SPDX-License-Identifier: MIT
// Runs a WASI preview-1 command module, such as build/wasi/fourfunction.wasm,
// under Node's node:wasi, as a program is run from a shell:
//
//     node testing/wasi-runner.mjs build/wasi/fourfunction.wasm
//
// The module gets this process's standard input, output and error (descriptors
// 0, 1 and 2), no arguments but its own name, no environment and no folder, and
// this process exits with the module's exit status.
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
  writeSync(2, `wasi-runner: ${message}\n`);
  process.exit(status);
}

process.removeAllListeners("warning");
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
process.exit(wasi.start(instance));
