"""What the installed program does with its command line and its output streams."""

import os
import signal
import time
import unittest

from rr_e2e import Installation, wait_for
import rr_procfs

BUILD_DIR = os.environ.get("RR_BUILD_DIR", "")
SITE_DIR = os.path.join(BUILD_DIR, "_internal", "roulette")
PAGES = {name: open(os.path.join(SITE_DIR, name), encoding="utf-8").read()
         for name in ("user.html", "monitor.html", "edittranslate.html")}

# Options that Qt and the web engine act on when they are handed a command line.
TOOLKIT_OPTIONS = ["-platform", "none-such", "-reverse", "-qwindowtitle", "Other",
                   "--qwindowgeometry=10x10+0+0", "--single-process", "--no-sandbox"]


class CommandLineAndOutput(unittest.TestCase):
    def run_program(self, env=None):
        installation = Installation(BUILD_DIR, PAGES)
        self.addCleanup(installation.__exit__)
        program = installation.start(screens=2, env=env, args=TOOLKIT_OPTIONS)
        self.addCleanup(program.stop)
        return program

    def test_reads_no_command_line_and_logs_nothing(self):
        program = self.run_program()
        # Qt would stop at once on "-platform none-such", and would see one screen only with
        # the window geometry given.
        launcher = program.page("/launcher.html")
        wait_for(lambda: launcher.evaluate("document.querySelectorAll('.led.on').length") == 2,
                 what="two lit lamps")
        # Open and close the console and the display on both screens.
        for screen in (0, 1):
            for kind, path in (("user", "/user.html"), ("monitor", "/monitor.html")):
                self.assertEqual(launcher.evaluate(f"window.host.toggle_window('{kind}', {screen})"),
                                 "opened")
                page = program.page(path)
                page.evaluate("1")
                self.assertEqual(launcher.evaluate(f"window.host.toggle_window('{kind}', {screen})"),
                                 "closed")
        self.assertEqual(program.stdout, "")
        # The one line on standard error is the engine's answer to the debugging port the tests
        # asked for through the environment.
        lines = [line for line in program.stderr.splitlines() if line.strip()]
        self.assertTrue(all(line.startswith("DevTools listening on ws://") for line in lines),
                        program.stderr)

    def test_messages_a_developer_asks_for_still_appear(self):
        program = self.run_program(env={"QT_LOGGING_RULES": "qt.webenginecontext.info=true"})
        launcher = program.page("/launcher.html")
        wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"), what="a lit lamp")
        wait_for(lambda: "qt.webenginecontext:" in program.stderr, what="the asked-for messages")

    def test_pages_share_one_renderer_also_when_the_environment_sets_engine_switches(self):
        for env in (None, {"QTWEBENGINE_CHROMIUM_FLAGS": "--disable-gpu"}):
            with self.subTest(env=env):
                program = self.run_program(env=env)
                launcher = program.page("/launcher.html")
                wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"),
                         what="a lit lamp")
                for kind, path in (("user", "/user.html"), ("monitor", "/monitor.html")):
                    launcher.evaluate(f"window.host.toggle_window('{kind}', 0)")
                    program.page(path).evaluate("1")
                found = [pid for pid in rr_procfs.process_tree(program.process.pid)
                         if rr_procfs.describe(pid).endswith("(renderer)")]
                self.assertEqual(len(found), 1)
                program.stop()

    def test_pages_come_back_when_their_renderer_ends(self):
        program = self.run_program()
        launcher = program.page("/launcher.html")
        wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"), what="a lit lamp")
        for kind in ("user", "monitor"):
            launcher.evaluate(f"window.host.toggle_window('{kind}', 0)")
        program.page("/user.html").evaluate("window.host.submit_spin(17, '5,000')")

        def renderers():
            return {pid for pid in rr_procfs.process_tree(program.process.pid)
                    if rr_procfs.describe(pid).endswith("(renderer)")}

        ended = wait_for(renderers, what="a renderer")
        for pid in ended:
            os.kill(pid, signal.SIGKILL)
        wait_for(lambda: renderers() and not renderers() & ended, what="a new renderer")
        # A page is attached to only once its window has loaded it again (after a pause of a
        # second): attaching the debugger to a page without a renderer starts one of its own.
        time.sleep(3)

        def shows(path, expression):
            page = program.page(path)
            try:
                return page.evaluate(expression)
            finally:
                page.close()

        for path, expression in (
                ("/launcher.html", "!!document.querySelector('.led.on')"),
                ("/monitor.html", "document.querySelector('#result .num').textContent === '17'"),
                ("/user.html", "window.host.submit_spin(22, '5,000').then(r => r.status === 'success')")):
            wait_for(lambda: shows(path, expression), what=f"{path} drawn again")


if __name__ == "__main__":
    unittest.main()
