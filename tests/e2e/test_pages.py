"""The shipped pages in the installed program: the operator console, the table display and the
translation editor, driven through their own controls with real key presses and clicks."""

import json
import os
import sys
import time
import unittest

from rr_e2e import Installation, wait_for

BUILD_DIR = os.environ.get("RR_BUILD_DIR", "")
KEY = '#channel-0 .app-btn[data-file="%s"]'


def press_enter(page):
    for kind in ("keyDown", "keyUp"):
        page.send("Input.dispatchKeyEvent", type=kind, key="Enter", code="Enter",
                  windowsVirtualKeyCode=13, nativeVirtualKeyCode=13,
                  **({"text": "\r"} if kind == "keyDown" else {}))


def type_into(page, selector, text):
    """Focuses the field, selects what it holds and types over it."""
    page.evaluate("(function (f) { f.focus(); f.select(); })(document.querySelector(%s))"
                  % json.dumps(selector))
    page.send("Input.insertText", text=text)


def text_of(page, selector):
    return page.evaluate("(document.querySelector(%s) || {}).textContent" % json.dumps(selector))


def history_numbers(console):
    return console.evaluate(
        "Array.from(document.querySelectorAll('#history-list .num'), e => e.textContent)")


def strip_numbers(display):
    return display.evaluate("Array.from(document.querySelectorAll('#strip .num'), e => e.textContent)")


def question_open(page):
    return page.evaluate("!!document.querySelector('dialog.ask[open]')")


def answer_dialog(page, yes):
    wait_for(lambda: question_open(page), what="a question")
    page.click("dialog.ask .btn.%s" % ("danger" if yes else "plain"))


def click_asking(page, selector):
    """Clicks a control that opens a question. Under load the engine can drop the first input
    that reaches a page which has just been reloaded, so a click that brings no question is given
    once more, and the retry is logged (a second click cannot act twice: an open question makes
    the page behind it inert). A second click that brings none fails."""
    page.click(selector)
    try:
        wait_for(lambda: question_open(page), timeout=3, what="a question")
        return
    except TimeoutError:
        print(f"click_asking: no question after a click on {selector}; clicking once more",
              file=sys.stderr, flush=True)
    page.click(selector)
    wait_for(lambda: question_open(page), timeout=3, what="a question after a second click")


class PagesCase(unittest.TestCase):
    """One screen with the console and the display open on it."""

    def setUp(self):
        self.installation = Installation(BUILD_DIR)
        self.addCleanup(self.installation.__exit__)
        self.program = self.installation.start(screens=[(1280, 720)])
        self.addCleanup(self.program.stop)
        self.launcher = self.program.page("/launcher.html")
        wait_for(lambda: self.launcher.evaluate("!!document.querySelector('.led.on')"),
                 what="a lit lamp")
        self.console = self.open_page("user")
        self.display = self.open_page("monitor")
        wait_for(lambda: text_of(self.console, "#table-name") == "Table 1", what="console data")
        wait_for(lambda: text_of(self.display, "#table-name") == "Table 1", what="display data")

    def open_page(self, kind):
        self.launcher.click(KEY % kind)
        return self.program.page("/%s.html" % kind)

    def record(self, number, token=None):
        if token is not None:
            type_into(self.console, "#token", token)
        type_into(self.console, "#number", str(number))
        press_enter(self.console)

    def table_file(self):
        with open(os.path.join(self.installation.site_dir, "velmoran.json"), encoding="utf-8") as f:
            return json.load(f)


class Rounds(PagesCase):
    def test_round_entered_with_enter_reaches_display_and_history(self):
        self.record(17, "50,000")
        started = time.monotonic()
        wait_for(lambda: text_of(self.display, "#result .num") == "17", what="the display")
        print("display showed the round after %.0f ms (including DevTools round trips)"
              % ((time.monotonic() - started) * 1000))
        self.assertEqual(self.display.evaluate("document.getElementById('state').dataset.level"), "3")
        self.assertEqual(text_of(self.display, "#token"), "50,000")
        self.assertEqual(strip_numbers(self.display), ["17"])
        wait_for(lambda: history_numbers(self.console) == ["17"], what="the console history")
        self.assertEqual(self.console.evaluate("document.activeElement.id"), "number")
        self.assertEqual(self.console.evaluate("document.getElementById('number').value"), "")
        stored = self.table_file()["Data"][0]
        self.assertEqual((stored["number"], stored["token"]), (17, "50,000"))

        # The token is kept for the next round; the number alone and Enter record it.
        self.record(0)
        wait_for(lambda: strip_numbers(self.display) == ["0", "17"], what="the second round")
        self.assertEqual(self.table_file()["Data"][0]["token"], "50,000")
        # The display is told of a change before the console.
        wait_for(lambda: history_numbers(self.console) == ["0", "17"], what="the console history")
        self.assertIn("green", self.console.evaluate(
            "document.querySelector('#history-list .num').className"))

    def test_numbers_outside_the_wheel_are_refused_before_any_call(self):
        before = self.table_file()
        for text in ("37", "-1", "x"):
            self.record(text)
            wait_for(lambda: text_of(self.console, "#round-error"), what="the refusal")
            self.assertEqual(text_of(self.console, "#round-error"),
                             "Enter a whole number from 0 to 36.")
        self.record(5, "5,00")
        wait_for(lambda: "maximum token" in text_of(self.console, "#round-error"),
                 what="the token refusal")
        self.assertEqual(self.table_file(), before)

    def test_delete_one_round_and_clear_all_after_confirmation(self):
        state = self.table_file()
        state["Data"] = [{"number": n, "token": "0", "timestamp": 1700000000 + n} for n in (3, 2, 1)]
        self.installation.write_site_file("velmoran.json", json.dumps(state))
        self.console.evaluate("location.reload()", await_promise=False)
        wait_for(lambda: history_numbers(self.console) == ["3", "2", "1"], what="the console")
        wait_for(lambda: strip_numbers(self.display) == ["3", "2", "1"], what="the display")
        # A "no" keeps the round; a "yes" removes it.
        click_asking(self.console, "#history-list li:nth-child(2) .remove")
        answer_dialog(self.console, yes=False)
        self.assertEqual(history_numbers(self.console), ["3", "2", "1"])
        click_asking(self.console, "#history-list li:nth-child(2) .remove")
        answer_dialog(self.console, yes=True)
        wait_for(lambda: history_numbers(self.console) == ["3", "1"], what="the deletion")
        wait_for(lambda: strip_numbers(self.display) == ["3", "1"], what="the display after it")

        click_asking(self.console, "#clear-all")
        answer_dialog(self.console, yes=True)
        wait_for(lambda: history_numbers(self.console) == [], what="the cleared history")
        wait_for(lambda: strip_numbers(self.display) == [], what="the cleared display")
        self.assertEqual(text_of(self.display, "#strip .none"), "No results yet")
        self.assertFalse(self.console.evaluate("document.getElementById('history-empty').hidden"))


class Controls(PagesCase):
    def test_levels_message_and_settings(self):
        self.console.click("#start")
        wait_for(lambda: text_of(self.display, "#state-text") == "Place your bets", what="level 1")
        self.assertEqual(text_of(self.console, "#state-text"), "Place your bets")
        self.console.click("#no-more-bet")
        wait_for(lambda: text_of(self.display, "#state-text") == "No more bets", what="level 2")
        self.assertEqual(self.table_file()["LevelWheel"], 2)

        type_into(self.console, "#message", "Welcome to table seven")
        press_enter(self.console)
        wait_for(lambda: text_of(self.display, "#ticker-text") == "Welcome to table seven",
                 what="the message")
        wait_for(lambda: text_of(self.console, ".notice") == "Message sent successfully.",
                 what="the message notice")

        type_into(self.console, "#user-name", "  Salon Privé  ")
        self.console.evaluate("document.getElementById('user-lang').value = 'persian'")
        self.console.click("#settings-form [type=submit]")
        wait_for(lambda: self.display.evaluate("document.documentElement.dir") == "rtl",
                 what="the display turning right-to-left")
        wait_for(lambda: self.console.evaluate("document.documentElement.dir") == "rtl",
                 what="the console turning right-to-left")
        self.assertEqual(text_of(self.display, "#table-name"), "Salon Privé")
        self.assertEqual(self.display.evaluate("document.documentElement.lang"), "fa")
        wait_for(lambda: text_of(self.display, "#state-text") == "شرط\u200cبندی بسته شد",
                 what="Persian display texts")
        self.assertEqual(text_of(self.console, "#start"), "شروع")
        self.assertEqual(text_of(self.console, "#no-more-bet"), "پایان شرط\u200cبندی")
        wait_for(lambda: text_of(self.console, ".notice:last-child") == "تنظیمات با موفقیت ذخیره شد.",
                 what="the Persian settings notice")

    def test_refused_settings_show_the_error_reply(self):
        type_into(self.console, "#user-name", "   ")
        self.console.click("#settings-form [type=submit]")
        wait_for(lambda: self.console.evaluate("!!document.querySelector('dialog.ask[open]')"),
                 what="the error")
        self.assertEqual(text_of(self.console, "dialog.ask p"),
                         "Server error: Table name cannot be empty.")


class Editor(PagesCase):
    def test_saved_translation_shows_in_the_console_after_reload(self):
        editor = self.open_page("edittranslate")
        wait_for(lambda: text_of(editor, "#title") == "ویرایشگر ترجمه\u200cها", what="the editor")
        self.assertEqual(editor.evaluate("document.documentElement.dir"), "rtl")
        row = editor.evaluate("""Array.from(document.querySelectorAll('.row'))
            .find(r => r.querySelector('.key').value === 'start_button').dataset.id""")
        type_into(editor, '.row[data-id="%s"] .value' % row, "آغاز بازی")
        wait_for(lambda: not editor.evaluate("document.getElementById('unsaved').hidden"),
                 what="the unsaved mark")
        editor.click("#save")
        wait_for(lambda: text_of(editor, ".notice") == "✅ ترجمه\u200cها با موفقیت ذخیره شدند.",
                 what="the save notice")
        self.assertTrue(editor.evaluate("document.getElementById('unsaved').hidden"))

        self.console.evaluate("window.host.update_table_settings('Table 1', 'persian')")
        self.console.evaluate("location.reload()", await_promise=False)
        wait_for(lambda: text_of(self.console, "#start") == "آغاز بازی", what="the new label")

    def test_saved_translation_shows_in_the_console_at_once_keeping_what_is_typed(self):
        self.console.evaluate("window.host.update_table_settings('Table 1', 'persian')")
        wait_for(lambda: text_of(self.console, "#start") == "شروع", what="the Persian console")
        self.console.evaluate("window.__sameDocument = true")
        type_into(self.console, "#message", "پیام نیمه")
        type_into(self.console, "#token", "75")

        editor = self.open_page("edittranslate")
        wait_for(lambda: text_of(editor, "#title") == "ویرایشگر ترجمه\u200cها", what="the editor")
        find_row = """(Array.from(document.querySelectorAll('.row'))
            .find(r => r.querySelector('.key').value === %s) || {dataset: {}}).dataset.id"""
        for key, value in (("start_button", "آغاز بازی"), ("console_round_title", "دور تازه")):
            type_into(editor, "#filter", key)  # only rows near the view are in the page
            wait_for(lambda: editor.evaluate(find_row % json.dumps(key)), what="the row of " + key)
            row = editor.evaluate(find_row % json.dumps(key))
            type_into(editor, '.row[data-id="%s"] .value' % row, value)
        editor.click("#save")
        wait_for(lambda: text_of(editor, ".notice") == "✅ ترجمه\u200cها با موفقیت ذخیره شدند.",
                 what="the save notice")

        wait_for(lambda: text_of(self.console, "#start") == "آغاز بازی", what="the new label")
        wait_for(lambda: text_of(self.console, "#round-form h2") == "دور تازه",
                 what="the new page text")
        self.assertTrue(self.console.evaluate("window.__sameDocument === true"))
        self.assertEqual(self.console.evaluate("document.getElementById('message').value"),
                         "پیام نیمه")
        self.assertEqual(self.console.evaluate("document.getElementById('token').value"), "75")

    def test_switching_language_with_unsaved_changes_asks_first(self):
        editor = self.open_page("edittranslate")
        wait_for(lambda: text_of(editor, "#title"), what="the editor")
        type_into(editor, ".row .value", "changed")
        editor.evaluate("""(function (s) { s.value = 'japanese';
            s.dispatchEvent(new Event('change')); })(document.getElementById('language'))""")
        answer_dialog(editor, yes=False)
        self.assertEqual(editor.evaluate("document.getElementById('language').value"), "persian")
        self.assertEqual(editor.evaluate("document.querySelector('.row .value').value"), "changed")
        editor.evaluate("""(function (s) { s.value = 'japanese';
            s.dispatchEvent(new Event('change')); })(document.getElementById('language'))""")
        answer_dialog(editor, yes=True)
        wait_for(lambda: text_of(editor, "#title") == "翻訳エディター", what="the Japanese editor")
        self.assertEqual(editor.evaluate("document.documentElement.dir"), "ltr")


# What a page that could not start shows, as the document, its lines and the colours under them
# read it: [{lang, dir, text}], the box it covers and its colours.
START_FAILURE = """(function () {
  var notice = document.getElementById('start-failure');
  if (!notice) return null;
  var style = getComputedStyle(notice), box = notice.getBoundingClientRect();
  return {
    lines: Array.from(notice.children, function (p) { return {lang: p.lang, dir: p.dir, text: p.textContent}; }),
    covers: box.left === 0 && box.top === 0 && box.width === innerWidth && box.height === innerHeight,
    colours: [style.color, style.backgroundColor],
  };
})()"""
ENGLISH_LINE = {"lang": "en", "dir": "ltr",
                "text": "This page could not start. It will try again in a moment."}
PERSIAN_LINE = {"lang": "fa", "dir": "rtl",
                "text": "این صفحه راه\u200cاندازی نشد. به\u200cزودی دوباره تلاش می\u200cشود."}


class FirstMorning(unittest.TestCase):
    """A new installation whose display is opened first, before any console has made the table
    file."""

    def test_the_display_shows_the_defaults_and_follows_the_file_once_it_appears(self):
        with Installation(BUILD_DIR) as installation:
            table_file = os.path.join(installation.site_dir, "velmoran.json")
            self.assertFalse(os.path.exists(table_file))
            with installation.start(screens=[(1280, 720)]) as program:
                launcher = program.page("/launcher.html")
                wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"),
                         what="a lit lamp")
                launcher.click(KEY % "monitor")
                display = program.page("/monitor.html")
                wait_for(lambda: text_of(display, "#table-name") == "Table 1",
                         what="the default name")
                self.assertEqual(text_of(display, "#state-text"), "Waiting for the next round")
                self.assertEqual(display.evaluate("document.getElementById('state').dataset.level"),
                                 "0")
                self.assertEqual(text_of(display, "#strip"), "No results yet")
                self.assertEqual(text_of(display, "#rounds"), "0")
                self.assertFalse(os.path.exists(table_file), "the display wrote nothing")

                # Another writer makes the file, whole at once: the display follows it.
                installation.write_site_file("new-table.tmp", json.dumps({
                    "UserMonitor": "", "UserAdmin": "", "UserName": "Salon A",
                    "UserLanguage": "english",
                    "Data": [{"number": 17, "token": "500", "timestamp": 1700000000}],
                    "LevelWheel": 3, "Message": ""}, indent=2))
                os.replace(os.path.join(installation.site_dir, "new-table.tmp"), table_file)
                wait_for(lambda: text_of(display, "#table-name") == "Salon A",
                         what="the name from the file")
                wait_for(lambda: strip_numbers(display) == ["17"], what="the round from the file")
                self.assertEqual(text_of(display, "#result .num"), "17")


class StartFailure(unittest.TestCase):
    """A page whose tables cannot be read says so on its screen, in its own language first,
    until the tables are there again; then it starts by itself. A page whose start script or
    whose document itself never came is loaded again by its window until it does."""

    def start_without(self, names):
        """Starts the program with the display's table file there from the start (as after a
        first start) and the site files `names` missing; answers the installation, the program's
        launcher with a lit lamp, and the missing files' contents."""
        installation = Installation(BUILD_DIR, {"velmoran.json": json.dumps({"UserName": "Salon A"})})
        self.addCleanup(installation.__exit__)
        missing = {}
        for name in names:
            with open(os.path.join(installation.site_dir, name), encoding="utf-8") as file:
                missing[name] = file.read()
            installation.write_site_file(name, None)
        program = installation.start(screens=[(1280, 720)])
        self.addCleanup(program.stop)
        launcher = program.page("/launcher.html")
        wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"), what="a lit lamp")
        return installation, program, launcher, missing

    def test_pages_without_their_tables_say_so_and_start_once_the_tables_are_back(self):
        installation, program, launcher, tables = self.start_without(
            ("data/red-numbers.json", "data/editor-texts.json"))
        launcher.click(KEY % "monitor")
        display = program.page("/monitor.html")
        launcher.click(KEY % "edittranslate")
        editor = program.page("/edittranslate.html")

        # The display (an English page) and the editor (a Persian one) on the pages' dark look.
        for page, lines in ((display, [ENGLISH_LINE, PERSIAN_LINE]), (editor, [PERSIAN_LINE, ENGLISH_LINE])):
            shown = wait_for(lambda: page.evaluate(START_FAILURE), what="the start failure notice")
            self.assertEqual(shown["lines"], lines)
            self.assertTrue(shown["covers"], "the notice covers the whole screen")
            self.assertEqual(shown["colours"], ["rgb(246, 239, 220)", "rgb(6, 41, 29)"])

        for name, content in tables.items():
            installation.write_site_file(name, content)
        wait_for(lambda: text_of(display, "#table-name") == "Salon A", what="the display to start")
        wait_for(lambda: text_of(editor, "#title") != "", what="the editor to start")
        for page in (display, editor):
            self.assertIsNone(page.evaluate(START_FAILURE))

    def test_a_page_whose_start_script_never_came_is_loaded_again_by_its_window(self):
        installation, program, launcher, scripts = self.start_without(("js/page-start.mjs",))
        launcher.click(KEY % "monitor")
        display = program.page("/monitor.html")
        self.assertEqual(text_of(display, "#table-name"), "")

        installation.write_site_file("js/page-start.mjs", scripts["js/page-start.mjs"])
        wait_for(lambda: text_of(display, "#table-name") == "Salon A", what="the display to start")

    def test_a_page_whose_document_failed_to_load_is_loaded_again_by_its_window(self):
        installation, program, launcher, _ = self.start_without(())
        launcher.click(KEY % "monitor")
        display = program.page("/monitor.html")
        wait_for(lambda: text_of(display, "#table-name") == "Salon A", what="the display to start")

        # The display reloads while its file is gone for 2 s: the page server answers 404.
        with open(os.path.join(installation.site_dir, "monitor.html"), encoding="utf-8") as file:
            page = file.read()
        installation.write_site_file("monitor.html", None)
        display.evaluate("location.reload()")
        wait_for(lambda: text_of(display, "#table-name") is None, what="the failed load")
        time.sleep(2)
        self.assertIsNone(text_of(display, "#table-name"))
        installation.write_site_file("monitor.html", page)
        wait_for(lambda: text_of(display, "#table-name") == "Salon A",
                 what="the display to come back")


if __name__ == "__main__":
    unittest.main()
