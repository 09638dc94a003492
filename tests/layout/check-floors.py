#!/usr/bin/env python3
"""Areas sit on floors and reach only down.

Usage: check-floors.py <source root> <links file>

The links file has one line per library target, "target: dep;dep;...", the
target's direct link libraries as CMake knows them. Three things are checked:
every link and every #include of another area's header goes to a target on
the same floor or below, and the links form no cycle (within a floor either).
Nor do the source folders: a folder whose files include another folder's headers reaches
that folder, and no chain of such reaches may come back to where it started, even where
the libraries inside the folders form no cycle. Only the subfolders in FOLDER_LAYERS count
as folders of their own there, and each of them must be a library of its own that would close
a folder cycle if weighed with its area.
A target missing from FLOORS fails too, so a new area is placed on purpose.
Quoted includes count as well where they reach another area's folder ("render/...",
"../render/..."), and so do .inl files.

The four-axis area keeps apart what its road does not take: its research library
(src/fouraxis/research), which only tests and benchmarks link, is linked and included by no
library of the program but itself; its workbench folder (src/fouraxis/workbench), which only
the developer workbench takes, is included only from there and from itself.

Operations generate on one road: the controller's operation job, whose toolpath store the
export writes from. No inline assemble...Job run comes back beside it, the 3D view keeps no
builder of its own, and the export takes no toolpath from the scene's previews.
"""
import os
import re
import sys

# Bottom first. Values and utilities at the bottom; the document and the CAM and
# machine services that compute without a screen; the operations' generators as jobs;
# the GL render core; the
# preview builders and the 3D view; the pages and widgets on top.
FLOORS = [
    ['logging', 'platform', 'archive', 'geometry', 'lzpack', 'usblink', 'gpucheck', 'i18n',
     'compute', 'stocksim_ipc', 'toolrec_envelope', 'stockfinder'],
    ['project', 'gcode_text', 'gcode_reader', 'toolpath', 'gcode', 'import', 'machine', 'pcb', 'library',
     'updates', 'account', 'sync', 'bridge', 'simulation', 'stocksim', 'tridexel', 'shadehost',
     'toolrec', 'rft', 'bluetooth'],
    ['cam', 'fouraxis', 'fouraxis_research'],
    ['render'],
    ['preview', 'renderview', 'diagnostics', 'slicer', 'workbench'],
    ['widgets', 'libraryui', 'sections', 'selection', 'editing', 'operations', 'boardworkflow',
     'workarea', 'control', 'app', 'monitor', 'maintenance', 'schemeui', 'toolrecui',
     'recognition', 'camera', 'jobui', 'rft_ui'],
]
FLOOR = {target: n for n, targets in enumerate(FLOORS) for target in targets}
FLOOR_NAMES = ['bottom', 'document and services', 'CAM jobs', 'render', 'preview and view', 'pages']

# Layers of an area that are targets of their own: (area, subfolder or header) -> target.
LAYERS = {('render', 'view'): 'renderview', ('gcode', 'text'): 'gcode_text',
          ('gcode', 'reader'): 'gcode_reader', ('gcode', 'header'): 'gcode_reader',
          ('gcode', 'internal'): 'gcode_reader', ('gcode', 'header/GcodeHeaderWriter.h'): 'gcode',
          ('gcode', 'header/GcodeHeaderWriter.cpp'): 'gcode',
          ('stocksim', 'worker_ipc'): 'stocksim_ipc', ('diagnostics', 'workbench'): 'workbench',
          ('fouraxis', 'research'): 'fouraxis_research',
          ('workarea', 'board'): 'boardworkflow',
          ('rft', 'RftDebugDialog.h'): 'rft_ui', ('rft', 'RftDebugDialog.cpp'): 'rft_ui'}

# Subfolders weighed apart from their area's folder in the folder cycle check. Each is a
# library of its own (in LAYERS) on the far side of another area from the rest of its folder,
# so weighed with its area it would close a cycle the libraries do not have:
# - gcode/text, the text writer: toolpath writes through it, and the rest of gcode (the
#   export) reads toolpath;
# - render/view, the 3D view two floors above the render core: it draws the slicer's
#   sections, which are built on the render core;
# - diagnostics/workbench, the developer workbench: it drives the 3D view, which draws the
#   Dear ImGui bridge the rest of diagnostics holds.
# The check fails for an entry that is no library of its own or that closes no cycle once
# weighed with its area, so the table lists only the subfolders that need it.
FOLDER_LAYERS = {('gcode', 'text'), ('render', 'view'), ('diagnostics', 'workbench')}

# Deliverable shared libraries linked by their own name: the whole of their area.
DELIVERABLES = {'stockfinder'}

INCLUDE = re.compile(r'^\s*#\s*include\s*<([a-z0-9_]+)/([^>]+)>')
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = ('.h', '.hpp', '.cpp', '.inl')


def quoted_area(src, folder, name, areas):
    """(area, rest) of a quoted include that reaches into an area folder, else None.

    A quoted name is looked up beside the including file first, then from src/."""
    for base in (folder, src):
        path = os.path.normpath(os.path.join(base, name))
        rel = os.path.relpath(path, src)
        if rel.startswith('..'):
            continue
        parts = rel.split(os.sep)
        if len(parts) >= 2 and parts[0] in areas and os.path.exists(path):
            return parts[0], '/'.join(parts[1:])
    return None


def folder_of(area, rest, layers=None):
    layers = FOLDER_LAYERS if layers is None else layers
    parts = rest.split('/')
    if len(parts) > 1 and (area, parts[0]) in layers:
        return area + '/' + parts[0]
    return area


def target_of(area, rest):
    first = rest.split('/', 1)[0]
    return LAYERS.get((area, rest), LAYERS.get((area, first), area))


def runs_up(target, dep):
    """Whether target reaching dep runs up a floor; areas on no floor are judged apart."""
    return target in FLOOR and dep in FLOOR and FLOOR[dep] > FLOOR[target]


def read_links(path):
    links = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            target, _, deps = line.partition(':')
            names = []
            for dep in deps.strip().split(';'):
                dep = dep.strip()
                m = re.fullmatch(r'(?:Fenrik::|fenrik_)([a-z0-9_]+)', dep)
                if m:
                    names.append(m.group(1))
                elif dep in DELIVERABLES:
                    names.append(dep)
            links[re.sub(r'^fenrik_', '', target)] = sorted(set(names))
    return links


def read_includes(root):
    """target -> {included target: first file that includes it}"""
    found = {}
    for own, other, where in include_lines(root):
        if other != own:
            found.setdefault(own, {}).setdefault(other, where)
    return found


def read_folder_includes(root, layers=None, lines=None):
    """folder -> {included folder: first file that includes it}; `lines` from area_includes"""
    found = {}
    # Inside one area the link checks judge its libraries; folders are weighed between areas.
    for area, rel, into_area, included, where in lines or area_includes(root):
        if into_area != area:
            found.setdefault(folder_of(area, rel, layers), {}).setdefault(
                folder_of(into_area, included, layers), where)
    return found


def folder_cycles(folders):
    return cycles({area: sorted(into) for area, into in folders.items()})


def folder_layer_faults(root):
    """The FOLDER_LAYERS entries that are no library of their own, or that close no folder
    cycle when weighed with their area."""
    lines = list(area_includes(root))
    faults = []
    for area, sub in sorted(FOLDER_LAYERS):
        if LAYERS.get((area, sub), area) == area:
            faults.append(f'FOLDER_LAYERS weighs src/{area}/{sub} apart, but it is no library '
                          f'of its own: place it in LAYERS or weigh it with {area}')
            continue
        together = folder_cycles(read_folder_includes(root, FOLDER_LAYERS - {(area, sub)}, lines))
        if not any(area in cycle for cycle in together):
            faults.append(f'FOLDER_LAYERS weighs src/{area}/{sub} apart, but weighed with {area} '
                          f'it closes no folder cycle: drop it from the table')
    return faults


def include_lines(root, folders=False):
    """(own, included, file) per include of another area's header: targets, or folders."""
    unit = folder_of if folders else target_of
    for area, rel, into_area, included, where in area_includes(root):
        yield unit(area, rel), unit(into_area, included), where


def area_includes(root):
    """(area, file within it, included area, header within that, file) per include of
    another area's header."""
    src = os.path.join(root, 'src')
    areas = {d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d))}
    for area in sorted(areas):
        for folder, _, files in sorted(os.walk(os.path.join(src, area))):
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, os.path.join(src, area))
                with open(path, errors='replace') as f:
                    for line in f:
                        m = INCLUDE.match(line)
                        if m and m.group(1) in areas:
                            into, included = m.group(1), m.group(2)
                        else:
                            q = QUOTED.match(line)
                            found_area = q and quoted_area(src, folder, q.group(1), areas)
                            if not found_area:
                                continue
                            into, included = found_area
                        yield area, rel, into, included, os.path.relpath(path, root)


# (file, pattern, what it means): none of them may match.
ONE_ROAD = [
    ('src/workarea/DesignAreaController.h', r'\bassemble\w*Job\b',
     'an inline assemble...Job run beside the operation job'),
    ('src/workarea/OperationJobs.h', r'\bassemble\w*Job\b',
     'an inline assemble...Job run beside the operation job'),
    ('src/render/view/Application.h', r'\w*Builder\b|\bpreview::',
     'a builder the 3D view keeps'),
    ('src/workarea/ProgramExport.cpp',
     r'\bfindMesh(es)?Recursive\b|\btraverse\(|\bGCodeGeometry\b|\bPlaneGeometry\b|'
     r'\bsourceToolpath\b|\bstoreToolpathsFromPreviews\b',
     'the export taking toolpaths from the scene instead of the store'),
]


def one_road(root):
    faults = []
    for rel, pattern, what in ONE_ROAD:
        path = os.path.join(root, rel)
        if not os.path.exists(path):
            faults.append(f'{rel} is missing: the one-road check looks there')
            continue
        with open(path, errors='replace') as f:
            for number, line in enumerate(f, 1):
                m = re.search(pattern, line.split('//', 1)[0])
                if m:
                    faults.append(f'{rel}:{number}: {what} ({m.group(0)})')
    return faults


# (folder, the only folders of src/ whose files may include its headers, what it holds).
SIDE_FOLDERS = [
    ('fouraxis/research', ('fouraxis/research',),
     'the four-axis research library, which only tests and benchmarks take'),
    ('fouraxis/workbench', ('fouraxis/workbench', 'diagnostics/workbench'),
     'the four-axis work only the developer workbench takes'),
]
SIDE_LIBRARIES = {'fouraxis_research'}


def side_roads(root, links):
    faults = []
    for target, deps in sorted(links.items()):
        for dep in deps:
            if dep in SIDE_LIBRARIES and target != dep:
                faults.append(f'{target} links {dep}: only tests and benchmarks link it')
    src = os.path.join(root, 'src')
    for folder, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src)
            with open(path, errors='replace') as f:
                for number, line in enumerate(f, 1):
                    m = re.match(r'\s*#\s*include\s*<([^>]+)>', line)
                    q = QUOTED.match(line)
                    reached = []
                    if m:
                        reached.append(os.path.normpath(m.group(1)))
                    elif q:
                        for base in (folder, src):
                            target = os.path.normpath(os.path.join(base, q.group(1)))
                            if os.path.exists(target):
                                reached.append(os.path.relpath(target, src))
                                break
                    for into in reached:
                        for side, allowed, what in SIDE_FOLDERS:
                            if into.startswith(side + '/') and \
                                    not any(rel.startswith(a + '/') for a in allowed):
                                faults.append(f'src/{rel}:{number} includes {into}, {what}')
    return faults


def cycles(links):
    state = {}
    stack = []
    found = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for dep in links.get(node, []):
            if state.get(dep) == 1:
                found.append(stack[stack.index(dep):] + [dep])
            elif dep not in state:
                visit(dep)
        stack.pop()
        state[node] = 2

    for node in sorted(links):
        if node not in state:
            visit(node)
    return found


def main(root, links_file):
    links = read_links(links_file)
    faults = []
    for target in sorted(links):
        if target not in FLOOR:
            faults.append(f'{target} is on no floor: place it in FLOORS')
    for target, deps in sorted(links.items()):
        for dep in deps:
            if runs_up(target, dep):
                faults.append(f'{target} ({FLOOR_NAMES[FLOOR[target]]}) links {dep} '
                              f'({FLOOR_NAMES[FLOOR[dep]]}), a floor above it')
    for target, included in sorted(read_includes(root).items()):
        for dep, where in sorted(included.items()):
            if runs_up(target, dep):
                faults.append(f'{where} ({target}) includes a header of {dep}, a floor above it')
            elif not reaches(links, target, dep):
                faults.append(f'{where} ({target}) includes a header of {dep} but does not '
                              f'link it')
    for cycle in cycles(links):
        faults.append('link cycle: ' + ' -> '.join(cycle))
    folders = read_folder_includes(root)
    for cycle in folder_cycles(folders):
        steps = [f'{a} -> {b} ({folders[a][b]})' for a, b in zip(cycle, cycle[1:])]
        faults.append('folder cycle: ' + ', '.join(steps))
    faults.extend(folder_layer_faults(root))
    if 'preview' in links.get('renderview', []):
        faults.append('renderview links preview: the 3D view drives no builder')
    faults.extend(one_road(root))
    faults.extend(side_roads(root, links))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def reaches(links, start, goal):
    seen = set()
    todo = [start]
    while todo:
        node = todo.pop()
        if node == goal:
            return True
        if node in seen:
            continue
        seen.add(node)
        todo.extend(links.get(node, []))
    return False


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
