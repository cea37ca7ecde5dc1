#!/usr/bin/env python3
"""The Debian package, made by CPack from the build folder and tried without touching the machine.

  make BUILD OUT          cpack writes OUT/tavolin8_<version>_<arch>.deb (the other two steps read it)
  installs BUILD OUT SRC  its control fields and files; unpacked into OUT/root with dpkg -x, the
                          program there answers --version and draws a headless frame from the assets
                          beside it; the icons have their directories' sizes; the manual page renders
                          without warnings and names every option of --help, as the README does; the
                          metainfo validates
  lintian OUT             lintian finds no error

Exits 0 when all holds, 1 with the reasons otherwise.
"""

import glob
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
problems = []


def check(condition, message):
    if not condition:
        problems.append(message)
    return condition


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def package(out):
    found = glob.glob(os.path.join(out, "tavolin8_*.deb"))
    if len(found) != 1:
        sys.exit("test_package: expected one package in %s, found %s" % (out, found))
    return found[0]


def make(build, out):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    made = run(["cpack", "-G", "DEB", "-B", out, "--config", os.path.join(build, "CPackConfig.cmake")])
    if made.returncode != 0:
        sys.exit("test_package: cpack failed:\n" + made.stdout + made.stderr)
    package(out)


def version_of(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        match = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", cache.read(), flags=re.MULTILINE)
    return match.group(1) if match else None


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else None


def help_options(text):
    return set(re.findall(r"^  (--[a-z-]+)", text, flags=re.MULTILINE))


def installs(build, out, source):
    deb = package(out)
    version = version_of(build)

    # Control fields.
    fields = run(["dpkg-deb", "-f", deb, "Package", "Version", "Section", "Depends"]).stdout
    check("Package: tavolin8" in fields, "package name: " + fields)
    check("Version: %s" % version in fields, "version %s: %s" % (version, fields))
    check("Section: games" in fields, "section: " + fields)
    check("libx11-6" in fields, "the dependencies name X11, which SDL opens for a window: " + fields)

    # The files.
    listing = run(["dpkg-deb", "-c", deb]).stdout
    paths = {line.split()[-1].lstrip(".") for line in listing.splitlines() if line.strip()}
    wanted = ["/usr/games/tavolin8", "/usr/share/applications/tavolin8.desktop",
              "/usr/share/metainfo/tavolin8.metainfo.xml", "/usr/share/man/man6/tavolin8.6.gz",
              "/usr/share/doc/tavolin8/copyright", "/usr/share/doc/tavolin8/changelog.gz",
              "/usr/share/tavolin8/docs/licences.html", "/usr/share/tavolin8/docs/privacy.html",
              "/usr/share/tavolin8/assets/fonts/NotoSansCJKjp-Medium.otf"]
    wanted += ["/usr/share/icons/hicolor/%dx%d/apps/tavolin8.png" % (n, n) for n in ICON_SIZES]
    for path in wanted:
        check(path in paths, "the package lacks " + path)
    check(not any(re.search(r"\.so(\.|$)", p) for p in paths), "a shared library is in the package")

    # Unpacked under a folder of its own.
    root = os.path.join(out, "root")
    shutil.rmtree(root, ignore_errors=True)
    unpacked = run(["dpkg", "-x", deb, root])
    if not check(unpacked.returncode == 0, "dpkg -x: " + unpacked.stderr):
        return
    program = os.path.join(root, "usr/games/tavolin8")
    env = {k: v for k, v in os.environ.items() if k != "TAVOLIN8_ASSETS"}
    env["SDL_AUDIODRIVER"] = "dummy"
    answer = run([program, "--version"], env=env)
    check(answer.returncode == 0 and answer.stdout.strip() == "tavolin8 " + version,
          "--version: %d %r" % (answer.returncode, answer.stdout))
    shot = os.path.join(out, "frame.png")
    frame = run([program, "--headless", "--frames", "2", "--screenshot", shot, "--verbose",
                 "--data-dir", os.path.join(out, "data")], env=env)
    check(frame.returncode == 0, "the headless frame: %d %s" % (frame.returncode, frame.stderr))
    check(os.path.exists(shot) and png_size(shot) == (640, 960), "no 640 x 960 screenshot")
    assets = os.path.realpath(os.path.join(root, "usr/share/tavolin8/assets"))
    check("assets: " + assets + "/" in frame.stderr,
          "the unpacked program reads its own assets (%s): %s" % (assets, frame.stderr))

    for n in ICON_SIZES:
        icon = os.path.join(root, "usr/share/icons/hicolor/%dx%d/apps/tavolin8.png" % (n, n))
        size = png_size(icon) if os.path.exists(icon) else None
        check(size == (n, n), "icon %dx%d: %s" % (n, n, size))

    # The manual page: renders cleanly, and names every option of --help, as the README's command line does.
    page = os.path.join(root, "usr/share/man/man6/tavolin8.6.gz")
    with gzip.open(page, "rt", encoding="utf-8") as f:
        roff = f.read()
    options = help_options(run([program, "--help"], env=env).stdout)
    check(len(options) > 10, "--help lists options: %s" % sorted(options))
    synopsis = roff.split(".SH SYNOPSIS", 1)[-1].split(".SH", 1)[0].replace("\\-", "-")
    described = roff.split(".SH OPTIONS", 1)[-1].split(".SH", 1)[0].replace("\\-", "-")
    for option in sorted(options):
        check(re.search(re.escape(option) + r"\b", synopsis), "the page's synopsis lacks " + option)
        check(re.search(re.escape(option) + r"\b", described), "the page's options lack " + option)
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    block = re.search(r"## Command line\s*```\n(.*?)```", readme, flags=re.DOTALL)
    readme_options = set(re.findall(r"--[a-z-]+", block.group(1))) if block else set()
    check(readme_options == options, "the README's command line %s and --help %s differ"
          % (sorted(readme_options ^ options), sorted(options)))
    if shutil.which("man"):
        rendered = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page],
                       env=dict(env, LC_ALL="C.UTF-8", MANWIDTH="80"))
        check(rendered.returncode == 0 and not rendered.stderr.strip(), "man warns: " + rendered.stderr)

    # The metainfo: no error, and no warning but the id's form (the desktop entry is tavolin8.desktop).
    metainfo = os.path.join(root, "usr/share/metainfo/tavolin8.metainfo.xml")
    if check(shutil.which("appstreamcli"), "appstreamcli is missing (scripts/setup installs it)"):
        checked = run(["appstreamcli", "validate", "--no-net", "--no-color", metainfo])
        issues = [line for line in checked.stdout.splitlines() if re.match(r"^[EW]: ", line)]
        issues = [line for line in issues if "cid-desktopapp-is-not-rdns" not in line]
        check(checked.returncode in (0, 3) and not issues,
              "appstreamcli (%d): %s" % (checked.returncode, checked.stdout + checked.stderr))


def lintian(out):
    deb = package(out)
    if not shutil.which("lintian"):
        sys.exit("test_package: lintian is missing (scripts/setup installs it)")
    found = run(["lintian", "--fail-on", "error", "--no-tag-display-limit", deb])
    errors = [line for line in found.stdout.splitlines() if line.startswith("E: ")]
    check(found.returncode == 0 and not errors, "lintian:\n" + found.stdout + found.stderr)


def main():
    step = sys.argv[1] if len(sys.argv) > 1 else ""
    if step == "make" and len(sys.argv) == 4:
        make(sys.argv[2], sys.argv[3])
    elif step == "installs" and len(sys.argv) == 5:
        installs(sys.argv[2], sys.argv[3], sys.argv[4])
    elif step == "lintian" and len(sys.argv) == 3:
        lintian(sys.argv[2])
    else:
        sys.exit(__doc__)
    for problem in problems:
        print("test_package: " + problem, file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
