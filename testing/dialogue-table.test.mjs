// SPDX-License-Identifier: MIT
// The command of dialogue-table.mjs, run as the scripts run it: for each
// program, its first row's input, as `input` gives it, makes the program write
// exactly what `output` gives, which begins with `prompts`, which begins with
// `first_prompts`. As its own check, the input of a row that expects other
// bytes must make it write other bytes.
//
//   node testing/dialogue-table.test.mjs NAME=PROGRAM...
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { readTable } from './dialogue-table.mjs';

const command = fileURLToPath(new URL('dialogue-table.mjs', import.meta.url));

// What `file` with `args` writes on standard output, given `input`; a status
// other than 0 fails.
function output(file, args, input = '') {
  return new Promise((resolve, reject) => {
    const child = spawn(file, args, { stdio: ['pipe', 'pipe', 'inherit'] });
    const pieces = [];
    child.stdout.on('data', (piece) => pieces.push(piece));
    child.on('error', reject);
    child.on('close', (status) =>
      status === 0
        ? resolve(Buffer.concat(pieces))
        : reject(new Error(`${file} ${args.join(' ')} ended with status ${status}`)),
    );
    child.stdin.end(input);
  });
}
const bytes = (...args) => output(process.execPath, [command, ...args]);

describe('node testing/dialogue-table.mjs', { concurrency: true }, () => {
  for (const argument of process.argv.slice(2)) {
    const [name, program] = argument.split('=');
    test(`${name}: gives the bytes of its rows`, async () => {
      const [first, ...others] = readTable(name).rows;
      const other = others.find((row) => row.after_prompts !== first.after_prompts);
      const expected = await bytes(name, 'output', first.name);
      assert.deepEqual(await output(program, [], await bytes(name, 'input', first.name)), expected);
      const otherOutput = await output(program, [], await bytes(name, 'input', other.name));
      assert.notDeepEqual(otherOutput, expected);
      const prompts = await bytes(name, 'prompts');
      assert.deepEqual(expected.subarray(0, prompts.length), prompts);
      const firstPrompts = await bytes(name, 'first_prompts');
      assert.deepEqual(prompts.subarray(0, firstPrompts.length), firstPrompts);
    });
  }
});
