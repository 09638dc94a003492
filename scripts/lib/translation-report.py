#!/usr/bin/env python3
"""Lists the entries of Qt translation tables (.ts) that still need a translator.

An entry is open when lupdate marked it unfinished (every new text arrives so) or when it is
marked finished but empty, which lrelease would ship as the English text all the same.

Usage: translation-report.py [--summary] TABLE...
Prints one line per open entry (the table's language, the context and the English text) and a
count per table; --summary prints the counts only. Exits 1 when any table has an open entry.
"""

import sys
import xml.etree.ElementTree as ET

# Entries lupdate keeps for texts that left the code; -no-obsolete drops them anyway.
GONE = {"obsolete", "vanished"}


def texts_of(translation):
    forms = translation.findall("numerusform")
    if forms:
        return [form.text or "" for form in forms]
    return [translation.text or ""]


def open_entries(path):
    root = ET.parse(path).getroot()
    for context in root.iter("context"):
        name = context.findtext("name", "")
        for message in context.iter("message"):
            translation = message.find("translation")
            kind = translation.get("type") if translation is not None else "unfinished"
            if kind in GONE:
                continue
            if kind == "unfinished" or not all(t.strip() for t in texts_of(translation)):
                yield name, message.findtext("source", "")


def main(argv):
    summary = bool(argv) and argv[0] == "--summary"
    tables = argv[1:] if summary else argv
    if not tables:
        sys.exit(__doc__.strip())
    total = 0
    for path in tables:
        language = ET.parse(path).getroot().get("language", path)
        entries = list(open_entries(path))
        if not summary:
            for context, source in entries:
                print(f'{language}: {context}: "{source}"')
        print(f"{path.rsplit('/', 1)[-1]}: {len(entries)} unfinished")
        total += len(entries)
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
