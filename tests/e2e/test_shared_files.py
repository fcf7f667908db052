"""Pages that share one file, in the installed program: two consoles (one per screen) and the
table data file, a console while that file cannot be read, and two translation editors on one
language."""

import glob
import json
import os
import sys
import time
import unittest

from rr_e2e import Installation, wait_for
from test_pages import answer_dialog, click_asking, history_numbers, press_enter, text_of, type_into

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reliability"))
from program_pages import open_pages  # noqa: E402

BUILD_DIR = os.environ.get("RR_BUILD_DIR", "")


def table(rounds, **members):
    state = {"UserMonitor": "", "UserAdmin": "", "UserName": "Salon A", "UserLanguage": "english",
             "Data": [{"number": n, "token": "0", "timestamp": 1700000000 + n} for n in rounds],
             "LevelWheel": 0, "Message": ""}
    state.update(members)
    return json.dumps(state, ensure_ascii=False)


def value_of(page, selector):
    return page.evaluate("document.querySelector(%s).value" % json.dumps(selector))


def question_text(page):
    return page.evaluate("(document.querySelector('dialog.ask[open] p') || {}).textContent")


class SharedFileCase(unittest.TestCase):
    table_file_content = table([3, 2, 1])

    def setUp(self):
        self.installation = Installation(BUILD_DIR, {"velmoran.json": self.table_file_content})
        self.addCleanup(self.installation.__exit__)
        self.program = self.installation.start(screens=2)
        self.addCleanup(self.program.stop)

    def site_path(self, name):
        return os.path.join(self.installation.site_dir, name)

    def table_file(self):
        with open(self.site_path("velmoran.json"), encoding="utf-8") as file:
            return json.load(file)


class TwoConsoles(SharedFileCase):
    """What one console or any other writer saves shows in the other console, which keeps what
    its operator is typing and its open question."""

    def test_each_console_shows_what_the_other_and_any_writer_saved(self):
        _, (a, b) = open_pages(self.program, [(0, "user"), (1, "user")])
        for console in (a, b):
            wait_for(lambda: history_numbers(console) == ["3", "2", "1"], what="the seeded rounds")
        type_into(b, "#number", "12")
        type_into(b, "#message", "draft in B")

        type_into(a, "#number", "17")
        press_enter(a)
        started = time.monotonic()
        wait_for(lambda: history_numbers(b) == ["17", "3", "2", "1"], what="A's round in B")
        print("console B showed A's round after %.0f ms (including DevTools round trips)"
              % ((time.monotonic() - started) * 1000))
        a.click("#start")
        wait_for(lambda: text_of(b, "#state-text") == "Place your bets", what="A's level in B")
        type_into(a, "#message", "from A")
        press_enter(a)
        type_into(a, "#user-name", "Salon B")
        a.evaluate("document.getElementById('user-lang').value = 'persian'")
        a.click("#settings-form [type=submit]")
        wait_for(lambda: b.evaluate("document.documentElement.dir") == "rtl", what="B in Persian")
        self.assertEqual(text_of(b, "#table-name"), "Salon B")
        self.assertEqual(value_of(b, "#user-name"), "Salon B")
        self.assertEqual(value_of(b, "#user-lang"), "persian")
        self.assertEqual(text_of(b, "#start"), "شروع")
        # B's operator was typing: the number and the message stay as typed.
        self.assertEqual(value_of(b, "#number"), "12")
        self.assertEqual(value_of(b, "#message"), "draft in B")
        self.assertEqual(self.table_file()["Message"], "from A")

        # Another writer replaces the file whole, as a save does.
        state = self.table_file()
        state["Data"].insert(0, {"number": 30, "token": "0", "timestamp": 1700000100})
        state["LevelWheel"] = 2
        with open(self.site_path("velmoran.json.new"), "w", encoding="utf-8") as file:
            json.dump(state, file, ensure_ascii=False)
        os.replace(self.site_path("velmoran.json.new"), self.site_path("velmoran.json"))
        for console in (a, b):
            wait_for(lambda: history_numbers(console)[:2] == ["30", "17"], what="the writer's round")
            wait_for(lambda: text_of(console, "#state-text") == "شرط\u200cبندی بسته شد",
                     what="the writer's level")

        # B asks to delete round 2; while the question is open A records round 9.
        click_asking(b, "#history-list li:nth-child(4) .remove")
        type_into(a, "#number", "9")
        press_enter(a)
        wait_for(lambda: history_numbers(b)[:2] == ["9", "30"], what="A's round behind B's question")
        self.assertTrue(b.evaluate("!!document.querySelector('dialog.ask[open]')"))
        answer_dialog(b, yes=True)
        wait_for(lambda: history_numbers(a) == ["9", "30", "17", "3", "1"], what="the deletion in A")
        self.assertEqual([r["number"] for r in self.table_file()["Data"]], [9, 30, 17, 3, 1])

        click_asking(a, "#clear-all")
        answer_dialog(a, yes=True)
        wait_for(lambda: history_numbers(b) == [], what="the cleared history in B")
        self.assertEqual(self.table_file()["Data"], [])


class UnreadableTableFile(SharedFileCase):
    """A table file that is there but cannot be read: the console says so in its language,
    offers no change and shows no defaults, and recovers by itself."""

    table_file_content = table([7, 5], UserName="سالن بزرگ", UserLanguage="persian")

    def test_console_warns_while_the_file_cannot_be_read_and_recovers(self):
        _, (console,) = open_pages(self.program, [(0, "user")])
        wait_for(lambda: history_numbers(console) == ["7", "5"], what="the console")
        wait_for(lambda: console.evaluate("document.documentElement.dir") == "rtl", what="Persian")
        self.assertTrue(console.evaluate("document.getElementById('unreadable').hidden"))
        self.assertEqual(value_of(console, "#user-lang"), "persian")
        type_into(console, "#number", "12")

        # A folder in the file's place cannot be read, as a file held by another program.
        path = self.site_path("velmoran.json")
        os.replace(path, path + ".away")
        os.mkdir(path)
        wait_for(lambda: not console.evaluate("document.getElementById('unreadable').hidden"),
                 what="the banner")
        self.assertEqual(text_of(console, "#unreadable"),
                         "فایل اطلاعات میز (velmoran.json) خوانده نمی\u200cشود. تا زمانی که دوباره"
                         " خوانده شود، هیچ تغییری اعمال نمی\u200cشود.")
        self.assertEqual(console.evaluate("document.documentElement.dir"), "rtl")
        # Nothing is offered to change, and the defaults are not shown as the table's state.
        self.assertTrue(console.evaluate(
            "Array.from(document.querySelectorAll('[data-change], #clear-all, .remove'))"
            ".every(b => b.disabled)"))
        self.assertEqual(text_of(console, "#table-name"), "سالن بزرگ")
        self.assertEqual(value_of(console, "#user-name"), "سالن بزرگ")
        self.assertEqual(history_numbers(console), ["7", "5"])
        self.assertEqual(value_of(console, "#number"), "12")

        os.rmdir(path)
        os.replace(path + ".away", path)
        wait_for(lambda: console.evaluate("document.getElementById('unreadable').hidden"),
                 what="the banner to go")
        press_enter(console)
        wait_for(lambda: history_numbers(console) == ["12", "7", "5"], what="a round recorded again")

    def test_console_opened_while_the_file_cannot_be_read_shows_no_defaults(self):
        path = self.site_path("velmoran.json")
        os.replace(path, path + ".away")
        os.mkdir(path)
        _, (console,) = open_pages(self.program, [(0, "user")])
        wait_for(lambda: not console.evaluate("document.getElementById('unreadable').hidden"),
                 what="the banner")
        self.assertEqual(text_of(console, "#unreadable"),
                         "The table file (velmoran.json) cannot be read. Nothing will be changed"
                         " until it can be read again.")
        self.assertEqual(text_of(console, "#table-name"), "")
        self.assertEqual(value_of(console, "#user-name"), "")
        self.assertTrue(console.evaluate("document.getElementById('history-empty').hidden"))
        os.rmdir(path)
        os.replace(path + ".away", path)
        wait_for(lambda: text_of(console, "#table-name") == "سالن بزرگ", what="the table's state")
        self.assertTrue(console.evaluate("document.getElementById('unreadable').hidden"))


class TwoEditors(SharedFileCase):
    """Two editors on one language: a save from an older load asks first; a dictionary that does
    not load is told and kept aside."""

    def open_editors(self):
        _, editors = open_pages(self.program, [(0, "edittranslate"), (1, "edittranslate")])
        for editor in editors:
            wait_for(lambda: text_of(editor, "#title") == "ویرایشگر ترجمه\u200cها", what="the editor")
        return editors

    def set_value(self, editor, key, value):
        row = editor.evaluate("""Array.from(document.querySelectorAll('.row'))
            .find(r => r.querySelector('.key').value === %s).dataset.id""" % json.dumps(key))
        type_into(editor, '.row[data-id="%s"] .value' % row, value)

    def add_key(self, editor, key, value):
        editor.click("#add")
        type_into(editor, ".row:focus-within .key", key)
        type_into(editor, ".row:focus-within .value", value)

    def saved(self, editor):
        wait_for(lambda: text_of(editor, ".notice") == "✅ ترجمه\u200cها با موفقیت ذخیره شدند.",
                 what="the save notice")

    def persian(self):
        with open(self.site_path("languages/persian.json"), encoding="utf-8") as file:
            return json.load(file)

    def test_save_from_an_older_load_asks_and_reload_keeps_both(self):
        a, b = self.open_editors()
        self.add_key(a, "from_a", "الف")
        a.click("#save")
        self.saved(a)

        self.set_value(b, "start_button", "از ب")
        b.click("#save")
        wait_for(lambda: question_text(b), what="the question")
        self.assertIn("پنجره\u200cای دیگر", question_text(b))
        self.assertEqual(self.persian()["start_button"], "شروع")  # nothing saved before the answer
        b.click("dialog.ask .btn:not(.danger)")  # reload
        wait_for(lambda: not question_text(b), what="the question to close")
        type_into(b, "#filter", "from_a")  # only rows near the view are in the page
        wait_for(lambda: b.evaluate("Array.from(document.querySelectorAll('.row .key'))"
                                    ".some(k => k.value === 'from_a')"), what="A's key in B")
        self.assertFalse(b.evaluate("document.getElementById('unsaved').hidden"))
        b.click("#save")
        self.saved(b)
        saved = self.persian()
        self.assertEqual((saved["from_a"], saved["start_button"]), ("الف", "از ب"))

        # A's load is now older: overwriting is the other answer.
        self.set_value(a, "no_label", "نه از الف")
        a.click("#save")
        wait_for(lambda: question_text(a), what="the question in A")
        a.click("dialog.ask .btn.danger")  # overwrite
        wait_for(lambda: self.persian()["no_label"] == "نه از الف", what="A's save")
        self.assertNotEqual(self.persian()["start_button"], "از ب")

    def test_dictionary_that_does_not_load_is_told_and_kept_aside(self):
        broken = '{"start_button": "شروع", '
        self.installation.write_site_file("languages/persian.json", broken)
        a, _ = self.open_editors()
        wait_for(lambda: not a.evaluate("document.getElementById('unloadable').hidden"),
                 what="the notice")
        self.assertIn("خراب", text_of(a, "#unloadable"))
        self.add_key(a, "new_key", "تازه")
        a.click("#save")
        self.saved(a)
        self.assertTrue(a.evaluate("document.getElementById('unloadable').hidden"))
        kept = glob.glob(self.site_path("languages/persian.json.corrupt-*"))
        self.assertEqual(len(kept), 1)
        with open(kept[0], encoding="utf-8") as file:
            self.assertEqual(file.read(), broken)


if __name__ == "__main__":
    unittest.main()
