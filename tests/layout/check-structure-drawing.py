#!/usr/bin/env python3
"""The structure drawing's check fails where it should, and the drawing shows what it must.

Usage: check-structure-drawing.py <structure-drawing.py>

Runs the drawing on small source trees of its own: a committed drawing that is not the tree's
fails, and so does an arrow up a floor, by an include or a link, even in a drawing just made;
such an arrow is drawn red even where other arrows imply it, while a downward arrow implied
by others is left out.
"""
import contextlib
import io
import os
import re
import runpy
import sys
import tempfile
import types

EDGE = re.compile(r'^\s*"([^"]+)" -> "([^"]+)"(?: \[(.*)\])?;$')


def load(path):
    return types.SimpleNamespace(**runpy.run_path(path, run_name='structure_drawing'))


class Tree:
    """A scratch source tree with a links file, as the build writes it."""

    def __init__(self, root, files, links):
        self.root = root
        for rel, text in files.items():
            path = os.path.join(root, 'src', rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as f:
                f.write(text)
        self.links = os.path.join(root, 'links.txt')
        with open(self.links, 'w') as f:
            for target, deps in links.items():
                f.write(f'fenrik_{target}: Qt5::Core;' +
                        ';'.join(f'Fenrik::{d}' for d in deps) + '\n')
        self.dot = os.path.join(root, 'docs', 'structure.dot')
        os.makedirs(os.path.dirname(self.dot), exist_ok=True)

    def run(self, drawing, mode):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = drawing.main([self.root, self.links, mode, self.dot])
        return status, out.getvalue().splitlines()

    def edges(self):
        """(from, to) -> attributes of every visible arrow of the drawing."""
        found = {}
        with open(self.dot) as f:
            for line in f:
                m = EDGE.match(line)
                if m and 'invis' not in (m.group(3) or ''):
                    found[(m.group(1), m.group(2))] = m.group(3) or ''
        return found


# A sound tree: pages over the view over render over the CAM jobs over the bottom.
SOUND_LINKS = {'app': ['preview', 'render', 'widgets'], 'widgets': ['platform'],
               'preview': ['render', 'cam'], 'render': ['geometry'], 'cam': ['geometry'],
               'geometry': ['platform'], 'platform': []}
SOUND_FILES = {'app/Main.cpp': '#include <preview/Builder.h>\n#include <render/Scene.h>\n',
               'preview/Builder.h': '#pragma once\n#include <render/Scene.h>\n',
               'render/Scene.h': '#pragma once\n#include <geometry/Box.h>\n',
               'cam/Pocket.cpp': '#include <geometry/Box.h>\n',
               'geometry/Box.h': '#pragma once\n', 'widgets/Kit.h': '#pragma once\n',
               'platform/Job.h': '#pragma once\n'}


def main(script):
    drawing = load(script)
    faults = []

    def expect(condition, what):
        if not condition:
            faults.append(what)

    with tempfile.TemporaryDirectory() as root:
        tree = Tree(root, SOUND_FILES, SOUND_LINKS)
        status, lines = tree.run(drawing, '--write')
        expect(status == 0 and not lines, f'writing the sound drawing: {status} {lines}')
        status, lines = tree.run(drawing, '--check')
        expect(status == 0 and not lines, f'the sound tree fails its own drawing: {lines}')
        edges = tree.edges()
        expect(('app', 'preview') in edges and ('preview', 'render') in edges,
               f'the sound arrows are not drawn: {sorted(edges)}')
        expect(('app', 'render') not in edges,
               'app -> render is drawn though app -> preview -> render implies it')
        expect(not any('color=red' in attrs for attrs in edges.values()),
               'the sound tree has a red arrow')
        sound = set(edges)

        # The committed drawing edited by hand, or lagging behind a new link.
        with open(tree.dot) as f:
            made = f.read()
        taken_out = ''.join(line for line in made.splitlines(True)
                            if not line.startswith('    "app" -> "preview"'))
        put_in = made.replace('}\n', '    "cam" -> "platform";\n}\n')
        for what, text in [('an arrow taken out', taken_out), ('an arrow put in', put_in)]:
            expect(text != made, f'the edit "{what}" changes nothing: the test is stale')
            with open(tree.dot, 'w') as f:
                f.write(text)
            status, lines = tree.run(drawing, '--check')
            expect(status == 1 and any('run scripts/update-structure-drawing' in line
                                       for line in lines),
                   f'a drawing with {what} passes: {lines}')
        os.remove(tree.dot)
        status, lines = tree.run(drawing, '--check')
        expect(status == 1 and any('missing' in line for line in lines),
               f'a missing drawing passes: {lines}')

    # Arrows up a floor: each fails the check though the drawing is the tree's, and is red.
    cases = [
        ('an include', {**SOUND_FILES, 'cam/Pocket.cpp': '#include <render/Scene.h>\n'},
         SOUND_LINKS, ('cam', 'render'),
         'src/cam/Pocket.cpp of cam (CAM jobs) includes a header of render (render)'),
        ('a quoted include',
         {**SOUND_FILES, 'geometry/Box.cpp': '#include "../preview/Builder.h"\n'},
         SOUND_LINKS, ('geometry', 'preview'),
         'src/geometry/Box.cpp of geometry (bottom) includes a header of preview'),
        ('a link', SOUND_FILES, {**SOUND_LINKS, 'cam': ['geometry', 'preview']},
         ('cam', 'preview'), 'cam (CAM jobs) links preview (preview and view)'),
        # cam -> render is implied by cam -> preview -> render, yet it must show.
        ('an implied link', SOUND_FILES,
         {**SOUND_LINKS, 'cam': ['geometry', 'preview', 'render']},
         ('cam', 'render'), 'cam (CAM jobs) links render (render)'),
    ]
    for what, files, links, edge, message in cases:
        with tempfile.TemporaryDirectory() as root:
            tree = Tree(root, files, links)
            tree.run(drawing, '--write')
            status, lines = tree.run(drawing, '--check')
            expect(status == 1 and any(message in line for line in lines),
                   f'{what} up a floor passes: {lines}')
            attrs = tree.edges().get(edge)
            expect(attrs is not None and 'color=red' in attrs,
                   f'{what} up a floor is not drawn red: {attrs}')
            # Nor does the fault imply sound arrows away (preview -> render by preview -> cam).
            lost = sound - set(tree.edges())
            expect(not lost, f'{what} up a floor takes sound arrows out: {sorted(lost)}')

    # An area the floors do not know fails too, and is drawn apart.
    with tempfile.TemporaryDirectory() as root:
        tree = Tree(root, SOUND_FILES, {**SOUND_LINKS, 'gizmo': ['render']})
        tree.run(drawing, '--write')
        status, lines = tree.run(drawing, '--check')
        expect(status == 1 and any('gizmo is on no floor' in line for line in lines),
               f'an area on no floor passes: {lines}')
        with open(tree.dot) as f:
            expect('on no floor' in f.read(), 'an area on no floor is not drawn apart')

    # Areas on a cycle keep their arrows, and so do the arrows into it: neither implies the
    # other away.
    with tempfile.TemporaryDirectory() as root:
        tree = Tree(root, SOUND_FILES, {**SOUND_LINKS, 'project': ['library', 'pcb'],
                                            'library': ['pcb'], 'pcb': ['library']})
        tree.run(drawing, '--write')
        edges = tree.edges()
        expect({('library', 'pcb'), ('pcb', 'library')} <= set(edges) and
               (('project', 'library') in edges or ('project', 'pcb') in edges),
               f'a cycle is drawn without its arrows: {sorted(edges)}')

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
