"""Photographs the launcher window on an X display for the README.

    xvfb-run -a -s "-screen 0 1280x720x24" python3 tests/e2e/screenshot_launcher.py BUILD_DIR OUT.png
"""

import sys
import time

from rr_e2e import Installation, wait_for
from test_launcher import PAGES


def main(build_dir, out):
    with Installation(build_dir, PAGES) as installation:
        with installation.start(x_display=True) as program:
            launcher = program.page("/launcher.html")
            wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"),
                     what="a lit lamp")
            time.sleep(1)  # the lamp's colour and glow change over 0.25 s
            launcher.screenshot(out)


if __name__ == "__main__":
    main(*sys.argv[1:3])
