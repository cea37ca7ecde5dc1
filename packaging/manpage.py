#!/usr/bin/env python3
"""Writes the manual page tavolin8(6) from the README and the program's own --help.

The README gives the page its words: the opening paragraph and the "Command line" section (its code
block is the SYNOPSIS, its paragraphs join the DESCRIPTION), and the "Playing" section (PLAYING). The
OPTIONS are the lines of `tavolin8 --help`, so the page lists exactly the options the program takes.
The page is written gzip-compressed with no time stamp in it, so two builds write the same bytes.

Usage: manpage.py --readme README.md --program build/tavolin8 --version 0.1.0 --date 2026-12-26
                  --out tavolin8.6.gz
Exits 1 with a line on stderr when the README lacks a section it needs or the program fails.
"""

import argparse
import gzip
import re
import subprocess
import sys

OPTION = re.compile(r"--[a-z][a-z-]*")
# In the synopsis: an option (bold) or an argument's placeholder (italic).
SYNOPSIS_WORD = re.compile(r"--[a-z][a-z-]*|\b(?:N|FILE|DIR|CODE|R,G,B)\b")


def fail(message):
    print("manpage.py: " + message, file=sys.stderr)
    sys.exit(1)


def sections(text):
    """The README's opening text, and its "## " sections by title."""
    parts = re.split(r"^## (.+)$", text, flags=re.MULTILINE)
    opening = re.sub(r"^# .*$", "", parts[0], count=1, flags=re.MULTILINE)
    return opening, {parts[i].strip(): parts[i + 1] for i in range(1, len(parts) - 1, 2)}


def escape(text):
    """Plain text for roff: backslashes, dashes of options, typographic characters."""
    text = text.replace("\\", "\\e")
    text = OPTION.sub(lambda m: m.group(0).replace("-", "\\-"), text)
    for plain, roff in (("—", "\\(em"), ("–", "\\(en"), ("×", "\\(mu"), ("…", "..."), ("’", "'")):
        text = text.replace(plain, roff)
    return text


def inline(text):
    """Markdown inline marks to roff fonts: `code` bold, links as their text."""
    text = re.sub(r"\[([^\]]+)\]\([^)]+\)", r"\1", text)
    pieces = re.split(r"`([^`]*)`", text)
    out = []
    for i, piece in enumerate(pieces):
        piece = escape(piece)
        out.append("\\fB" + piece + "\\fR" if i % 2 else piece)
    return "".join(out)


def line(text):
    """One output line: a line may not begin with a control character."""
    return "\\&" + text if text.startswith((".", "'")) else text


def paragraphs(block):
    """The prose paragraphs of a section (code blocks and tables left out), each joined into one line."""
    block = re.sub(r"```.*?```", "", block, flags=re.DOTALL)
    out = []
    for chunk in re.split(r"\n\s*\n", block):
        rows = [row.strip() for row in chunk.strip().splitlines()]
        rows = [row for row in rows if row and not row.startswith("|")]
        if rows:
            out.append(" ".join(rows))
    return out


def synopsis(block):
    match = re.search(r"```\n(.*?)```", block, flags=re.DOTALL)
    if not match:
        fail("the README's Command line section has no code block")
    words = " ".join(match.group(1).split())
    if not words.startswith("tavolin8 "):
        fail("the README's command line does not start with tavolin8")

    def mark(found):
        token = found.group(0)
        if token.startswith("--"):
            return "\\fB" + token.replace("-", "\\-") + "\\fR"
        return "\\fI" + token + "\\fR"

    return [".B tavolin8", SYNOPSIS_WORD.sub(mark, words[len("tavolin8 "):])]


def options(help_text):
    """`--help`'s option lines: (option with its argument, description), continuation lines joined."""
    out = []
    for row in help_text.splitlines():
        match = re.match(r"^  (--\S+(?: \S+)?)\s{2,}(.*)$", row) or re.match(r"^  (--\S+ \S+)\s+(.*)$", row)
        if match:
            out.append([match.group(1), match.group(2).strip()])
        elif out and row.startswith("     ") and row.strip():
            out[-1][1] += " " + row.strip()
    if not out:
        fail("the program's --help lists no option")
    return out


def page(readme, help_text, version, date):
    opening, parts = sections(readme)
    for title in ("Command line", "Playing"):
        if title not in parts:
            fail("the README has no section '%s'" % title)
    lines = ['.TH TAVOLIN8 6 "%s" "tavolin8 %s" "Games"' % (date, version), ".SH NAME",
             "tavolin8 \\- pyramid solitaire", ".SH SYNOPSIS"]
    lines += synopsis(parts["Command line"])
    lines.append(".SH DESCRIPTION")
    described = paragraphs(opening) + paragraphs(parts["Command line"])
    for i, text in enumerate(described):
        if i:
            lines.append(".PP")
        lines.append(line(inline(text)))
    lines.append(".SH OPTIONS")
    for option, text in options(help_text):
        name, _, argument = option.partition(" ")
        lines.append(".TP")
        head = "\\fB" + escape(name) + "\\fR"
        if argument:
            head += " \\fI" + escape(argument) + "\\fR"
        lines.append(head)
        lines.append(line(escape(text)))
    lines.append(".SH PLAYING")
    for i, text in enumerate(paragraphs(parts["Playing"])):
        if i:
            lines.append(".PP")
        lines.append(line(inline(text)))
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--readme", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--date", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    with open(args.readme, encoding="utf-8") as f:
        readme = f.read()
    run = subprocess.run([args.program, "--help"], capture_output=True, text=True)
    if run.returncode != 0:
        fail("%s --help failed: %s" % (args.program, run.stderr.strip()))
    text = page(readme, run.stdout, args.version, args.date)
    with open(args.out, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as out:
            out.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
