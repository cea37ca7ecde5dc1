"""Ends the game at random moments of play, in the ways a desktop ends programs, and checks that the
next start resumes the last move made before the end, or at worst the move before it: never a new deal,
never an older position.

    play_kill_test.py TAVOLIN8 DEAL WINNING_SCRIPT headless|window WORKDIR

headless: `tavolin8 --headless --script` ended by SIGKILL, SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGUSR1 and
SIGALRM. window: the game in a window on a private Xvfb, ended by SIGKILL, SIGHUP, SIGTERM and by the X
server going away (the server is killed); exit status 77 (skipped) without Xvfb.

The play: the winning moves of DEAL (one tap each, the last one left out so that the game is never won),
with an undo and the same move again after some card moves; a reference run finds the position after each
move. Each lane (one way of ending) plays on from the position the last start resumed, so every round
resumes, plays and is ended again. A signal ends the game with a save (status 128 + signal): the start
after it must resume the last move made, or the one still flying when the signal came. SIGKILL and the
lost display end it without a word: the start after them may be one move older (the game saves at
every rest after a move). Every killed run also dumps the state after each of its moves, and those must
be the reference positions.

Until the game saves at every rest (a probe kills it after a move and looks), SIGKILL and the lost
display are left out with a line saying so: only the signals can keep the last move then.

TAVOLIN8_KILL_ROUNDS scales the rounds: 20 (the default) runs the counts of HEADLESS_ROUNDS and
WINDOW_ROUNDS, 200 ten times as many. TAVOLIN8_KILL_SEED repeats a run's choices (not its timing). A
failed round's files are kept in WORKDIR as LANE-round-N.
"""
import json
import os
import plistlib
import random
import shutil
import signal
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# Rounds of each way of ending at TAVOLIN8_KILL_ROUNDS=20.
HEADLESS_ROUNDS = {"SIGKILL": 32, "SIGHUP": 32, "SIGTERM": 32,
                   "SIGINT": 8, "SIGQUIT": 8, "SIGUSR1": 8, "SIGALRM": 8}
WINDOW_ROUNDS = {"SIGKILL": 6, "SIGHUP": 6, "SIGTERM": 6, "display": 6}
# Undo a card move and make it again after this share of them.
UNDO_SHARE = 0.25
# A window plays in real time (60 frames a second): its end comes within this many seconds of the
# start of play.
WINDOW_MAX_DELAY = 2.5
DISPLAY_LOST_LINE = "felt: lost the connection to the display (the X server went away); ending"


def scale():
    try:
        rounds = int(os.environ.get("TAVOLIN8_KILL_ROUNDS", "20"))
    except ValueError:
        rounds = 20
    return max(1, rounds) / 20.0


def read_dump(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None  # not written yet, or cut short by the kill


def dumps_in(text):
    """Every JSON object of a stream of `dump -` outputs."""
    decoder, at, found = json.JSONDecoder(), 0, []
    while True:
        while at < len(text) and text[at].isspace():
            at += 1
        if at >= len(text):
            return found
        value, at = decoder.raw_decode(text, at)
        found.append(value)


def position(game):
    """What a save must keep of a game: the moves, the stock and the table."""
    stock = game["stock"]
    return json.dumps([game["history"]["commands"], stock["stackIndex"], stock["remain"],
                       [entry["valid"] for entry in stock["entries"]], stock["waste"],
                       [[place["card"] for place in row] for row in game["pyramid"]["rows"]]],
                      sort_keys=True)


def cursor(commands, stack_index, remain):
    """What tells the positions of one play apart: its moves and the stock's cursor."""
    return json.dumps([commands, stack_index, remain], sort_keys=True)


def saved_cursor(path):
    """The cursor of the saved game file; None when there is none, "" when it cannot be read."""
    try:
        with open(path, "rb") as f:
            saved = plistlib.load(f)
        return cursor(saved["h"], saved["d"]["index"], saved["d"]["remain"])
    except FileNotFoundError:
        return None
    except Exception:
        return ""


def headless(exe, data, script, extra=(), timeout=60):
    return subprocess.run([exe, "--headless", "--data-dir", data, *extra, "--script", "-"], input=script,
                          capture_output=True, text=True, timeout=timeout,
                          env=dict(os.environ, SDL_AUDIODRIVER="dummy"))


class Plan:
    """The moves of the play and the reference position after each (positions[0]: the deal)."""

    def __init__(self, exe, deal, winning, work, rng):
        moves = []
        for line in open(winning):
            line = line.split("#", 1)[0].strip()
            if line.startswith("tap-"):
                moves.append(line)
        self.steps = []
        for move in moves[:-1]:
            self.steps.append(move)
            # Only card moves are undone: whether every position of the stock survives a save is the
            # random-game test's to find; this one is about the ways the process ends.
            if move.startswith("tap-card") and rng.random() < UNDO_SHARE:
                self.steps += ["tap-node undo", move]
        script = "idle\ndump -\n" + "".join(step + "\nidle\ndump -\n" for step in self.steps)
        data = os.path.join(work, "reference")
        started = time.monotonic()
        result = headless(exe, data, script, ["--deal", deal])
        self.seconds = time.monotonic() - started
        shutil.rmtree(data, ignore_errors=True)
        if result.returncode != 0:
            raise RuntimeError("the reference run failed: " + result.stderr)
        games = [dump["game"] for dump in dumps_in(result.stdout)]
        if len(games) != len(self.steps) + 1:
            raise RuntimeError("the reference run dumped %d positions of %d" % (len(games), len(self.steps) + 1))
        self.deal = games[0]["dealOrder"]
        self.positions = [position(game) for game in games]
        self.cursors = [cursor(game["history"]["commands"], game["stock"]["stackIndex"], game["stock"]["remain"])
                        for game in games]

    def script(self, first, lane_dir):
        """Plays the steps from `first` on (1-based), each followed by a dump of its position."""
        text = "idle\ndump %s\n" % os.path.join(lane_dir, "ready.json")
        for i in range(first, len(self.steps) + 1):
            text += "%s\nidle\ndump %s\n" % (self.steps[i - 1], os.path.join(lane_dir, "step-%d.json" % i))
        # Then play on at rest until the end comes (idle frames are cheap: a few million a minute).
        return text + "frames 2000000000\n"


class Lane:
    """One way of ending the game, round after round in a data folder of its own."""

    def __init__(self, exe, deal, plan, kind, rounds, work, window, seed):
        self.exe, self.deal, self.plan, self.kind, self.rounds = exe, deal, plan, kind, rounds
        self.window = window
        self.dir = os.path.join(work, ("window-" if window else "headless-") + kind)
        self.data = os.path.join(self.dir, "data")
        os.makedirs(self.data)
        self.rng = random.Random(seed)
        self.failures = []
        self.ended = 0
        self.saving = kind.startswith("SIG") and kind != "SIGKILL"
        self.x = None

    def fail(self, round_number, why):
        kept = "%s-round-%d" % (self.dir, round_number)
        if not os.path.exists(kept):
            shutil.copytree(self.dir, kept)
        self.failures.append("%s%s round %d: %s" % ("window " if self.window else "", self.kind, round_number, why))

    def run(self):
        try:
            at = None  # the position on disk (an index of plan.positions); None: no game of the plan
            for round_number in range(self.rounds):
                if len(self.failures) >= 5:
                    break
                at = self.round(round_number, at)
                # At the end of the play the lane starts the deal again.
                if at is not None and at >= len(self.plan.steps) - 1:
                    self.check_resume(self.rounds, at)
                    at = None
            if at is not None and not self.failures:
                self.check_resume(self.rounds, at)
        except Exception as error:  # a broken harness must fail the test, not hang it
            self.failures.append("%s: %s: %s" % (self.kind, type(error).__name__, error))
        finally:
            if self.x:
                self.x.close()

    def start(self, script_path, extra, log):
        args = [self.exe, "--data-dir", self.data, *extra, "--script", script_path]
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        if self.window:
            if self.x is None:
                import xsession
                self.x = xsession.XSession()
            env = dict(self.x.env, SDL_AUDIODRIVER="dummy")
        else:
            args.insert(1, "--headless")
        return subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=log)

    def end(self, game):
        if self.kind == "display":
            self.x.server.kill()
            self.x.server.wait()
        else:
            game.send_signal(getattr(signal, self.kind))

    def delay(self, first):
        if self.window:
            return self.rng.uniform(0, WINDOW_MAX_DELAY)
        left = len(self.plan.steps) + 1 - first
        return self.rng.uniform(0, self.plan.seconds * left / len(self.plan.steps))

    def round(self, n, at):
        for name in os.listdir(self.dir):
            if name.endswith(".json"):
                os.remove(os.path.join(self.dir, name))
        first = 1 if at is None else at + 1
        script = os.path.join(self.dir, "play.txt")
        with open(script, "w") as f:
            f.write(self.plan.script(first, self.dir))
        err_path = os.path.join(self.dir, "stderr.txt")
        with open(err_path, "w") as log:
            game = self.start(script, ["--deal", self.deal] if at is None else [], log)
        ready = os.path.join(self.dir, "ready.json")
        deadline = time.monotonic() + 60
        while read_dump(ready) is None:
            if game.poll() is not None or time.monotonic() > deadline:
                game.kill()
                game.wait()
                self.fail(n, "the game did not reach play (status %s): %s" % (game.returncode, open(err_path).read()))
                return at
            time.sleep(0.002 if not self.window else 0.02)
        # What the last round's end saved resumes whole.
        problem = self.resume_problem(read_dump(ready)["game"], at)
        if problem:
            game.kill()
            game.wait()
            self.fail(n, "%s: %s" % (problem, open(err_path).read().strip()))
            return None
        time.sleep(self.delay(first))
        self.end(game)
        try:
            status = game.wait(timeout=20)
        except subprocess.TimeoutExpired:
            game.kill()
            game.wait()
            self.fail(n, "the game did not end")
            return at
        if self.kind == "display":
            self.x = None  # its server is gone; the next round starts another
        self.ended += 1
        errors = open(err_path).read()
        self.check_status(n, status, errors)

        # The last move the killed run finished (its dump was written whole).
        done = 0 if at is None else at
        for i in range(first, len(self.plan.steps) + 1):
            dump = read_dump(os.path.join(self.dir, "step-%d.json" % i))
            if dump is None:
                break
            if position(dump["game"]) != self.plan.positions[i]:
                self.fail(n, "after move %d the game is not where the reference run was" % i)
            done = i
        # The saved game the end left. (The next round's start must resume it: see `resumed` above.)
        saved = saved_cursor(os.path.join(self.data, "cards"))
        if saved is None:
            # Only before the first move of a fresh deal is there nothing to resume.
            if at is not None or done > 0:
                self.fail(n, "no saved game after %d moves of the play" % done)
            return None
        # A signal saves the position of the moment (a flying card lands first); a kill may lose the
        # last move. Never older than what the round started from.
        lowest = done if self.saving else done - 1
        allowed = [i for i in range(max(lowest, 0 if at is None else at), done + 2)
                   if i < len(self.plan.cursors)]
        found = [i for i in allowed if self.plan.cursors[i] == saved]
        if not found:
            older = [i for i, c in enumerate(self.plan.cursors) if c == saved]
            self.fail(n, "%d moves made, the saved game holds %s (allowed %s)" %
                      (done, "position %s" % older if older else "no position of the play", allowed))
            return at
        return found[-1]

    def resume_problem(self, game, at):
        """What is wrong with `game` as the start that resumes position `at` (None: no saved game)."""
        if at is None:
            return None
        if game is None or game["dealOrder"] != self.plan.deal:
            return "the start dealt anew instead of resuming position %d" % at
        if position(game) != self.plan.positions[at]:
            return "the start did not resume position %d whole" % at
        return None

    def check_resume(self, n, at):
        """A plain start resumes position `at`, then leaves (the saved game stays)."""
        result = headless(self.exe, self.data, "idle\ndump -\nquit\n")
        dumps = dumps_in(result.stdout) if result.returncode == 0 else []
        problem = self.resume_problem(dumps[0]["game"] if dumps else None, at)
        if problem:
            self.fail(n, "last start (status %d): %s: %s" % (result.returncode, problem, result.stderr.strip()))

    def check_status(self, n, status, errors):
        if self.kind == "SIGKILL":
            expected = -signal.SIGKILL
        elif self.kind == "display":
            expected = 1
            if DISPLAY_LOST_LINE not in errors.splitlines() or "XIO" in errors:
                self.fail(n, "the lost display was not said in its one line: %r" % errors)
        else:
            expected = 128 + getattr(signal, self.kind)
        if status != expected:
            self.fail(n, "exit status %s, not %s: %r" % (status, expected, errors))


def main():
    exe, deal, winning, mode, work = sys.argv[1:6]
    window = mode == "window"
    if window:
        sys.path.insert(0, os.path.join(HERE, "..", "window"))
        import xsession
        missing = [tool for tool in ("Xvfb", "xdotool") if shutil.which(tool) is None]
        if missing:
            print("kill test (window) skipped: %s not installed (scripts/setup installs them)" % ", ".join(missing))
            return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    seed = int(os.environ.get("TAVOLIN8_KILL_SEED", random.SystemRandom().randrange(1 << 30)))
    rng = random.Random(seed)
    plan = Plan(exe, deal, winning, work, rng)
    kinds = dict(WINDOW_ROUNDS if window else HEADLESS_ROUNDS)
    lanes = [Lane(exe, deal, plan, kind, max(1, round(rounds * scale())), work, window, seed + k)
             for k, (kind, rounds) in enumerate(sorted(kinds.items()))]
    threads = [threading.Thread(target=lane.run) for lane in lanes]
    started = time.monotonic()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    failures = [failure for lane in lanes for failure in lane.failures]
    for failure in failures:
        print("kill test: " + failure)
    print("kill test (%s): %d ends (%s) in %.1f s, %d moves of play, seed %d (TAVOLIN8_KILL_SEED)" %
          (mode, sum(lane.ended for lane in lanes),
           ", ".join("%s %d" % (lane.kind, lane.ended) for lane in lanes),
           time.monotonic() - started, len(plan.steps), seed))
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
