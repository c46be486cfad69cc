// SPDX-License-Identifier: MIT
// The queue between the lines handed over and a program's reads, on its own,
// without a browser: what each read gets, and what it reports as taken.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { InputQueue } from '../input-queue.js';

const decoder = new TextDecoder();

// Hands over `entries`, then makes reads of the given sizes; gives what each
// read got (null for the end of the input) and what was reported taken.
async function handThenRead(entries, sizes) {
  const taken = [];
  const queue = new InputQueue({ taken: (text) => taken.push(text) });
  entries.forEach((entry) => queue.push(entry));
  const reads = [];
  for (const size of sizes) {
    const bytes = await queue.read(size);
    reads.push(bytes.length === 0 ? null : decoder.decode(bytes));
  }
  return { reads, taken, left: queue.queuedText };
}

for (const [what, entries, sizes, reads, taken, left = ''] of [
  ['a read gets one line, though more are there', ['a\n', 'b\n'], [100], ['a\n'], ['a\n'], 'b\n'],
  [
    'a short read gets the beginning, the next the rest',
    ['abcdef\n'],
    [4, 100],
    ['abcd', 'ef\n'],
    ['abcd', 'ef\n'],
  ],
  [
    'the end of the input is one read, and reads go on after it',
    ['', 'x\n'],
    [100, 100],
    [null, 'x\n'],
    ['', 'x\n'],
  ],
  ['text without a newline is one read', ['12', '3\n'], [100], ['12'], ['12'], '3\n'],
  [
    'a character split between two reads is reported whole',
    ['ü\n'],
    [1, 100],
    ['\ufffd', '\ufffd\n'],
    ['', 'ü\n'],
  ],
]) {
  test(what, async () => {
    assert.deepEqual(await handThenRead(entries, sizes), { reads, taken, left });
  });
}

test('a line exactly as long as a read leaves the next read waiting, not at an end', async () => {
  const queue = new InputQueue();
  queue.push('abc\n');
  assert.equal(decoder.decode(await queue.read(4)), 'abc\n');
  let settled = false;
  const next = queue.read(4).then((bytes) => (settled = bytes));
  await new Promise((resolve) => setTimeout(resolve, 20));
  assert.equal(settled, false);
  assert.equal(queue.reading, true);
  queue.push('d\n');
  assert.equal(decoder.decode(await next), 'd\n');
});

test('a read waits for its line; abandoning ends it and every later read', async () => {
  const queue = new InputQueue();
  const waiting = queue.read(10);
  assert.equal(queue.reading, true);
  queue.push('7\n');
  assert.equal(decoder.decode(await waiting), '7\n');
  const abandoned = queue.read(10);
  const reason = new Error('stopped');
  queue.abandon(reason);
  await assert.rejects(abandoned, reason);
  await assert.rejects(queue.read(10), reason);
  queue.push('8\n');
  assert.equal(queue.queuedText, '');
});
