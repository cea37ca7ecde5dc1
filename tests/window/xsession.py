"""The game in a real window on a private X server: Xvfb, xdotool and ImageMagick.

Used by the real-window test and by the tool that records the mouse game kept in tests/data. Points are
design points of the 640 x 960 table (origin bottom left, y up), as in scripts and dumps.
"""
import ctypes
import json
import os
import shutil
import subprocess
import tempfile
import time

TOOLS = ("Xvfb", "xdotool", "import", "compare")
# A screen on which the window's default size (90 % of the screen height, 2:3) is 640 x 960: the
# window's pixels are then the design points, as in the headless screenshots.
SCREEN = "720x1067x24"
WIDTH, HEIGHT = 640, 960


def missing_tools():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


def fresh_workdir(work, test_name):
    """Empties WORK for a test run. False, after saying which tools are missing, when the test must be
    skipped (exit status 77)."""
    missing = missing_tools()
    if missing:
        print("%s skipped: %s not installed (scripts/setup installs them)" % (test_name, ", ".join(missing)))
        return False
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    return True


class XSession:
    """A private Xvfb display (SCREEN, or `screen` as "WIDTHxHEIGHTxDEPTH"); the game is started on it
    with start_game."""

    def __init__(self, screen=SCREEN):
        read, write = os.pipe()
        # -displayfd: the server picks a free display and writes its number once it accepts clients.
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", screen, "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("SDL_VIDEODRIVER", None)  # CTest may ask for the dummy driver elsewhere
        self.game = None
        self.window = None
        self.origin = (0, 0)
        self.size = (WIDTH, HEIGHT)

    def close(self):
        if self.game and self.game.poll() is None:
            self.game.kill()
            self.game.wait()
        self.server.terminate()
        self.server.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def start_game(self, exe, args, log_path):
        log = open(log_path, "w")
        self.game = subprocess.Popen([exe, *args], env=self.env, stdout=log, stderr=log)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.game.poll() is not None:
                raise RuntimeError("the game ended before its window appeared (see %s)" % log_path)
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.game.pid)],
                                   env=self.env, capture_output=True, text=True).stdout.split()
            if found:
                self.window = int(found[0])
                break
            time.sleep(0.05)
        else:
            raise RuntimeError("no window of the game appeared")
        self.origin, self.size = self.geometry()

    def geometry(self):
        """The game window's ((x, y), (width, height)) on the screen now."""
        geometry = dict(line.split("=", 1) for line in
                        self.xdotool("getwindowgeometry", "--shell", self.window).split())
        return (int(geometry["X"]), int(geometry["Y"])), (int(geometry["WIDTH"]), int(geometry["HEIGHT"]))

    def start_recorded_game(self, exe, deal, data_dir, work):
        """The game without sound on DEAL in its DATA_DIR, its input recorded as WORK/window.script and
        its output in WORK/window.log."""
        self.env["SDL_AUDIODRIVER"] = "dummy"
        self.start_game(exe, ["--deal", deal, "--data-dir", data_dir, "--record", os.path.join(work, "window.script")],
                        os.path.join(work, "window.log"))

    def pixel(self, x, y):
        """Screen pixel of the design point (x, y)."""
        return (int(self.origin[0] + x * self.size[0] / WIDTH),
                int(self.origin[1] + (HEIGHT - y) * self.size[1] / HEIGHT))

    def click(self, x, y):
        px, py = self.pixel(x, y)
        self.xdotool("mousemove", px, py, "click", 1)

    def key(self, name):
        self.xdotool("key", "--window", self.window, name)

    def grab(self):
        """The window's pixels, raw RGB."""
        return subprocess.run(["import", "-window", str(self.window), "-depth", "8", "rgb:-"],
                              env=self.env, check=True, capture_output=True).stdout

    def settle(self, timeout=20.0, quiet=0.25):
        """Waits until the window shows the same picture for `quiet` seconds; returns the picture."""
        deadline = time.monotonic() + timeout
        last = self.grab()
        since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.08)
            now = self.grab()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return now
        raise RuntimeError("the window never came to rest")

    def close_window(self):
        """Sends WM_DELETE_WINDOW, as a window manager's close button does."""
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                        ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            raise RuntimeError("cannot open " + self.display)
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = self.window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(display, self.window, 0, 0, ctypes.byref(event))
        x11.XFlush(display)
        x11.XCloseDisplay(display)

    def wait_game(self, timeout=30):
        return self.game.wait(timeout=timeout)

    def _x11(self):
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                           ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                           ctypes.POINTER(ctypes.c_void_p)]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        return x11

    def cursor_name(self):
        """The name of the pointer's shape now ("hand2" for a hand; "" for the default arrow), or None
        when libXfixes is not there to say."""
        class CursorImage(ctypes.Structure):
            _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                        ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                        ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.c_void_p), ("atom", ctypes.c_ulong),
                        ("name", ctypes.c_char_p)]
        try:
            fixes = ctypes.cdll.LoadLibrary("libXfixes.so.3")
        except OSError:
            return None
        x11 = self._x11()
        fixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
        fixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            raise RuntimeError("cannot open " + self.display)
        try:
            image = fixes.XFixesGetCursorImage(display)
            name = image.contents.name.decode() if image and image.contents.name else ""
            if image:
                x11.XFree(image)
            return name
        finally:
            x11.XCloseDisplay(display)

    def window_property(self, name, longs=64):
        """The first `longs` values (C longs) of the window's property `name`, and how many it holds in
        all; ([], 0) when it has none."""
        x11 = self._x11()
        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            raise RuntimeError("cannot open " + self.display)
        try:
            atom = x11.XInternAtom(display, name.encode(), 0)
            kind, form, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
            data = ctypes.c_void_p()
            if x11.XGetWindowProperty(display, self.window, atom, 0, longs, 0, 0, ctypes.byref(kind),
                                      ctypes.byref(form), ctypes.byref(count), ctypes.byref(after),
                                      ctypes.byref(data)) != 0 or not data.value:
                return [], 0
            values = list(ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[:count.value]) if form.value == 32 else []
            x11.XFree(data)
            return values, count.value + after.value // 4
        finally:
            x11.XCloseDisplay(display)


def differing_pixels(window_rgb, png_path, fuzz="6%"):
    """Pixels of the raw window picture that differ from the PNG by more than `fuzz` per channel."""
    with tempfile.NamedTemporaryFile(suffix=".rgb") as raw:
        raw.write(window_rgb)
        raw.flush()
        result = subprocess.run(["compare", "-metric", "AE", "-fuzz", fuzz, "-size", "%dx%d" % (WIDTH, HEIGHT),
                                 "-depth", "8", "rgb:" + raw.name, png_path, "null:"],
                                capture_output=True, text=True)
    if result.returncode > 1:
        raise RuntimeError("compare failed: " + result.stderr)
    return int(float(result.stderr.split()[0]))


def save_png(window_rgb, path):
    with tempfile.NamedTemporaryFile(suffix=".rgb") as raw:
        raw.write(window_rgb)
        raw.flush()
        subprocess.run(["convert", "-size", "%dx%d" % (WIDTH, HEIGHT), "-depth", "8", "rgb:" + raw.name, path],
                       capture_output=True)


def run_headless(exe, data_dir, script_text, cwd, extra=()):
    """Runs a script headless; returns the finished process (stdout, stderr as text)."""
    return subprocess.run([exe, "--headless", "--data-dir", data_dir, *extra, "--script", "-"],
                          input=script_text, cwd=cwd, capture_output=True, text=True,
                          env=dict(os.environ, SDL_AUDIODRIVER="dummy"))


def replay_failures(exe, saved, work):
    """The window's recording (WORK/window.script) replayed headless must save the very game the window
    saved at `saved`: the failures, none when it does."""
    replay = os.path.join(work, "replay-data")
    result = run_headless(exe, replay, open(os.path.join(work, "window.script")).read(), work)
    if result.returncode != 0:
        return ["the window's recording does not replay: " + result.stderr]
    if open(saved, "rb").read() != open(os.path.join(replay, "cards"), "rb").read():
        return ["the replayed recording saved another game than the window (%s, %s)" %
                (saved, os.path.join(replay, "cards"))]
    return []


def load(path):
    with open(path) as f:
        return json.load(f)


def locate(dump, target):
    """Design point of a target in a dump: ("card", "c13"), ("button", "draw") or ("dialog", "Close")."""
    kind, name = target
    game = dump["game"]
    if kind == "card":
        for sprite in game["cards"]:
            if sprite["card"] == name and sprite["where"] != "other":
                return sprite["x"], sprite["y"]
        raise RuntimeError("card %s is not on the table" % name)
    if kind == "button":
        button = game["buttons"][name]
        return button["x"], button["y"]
    for control in reversed(game["dialogs"][-1]["controls"]) if game["dialogs"] else []:
        if control["type"] == "button" and control.get("title") == name and control["touchable"]:
            return control["x"], control["y"]
    raise RuntimeError("no open dialog has a %s button" % name)


class Plan:
    """Finds the design point of every step by playing the steps headless, one run per step."""

    def __init__(self, exe, workdir, prelude, args=()):
        self.exe, self.workdir, self.args = exe, workdir, list(args)
        self.script = prelude
        self.points = []

    def run(self, script):
        """Runs `script` headless in a fresh data directory, from the work directory."""
        data = tempfile.mkdtemp(dir=self.workdir)
        try:
            result = run_headless(self.exe, data, script, self.workdir, self.args)
        finally:
            shutil.rmtree(data, ignore_errors=True)
        if result.returncode != 0:
            raise RuntimeError("headless plan failed: " + result.stderr)
        return result

    def add(self, target, after="idle\n"):
        """The next click, on `target` as the game stands now; `after` follows it in the script."""
        state = json.loads(self.run(self.script + "dump -\n").stdout)
        point = locate(state, target)
        self.points.append(point)
        self.script += "tap %r %r\n%s" % (point[0], point[1], after)
        return point
