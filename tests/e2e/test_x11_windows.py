"""The real windows on an X display (run under xvfb-run): titles, places and sizes, the remote
closed through its frame, and the screen saver held off while a page window is open."""

import os
import re
import subprocess
import time
import unittest

from Xlib import X, display, protocol
from Xlib.ext import screensaver

from rr_e2e import Installation, wait_for
from test_launcher import BUILD_DIR, KEY, PAGES

HANDOVER_LIMIT = 10  # seconds, as in test_single_instance


def windows():
    """Top-level windows as {title: geometry "WxH+X+Y"}."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True,
                          check=True).stdout
    return {m.group(1): m.group(2)
            for m in re.finditer(r'^\s+0x[0-9a-f]+ "([^"]*)": \(.*\)\s+(\d+x\d+\+-?\d+\+-?\d+)',
                                 tree, re.MULTILINE)}


def top_level_window(x, title):
    for window in x.screen().root.query_tree().children:
        if window.get_wm_name() == title:
            return window
    return None


def close_through_frame(title):
    """Asks the window to close as a window manager does when its frame's close button is
    pressed: the WM_DELETE_WINDOW message of WM_PROTOCOLS."""
    x = display.Display()
    try:
        window = top_level_window(x, title)
        protocols = x.intern_atom("WM_PROTOCOLS")
        message = protocol.event.ClientMessage(
            window=window, client_type=protocols,
            data=(32, [x.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(message)
        # A round trip, not only a flush: closing the connection right after a flush lost the
        # message about one time in twenty on Xvfb, and the remote then never closed.
        x.sync()
    finally:
        x.close()


def stays_on_top(title):
    x = display.Display()
    try:
        state = top_level_window(x, title).get_full_property(x.intern_atom("_NET_WM_STATE"),
                                                              X.AnyPropertyType)
        return state is not None and x.intern_atom("_NET_WM_STATE_ABOVE") in state.value
    finally:
        x.close()


class ScreenSaver:
    """The X screen saver, through a connection of the test's own, held for the whole test: the
    server of xvfb-run starts afresh, with its default settings, whenever its last client leaves."""

    def __init__(self):
        self._x = display.Display()

    def close(self):
        self._x.close()

    def after_idle(self, seconds):
        """Sets the screen saver to come on after `seconds` without input."""
        self._x.set_screen_saver(seconds, seconds, X.DefaultBlanking, X.DefaultExposures)
        self._x.sync()

    def reset(self):
        """Turns the screen saver off and starts its idle time anew, as input would."""
        self._x.force_screen_saver(X.ScreenSaverReset)
        self._x.sync()

    def on(self):
        return self._x.screen().root.screensaver_query_info().state == screensaver.StateOn


def lit_lamp(launcher):
    wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"), what="a lit lamp")


class X11Windows(unittest.TestCase):
    def setUp(self):
        # Without a display this test would check nothing, so it fails instead of skipping.
        self.assertTrue(os.environ.get("DISPLAY"), "needs an X display: run it under xvfb-run")

    def test_launcher_window_and_page_window(self):
        with Installation(BUILD_DIR, PAGES) as installation:
            with installation.start(x_display=True) as program:
                launcher = program.page("/launcher.html")
                lit_lamp(launcher)
                self.assertEqual(windows().get("Roulette Remote"), "160x210+40+40")

                launcher.click(KEY % (0, "user"))
                program.page("/user.html")
                wait_for(lambda: windows().get("admin") == "1280x720+0+0", what="admin window")
                launcher.click(KEY % (0, "user"))
                wait_for(lambda: "admin" not in windows(), what="admin window closed")

    def test_remote_closed_through_its_frame_comes_back_on_a_new_start(self):
        with Installation(BUILD_DIR, PAGES) as installation:
            with installation.start(x_display=True) as program:
                launcher = program.page("/launcher.html")
                lit_lamp(launcher)
                launcher.click(KEY % (0, "monitor"))
                program.page("/monitor.html")
                wait_for(lambda: "Monitor" in windows(), what="the display's window")

                # The display keeps the program running without its remote.
                close_through_frame("Roulette Remote")
                wait_for(lambda: "Roulette Remote" not in windows(), what="the remote to close")
                self.assertIsNone(program.process.poll())

                second = installation.start(x_display=True)
                self.addCleanup(second.stop)
                self.assertEqual(second.wait_exit(HANDOVER_LIMIT), 0)
                wait_for(lambda: windows().get("Roulette Remote") == "160x210+40+40",
                         what="the remote to come back")
                self.assertTrue(stays_on_top("Roulette Remote"))

                # Its keys answer as before, and the display is still open.
                launcher = program.page("/launcher.html")
                lit_lamp(launcher)
                launcher.click(KEY % (0, "user"))
                program.page("/user.html")
                wait_for(lambda: windows().get("admin") == "1280x720+0+0", what="admin window")
                self.assertIn("Monitor", windows())
                self.assertIsNone(program.process.poll())
                self.assertNotIn("closed", program.stdout)

    def test_the_screen_saver_is_held_off_while_a_page_window_is_open(self):
        saver = ScreenSaver()
        self.addCleanup(saver.close)
        saver.after_idle(1)
        with Installation(BUILD_DIR, PAGES) as installation:
            with installation.start(x_display=True) as program:
                launcher = program.page("/launcher.html")
                lit_lamp(launcher)
                # With the remote alone, the screen saver comes on after its second.
                saver.reset()
                wait_for(saver.on, what="the screen saver with no page window open")

                saver.reset()
                launcher.click(KEY % (0, "monitor"))
                program.page("/monitor.html")
                time.sleep(3)
                self.assertFalse(saver.on(), "the screen saver came on over the display")

                launcher.click(KEY % (0, "monitor"))
                wait_for(lambda: "Monitor" not in windows(), what="the display's window to close")
                wait_for(saver.on, what="the screen saver once the last page closed")

if __name__ == "__main__":
    unittest.main()
