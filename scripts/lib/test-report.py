#!/usr/bin/env python3
"""Prints the slowest CTest entries and the slowest test cases of a run.

Usage: test-report.py <ctest output file>... --results <dir of GoogleTest XML>

CTest entries are whole shards of a test program; the GoogleTest XML files
written by the shards name the single cases inside them.
"""
import argparse
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

SHOWN = 10
LINE = re.compile(r"Test\s+#\d+:\s+(\S+)\s+\.+.*?\s([\d.]+)\s+sec")


def ctest_entries(paths):
    entries = {}
    for path in paths:
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = LINE.search(line)
                    if m:
                        entries[m.group(1)] = float(m.group(2))
        except OSError:
            pass
    return entries


def test_cases(folder):
    cases = []
    for path in glob.glob(os.path.join(folder, "*.xml")):
        try:
            root = ET.parse(path).getroot()
        except (ET.ParseError, OSError):
            continue
        for case in root.iter("testcase"):
            if case.get("result", "completed") == "suppressed":
                continue
            name = "%s.%s" % (case.get("classname", "?"), case.get("name", "?"))
            cases.append((float(case.get("time", "0") or 0), name))
    return cases


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("logs", nargs="+")
    parser.add_argument("--results", required=True)
    args = parser.parse_args()

    entries = ctest_entries(args.logs)
    if entries:
        print("slowest CTest entries (%d run):" % len(entries))
        for name, secs in sorted(entries.items(), key=lambda e: -e[1])[:SHOWN]:
            print("  %8.2f s  %s" % (secs, name))
    cases = test_cases(args.results)
    if cases:
        print("slowest test cases (%d run):" % len(cases))
        for secs, name in sorted(cases, reverse=True)[:SHOWN]:
            print("  %8.2f s  %s" % (secs, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
