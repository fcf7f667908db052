"""Figures measured on the installed program running offscreen on two screens, driven through
the web engine's DevTools port: console drawn after a key click, submit_spin round trip from
page script, submit to the number on the display, idle CPU and memory of the process tree."""

import random
import time

from rr_e2e import Page, wait_for
import rr_procfs

CONSOLE_KEY = '#channel-0 .app-btn[data-file="user"]'
DISPLAY_KEY = '#channel-1 .app-btn[data-file="monitor"]'
CONSOLE_DRAWN = ("(function () { var n = document.getElementById('table-name');"
                 " return !!n && n.textContent !== ''; })()")


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def _target(program, suffix, titled=False):
    return next((t for t in program.targets()
                 if t["url"].endswith(suffix) and (t["title"] or not titled)), None)


def console_drawn_ms(program, launcher, rounds):
    """Key click to the console showing its start-up data, the console closed in between."""
    times = []
    for _ in range(rounds):
        started = time.monotonic()
        launcher.click(CONSOLE_KEY)
        # A window starts on an empty document; an evaluation sent while it moves on to the
        # page may never be answered, so connect once the page's own title is there.
        target = wait_for(lambda: _target(program, "/user.html", titled=True), interval=0.005,
                          what="the console target")
        page = Page(target)
        try:
            wait_for(lambda: page.evaluate(CONSOLE_DRAWN), interval=0.02, what="console data")
            times.append((time.monotonic() - started) * 1000)
        finally:
            page.close()
        launcher.click(CONSOLE_KEY)
        wait_for(lambda: _target(program, "/user.html") is None, what="the console to close")
    return times


ROUND_TRIPS = """(async function (rounds) {
  var submit = [], empty = [];
  for (var i = 0; i < rounds; i++) {
    var start = performance.now();
    var reply = await window.host.submit_spin(i % 37, 'bench');
    submit.push(performance.now() - start);
    if (reply.status !== 'success') throw new Error(JSON.stringify(reply));
    start = performance.now();
    try { await window.host.submit_spin(); } catch (refused) {}
    empty.push(performance.now() - start);
  }
  return [submit, empty];
})(ROUNDS)"""


def round_trips_ms(console, rounds):
    """submit_spin (load, change, durable save) and a call refused by its argument count."""
    submit, empty = console.evaluate(ROUND_TRIPS.replace("ROUNDS", str(rounds)))
    return submit, empty


# Marks, in the display page, each moment of a round's way there: the site-change event that names
# the table file, the table file's fetch (resource timing), the new number in `#result` (a
# MutationObserver) and the next frame after it. Times are performance.timeOrigin + now(), on the
# one clock the console and the display share.
WATCH_DISPLAY = """(function () {
  var at = function () { return performance.timeOrigin + performance.now(); };
  window.__shown = [];
  window.__told = [];
  performance.setResourceTimingBufferSize(100000);
  addEventListener('rr-site-change', function (event) {
    if (event.detail === null || event.detail.indexOf('velmoran.json') >= 0) window.__told.push(at());
  });
  new MutationObserver(function () {
    var number = document.querySelector('#result .num');
    if (!number) return;
    var shown = {number: number.textContent, at: at(), frame: null};
    window.__shown.push(shown);
    requestAnimationFrame(function () { shown.frame = at(); });
  }).observe(document.getElementById('result'), {childList: true, subtree: true,
                                                  characterData: true});
})()"""

# The way of the round shown at `SUBMITTED` or later: the first event after it, the first fetch
# of the table file after that, the number drawn and the next frame.
DISPLAY_TRACE = """(function (number, submitted) {
  var shown = window.__shown.find(function (s) {
    return s.number === number && s.at >= submitted && s.frame !== null; });
  if (!shown) return null;
  var told = window.__told.find(function (t) { return t >= submitted; });
  if (told === undefined) told = null;
  var fetch = performance.getEntriesByType('resource').find(function (e) {
    return /[/]velmoran[.]json$/.test(e.name) && performance.timeOrigin + e.startTime >= told; });
  return {told: told, fetch_start: fetch ? performance.timeOrigin + fetch.startTime : null,
          fetch_end: fetch ? performance.timeOrigin + fetch.responseEnd : null,
          shown: shown.at, frame: shown.frame};
})(NUMBER, SUBMITTED)"""

SUBMIT_AT = """(async function () {
  var at = function () { return performance.timeOrigin + performance.now(); };
  var submitted = at();
  var reply = await window.host.submit_spin(NUMBER, 'bench');
  if (reply.status !== 'success') throw new Error(JSON.stringify(reply));
  return [submitted, at()];
})()"""

# The stages of a round on its way to the display, in order: (name, from mark, to mark). The
# event carries the table file, so the display asks for it only after a change the event carried
# no content for (the fetch stages then show "-").
TRACE_STAGES = (
    ("the call until the event reaches the display", "submitted", "told"),
    ("the event until the number is in the document", "told", "shown"),
    ("the event until the display asks for the table file", "told", "fetch_start"),
    ("the table file's fetch", "fetch_start", "fetch_end"),
    ("the fetched file until the number is in the document (read, parse, draw)", "fetch_end",
     "shown"),
    ("the number in the document until the next frame starts", "shown", "frame"),
)


def display_latency_ms(console, display, rounds):
    """From the console's call to the new number in the display's document, and each round's
    trace: {"shown": [ms], "trace": [{mark: ms after the call}]}. Rounds start at random
    moments so that they meet every phase of whatever the display does."""
    display.evaluate(WATCH_DISPLAY)
    display.evaluate("performance.clearResourceTimings()")
    times, traces = [], []
    for k in range(1, rounds + 1):
        number = (k * 7) % 37  # differs from the round before
        time.sleep(random.uniform(0.0, 0.2))
        submitted, replied = console.evaluate(SUBMIT_AT.replace("NUMBER", str(number)))
        marks = wait_for(lambda: display.evaluate(
            DISPLAY_TRACE.replace("NUMBER", repr(str(number))).replace("SUBMITTED",
                                                                       repr(submitted))),
            interval=0.01, what="the number on the display")
        times.append(marks["shown"] - submitted)
        trace = {name: (value - submitted if value is not None else None)
                 for name, value in marks.items()}
        trace.update(submitted=0.0, replied=replied - submitted)
        traces.append(trace)
    return {"shown": times, "trace": traces}


def idle_cpu(program, seconds):
    """CPU of the whole process tree over ``seconds`` of doing nothing, as % of one core."""
    before = rr_procfs.cpu_seconds(rr_procfs.process_tree(program.process.pid))
    time.sleep(seconds)
    after = rr_procfs.cpu_seconds(rr_procfs.process_tree(program.process.pid))
    per_process = {}
    for (pid, tid), ran in after.items():
        name = rr_procfs.describe(pid) + f" [{pid}]"
        per_process[name] = per_process.get(name, 0.0) + (ran - before.get((pid, tid), 0.0)) \
            / seconds * 100
    total = sum(per_process.values())
    return {"percent": total, "seconds": seconds, "per_process": per_process}


def idle_cpu_runs(program, settle_seconds, seconds, repeats):
    """``repeats`` idle windows after ``settle_seconds`` of settling."""
    time.sleep(settle_seconds)
    return [idle_cpu(program, seconds) for _ in range(repeats)]


STATE_SHOWN = "document.getElementById('state').dataset.level === '%d'"
LONG_MESSAGE = "A message far longer than the screen is wide scrolls across it. " * 4

# Each state of the display, entered by a call of the console: name, call, shown on the display.
DISPLAY_STATES = (
    ("waiting", "(async () => { await window.host.save_message('');"
     " return window.host.clear_history(); })()", STATE_SHOWN % 0),
    ("START", "window.host.set_level(1)", STATE_SHOWN % 1),
    ("NO MORE BET", "window.host.set_level(2)", STATE_SHOWN % 2),
    ("winning number", "window.host.submit_spin(17, 'bench')", STATE_SHOWN % 3),
    ("message ticker", f"window.host.save_message({LONG_MESSAGE!r})",
     "!!document.querySelector('#ticker-text.scrolling')"),
)


def display_state_cpu(program, console, display, settle_seconds, seconds, repeats):
    """{state: [idle CPU of each repeat]}: the states are entered in turn, ``repeats`` times
    round, and each is measured ``settle_seconds`` after the display shows it."""
    runs = {name: [] for name, _, _ in DISPLAY_STATES}
    for _ in range(repeats):
        for name, call, shown in DISPLAY_STATES:
            reply = console.evaluate(call)
            if reply.get("status") != "success":
                raise RuntimeError(f"{name}: {reply}")
            wait_for(lambda: display.evaluate(shown), what=f"the display showing {name}")
            time.sleep(settle_seconds)
            runs[name].append(idle_cpu(program, seconds))
    return runs


# The scrolling message slowed to one step an hour: the engine runs its animation at every frame
# of the screen and nothing on the screen moves. What that costs is the floor of any animation on
# the display, however few steps it draws.
STILL_ANIMATION = ("(() => { const line = document.getElementById('ticker-text');"
                   " line.style.setProperty('--scroll-steps', '1');"
                   " line.style.setProperty('--scroll-seconds', '3600'); return true; })()")


def still_animation_cpu(program, console, display, settle_seconds, seconds, repeats):
    """[idle CPU of each repeat] with the display running an animation that moves nothing."""
    console.evaluate(f"window.host.save_message({LONG_MESSAGE!r})")
    wait_for(lambda: display.evaluate("!!document.querySelector('#ticker-text.scrolling')"),
             what="the message scrolling")
    display.evaluate(STILL_ANIMATION)
    time.sleep(settle_seconds)
    return [idle_cpu(program, seconds) for _ in range(repeats)]


def memory_showing_a_number(program, console, display, settle_seconds):
    """Memory with the display showing a winning number and no message, the state a table
    spends most time in."""
    console.evaluate("window.host.save_message('')")
    console.evaluate("window.host.submit_spin(17, 'bench')")
    wait_for(lambda: display.evaluate("document.getElementById('ticker').hidden"),
             what="the message gone")
    time.sleep(settle_seconds)
    return memory(program)


def memory(program):
    return tree_memory(program.process.pid)


def tree_memory(pid):
    """PSS and RSS of a process and its descendants, in total and per process."""
    tree = rr_procfs.tree_memory_kib(pid)
    largest = max(tree, key=lambda pid: tree[pid]["Pss"])
    return {"pss_kib": sum(p["Pss"] for p in tree.values()),
            "rss_kib": sum(p["Rss"] for p in tree.values()),
            "processes": sorted(tree.values(), key=lambda p: -p["Pss"]),
            "largest": tree[largest]["name"]}


def page_server_port(launcher):
    return int(launcher.url.split(":")[2].split("/")[0])


# The parts of `measure`, each of which may be measured alone while working on it.
PARTS = ("console", "round trip", "display", "cpu", "memory")


def measure(program, settle_seconds=10, idle_seconds=10, repeats=3, parts=PARTS):
    """The figures of `parts` in one run of a freshly started two-screen program; leaves the
    launcher, the console on screen 0 and the display on screen 1 open."""
    launcher = program.page("/launcher.html")
    wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"), what="a lit lamp")
    figures = {}
    if "cpu" in parts:
        figures["remote_idle_cpu"] = idle_cpu_runs(program, settle_seconds, idle_seconds, repeats)
    if "memory" in parts:
        figures["remote_memory"] = memory(program)
    if "console" in parts:
        figures["console_drawn_ms"] = console_drawn_ms(program, launcher, 15)

    launcher.click(CONSOLE_KEY)
    console = program.page("/user.html")
    wait_for(lambda: console.evaluate(CONSOLE_DRAWN), what="console data")
    launcher.click(DISPLAY_KEY)
    display = program.page("/monitor.html")
    if "round trip" in parts:
        figures["submit_ms"], figures["empty_call_ms"] = round_trips_ms(console, 200)
    if "display" in parts:
        latency = display_latency_ms(console, display, 60)
        figures["display_ms"], figures["display_trace"] = latency["shown"], latency["trace"]
    if "cpu" in parts:
        figures["state_idle_cpu"] = display_state_cpu(program, console, display, settle_seconds,
                                                      idle_seconds, repeats)
        figures["still_animation_cpu"] = still_animation_cpu(program, console, display,
                                                             settle_seconds, idle_seconds, repeats)
    if "memory" in parts:
        figures["memory"] = memory_showing_a_number(program, console, display, settle_seconds)
    return figures, page_server_port(launcher)
