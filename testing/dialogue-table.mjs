// SPDX-License-Identifier: MIT
// The programs of programs.txt and their dialogue tables, FOLDER/NAME_dialogues.json
// (testing/dialogue_table.hpp describes them), for the page's tests and the
// scripts. As a command it writes bytes of one program's table, and nothing
// after them:
//
//   node testing/dialogue-table.mjs PROGRAM prompts|first_prompts
//   node testing/dialogue-table.mjs PROGRAM input|output ROW
//
// "output" is every byte the row expects: the prompts, then the row's own.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const root = new URL('../', import.meta.url);

// Each program as FOLDER and NAME, in the order of programs.txt.
export const programs = readFileSync(new URL('programs.txt', root), 'utf8')
  .split('\n')
  .filter((line) => line !== '' && !line.startsWith('#'))
  .map((line) => {
    const [folder, name] = line.split('/');
    return { folder, name };
  });

// The table of the program called `name`.
export function readTable(name) {
  const program = programs.find((listed) => listed.name === name);
  if (!program) {
    throw new Error(`programs.txt names no program ${name}`);
  }
  const path = new URL(`${program.folder}/${name}_dialogues.json`, root);
  return JSON.parse(readFileSync(path, 'utf8'));
}

// The turns of the conversation of `table` that has the test `test`.
export function conversationOf(table, test) {
  const found = table.conversations.find((conversation) => test in conversation.tests);
  if (!found) {
    throw new Error(`no conversation has the test ${test}`);
  }
  return found.turns;
}

function rowOf(table, name) {
  const found = table.rows.find((row) => row.name === name);
  if (!found) {
    throw new Error(`no row is called ${name}`);
  }
  return found;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [name, what, row] = process.argv.slice(2);
  const table = readTable(name);
  const bytes = {
    prompts: () => table.prompts,
    first_prompts: () => table.first_prompts,
    input: () => rowOf(table, row).input,
    output: () => table.prompts + rowOf(table, row).after_prompts,
  }[what];
  if (!bytes) {
    process.stderr.write(
      'usage: dialogue-table.mjs PROGRAM prompts|first_prompts, or PROGRAM input|output ROW\n',
    );
    process.exit(2);
  }
  process.stdout.write(bytes());
}
