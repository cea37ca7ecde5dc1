#!/usr/bin/python3
"""A flame graph (SVG) of `perf script` output, with nothing but the standard library.

    perf record --call-graph dwarf -F 4000 -o perf.data -- build/tavolin8 --headless --frames 1
    perf script -i perf.data | bench/flamegraph.py --title "Start-up" > docs/perf/startup.svg

Each sample's stack becomes one path from the root (bottom) to the leaf (top); a box is as wide as
the share of samples whose stack passes through it. Stacks that reach main start there; addresses
that perf could not name are shown by their library.
"""
import argparse
import html
import re
import sys
from collections import defaultdict

WIDTH, ROW, FONT = 1200, 16, 11


def read_stacks(lines, comm):
    """Folded stacks: tuple of frames (root first) -> sample count."""
    stacks = defaultdict(int)
    frames, take = [], False
    for line in lines:
        line = line.rstrip("\n")
        if not line.strip():
            if take and frames:
                stacks[tuple(reversed(frames))] += 1
            frames, take = [], False
            continue
        if not line.startswith((" ", "\t")):
            take = comm is None or line.split()[0] == comm
            frames = []
            continue
        parts = line.strip().split(None, 1)
        if len(parts) < 2:
            continue
        symbol = parts[1]
        library = re.search(r"\(([^)]*)\)\s*$", symbol)
        name = re.sub(r"\s*\([^)]*\)\s*$", "", symbol)
        name = re.sub(r"\+0x[0-9a-f]+$", "", name)
        if name in ("[unknown]", "") and library:
            name = "[" + library.group(1).rsplit("/", 1)[-1] + "]"
        frames.append(name)
    if take and frames:
        stacks[tuple(reversed(frames))] += 1
    return merge_at_main(stacks)


def merge_at_main(stacks):
    """Roots every stack that reaches main at main: perf unwinds the frames below it in more ways
    than one (_start, __libc_start_main, or none), which would split the graph."""
    merged = defaultdict(int)
    for stack, count in stacks.items():
        if "main" in stack:
            stack = stack[stack.index("main"):]
        merged[stack] += count
    return merged


def build_tree(stacks):
    root = {"name": "all", "count": 0, "children": {}}
    for stack, count in stacks.items():
        root["count"] += count
        node = root
        for frame in stack:
            child = node["children"].setdefault(frame, {"name": frame, "count": 0, "children": {}})
            child["count"] += count
            node = child
    return root


def colour(name):
    h = sum(ord(c) for c in name)
    if name.startswith(("felt::", "MainScene", "Card", "GameApp", "Pyramid", "Deck")):
        return f"rgb({200 + h % 55},{120 + h % 60},{40 + h % 30})"  # our code: orange
    if name.startswith("[") or "kernel" in name:
        return f"rgb({150 + h % 50},{150 + h % 50},{160 + h % 50})"  # libraries and kernel: grey
    return f"rgb({220 + h % 35},{170 + h % 60},{60 + h % 40})"


def render(root, title):
    boxes, depth_max = [], 0

    def walk(node, x, depth):
        nonlocal depth_max
        depth_max = max(depth_max, depth)
        width = node["count"] / root["count"] * WIDTH
        if width < 1.0:
            return
        boxes.append((x, depth, width, node))
        for child in sorted(node["children"].values(), key=lambda n: n["name"]):
            walk(child, x, depth + 1)
            x += child["count"] / root["count"] * WIDTH

    walk(root, 0.0, 0)
    height = (depth_max + 3) * ROW
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{height}" '
           f'font-family="monospace" font-size="{FONT}">',
           f'<text x="{WIDTH / 2}" y="{ROW}" text-anchor="middle" font-size="{FONT + 3}">'
           f'{html.escape(title)} ({root["count"]} samples)</text>']
    for x, depth, width, node in boxes:
        y = height - (depth + 1) * ROW
        share = 100.0 * node["count"] / root["count"]
        label = html.escape(f'{node["name"]} ({share:.1f}%)')
        out.append(f'<g><title>{label}</title><rect x="{x:.1f}" y="{y}" width="{width:.1f}" '
                   f'height="{ROW - 1}" fill="{colour(node["name"])}"/>')
        chars = int(width / (FONT * 0.6)) - 1
        if chars >= 3:
            text = node["name"] if len(node["name"]) <= chars else node["name"][: chars - 1] + "…"
            out.append(f'<text x="{x + 2:.1f}" y="{y + ROW - 4}">{html.escape(text)}</text>')
        out.append("</g>")
    out.append("</svg>")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--title", default="Flame graph")
    parser.add_argument("--comm", default=None, help="only samples of this command name")
    args = parser.parse_args()
    stacks = read_stacks(sys.stdin, args.comm)
    if not stacks:
        sys.exit("flamegraph.py: no samples on standard input")
    sys.stdout.write(render(build_tree(stacks), args.title))


if __name__ == "__main__":
    main()
