"""End-to-end harness: runs the installed Roulette Remote and drives its pages.

The program runs under Qt's offscreen platform with a chosen screen layout; its web engine's
DevTools port lets a test read and change each page, click, call ``window.host`` and take
screenshots. Every run gets free ports and temporary directories of its own, so tests can run in
parallel.

    from rr_e2e import Installation

    with Installation(build_dir, pages={"user.html": "<!doctype html>..."}) as inst:
        with inst.start(screens=2) as program:
            launcher = program.page("/launcher.html")          # waits until it is there
            program.wait_for(lambda: launcher.evaluate("led('0')"))
            launcher.click('#channel-1 [data-file="user"]')     # a real mouse click
            admin = program.page("/user.html")
            admin.evaluate("window.host.get_initial_data()")    # Promises are awaited
            admin.screenshot("/tmp/admin.png")
        status, output = program.exit_status, program.stdout

``start(x_display=True)`` runs the program on the X display of the environment instead (one
screen, as under ``xvfb-run``), where real windows can be listed and photographed.

``Installation`` installs the build with ``cmake --install`` into a temporary directory, then
writes the given site files (a value of None removes the file). ``start`` accepts a screen
count or a list of (width, height) sizes placed side by side, and extra environment variables.
``machine_fonts_hidden(dir)`` answers the environment that hides the machine's fonts from the
web engine, so that a page draws only in the fonts it carries. ``program.stop()`` kills the process if it is still running; ``program.wait_exit(timeout)``
waits for it to end by itself. Both answer the exit status; ``program.stdout`` holds its output.
The page server answers only the program's engine: a test that asks it itself sends
``{KEY_HEADER: program.page_server_key()}`` along.
"""

import base64
import itertools
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.request

import websocket

# How long a wait may last: a ceiling for shared, heavily loaded machines, where an engine
# process can take many seconds to start; a working program answers far sooner.
TIMEOUT = 40.0

# The header of the page server's key (src/page_server/request_key.h).
KEY_HEADER = "X-RR-Key"

# Settles once the faces the page's text needs have loaded and a frame with them has been drawn.
DRAWN_WITH_FACES = ("document.fonts.ready.then(() => new Promise((done) => "
                    "requestAnimationFrame(() => requestAnimationFrame(done))))")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for(condition, timeout=TIMEOUT, interval=0.05, what="condition"):
    """Calls ``condition`` until it answers a true value, and answers that value."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = condition()
            if value:
                return value
        except Exception as error:  # the target may not be ready yet
            last_error = error
        time.sleep(interval)
    raise TimeoutError(f"timed out waiting for {what}" + (f": {last_error}" if last_error else ""))


class EvaluationError(RuntimeError):
    pass


class Page:
    """One page target of the DevTools protocol."""

    def __init__(self, target):
        self.url = target["url"]
        self._socket = websocket.create_connection(target["webSocketDebuggerUrl"], timeout=TIMEOUT)
        self._ids = itertools.count(1)
        self._kept_methods = set()
        self.events = []  # the events of the methods named to ``keep_events``, in order

    def keep_events(self, *methods):
        """Keeps the DevTools events of ``methods`` in ``events`` from now on. They are read
        while the page answers a call: any call after an event has it in ``events``."""
        self._kept_methods.update(methods)

    def close(self):
        self._socket.close()

    def send(self, method, **params):
        message_id = next(self._ids)
        self._socket.send(json.dumps({"id": message_id, "method": method, "params": params}))
        while True:
            reply = json.loads(self._socket.recv())
            if reply.get("method") in self._kept_methods:
                self.events.append(reply)
            if reply.get("id") == message_id:
                if "error" in reply:
                    raise EvaluationError(f"{method}: {reply['error']}")
                return reply["result"]

    def evaluate(self, expression, await_promise=True):
        """Answers the expression's value; a thrown error or rejected Promise raises."""
        result = self.send("Runtime.evaluate", expression=expression, awaitPromise=await_promise,
                           returnByValue=True)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise EvaluationError(text)
        return result["result"].get("value")

    def sent_headers(self, path):
        """The headers the engine sent, as they left it, for a fetch of ``path`` by this page."""
        self.send("Network.enable")
        try:
            fetch_id = next(self._ids)
            self._socket.send(json.dumps({"id": fetch_id, "method": "Runtime.evaluate", "params": {
                "expression": "fetch(%s, {cache: 'no-store'}).then(function (r) { return 0; })"
                              % json.dumps(path), "awaitPromise": True}}))
            ours, sent, answered = set(), {}, False
            while not (answered and ours & sent.keys()):
                message = json.loads(self._socket.recv())
                params = message.get("params", {})
                if message.get("method") == "Network.requestWillBeSent":
                    if params["request"]["url"].endswith(path):
                        ours.add(params["requestId"])
                elif message.get("method") == "Network.requestWillBeSentExtraInfo":
                    sent[params["requestId"]] = params["headers"]
                elif message.get("id") == fetch_id:
                    answered = True
            return sent[min(ours & sent.keys())]
        finally:
            self.send("Network.disable")

    def click(self, selector):
        """Presses and releases the left mouse button on the middle of the element, once the page
        has drawn a frame with its faces: the engine drops input that reaches a page before its
        first frame, which a busy machine showed after a reload (one click in ten lost)."""
        self.evaluate(DRAWN_WITH_FACES)
        box = self.evaluate(
            "(function () { var r = document.querySelector(%s).getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(selector))
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
                      clickCount=1)

    def screenshot(self, path):
        """Photographs the page once the faces its text needs have loaded and been drawn."""
        self.evaluate(DRAWN_WITH_FACES)
        # Encoding a 4K screen takes a busy machine far longer than any other call.
        self._socket.settimeout(6 * TIMEOUT)
        try:
            data = self.send("Page.captureScreenshot", format="png")["data"]
        finally:
            self._socket.settimeout(TIMEOUT)
        with open(path, "wb") as file:
            file.write(base64.b64decode(data))


class Program:
    """A running roulette-remote process."""

    def __init__(self, install_dir, screens, env, x_display=False, args=(), wrapper=()):
        self.install_dir = install_dir
        self.debug_port = free_port()
        self._dir = tempfile.mkdtemp(prefix="rr-run-")
        screens_file = os.path.join(self._dir, "screens.json")
        with open(screens_file, "w") as file:
            json.dump({"screens": screen_layout(screens)}, file)
        if x_display:
            environment = dict(os.environ, QT_QPA_PLATFORM="xcb")
        else:
            environment = {k: v for k, v in os.environ.items()
                           if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
            environment["QT_QPA_PLATFORM"] = f"offscreen:configfile={screens_file}"
        environment.update({
            "QTWEBENGINE_DISABLE_SANDBOX": "1",
            "XDG_RUNTIME_DIR": self._dir,
        })
        environment.update(env or {})
        self._pages = []
        self.exit_status = None
        # The debugging port is only probed free; another program can take it before the engine
        # binds it, and the engine then goes on without one. Start again on a new port until the
        # engine says it listens on its own, so that no test drives another test's program.
        for attempt in range(5):
            environment["QTWEBENGINE_REMOTE_DEBUGGING"] = f"127.0.0.1:{self.debug_port}"
            self._stdout = open(os.path.join(self._dir, "stdout"), "w+b")
            self._stderr = open(os.path.join(self._dir, "stderr"), "w+b")
            # A wrapper (a command that ends by running its arguments) sets the program's
            # surroundings up, such as a read-only site folder.
            self.process = subprocess.Popen([*wrapper, os.path.join(install_dir, "roulette-remote"),
                                             *args],
                                            cwd=self._dir, env=environment, stdout=self._stdout,
                                            stderr=self._stderr)
            if self._debugging_started() or attempt == 4:
                return
            self.process.kill()
            self.process.wait()
            self._stdout.close()
            self._stderr.close()
            self.debug_port = free_port()

    def _debugging_started(self):
        """Waits for the engine's word on its debugging port: True when it listens there, False
        when it could not bind it. A program that ends first (a start failure under test) or
        starts no engine within the time answers True: its tests look at it themselves."""
        listening = f"DevTools listening on ws://127.0.0.1:{self.debug_port}/".encode()
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline and self.process.poll() is None:
            with open(self._stderr.name, "rb") as file:
                errors = file.read()
            if listening in errors:
                return True
            if b"Cannot start http server for devtools" in errors:
                return False
            time.sleep(0.05)
        return True

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def targets(self):
        """The DevTools targets of type page: dicts with url, title, webSocketDebuggerUrl."""
        with urllib.request.urlopen(f"http://127.0.0.1:{self.debug_port}/json", timeout=2) as r:
            return [t for t in json.load(r) if t.get("type") == "page"]

    def page_urls(self):
        return sorted(t["url"] for t in self.targets())

    def page(self, path_suffix, timeout=TIMEOUT):
        """Connects to the page whose URL ends with ``path_suffix``, waiting until it exists
        and its document has loaded."""
        target = wait_for(lambda: next((t for t in self.targets()
                                        if t["url"].endswith(path_suffix)), None),
                          timeout, what=f"a page {path_suffix}")
        page = Page(target)
        self._pages.append(page)
        # The target exists before its document has replaced the empty one it starts with.
        loaded = ("document.readyState === 'complete' && location.pathname.endsWith(%s)"
                  % json.dumps(path_suffix))
        wait_for(lambda: page.evaluate(loaded), timeout, what=f"{path_suffix} to load")
        return page

    def wait_for(self, condition, timeout=TIMEOUT, what="condition"):
        return wait_for(condition, timeout, what=what)

    def page_server_key(self):
        """The key the engine adds to each of its requests to the page server, which answers no
        other request: read from a request of the launcher page as the engine sent it, for a test
        that asks the page server itself (``KEY_HEADER``)."""
        headers = self.page("/launcher.html").sent_headers("/chip.ico")
        return next(value for name, value in headers.items() if name.lower() == KEY_HEADER.lower())

    def wait_exit(self, timeout=TIMEOUT):
        self.exit_status = self.process.wait(timeout)
        return self.exit_status

    def stop(self):
        for page in self._pages:
            try:
                page.close()
            except Exception:
                pass
        self._pages = []
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
        self.exit_status = self.process.wait()
        shutil.rmtree(self._dir, ignore_errors=True)
        return self.exit_status

    @property
    def stdout(self):
        self._stdout.seek(0)
        return self._stdout.read().decode("utf-8", "replace")

    @property
    def stderr(self):
        self._stderr.seek(0)
        return self._stderr.read().decode("utf-8", "replace")


# Fontconfig that knows only DejaVu, which no page names: the machine's other fonts are hidden.
# (With no font at all the engine's renderer ends.) Text is rendered as Debian's fontconfig
# renders it by default (slight hinting, grey antialiasing), so that a page looks the same as
# with the machine's fonts when it draws only in the fonts it carries.
HIDDEN_FONTS_CONFIG = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>%s</cachedir>
  <match target="pattern">
    <edit name="hintstyle" mode="append"><const>hintslight</const></edit>
    <edit name="antialias" mode="append"><bool>true</bool></edit>
    <edit name="lcdfilter" mode="append"><const>lcddefault</const></edit>
  </match>
</fontconfig>
"""


def machine_fonts_hidden(directory):
    """Environment for ``start`` in which the web engine sees none of the fonts the pages name."""
    path = os.path.join(directory, "fonts.conf")
    with open(path, "w") as file:
        file.write(HIDDEN_FONTS_CONFIG % os.path.join(directory, "fontconfig-cache"))
    return {"FONTCONFIG_FILE": path}


def screen_layout(screens):
    sizes = [(1280, 720)] * screens if isinstance(screens, int) else list(screens)
    layout, x = [], 0
    for index, (width, height) in enumerate(sizes):
        layout.append({"name": f"S{index}", "x": x, "y": 0, "width": width, "height": height,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})
        x += width
    return layout


class Installation:
    """A temporary installation of the build with chosen site files."""

    def __init__(self, build_dir, pages=None):
        self.dir = tempfile.mkdtemp(prefix="rr-install-")
        subprocess.run(["cmake", "--install", build_dir, "--prefix", self.dir], check=True,
                       stdout=subprocess.DEVNULL)
        self.site_dir = os.path.join(self.dir, "_internal", "roulette")
        for name, content in (pages or {}).items():
            self.write_site_file(name, content)

    def write_site_file(self, name, content):
        path = os.path.join(self.site_dir, name)
        if content is None:
            if os.path.lexists(path):
                os.remove(path)
            return
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as file:
            file.write(content)

    def start(self, screens=1, env=None, x_display=False, args=(), wrapper=()):
        return Program(self.dir, screens, env, x_display, args, wrapper)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.dir, ignore_errors=True)
