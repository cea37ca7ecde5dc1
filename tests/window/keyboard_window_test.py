"""Keyboard play in a real window: under Xvfb, xdotool keys (never the mouse) play a King, copy the
deal code from the settings to the desktop clipboard, and paste it back with Ctrl+V after the question,
which starts that deal anew; then the window is closed. The game the window saved must be the pasted
deal untouched, and the window's recording must replay headless to the same saved game.

Usage: keyboard_window_test.py TAVOLIN8 DEAL WORKDIR   (exit 77: skipped, a tool is missing)
"""
import os
import plistlib
import sys

import xsession

# The keys, each followed by a rest of the window.
KEYS = (["Right", "Right", "Right", "Return"]   # the ring shows, goes to the King c13, which goes
        + ["s"] + ["Down"] * 9 + ["Return"]    # the settings; its last row copies the deal code
        + ["Escape"]                           # the settings close
        + ["ctrl+v", "Right", "Return"])       # the pasted code, OK: the deal starts anew


def deal_names(path):
    names = []
    for line in open(path):
        names += line.split("#")[0].split()
    return names


def main():
    exe, deal, work = sys.argv[1:4]
    if not xsession.fresh_workdir(work, "keyboard window test"):
        return 77
    data = os.path.join(work, "window-data")
    failures = []
    with xsession.XSession() as x:
        x.start_recorded_game(exe, deal, data, work)
        x.settle()
        for key in KEYS:
            x.key(key)
            x.settle()
        x.close_window()
        code = x.wait_game()
    if code != 0:
        failures.append("the game ended with status %d after the close (window.log)" % code)
    saved = os.path.join(data, "cards")
    if not os.path.exists(saved):
        failures.append("closing the window did not save the game")
    else:
        game = plistlib.load(open(saved, "rb"))
        order = ["cdhs"[card["type"]] + "%02d" % card["num"] for card in game["backup"]]
        if order != deal_names(deal):
            failures.append("the saved game is not the pasted deal: %s" % " ".join(order))
        if game["h"]:
            failures.append("the pasted deal did not start anew: %d moves recorded" % len(game["h"]))
        failures += xsession.replay_failures(exe, saved, work)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
