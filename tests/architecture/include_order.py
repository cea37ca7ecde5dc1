#!/usr/bin/env python3
"""Checks the layer order of the sources: every #include of a project header must point to the same
layer or a lower one, and the third-party libraries stay in the folders that wrap them. The order is
written in docs/architecture.md; LAYERS below is its checked form.

Usage: include_order.py ROOT [--plant FROM:TO ...]
  --plant adds an include of TO to the file FROM before checking (the test of this checker: a planted
  upward include must fail).
Prints every upward edge as "FILE:LINE: includes HEADER (layer A above layer B)" and exits 1 on any.
"""
import os
import re
import sys

# Lowest first. A path names a folder (every file under it) or one header and its source (without the
# extension). The most specific entry wins.
LAYERS = [
    ("felt base", ["felt/base"]),
    ("felt io", ["felt/io"]),
    ("felt engine", ["felt"]),
    # Shared by every part of the game: the pairing rules, the dead-end test's card set, the captions,
    # the readers of the settings, the calls out to the host.
    ("game leaves", ["game/tableau/Rules", "game/tableau/CheckGameOverInfo", "game/ui/Captions",
                     "game/store/Settings", "game/store/ExtraSettings", "game/app/NativeController"]),
    ("cards", ["game/cards"]),
    ("history", ["game/history"]),
    ("store", ["game/store"]),
    ("stock", ["game/stock"]),
    ("tableau", ["game/tableau"]),
    ("solver", ["game/solver"]),
    ("ui", ["game/ui"]),
    ("scene", ["game/scene"]),
    ("app", ["game/app"]),
    ("desktop, jni and web", ["desktop", "jni", "web"]),
]

# Third-party headers and the only folders that may include them.
LIBRARIES = [
    (re.compile(r"^SDL"), ["felt/backend", "desktop/host"]),
    (re.compile(r"^box2d/"), ["felt/physics"]),
    (re.compile(r"^pugixml"), ["felt/io"]),
]

CHECKED = ["felt", "game", "desktop", "jni", "web"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path):
    """The layer index of a project path without extension (e.g. "game/scene/MainScene"), or None."""
    best, best_len = None, -1
    for index, (_, prefixes) in enumerate(LAYERS):
        for prefix in prefixes:
            if (path == prefix or path.startswith(prefix + "/")) and len(prefix) > best_len:
                best, best_len = index, len(prefix)
    return best


def resolve(include, source_dir, root):
    """The project path (no extension) an include names, as the build's include paths find it."""
    stem = os.path.splitext(include)[0]
    for candidate in (os.path.join(source_dir, stem), os.path.join(root, stem), os.path.join(root, "game", stem)):
        rel = os.path.relpath(os.path.normpath(candidate), root)
        if os.path.exists(os.path.join(root, rel + ".h")) or os.path.exists(os.path.join(root, rel + ".hpp")):
            return rel
    return None


def check(root, planted):
    problems = []
    for top in CHECKED:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, root)
                source = os.path.splitext(rel)[0]
                with open(full, encoding="utf-8", errors="replace") as f:
                    lines = [(number, line) for number, line in enumerate(f, 1)]
                lines += [(0, '#include "%s"\n' % to) for frm, to in planted if frm == rel]
                for number, line in lines:
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, header = m.groups()
                    for pattern, allowed in LIBRARIES:
                        if pattern.match(header) and not any(source.startswith(a + "/") for a in allowed):
                            problems.append("%s:%d: includes <%s>, which only %s may" %
                                            (rel, number, header, " and ".join(allowed)))
                    if kind != '"':
                        continue
                    target = resolve(header, os.path.dirname(rel), root)
                    if target is None:
                        continue
                    low, high = layer_of(target), layer_of(source)
                    if low is not None and high is not None and low > high:
                        problems.append("%s:%d: includes %s (layer \"%s\" above \"%s\")" %
                                        (rel, number, header, LAYERS[low][0], LAYERS[high][0]))
    return problems


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    root = os.path.abspath(argv[1])
    planted = []
    args = argv[2:]
    while args:
        if args[0] == "--plant" and len(args) > 1:
            frm, to = args[1].split(":", 1)
            planted.append((frm, to))
            args = args[2:]
        else:
            print("unknown argument " + args[0])
            return 2
    problems = check(root, planted)
    for problem in problems:
        print(problem)
    print("include order: %d upward include%s" % (len(problems), "" if len(problems) == 1 else "s"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
