"""Writes the service worker of a built site (web/page/sw.js.in -> SITE/sw.js): the cache's name is a
hash of every file of the site but the worker itself (names and bytes), and the worker lists each
file with its SHA-256, which it checks when it caches them. A build that changes any file gets a new
name, so a new cache; the same files give the same worker, byte for byte.

Usage: service_worker.py TEMPLATE SITE
"""
import hashlib
import json
import os
import sys

WORKER = "sw.js"


def site_files(site):
    names = []
    for folder, dirs, files in os.walk(site):
        dirs.sort()
        for name in sorted(files):
            relative = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
            if relative != WORKER and not name.startswith("."):
                names.append(relative)
    return sorted(names)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    template, site = sys.argv[1], sys.argv[2]
    digests = {}
    version = hashlib.sha256()
    for name in site_files(site):
        with open(os.path.join(site, name), "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        digests[name] = digest
        version.update(name.encode() + b"\0" + digest.encode() + b"\n")
    if "index.html" not in digests:
        print(f"service_worker.py: {site} has no index.html", file=sys.stderr)
        return 1
    with open(template, encoding="utf-8") as f:
        text = f.read()
    listing = json.dumps(digests, indent=2, sort_keys=True)
    text = text.replace("@VERSION@", version.hexdigest()[:16]).replace("@FILES@", listing)
    path = os.path.join(site, WORKER)
    partial = os.path.join(site, "." + WORKER + ".new")  # a dot file: never one of the site's
    with open(partial, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(partial, path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
