#!/usr/bin/env python3
"""The layer check of the build.

Fails when
  - a file includes a header of a library that its target neither is nor links (directly or
    through the libraries it links),
  - a file outside the data layer includes sqlite3.h, or
  - a file outside the window library and the few programs built straight on Qt includes a Qt
    header (every library above the window library reaches Qt through the libraries it links,
    so only the header's name tells).

The owner of a header is the target that compiles the source of the same name beside it
(foo.h -> foo.cpp); failing that, the libraries with sources in the header's folder; failing
that, any target with sources there (the test programs own their folder's fixtures). Headers in a
folder no target compiles from are not checked for links.

A header of a folder that no library compiles from (a test helper) counts as part of each file
that includes it: its includes are checked against that file's target.

sqlite3.h may be included only in the folders of SQLITE_ALLOWED and in test folders (a path
part named "tests" or "testsupport"); a Qt header (<QWidget>, <QtCore/...>) only in the trees of
QT_ALLOWED_TREES, the folders of QT_ALLOWED_FOLDERS (not their subfolders) and test folders.

Known problems waiting for their fix are listed in the pending file, one '<file> <header>' a
line; an entry whose problem is gone is reported too, so the list only shrinks.
"""
import argparse
import os
import re
import sys

SQLITE_ALLOWED = (
    "platform/data/",   # the data layer itself
    "platform/win/",    # the registry store, a sibling platform layer on its own SQLite files
    "data/tools/",      # the tool that builds the shipped databases
    "bench/",           # the benchmark data generator and benchmarks
)
# The window library, and the programs built straight on Qt with what belongs to them alone.
QT_ALLOWED_TREES = (
    "platform/forms/",  # the window library itself
    "data/manual/",     # the manual's PDF
    "writer/",          # rur.writer, the report layout on QTextDocument
    "bench/",           # the benchmarks of the window library's first paint
)
QT_ALLOWED_FOLDERS = (
    "printforms",       # rur.form's windows and printing; not the main program's parts below it
)
QT_HEADER = re.compile(r"^Q[A-Za-z]*(/|$)|^Qt[A-Za-z]*/")
TEST_FOLDERS = {"tests", "testsupport"}
HEADER_SUFFIXES = (".h", ".hpp")
SOURCE_SUFFIXES = (".cpp", ".cc", ".c", ".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
GENEX = re.compile(r"^\$<(?:LINK_ONLY|BUILD_INTERFACE):(.*)>$")


class Target:
    def __init__(self, name, kind, source_dir, sources, links):
        self.name = name
        self.kind = kind
        self.source_dir = source_dir
        self.sources = sources
        self.links = links

    @property
    def is_library(self):
        return self.kind != "EXECUTABLE"


def split_list(text):
    return [item for item in text.split(";") if item and item != "NOTFOUND" and not item.endswith("-NOTFOUND")]


def read_targets(path, root):
    targets = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            fields = line.split("\t")
            if len(fields) != 5:
                sys.exit(f"{path}: malformed line: {line!r}")
            name, kind, source_dir, sources, links = fields
            source_dir = os.path.realpath(os.path.join(root, source_dir))
            files = set()
            for src in split_list(sources):
                if src.startswith("$<"):
                    continue
                full = os.path.realpath(os.path.join(source_dir, src))
                if full.startswith(root + os.sep) and os.path.isfile(full):
                    files.add(os.path.relpath(full, root))
            link_names = []
            for item in split_list(links):
                m = GENEX.match(item)
                link_names.append(m.group(1) if m else item)
            targets[name] = Target(name, kind, source_dir, files, link_names)
    return targets


def link_closure(targets):
    closure = {}
    for name in targets:
        seen = {name}
        todo = [name]
        while todo:
            for dep in targets[todo.pop()].links:
                if dep in targets and dep not in seen:
                    seen.add(dep)
                    todo.append(dep)
        closure[name] = seen
    return closure


def header_owners(root, targets):
    """Maps each header of the tree to the targets that own it."""
    by_stem = {}
    by_folder = {}
    for t in targets.values():
        for src in t.sources:
            folder, base = os.path.split(src)
            by_stem.setdefault((folder, os.path.splitext(base)[0]), set()).add(t.name)
            by_folder.setdefault(folder, set()).add(t.name)
    owners = {}
    for header in tree_files(root, HEADER_SUFFIXES):
        folder, base = os.path.split(header)
        found = by_stem.get((folder, os.path.splitext(base)[0]), set())
        if not found:
            in_folder = by_folder.get(folder, set())
            found = {n for n in in_folder if targets[n].is_library} or in_folder
        owners[header] = found
    return owners


def tree_files(root, suffixes):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not d.startswith("build"))
        for name in sorted(files):
            if name.endswith(suffixes):
                yield os.path.relpath(os.path.join(folder, name), root)


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2)


def resolve(root, path, name):
    for base in (os.path.dirname(path), ""):
        candidate = os.path.normpath(os.path.join(base, name))
        if not candidate.startswith("..") and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def sqlite_allowed(path):
    parts = path.split(os.sep)
    return path.startswith(SQLITE_ALLOWED) or any(p in TEST_FOLDERS for p in parts[:-1])


def qt_allowed(path):
    parts = path.split(os.sep)
    return (path.startswith(QT_ALLOWED_TREES) or os.path.dirname(path) in QT_ALLOWED_FOLDERS
            or any(p in TEST_FOLDERS for p in parts[:-1]))


def is_qt_header(name):
    return QT_HEADER.match(name) is not None


def read_pending(path):
    """Known problems still to be removed: lines '<file> <included header>'."""
    if not path:
        return set()
    with open(path, encoding="utf-8") as f:
        return {tuple(line.split()) for line in f if line.strip() and not line.startswith("#")}


def check(root, targets, pending):
    closure = link_closure(targets)
    owners = header_owners(root, targets)
    compiled_by = {}
    for t in targets.values():
        for src in t.sources:
            compiled_by.setdefault(src, set()).add(t.name)

    def is_library_header(header):
        return any(targets[o].is_library for o in owners.get(header, ()))

    problems = set()
    found = set()

    def report(path, number, included, text):
        found.add((path, included))
        if (path, included) not in pending:
            problems.add(f"{path}:{number}: {text}")

    def walk(path, groups, visited):
        for number, kind, name in includes(root, path):
            if os.path.basename(name) == "sqlite3.h":
                if not sqlite_allowed(path):
                    report(path, number, "sqlite3.h", "includes sqlite3.h above the data layer")
                continue
            if kind != '"':
                if is_qt_header(name) and not qt_allowed(path):
                    report(path, number, name, f"includes the Qt header {name} outside the window library")
                continue
            header = resolve(root, path, name)
            if header is None:
                continue
            if not is_library_header(header):
                # A test helper belongs to whichever test includes it.
                if header not in visited:
                    visited.add(header)
                    walk(header, groups, visited)
                continue
            for group in groups:
                if not any(owner in closure[user] for user in group for owner in owners[header]):
                    report(path, number, header,
                           f"includes {header} of {'/'.join(sorted(owners[header]))}, "
                           f"which {'/'.join(sorted(group))} does not link")

    for path in tree_files(root, SOURCE_SUFFIXES):
        # A compiled source must reach the header from every target compiling it; a library
        # header from one of its owners.
        if path in compiled_by:
            walk(path, [{name} for name in sorted(compiled_by[path])], {path})
        elif is_library_header(path):
            walk(path, [{o for o in owners[path] if targets[o].is_library}], {path})
        else:
            # Test helpers are checked through the tests that include them; sqlite3.h and Qt
            # headers anyway.
            for number, kind, name in includes(root, path):
                if os.path.basename(name) == "sqlite3.h" and not sqlite_allowed(path):
                    report(path, number, "sqlite3.h", "includes sqlite3.h above the data layer")
                elif kind != '"' and is_qt_header(name) and not qt_allowed(path):
                    report(path, number, name, f"includes the Qt header {name} outside the window library")
    for path, included in sorted(pending - found):
        problems.add(f"{path}: no longer includes {included}; remove the line from the pending list")
    return sorted(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--targets", required=True, help="the target list written by CMake")
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--pending", help="known problems still to be removed")
    parser.add_argument("--expect", help="compare the problems found with this file instead")
    args = parser.parse_args()

    root = os.path.realpath(args.source_dir)
    problems = check(root, read_targets(args.targets, root), read_pending(args.pending))
    for problem in problems:
        print(problem)
    if args.expect:
        with open(args.expect, encoding="utf-8") as f:
            expected = [line.rstrip("\n") for line in f if line.strip()]
        if sorted(problems) != sorted(expected):
            print("expected instead:", *expected, sep="\n  ")
            return 1
        return 0
    if problems:
        print(f"{len(problems)} layer problem(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
