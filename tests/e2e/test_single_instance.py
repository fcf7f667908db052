"""One program per site directory: a second start hands over to the first and ends."""

import json
import os
import signal
import time
import unittest

from rr_e2e import Installation, wait_for

BUILD_DIR = os.environ.get("RR_BUILD_DIR", "")
HANDOVER_LIMIT = 10  # seconds: "within a few seconds", with room for a loaded machine

RECORD = """(async function (first, count) {
  var ok = 0;
  for (var i = first; i < first + count; i++) {
    var reply = await window.host.submit_spin(i %% 37, 'one-' + i);
    if (reply.status === 'success') ok++;
  }
  return ok;
})(%d, %d)"""


def open_console(program):
    launcher = program.page("/launcher.html")
    wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"), what="a lit lamp")
    launcher.click('#channel-0 .app-btn[data-file="user"]')
    console = program.page("/user.html")
    wait_for(lambda: console.evaluate("!!window.host"), what="the console's host")
    return launcher, console


class SingleInstance(unittest.TestCase):
    def setUp(self):
        self.installation = Installation(BUILD_DIR)
        self.addCleanup(self.installation.__exit__)
        self.table_file = os.path.join(self.installation.site_dir, "velmoran.json")

    def tokens(self):
        with open(self.table_file, encoding="utf-8") as file:
            return [r["token"] for r in json.load(file)["Data"]]

    def test_second_start_brings_the_first_to_the_front_and_exits_zero(self):
        with self.installation.start() as first:
            launcher, console = open_console(first)
            self.assertEqual(console.evaluate(RECORD % (0, 3)), 3)
            # The console, full screen, has the focus now.
            wait_for(lambda: not launcher.evaluate("document.hasFocus()"), what="focus to move")

            started = time.monotonic()
            second = self.installation.start()
            self.addCleanup(second.stop)
            self.assertEqual(second.wait_exit(HANDOVER_LIMIT), 0)
            print(f"\nsecond start ended after {time.monotonic() - started:.2f} s")
            # No second server and no second remote: the first program has the only pages.
            self.assertEqual(second.stderr.count("DevTools listening"), 0)
            self.assertEqual([u.rsplit("/", 1)[1] for u in first.page_urls()],
                             ["launcher.html", "user.html"])
            wait_for(lambda: launcher.evaluate("document.hasFocus()"),
                     what="the remote to come to the front")

            # Rounds recorded afterwards are all in the file.
            self.assertEqual(console.evaluate(RECORD % (3, 5)), 5)
            self.assertEqual(self.tokens(), [f"one-{i}" for i in range(7, -1, -1)])

    def test_a_lock_left_by_a_killed_program_is_taken_over(self):
        killed = self.installation.start()
        killed.page("/launcher.html")
        self.assertTrue(os.path.exists(os.path.join(self.installation.site_dir,
                                                    "roulette-remote.lock")))
        killed.process.send_signal(signal.SIGKILL)
        killed.stop()

        with self.installation.start() as program:
            _, console = open_console(program)
            self.assertEqual(console.evaluate(RECORD % (0, 2)), 2)
            self.assertEqual(self.tokens(), ["one-1", "one-0"])
            self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    unittest.main()
