"""The table's files in a folder of their own, named by ROULETTE_REMOTE_TABLE_DIR."""

import json
import os
import tempfile
import shutil
import unittest

from rr_e2e import Installation, wait_for

BUILD_DIR = os.environ.get("RR_BUILD_DIR", "")
KEY = '#channel-0 .app-btn[data-file="%s"]'


class TableDir(unittest.TestCase):
    def setUp(self):
        self.installation = Installation(BUILD_DIR)
        self.addCleanup(self.installation.__exit__)
        self.outside = tempfile.mkdtemp(prefix="rr-table-dir-")
        self.addCleanup(shutil.rmtree, self.outside, True)

    def test_the_tables_files_live_and_are_served_there(self):
        table = os.path.join(self.outside, "میز 7", "table")
        os.makedirs(table)
        with open(os.path.join(table, "velmoran.json"), "w", encoding="utf-8") as file:
            json.dump({"UserName": "Salon T"}, file)
        program = self.installation.start(env={"ROULETTE_REMOTE_TABLE_DIR": table})
        self.addCleanup(program.stop)
        launcher = program.page("/launcher.html")
        wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"), what="a lit lamp")
        launcher.click(KEY % "monitor")
        display = program.page("/monitor.html")
        wait_for(lambda: display.evaluate("document.querySelector('#table-name').textContent")
                 == "Salon T", what="the display to show the table's name from the folder")

        site = self.installation.site_dir
        for name in ("launcher.html", "roulette-remote.lock"):
            self.assertTrue(os.path.isfile(os.path.join(table, name)), name)
            self.assertFalse(os.path.exists(os.path.join(site, name)), name)
        self.assertFalse(os.path.exists(os.path.join(site, "velmoran.json")))
        shipped = sorted(os.listdir(os.path.join(site, "languages")))
        self.assertEqual(sorted(os.listdir(os.path.join(table, "languages"))), shipped)

    def test_a_folder_that_cannot_be_written_stops_the_start(self):
        in_the_way = os.path.join(self.outside, "a-file")
        with open(in_the_way, "w", encoding="utf-8") as file:
            file.write("x")
        table = os.path.join(in_the_way, "table")
        program = self.installation.start(env={"ROULETTE_REMOTE_TABLE_DIR": table})
        self.addCleanup(program.stop)
        self.assertEqual(program.wait_exit(), 1)
        self.assertIn("The folder for the table's files cannot be written:\n" + table,
                      program.stdout)
        self.assertIn("ROULETTE_REMOTE_TABLE_DIR names it.", program.stdout)


if __name__ == "__main__":
    unittest.main()
