"""BENCHMARKS.md from the results of bench/run_all.py."""

import statistics

from program_figures import TRACE_STAGES, percentile

def verdict(met):
    return "met" if met else "**not met**"


def _ratios(figures, baseline):
    """Per-round ratios of figure over baseline, the rounds taken in the same order."""
    return [figure / base for figure, base in zip(figures, baseline)]


def _spread(ratios, digits):
    return (f"{statistics.median(ratios):.{digits}f}x (rounds {min(ratios):.{digits}f}x to "
            f"{max(ratios):.{digits}f}x)")


def _ms(value):
    return f"{value:,.1f} ms" if value < 100 else f"{value:,.0f} ms"


def _ratio(value, baseline):
    return f"{value / baseline:,.0f}x" if baseline > 0 else "-"


def _renderers_kib(memory):
    return sum(p["Pss"] for p in memory["processes"] if "(renderer)" in p["name"])


def _others_kib(memory):
    return memory["pss_kib"] - _renderers_kib(memory)


def _median_run(runs):
    return sorted(runs, key=lambda run: run["percent"])[len(runs) // 2]


def _mib(kib):
    return f"{kib / 1024:,.0f} MiB"


# The section bench/day_soak.py writes; bench/run_all.py keeps it when it rewrites the rest.
DAY_HEADING = "## A day in an hour"
# The display state that shows the engine's floor under any animation (program_figures.py).
STILL_ANIMATION_STATE = "an animation that moves nothing"


def section_of(text, heading):
    """The section of `text` under the level-two `heading`, up to the next one, or ""."""
    start = text.find("\n" + heading + "\n")
    if start < 0:
        return ""
    end = text.find("\n## ", start + 1)
    return text[start + 1:end + 1 if end >= 0 else len(text)]


def replace_section(path, heading, section):
    """Puts `section` in place of the section under `heading` of the file at `path`, or after
    its end where it has none."""
    with open(path, encoding="utf-8") as file:
        text = file.read()
    old = section_of(text, heading)
    text = text.replace(old, section) if old else text.rstrip("\n") + "\n\n" + section
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


TABLE_HEAD = "| figure | measured | previous | baseline | ratio | goal | result |"


def measured_figures(text):
    """{figure: measured} of the table of an earlier BENCHMARKS.md text (with or without its
    "previous" column), for the figures to stand beside."""
    figures = {}
    lines = text.splitlines()
    head = next((i for i, line in enumerate(lines) if line.startswith("| figure | measured |")),
                None)
    if head is None:
        return figures
    for line in lines[head + 2:]:
        if not line.startswith("|"):
            break
        cells = [cell.strip() for cell in line.strip().strip("|").split(" | ")]
        if len(cells) >= 2:
            figures[cells[0]] = cells[1]
    return figures


def trace_text(traces):
    """Where a round's time to the display goes: the median of each stage over the rounds."""
    def stage(start, end):
        spans = [t[end] - t[start] for t in traces
                 if t.get(start) is not None and t.get(end) is not None]
        return f"{statistics.median(spans):.1f} ms" if spans else "-"

    replied = statistics.median(t["replied"] for t in traces)
    shown = [t["shown"] for t in traces]
    return (f"Where the time goes, the median of each stage over the {len(traces)} rounds: "
            + "; ".join(f"{name} {stage(start, end)}" for name, start, end in TRACE_STAGES)
            + f" (the number drawn {statistics.median(shown):.1f} ms after the call, p95 "
            f"{percentile(shown, 0.95):.1f} ms); the console has its reply "
            f"{replied:.1f} ms after the call.")


def _state_cpu_text(state, runs):
    return (f"{state}: {statistics.median(run['percent'] for run in runs):.2f} % ("
            + ", ".join(f"{name} {value:.2f} %" for name, value in sorted(
                _median_run(runs)["per_process"].items(), key=lambda item: -item[1])
                if value >= 0.005) + ")")


def summary(r):
    """The figures of a run of some parts only, as plain lines."""
    lines = ["load average (1, 5, 15 min) " + ", ".join(f"{x:.2f}" for x in r["machine"]["load"])
             + " at the start, " + ", ".join(f"{x:.2f}" for x in r["machine"]["load_after"])
             + " at the end"]
    if "startup_ms" in r:
        lines += [f"start-up {name}: {_ms(statistics.median(v))}"
                  for name, v in r["startup_ms"].items()]
    if "console_drawn_ms" in r:
        lines.append(f"console drawn: {_ms(statistics.median(r['console_drawn_ms']))}")
    if "submit_ms" in r:
        lines.append(f"submit_spin round trip: {_ms(statistics.median(r['submit_ms']))} "
                     f"(p95 {_ms(percentile(r['submit_ms'], 0.95))}), empty call "
                     f"{_ms(statistics.median(r['empty_call_ms']))}")
    if "display_ms" in r:
        lines.append(f"submit to display: p95 {_ms(percentile(r['display_ms'], 0.95))}, "
                     f"median {_ms(statistics.median(r['display_ms']))}")
        lines.append(trace_text(r["display_trace"]))
    if "state_idle_cpu" in r:
        lines.append("CPU " + _state_cpu_text("launcher alone", r["remote_idle_cpu"]))
        lines += ["CPU " + _state_cpu_text(state, runs)
                  for state, runs in r["state_idle_cpu"].items()]
        lines.append("CPU " + _state_cpu_text(STILL_ANIMATION_STATE, r["still_animation_cpu"]))
    for key, name in (("remote_memory", "launcher alone"), ("memory", "launcher + console + "
                      "display"), ("minimal_memory", "minimal program"),
                      ("minimal_screens_memory", "minimal program, full screen on two screens")):
        if key in r:
            lines.append(f"PSS {name}: {_mib(r[key]['pss_kib'])} ("
                         + "; ".join(f"{p['name']} {_mib(p['Pss'])}" for p in r[key]["processes"])
                         + ")")
    if "table_us" in r:
        lines += [f"{name}: {statistics.median(v):,.0f} µs" for name, v in r["table_us"].items()]
    if "http" in r:
        lines += [f"{name}: {statistics.median(v):,.0f}/s" for name, v in r["http"].items()]
    return "\n".join(lines)


def markdown(r, previous=None):
    """BENCHMARKS.md of the results `r`; each figure beside its value in `previous`
    ({figure: measured}, from measured_figures)."""
    previous = previous or {}
    m = r["machine"]
    startup = {name: statistics.median(v) for name, v in r["startup_ms"].items()}
    lamps, minimal = startup["BM_LauncherLampsLit"], startup["BM_MinimalWebEngineLoaded"]
    console = statistics.median(r["console_drawn_ms"])
    submit, empty = statistics.median(r["submit_ms"]), statistics.median(r["empty_call_ms"])
    display_p95 = percentile(r["display_ms"], 0.95)
    display_median = statistics.median(r["display_ms"])
    submit_p95 = percentile(r["submit_ms"], 0.95)
    remote_cpu = statistics.median(run["percent"] for run in r["remote_idle_cpu"])
    state_cpu = {state: statistics.median(run["percent"] for run in runs)
                 for state, runs in r["state_idle_cpu"].items()}
    memory = r["memory"]
    remote_memory = r["remote_memory"]
    minimal_memory = r["minimal_memory"]
    minimal_screens = r["minimal_screens_memory"]
    http = {name: statistics.median(v) for name, v in r["http"].items()}
    to_nginx = _ratios(r["http"]["page server"], r["http"]["nginx"])
    to_python = _ratios(r["http"]["page server"], r["http"]["python http.server"])
    table = {name: statistics.median(v) for name, v in r["table_us"].items()}

    rows = [
        ("start to launcher lamps lit", f"{_ms(lamps)}",
         f"minimal Qt WebEngine program, one small page: {_ms(minimal)}",
         f"{lamps / minimal:.2f}x", "at most 1.25x", verdict(lamps / minimal <= 1.25)),
        ("key click to operator console drawn with its data", _ms(console), "-", "-",
         "median under 400 ms", verdict(console < 400)),
        ("`submit_spin` round trip from page script, with the durable save", _ms(submit),
         f"empty bridge call (refused by argument count): {_ms(empty)}",
         f"{submit / empty:.1f}x", "median under 5 ms", verdict(submit < 5)),
        ("submit to the number on the display page", f"p95 {_ms(display_p95)}"
         f" (median {_ms(display_median)})",
         f"the save alone (`submit_spin` round trip), p95 {_ms(submit_p95)}",
         f"{display_p95 / submit_p95:.1f}x", "95th percentile under 30 ms",
         verdict(display_p95 < 30)),
        ("CPU, launcher alone, idle", f"{remote_cpu:.3f} % of one core", "-", "-",
         "reported", "reported"),
    ]
    for state, percent in state_cpu.items():
        runs = ", ".join(f"{run['percent']:.2f}" for run in r["state_idle_cpu"][state])
        rows.append((f"CPU, launcher + console + display idle, display showing {state}",
                     f"{percent:.2f} % of one core ({runs})",
                     f"launcher alone: {remote_cpu:.3f} %", _ratio(percent, remote_cpu),
                     "under 0.5 %", verdict(percent < 0.5)))
    still = statistics.median(run["percent"] for run in r["still_animation_cpu"])
    rows.append((f"CPU, launcher + console + display idle, display running {STILL_ANIMATION_STATE}",
                 f"{still:.2f} % of one core ("
                 + ", ".join(f"{run['percent']:.2f}" for run in r["still_animation_cpu"]) + ")",
                 f"display showing the message ticker: {state_cpu['message ticker']:.2f} %",
                 f"{still / state_cpu['message ticker']:.2f}x", "reported", "reported"))
    rows += [
        ("memory PSS, all processes, launcher + console + display on two screens",
         f"{_mib(memory['pss_kib'])} (RSS sum {_mib(memory['rss_kib'])})",
         f"launcher alone: {_mib(remote_memory['pss_kib'])}; minimal Qt WebEngine program, "
         f"one small page: {_mib(minimal_memory['pss_kib'])}; the same page also full screen "
         f"on each of the two screens: {_mib(minimal_screens['pss_kib'])}",
         f"{memory['pss_kib'] / remote_memory['pss_kib']:.2f}x launcher alone; "
         f"{memory['pss_kib'] / minimal_memory['pss_kib']:.2f}x minimal; "
         f"{memory['pss_kib'] / minimal_screens['pss_kib']:.2f}x minimal on two screens",
         "under 200 MiB",
         verdict(memory["pss_kib"] < 200 * 1024)),
        ("page server requests/s for `launcher.html` (wrk " + " ".join(r.get("wrk_args", []))
         + ")", f"{http['page server']:,.0f}/s",
         f"nginx {http['nginx']:,.0f}/s; python http.server {http['python http.server']:,.0f}/s",
         f"{_spread(to_nginx, 2)} nginx; {_spread(to_python, 1)} http.server",
         "at least 0.5x nginx", verdict(statistics.median(to_nginx) >= 0.5)),
        ("`submit_spin` in-process, 100-round file (Google Benchmark)",
         f"{table['submit_spin']:,.0f} µs",
         f"load, change, save alone: {table['load_change_save']:,.0f} µs; "
         f"journal entry appended and flushed alone: {table['journal_record']:,.0f} µs; "
         f"get_initial_data: {table['get_initial_data']:,.0f} µs", "-", "reported", "reported"),
    ]
    turns = r.get("journal_turns_us")
    if turns:
        with_journal = statistics.median(turns["with"])
        without = statistics.median(turns["without"])
        added = with_journal - without
        before = r.get("journal_turns_before", "the tree before the round journal")
        rows.append(
            ("`submit_spin` in-process with the round journal, taking turns with a build before it",
             f"{with_journal:,.0f} µs", f"build of {before}: {without:,.0f} µs",
             f"{with_journal / without:.2f}x; {added:+,.0f} µs", "under 1 ms added to the median",
             verdict(added < 1000)))
    wheel = r.get("wheel_stats_ms")
    if wheel:
        figures = {name: statistics.median(wheel[name])
                   for name in ("fetch_ms", "read_ms", "statistics_ms", "section_ms")}
        rows += [
            (f"wheel statistics of {wheel['rounds']:,} journal rounds in the console page",
             _ms(figures["statistics_ms"]),
             f"every day file fetched: {_ms(figures['fetch_ms'])}, read into rounds: "
             f"{_ms(figures['read_ms'])}", "-", "under 200 ms",
             verdict(figures["statistics_ms"] < 200)),
            ("wheel statistics section opened a round later, click to drawn over every round",
             _ms(figures["section_ms"]), "-", "-", "reported", "reported"),
        ]

    lines = [
        "# Benchmarks",
        "",
        "Every figure below comes from one run of one command, which builds what it needs, "
        "installs `wrk` and `nginx` when they are missing, and rewrites this file:",
        "",
        "```sh",
        "bench/run-all            # build folder: build/ (RR_BENCH_BUILD_DIR=... to change)",
        "```",
        "",
        f"Machine: {m['nproc']} cores ({m['cpu']}), {m['memory']} memory, {m['os']}, "
        f"Linux {m['kernel']}, Qt {m['qt']}. Load average (1, 5, 15 min) "
        f"{', '.join(f'{x:.2f}' for x in m['load'])} at the start and "
        f"{', '.join(f'{x:.2f}' for x in m['load_after'])} at the end: other work was sharing "
        "the cores, so the times are upper bounds.",
        "",
    ]
    if r["installed"]:
        lines += [f"This run installed the Debian packages {', '.join(r['installed'])} first.", ""]
    lines += [
        "The program runs installed (`cmake --install`) under Qt's offscreen platform with two "
        "1280x720 screens, driven through the web engine's DevTools port. Medians unless "
        "stated; the ratio is figure over baseline; previous is the figure in the "
        "BENCHMARKS.md this run replaced (as last committed).",
        "",
        TABLE_HEAD,
        "|---|---|---|---|---|---|---|",
    ]
    lines += ["| " + " | ".join((row[0], row[1], previous.get(row[0], "-"), *row[2:])) + " |"
              for row in rows]
    lines += [
        "",
        "## The floor of the scrolling message",
        "",
        "A message wider than the screen scrolls for as long as it is shown; it is the one "
        "thing on the display that moves while nothing happens. The screen with the message "
        f"scrolling costs {state_cpu['message ticker']:.2f} %, the same screen with the "
        f"winning number and no message {state_cpu['winning number']:.2f} %: the scroll alone "
        f"costs {state_cpu['message ticker'] - state_cpu['winning number']:.2f} % of a core. "
        "It moves in 30 steps a second (the frame rate of video, some 5 to 7 px a step at the "
        "speed it always had), on a layer of its own whose text is painted once. Each step is "
        "composited in software by the engine's display compositor in the program's process "
        "and copied into the window whole by Qt there, whatever little moved: a probe that "
        "narrowed the message's line to 300 px cost the same. Between the steps the engine "
        "still runs the animation at every frame of the screen (60 a second in software): the "
        "program's display compositor sends each frame's signal to the renderer, whose "
        "compositor ticks the animation and answers that nothing moved. Slowed to one step an "
        f"hour, so that nothing moves at all, the animation still costs {still:.2f} % of a "
        "core: that is the floor of any animation on this engine (Qt WebEngine 6.4, which has "
        "no setting for that rate), however few steps it draws. Moved by script instead, with "
        "no animation running between steps, it cost more: each step is then a commit of the "
        "renderer's main thread, and the frame signals go on for a frame after each. Fewer "
        "steps than 30 a second would show. Under Qt's offscreen platform used here no GPU "
        "takes any of that work.",
        "",
        "## The floor of memory",
        "",
        "The program's three windows, a small one and a full-screen page on each of the two "
        f"screens, take the engine {_mib(minimal_screens['pss_kib'])} even when each shows a "
        "one-line page: `bench_minimal_webengine` on the same screens with the same engine "
        f"switches. The program takes {_mib(memory['pss_kib'] - minimal_screens['pss_kib'])} "
        f"more: {_mib(_renderers_kib(memory) - _renderers_kib(minimal_screens))} in the "
        "renderer, which holds the pages themselves (their scripts and styles, the fonts of "
        "the languages shown, and the Unicode data that shapes, formats and breaks their "
        f"text), and {_mib(_others_kib(memory) - _others_kib(minimal_screens))} in the "
        "program's own process (its page server, bridge and files). A goal of 200 MiB leaves "
        f"{_mib(200 * 1024 - minimal_screens['pss_kib'])} over that floor for all of it.",
        "",
        "## How each figure is taken",
        "",
        f"- Start-up: `bench_startup`, {len(r['startup_ms']['BM_LauncherLampsLit'])} starts of "
        "each: start of the installed program's process until a lamp of the launcher page is "
        "lit (read over DevTools), beside `bench_minimal_webengine`, which shows one small page "
        "and exits when it has loaded. A start that fails or takes over 60 s stops the "
        "benchmark.",
        f"- Console: {len(r['console_drawn_ms'])} times, a mouse click on key A of screen 0 "
        "until the new window's page shows the table name from `get_initial_data`; the console "
        "is closed again in between.",
        f"- Round trip: {len(r['submit_ms'])} calls of `window.host.submit_spin(n, 'bench')` "
        "timed with `performance.now()` in the console page, each followed by a call "
        "`submit_spin()` that the host refuses by its argument count (the bridge alone). "
        f"p95 {_ms(percentile(r['submit_ms'], 0.95))} and "
        f"{_ms(percentile(r['empty_call_ms'], 0.95))}.",
        f"- Display: {len(r['display_ms'])} rounds, each started at a random moment; from the "
        "console's call until a MutationObserver in the display page sees the new number in "
        "`#result`, on the clock both pages share (`performance.timeOrigin + "
        "performance.now()`). The display page also marks the site-change event that names "
        "the table file, the table file's fetch (resource timing) and the next frame after "
        "the number. " + trace_text(r["display_trace"]) + " The save itself, in-process: "
        f"{table['submit_spin']:,.0f} µs (`bench_table` below).",
        "- CPU: the time every thread ran, from `/proc/<pid>/task/<tid>/schedstat` "
        "(nanoseconds; the 10 ms clock ticks of `/proc/<pid>/stat` are too coarse here), of the "
        "program and every descendant (the web engine's zygote, GPU, utility and renderer "
        "processes), over "
        f"{r['remote_idle_cpu'][0]['seconds']:.0f} s windows, in "
        f"{len(r['remote_idle_cpu'])} rounds, median. The launcher alone is measured first, "
        "10 s after its lamps are lit; then the console enters each display state in turn "
        "(`clear_history` with an empty message for waiting, `set_level(1)`, `set_level(2)`, "
        "`submit_spin`, and a message far wider than the screen, which scrolls), and each is "
        "measured 10 s after the display shows it; the states go round as often as the "
        "launcher alone was measured. Last, the scrolling message is slowed through the "
        "display page's DevTools to a single step an hour (its `--scroll-steps` 1, "
        "`--scroll-seconds` 3600): the animation that moves nothing, measured as often, 10 s "
        "later. Per process, in the median round: "
        + "; ".join(f"{state}: " + ", ".join(
            f"{name} {value:.2f} %" for name, value in sorted(
                _median_run(runs)["per_process"].items(), key=lambda item: -item[1])
            if value >= 0.005)
            for state, runs in [("launcher alone", r["remote_idle_cpu"]),
                                *r["state_idle_cpu"].items(),
                                (STILL_ANIMATION_STATE, r["still_animation_cpu"])]) + ".",
        "- Memory: `Pss` and `Rss` from `/proc/<pid>/smaps_rollup` of the same processes, "
        "with the display showing a winning number and no message, 10 s after it does; the "
        "launcher alone before the console first opens; `bench_minimal_webengine` (left "
        "open with `RR_BENCH_STAY`) 10 s after its page has loaded, offscreen as well; and "
        "the same with `RR_BENCH_FULL_SCREENS`, on the program's two screens, where it shows "
        "its page full screen on each as well, with the engine switches the program adds "
        "(`--process-per-site --no-zygote`): the least the engine takes for the program's "
        "three windows. Per process (PSS): "
        + "; ".join(f"{p['name']} {_mib(p['Pss'])}" for p in memory["processes"])
        + "; launcher alone: "
        + "; ".join(f"{p['name']} {_mib(p['Pss'])}" for p in remote_memory["processes"])
        + "; minimal program: "
        + "; ".join(f"{p['name']} {_mib(p['Pss'])}" for p in minimal_memory["processes"])
        + "; minimal program on two screens: "
        + "; ".join(f"{p['name']} {_mib(p['Pss'])}" for p in minimal_screens["processes"]) + ".",
        "- Page server: `wrk " + " ".join(r.get("wrk_args", [])) + "` on "
        f"`/launcher.html`, {len(to_nginx)} rounds of one run per server, the servers taking "
        "turns; a run with failed answers or socket errors stops the benchmark. Requests/s "
        "are medians over the rounds, ratios the median of the per-round ratios with their "
        "lowest and highest. nginx runs in the foreground on a free loopback port with a "
        "temporary configuration (`worker_processes auto`, `sendfile on`, access log off), "
        "Python's `http.server` on another, on HTTP/1.1 so that it keeps connections open like "
        "the others, with Nagle's algorithm off (it sends head and body apart, and the body "
        "would wait for a delayed acknowledgement) and its access log off; all three serve the same installed site folder. Runs: "
        + "; ".join(f"{name} {', '.join(f'{x:,.0f}' for x in v)}"
                    for name, v in r["http"].items()) + ".",
        "- In-process: `bench_table` (Google Benchmark, 5 repetitions) on a file with a full "
        "100-round history: `submit_spin` loads, changes and durably saves (write, flush to "
        "disk, its journal entry with its SHA-256 link appended and flushed, rename, flush the "
        "folder); a reply other than success with the full history stops the benchmark.",
        "- Journal: `submit_spin` of `bench_table` in this build and in a build of the tree "
        "named in its row (`bench/run-all --before COMMIT`), three turns each of 5 repetitions, "
        "median of all.",
        "- Wheel statistics: `bench/wheel_stats_figures.py`, a journal of 100 days of 1,000 rounds "
        "(one in a hundred deleted) in the console page, five times each; the section a round "
        "later keeps the days it read and reads the changed day again.",
        "",
    ]
    return "\n".join(lines)
