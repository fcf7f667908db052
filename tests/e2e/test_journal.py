"""The round journal in the installed program: rounds recorded, deleted and cleared through the
console's own controls are in the journal, its view in the console shows them, and a CSV exported
from the view (saved by the web-view layer into the user's Documents) parses back to the same
entries, each with its line's hash, and ends with the day's seal. The view checks a day's hash
chain: intact, broken at the entry after an edit, or none for a day written before the chain."""

import csv
import datetime
import glob
import hashlib
import json
import os
import re
import shutil
import tempfile
import time
import unittest

from rr_e2e import Installation, wait_for
from test_pages import answer_dialog, click_asking, press_enter, text_of, type_into

BUILD_DIR = os.environ.get("RR_BUILD_DIR", "")
NUMBER_COLUMNS = ("seq", "screen", "number", "timestamp", "level")


# Where the export puts an apostrophe: before a text's first character, and after a ';' or a line
# break, when a spreadsheet could start a formula (or a quoted cell) there.
FIELD_APOSTROPHE = re.compile("^'(?=[=+\\-@\t\r＝＋－＠'])")
SEGMENT_APOSTROPHE = re.compile("([;\r\n])'(?=[=+\\-@\t\r＝＋－＠'\"])")


def without_apostrophes(text):
    """A field's text without the apostrophes the export put in."""
    return SEGMENT_APOSTROPHE.sub(r"\1", FIELD_APOSTROPHE.sub("", text))


def entry_from_row(row):
    """A CSV row as the journal entry it was written from: empty cells are absent members,
    numbers and the removed rounds are read back from their text, and every field loses the
    apostrophes put where a spreadsheet would start a formula."""
    entry = {}
    for column, value in row.items():
        if value == "":
            continue
        if column in NUMBER_COLUMNS:
            entry[column] = int(value)
        elif column == "removed":
            entry[column] = json.loads(without_apostrophes(value))
        else:
            entry[column] = without_apostrophes(value)
    return entry


class JournalScene:
    """The program on one screen with its console open, HOME in a folder of its own; `pages` and
    `prepare(site_dir)` set up the site before the program starts."""

    def __init__(self, build_dir, env=None, screen=(1280, 720), pages=None, prepare=None):
        self.home = tempfile.mkdtemp(prefix="rr-home-")
        self.installation = Installation(build_dir, pages=pages)
        if prepare:
            prepare(self.installation.site_dir)
        self.program = self.installation.start(screens=[screen],
                                               env={"HOME": self.home, **(env or {})})
        launcher = self.program.page("/launcher.html")
        wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"), what="a lamp")
        launcher.click('#channel-0 .app-btn[data-file="user"]')
        self.console = self.program.page("/user.html")
        wait_for(lambda: text_of(self.console, "#table-name") == "Table 1", what="console data")

    def close(self):
        self.program.stop()
        self.installation.__exit__()
        shutil.rmtree(self.home, ignore_errors=True)

    def record(self, number, token):
        type_into(self.console, "#token", token)
        type_into(self.console, "#number", str(number))
        press_enter(self.console)

    def history(self):
        return self.console.evaluate(
            "Array.from(document.querySelectorAll('#history-list .num'), e => e.textContent)")

    def journal_lines(self):
        lines = []
        for path in sorted(glob.glob(os.path.join(self.installation.site_dir, "journal", "*.jsonl"))):
            with open(path, "rb") as file:
                lines += [line for line in file.read().split(b"\n") if line.strip()]
        return lines

    def journal_entries(self):
        return [json.loads(line) for line in self.journal_lines()]

    def saved_file(self, key, result):
        """Presses `key` and answers the file in Documents that the line `result` says it saved."""
        self.console.click(key)
        wait_for(lambda: text_of(self.console, result), what=f"where {key} saved its file")
        shown = text_of(self.console, result)
        documents = os.path.join(self.home, "Documents")
        if documents not in shown:
            raise AssertionError(f"{shown!r} names no file in {documents}")
        return shown[shown.index(documents):]

    def rows(self):
        return self.console.evaluate(
            "Array.from(document.querySelectorAll('#journal-entries tr'),"
            " r => [r.dataset.change, r.dataset.mark || ''])")

    def play(self):
        """Two rounds recorded, the first deleted, the rest cleared, a table name set. The first
        token, with a comma and Persian text, is one the console's field would refuse; the host
        takes it as it is."""
        self.console.evaluate("window.host.submit_spin(17, '1,500 تومان')")
        wait_for(lambda: self.history() == ["17"], what="the first round")
        time.sleep(1.1)  # a deletion removes every round of its second
        self.record(0, "20")
        wait_for(lambda: self.history() == ["0", "17"], what="the second round")
        click_asking(self.console, "#history-list li:nth-child(2) .remove")
        answer_dialog(self.console, yes=True)
        wait_for(lambda: self.history() == ["0"], what="the deletion")
        click_asking(self.console, "#clear-all")
        answer_dialog(self.console, yes=True)
        wait_for(lambda: self.history() == [], what="the clear")
        self.console.evaluate("window.host.update_table_settings('میز ۷, VIP', 'english')")
        wait_for(lambda: len(self.journal_entries()) == 5, what="five journal entries")

    def open_view(self):
        self.console.click("#open-journal")
        wait_for(lambda: len(self.rows()) == len(self.journal_entries()), what="the journal view")


class JournalView(unittest.TestCase):
    def setUp(self):
        self.scene = JournalScene(BUILD_DIR)
        self.addCleanup(self.scene.close)
        self.console = self.scene.console

    def test_view_shows_the_changes_and_the_export_parses_back(self):
        scene = self.scene
        scene.play()
        entries = scene.journal_entries()
        self.assertEqual([e["change"] for e in entries],
                         ["round", "round", "delete", "clear", "settings"])
        self.assertEqual([e["seq"] for e in entries], [1, 2, 3, 4, 5])
        self.assertTrue(all(e["screen"] == 1 for e in entries))

        scene.open_view()
        self.assertEqual(scene.rows(), [["settings", ""], ["clear", ""], ["delete", ""],
                                        ["round", "clear"], ["round", "delete"]])
        totals = self.console.evaluate(
            "Object.fromEntries(Array.from(document.querySelectorAll('#journal-totals span'),"
            " s => [s.dataset.total, s.querySelector('b').textContent]))")
        self.assertEqual(totals, {"monitor_rounds": "2", "monitor_red": "0", "monitor_black": "1",
                                  "monitor_zero": "1", "journal_deletions": "1",
                                  "journal_clears": "1"})
        type_into(self.console, "#journal-filter", "17")
        wait_for(lambda: scene.rows() == [["delete", ""], ["round", "delete"]],
                 what="the rows of number 17")

        # A round recorded while the view is open appears in it.
        self.console.evaluate("window.host.submit_spin(5, '@SUM(1)')")
        type_into(self.console, "#journal-filter", "")
        wait_for(lambda: scene.rows()[0] == ["round", ""] and len(scene.rows()) == 6,
                 what="the new round in the view")

        path = scene.saved_file("#export-csv", "#export-result")
        self.assertTrue(os.path.isfile(path), path)
        with open(path, "rb") as file:
            raw = file.read()
        self.assertTrue(raw.startswith(b"\xef\xbb\xbfseq,time,screen,change,"))
        # A spreadsheet opening the file shows the token as text instead of running it.
        self.assertIn(b",'@SUM(1),", raw)
        with open(path, encoding="utf-8-sig", newline="") as file:
            rows = list(csv.DictReader(file))
        # Each entry's row carries its line's hash; a last row, the day's seal, the last one's.
        hashes = [hashlib.sha256(line).hexdigest() for line in scene.journal_lines()]
        self.assertEqual([row.pop("hash") for row in rows], hashes + hashes[-1:])
        seal = rows.pop()
        self.assertEqual({column: value for column, value in seal.items() if value},
                         {"time": entries[0]["time"][:10], "change": "seal"})
        exported = [entry_from_row(row) for row in rows]
        self.assertEqual(exported, scene.journal_entries())
        self.assertEqual(exported[0]["token"], "1,500 تومان")
        self.assertEqual(exported[4]["name"], "میز ۷, VIP")


    def test_the_view_checks_the_chain_of_the_day_shown(self):
        scene = self.scene
        folder = os.path.join(scene.installation.site_dir, "journal")
        os.makedirs(folder, exist_ok=True)
        days = {}
        # A day written before the chain, then two chained days; the last one's fourth entry has
        # a time earlier than the third's (the clock was set back).
        last = None
        for day, seqs, chained in (("2024-04-30", (1, 2), False), ("2024-05-01", (3, 4, 5), True),
                                   ("2024-05-02", (6, 7, 8, 9, 10), True)):
            lines = []
            for seq in seqs:
                minute = 30 if seq == 9 else seq
                entry = {"seq": seq, "time": f"{day}T10:{minute:02}:00.000+03:30", "screen": 1,
                         "change": "round", "number": seq, "token": "۱۰۰ تومان",
                         "timestamp": 1714540000 + seq}
                if chained:
                    entry["prev"] = hashlib.sha256(last).hexdigest()
                # Spaced unlike the program's lines: the view hashes lines as stored.
                last = json.dumps(entry, ensure_ascii=False).encode()
                lines.append(last)
            days[day] = lines

        def write(day, lines):
            # Renamed into place, as many editors save: the program watches the journal folder,
            # not the day files, which only it appends to.
            kept = os.path.join(scene.installation.site_dir, day + ".tmp")
            with open(kept, "wb") as file:
                file.write(b"".join(line + b"\n" for line in lines))
            os.replace(kept, os.path.join(folder, day + ".jsonl"))

        for day, lines in days.items():
            write(day, lines)
        # The chain's state, the entry where it breaks and the seal; the rows marked.
        chain = ("(function (c) { return c.hidden ? null : [c.dataset.state, c.dataset.seq || '',"
                 " (c.querySelector('.seal') || {}).textContent || '']; })"
                 "(document.getElementById('journal-chain'))")
        marked = ("Array.from(document.querySelectorAll('#journal-entries tr.chain-broken,"
                  " #journal-entries tr[data-clock]'),"
                  " r => [r.dataset.seq, r.className, r.dataset.clock || ''])")
        seal = hashlib.sha256(days["2024-05-02"][-1]).hexdigest()
        self.console.click("#open-journal")
        wait_for(lambda: self.console.evaluate(chain) == ["intact", "", seal],
                 what="an intact chain")
        self.assertEqual(self.console.evaluate(marked), [["10", "", "back"]])

        # An edit of an entry breaks the chain at the one after it, seen as the file is replaced.
        edited = days["2024-05-02"][1].replace("۱۰۰".encode(), "۹۰۰".encode())
        write("2024-05-02", [days["2024-05-02"][0], edited, *days["2024-05-02"][2:]])
        wait_for(lambda: self.console.evaluate(chain) == ["broken", "8", seal],
                 what="a broken chain")
        self.assertEqual(self.console.evaluate(marked),
                         [["10", "", "back"], ["8", "chain-broken", ""]])

        # The day before cut short: the day's first entry follows no line of it.
        write("2024-05-02", days["2024-05-02"])
        write("2024-05-01", days["2024-05-01"][:-1])
        self.console.click("#close-journal")
        self.console.click("#open-journal")
        wait_for(lambda: (self.console.evaluate(chain) or [])[:2] == ["broken", "6"],
                 what="a break at the day's start")

        for day, expected in (("2024-05-01", ["intact", ""]), ("2024-04-30", ["none", ""])):
            self.console.evaluate("(function (s) { s.value = %s;"
                                  " s.dispatchEvent(new Event('change')); })"
                                  "(document.getElementById('journal-day'))" % json.dumps(day))
            wait_for(lambda: (self.console.evaluate(chain) or [])[:2] == expected,
                     what=f"the chain of {day}")

    def test_a_day_that_begins_while_the_view_is_open_is_offered_beside_the_first(self):
        scene = self.scene
        self.console.evaluate("window.host.submit_spin(5, '10')")
        wait_for(lambda: len(scene.journal_entries()) == 1, what="the first entry")
        scene.open_view()
        today = scene.journal_entries()[0]["time"][:10]
        # The first entry after midnight opens the next day's file (the journal's unit tests cover
        # the day each entry goes to); here it is written beside the program's.
        tomorrow = (datetime.date.fromisoformat(today) + datetime.timedelta(days=1)).isoformat()
        entry = {"seq": 2, "time": tomorrow + "T00:00:01.000+01:00", "screen": 1,
                 "change": "level", "level": 1}
        with open(os.path.join(scene.installation.site_dir, "journal", tomorrow + ".jsonl"),
                  "w", encoding="utf-8") as file:
            file.write(json.dumps(entry) + "\n")
        days = "Array.from(document.querySelectorAll('#journal-day option'), o => o.value)"
        wait_for(lambda: self.console.evaluate(days) == [tomorrow, today], what="both days")
        # The day shown stays until the croupier picks the other.
        self.assertEqual(self.console.evaluate("document.getElementById('journal-day').value"),
                         today)
        self.assertEqual(scene.rows(), [["round", ""]])
        self.console.evaluate("(function (s) { s.value = %s;"
                              " s.dispatchEvent(new Event('change')); })"
                              "(document.getElementById('journal-day'))" % json.dumps(tomorrow))
        wait_for(lambda: scene.rows() == [["level", ""]], what="the new day's entries")


def kept_entries(site):
    """(change, number) of each entry in the site's pending file."""
    with open(os.path.join(site, "journal-pending.jsonl"), encoding="utf-8") as file:
        return [(e["change"], e["number"]) for e in map(json.loads, file)]


class JournalAtClose(unittest.TestCase):
    """Entries the journal could not take while the program ran are kept when it ends, by either
    way of ending, and written first by the next start."""

    ENDINGS = {
        "close_launcher": "window.host.close_launcher()",
        # The console closes, then the remote window: with no window left the loop returns.
        "event loop returns": "window.host.toggle_window('user', 0).then(() => window.close())",
    }

    def test_waiting_entries_reach_the_journal_at_the_next_start(self):
        for ending, script in self.ENDINGS.items():
            with self.subTest(ending=ending), Installation(BUILD_DIR) as installation:
                site = installation.site_dir
                # A file where the journal folder belongs: nothing can be appended.
                installation.write_site_file("journal", "in the way")
                with installation.start() as program:
                    launcher = program.page("/launcher.html")
                    wait_for(lambda: launcher.evaluate("!!window.host"), what="launcher host")
                    launcher.evaluate("window.host.toggle_window('user', 0)")
                    console = program.page("/user.html")
                    wait_for(lambda: console.evaluate("!!window.host"), what="console host")
                    reply = console.evaluate("window.host.submit_spin(7, '10')")
                    self.assertEqual(reply["status"], "success")
                    self.assertEqual(console.evaluate("window.host.journal_health()")["waiting"], 1)
                    # Kept at once, before the program ends: a power cut would not lose it.
                    self.assertEqual(kept_entries(site), [("round", 7)])
                    launcher.evaluate(script)
                    self.assertEqual(program.wait_exit(), 0)
                pending = os.path.join(site, "journal-pending.jsonl")
                self.assertEqual(kept_entries(site), [("round", 7)])

                os.remove(os.path.join(site, "journal"))
                with installation.start() as program:
                    program.page("/launcher.html")
                    day_files = os.path.join(site, "journal", "*.jsonl")
                    wait_for(lambda: glob.glob(day_files) and not os.path.exists(pending),
                             what="the pending entry in the journal")
                    with open(glob.glob(day_files)[0], encoding="utf-8") as file:
                        written = [json.loads(line) for line in file if line.strip()]
                    self.assertEqual([(e["seq"], e["change"], e["number"]) for e in written],
                                     [(1, "round", 7)])


if __name__ == "__main__":
    unittest.main()
