#!/usr/bin/env python3
"""The structure drawing: the areas by floor and what each reaches, as Graphviz DOT.

Usage: structure-drawing.py <source root> <links file> --write <dot file>
       structure-drawing.py <source root> <links file> --check <dot file>

The areas, their floors and their links and includes are those the floors check reads
(check-floors.py beside this script), so the drawing and the check never disagree. --write
makes the drawing (an arrow that runs up a floor is drawn red, so a fault shows there too);
--check fails when the given file is not the drawing of the tree, or when an arrow runs up a
floor.
"""
import argparse
import difflib
import os
import runpy
import sys
import tempfile
import types

HERE = os.path.dirname(os.path.abspath(__file__))
UPDATE = 'scripts/update-structure-drawing'

# Pale fills, one per floor from the bottom, so neighbouring floors tell apart, and the
# darker tone of each for the arrows leaving it, so a long arrow is followed to its floor.
FILLS = ['#eeeeee', '#e3eef8', '#e6f4e4', '#fbefd9', '#f1e5f5', '#fde8e4']
INKS = ['#666666', '#2f5f96', '#2e7d32', '#a56a00', '#7b3f9a', '#8a5a44']


def load_floors(path=os.path.join(HERE, 'check-floors.py')):
    # Its globals, not run as a script.
    return types.SimpleNamespace(**runpy.run_path(path, run_name='check_floors'))


def edges_of(floors, root, links):
    """(area, reached area) -> how: 'link', or the first file whose include reaches it."""
    edges = {}
    for target, deps in links.items():
        for dep in deps:
            if dep != target:
                edges[(target, dep)] = 'link'
    for target, included in floors.read_includes(root).items():
        for dep, where in included.items():
            edges.setdefault((target, dep), where)
    return edges


def reach(successors, start):
    seen = set()
    todo = list(successors.get(start, ()))
    while todo:
        node = todo.pop()
        if node not in seen:
            seen.add(node)
            todo.extend(successors.get(node, ()))
    return seen


def drawn_edges(floors, edges):
    """The edges worth an arrow: those no longer road of edges implies, and every one that
    runs up a floor, implied or not."""
    # A road up a floor implies nothing away: a fault leaves the sound arrows as they were.
    successors = {}
    for a, b in edges:
        if not floors.runs_up(a, b):
            successors.setdefault(a, set()).add(b)
    reached = {node: reach(successors, node) for node in successors}
    # Areas on one cycle are weighed as one: every arrow between them stays, to show it, and
    # the roads out of the cycle leave from any of them.
    nodes = {n for edge in edges for n in edge}
    ring = {n: frozenset({n} | {m for m in reached.get(n, ()) if n in reached.get(m, ())})
            for n in nodes}
    kept = []
    for a, b in sorted(edges):
        others = {ring[c] for x in ring[a] for c in successors.get(x, ())} - {ring[a], ring[b]}
        implied = any(b in reached.get(next(iter(other)), ()) for other in others)
        if not implied or floors.runs_up(a, b):
            kept.append((a, b))
    return kept


def folder_label(floors, target):
    """The folder of src/ a library of its own inside another area's folder holds."""
    for (area, sub), layer in floors.LAYERS.items():
        if layer == target and layer != area:
            return f'src/{area}/{os.path.splitext(sub)[0]}'
    return None


def quote(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def dot_text(floors, root, links_file):
    links = floors.read_links(links_file)
    edges = edges_of(floors, root, links)
    kept = drawn_edges(floors, edges)
    nodes = sorted({n for edge in edges for n in edge} | set(links))
    up = [edge for edge in kept if floors.runs_up(*edge)]
    caption = ('The areas of src/ by floor, pages at the top; each reaches only its own floor '
               'and those below.\\lAn arrow A -> B: A links B or includes a header of B '
               '(dashed: an include alone), in the colour of the floor it leaves.\\lAn arrow '
               'that a road of other arrows already implies is left out. A red arrow runs up a '
               f'floor: the layout tests fail on it.\\lMade from the tree by {UPDATE}.\\l')
    out = ['// Made by ' + UPDATE + ' from the links and includes of the tree; do not edit.',
           'digraph structure {',
           '    graph [rankdir=TB, newrank=true, nodesep=0.18, ranksep=0.32, '
           'fontname="DejaVu Sans", fontsize=11, labelloc=b, labeljust=l,',
           f'           label="{caption}"];',
           '    node [shape=box, style="rounded,filled", fillcolor=white, '
           'fontname="DejaVu Sans", fontsize=10, height=0.3, margin="0.08,0.03"];',
           '    edge [color="#55606e", arrowsize=0.5, penwidth=0.8];']
    by_floor = {}
    for node in nodes:
        by_floor.setdefault(floors.FLOOR.get(node, -1), []).append(node)
    # Pages first: dot lays out the clusters in the order they come, and the floor markers
    # below keep each floor under the one above it.
    for n in sorted(by_floor, reverse=True):
        name = floors.FLOOR_NAMES[n] if n >= 0 else 'on no floor'
        fill = FILLS[n % len(FILLS)] if n >= 0 else '#ffcccc'
        out.append(f'    subgraph cluster_floor{n + 1} {{')
        out.append(f'        label={quote(name)}; style="rounded,filled"; fillcolor="{fill}"; '
                   'color="#9aa3ad"; fontsize=12; labeljust=l; labelloc=t;')
        for node in by_floor[n]:
            folder = folder_label(floors, node)
            label = f' [label="{node}\\n{folder}"]' if folder else ''
            out.append(f'        {quote(node)}{label};')
        out.append('    }')
    # An invisible marker between each two floors, below every area of the upper floor and
    # above every area of the lower: an area no one reaches stays on its own floor.
    placed = sorted(n for n in by_floor if n >= 0)
    for lower, upper in zip(placed, placed[1:]):
        marker = quote(f'floor{lower + 1}_top')
        out.append(f'    {marker} [shape=point, style=invis, width=0, height=0, label=""];')
        for node in by_floor[upper]:
            out.append(f'    {quote(node)} -> {marker} [style=invis, weight=0];')
        for node in by_floor[lower]:
            out.append(f'    {marker} -> {quote(node)} [style=invis, weight=0];')
    for a, b in kept:
        how = edges[(a, b)]
        attrs = []
        if a in floors.FLOOR and (a, b) not in up:
            attrs.append(f'color="{INKS[floors.FLOOR[a] % len(INKS)]}"')
        if how != 'link':
            attrs += ['style=dashed', f'tooltip={quote(how)}']
        if (a, b) in up:
            attrs += ['color=red', 'penwidth=2', 'constraint=false']
        line = f'    {quote(a)} -> {quote(b)}'
        out.append(line + (f' [{", ".join(attrs)}]' if attrs else '') + ';')
    out.append('}')
    return '\n'.join(out) + '\n', up, edges, by_floor.get(-1, [])


def faults_of(floors, up, edges, homeless):
    faults = [f'{node} is on no floor: place it in FLOORS of check-floors.py' for node in homeless]
    for a, b in up:
        how = edges[(a, b)]
        who = f'{a} ({floors.FLOOR_NAMES[floors.FLOOR[a]]})'
        what = 'links' if how == 'link' else 'includes a header of'
        faults.append(f'{who if how == "link" else how + " of " + who} {what} {b} '
                      f'({floors.FLOOR_NAMES[floors.FLOOR[b]]}), a floor above it: '
                      'a red arrow in the drawing')
    return faults


def write_whole(path, text):
    # A failed write leaves the drawing it was to replace as it was.
    folder = os.path.dirname(os.path.abspath(path))
    fd, scratch = tempfile.mkstemp(dir=folder, prefix='.structure-', suffix='.dot')
    try:
        with os.fdopen(fd, 'w') as f:
            f.write(text)
        os.chmod(scratch, 0o644)
        os.replace(scratch, path)
    except BaseException:
        os.unlink(scratch)
        raise


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('root')
    parser.add_argument('links')
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument('--write', metavar='DOT')
    mode.add_argument('--check', metavar='DOT')
    args = parser.parse_args(argv)
    floors = load_floors()
    text, up, edges, homeless = dot_text(floors, args.root, args.links)
    faults = faults_of(floors, up, edges, homeless)
    if args.write:
        write_whole(args.write, text)
        for fault in faults:
            print('warning: ' + fault)
        return 0
    try:
        with open(args.check) as f:
            kept = f.read()
    except FileNotFoundError:
        kept = None
    if kept is None:
        faults.append(f'{args.check} is missing: run {UPDATE}')
    elif kept != text:
        faults.append(f'{args.check} is not the drawing of the tree: run {UPDATE}')
        faults.extend(line.rstrip('\n') for line in difflib.unified_diff(
            kept.splitlines(True), text.splitlines(True), 'committed', 'from the tree'))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
