"""What each page reads for one change: the requests every page window makes to the page server
and the calls it makes to its host object, counted in the installed program while one round is
recorded, the dictionary of the language shown is changed, and another language's dictionary
is. A page that reads a file the change did not touch or whose content the change event carried,
or asks the journal's health when the journal did not change, fails here."""

import json
import os
import time
import unittest

from rr_e2e import Installation, wait_for

BUILD_DIR = os.environ.get("RR_BUILD_DIR", "")

# Keeps, in the page, the name of each operation it calls through its host object: the calls
# leave the page as messages of the web channel's transport (invokeMethod, whose first argument
# is the operation), so the transport's send is wrapped.
COUNT_HOST_CALLS = """(function () {
  var transport = qt.webChannelTransport;
  var send = transport.send;
  window.__hostCalls = [];
  transport.send = function (data) {
    var message = JSON.parse(data);
    if (message.type === 6 && Array.isArray(message.args)) window.__hostCalls.push(message.args[0]);
    return send.call(transport, data);
  };
})()"""

# Quiet for this long after a change: whatever a page reads for it has been asked for by then.
SETTLE_SECONDS = 2.0


class ReadsPerChange(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.installation = Installation(BUILD_DIR)
        cls.program = cls.installation.start(screens=2)
        launcher = cls.program.page("/launcher.html")
        wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"), what="a lamp")
        launcher.click('#channel-0 .app-btn[data-file="user"]')
        cls.console = cls.program.page("/user.html")
        wait_for(lambda: cls.console.evaluate(
            "document.getElementById('table-name').textContent === 'Table 1'"), what="console")
        cls.console.evaluate("window.host.update_table_settings('Table 1', 'persian')")
        launcher.click('#channel-1 .app-btn[data-file="monitor"]')
        cls.display = cls.program.page("/monitor.html")
        cls.pages = {"launcher": launcher, "console": cls.console, "display": cls.display}
        for page in cls.pages.values():
            page.keep_events("Network.requestWillBeSent")
            page.send("Network.enable")
        for page in (launcher, cls.console):
            page.evaluate(COUNT_HOST_CALLS)
        # A first round: the faces its number is drawn in are loaded now, not in the rounds below.
        cls.round(1)
        wait_for(lambda: cls.display.evaluate("document.documentElement.lang === 'fa'"),
                 what="the display in Persian")

    @classmethod
    def tearDownClass(cls):
        cls.program.stop()
        cls.installation.__exit__()

    @classmethod
    def round(cls, number):
        reply = cls.console.evaluate(f"window.host.submit_spin({number}, '100')")
        assert reply["status"] == "success", reply
        wait_for(lambda: cls.display.evaluate(
            f"document.querySelector('#result .num')?.textContent === '{number}'"),
            what=f"{number} on the display")

    def reads_of(self, change):
        """{page: (site paths it requested, host operations it called)} while `change` runs and
        the pages settle."""
        time.sleep(SETTLE_SECONDS)
        for name, page in self.pages.items():
            page.evaluate("0")
            page.events.clear()
            if name != "display":
                page.evaluate("window.__hostCalls.length = 0")
        change()
        time.sleep(SETTLE_SECONDS)
        reads = {}
        origin = self.display.url.split("/monitor.html")[0] + "/"
        for name, page in self.pages.items():
            page.evaluate("0")  # reads the events that came before its answer
            paths = sorted(event["params"]["request"]["url"].removeprefix(origin).split("?")[0]
                           for event in page.events)
            calls = [] if name == "display" else sorted(page.evaluate("window.__hostCalls"))
            reads[name] = (paths, calls)
        return reads

    def replace_site_file(self, name, content):
        """Writes a site file's bytes as another program does, whole in one step."""
        path = os.path.join(self.installation.site_dir, name)
        with open(path + ".new", "wb") as file:
            file.write(content)
        os.replace(path + ".new", path)

    def write_dictionary(self, language, dictionary_text):
        self.replace_site_file(f"languages/{language}.json", dictionary_text.encode("utf-8"))

    def replace_table_file(self, content):
        self.replace_site_file("velmoran.json", content)

    def table_file_named(self, user_name, encoding):
        """The table file as it is with another table name, in `encoding`."""
        with open(os.path.join(self.installation.site_dir, "velmoran.json"), "rb") as file:
            table = json.loads(file.read())
        table["UserName"] = user_name
        return json.dumps(table, ensure_ascii=False).encode(encoding)

    def test_each_change_is_read_by_the_pages_it_concerns_and_by_no_other(self):
        cases = [
            # A round saves the table file and appends to the journal: the display and the console
            # take the table file from the change event, which carries it, without asking the
            # server; the console asks the journal's health once; nobody reads a dictionary.
            ("a round", lambda: self.round(2), {
                "launcher": ([], []),
                "console": ([], ["journal_health", "submit_spin"]),
                "display": ([], []),
            }),
            # The display language's dictionary, written by another program: the display and the
            # console read it again, and that is all; the console asks its host nothing.
            ("the display language's dictionary",
             lambda: self.write_dictionary("persian", '{"monitor_rounds": "دورها"}'), {
                 "launcher": ([], []),
                 "console": (["languages/persian.json"], []),
                 "display": (["languages/persian.json"], []),
             }),
            # Another language's dictionary concerns no page shown.
            ("another language's dictionary",
             lambda: self.write_dictionary("arabic", '{"monitor_rounds": "جولات"}'), {
                 "launcher": ([], []),
                 "console": ([], []),
                 "display": ([], []),
             }),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.reads_of(change), expected)

    def test_a_table_file_carried_only_when_it_is_utf8(self):
        table_name = "document.getElementById('table-name').textContent"
        with open(os.path.join(self.installation.site_dir, "velmoran.json"), "rb") as file:
            self.addCleanup(self.replace_table_file, file.read())
        read_nothing = {"launcher": ([], []), "console": ([], []), "display": ([], [])}
        # Another program's table file in UTF-8 comes with its change, as the program's own do.
        utf8 = self.table_file_named("Café", "utf-8")
        self.assertEqual(self.reads_of(lambda: self.replace_table_file(utf8)), read_nothing)
        self.assertEqual(self.display.evaluate(table_name), "Café")
        # One that is not UTF-8 is not carried: each page fetches it and, judging its bytes as
        # it does any file it reads, keeps the table it shows rather than a garbled name.
        latin1 = self.table_file_named("Bistro é", "latin-1")
        self.assertEqual(self.reads_of(lambda: self.replace_table_file(latin1)), {
            "launcher": ([], []),
            "console": (["velmoran.json"], []),
            "display": (["velmoran.json"], []),
        })
        self.assertEqual(self.display.evaluate(table_name), "Café")
        self.assertEqual(self.console.evaluate(table_name), "Café")

if __name__ == "__main__":
    unittest.main()
