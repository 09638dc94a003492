#!/usr/bin/env python3
"""Each library exports its own folder of src/ as its public include folder, nothing more.

Usage: check-include-folders.py <source root> <folders file> <build include root>

The folders file has one line per library of the build, "target|source folder|dir;dir;...", the
library's folder and its public include folders as CMake knows them. A public include folder
that is src/ itself or a folder in it, or a root under the build tree's include folder
holding another folder than the library's own, lets
<other/X.h> and quoted "other/X.h" compile in every area that links the library, whether it
links the other area or not.
"""
import os
import sys


def faults_of(src, roots, target, own, folders):
    faults = []
    for folder in folders:
        real = os.path.realpath(folder)
        if real == src:
            faults.append(f'{target} exports all of src/ as a public include folder')
            continue
        if real.startswith(src + os.sep):
            faults.append(f'{target} exports {folder}: its headers are reached as <area/X.h> '
                          f'from a root under the build tree')
            continue
        # Folders of other packages (a library's own headers) are not ours to check.
        if not real.startswith(roots + os.sep):
            continue
        # A root in the build tree: what it holds, a level or two down, is the area's folder.
        for base, dirs, files in os.walk(folder):
            for name in dirs + files:
                path = os.path.join(base, name)
                if not os.path.islink(path):
                    continue
                if os.path.realpath(path) != own:
                    faults.append(f'{target} exports {os.path.realpath(path)} beside its own '
                                  f'folder {own}')
            dirs[:] = [d for d in dirs if not os.path.islink(os.path.join(base, d))]
    return faults


def main(root, folders_file, include_root):
    src = os.path.realpath(os.path.join(root, 'src'))
    roots = os.path.realpath(include_root)
    faults = []
    with open(folders_file) as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            target, own, folders = line.split('|')
            folders = [d for d in folders.split(';') if d]
            faults += faults_of(src, roots, target, os.path.realpath(own), folders)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3]))
