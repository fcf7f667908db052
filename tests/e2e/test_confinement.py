"""Every window stays on its page, and the page server answers only the program's own pages."""

import json
import os
import time
import unittest
import urllib.error
import urllib.request

from rr_e2e import Installation, free_port, wait_for

BUILD_DIR = os.environ.get("RR_BUILD_DIR", "")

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
        cls.program = cls.installation.start()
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

    def test_requests_marked_cross_site_are_refused(self):
        version = urllib.request.urlopen(self.origin + "/velmoran.json",
                                         timeout=5).headers["X-File-Version"]
        for target in ("/velmoran.json", "/velmoran.json?wait=" + version, "/launcher.html"):
            with self.subTest(target=target):
                request = urllib.request.Request(self.origin + target,
                                                 headers={"Sec-Fetch-Site": "cross-site"})
                started = time.monotonic()
                with self.assertRaises(urllib.error.HTTPError) as refused:
                    urllib.request.urlopen(request, timeout=5)
                self.assertEqual(refused.exception.code, 403)
                self.assertLess(time.monotonic() - started, 2)


if __name__ == "__main__":
    unittest.main()
