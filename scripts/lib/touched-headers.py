#!/usr/bin/env python3
"""Picks the header self-containment checks a change needs.

Usage: touched-headers.py <checkout> <build>/header_checks.txt <base revision>

Prints the check objects (relative to the build folder) of every public header
that changed since <base> (committed or not) and of every public header that
includes one of those, directly or through others. A base that does not exist
(a short history) means the whole history.
"""
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def git(checkout, *args):
    return subprocess.run(["git", "-C", checkout, *args], check=True,
                          capture_output=True, text=True).stdout


def changed_files(checkout, base):
    if subprocess.run(["git", "-C", checkout, "rev-parse", "--verify", "-q", base + "^{commit}"],
                      capture_output=True).returncode != 0:
        # Shorter history than the base: every tracked file counts.
        files = git(checkout, "ls-files").split()
    else:
        files = git(checkout, "diff", "--name-only", base).split()
    files += git(checkout, "ls-files", "--others", "--exclude-standard").split()
    return set(files)


def includes(path):
    found = set()
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = INCLUDE.match(line)
                if m:
                    found.add(m.group(1))
    except OSError:
        pass
    return found


def names_of(header):
    # src/<area>/X.h is included as <area/X.h> from outside and as "X.h" (or a
    # path below the area) from inside; match on both.
    parts = header.split("/")
    return {"/".join(parts[1:]), "/".join(parts[2:])}


def main():
    checkout, manifest, base = sys.argv[1:4]
    checks = {}
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if len(fields) == 2:
                checks[fields[0]] = fields[1]

    changed = changed_files(checkout, base)
    # Any changed header, public or private, can break a public one including it.
    touched = {f for f in changed if f.startswith("src/") and f.endswith(".h")}
    graph = {h: includes(os.path.join(checkout, h)) for h in checks}
    while True:
        wanted = set()
        for h in touched:
            wanted |= names_of(h)
        more = {h for h, inc in graph.items() if h not in touched and inc & wanted}
        if not more:
            break
        touched |= more
    for header in sorted(touched):
        if header in checks:
            print(checks[header])
    return 0


if __name__ == "__main__":
    sys.exit(main())
