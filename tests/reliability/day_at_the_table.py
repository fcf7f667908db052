"""A day at the table, driven through the installed program's DevTools port: page windows of
every kind opened and closed on both screens through the remote's bridge, rounds, messages and
journal exports from the consoles, dictionary saves from the editors, with the display open on
screen 1 throughout (so the display's own opens and closes are on screen 0).

The process tree (the program and every engine process) is counted after a warm-up and at the end
of the day, each time with no page window open but the display, the pages' JavaScript heaps
collected and the counts settled: total PSS, threads, open files and processes.

    plan = DayPlan(rounds=3000, opens=300, messages=200, dictionary_saves=100, exports=20)
    figures = live_a_day(program, plan)     # {"warm": {...}, "end": {...}, ...}
"""

import dataclasses
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from rr_e2e import Page, wait_for  # noqa: E402
import rr_procfs  # noqa: E402

# The window kinds and the screens each is opened and closed on; the display stays on screen 1.
VISITS = (("user", 0), ("user", 1), ("monitor", 0), ("edittranslate", 0), ("edittranslate", 1))
DISPLAY = ("monitor", 1)

# Records rounds at a pace the display can follow (it asks for changes at most every 50 ms), so
# that it redraws for many of them; answers the number of success replies.
RECORD = """(async function (first, count) {
  var ok = 0;
  for (var i = first; i < first + count; i++) {
    var reply = await window.host.submit_spin(i %% 37, 'day-' + i);
    if (reply.status === 'success') ok++;
    await new Promise(function (r) { setTimeout(r, 5); });
  }
  return ok;
})(%d, %d)"""

# A long message scrolls on the display, a short one stands still.
MESSAGES = ("Welcome to the table", "Last round before the break. " * 6, "خوش آمدید")

SAVE_DICTIONARY = """(async function (mark) {
  var data = await window.host.get_editor_data('persian');
  var translations = Object.assign({}, data.translations, {day_mark: mark});
  return (await window.host.save_translations('persian', translations)).status;
})(%s)"""

READY = {
    "user": "!!window.host && document.readyState === 'complete' &&"
            " document.getElementById('table-name').textContent !== ''",
    "edittranslate": "!!window.host && document.readyState === 'complete'",
    "monitor": "document.readyState === 'complete' &&"
               " document.getElementById('table-name').textContent !== ''",
}

# How long the counts must stay the same to be taken as settled, and how long a settle may take:
# the engine's pools let idle threads go after a while.
STEADY_SECONDS = 10
SETTLE_LIMIT_SECONDS = 180


@dataclasses.dataclass
class DayPlan:
    rounds: int
    opens: int  # of each window kind on each screen it is opened on
    messages: int
    dictionary_saves: int
    exports: int
    warm_up: float = 0.1  # the share of the day before the first count


def spread(total, slots, index):
    """How many of `total` fall to slot `index` of `slots`, spread evenly from the first slot on,
    so that the warm-up has some of each."""
    def before(slot):
        return -(-slot * total // slots)  # rounded up
    return before(index + 1) - before(index)


def tree_figures(pid):
    """Total PSS and private memory (KiB), threads, open files and processes of the program's
    process tree."""
    pids = rr_procfs.process_tree(pid)
    memory = [m for m in (rr_procfs.memory_kib(p) for p in pids) if m]
    counts = rr_procfs.tree_counts(pids)
    return dict(counts, pss_kib=sum(m["Pss"] for m in memory),
                private_kib=sum(m["Private"] for m in memory))


class Day:
    def __init__(self, program, plan, log=print):
        self.program = program
        self.plan = plan
        self.log = log
        self.launcher = program.page("/launcher.html")
        wait_for(lambda: self.launcher.evaluate("!!document.querySelector('.led.on')"),
                 what="a lit lamp")
        self.display = self.open(*DISPLAY)
        self.display_target = self.display.target_id
        self.done = {"rounds": 0, "opens": 0, "messages": 0, "dictionary_saves": 0, "exports": 0}

    def toggle(self, kind, screen):
        return self.launcher.evaluate(f"window.host.toggle_window('{kind}', {screen})")

    def open(self, kind, screen):
        """Opens a window and answers its page, loaded and drawn."""
        known = {t["id"] for t in self.program.targets()}
        answer = self.toggle(kind, screen)
        if answer != "opened":
            raise AssertionError(f"{kind} on screen {screen}: {answer}")
        target = wait_for(lambda: next((t for t in self.program.targets()
                                        if t["url"].endswith(f"/{kind}.html") and t["title"]
                                        and t["id"] not in known), None),
                          what=f"the {kind} window on screen {screen}")
        page = Page(target)
        page.target_id = target["id"]
        wait_for(lambda: page.evaluate(READY[kind]), what=f"{kind} to load")
        return page

    def close(self, kind, screen, page):
        page.close()
        answer = self.toggle(kind, screen)
        if answer != "closed":
            raise AssertionError(f"{kind} on screen {screen} closing: {answer}")
        wait_for(lambda: all(t["id"] != page.target_id for t in self.program.targets()),
                 what=f"the {kind} window on screen {screen} to go")

    def export(self, console):
        console.click("#open-journal")
        rows = "document.querySelectorAll('#journal-entries tr').length"
        wait_for(lambda: console.evaluate(rows), what="the journal view")
        console.click("#export-csv")
        wait_for(lambda: console.evaluate(
            "document.getElementById('export-result').textContent.includes('Documents')"),
            what="the export saved")
        console.click("#close-journal")

    def visit(self, kind, screen, work):
        """Opens a window, gives it its share of the day's work, and closes it."""
        page = self.open(kind, screen)
        self.done["opens"] += 1
        if kind == "user":
            rounds, messages, exports = work
            if rounds:
                first = self.done["rounds"]
                recorded = page.evaluate(RECORD % (first, rounds))
                if recorded != rounds:
                    raise AssertionError(f"{recorded} of {rounds} rounds recorded")
                self.done["rounds"] += rounds
            for _ in range(messages):
                text = MESSAGES[self.done["messages"] % len(MESSAGES)]
                reply = page.evaluate(f"window.host.save_message({json.dumps(text)})")
                if reply["status"] != "success":
                    raise AssertionError(f"message: {reply}")
                self.done["messages"] += 1
            for _ in range(exports):
                self.export(page)
                self.done["exports"] += 1
        elif kind == "edittranslate":
            for _ in range(work):
                mark = json.dumps(f"save {self.done['dictionary_saves']}")
                status = page.evaluate(SAVE_DICTIONARY % mark)
                if status != "success":
                    raise AssertionError(f"dictionary save: {status}")
                self.done["dictionary_saves"] += 1
        self.close(kind, screen, page)

    def schedule(self):
        """Every visit of the day in order, each with its work: the visits take turns, and the
        rounds, messages and exports are spread over the consoles' visits, the saves over the
        editors'."""
        plan = self.plan
        consoles = 2 * plan.opens
        editors = 2 * plan.opens
        visits, console_index, editor_index = [], 0, 0
        for _ in range(plan.opens):
            for kind, screen in VISITS:
                if kind == "user":
                    work = tuple(spread(total, consoles, console_index)
                                 for total in (plan.rounds, plan.messages, plan.exports))
                    console_index += 1
                elif kind == "edittranslate":
                    work = spread(plan.dictionary_saves, editors, editor_index)
                    editor_index += 1
                else:
                    work = None
                visits.append((kind, screen, work))
        return visits

    def quiet(self):
        """The state every count is taken in: a console has left the display on a winning
        number with no message, and only the display is open."""
        console = self.open("user", 0)
        console.evaluate("window.host.save_message('')")
        console.evaluate("window.host.submit_spin(17, 'quiet')")
        self.close("user", 0, console)
        wait_for(lambda: self.display.evaluate(
            "document.getElementById('ticker').hidden &&"
            " document.querySelector('#result .num')?.textContent === '17'"),
            what="the display on the number")
        open_pages = sorted(t["url"].rsplit("/", 1)[1] for t in self.program.targets())
        if open_pages != ["launcher.html", "monitor.html"]:
            raise AssertionError(f"pages still open: {open_pages}")

    def collect_garbage(self):
        for page in (self.launcher, self.display):
            page.send("HeapProfiler.collectGarbage")

    def settled(self, at_most=None):
        """The figures once threads, open files and processes have stayed the same for a while;
        given `at_most`, once none of them is above it either (the engine's pools let their
        idle threads go only after some time). Answers the last reading when the limit passes."""
        deadline = time.monotonic() + SETTLE_LIMIT_SECONDS
        counted = ("threads", "open_files", "processes")
        steady_since, last = time.monotonic(), None
        while True:
            self.collect_garbage()
            figures = tree_figures(self.program.process.pid)
            counts = tuple(figures[name] for name in counted)
            if last is None or counts != tuple(last[name] for name in counted):
                steady_since = time.monotonic()
            last = figures
            low_enough = at_most is None or all(figures[n] <= at_most[n] for n in counted)
            steady = time.monotonic() - steady_since >= STEADY_SECONDS
            if (steady and low_enough) or time.monotonic() > deadline:
                return last
            time.sleep(1)

    def live(self):
        visits = self.schedule()
        warm_visits = max(len(VISITS), int(len(visits) * self.plan.warm_up))
        started = time.monotonic()
        figures = {}
        for index, (kind, screen, work) in enumerate(visits):
            self.visit(kind, screen, work)
            if index + 1 == warm_visits:
                self.quiet()
                figures["warm"] = self.settled()
                figures["warm_done"] = dict(self.done)
                self.log(f"after warm-up ({index + 1} visits): {figures['warm']}")
            elif (index + 1) % 100 == 0:
                self.log(f"{index + 1} of {len(visits)} visits, {self.done}, "
                         f"{time.monotonic() - started:.0f} s")
        self.quiet()
        figures["end"] = self.settled(at_most=figures["warm"])
        figures["done"] = dict(self.done)
        figures["seconds"] = time.monotonic() - started
        self.log(f"at the end: {figures['end']}")
        return figures


def live_a_day(program, plan, log=print):
    """Runs the plan on a started two-screen program; answers the figures."""
    return Day(program, plan, log).live()


def home_for_exports(directory):
    """An environment whose Documents folder, where the exports go, is in `directory`."""
    os.makedirs(os.path.join(directory, "Documents"), exist_ok=True)
    return {"HOME": directory}
