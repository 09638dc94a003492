#!/usr/bin/env python3
"""Quoted includes stay inside their own area.

Usage: check-quoted-includes.py <source root>

Inside src/<area>/ a quoted include names a file of the same area ("X.h",
"internal/X.h", "../X.h" from a subfolder); another area's header is included
as <area/X.h>. Tests, benchmarks and fuzz targets reach src/ only through
<area/X.h> as well. A quoted name is looked up beside the including file
first, then from src/ (a folder some targets still put on their include path);
one that lands in another area's folder, or anywhere in src/ from outside it,
fails.
"""
import os
import re
import sys

QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = ('.h', '.hpp', '.cpp', '.inl')
TOPS = ('src', 'tests', 'bench', 'fuzz')


def area_of(path, src):
    rel = os.path.relpath(path, src)
    if rel.startswith('..'):
        return None
    return rel.split(os.sep)[0]


def resolve(folder, name, src):
    for base in (folder, src):
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(path):
            return path
    return None


def main(root):
    src = os.path.join(root, 'src')
    faults = []
    for top in TOPS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(folder, name)
                own = area_of(path, src)
                with open(path, errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = QUOTED.match(line)
                        if not m:
                            continue
                        target = resolve(folder, m.group(1), src)
                        into = target and area_of(target, src)
                        if into and into != own:
                            where = os.path.relpath(path, root)
                            faults.append(f'{where}:{number}: "{m.group(1)}" reaches into '
                                          f'src/{into}/: include it as <{into}/...>')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
