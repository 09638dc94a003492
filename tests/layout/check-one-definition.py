#!/usr/bin/env python3
"""No two built libraries define one symbol.

A symbol that one library defines strongly and another defines at all (an
inline destructor or vtable of a class of the same name, say) links silently:
the linker keeps one definition and the other library's callers run code that
was written for another class. Takes the libraries to check as arguments.
"""
import re
import subprocess
import sys
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

WEAK = set('WVvwu')  # weak, weak object, unique global: emitted wherever used


def defined(library):
    args = ['nm', '--defined-only', '-P']
    if re.search(r'\.so(\.\d+)*$', library):
        args.append('-D')
    out = subprocess.run(args + [library], capture_output=True, text=True, check=True).stdout
    symbols = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2 or line.endswith(':'):
            continue
        name, kind = parts[0], parts[1]
        if kind.islower() and kind not in WEAK:
            continue  # local to its object
        strong = kind not in WEAK
        symbols[name] = symbols.get(name, False) or strong
    return symbols


def main(libraries):
    where = defaultdict(list)
    # nm does the work; its runs overlap.
    with ThreadPoolExecutor() as pool:
        for library, symbols in zip(libraries, pool.map(defined, libraries)):
            for name, strong in symbols.items():
                where[name].append((library, strong))
    faults = []
    for name, places in where.items():
        if len(places) > 1 and any(strong for _, strong in places):
            faults.append((name, places))
    for name, places in sorted(faults):
        demangled = subprocess.run(['c++filt', name], capture_output=True, text=True).stdout.strip()
        print(f'{demangled} is defined in more than one library:')
        for library, strong in places:
            print(f'    {library} ({"strong" if strong else "weak"})')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
