"""The window of any shape, under Xvfb on a 1920 x 1080 screen without a window manager: windows of
1600 x 900, 1000 x 1000 and 720 x 1080 and fullscreen (F11) show the table undistorted, centred, with
the felt in the margins (the stock's card measured in the picture: 90:128 within 1 %; at fullscreen at
the screen's full height); the window asks for a least size and carries the game's icon; the pointer is
a hand over an open card and a button, the arrow over the felt. Escape on the table leaves the game
running; the wheel scrolls the settings and the theme lists and back; Ctrl+Q
saves and quits; the window's place, size and fullscreen come back at the next start.

Usage: window_fit_test.py TAVOLIN8 DEAL WORKDIR   (exit 77: skipped, a tool is missing)
"""
import os
import plistlib
import shutil
import sys
import time

import xsession

SCREEN = (1920, 1080)
DESIGN = (640, 960)
CARD = (90, 128)
CARD_SCALE = 0.97       # the cards' default size on the table
STOCK = (215, 289)      # the stock pile's centre, design points
SIZES = [(1600, 900), (1000, 1000), (720, 1080)]
# Where the window is put: on the screen at every size. (Not the corner itself: SDL takes a first
# move of an unmanaged window to (0, 0) for no move at all.)
PLACE = (8, 0)


def viewport(size):
    """Where the design area lies in a window of `size`: (left, top, scale), as a player would lay it."""
    scale = min(size[0] / DESIGN[0], size[1] / DESIGN[1])
    return round((size[0] - DESIGN[0] * scale) / 2), round((size[1] - DESIGN[1] * scale) / 2), scale


class Picture:
    def __init__(self, rgb, size):
        self.rgb, self.width, self.height = rgb, size[0], size[1]
        if len(rgb) != 3 * size[0] * size[1]:
            raise RuntimeError("a picture of %d bytes for %dx%d" % (len(rgb), *size))

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def light(self, x, y):
        r, g, b = self.at(x, y)
        return 0.299 * r + 0.587 * g + 0.114 * b

    def felt(self, x, y):
        r, g, b = self.at(x, y)
        return g > r + 20 and g > b + 10 and g < 200


def edge(picture, start, step, limit):
    """From the pixel `start` (x, y) on the card, the number of card pixels beyond it along `step`, up to
    the felt. (The renderer samples the card's texture at pixel centres, so its edge is sharp: the
    count is the card's size to within a pixel.)"""
    x, y = start
    for n in range(1, limit):
        px, py = x + step[0] * n, y + step[1] * n
        if not (0 <= px < picture.width and 0 <= py < picture.height):
            return None
        if picture.felt(px, py):
            return n - 1
    return None


def stock_card(picture):
    """The stock card's width and height in the picture, in pixels (None when it is not found)."""
    left, top, scale = viewport((picture.width, picture.height))
    cx = int(left + STOCK[0] * scale)
    cy = int(top + (DESIGN[1] - STOCK[1]) * scale)
    # Its blue middle, near where it should be.
    blues = [(x, y) for y in range(cy - int(30 * scale), cy + int(30 * scale))
             for x in range(cx - int(20 * scale), cx + int(20 * scale))
             if (lambda r, g, b: b > 110 and b > r + 50 and b > g + 20)(*picture.at(x, y))]
    if len(blues) < 20:
        return None
    mx = sum(p[0] for p in blues) // len(blues)
    my = sum(p[1] for p in blues) // len(blues)
    reach = int(120 * scale)
    sides = [edge(picture, (mx, my), step, reach) for step in ((1, 0), (-1, 0), (0, 1), (0, -1))]
    if None in sides:
        return None
    return sides[0] + sides[1] + 1, sides[2] + sides[3] + 1


def check_table(x, size, label, failures):
    """The window shows the table undistorted at `size`, centred, the felt in the margins."""
    _, now = x.geometry()
    if now != size:
        failures.append("%s: the window is %dx%d" % (label, *now))
        return None
    picture = Picture(x.settle(), size)
    card = stock_card(picture)
    if card is None:
        failures.append("%s: no stock card where the centred table has it" % label)
    else:
        ratio = (card[0] / card[1]) / (CARD[0] / CARD[1])
        if abs(ratio - 1) > 0.01:
            failures.append("%s: the stock card is %d x %d pixels, %.2f %% off 90:128" %
                            (label, card[0], card[1], 100 * (ratio - 1)))
        # Each side as the scale of the table makes it, to within the pixel the edges fall on.
        wanted = [side * CARD_SCALE * viewport(size)[2] for side in CARD]
        if any(abs(got - want) > 1.5 for got, want in zip(card, wanted)):
            failures.append("%s: the stock card is %d x %d pixels, not %.1f x %.1f (the table not at full "
                            "height, or not at one scale)" % (label, *card, *wanted))
    left, top, _ = viewport(size)
    margins = ([(left // 2, size[1] // 2)] if left > 4 else []) + ([(size[0] // 2, top // 2)] if top > 4 else [])
    for where in margins:
        if not picture.felt(*where):
            failures.append("%s: the margin at %s is %s, not the felt" % (label, where, picture.at(*where)))
    return picture


def design_pixel(x, point):
    """The window pixel (relative to the window) of the design point."""
    _, size = x.geometry()
    left, top, scale = viewport(size)
    return int(left + point[0] * scale), int(top + (DESIGN[1] - point[1]) * scale)


def wheel(x, point, button, times):
    px, py = design_pixel(x, point)
    x.xdotool("mousemove", "--window", x.window, px, py)
    for _ in range(times):
        x.xdotool("click", button)


def check_pointer(x, failures):
    """A hand over what a click plays or presses, the arrow elsewhere."""
    for name, point, hand in (("the felt", (20, 400), False), ("an open card", (320, 415), True),
                              ("a covered card", (320, 600), False), ("the Settings button", (64, 39), True)):
        x.xdotool("mousemove", "--window", x.window, *design_pixel(x, point))
        time.sleep(0.2)
        shape = x.cursor_name()
        if shape is None:
            print("window fit: the pointer's shape is not checked: libXfixes is missing")
            return
        if (shape == "hand2") != hand:
            failures.append("the pointer over %s is %r" % (name, shape or "the arrow"))


def check_lists(x, failures):
    """The wheel scrolls the settings and the theme lists, and back to where they were."""
    for key, name in (("s", "settings"), ("t", "themes")):
        x.key(key)
        before = x.settle()
        wheel(x, (320, 500), 5, 3)  # towards the user: down the list
        scrolled = x.settle()
        if scrolled == before:
            failures.append("the wheel did not scroll the %s list" % name)
        wheel(x, (320, 500), 4, 6)  # back up, past the top
        if x.settle() != before:
            failures.append("the wheel did not bring the %s list back to its top" % name)
        x.key("Escape")
        x.settle()


def quit_with_ctrl_q(x):
    try:
        x.key("ctrl+q")
    except Exception:
        pass  # the window went before xdotool let go of Ctrl
    return x.wait_game()


def main():
    exe, deal, work = sys.argv[1:4]
    if not xsession.fresh_workdir(work, "window fit test"):
        return 77
    data = os.path.join(work, "data")
    # The clock is hidden: it counts on while the window rests.
    xsession.run_headless(exe, data, "set timeKey bool false\nset soundKey bool false\n", work)
    args = ["--deal", deal, "--data-dir", data]
    failures = []
    with xsession.XSession("%dx%dx24" % SCREEN) as x:
        x.env["SDL_AUDIODRIVER"] = "dummy"
        x.start_game(exe, args, os.path.join(work, "game.log"))
        x.settle()
        hints, _ = x.window_property("WM_NORMAL_HINTS")
        if len(hints) < 7 or not hints[0] & (1 << 4) or (hints[5], hints[6]) != (320, 480):
            failures.append("the window asks for no least size of 320 x 480: %s" % hints[:9])
        _, icon = x.window_property("_NET_WM_ICON", longs=2)
        if icon < 2 + 16 * 16:
            failures.append("the window carries no icon (%d values)" % icon)

        x.xdotool("windowmove", x.window, *PLACE)
        for size in SIZES:
            x.xdotool("windowsize", x.window, *size)
            check_table(x, size, "%dx%d" % size, failures)
        x.key("F11")
        time.sleep(0.3)
        check_table(x, SCREEN, "fullscreen", failures)
        x.key("F11")
        time.sleep(0.3)
        table = check_table(x, SIZES[-1], "back from fullscreen", failures)

        x.key("Escape")
        time.sleep(0.5)
        if x.game.poll() is not None:
            failures.append("Escape on the table ended the game (status %d)" % x.game.returncode)
            return report(failures, work)
        if table and x.settle() != table.rgb:
            failures.append("Escape on the table changed it")
        check_pointer(x, failures)
        check_lists(x, failures)

        x.key("d")  # a draw: a game in progress to save
        x.settle()
        code = quit_with_ctrl_q(x)
        if code != 0:
            failures.append("Ctrl+Q ended the game with status %d (game.log)" % code)
        saved = os.path.join(data, "cards")
        if not os.path.exists(saved) or len(plistlib.load(open(saved, "rb"))["h"]) != 1:
            failures.append("Ctrl+Q did not save the game with its draw")

        # The window comes back where and as it was, fullscreen too.
        x.start_game(exe, args, os.path.join(work, "game-2.log"))
        x.settle()
        if x.geometry() != (PLACE, SIZES[-1]):
            failures.append("the second start's window is %s, not %s" % (x.geometry(), (PLACE, SIZES[-1])))
        x.key("F11")
        x.settle()
        x.close_window()  # the close button saves and quits as well
        if x.wait_game() != 0:
            failures.append("the close button ended the game with status %d" % x.game.returncode)
        x.start_game(exe, args, os.path.join(work, "game-3.log"))
        x.settle()
        if x.geometry() != ((0, 0), SCREEN):
            failures.append("a start after fullscreen is %s, not fullscreen" % (x.geometry(),))
        x.key("F11")
        x.settle()
        if x.geometry() != (PLACE, SIZES[-1]):
            failures.append("leaving that fullscreen gives %s, not the window of before" % (x.geometry(),))
        quit_with_ctrl_q(x)
    return report(failures, work)


def report(failures, work):
    for failure in failures:
        print("window fit: " + failure)
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
