#!/usr/bin/env python3
"""Prints the slowest CTest entries and test cases of a run, then its failed test cases.

The failures come last: a CI log is often shown only by its end.

Usage: test-report.py <ctest output file>... --results <dir of GoogleTest XML>
                      [--refuse-missing-references]

With --refuse-missing-references, cases skipped because something is not installed (a reference
program, a package's sample files: all of them come with scripts/install-deps) are listed and
the exit status is 1: a run that installed its dependencies must have run those checks.

CTest entries are whole shards of a test program; the GoogleTest XML files
written by the shards name the single cases inside them. A shard that crashed
or timed out writes no XML: its last started case is taken from its output.
"""
import argparse
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

SHOWN = 10
LINE = re.compile(r"Test\s+#\d+:\s+(\S+)\s+\.+.*?\s([\d.]+)\s+sec")
FAILED = re.compile(r"Test\s+#\d+:\s+(\S+)\s+\.+\**\s*(Failed|Timeout|Exception|Subprocess|SEGFAULT|Child aborted|\*\*\*)")
STARTED = re.compile(r"^\[ RUN      \] (\S+)")
ENDED = re.compile(r"^\[\s+(OK|FAILED|SKIPPED)\s+\] (\S+)")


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


def failed_entries(paths):
    """CTest entries that did not pass, each with the case it was running when it ended.

    With --output-on-failure CTest prints an entry's output after its status line."""
    failed = {}
    for path in paths:
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.read().splitlines()
        except OSError:
            continue
        entry, running = None, None
        for line in lines + ["Test #0: end ... Passed 0 sec"]:
            if LINE.search(line) or FAILED.search(line):
                if entry is not None:
                    failed[entry] = running
                m = FAILED.search(line)
                entry = m.group(1) if m and "Passed" not in line else None
                running = None
                continue
            m = STARTED.match(line)
            if m:
                running = m.group(1)
                continue
            m = ENDED.match(line)
            if m and m.group(2) == running:
                running = None
    return failed


MESSAGE_LINES = 6


def recorded_cases(folder):
    """(entry, case name, case element) of every case the shards' result files hold."""
    for path in glob.glob(os.path.join(folder, "*.xml")):
        entry = os.path.splitext(os.path.basename(path))[0]
        try:
            root = ET.parse(path).getroot()
        except (ET.ParseError, OSError):
            continue
        for case in root.iter("testcase"):
            yield entry, "%s.%s" % (case.get("classname", "?"), case.get("name", "?")), case


def failed_cases(folder):
    """(entry, case, the failure's first lines) of every failed case the shards recorded."""
    found = []
    for entry, name, case in recorded_cases(folder):
        failure = case.find("failure")
        if failure is None:
            continue
        message = [l.rstrip() for l in (failure.get("message") or "").strip().splitlines()]
        found.append((entry, name, "\n      ".join(message[:MESSAGE_LINES])))
    return sorted(found)


# How a case says it skipped for a missing package ("gerbv's examples are not installed", "no
# sample part is installed"); "an OpenCL platform is installed" is not one.
NOT_INSTALLED = re.compile(r"\bnot installed\b|\bno\b.*\binstalled\b")


def skipped_for_missing_packages(folder):
    """(entry, case, the skip's message) of every case skipped because something is not installed."""
    found = []
    for entry, name, case in recorded_cases(folder):
        skipped = case.find("skipped")
        if skipped is None:
            continue
        message = (skipped.get("message") or skipped.text or "").strip()
        if NOT_INSTALLED.search(message):
            found.append((entry, name, message.splitlines()[-1] if message else ""))
    return sorted(found)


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
    parser.add_argument("--refuse-missing-references", action="store_true")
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
    status = 0
    if args.refuse_missing_references:
        missing = skipped_for_missing_packages(args.results)
        if missing:
            status = 1
            print("test cases skipped for something scripts/install-deps installs:")
            for entry, name, message in missing:
                print("  %s  (%s)\n      %s" % (name, entry, message))
    cases_failed = failed_cases(args.results)
    entries_failed = failed_entries(args.logs)
    if cases_failed or entries_failed:
        print("failed test cases:")
        named = set()
        for entry, name, message in cases_failed:
            named.add(entry)
            print("  %s  (%s)\n      %s" % (name, entry, message))
        for entry, running in sorted(entries_failed.items()):
            if entry in named:
                continue
            if running:
                print("  %s  (%s)  ended while this case ran: crash or time-out" % (running, entry))
            else:
                print("  %s  ended outside any case: see its output above" % entry)
    return status


if __name__ == "__main__":
    sys.exit(main())
