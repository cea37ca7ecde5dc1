"""The WebAssembly build against the native one: a recorded game played by both headless, from the
same script, must end in the same state, and resting tables must look the same.

  compare_builds.py dump NATIVE WEB_JS WORKDIR SCRIPT [DEAL]
      plays SCRIPT (with --deal DEAL when given) in both builds and compares the final dumps. The
      clear display throws the cards with random kicks (a fresh seed each run, in either build), so
      where the thrown cards are is left out of the comparison; everything else must be equal, and
      so must the files left in the data folder.
  compare_builds.py pictures NATIVE WEB_JS WORKDIR DEAL
      takes pictures of the dealt table, a pair taken and both dialogs in both builds; at most
      TOLERANCE of the pixels may differ by more than 6 % (the browser build's fonts are shaped
      without HarfBuzz).

The web build runs as `node --no-experimental-fetch WEB_JS`. Exit status 0 when equal.
"""
import json
import os
import shutil
import subprocess
import sys

WIDTH, HEIGHT = 640, 960
TOLERANCE = int(0.002 * WIDTH * HEIGHT)
NODE = os.environ.get("TAVOLIN8_NODE", "node")


def command(build, exe):
    return [NODE, "--no-experimental-fetch", exe] if build == "web" else [exe]


def play(build, exe, workdir, script_text, deal):
    """Runs the script headless in a fresh data folder of `build`; returns the finished process."""
    data = os.path.join(workdir, build + "-data")
    shutil.rmtree(data, ignore_errors=True)
    args = command(build, exe) + ["--headless", "--data-dir", data, "--script", "-"]
    if deal:
        args += ["--deal", deal]
    result = subprocess.run(args, input=script_text, cwd=workdir, capture_output=True, text=True,
                            env=dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy"))
    if result.returncode != 0:
        raise SystemExit("%s build: status %d\n%s" % (build, result.returncode, result.stderr))
    return result


def masked(state):
    """The dump less what the clear display's random kicks decide."""
    game = state.get("game", {})
    if game.get("clear", {}).get("shown"):
        for card in game.get("cards", []):
            if card.get("where") == "other":
                for key in ("x", "y", "rotation", "moving"):
                    card.pop(key, None)
    return state


def differences(a, b, path=""):
    if type(a) != type(b):
        return [path or "/"]
    if isinstance(a, dict):
        out = []
        for key in sorted(set(a) | set(b)):
            if key not in a or key not in b:
                out.append(path + "/" + key)
            else:
                out += differences(a[key], b[key], path + "/" + key)
        return out
    if isinstance(a, list):
        if len(a) != len(b):
            return [path + " (length %d, %d)" % (len(a), len(b))]
        out = []
        for i, (x, y) in enumerate(zip(a, b)):
            out += differences(x, y, "%s/%d" % (path, i))
        return out
    return [] if a == b else ["%s: %r != %r" % (path, a, b)]


def compare_dumps(native, web, workdir, script, deal):
    with open(script, encoding="utf-8") as f:
        text = f.read()
    if not text.endswith("\n"):
        text += "\n"
    # A recording that ends with the back key ends the game: the dump goes before that key.
    lines = text.splitlines(keepends=True)
    tail = []
    while lines and (lines[-1].split()[:1] in (["frames"], ["key-up"], ["idle"], []) or
                     lines[-1].startswith("#")):
        tail.insert(0, lines.pop())
    if lines and lines[-1].split() in (["key-down", "back"], ["key", "back"]):
        tail.insert(0, lines.pop())
    else:
        lines, tail = lines + tail, []
    states = {}
    for build, exe in (("native", native), ("web", web)):
        name = build + "-end.json"
        play(build, exe, workdir, "".join(lines) + "idle\ndump %s\n" % name + "".join(tail), deal)
        with open(os.path.join(workdir, name), encoding="utf-8") as f:
            states[build] = masked(json.load(f))
    found = differences(states["native"], states["web"])
    # The files the game left in its data folder: the same names and bytes.
    files = {}
    for build in ("native", "web"):
        data = os.path.join(workdir, build + "-data")
        files[build] = {}
        for name in sorted(os.listdir(data)):
            with open(os.path.join(data, name), "rb") as f:
                files[build][name] = f.read()
    for name in sorted(set(files["native"]) | set(files["web"])):
        if files["native"].get(name) != files["web"].get(name):
            found.append("the data folder's %s" % name)
    for line in found[:40]:
        print("dumps differ at " + line)
    if not found:
        print("the dumps are equal (%d moves)" % states["web"]["game"]["history"]["count"])
    return 1 if found else 0


PICTURES = """set timeKey bool false
set soundKey bool false
idle
frames 60
screenshot {build}-0.png
tap-card c13
idle
frames 60
screenshot {build}-1.png
tap-node settings
idle
frames 30
screenshot {build}-2.png
key back
idle
tap-node themes
idle
frames 30
screenshot {build}-3.png
"""


def differing_pixels(a, b):
    result = subprocess.run(["compare", "-metric", "AE", "-fuzz", "6%", a, b, "null:"],
                            capture_output=True, text=True)
    if result.returncode > 1:
        raise SystemExit("compare failed: " + result.stderr)
    return int(float(result.stderr.split()[0]))


def compare_pictures(native, web, workdir, deal):
    if not shutil.which("compare"):
        print("ImageMagick's compare is missing: skipped")
        return 77
    for build, exe in (("native", native), ("web", web)):
        play(build, exe, workdir, PICTURES.format(build=build), deal)
    failures = 0
    for k in range(4):
        n = differing_pixels(os.path.join(workdir, "native-%d.png" % k), os.path.join(workdir, "web-%d.png" % k))
        print("picture %d: %d pixels differ (at most %d)" % (k, n, TOLERANCE))
        failures += n > TOLERANCE
    return 1 if failures else 0


def main():
    mode = sys.argv[1]
    native, web, workdir, *rest = [os.path.abspath(arg) for arg in sys.argv[2:]]
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    if mode == "dump":
        script = rest[0]
        deal = rest[1] if len(rest) > 1 else None
        code = compare_dumps(native, web, workdir, script, deal)
    elif mode == "pictures":
        code = compare_pictures(native, web, workdir, rest[0])
    else:
        raise SystemExit("unknown mode " + mode)
    if code == 0:
        shutil.rmtree(workdir, ignore_errors=True)
    return code


if __name__ == "__main__":
    sys.exit(main())
