"""Plays the winning line of a deal by mouse in a real window (Xvfb + xdotool) and keeps the window's
--record recording: how tests/data/mouse-game.script was made.

The clicks are the taps of a winning script (tap-card and tap-node lines), at the points a headless run
finds for them; each waits until the window is at rest. The window is closed with its close button at
the end, on the clear display.

Usage: record_mouse_game.py TAVOLIN8 DEAL WINNING_SCRIPT OUT
"""
import os
import shutil
import sys
import tempfile

import xsession


def targets(script_path):
    for line in open(script_path):
        words = line.split("#", 1)[0].split()
        if len(words) == 2 and words[0] == "tap-card":
            yield ("card", words[1])
        elif len(words) == 2 and words[0] == "tap-node":
            yield ("button", words[1])


def main():
    exe, deal, winning, out = sys.argv[1:5]
    missing = xsession.missing_tools()
    if missing:
        sys.exit("needs " + ", ".join(missing))
    work = tempfile.mkdtemp(prefix="tavolin8-mouse-")
    plan = xsession.Plan(exe, work, "idle\n", ["--deal", deal])
    for target in targets(winning):
        plan.add(target)
    data = os.path.join(work, "data")
    with xsession.XSession() as x:
        x.env["SDL_AUDIODRIVER"] = "dummy"
        x.start_game(exe, ["--deal", deal, "--data-dir", data, "--record", out], os.path.join(work, "log"))
        for point in plan.points:
            x.settle()
            x.click(*point)
        x.settle()
        x.close_window()
        code = x.wait_game()
    shutil.rmtree(work, ignore_errors=True)
    print("recorded %d clicks into %s (game status %d)" % (len(plan.points), out, code))
    return code


if __name__ == "__main__":
    sys.exit(main())
