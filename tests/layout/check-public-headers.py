#!/usr/bin/env python3
"""Fails on a public header of an area that nothing outside the area reaches.

A header outside an area's internal/ folders is its public surface. One that is included
only by the area's own sources, its own internal or private headers and its own tests
belongs in internal/, where the area's tests can still reach it. Headers kept public on
purpose are listed in public-headers-kept.txt, one per line with the reason after a '#'.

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


def inside_use(user, header):
    area = area_of(header)
    if user.startswith(f'tests/{area}/'):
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
