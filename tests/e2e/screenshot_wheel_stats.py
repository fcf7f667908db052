"""Photographs the console's wheel statistics in the real program, in English and Persian.

    python3 tests/e2e/screenshot_wheel_stats.py BUILD_DIR OUT_DIR

Writes wheel-stats-en.png and wheel-stats-fa.png: the day of the known journal whose counts a fair
wheel gives less than once in a hundred times (test_wheel_stats). The machine's fonts are hidden
from the web engine: the pages draw in the fonts they carry, as on any PC.
"""

import os
import shutil
import sys
import tempfile

from rr_e2e import machine_fonts_hidden, wait_for
from test_wheel_stats import WheelStatsScene


def main(build_dir, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    fonts_dir = tempfile.mkdtemp(prefix="rr-fonts-")
    scene = WheelStatsScene(build_dir, machine_fonts_hidden(fonts_dir), unreadable_day=False)
    try:
        console = scene.console
        scene.show_day("2026-12-15", 745)
        console.screenshot(os.path.join(out_dir, "wheel-stats-en.png"))
        console.evaluate("window.host.update_table_settings('Table 1', 'persian')")
        wait_for(lambda: console.evaluate("document.documentElement.dir") == "rtl",
                 what="the console in Persian")
        wait_for(lambda: scene.verdict()[0] != "unusual: p < 0.01", what="the verdict in Persian")
        console.screenshot(os.path.join(out_dir, "wheel-stats-fa.png"))
    finally:
        scene.close()
        shutil.rmtree(fonts_dir, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
