#!/usr/bin/python3
"""Extracts the Japanese faces of Debian's Noto Sans CJK collections and subsets them to the
characters the game draws (its captions, ASCII, digits and the clock's characters).

Usage: subset_fonts.py --chars CHARS.txt --out FONTS_DIR
"""
import argparse
import os
import shutil
import sys
import tempfile

from fontTools import subset
from fontTools.ttLib import TTCollection

NOTO_DIR = "/usr/share/fonts/opentype/noto"
FACES = [
    # (collection, PostScript name of the face, output file)
    ("NotoSansCJK-Medium.ttc", "NotoSansCJKjp-Medium", "NotoSansCJKjp-Medium.otf"),
    ("NotoSansCJK-Regular.ttc", "NotoSansMonoCJKjp-Regular", "NotoSansMonoCJKjp-Regular.otf"),
]
LICENSE = "/usr/share/doc/fonts-noto-cjk/copyright"
MAX_BYTES = 4 * 1024 * 1024


def find_face(collection_path, ps_name):
    collection = TTCollection(collection_path, lazy=True)
    for font in collection.fonts:
        if font["name"].getDebugName(6) == ps_name:
            return font
    raise SystemExit(f"subset_fonts: no face {ps_name} in {collection_path}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--chars", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    with open(args.chars, encoding="utf-8") as f:
        text = f.read()
    # Always present: printable ASCII (formatted texts) and the clock's characters.
    text += "".join(chr(c) for c in range(0x20, 0x7F)) + "0123456789:-"
    unicodes = sorted({ord(c) for c in text if c not in "\r\n"})

    os.makedirs(args.out, exist_ok=True)
    for collection, ps_name, out_name in FACES:
        font = find_face(os.path.join(NOTO_DIR, collection), ps_name)
        # Keep the face's own time stamps: the output must not change from run to run.
        font.recalcTimestamp = False
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.name_languages = ["*"]
        options.name_legacy = True
        options.notdef_outline = True
        options.recalc_timestamp = False
        options.drop_tables += ["DSIG"]
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=unicodes)
        subsetter.subset(font)
        missing = [u for u in unicodes if u not in font.getBestCmap() and u >= 0x21]
        if missing:
            raise SystemExit(f"subset_fonts: {ps_name} lacks " + " ".join(f"U+{u:04X}" for u in missing))
        target = os.path.join(args.out, out_name)
        fd, tmp = tempfile.mkstemp(dir=args.out, suffix=".tmp")
        os.close(fd)
        font.save(tmp, reorderTables=True)
        if os.path.getsize(tmp) > MAX_BYTES:
            os.unlink(tmp)
            raise SystemExit(f"subset_fonts: {out_name} is larger than 4 MiB")
        os.chmod(tmp, 0o644)
        os.replace(tmp, target)

    shutil.copyfile(LICENSE, os.path.join(args.out, "LICENSE-NotoSansCJK.txt"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
