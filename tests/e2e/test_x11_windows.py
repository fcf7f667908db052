"""The real windows on an X display (run under xvfb-run): titles, places and sizes."""

import os
import re
import subprocess
import unittest

from rr_e2e import Installation, wait_for
from test_launcher import BUILD_DIR, KEY, PAGES


def windows():
    """Top-level windows as {title: geometry "WxH+X+Y"}."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True,
                          check=True).stdout
    return {m.group(1): m.group(2)
            for m in re.finditer(r'^\s+0x[0-9a-f]+ "([^"]*)": \(.*\)\s+(\d+x\d+\+-?\d+\+-?\d+)',
                                 tree, re.MULTILINE)}


class X11Windows(unittest.TestCase):
    def setUp(self):
        # Without a display this test would check nothing, so it fails instead of skipping.
        self.assertTrue(os.environ.get("DISPLAY"), "needs an X display: run it under xvfb-run")

    def test_launcher_window_and_page_window(self):
        with Installation(BUILD_DIR, PAGES) as installation:
            with installation.start(x_display=True) as program:
                launcher = program.page("/launcher.html")
                wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"),
                         what="a lit lamp")
                self.assertEqual(windows().get("Roulette Remote"), "160x210+40+40")

                launcher.click(KEY % (0, "user"))
                program.page("/user.html")
                wait_for(lambda: windows().get("admin") == "1280x720+0+0", what="admin window")
                launcher.click(KEY % (0, "user"))
                wait_for(lambda: "admin" not in windows(), what="admin window closed")


if __name__ == "__main__":
    unittest.main()
