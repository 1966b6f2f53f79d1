#!/usr/bin/env python3
"""Checks the layers of src/ against its includes.

Each folder under src/ is one library. A file may include the headers of its own folder and of
the folders whose libraries its library links directly; the links only go to the same or a lower
layer and never round in a circle. Widgets (QtWidgets) are only for ui/ folders and app/, X11,
xcb and xkbcommon only for platform/x11/. A folder that is not in the table below fails the
check: a new folder takes its layer deliberately.
"""

import argparse
import os
import re
import sys

# folder under src/ -> layer
LAYERS = {
    "core": 1,
    "platform": 2,
    "platform/gui": 2,
    "platform/memory": 2,
    "platform/x11": 2,
    "grid": 3,
    "macro/model": 3,
    "forms/model": 3,
    "browser/model": 3,
    "loadfile": 4,
    "forms": 4,
    "macro": 5,
    "browser": 5,
    "script": 5,
    "import": 5,
    "db": 5,
    "ui": 6,
    "grid/ui": 6,
    "loadfile/ui": 6,
    "forms/ui": 6,
    "macro/ui": 6,
    "browser/ui": 6,
    "script/ui": 6,
    "import/ui": 6,
    "db/ui": 6,
    "app": 7,
}
WIDGET_FOLDERS = {"ui", "app"}
X11_FOLDERS = {"platform/x11"}
SOURCE_SUFFIXES = (".h", ".cpp")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def may_use_widgets(folder):
    return folder in WIDGET_FOLDERS or folder.endswith("/ui")


def read_libraries(path):
    """folder -> (library, set of linked names)"""
    libraries = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            folder, name = parts[0], parts[1]
            links = set(parts[2].split(",")) if len(parts) > 2 else set()
            libraries[folder] = (name, links)
    return libraries


def source_folders(src):
    folders = {}
    for root, _, files in os.walk(src):
        sources = sorted(f for f in files if f.endswith(SOURCE_SUFFIXES))
        if sources:
            folders[os.path.relpath(root, src).replace(os.sep, "/")] = sources
    return folders


def find_cycle(graph):
    """A list of folders that link round in a circle, or None."""
    state = {}

    def visit(node, path):
        state[node] = "open"
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return path + [node, nxt]
            if nxt not in state:
                cycle = visit(nxt, path + [node])
                if cycle:
                    return cycle
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node, [])
            if cycle:
                return cycle
    return None


def check(src, libraries, widget_headers):
    problems = []
    folders = source_folders(src)
    by_name = {name: folder for folder, (name, _) in libraries.items()}

    for folder in sorted(folders):
        if folder not in LAYERS:
            problems.append(f"src/{folder}: a folder that is not in the layering table")
        elif folder not in libraries:
            problems.append(f"src/{folder}: not a library of its own (quorvane_library)")

    # What each folder links, as folders; and the links that go up a layer.
    links = {}
    for folder, (name, linked) in sorted(libraries.items()):
        links[folder] = {by_name[n] for n in linked if n in by_name}
        for other in sorted(links[folder]):
            if folder in LAYERS and other in LAYERS and LAYERS[other] > LAYERS[folder]:
                problems.append(f"{name} (src/{folder}, layer {LAYERS[folder]}) links "
                                f"{libraries[other][0]} of the higher layer {LAYERS[other]}")
    cycle = find_cycle(links)
    if cycle:
        problems.append("libraries link in a circle: " + " -> ".join(cycle))

    for folder, files in sorted(folders.items()):
        allowed = {folder} | links.get(folder, set())
        for file in files:
            path = f"{folder}/{file}" if folder != "." else file
            with open(os.path.join(src, path), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    quote, header = m.groups()
                    closing = '"' if quote == '"' else ">"
                    where = f"src/{path}:{number}: #include {quote}{header}{closing}"
                    if quote == '"':
                        target = os.path.dirname(header)
                        if target not in folders and not os.path.exists(os.path.join(src, header)):
                            problems.append(f"{where}: no such header under src/")
                        elif target not in allowed:
                            problems.append(f"{where}: src/{target} is not linked by "
                                            f"{libraries.get(folder, ('(no library)',))[0]}")
                        continue
                    top = header.split("/")[0]
                    if (top in ("X11", "xcb", "xkbcommon") or header.startswith("xcb")) and \
                            folder not in X11_FOLDERS:
                        problems.append(f"{where}: X11, xcb and xkbcommon belong in "
                                        "src/platform/x11")
                    is_widget = (top == "QtWidgets" or
                                 (len(header.split("/")) == 1 and header in widget_headers))
                    if is_widget and not may_use_widgets(folder):
                        problems.append(f"{where}: a widget header outside the ui/ folders and "
                                        "app/")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--src", required=True)
    parser.add_argument("--libraries", required=True,
                        help="lines 'folder library link,link,...' written by the build")
    parser.add_argument("--qt-widgets", required=True, help="Qt's QtWidgets include folder")
    args = parser.parse_args()

    widget_headers = set(os.listdir(args.qt_widgets))
    if "QWidget" not in widget_headers:
        print(f"{args.qt_widgets} holds no QtWidgets headers", file=sys.stderr)
        return 2
    problems = check(args.src, read_libraries(args.libraries), widget_headers)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} layering problem(s)")
        return 1
    print("the includes follow the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
