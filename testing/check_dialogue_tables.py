# SPDX-License-Identifier: MIT
"""Holds dialogue tables to their schema, dialogue_table.schema.json beside
this file, with the JSON Schema validator of python3-jsonschema:

    python3 testing/check_dialogue_tables.py TABLE...

Writes a line for each error and ends with status 1 if there was any: the
table, the JSON pointer of the value ("FILE#POINTER"), what is wrong, and the
rule, as a pointer into the schema; JSON that does not parse is placed by line
and character instead. What the schema cannot say the tables' reader checks
(testing/dialogue_table.cpp)."""

import json
import pathlib
import sys

import jsonschema

SCHEMA_PATH = pathlib.Path(__file__).with_name("dialogue_table.schema.json")


def pointer(parts):
    """The JSON pointer of a path of keys and indices."""
    return "".join("/" + str(part).replace("~", "~0").replace("/", "~1") for part in parts)


def place(text, offset):
    """LINE:COLUMN of the character at `offset` of `text`, both from 1."""
    line = text.count("\n", 0, offset) + 1
    return f"{line}:{offset - (text.rfind(chr(10), 0, offset) + 1) + 1}"


def table_errors(path, validator):
    """The error lines of the table at `path`."""
    data = pathlib.Path(path).read_bytes()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        good = data[: error.start].decode("utf-8")
        return [f"{path}:{place(good, len(good))}: a byte that is not part of well-formed UTF-8"]
    try:
        table = json.loads(text)
    except json.JSONDecodeError as error:
        return [f"{path}:{place(text, error.pos)}: {error.msg}"]
    return [
        f"{path}#{pointer(error.absolute_path)}: {error.message}"
        f" (rule {'/'.join(map(str, error.absolute_schema_path))})"
        for error in sorted(validator.iter_errors(table), key=lambda error: list(error.absolute_path))
    ]


def main(paths):
    schema = json.loads(SCHEMA_PATH.read_text(encoding="utf-8"))
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    errors = [line for path in paths for line in table_errors(path, validator)]
    for line in errors:
        print(line)
    if errors:
        return 1
    print(f"{len(paths)} dialogue tables hold to {SCHEMA_PATH.name}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
