"""A window of 1280 x 1920 pixels, twice the design: the game draws its 2x art and rasterises its text
at 2x. The resting picture, scaled down by 2, must match the headless 1x screenshot of the same moment
(everything where it is at 1x); the cards must be sharper than the 1x picture scaled up by 2 (the
gradients over the bottom row of the pyramid: card edges, indices, pips), and nearer their 2x art
than their 1x art (1x art enlarged by the screen is sharp in its way, blocky).

Usage: crisp_window_test.py TAVOLIN8 DEAL ASSETS WORKDIR   (exit 77: skipped, a tool is missing)
"""
import json
import os
import plistlib
import shutil
import subprocess
import sys

import xsession

SCALE = 2
WIDTH, HEIGHT = xsession.WIDTH * SCALE, xsession.HEIGHT * SCALE
# Pixels of the 2x picture scaled down that may differ by more than the fuzz from the 1x screenshot,
# both blurred a little: glyph and card edges drawn at 2x and averaged down are not the 1x ones bit
# for bit, but everything is where it is at 1x (a picture one point off differs in over 1.5 %).
TOLERANCE = int(0.005 * xsession.WIDTH * xsession.HEIGHT)
FUZZ = "15%"
BLUR = "0x1.5"
# The 2x picture's mean squared gradient over the cards, at least this many times the upscaled 1x one.
SHARPER = 1.3
# The cards' pixels at most this part as far from their 2x art as from their 1x art (both resized to
# them): 0.44 here; 1x art enlarged on the screen, as before the 2x art, gives 0.85.
ART_NEARER = 0.65


def rgb(png, resize=None):
    """Raw RGB bytes of a PNG, resized with ImageMagick's arguments `resize` first."""
    command = ["convert", png] + (resize or []) + ["-depth", "8", "rgb:-"]
    return subprocess.run(command, check=True, capture_output=True).stdout


def differing(window_png, png):
    """Pixels of the window picture, scaled down to 1x by averaging, that differ from the PNG."""
    half, blurred = window_png.replace(".png", "-half.png"), png.replace(".png", "-blurred.png")
    subprocess.run(["convert", window_png, "-scale", "50%", "-blur", BLUR, half], check=True, capture_output=True)
    subprocess.run(["convert", png, "-blur", BLUR, blurred], check=True, capture_output=True)
    result = subprocess.run(["compare", "-metric", "AE", "-fuzz", FUZZ, half, blurred, "null:"],
                            capture_output=True, text=True)
    if result.returncode > 1:
        raise RuntimeError("compare failed: " + result.stderr)
    return int(float(result.stderr.split()[0]))


def luminance(picture, x, y):
    i = 3 * (y * WIDTH + x)
    return 0.299 * picture[i] + 0.587 * picture[i + 1] + 0.114 * picture[i + 2]


def gradient_energy(picture, boxes):
    """Mean of the squared gradient (central differences of the luminance) over the pixel boxes."""
    total, count = 0.0, 0
    for x0, y0, x1, y1 in boxes:
        for y in range(max(1, y0), min(HEIGHT - 1, y1)):
            for x in range(max(1, x0), min(WIDTH - 1, x1)):
                gx = luminance(picture, x + 1, y) - luminance(picture, x - 1, y)
                gy = luminance(picture, x, y + 1) - luminance(picture, x, y - 1)
                total += gx * gx + gy * gy
                count += 1
    return total / max(1, count)


def luminances(raw, channels):
    return [0.299 * raw[i] + 0.587 * raw[i + 1] + 0.114 * raw[i + 2] for i in range(0, len(raw), channels)]


def art_distances(picture, dump, assets, cards=3):
    """For the first cards of the pyramid's bottom row, how far the window's pixels of each are from its
    atlas frame at 1x and at 2x, each resized to the card's size on the screen: the mean difference of
    the luminance inside the card, at the best of a few pixels' offsets (the screen rounds where a
    card starts). A window drawing the 2x art is much nearer the 2x frame."""
    atlas = "cards/Card%02d" % (dump["game"]["table"]["faceType"] + 1)
    frames = {suffix: plistlib.load(open(os.path.join(assets, atlas + suffix + ".plist"), "rb"))["frames"]
              for suffix in ("", "@2x")}
    margin, reach, step = 8, 3, 3  # pixels: inside the card's edge, offsets tried, sampling
    distances = []
    for card in [c for c in dump["game"]["cards"] if c.get("where") == "pyramid" and c.get("row") == 6][:cards]:
        w, h = round(90 * card["scaleX"] * SCALE), round(128 * card["scaleY"] * SCALE)
        x0 = round((card["x"] - 45 * card["scaleX"]) * SCALE)
        y0 = round((xsession.HEIGHT - card["y"] - 64 * card["scaleY"]) * SCALE)
        distance = {}
        for suffix in ("", "@2x"):
            f = frames[suffix][card["card"] + ".png"]
            raw = subprocess.run(["convert", os.path.join(assets, atlas + suffix + ".png"),
                                  "-crop", "%dx%d+%d+%d" % (f["w"], f["h"], f["x"], f["y"]), "+repage",
                                  "-filter", "Triangle", "-resize", "%dx%d!" % (w, h),
                                  "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
            art = luminances(raw, 4)
            points = [(x, y) for y in range(margin, h - margin, step) for x in range(margin, w - margin, step)]
            distance[suffix] = min(
                sum(abs(luminance(picture, x0 + x + dx, y0 + y + dy) - art[y * w + x]) for x, y in points) / len(points)
                for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))
        distances.append((card["card"], distance[""], distance["@2x"]))
    return distances


def card_boxes(dump):
    """The bottom row of the pyramid (no card lies on it), with a margin of felt, in 2x pixels."""
    boxes = []
    for card in dump["game"]["cards"]:
        if card.get("where") != "pyramid" or card.get("row") != 6:
            continue
        w, h = 90 * card["scaleX"] / 2 + 3, 128 * card["scaleY"] / 2 + 3
        boxes.append((int((card["x"] - w) * SCALE), int((xsession.HEIGHT - card["y"] - h) * SCALE),
                      int((card["x"] + w) * SCALE), int((xsession.HEIGHT - card["y"] + h) * SCALE)))
    return boxes


def main():
    exe, deal, assets, work = sys.argv[1:5]
    if not xsession.fresh_workdir(work, "crisp window test"):
        return 77
    # The clock is hidden: it counts on while the window rests. idle does not wait for the deal's
    # last particles; the extra second lets them end.
    settings = "set timeKey bool false\nset soundKey bool false\n"
    head = os.path.join(work, "head.png")
    result = xsession.run_headless(exe, os.path.join(work, "head-data"),
                                   settings + "idle\nframes 60\nscreenshot %s\ndump -\n" % head, work,
                                   ["--deal", deal])
    if result.returncode != 0:
        print("crisp window: the headless run failed: " + result.stderr)
        return 1
    dump = json.loads(result.stdout)
    boxes = card_boxes(dump)

    data = os.path.join(work, "window-data")
    xsession.run_headless(exe, data, settings, work)
    failures = []
    with xsession.XSession(screen="%dx%dx24" % (WIDTH + 120, HEIGHT + 180)) as x:
        x.env["SDL_AUDIODRIVER"] = "dummy"
        x.start_game(exe, ["--deal", deal, "--data-dir", data], os.path.join(work, "window.log"))
        x.xdotool("windowsize", x.window, WIDTH, HEIGHT)
        picture = x.settle()
        geometry = dict(line.split("=", 1) for line in x.xdotool("getwindowgeometry", "--shell", x.window).split())
        if (int(geometry["WIDTH"]), int(geometry["HEIGHT"])) != (WIDTH, HEIGHT) or len(picture) != WIDTH * HEIGHT * 3:
            failures.append("the window is %sx%s, not %dx%d" % (geometry["WIDTH"], geometry["HEIGHT"], WIDTH, HEIGHT))
    if not failures:
        window_png = os.path.join(work, "window-2x.png")
        subprocess.run(["convert", "-size", "%dx%d" % (WIDTH, HEIGHT), "-depth", "8", "rgb:-", window_png],
                       input=picture, check=True)
        count = differing(window_png, head)
        if count > TOLERANCE:
            failures.append("scaled down by 2, %d pixels differ from head.png by more than %s (window-2x.png)" %
                            (count, FUZZ))
        if len(boxes) != 7:
            failures.append("the dump shows %d cards in the bottom row, not 7" % len(boxes))
        else:
            distances = art_distances(picture, dump, assets)
            for card, one, two in distances:
                print("crisp window: %s differs from its 1x art by %.1f, from its 2x art by %.1f" % (card, one, two))
            one, two = sum(d[1] for d in distances), sum(d[2] for d in distances)
            if two > ART_NEARER * one:
                failures.append("the cards are not drawn from the 2x art: %.1f from it, %.1f from the 1x art" %
                                (two, one))
            sharp = gradient_energy(picture, boxes)
            soft = gradient_energy(rgb(head, ["-filter", "Triangle", "-resize", "200%"]), boxes)
            print("crisp window: mean squared gradient over the cards %.0f at 2x, %.0f for 1x scaled up (%.2fx)" %
                  (sharp, soft, sharp / soft))
            if sharp < SHARPER * soft:
                failures.append("the cards at 2x are not sharper than 1x scaled up: gradients %.0f vs %.0f" %
                                (sharp, soft))
    for failure in failures:
        print("crisp window: " + failure)
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
