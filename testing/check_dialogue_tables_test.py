# SPDX-License-Identifier: MIT
"""The schema check's own tests: a well-formed table passes, and each case,
which changes one piece of it, fails at its place with the rule it breaks."""

import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_dialogue_tables  # noqa: E402

# A table of every kind of entry, as the C++ reader's tests have it; the cases
# below change one piece of it.
WELL_FORMED = rb"""{
  "$schema": "../testing/dialogue_table.schema.json",
  "note": "for readers alone",
  "languages": "de en",
  "german_words": "Auswertung",
  "fault_row": "First",
  "rows": [
    {"name": "First", "input": "1\n", "after_prompts": "1\n", "note": "ignored"},
    {"name": "Second", "input": "2 3", "after_prompts": "2\n"}
  ],
  "conversations": [
    {"tests": {"ThroughPipes": "pipes", "AtATerminal": "terminal"},
     "turns": [["Number: ", "1\n"], ["Again: ", "\u0004"], ["1\n"]]},
    {"tests": {"Waits": "non_blocking_terminal"}, "turns": [["Number: Again: 0\n"]]}
  ]
}
"""

# Each case: the piece of the table, what replaces it, and the place and the
# rule, a path in the schema, that the one error names; a place that starts
# with ":" is a line and a character, of a table that does not parse.
CASES = {
    "NoLanguages": (b'  "languages": "de en",\n', b"", "#", "required"),
    "NoSchema": (b'  "$schema": "../testing/dialogue_table.schema.json",\n', b"", "#", "required"),
    "AnotherSchema": (b'"../testing/dialogue_table.schema.json"', b'"schema.json"', "#/$schema",
                      "properties/$schema/const"),
    "UnknownLanguage": (b'"de en"', b'"german"', "#/languages", "properties/languages/pattern"),
    "NoGermanWords": (b'"Auswertung"', b'""', "#/german_words", "properties/german_words/minLength"),
    "UnknownKey": (b'"after_prompts": "2\\n"}', b'"after_prompts": "2\\n", "notes": ""}', "#/rows/1",
                   "properties/rows/items/additionalProperties"),
    "NotAString": (b'"input": "2 3"', b'"input": 23', "#/rows/1/input",
                   "properties/rows/items/properties/input/type"),
    "NoRows": (b'    {"name": "First", "input": "1\\n", "after_prompts": "1\\n", "note": "ignored"},\n'
               b'    {"name": "Second", "input": "2 3", "after_prompts": "2\\n"}\n', b"", "#/rows",
               "properties/rows/minItems"),
    "RowNameWithABlank": (b'"Second"', b'"Second row"', "#/rows/1/name",
                          "properties/rows/items/properties/name/pattern"),
    "UnknownChannel": (b'"Waits": "non_blocking_terminal"', b'"Waits": "socket"',
                       "#/conversations/1/tests/Waits",
                       "properties/conversations/items/properties/tests/additionalProperties/enum"),
    "NoTests": (b'{"Waits": "non_blocking_terminal"}', b"{}", "#/conversations/1/tests",
                "properties/conversations/items/properties/tests/minProperties"),
    "TypedAfterTheLastTurn": (b'["1\\n"]]},', b'["1\\n", "2"]]},', "#/conversations/0/turns",
                              "properties/conversations/prefixItems/0/properties/turns/contains"),
    "TwoLastTurns": (b'["Number: ", "1\\n"]', b'["Number: "]', "#/conversations/0/turns",
                     "properties/conversations/prefixItems/0/properties/turns/contains"),
    "NothingTypedInTheFirstConversation": (b'["Number: ", "1\\n"], ["Again: ", "\\u0004"], ', b"",
                                           "#/conversations/0/turns",
                                           "properties/conversations/prefixItems/0/properties/turns/minItems"),
    "TrailingComma": (b'"terminal"}', b'"terminal",}', ":12:67", None),
    "CutShortUtf8": (b'"2 3"', b'"\xe2\x82\x41"', ":9:34", None),
}


def errors_of(text):
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "t.json"
        path.write_bytes(text)
        schema = check_dialogue_tables.json.loads(check_dialogue_tables.SCHEMA_PATH.read_text())
        validator = check_dialogue_tables.jsonschema.Draft202012Validator(schema)
        return [line.replace(str(path), "t.json") for line in check_dialogue_tables.table_errors(path, validator)]


class DialogueTableSchema(unittest.TestCase):
    def test_a_well_formed_table_holds(self):
        self.assertEqual(errors_of(WELL_FORMED), [])

    def test_each_broken_rule_is_named_with_its_place(self):
        for name, (piece, replacement, place, rule) in CASES.items():
            with self.subTest(name):
                self.assertIn(piece, WELL_FORMED)
                errors = errors_of(WELL_FORMED.replace(piece, replacement, 1))
                self.assertEqual(len(errors), 1, errors)
                self.assertTrue(errors[0].startswith(f"t.json{place}: "), errors[0])
                if rule is not None:
                    self.assertTrue(errors[0].endswith(f" (rule {rule})"), errors[0])


if __name__ == "__main__":
    unittest.main()
