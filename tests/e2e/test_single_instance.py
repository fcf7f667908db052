"""One program per site directory: a second start hands over to the first and ends."""

import fcntl
import json
import os
import shutil
import signal
import socket
import time
import unittest

from rr_e2e import Installation, wait_for

BUILD_DIR = os.environ.get("RR_BUILD_DIR", "")
HANDOVER_LIMIT = 10  # seconds: "within a few seconds", with room for a loaded machine
# A start that finds a holder who does not answer tries to reach it for some seconds first.
REFUSAL_LIMIT = 30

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
        self.lock_file = os.path.join(self.installation.site_dir, "roulette-remote.lock")

    def remove_lock(self):
        if os.path.isdir(self.lock_file):
            shutil.rmtree(self.lock_file)
        elif os.path.lexists(self.lock_file):
            os.remove(self.lock_file)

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

    def test_a_first_start_in_a_new_folder_is_guarded(self):
        # The pages in _internal (resource lookup's second place) and no site directory yet: the
        # first start makes it for its lock before anything else.
        bundle_dir = os.path.dirname(self.installation.site_dir)
        for page in ("user.html", "monitor.html", "edittranslate.html"):
            shutil.move(os.path.join(self.installation.site_dir, page),
                        os.path.join(bundle_dir, page))
        shutil.rmtree(self.installation.site_dir)
        with self.installation.start() as first:
            first.page("/launcher.html")
            with open(self.lock_file, encoding="utf-8") as file:
                self.assertEqual(file.readline().strip(), str(first.process.pid))

            second = self.installation.start()
            self.addCleanup(second.stop)
            self.assertEqual(second.wait_exit(HANDOVER_LIMIT), 0)
            self.assertEqual(second.stderr.count("DevTools listening"), 0)
            self.assertIsNone(first.process.poll())

    def test_a_lock_that_no_running_program_holds_is_taken_over(self):
        # What a power cut can leave: a file made but not written, or written in part.
        def write(content):
            with open(self.lock_file, "wb") as file:
                file.write(content)

        left_behind = {
            "an empty file": lambda: write(b""),
            "garbage": lambda: write(b"\0\0\0\0\xff\xfe\x01garbage\n\n"),
            "a record of a program that is not running": lambda: write(
                b"999999999\nroulette-remote\nsome-other-computer\n"),
            "an empty folder": lambda: os.mkdir(self.lock_file),
        }
        for case, leave in left_behind.items():
            with self.subTest(case):
                leave()
                try:
                    with self.installation.start() as program:
                        program.page("/launcher.html")
                        with open(self.lock_file, encoding="utf-8") as file:
                            self.assertEqual(file.readline().strip(), str(program.process.pid))
                        self.assertIsNone(program.process.poll())
                finally:
                    self.remove_lock()

    def test_a_lock_that_cannot_be_taken_is_reported_with_status_one(self):
        def hold_without_answering():
            # Held as a running program holds it, by a process that never listens.
            holder = os.open(self.lock_file, os.O_RDWR | os.O_CREAT | os.O_EXCL)
            self.addCleanup(os.close, holder)
            os.write(holder, f"{os.getpid()}\nroulette-remote\n{socket.gethostname()}\n".encode())
            fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)

        def fill_folder():
            os.mkdir(self.lock_file)
            with open(os.path.join(self.lock_file, "kept.txt"), "w") as file:
                file.write("someone's file")

        cases = {
            "a running holder that does not answer": (hold_without_answering,
                                                      "پاسخ نمی\u200cدهد"),
            "a folder that is not empty": (fill_folder, "پوشه\u200cای هست"),
        }
        for case, (make, words) in cases.items():
            with self.subTest(case):
                make()
                try:
                    program = self.installation.start()
                    self.addCleanup(program.stop)
                    self.assertEqual(program.wait_exit(REFUSAL_LIMIT), 1)
                    self.assertIn(words, program.stdout)
                    self.assertTrue(program.stdout.rstrip("\n").endswith(self.lock_file))
                    self.assertEqual(program.stderr.count("DevTools listening"), 0)
                    # What stood there is left as it was.
                    if os.path.isdir(self.lock_file):
                        self.assertEqual(os.listdir(self.lock_file), ["kept.txt"])
                    else:
                        with open(self.lock_file, encoding="utf-8") as file:
                            self.assertEqual(file.readline().strip(), str(os.getpid()))
                finally:
                    self.remove_lock()


if __name__ == "__main__":
    unittest.main()
