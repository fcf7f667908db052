"""Two operator consoles (screens 0 and 1) and the display page open at once: both consoles
record rounds at the same time while a reader polls velmoran.json through the page server.

Every acknowledged round must be in the file (checked after each batch, which stays within the
100 rounds the history keeps) and every read must parse. RR_CONCURRENT_ROUNDS sets the rounds
per console (100 by default; 1000 for the long form)."""

import json
import os
import threading
import unittest
import urllib.request
from concurrent.futures import ThreadPoolExecutor

from program_pages import BUILD_DIR, open_pages, page_server_url
from rr_e2e import KEY_HEADER, Installation

ROUNDS = int(os.environ.get("RR_CONCURRENT_ROUNDS", "100"))
BATCH = 25  # per console: two batches together stay within the 100 rounds kept

# Records the batch's rounds one after another; answers the tokens the host acknowledged
# with a success reply that has the new round in front.
RECORD_BATCH = """(async function (prefix, count) {
  var acknowledged = [];
  for (var i = 0; i < count; i++) {
    var token = prefix + '-' + i;
    var reply = await window.host.submit_spin(i %% 37, token);
    if (reply.status === 'success' && reply.history[0].token === token) acknowledged.push(token);
  }
  return acknowledged;
})(%s, %d)"""


class Reader(threading.Thread):
    """Reads the table file over HTTP as fast as it can and parses every read. Any error (a
    refused or reset connection, an HTTP error status, a body that does not parse) is a failure,
    and the reader keeps reading after it."""

    def __init__(self, url, key):
        super().__init__(daemon=True)
        self.request = urllib.request.Request(url, headers={KEY_HEADER: key})
        self.reads, self.failures = 0, []
        self.done = threading.Event()

    def run(self):
        while not self.done.is_set():
            body = b""
            try:
                with urllib.request.urlopen(self.request, timeout=10) as reply:
                    body = reply.read()
                json.loads(body)
            except Exception as error:  # every kind of failed read counts
                self.failures.append(f"{type(error).__name__} {error}: {body[:200]!r}")
            self.reads += 1


class Concurrency(unittest.TestCase):
    def test_two_consoles_lose_no_round_and_every_read_parses(self):
        with Installation(BUILD_DIR) as installation, installation.start(screens=2) as program:
            launcher, (console_a, console_b, display) = open_pages(
                program, [(0, "user"), (1, "user"), (0, "monitor")])
            reader = Reader(page_server_url(launcher, "/velmoran.json"), program.page_server_key())
            reader.start()
            table_file = os.path.join(installation.site_dir, "velmoran.json")
            with ThreadPoolExecutor(2) as pool:
                for batch in range(ROUNDS // BATCH):
                    calls = [pool.submit(console.evaluate,
                                         RECORD_BATCH % (json.dumps(f"{name}{batch}"), BATCH))
                             for name, console in (("A", console_a), ("B", console_b))]
                    acknowledged = [token for call in calls for token in call.result()]
                    self.assertEqual(len(acknowledged), 2 * BATCH)
                    with open(table_file, encoding="utf-8") as file:
                        stored = {r["token"] for r in json.load(file)["Data"]}
                    self.assertEqual(set(acknowledged) - stored, set(), f"batch {batch}")
            self.assertTrue(reader.is_alive(), "the reader stopped early")
            reader.done.set()
            reader.join()
            print(f"{2 * ROUNDS} rounds, {reader.reads} reads of velmoran.json")
            self.assertFalse(reader.failures, f"{len(reader.failures)} failed reads, the first: "
                                              f"{reader.failures[:3]}")
            self.assertGreater(reader.reads, 0)
            # The display followed: it shows the newest round.
            with open(table_file, encoding="utf-8") as file:
                newest = json.load(file)["Data"][0]["number"]
            display.evaluate("new Promise(r => setTimeout(r, 500))")
            self.assertEqual(display.evaluate(
                "document.querySelector('#result .num').textContent"), str(newest))


if __name__ == "__main__":
    unittest.main()
