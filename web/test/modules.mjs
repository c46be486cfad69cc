// SPDX-License-Identifier: MIT
// Small WebAssembly modules that stand in for a program in the browser tests,
// each showing one thing about the page's host, assembled by binaryen.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const WRITE = `
  (func $write (param $descriptor i32) (param $at i32) (param $length i32)
    (i32.store (i32.const 0) (local.get $at))
    (i32.store (i32.const 4) (local.get $length))
    (drop (call $fd_write (local.get $descriptor) (i32.const 0) (i32.const 1) (i32.const 8))))`;
const IMPORTS = `
  (import "wasi_snapshot_preview1" "fd_write" (func $fd_write (param i32 i32 i32 i32) (result i32)))
  (import "wasi_snapshot_preview1" "proc_exit" (func $proc_exit (param i32)))`;
// What the page looks for in a module built with asyncify, doing nothing.
const ASYNCIFY_EXPORTS = `
  (func (export "asyncify_start_unwind") (param i32))
  (func (export "asyncify_stop_unwind"))
  (func (export "asyncify_start_rewind") (param i32))
  (func (export "asyncify_stop_rewind"))
  (func (export "asyncify_get_state") (result i32) (i32.const 0))`;

// Writes "möchten" to standard output with the "ö" split between two
// writes, then escape sequences and C1 controls that a terminal would obey
// (clear the screen, paint red), then "Fehler" to standard error, and exits
// with status 3.
export const SPLIT_WRITES = `(module ${IMPORTS}
  (memory (export "memory") 1)
  (data (i32.const 100) "m\\c3")
  (data (i32.const 200) "\\b6chten\\n")
  (data (i32.const 250) "A\\c2\\9b2J\\1b[31mB\\07\\n")
  (data (i32.const 300) "Fehler\\n")
  ${WRITE}
  (func (export "_start")
    (call $write (i32.const 1) (i32.const 100) (i32.const 2))
    (call $write (i32.const 1) (i32.const 200) (i32.const 7))
    (call $write (i32.const 1) (i32.const 250) (i32.const 13))
    (call $write (i32.const 2) (i32.const 300) (i32.const 7))
    (call $proc_exit (i32.const 3)))
  ${ASYNCIFY_EXPORTS})`;

// Writes "hello" and exits, built without asyncify.
export const WITHOUT_ASYNCIFY = `(module ${IMPORTS}
  (memory (export "memory") 1)
  (data (i32.const 100) "hello\\n")
  ${WRITE}
  (func (export "_start")
    (call $write (i32.const 1) (i32.const 100) (i32.const 6))
    (call $proc_exit (i32.const 0))))`;

// Asks for its arguments, which the page's host does not offer.
export const WANTS_ARGUMENTS = `(module ${IMPORTS}
  (import "wasi_snapshot_preview1" "args_sizes_get" (func $args (param i32 i32) (result i32)))
  (memory (export "memory") 1)
  (func (export "_start")
    (drop (call $args (i32.const 0) (i32.const 4)))
    (call $proc_exit (i32.const 0)))
  ${ASYNCIFY_EXPORTS})`;

// Fills its whole memory above 64 with 0xAA, reads a line (and so is unwound
// and rewound by asyncify), then writes "intact" if the memory is as it
// was, else "overwritten". Asyncified by wasm-opt.
export const KEEPS_ITS_MEMORY = `(module ${IMPORTS}
  (import "wasi_snapshot_preview1" "fd_read" (func $fd_read (param i32 i32 i32 i32) (result i32)))
  (memory (export "memory") 1)
  (data (i32.const 16) "intact\\n")
  (data (i32.const 32) "overwritten\\n")
  ${WRITE}
  (func $intact (result i32)
    (local $at i32)
    (local.set $at (i32.const 64))
    (block $done
      (loop $next
        (br_if $done (i32.ge_u (local.get $at) (i32.const 65536)))
        (if (i32.ne (i32.load8_u (local.get $at)) (i32.const 0xAA))
          (then (return (i32.const 0))))
        (local.set $at (i32.add (local.get $at) (i32.const 1)))
        (br $next)))
    (i32.const 1))
  (func (export "_start")
    (memory.fill (i32.const 64) (i32.const 0xAA) (i32.const 65472))
    (i32.store (i32.const 0) (i32.const 48))
    (i32.store (i32.const 4) (i32.const 8))
    (drop (call $fd_read (i32.const 0) (i32.const 0) (i32.const 1) (i32.const 8)))
    (if (call $intact)
      (then (call $write (i32.const 1) (i32.const 16) (i32.const 7)))
      (else (call $write (i32.const 1) (i32.const 32) (i32.const 12))))
    (call $proc_exit (i32.const 0))))`;

// The module of `text`, asyncified around fd_read with `asyncify`.
export function assemble(text, { asyncify = false } = {}) {
  const folder = mkdtempSync(join(tmpdir(), 'dialogues-wat-'));
  try {
    const [source, module] = ['module.wat', 'module.wasm'].map((name) => join(folder, name));
    writeFileSync(source, text);
    execFileSync('wasm-as', ['--enable-bulk-memory', source, '-o', module]);
    if (asyncify) {
      execFileSync('wasm-opt', [
        '--enable-bulk-memory',
        '--asyncify',
        '--pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read',
        module,
        '-o',
        module,
      ]);
    }
    return readFileSync(module);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
