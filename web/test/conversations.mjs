// SPDX-License-Identifier: MIT
// One conversation with each program, turn by turn: what the program writes,
// then what is typed in answer (nothing after the last turn). Each is the
// first conversation of the program's dialogue table (NAME_dialogues.json
// beside its source), in the order of programs.txt.
import { programs, readTable } from '../../testing/dialogue-table.mjs';

export const conversations = Object.fromEntries(
  programs.map(({ name }) => [name, readTable(name).conversations[0].turns]),
);
