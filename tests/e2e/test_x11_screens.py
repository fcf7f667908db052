"""Screens that come and go while the program runs, on a real X display: RandR monitors on one
wide Xvfb screen (run under xvfb-run with "-screen 0 3840x1080x24 +extension RANDR -noreset";
without -noreset the server would forget the monitors whenever its last client left)."""

import os
import subprocess
import unittest

from rr_e2e import Installation, wait_for
from test_launcher import BUILD_DIR, KEY, LAMPS_AND_KEYS, PAGES
from test_x11_windows import windows

# The croupier's screen and the players' TV, side by side on the one X screen.
CONSOLE_SCREEN = ["A", "1920/508x1080/286+0+0", "screen"]
TV = ["TV", "1920/508x1080/286+1920+0", "none"]
ONE_SCREEN = [[True, [False] * 3], [False, [True] * 3]]
TWO_SCREENS = [[True, [False] * 3], [True, [False] * 3]]


def xrandr(*args):
    subprocess.run(["xrandr", *args], check=True, stdout=subprocess.DEVNULL)


def set_monitor(monitor):
    xrandr("--setmonitor", *monitor)


def remove_monitor(monitor):
    xrandr("--delmonitor", monitor[0])


def place(title):
    """Where the window's top left is ("+X+Y"), or None when there is no such window. A page
    window is full screen on its screen; with no window manager to make it so on Xvfb, it keeps
    its own size there."""
    geometry = windows().get(title)
    return geometry and geometry[geometry.index("+"):]


def lamps_and_keys(launcher):
    try:
        return launcher.evaluate(LAMPS_AND_KEYS)
    except Exception:  # between two documents while the page loads again
        return None


def marked(page):
    """Answers whether the mark set_mark left is still there: the same document."""
    try:
        return page.evaluate("window.sameDocument === true")
    except Exception:
        return False


class X11Screens(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.environ.get("DISPLAY"), "needs an X display: run it under xvfb-run")
        set_monitor(CONSOLE_SCREEN)
        subprocess.run(["xrandr", "--delmonitor", TV[0]], stderr=subprocess.DEVNULL)

    def test_pages_follow_a_screen_that_comes_goes_and_comes_back(self):
        with Installation(BUILD_DIR, PAGES) as installation:
            with installation.start(x_display=True) as program:
                launcher = program.page("/launcher.html")
                wait_for(lambda: lamps_and_keys(launcher) == ONE_SCREEN, what="one screen")

                # A TV that comes up after the program: the remote offers it.
                set_monitor(TV)
                wait_for(lambda: lamps_and_keys(launcher) == TWO_SCREENS, what="the TV's keys")
                launcher.click(KEY % (1, "monitor"))
                launcher.click(KEY % (0, "user"))
                display = program.page("/monitor.html")
                console = program.page("/user.html")
                wait_for(lambda: place("Monitor") == "+1920+0", what="the display on the TV")
                wait_for(lambda: place("admin") == "+0+0", what="the console on its screen")
                display.evaluate("window.sameDocument = true")
                console.evaluate("window.sameDocument = true")
                launcher.evaluate("window.sameDocument = true")

                # The TV goes: its display closes (never moved onto the console's screen), the
                # remote is loaded again and offers one screen; the console is not touched.
                remove_monitor(TV)
                wait_for(lambda: "Monitor" not in windows(), what="the display to close")
                wait_for(lambda: lamps_and_keys(launcher) == ONE_SCREEN and not marked(launcher),
                         what="the remote to offer one screen")
                self.assertFalse(any(t["url"].endswith("/monitor.html")
                                     for t in program.targets()))
                self.assertEqual(place("admin"), "+0+0")
                self.assertTrue(marked(console), "the console was loaded again")

                # The TV comes back a moment later: the display opens on it again.
                set_monitor(TV)
                wait_for(lambda: place("Monitor") == "+1920+0", what="the display back on the TV")
                wait_for(lambda: lamps_and_keys(launcher) == TWO_SCREENS,
                         what="the remote to offer the TV again")
                display = program.page("/monitor.html")
                self.assertFalse(marked(display), "a new display window")
                self.assertEqual(place("admin"), "+0+0")
                self.assertTrue(marked(console), "the console was loaded again")

                # The remote's keys act on the windows as they now are.
                self.assertEqual(launcher.evaluate("window.host.toggle_window('monitor', 1)"),
                                 "closed")
                wait_for(lambda: "Monitor" not in windows(), what="the display to close by key")
                self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    unittest.main()
