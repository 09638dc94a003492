#!/usr/bin/env python3
"""The floors check holds the board workflow below the work area that hosts it.

Usage: check-floors-board.py <check-floors.py>

Runs the check on small source trees of its own: the board folder reaching back into the
work area, by an include or by a link, must fail it; the work area reaching down into the
board folder must not.
"""
import contextlib
import io
import os
import runpy
import sys
import tempfile
import types


def load(path):
    # Its globals, not run as a script: main is called on the trees below.
    return types.SimpleNamespace(**runpy.run_path(path, run_name='check_floors'))


def run(floors, files, links):
    """The check's fault lines for a tree of these files and these links."""
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, 'src', rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as f:
                f.write(text)
        links_file = os.path.join(root, 'links.txt')
        with open(links_file, 'w') as f:
            for target, deps in links.items():
                f.write(f'fenrik_{target}: ' + ';'.join(f'Fenrik::{d}' for d in deps) + '\n')
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            floors.main(root, links_file)
        return out.getvalue().splitlines()


def board_lines(lines):
    return [line for line in lines if 'boardworkflow' in line]


def main(check):
    floors = load(check)
    down = {'workarea': ['boardworkflow'], 'boardworkflow': []}
    host = {'workarea/DesignAreaController.h': '#pragma once\n',
            'workarea/CutterPathDesignArea.cpp': '#include "board/PCBWorkflowController.h"\n',
            'workarea/board/PCBWorkflowController.h': '#pragma once\n'}
    faults = []

    clean = board_lines(run(floors, {**host, 'workarea/board/PCBWorkflowController.cpp':
                                     '#include "PCBWorkflowController.h"\n'}, down))
    if clean:
        faults.append('the work area reaching into the board folder fails: ' + '; '.join(clean))

    back = dict(host)
    back['workarea/board/PCBWorkflowController.cpp'] = '#include "../DesignAreaController.h"\n'
    included = board_lines(run(floors, back, down))
    if not any('(boardworkflow) includes a header of workarea' in line for line in included):
        faults.append('a board file including a work-area header passes')

    angled = dict(host)
    angled['workarea/board/internal/Parts.h'] = '#include <workarea/DesignAreaController.h>\n'
    included = board_lines(run(floors, angled, down))
    if not any('(boardworkflow) includes a header of workarea' in line for line in included):
        faults.append('a board header including <workarea/...> passes')

    both = {'workarea': ['boardworkflow'], 'boardworkflow': ['workarea']}
    cycle = board_lines(run(floors, back, both))
    if not any(line.startswith('link cycle:') for line in cycle):
        faults.append('the board workflow linking the work area back passes')

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
