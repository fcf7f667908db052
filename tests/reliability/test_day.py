"""A short day at the table (day_at_the_table.py): after it, with the same pages open and the
counts settled, the program and its engine have no more threads, open files or processes than
after the warm-up. Memory is printed, not judged here: the long form in bench/ (bench/day-soak)
holds PSS to its goal.

RR_DAY_ROUNDS and RR_DAY_OPENS (of each window kind on each screen) set its length."""

import json
import os
import shutil
import tempfile
import unittest

from day_at_the_table import DayPlan, home_for_exports, live_a_day
from program_pages import BUILD_DIR
from rr_e2e import Installation

ROUNDS = int(os.environ.get("RR_DAY_ROUNDS", "300"))
OPENS = int(os.environ.get("RR_DAY_OPENS", "8"))
PLAN = DayPlan(rounds=ROUNDS, opens=OPENS, messages=2 * OPENS, dictionary_saves=OPENS,
               exports=max(2, OPENS // 4), warm_up=0.25)


class Day(unittest.TestCase):
    def test_threads_open_files_and_processes_do_not_grow(self):
        home = tempfile.mkdtemp(prefix="rr-home-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        with Installation(BUILD_DIR) as installation, \
                installation.start(screens=2, env=home_for_exports(home)) as program:
            figures = live_a_day(program, PLAN)
            warm, end = figures["warm"], figures["end"]
            print(f"\n{figures['done']} in {figures['seconds']:.0f} s")
            for name in ("pss_kib", "private_kib", "threads", "open_files", "processes"):
                print(f"  {name}: {warm[name]} after warm-up, {end[name]} at the end")
            for name in ("threads", "open_files", "processes"):
                self.assertLessEqual(end[name], warm[name], name)

            self.assertEqual(figures["done"]["exports"], PLAN.exports)
            self.assertEqual(len(os.listdir(os.path.join(home, "Documents"))), PLAN.exports)
            with open(os.path.join(installation.site_dir, "velmoran.json"),
                      encoding="utf-8") as file:
                newest = json.load(file)["Data"][0]
            self.assertEqual((newest["number"], newest["token"]), (17, "quiet"))


if __name__ == "__main__":
    unittest.main()
