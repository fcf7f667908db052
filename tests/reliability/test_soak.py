"""Soak: many rounds recorded through the real program with the display open; memory must stay
flat after warm-up: the RSS of every process and of all together within 10 %. PSS is reported but
not judged (nor is private memory): both move with what other processes on the machine share, so
another test's program ending mid-soak raises them with no leak.

RR_SOAK_ROUNDS sets the rounds (500 by default; 10000 for the long form). Each page's
JavaScript heap is collected before every reading, so that garbage not yet collected does not
count as growth."""

import json
import os
import unittest

from program_pages import BUILD_DIR, open_pages
from rr_e2e import Installation
import rr_procfs

ROUNDS = int(os.environ.get("RR_SOAK_ROUNDS", "500"))
WARM_UP = max(250, ROUNDS // 5)
CHUNK = 100
GROWTH_LIMIT = 0.10

# Records rounds at a pace the display can follow (it asks for changes at most every 50 ms), so
# that it redraws for many of them; answers the number of success replies.
RECORD_CHUNK = """(async function (first, count) {
  var ok = 0;
  for (var i = first; i < first + count; i++) {
    var reply = await window.host.submit_spin(i %% 37, 'soak-' + i);
    if (reply.status === 'success') ok++;
    await new Promise(function (r) { setTimeout(r, 5); });
  }
  return ok;
})(%d, %d)"""


def settled_memory(program, pages):
    for page in pages:
        page.send("HeapProfiler.collectGarbage")
    return rr_procfs.tree_memory_kib(program.process.pid)


class Soak(unittest.TestCase):
    def test_memory_stays_flat(self):
        with Installation(BUILD_DIR) as installation, installation.start(screens=1) as program:
            launcher, (console, display) = open_pages(program, [(0, "user"), (0, "monitor")])
            pages = [launcher, console, display]
            warm = None
            for first in range(0, ROUNDS, CHUNK):
                count = min(CHUNK, ROUNDS - first)
                self.assertEqual(console.evaluate(RECORD_CHUNK % (first, count)), count)
                if warm is None and first + count >= WARM_UP:
                    warm = settled_memory(program, pages)
            end = settled_memory(program, pages)

            print(f"\n{ROUNDS} rounds; memory after {WARM_UP} rounds of warm-up and at the end:")
            grown = []
            for pid, before in sorted(warm.items(), key=lambda item: -item[1]["Pss"]):
                after = end.get(pid)
                self.assertIsNotNone(after, f"{before['name']} [{pid}] ended during the soak")
                growth = (after["Pss"] - before["Pss"]) / before["Pss"]
                rss_growth = (after["Rss"] - before["Rss"]) / before["Rss"]
                print(f"  {before['name']} [{pid}]: PSS {before['Pss']} -> {after['Pss']} KiB"
                      f" ({growth:+.1%}), RSS {before['Rss']} -> {after['Rss']} KiB"
                      f" ({rss_growth:+.1%})")
                if rss_growth > GROWTH_LIMIT:
                    grown.append(f"{before['name']} [{pid}]")
            total_before = sum(p["Rss"] for p in warm.values())
            total_after = sum(end[pid]["Rss"] for pid in warm)
            total_growth = (total_after - total_before) / total_before
            print(f"  all: RSS {total_before} -> {total_after} KiB ({total_growth:+.1%})")
            self.assertEqual(grown, [])
            self.assertLessEqual(total_growth, GROWTH_LIMIT)

            with open(os.path.join(installation.site_dir, "velmoran.json"),
                      encoding="utf-8") as file:
                tokens = [r["token"] for r in json.load(file)["Data"]]
            self.assertEqual(tokens, [f"soak-{i}" for i in range(ROUNDS - 1, ROUNDS - 101, -1)])


if __name__ == "__main__":
    unittest.main()
