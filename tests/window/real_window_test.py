"""Real window: the game under Xvfb, played by xdotool clicks through a deal, a King, a pair, a draw,
an undo, a hint, the settings and theme dialogs, then closed with the window's close button
(WM_DELETE_WINDOW). Each resting picture must match the headless one of the same moment; the close must
save the game; the recording of the window replays headless to the same saved game.

Usage: real_window_test.py TAVOLIN8 DEAL WORKDIR   (exit 77: skipped, a tool is missing)
"""
import os
import shutil
import sys

import xsession

# Pixels that may differ by more than the fuzz between the window and the headless picture.
TOLERANCE = int(0.002 * xsession.WIDTH * xsession.HEIGHT)

STEPS = [
    ("a King", ("card", "c13")),
    ("a pair", ("card", "c12")),
    ("a draw", ("button", "draw")),
    ("an undo", ("button", "undo")),
    ("a hint", ("button", "hint")),
    ("the settings dialog", ("button", "settings")),
    ("the settings dialog closed", ("dialog", "Close")),
    ("the theme dialog", ("button", "themes")),
    ("the theme dialog closed", ("dialog", "Close")),
]


def main():
    exe, deal, work = sys.argv[1:4]
    if not xsession.fresh_workdir(work, "real-window test"):
        return 77
    # The clock is hidden: it counts on while the window rests, so its digits would depend on when the
    # picture was taken.
    settings = "set timeKey bool false\nset soundKey bool false\n"
    # idle does not wait for particles (a removed King's): the extra second lets them burn out.
    rest = "idle\nframes 60\n"
    plan = xsession.Plan(exe, work, settings + rest + "screenshot head-0.png\n", ["--deal", deal])
    names = ["the deal"] + [name for name, _ in STEPS]
    for k, (_, target) in enumerate(STEPS, start=1):
        plan.add(target, after=rest + "screenshot head-%d.png\n" % k)
    plan.run(plan.script)

    data = os.path.join(work, "window-data")
    xsession.run_headless(exe, data, settings, work)  # the window's data directory starts with these settings
    failures = []
    with xsession.XSession() as x:
        x.start_recorded_game(exe, deal, data, work)
        for k, name in enumerate(names):
            if k > 0:
                x.click(*plan.points[k - 1])
            picture = x.settle()
            differing = xsession.differing_pixels(picture, os.path.join(work, "head-%d.png" % k))
            if differing > TOLERANCE:
                xsession.save_png(picture, os.path.join(work, "window-%d.png" % k))
                failures.append("after %s: %d pixels differ from head-%d.png (window-%d.png)" %
                                (name, differing, k, k))
        x.close_window()
        code = x.wait_game()
    if code != 0:
        failures.append("the game ended with status %d after the close (window.log)" % code)
    saved = os.path.join(data, "cards")
    if not os.path.exists(saved):
        failures.append("closing the window did not save the game")
    else:
        failures += xsession.replay_failures(exe, saved, work)
    for failure in failures:
        print("real window: " + failure)
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
