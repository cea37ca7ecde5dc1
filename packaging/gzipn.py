#!/usr/bin/env python3
"""Copies SRC to DST compressed as `gzip -9n` does: the best compression, no name and no time stamp in
the header, so two builds write the same bytes. Usage: gzipn.py SRC DST"""

import gzip
import sys

if len(sys.argv) != 3:
    sys.exit("usage: gzipn.py SRC DST")
with open(sys.argv[1], "rb") as src, open(sys.argv[2], "wb") as raw:
    with gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as out:
        out.write(src.read())
