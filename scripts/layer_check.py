#!/usr/bin/env python3
"""Fails when a file includes a layer it may not use.

The layers of src/, in the order each may use those before it: core, dsp, platform, unit, app, ui,
plugin, tools. Inside ui the view families keep their own order, lowest first: support, kit,
display, keyboard, frontpanel, partface, pattern, overlays, manual, shell. core to app include no
JUCE header.

A test is held to the layer (or view family) of its folder: tests/<layer>/..., tests/ui/<family>/...;
tests that span the families live at the root of tests/ui and may use all of them, and the fuzzers,
the precompiled headers and the benchmarks may use every layer. A header of tests/ or bench/ counts
against every file that includes it, however deep, so a helper at the root of tests/ui cannot carry
a family's test above its family.

Every form of include is resolved as the compiler would: quoted paths against the including file's
folder first ("../shell/X.h", "X.h"), then the include folders the build gives (the test's folder,
its layer's test folder, tests/, src/); angle brackets against the include folders only.

Usage: layer_check.py [ROOT]   (ROOT defaults to the checkout holding this script)
"""
import os
import re
import sys

LAYERS = ["core", "dsp", "platform", "unit", "app", "ui", "plugin", "tools"]
FAMILIES = ["support", "kit", "display", "keyboard", "frontpanel", "partface", "pattern", "overlays",
            "manual", "shell"]
WITHOUT_JUCE = {"core", "dsp", "platform", "unit", "app"}
# Folders of tests/ that are no layer's own and may use every layer (a header there still counts
# against whatever includes it).
TEST_FOLDERS_OF_ALL = {"fuzz", "pch", "support"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

ANYTHING = (len(LAYERS) + 1, 0)


def rank_of_src(parts):
    """(layer, family) rank of a path under src/, or None for a file in no layer or family."""
    if len(parts) < 2 or parts[0] not in LAYERS:
        return None
    layer = LAYERS.index(parts[0]) + 1
    if parts[0] != "ui":
        return (layer, 0)
    if len(parts) < 3 or parts[1] not in FAMILIES:
        return None
    return (layer, FAMILIES.index(parts[1]) + 1)


def owner_rank(rel):
    """What a file of the tree may use: the rank of its folder's layer or family."""
    parts = rel.split("/")
    if parts[0] == "src":
        return rank_of_src(parts[1:])
    if parts[0] == "bench":
        return ANYTHING
    if parts[0] == "tests":
        rest = parts[1:]
        if len(rest) < 2 or rest[0] in TEST_FOLDERS_OF_ALL:
            return ANYTHING
        if rest[0] not in LAYERS:
            return None
        layer = LAYERS.index(rest[0]) + 1
        if rest[0] == "ui":
            if len(rest) == 2:  # spans the families
                return (layer, len(FAMILIES))
            if rest[1] not in FAMILIES:
                return None
            return (layer, FAMILIES.index(rest[1]) + 1)
        return (layer, 0)
    return None


def name_of(rank):
    layer, family = rank
    if rank == ANYTHING:
        return "any layer"
    name = LAYERS[layer - 1]
    if name == "ui" and 0 < family <= len(FAMILIES):
        return "ui/" + FAMILIES[family - 1]
    return name


def may_use(owner, target):
    """Whether a file of rank `owner` may include one of rank `target`."""
    if owner == ANYTHING or target[0] < owner[0]:
        return True
    if target[0] > owner[0]:
        return False
    return target[1] <= owner[1] or owner[1] == 0 and target[1] == 0


def include_folders(rel):
    """The include folders the build gives a file, in the compiler's order."""
    parts = rel.split("/")
    folders = []
    if parts[0] == "tests":
        folders.append(os.path.dirname(rel))
        if len(parts) > 2:
            folders.append("tests/" + parts[1])
        folders.append("tests")
    if parts[0] == "bench":
        folders.append("bench")
    folders.append("src")
    return folders


class Tree:
    def __init__(self, root):
        self.root = root
        self.includes = {}

    def exists(self, rel):
        return os.path.isfile(os.path.join(self.root, rel))

    def includes_of(self, rel):
        if rel not in self.includes:
            found = []
            with open(os.path.join(self.root, rel), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m:
                        found.append((number, m.group(1), m.group(2)))
            self.includes[rel] = found
        return self.includes[rel]

    def resolve(self, rel, bracket, path):
        candidates = []
        if bracket == '"':
            candidates.append(os.path.join(os.path.dirname(rel), path))
        candidates += [os.path.join(folder, path) for folder in include_folders(rel)]
        for c in candidates:
            c = os.path.normpath(c)
            if not c.startswith("..") and self.exists(c):
                return c
        return None


def check(root):
    tree = Tree(root)
    faults = []
    files = []
    for top in ("src", "tests", "bench"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith(SOURCE_SUFFIXES) and not name.startswith("CMake"):
                    files.append(os.path.relpath(os.path.join(folder, name), root))
    for rel in sorted(files):
        owner = owner_rank(rel)
        if owner is None:
            faults.append(f"{rel}: a file in no layer or view family")
            continue
        without_juce = rel.startswith("src/") and rel.split("/")[1] in WITHOUT_JUCE
        # Walk the file's includes, and through the headers of tests/ and bench/ theirs too.
        seen = {rel}
        todo = [(rel, [])]
        while todo:
            current, via = todo.pop()
            for number, bracket, path in tree.includes_of(current):
                where = f"{current}:{number}"
                target = tree.resolve(current, bracket, path)
                if target is None:
                    if without_juce and re.match(r"(juce_|JuceHeader)", path):
                        faults.append(f"{where}: {path} is JUCE, which {name_of(owner)} may not use")
                    continue
                chain = " via ".join([where] + via) if via else where
                if target.startswith("src/"):
                    rank = owner_rank(target)
                    if rank is None:
                        faults.append(f"{chain}: {target} is in no layer or view family")
                    elif not may_use(owner, rank):
                        faults.append(f"{chain}: {rel} ({name_of(owner)}) includes {target} "
                                      f"({name_of(rank)})")
                elif target not in seen:
                    seen.add(target)
                    todo.append((target, [where] + via))
    return faults


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    faults = check(root)
    order = " < ".join(LAYERS[:5] + ["ui (" + " < ".join(FAMILIES) + ")"] + LAYERS[6:])
    if faults:
        print(f"includes against the layers' order ({order}):")
        print("\n".join(faults))
        return 1
    print(f"every file of src/, tests/ and bench/ keeps the layers' order ({order})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
