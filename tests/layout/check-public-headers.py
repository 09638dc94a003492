#!/usr/bin/env python3
"""Fails on a public header of an area that nothing outside the area reaches.

A header outside an area's internal/ folders is its public surface: a public header is one
that something outside the area includes, itself or through another public header. One that
is included only by the area itself (its sources, its internal or private headers, its tests
in tests/<area>/, its benchmarks in bench/<area>/ and the fuzz targets built for it) belongs
in internal/, where all of those can still reach it. Headers kept public on purpose are
listed in public-headers-kept.txt, one per line with the reason after a '#'.
The benchmarks and fuzz targets count as the area's own in the areas of WHOLE_AREA; in the
others, whose headers only their benchmarks include are still to move, they count as outside.

Usage: check-public-headers.py <source root>
"""
import os
import re
import sys

root = sys.argv[1]
os.chdir(root)

listed = []
for top in ('src', 'tests', 'bench', 'fuzz', 'tools'):
    for folder, _, names in os.walk(top):
        listed.extend(os.path.join(folder, n) for n in names)
sources = [f for f in listed if f.endswith(('.h', '.hpp', '.cpp', '.cc', '.inl'))]
present = set(listed)


def area_of(path):
    parts = path.split('/')
    return parts[1] if parts[0] == 'src' and len(parts) > 2 else None


def is_public(path):
    return area_of(path) and path.endswith('.h') and '/internal/' not in path


kept = {}
kept_file = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'public-headers-kept.txt')
if os.path.exists(kept_file):
    for line in open(kept_file):
        name, _, reason = line.partition('#')
        name = name.strip()
        if name:
            if not reason.strip():
                sys.exit(f'{name}: listed in public-headers-kept.txt without a reason')
            kept[name] = reason.strip()

include = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)
includers = {}
for f in sources:
    text = open(f, errors='ignore').read()
    for name in include.findall(text):
        for candidate in (os.path.normpath(os.path.join(os.path.dirname(f), name)),
                          os.path.normpath('src/' + name)):
            if candidate in present:
                if candidate != f:
                    includers.setdefault(candidate, set()).add(f)
                break

headers = [f for f in sources if is_public(f)]
private = set(headers)


def fuzzer_calls():
    """fuzz source -> the text of the fenrik_add_fuzzer call that lists it"""
    path = 'fuzz/CMakeLists.txt'
    calls = {}
    if os.path.exists(path):
        for call in re.findall(r'fenrik_add_fuzzer\(([^)]*)\)', open(path).read()):
            for word in call.split():
                if word.endswith(('.cpp', '.cc')):
                    calls[word] = call
    return calls


FUZZERS = fuzzer_calls()


def fuzzer_of(user, area):
    """Whether the fuzz source is built for the area, as check-internal-includes.sh reads it."""
    call = FUZZERS.get(os.path.basename(user)) if user.startswith('fuzz/') else None
    return bool(call) and re.search(
        rf'((Fenrik::|fenrik_fuzz_|AREA fenrik_){area}([^a-z0-9_]|$))|/src/{area}/', call) is not None


# Areas where a public header is one something outside the whole area includes.
WHOLE_AREA = {'fouraxis'}


def inside_use(user, header):
    area = area_of(header)
    if user.startswith(f'tests/{area}/'):
        return True
    if area in WHOLE_AREA and (user.startswith(f'bench/{area}/') or fuzzer_of(user, area)):
        return True
    if area_of(user) != area:
        return False
    return user.endswith(('.cpp', '.cc', '.inl')) or '/internal/' in user or user in private


changed = True
while changed:
    changed = False
    for h in list(private):
        if not all(inside_use(u, h) for u in includers.get(h, ())):
            private.discard(h)
            changed = True

faults = sorted(h for h in private if h not in kept)
stale = sorted(k for k in kept if k not in private)
for h in faults:
    print(f'{h}: only its own area reaches it; move it to internal/ '
          '(or list it in tests/layout/public-headers-kept.txt with the reason)')
for k in stale:
    print(f'{k}: listed as kept public, but it is no longer a public header reached only '
          'inside its area')
sys.exit(1 if faults or stale else 0)
