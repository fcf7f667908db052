"""The launcher window of the installed program, driven for real under the offscreen platform."""

import os
import subprocess
import time
import unittest

from rr_e2e import Installation, wait_for

BUILD_DIR = os.environ.get("RR_BUILD_DIR", "")
FIXTURES = os.path.join(os.path.dirname(__file__), "fixtures")
FIXTURE = open(os.path.join(FIXTURES, "page.html")).read()
# Pages carry no inline script: the page server's policy allows only files of the site.
PAGES = dict({name: FIXTURE for name in ("user.html", "monitor.html", "edittranslate.html")},
             **{"js/fixture-page.js": open(os.path.join(FIXTURES, "page.js")).read()})

KEY = '#channel-%d .app-btn[data-file="%s"]'
LAMPS_AND_KEYS = """[0, 1].map(function (s) {
  return [document.getElementById('led-' + s).classList.contains('on'),
          Array.prototype.map.call(document.querySelectorAll('#channel-' + s + ' .app-btn'),
                                   function (k) { return k.disabled; })];
})"""


# Records the arguments of every toggle_window call the page sends to the host.
RECORD_TOGGLE_CALLS = """(function () {
  window.toggleCalls = [];
  var transport = qt.webChannelTransport, send = transport.send.bind(transport);
  transport.send = function (message) {
    var data = JSON.parse(message);
    if (data.args && data.args[0] === 'toggle_window') window.toggleCalls.push(JSON.parse(data.args[1]));
    return send(message);
  };
})()"""


def is_active(launcher, screen, kind):
    return launcher.evaluate("document.querySelector('%s').classList.contains('active')"
                             % (KEY % (screen, kind)))


class LauncherCase(unittest.TestCase):
    screens = 2

    def setUp(self):
        self.installation = Installation(BUILD_DIR, PAGES)
        self.addCleanup(self.installation.__exit__)
        self.program = self.installation.start(screens=self.screens)
        self.addCleanup(self.program.stop)
        self.launcher = self.program.page("/launcher.html")
        # The screen count has been applied once a lamp is lit.
        wait_for(lambda: self.launcher.evaluate("!!document.querySelector('.led.on')"),
                 what="a lit lamp")


class OneScreen(LauncherCase):
    screens = 1

    def test_second_channel_is_dark_and_disabled(self):
        self.assertEqual(self.launcher.evaluate(LAMPS_AND_KEYS),
                         [[True, [False, False, False]], [False, [True, True, True]]])

    def test_click_on_a_disabled_key_opens_nothing(self):
        self.launcher.evaluate(RECORD_TOGGLE_CALLS)
        self.launcher.click(KEY % (1, "user"))
        # A click on an enabled key after it is recorded, so the first click has been handled.
        self.launcher.click(KEY % (0, "monitor"))
        wait_for(lambda: self.launcher.evaluate("window.toggleCalls.length"),
                 what="the enabled key's call")
        self.assertEqual(self.launcher.evaluate("window.toggleCalls"), [["monitor", 0]])
        self.assertEqual(self.launcher.evaluate("window.host.toggle_window('user', 1)"),
                         "unavailable")


class TwoScreens(LauncherCase):
    def test_both_channels_lit_and_enabled(self):
        self.assertEqual(self.launcher.evaluate(LAMPS_AND_KEYS),
                         [[True, [False] * 3], [True, [False] * 3]])

    def test_key_opens_page_full_screen_on_its_screen_and_closes_it(self):
        self.launcher.click(KEY % (1, "user"))
        admin = self.program.page("/user.html")
        wait_for(lambda: admin.evaluate("!!window.host"), what="the bridge")
        self.assertEqual(admin.evaluate("window.hostReadyEvents + window.hostBeforeScript"), 1)
        self.assertEqual(admin.evaluate("[screenX, screenY, innerWidth, innerHeight]"),
                         [1280, 0, 1280, 720])
        self.assertTrue(admin.evaluate("typeof window.host.get_initial_data === 'function'"))
        wait_for(lambda: is_active(self.launcher, 1, "user"), what="lit key")
        self.assertFalse(is_active(self.launcher, 0, "user"))

        self.launcher.click(KEY % (1, "user"))
        wait_for(lambda: not any(t["url"].endswith("/user.html")
                                 for t in self.program.targets()), what="page window closed")
        wait_for(lambda: not is_active(self.launcher, 1, "user"), what="dark key")

    def test_page_closed_by_its_own_page_darkens_its_key(self):
        self.launcher.click(KEY % (0, "edittranslate"))
        editor = self.program.page("/edittranslate.html")
        wait_for(lambda: is_active(self.launcher, 0, "edittranslate"), what="lit key")
        editor.evaluate("window.close()")
        wait_for(lambda: not is_active(self.launcher, 0, "edittranslate"), what="dark key")
        self.assertEqual(len(self.program.targets()), 1)
        # The key opens a new window afterwards.
        self.launcher.click(KEY % (0, "edittranslate"))
        self.program.page("/edittranslate.html")

    def test_display_page_gets_no_host_and_operator_pages_their_own(self):
        self.launcher.click(KEY % (0, "monitor"))
        self.launcher.click(KEY % (0, "user"))
        monitor = self.program.page("/monitor.html")
        admin = self.program.page("/user.html")
        wait_for(lambda: admin.evaluate("!!window.host"), what="operator host")
        time.sleep(0.3)
        self.assertEqual(monitor.evaluate("[typeof window.host, window.hostReadyEvents]"),
                         ["undefined", 0])
        answer = admin.evaluate("window.host.get_initial_data()")
        self.assertEqual(list(answer)[:2], ["status", "user_name"])

    def test_failed_call_rejects_with_its_text(self):
        with self.assertRaisesRegex(Exception, "toggle_window\\(\\) takes 2 arguments, 1 given"):
            self.launcher.evaluate("window.host.toggle_window('user')")
        self.assertEqual(self.launcher.evaluate("window.host.toggle_window('settings', 0)"),
                         "unavailable")

    def test_reset_hook_darkens_only_its_key(self):
        active = self.launcher.evaluate("""
            document.querySelectorAll('.app-btn').forEach(function (k) { k.classList.add('active'); });
            window.__resetButton('monitor', 1);
            Array.prototype.map.call(document.querySelectorAll('.app-btn'), function (k) {
              return k.dataset.file + k.dataset.screen + (k.classList.contains('active') ? '+' : '-');
            })""")
        self.assertEqual(active, ["edittranslate0+", "monitor0+", "user0+",
                                  "edittranslate1+", "user1+", "monitor1-"])

    def test_page_with_host_stays_on_its_origin(self):
        self.launcher.click(KEY % (0, "user"))
        admin = self.program.page("/user.html")
        origin = admin.evaluate("location.origin")
        admin.evaluate("window.stayed = true")
        admin.evaluate("location.href = 'http://localhost:%s/user.html'" % origin.split(":")[-1])
        # A navigation that went through would drop the marker, however late it came.
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            self.assertEqual(admin.evaluate("[location.origin, window.stayed === true]"),
                             [origin, True])
            time.sleep(0.1)


class Ending(unittest.TestCase):
    def test_missing_pages_stop_the_start_with_status_one(self):
        pages = dict(PAGES, **{"monitor.html": None, "edittranslate.html": None})
        with Installation(BUILD_DIR, pages) as installation:
            program = installation.start()
            self.assertEqual(program.wait_exit(), 1)
            site = installation.site_dir
            self.assertEqual(program.stdout,
                             "این فایل\u200cها پیدا نشدند:\nmonitor.html\nedittranslate.html\n\n"
                             "مسیر مورد انتظار:\n" + site + "\n")
            self.assertFalse(os.path.exists(os.path.join(site, "launcher.html")))
            program.stop()

    def test_start_removes_temporary_files_of_ended_saves(self):
        ended = subprocess.Popen(["true"])
        ended.wait()
        # Left behind by saves of a process that has ended, under the names the saves give them.
        leftovers = ["velmoran.json.tmp-%d-1" % ended.pid,
                     "languages/persian.json.tmp-%d-2" % ended.pid]
        pages = dict(PAGES, **{name: "{" for name in leftovers})
        with Installation(BUILD_DIR, pages) as installation:
            with installation.start() as program:
                program.page("/launcher.html")
                for name in leftovers:
                    self.assertFalse(os.path.exists(os.path.join(installation.site_dir, name)),
                                     name)

    def test_closing_the_last_window_ends_the_loop_with_zero(self):
        with Installation(BUILD_DIR, PAGES) as installation:
            with installation.start() as program:
                program.page("/launcher.html").evaluate("window.close()")
                self.assertEqual(program.wait_exit(), 0)

    def test_close_launcher_closes_everything_and_exits_zero(self):
        with Installation(BUILD_DIR, PAGES) as installation:
            with installation.start() as program:
                launcher = program.page("/launcher.html")
                wait_for(lambda: launcher.evaluate("!!window.host"), what="launcher host")
                self.assertEqual(launcher.evaluate("window.host.toggle_window('monitor', 0)"),
                                 "opened")
                self.assertIsNone(launcher.evaluate("window.host.close_launcher()"))
                self.assertEqual(program.wait_exit(), 0)


class ReadOnlySiteFolder(unittest.TestCase):
    """A site folder the program cannot write into (read only, or a full disk): the launcher page
    is served from memory, over an old file left there, and start-up goes on."""

    def test_the_launcher_page_is_served_from_memory(self):
        with Installation(BUILD_DIR, PAGES) as installation:
            site = installation.site_dir
            installation.write_site_file("launcher.html", "<!DOCTYPE html>an old page")
            if os.geteuid() == 0:
                # Root writes through a folder's permissions: a read-only mount of the folder,
                # in a mount namespace of the program's own.
                wrapper = ["unshare", "--mount", "sh", "-c",
                           'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" && '
                           'shift && exec "$@"', "sh", site]
            else:
                os.chmod(site, 0o555)
                wrapper = []
            try:
                self.check_start(installation, wrapper)
            finally:
                os.chmod(site, 0o755)
            with open(os.path.join(site, "launcher.html"), encoding="utf-8") as file:
                self.assertEqual(file.read(), "<!DOCTYPE html>an old page")

    def check_start(self, installation, wrapper):
        with installation.start(wrapper=wrapper) as program:
            launcher = program.page("/launcher.html")
            wait_for(lambda: launcher.evaluate("!!window.host"), what="launcher host")
            with open(os.path.join(os.path.dirname(__file__), "..", "..", "site",
                                   "launcher.html"), encoding="utf-8") as source:
                embedded = source.read().rstrip("\n")
            self.assertEqual(launcher.evaluate("fetch('/launcher.html').then(r => r.text())"),
                             embedded)
            self.assertEqual(launcher.evaluate("window.host.toggle_window('monitor', 0)"),
                             "opened")
            program.page("/monitor.html")
            self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    unittest.main()
