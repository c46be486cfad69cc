# SPDX-License-Identifier: MIT
"""The schema check's own tests: a real table passes, and each case, which
changes one piece of it, fails at its place with the rule it breaks."""

import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_dialogue_tables  # noqa: E402

WELL_FORMED = (pathlib.Path(__file__).parent.parent / "grades" / "passmark_dialogues.json").read_bytes()

# Each case: the piece of the table, what replaces it, and the place and the
# rule, a path in the schema, that the one error names; a place that starts
# with ":" is a line and a character, of a table that does not parse.
CASES = {
    "NoLanguages": (b'  "languages": "de en",\n', b"", "#", "required"),
    "NoSchema": (b'  "$schema": "../testing/dialogue_table.schema.json",\n', b"", "#", "required"),
    "AnotherSchema": (b'"../testing/dialogue_table.schema.json"', b'"schema.json"', "#/$schema",
                      "properties/$schema/const"),
    "UnknownLanguage": (b'"de en"', b'"german"', "#/languages", "properties/languages/pattern"),
    "UnknownKey": (b'{"name": "SixtyPasses", ', b'{"notes": "", "name": "SixtyPasses", ', "#/rows/0",
                   "properties/rows/items/additionalProperties"),
    "NotAString": (b'"input": "60\\n"', b'"input": 60', "#/rows/0/input",
                   "properties/rows/items/properties/input/type"),
    "RowNameWithABlank": (b'"SixtyPasses", "input"', b'"Sixty Passes", "input"', "#/rows/0/name",
                          "properties/rows/items/properties/name/pattern"),
    "UnknownChannel": (b'"AtATerminal": "terminal"', b'"AtATerminal": "socket"',
                       "#/conversations/0/tests/AtATerminal",
                       "properties/conversations/prefixItems/0/properties/tests/additionalProperties/enum"),
    "NoTests": (b'{"AtATerminal": "terminal"}', b"{}", "#/conversations/0/tests",
                "properties/conversations/prefixItems/0/properties/tests/minProperties"),
    "TypedAfterTheLastTurn": (b'["\\nCongratulations!\\n\\n"]', b'["\\nCongratulations!\\n\\n", "1"]',
                              "#/conversations/0/turns",
                              "properties/conversations/prefixItems/0/properties/turns/contains"),
    "NothingTypedInTheFirstConversation": (b'["\\nBitte geben Sie einen Wert ein: ", "75\\n"],\n', b"",
                                           "#/conversations/0/turns",
                                           "properties/conversations/prefixItems/0/properties/turns/minItems"),
    "TrailingComma": (b'"terminal"}', b'"terminal",}', ":16:43", None),
    "CutShortUtf8": (b'"60\\n"', b'"\xe2\x82\x41"', ":6:39", None),
}


def errors_of(text):
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "t.json"
        path.write_bytes(text)
        schema = check_dialogue_tables.json.loads(check_dialogue_tables.SCHEMA_PATH.read_text())
        validator = check_dialogue_tables.jsonschema.Draft202012Validator(schema)
        return [line.replace(str(path), "t.json") for line in check_dialogue_tables.table_errors(path, validator)]


class DialogueTableSchema(unittest.TestCase):
    def test_a_real_table_holds(self):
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
