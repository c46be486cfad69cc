// SPDX-License-Identifier: MIT
// The canonical-mode line discipline on its own, without a browser: what each
// read gets of the keys typed, and what is echoed.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { LineDiscipline } from '../line-discipline.js';

const decoder = new TextDecoder();

// Types `keys`, then makes reads of the given sizes; gives what each read got
// (null for the end of the input) and the whole echo.
async function typeThenRead(keys, sizes) {
  let echo = '';
  const discipline = new LineDiscipline({ echo: (text) => (echo += text), interrupt: () => {} });
  discipline.receive(keys);
  const reads = [];
  for (const size of sizes) {
    const bytes = await discipline.read(size);
    reads.push(bytes.length === 0 ? null : decoder.decode(bytes));
  }
  return { reads, echo };
}

for (const [what, keys, sizes, reads, echo] of [
  ['Enter hands over the line with its newline', '42\r', [100], ['42\n'], '42\r\n'],
  [
    'a read gets one line, though more are typed',
    'a\rb\r',
    [100, 100],
    ['a\n', 'b\n'],
    'a\r\nb\r\n',
  ],
  [
    'a short read gets the beginning, the next the rest',
    'abcdef\r',
    [4, 100],
    ['abcd', 'ef\n'],
    'abcdef\r\n',
  ],
  [
    'Ctrl-D on an empty line is the end of the input',
    '\x04x\r',
    [100, 100],
    [null, 'x\n'],
    'x\r\n',
  ],
  ['Ctrl-D after text hands the text over without a newline', '12\x04', [100], ['12'], '12'],
  [
    'Backspace takes back a whole character',
    'aä\x7f\x7fb\r',
    [100],
    ['b\n'],
    'aä\b\x1b[K\b\x1b[Kb\r\n',
  ],
  ['Backspace on an empty line does nothing', '\x7fz\r', [100], ['z\n'], 'z\r\n'],
  ['Ctrl-U erases the line', 'abc\x15d\r', [100], ['d\n'], 'abc\b\x1b[K\b\x1b[K\b\x1b[Kd\r\n'],
  [
    'arrow keys and other escape sequences are ignored',
    '1\x1b[D\x1bOP2\r',
    [100],
    ['12\n'],
    '12\r\n',
  ],
  ['umlauts are read as UTF-8', 'ü\n', [100], ['ü\n'], 'ü\r\n'],
]) {
  test(what, async () => {
    assert.deepEqual(await typeThenRead(keys, sizes), { reads, echo });
  });
}

test('a read waits for the line, and Ctrl-C abandons it and every later read', async () => {
  let interrupted = false;
  const discipline = new LineDiscipline({ echo: () => {}, interrupt: () => (interrupted = true) });
  const waiting = discipline.read(10);
  assert.equal(discipline.reading, true);
  discipline.receive('7\r');
  assert.equal(decoder.decode(await waiting), '7\n');
  const abandoned = discipline.read(10);
  discipline.receive('\x03');
  assert.equal(interrupted, true);
  const reason = new Error('stopped');
  discipline.abandon(reason);
  await assert.rejects(abandoned, reason);
  await assert.rejects(discipline.read(10), reason);
});
