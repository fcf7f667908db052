"""Every window stays on its page, and the page server answers only the program's own engine."""

import json
import os
import shutil
import tempfile
import time
import unittest
import urllib.error
import urllib.request

from rr_e2e import KEY_HEADER, Installation, free_port, wait_for
from test_launcher import FIXTURE, FIXTURES

BUILD_DIR = os.environ.get("RR_BUILD_DIR", "")

# Starts a download from the page: a link with a download name, to `href` or to a new blob.
DOWNLOAD = """(function (name, href) {
  var a = document.createElement('a');
  a.href = href || URL.createObjectURL(new Blob(['a,b\\n'], {type: 'text/csv'}));
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
})(%s, %s)"""

# Records what the host tells the page of its downloads.
RECORD_DOWNLOADS = """window.downloads = [];
addEventListener('hostdownload', function (e) { window.downloads.push(e.detail); })"""

# Ways a page can be replaced: a script, a link, a form; each to another origin or scheme.
LEAVE = {
    "script": "location.href = %s",
    "link": "var a = document.createElement('a'); a.href = %s; document.body.appendChild(a);"
            " a.click()",
    "form": "var f = document.createElement('form'); f.method = 'get'; f.action = %s;"
            " document.body.appendChild(f); f.submit()",
}


class Confinement(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.installation = Installation(BUILD_DIR)
        cls.home = tempfile.mkdtemp(prefix="rr-home-")
        cls.documents = os.path.join(cls.home, "Documents")
        cls.program = cls.installation.start(env={"HOME": cls.home})
        launcher = cls.program.page("/launcher.html")
        wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"),
                 what="a lit lamp")
        cls.origin = launcher.evaluate("location.origin")
        cls.pages = {"launcher": launcher}
        for kind in ("monitor", "user"):
            launcher.click('#channel-0 .app-btn[data-file="%s"]' % kind)
            cls.pages[kind] = cls.program.page("/%s.html" % kind)
        wait_for(lambda: cls.pages["user"].evaluate("!!window.host"), what="the console's host")

    @classmethod
    def tearDownClass(cls):
        cls.program.stop()
        cls.installation.__exit__()
        shutil.rmtree(cls.home, ignore_errors=True)

    def test_no_window_leaves_its_page(self):
        other_port = free_port()
        targets = [f"http://127.0.0.1:{other_port}/", "http://localhost:%s/user.html"
                   % self.origin.rsplit(":", 1)[1], "file:///etc/passwd", "data:text/html,taken",
                   "about:blank", "ftp://127.0.0.1/"]
        for kind, page in self.pages.items():
            home = page.evaluate("location.href")
            page.evaluate("window.stayed = true")
            for way, script in LEAVE.items():
                for target in targets:
                    with self.subTest(kind=kind, way=way, target=target):
                        page.evaluate(script % json.dumps(target))
                        time.sleep(0.2)
                        if target == "about:blank":
                            # Committed by the engine without asking: the page is loaded again.
                            wait_for(lambda: page.evaluate(
                                "document.readyState === 'complete' && location.href") == home,
                                what="the page to come back")
                            page.evaluate("window.stayed = true")
                        self.assertEqual(page.evaluate("location.href"), home)
                        # The same document, not a reload of it.
                        self.assertTrue(page.evaluate("window.stayed"))
            self.assertEqual(len(self.program.targets()), 3)

    def test_pages_are_served_with_their_policy(self):
        console = self.pages["user"]
        headers = console.evaluate("""fetch('/user.html').then(function (r) {
            return [r.headers.get('Content-Security-Policy'),
                    r.headers.get('X-Content-Type-Options')]; })""")
        self.assertTrue(headers[0].startswith("default-src 'self';"))
        self.assertEqual(headers[1], "nosniff")
        # The policy holds in the page: nothing is fetched from elsewhere.
        with self.assertRaisesRegex(Exception, "Failed to fetch"):
            console.evaluate("fetch('http://127.0.0.1:%d/')" % free_port())
        # And the bridge still works under it.
        self.assertEqual(console.evaluate("window.host.get_initial_data()")["status"], "success")

    def ask(self, target, headers):
        """A client of its own: answers the status and the time the answer took."""
        request = urllib.request.Request(self.origin + target, headers=headers)
        started = time.monotonic()
        try:
            with urllib.request.urlopen(request, timeout=5) as reply:
                status = reply.status
        except urllib.error.HTTPError as refused:
            status = refused.code
        return status, time.monotonic() - started

    def test_a_client_without_the_engines_key_gets_nothing(self):
        # Another program or account on the PC, marking its requests as the engine does.
        version = self.pages["user"].evaluate(
            "fetch('/velmoran.json', {cache: 'no-store'})"
            ".then(function (r) { return r.headers.get('X-File-Version'); })")
        files = sorted(os.path.relpath(os.path.join(folder, name), self.installation.site_dir)
                       for folder, _, names in os.walk(self.installation.site_dir)
                       for name in names)
        self.assertIn("launcher.html", files)
        # Every file of the installed site, the table file (made at the first change) and a
        # journal day, whether there or not yet.
        targets = sorted({"/" + name.replace(os.sep, "/") for name in files}
                         | {"/velmoran.json", "/journal/2026-01-01.jsonl"})
        targets += ["/velmoran.json?wait=" + version, "/missing.json"]
        marks = {"Sec-Fetch-Site": "same-origin", "Sec-Fetch-Mode": "cors",
                 "Sec-Fetch-Dest": "empty"}
        for target in targets:
            with self.subTest(target=target):
                status, took = self.ask(target, marks)
                self.assertEqual(status, 403)
                self.assertLess(took, 2)
        # With the key the same client is answered, but still not when marked as asked by a
        # page of another origin.
        key = {KEY_HEADER: self.program.page_server_key()}
        self.assertEqual(self.ask("/launcher.html", dict(marks, **key))[0], 200)
        for target in ("/velmoran.json", "/velmoran.json?wait=" + version, "/launcher.html"):
            with self.subTest(target=target, marked="cross-site"):
                status, took = self.ask(target, dict(key, **{"Sec-Fetch-Site": "cross-site"}))
                self.assertEqual(status, 403)
                self.assertLess(took, 2)

    def download(self, kind, name, href=None):
        self.pages[kind].evaluate(DOWNLOAD % (json.dumps(name), json.dumps(href)))

    def test_only_the_consoles_csv_export_reaches_documents(self):
        console = self.pages["user"]
        console.evaluate(RECORD_DOWNLOADS)
        os.makedirs(self.documents, exist_ok=True)
        with open(os.path.join(self.documents, "kept.csv"), "w") as file:
            file.write("the user's own file")

        refused = [("user", "evil.exe", None), ("user", "evil.csv.exe", None),
                   ("user", "table.csv", "/velmoran.json"),
                   ("user", "table.csv", "data:text/csv,a"),
                   ("monitor", "journal.csv", None), ("launcher", "journal.csv", None)]
        for kind, name, href in refused:
            self.download(kind, name, href)
        # Saved under a new name beside a file of that name, never over it.
        for name in ("journal.csv", "journal.csv", "kept.csv"):
            self.download("user", name)
        wait_for(lambda: len(console.evaluate("window.downloads")) >= 3, what="three saves")
        time.sleep(1)  # a refused download would have been saved by now

        self.assertEqual(sorted(os.listdir(self.documents)),
                         ["journal (2).csv", "journal.csv", "kept (2).csv", "kept.csv"])
        with open(os.path.join(self.documents, "kept.csv")) as file:
            self.assertEqual(file.read(), "the user's own file")
        for name in ("journal (2).csv", "journal.csv", "kept (2).csv"):
            with open(os.path.join(self.documents, name)) as file:
                self.assertEqual(file.read(), "a,b\n")
        self.assertEqual(sorted(d["path"] for d in console.evaluate("window.downloads")),
                         [os.path.join(self.documents, name)
                          for name in ("journal (2).csv", "journal.csv", "kept (2).csv")])
        self.assertTrue(all(d["saved"] for d in console.evaluate("window.downloads")))


class PageInTheBundleDirectory(unittest.TestCase):
    """The console's page found in _internal (resource lookup's second place) opens, held to its
    own folder."""

    def test_the_page_opens_and_stays_in_its_folder(self):
        with Installation(BUILD_DIR) as installation:
            installation.write_site_file("user.html", None)
            bundle_dir = os.path.join(installation.dir, "_internal")
            beside = os.path.join(bundle_dir, "user.html")
            with open(beside, "w", encoding="utf-8") as file:
                file.write(FIXTURE)
            os.makedirs(os.path.join(bundle_dir, "js"))
            shutil.copy(os.path.join(FIXTURES, "page.js"),
                        os.path.join(bundle_dir, "js", "fixture-page.js"))
            with installation.start() as program:
                launcher = program.page("/launcher.html")
                wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"),
                         what="a lit lamp")
                self.assertEqual(launcher.evaluate("window.host.toggle_window('user', 0)"),
                                 "opened")
                console = program.page("/user.html")
                home = console.evaluate("location.href")
                self.assertEqual(home, "file://" + beside)
                wait_for(lambda: console.evaluate("!!window.host"), what="the console's host")
                self.assertEqual(console.evaluate("window.host.get_initial_data()")["status"],
                                 "success")
                # Its script, beside it in js/, has run.
                self.assertEqual(console.evaluate("typeof window.hostBeforeScript"), "boolean")

                origin = launcher.evaluate("location.origin")
                elsewhere = ["file:///etc/passwd",
                             "file://" + os.path.join(installation.site_dir, "monitor.html"),
                             origin + "/monitor.html"]
                console.evaluate("window.stayed = true")
                for target in elsewhere:
                    with self.subTest(target=target):
                        console.evaluate(LEAVE["script"] % json.dumps(target))
                        time.sleep(0.2)
                        self.assertEqual(console.evaluate("location.href"), home)
                        self.assertTrue(console.evaluate("window.stayed"))


if __name__ == "__main__":
    unittest.main()
