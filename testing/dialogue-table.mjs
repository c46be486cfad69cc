// SPDX-License-Identifier: MIT
// The programs of programs.txt and their dialogue tables, FOLDER/NAME_dialogues.json
// (testing/dialogue_table.schema.json describes them), for the page's tests and
// the scripts. The README's test command holds every table to the schema
// (testing/check_dialogue_tables.py) and to what the C++ reader checks besides
// (testing/dialogue_table.cpp); this reader takes the prompts from the first
// conversation as that one does, and refuses ill-formed UTF-8. As a command it
// writes bytes of one program's table, and nothing after them:
//
//   node testing/dialogue-table.mjs PROGRAM prompts|first_prompts
//   node testing/dialogue-table.mjs PROGRAM input|output ROW
//
// "output" is every byte the row expects: the prompts, then the row's own.
// With --programs FILE it writes the programs of FILE, FOLDER/NAME a line.
import { readFileSync, realpathSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const root = new URL('../', import.meta.url);

// The programs of `path`, such as programs.txt, as FOLDER/NAME, by the rule that
// programs.txt states; throws "PATH:LINE: " and the reason at a line that
// breaks it. As cmake/ProgramList.cmake reads it.
export function readProgramList(path) {
  return readFileSync(path, 'utf8')
    .split('\n')
    .flatMap((line, index) => {
      const entry = line.replace(/#.*/s, '').replace(/^[ \t\r]+|[ \t\r]+$/g, '');
      if (entry === '') {
        return [];
      }
      if (!/^[a-z][a-z0-9]*\/[a-z][a-z0-9]*$/.test(entry)) {
        throw new Error(`${path}:${index + 1}: "${entry}" is not FOLDER/NAME`);
      }
      return [entry];
    });
}

// Each program as FOLDER and NAME, in the order of programs.txt.
export const programs = readProgramList(fileURLToPath(new URL('programs.txt', root))).map(
  (entry) => {
    const [folder, name] = entry.split('/');
    return { folder, name };
  },
);

// The table of the program called `name`, with `prompts`, what the program
// writes before the result, and `first_prompts`, before its first read.
export function readTable(name) {
  const program = programs.find((listed) => listed.name === name);
  if (!program) {
    throw new Error(`programs.txt names no program ${name}`);
  }
  const path = new URL(`${program.folder}/${name}_dialogues.json`, root);
  let table;
  try {
    table = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(readFileSync(path)));
  } catch (error) {
    throw new Error(`${fileURLToPath(path)}: ${error.message}`);
  }
  const turns = table.conversations[0].turns;
  return {
    ...table,
    prompts: turns
      .slice(0, -1)
      .map(([written]) => written)
      .join(''),
    first_prompts: turns[0][0],
  };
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

// Run as a command: Node gives the module its real path, which a path through a
// symbolic link to the tree is not.
if (process.argv[1] && realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [name, what, row] = process.argv.slice(2);
  if (name === '--programs') {
    try {
      process.stdout.write(
        readProgramList(what)
          .map((entry) => `${entry}\n`)
          .join(''),
      );
    } catch (error) {
      process.stderr.write(`${error.message}\n`);
      process.exit(1);
    }
    process.exit(0);
  }
  const table = readTable(name);
  const bytes = {
    prompts: () => table.prompts,
    first_prompts: () => table.first_prompts,
    input: () => rowOf(table, row).input,
    output: () => table.prompts + rowOf(table, row).after_prompts,
  }[what];
  if (!bytes) {
    process.stderr.write(
      'usage: dialogue-table.mjs PROGRAM prompts|first_prompts, or PROGRAM input|output ROW, ' +
        'or --programs FILE\n',
    );
    process.exit(2);
  }
  process.stdout.write(bytes());
}
