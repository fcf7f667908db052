"""The wheel statistics in the installed program: a journal of known rounds, written before the
start, gives the known verdict in the console, in English and in Persian; a deleted round is left
out, and a day whose journal cannot be read is named. The section's counts are exported as CSV
and the section printed to a PDF in Documents."""

import csv
import json
import os
import re
import unittest

from rr_e2e import wait_for
from test_journal import JournalScene
from test_pages import text_of

BUILD_DIR = os.environ.get("RR_BUILD_DIR", "")

WHEEL_ORDER = [0, 32, 15, 19, 4, 21, 2, 25, 17, 34, 6, 27, 13, 36, 11, 30, 8, 23, 10, 5, 24, 16,
               33, 1, 20, 14, 31, 9, 22, 18, 29, 7, 28, 12, 35, 3, 26]


def alternating_counts(wider):
    """Around the wheel 20 ± 6 for the first `wider` pockets and 20 ± 5 for the rest, alternately
    above and below: with 23 the counts' chi-square has p = 0.0106, with 24 p = 0.0091, while
    every sector keeps close to its share (tests/pages/wheel-stats.test.mjs)."""
    counts = [0] * 37
    for index, number in enumerate(WHEEL_ORDER):
        step = 6 if index < wider else 5
        counts[number] = 20 + (step if index % 2 == 0 else -step)
    return counts


def rounds_of(counts):
    """The numbers with these counts, taken in turn."""
    left = list(counts)
    numbers = []
    while any(left):
        for number, count in enumerate(left):
            if count:
                numbers.append(number)
                left[number] -= 1
    return numbers


def pdf_pages(path):
    """The MediaBox of each page of the PDF at `path`, in points, its own or its page tree's;
    the engine's PDFs keep these objects uncompressed."""
    with open(path, "rb") as file:
        data = file.read()
    if not data.startswith(b"%PDF-"):
        raise AssertionError(f"{path} is no PDF: {data[:16]!r}")
    objects = data.split(b"endobj")

    def media_box(kind):
        return [re.search(rb"/MediaBox\s*\[([^\]]*)\]", o) for o in objects
                if re.search(rb"/Type\s*/" + kind + rb"(?![a-zA-Z])", o)]

    tree = [box for box in media_box(b"Pages") if box]
    boxes = [box or (tree[0] if tree else None) for box in media_box(b"Page")]
    return [[round(float(v)) for v in box.group(1).split()] if box else None for box in boxes]


class Journal:
    """Day files of the journal as the program writes them."""

    def __init__(self):
        self.seq = 0
        self.days = {}

    def add(self, day, change, **members):
        self.seq += 1
        entry = {"seq": self.seq, "time": f"{day}T12:00:00.000+03:30", "screen": 1,
                 "change": change, **members}
        self.days.setdefault(f"journal/{day}.jsonl", []).append(json.dumps(entry))

    def add_rounds(self, day, numbers):
        for number in numbers:  # each round's timestamp ends in its sequence number
            self.add(day, "round", number=number, token="1000", timestamp=1_000_000 + self.seq + 1)

    def files(self):
        return {name: "\n".join(lines) + "\n" for name, lines in self.days.items()}


def known_journal():
    """2026-12-15: counts a fair wheel gives less than once in a hundred times (p = 0.0091);
    2026-12-16: counts within what it gives (p = 0.0106), and one more round of 17 deleted."""
    journal = Journal()
    journal.add_rounds("2026-12-15", rounds_of(alternating_counts(24)))
    journal.add_rounds("2026-12-16", rounds_of(alternating_counts(23)))
    journal.add_rounds("2026-12-16", [17])
    journal.add("2026-12-16", "delete", timestamp=1_000_000 + journal.seq,
                removed=[{"number": 17, "token": "1000", "timestamp": 1_000_000 + journal.seq}])
    return journal.files()


class WheelStatsScene(JournalScene):
    """The program with the known journal, its console open on the wheel statistics; with
    `unreadable_day`, one more day whose file cannot be read (a folder: the page server answers
    none, and the journal says it cannot be written while it cannot read every day)."""

    def __init__(self, build_dir, env=None, unreadable_day=True):
        def add_unreadable_day(site_dir):
            os.makedirs(os.path.join(site_dir, "journal", "2026-12-14.jsonl"))

        super().__init__(build_dir, env, screen=(1280, 1024), pages=known_journal(),
                         prepare=add_unreadable_day if unreadable_day else None)
        self.console.click("#open-journal")
        self.console.click("#open-wheel-stats")

    def choose(self, select, value):
        self.console.evaluate("(function (s) { s.value = %s; s.dispatchEvent(new Event('change')); })"
                              "(document.getElementById(%s))" % (json.dumps(value), json.dumps(select)))

    def show_day(self, day, rounds):
        wait_for(lambda: self.console.evaluate(
            "Array.from(document.querySelectorAll('#wheel-stats-day option'), o => o.value)"
            ".includes(%s)" % json.dumps(day)), what=f"the day {day}")
        self.choose("wheel-stats-range", "day")
        self.choose("wheel-stats-day", day)
        wait_for(lambda: self.console.evaluate(
            "document.getElementById('wheel-stats').dataset.rounds") == str(rounds),
            what=f"the rounds of {day}")

    def verdict(self):
        return self.console.evaluate(
            "Array.from(document.querySelectorAll('#wheel-stats-verdict p'), p => p.textContent)")


class WheelStats(unittest.TestCase):
    def open_scene(self, unreadable_day):
        self.scene = WheelStatsScene(BUILD_DIR, unreadable_day=unreadable_day)
        self.addCleanup(self.scene.close)
        self.console = self.scene.console
        return self.scene

    def test_known_rounds_give_the_known_verdict(self):
        scene = self.open_scene(unreadable_day=True)
        scene.show_day("2026-12-15", 745)
        verdict = scene.verdict()
        self.assertEqual(verdict[0], "unusual: p < 0.01")
        self.assertEqual(verdict[1], "Numbers: 1, 5, 16")
        self.assertEqual(self.console.evaluate(
            "document.getElementById('wheel-stats-verdict').dataset.verdict"), "unusual")
        # The heat map on the wheel and on the table layout carries the counts.
        counts = alternating_counts(24)
        on_wheel = self.console.evaluate(
            "Array.from(document.querySelectorAll('#wheel-stats-wheel g'),"
            " g => [Number(g.dataset.number), Number(g.dataset.count)])")
        self.assertEqual(on_wheel, [[n, counts[n]] for n in WHEEL_ORDER])
        on_layout = self.console.evaluate(
            "Array.from(document.querySelectorAll('#wheel-stats-layout .cell'),"
            " c => Number(c.querySelector('span').textContent))")
        self.assertEqual(on_layout, counts)

        # The deleted round of 17 is left out: the day is as fair as its counts.
        scene.show_day("2026-12-16", 746)
        self.assertEqual(scene.verdict()[0], "no sign of bias")
        self.assertEqual(self.console.evaluate(
            "document.querySelector('#wheel-stats-layout [data-number=\"17\"] span').textContent"),
            str(alternating_counts(23)[17]))

        # Everything: both days, and the one that cannot be read named.
        scene.choose("wheel-stats-range", "all")
        wait_for(lambda: self.console.evaluate(
            "document.getElementById('wheel-stats').dataset.rounds") == str(745 + 746),
            what="every round")
        unreadable = text_of(self.console, "#wheel-stats-unreadable")
        self.assertIn("(1)", unreadable)
        self.assertIn("2026-12-14", unreadable)

        # In Persian, right to left, the same verdict in its words.
        scene.show_day("2026-12-15", 745)
        self.console.evaluate("window.host.update_table_settings('Table 1', 'persian')")
        wait_for(lambda: self.console.evaluate("document.documentElement.dir") == "rtl",
                 what="the console in Persian")
        with open(os.path.join(scene.installation.site_dir, "languages", "persian.json"),
                  encoding="utf-8") as file:
            persian = json.load(file)
        wait_for(lambda: scene.verdict()[0] == persian["wheel_stats_unusual"],
                 what="the verdict in Persian")
        self.assertEqual(text_of(self.console, "#close-wheel-stats"),
                         persian["wheel_stats_back_button"])

    def test_the_section_follows_the_journal_prints_on_one_a4_page_and_exports(self):
        scene = self.open_scene(unreadable_day=False)
        scene.choose("wheel-stats-range", "all")
        wait_for(lambda: self.console.evaluate(
            "document.getElementById('wheel-stats').dataset.rounds") == str(745 + 746),
            what="every round")
        # A round recorded while the section is open is counted at once.
        self.console.evaluate("window.host.submit_spin(5, '10')")
        wait_for(lambda: self.console.evaluate(
            "document.getElementById('wheel-stats').dataset.rounds") == str(745 + 746 + 1),
            what="the new round")

        scene.show_day("2026-12-15", 745)
        # On paper: A4 less the page's 12 mm margins is 186 x 273 mm, 703 x 1032 CSS pixels.
        self.console.send("Emulation.setEmulatedMedia", media="print")
        self.console.send("Emulation.setDeviceMetricsOverride", width=703, height=1032,
                          deviceScaleFactor=1, mobile=False)
        printed = self.console.evaluate(
            "(function () { var e = document.documentElement;"
            " var shown = Array.from(document.body.children).filter("
            "   c => getComputedStyle(c).display !== 'none').map(c => c.id);"
            " return [e.scrollWidth, e.scrollHeight, shown]; })()")
        self.assertLessEqual(printed[0], 703)
        self.assertLessEqual(printed[1], 1032)
        self.assertEqual(printed[2], ["wheel-stats"])
        self.console.send("Emulation.clearDeviceMetricsOverride")
        self.console.send("Emulation.setEmulatedMedia", media="")

        path = scene.saved_file("#wheel-stats-export", "#wheel-stats-export-result")
        self.assertTrue(path.endswith("wheel-counts-2026-12-15.csv"), path)
        # The journal view's own line answers only its own exports.
        self.assertEqual(text_of(self.console, "#export-result"), "")
        with open(path, encoding="utf-8-sig", newline="") as file:
            rows = list(csv.reader(file))
        self.assertEqual(rows[0], ["Number", "Count", "Fair wheel"])
        self.assertEqual([int(row[1]) for row in rows[1:]], alternating_counts(24))
        self.assertEqual({float(row[2]) for row in rows[1:]}, {745 / 37})

    def test_the_print_key_saves_the_section_as_one_a4_page_pdf_only_from_the_console(self):
        scene = self.open_scene(unreadable_day=False)
        scene.show_day("2026-12-15", 745)
        launcher = scene.program.page("/launcher.html")
        launcher.click('#channel-0 .app-btn[data-file="monitor"]')
        display = scene.program.page("/monitor.html")
        wait_for(lambda: display.evaluate("document.readyState") == "complete", what="the display")
        display.evaluate("window.print()")

        self.assertEqual(text_of(self.console, "#wheel-stats-print"), "Print (PDF)")
        self.console.click("#wheel-stats-print")
        wait_for(lambda: text_of(self.console, "#wheel-stats-export-result"), what="the printout")
        shown = text_of(self.console, "#wheel-stats-export-result")
        documents = os.path.join(scene.home, "Documents")
        self.assertTrue(shown.startswith("Saved to: "), shown)
        path = shown[len("Saved to: "):]
        self.assertEqual(path, os.path.join(documents, "wheel-stats-2026-12-15.pdf"))
        self.assertEqual(pdf_pages(path), [[0, 0, 595, 842]])  # one A4 page, portrait
        self.assertEqual(self.console.evaluate("document.title"), "admin")
        self.assertEqual(text_of(self.console, "#export-result"), "")

        # A second printout goes beside the first; the display's request wrote nothing.
        self.console.click("#wheel-stats-print")
        wait_for(lambda: text_of(self.console, "#wheel-stats-export-result").endswith("(2).pdf"),
                 what="the second printout")
        self.assertEqual(sorted(os.listdir(documents)),
                         ["wheel-stats-2026-12-15 (2).pdf", "wheel-stats-2026-12-15.pdf"])


if __name__ == "__main__":
    unittest.main()
