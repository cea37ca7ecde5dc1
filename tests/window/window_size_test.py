"""The window under Xvfb, resized by another client (xdotool, which no size hint stops) past what SDL's
software framebuffer can count (from 23171 x 23171 pixels on its size overflows an int inside libSDL2):
the game takes the window back to its largest size, 8192 a side, and plays on; SIGTERM then ends it
with a save.

Usage: window_size_test.py TAVOLIN8 DEAL WORKDIR   (exit 77: skipped, a tool is missing)
"""
import os
import shutil
import sys
import time

import xsession

MAX_SIDE = 8192


def main():
    exe, deal, work = sys.argv[1:4]
    if not xsession.fresh_workdir(work, "window size test"):
        return 77
    data = os.path.join(work, "data")
    ready = os.path.join(work, "ready.json")
    moved = os.path.join(work, "moved.json")
    script = os.path.join(work, "play.txt")
    with open(script, "w") as f:
        # Play goes on after the resize: a move is made and lands.
        f.write("idle\ndump %s\nframes 90\ntap-card c13\nidle\ndump %s\nframes 1000000\n" % (ready, moved))
    failures = []
    with xsession.XSession() as x:
        x.env["SDL_AUDIODRIVER"] = "dummy"
        x.start_game(exe, ["--deal", deal, "--data-dir", data, "--script", script], os.path.join(work, "game.log"))
        deadline = time.monotonic() + 30
        while not os.path.exists(ready) and time.monotonic() < deadline:
            time.sleep(0.02)
        for size in ((24000, 24000), (30000, 900), (600, 32000)):
            x.xdotool("windowsize", x.window, *size)
            # A window of 8192 x 8192 draws slowly in software: give the game its time to answer.
            deadline = time.monotonic() + 20
            while True:
                time.sleep(0.1)
                if x.game.poll() is not None:
                    failures.append("the game ended (status %d) when the window was made %dx%d" %
                                    (x.game.returncode, *size))
                    break
                geometry = dict(line.split("=", 1)
                                for line in x.xdotool("getwindowgeometry", "--shell", x.window).split())
                width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
                if width <= MAX_SIDE and height <= MAX_SIDE:
                    break
                if time.monotonic() > deadline:
                    failures.append("asked for %dx%d, the window stays %dx%d" % (*size, width, height))
                    break
            if failures:
                break
        deadline = time.monotonic() + 30
        while not failures and not os.path.exists(moved) and time.monotonic() < deadline:
            time.sleep(0.05)
        if not failures and not os.path.exists(moved):
            failures.append("the game did not play on after the resize")
        if not failures:
            x.game.terminate()
            code = x.wait_game()
            if code != 128 + 15:
                failures.append("the game ended with status %d after SIGTERM (game.log)" % code)
            elif not os.path.exists(os.path.join(data, "cards")):
                failures.append("SIGTERM did not save the game")
    for failure in failures:
        print("window size: " + failure)
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
