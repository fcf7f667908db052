"""A day in an hour: the installed program on two screens through an accelerated day at the
table, its process tree counted after the warm-up and at the end; writes the section "A day in
an hour" of BENCHMARKS.md (bench/run_all.py keeps it when it rewrites the rest).

    python3 bench/day_soak.py BUILD_DIR [--rounds 3000] [--opens 300] [--messages 200]
                              [--dictionary-saves 100] [--exports 20]
"""

import argparse
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "reliability"))

from day_at_the_table import DayPlan, home_for_exports, live_a_day  # noqa: E402
from rr_e2e import Installation  # noqa: E402
import report  # noqa: E402
import run_all  # noqa: E402

PSS_GROWTH_GOAL = 0.10


def section(plan, figures, machine):
    warm, end, done = figures["warm"], figures["end"], figures["done"]
    pss_growth = (end["pss_kib"] - warm["pss_kib"]) / warm["pss_kib"]
    rows = [("total PSS, every process of the program and its engine",
             f"{warm['pss_kib'] / 1024:,.0f} MiB", f"{end['pss_kib'] / 1024:,.0f} MiB",
             f"{pss_growth:+.1%}", "grows less than 10 %",
             report.verdict(pss_growth < PSS_GROWTH_GOAL)),
            ("private memory of the same processes (shared with no other process)",
             f"{warm['private_kib'] / 1024:,.0f} MiB", f"{end['private_kib'] / 1024:,.0f} MiB",
             f"{(end['private_kib'] - warm['private_kib']) / warm['private_kib']:+.1%}",
             "reported", "reported")]
    for name, label in (("threads", "threads"), ("open_files", "open files"),
                        ("processes", "processes")):
        rows.append((label, str(warm[name]), str(end[name]), f"{end[name] - warm[name]:+d}",
                     "does not grow", report.verdict(end[name] <= warm[name])))
    warm_done = figures["warm_done"]
    lines = [
        report.DAY_HEADING,
        "",
        "```sh",
        "bench/day-soak           # about an hour; rewrites this section only",
        "```",
        "",
        f"The installed program on two 1280x720 screens (offscreen), driven through the web "
        f"engine's DevTools port: {done['rounds']:,} rounds, {done['opens']:,} page windows "
        f"opened and closed ({plan.opens} of each kind on each screen: the console and the "
        f"translation editor on screens 0 and 1, the display on screen 0, since a display stays "
        f"open on screen 1 throughout), {done['messages']} messages, "
        f"{done['dictionary_saves']} dictionary saves and {done['exports']} journal exports, in "
        f"{figures['seconds'] / 60:.0f} minutes. Load average (1, 5, 15 min) "
        f"{', '.join(f'{x:.2f}' for x in machine['load'])} at the start and "
        f"{', '.join(f'{x:.2f}' for x in machine['load_after'])} at the end.",
        "",
        "| figure | after warm-up | at the end | growth | goal | result |",
        "|---|---|---|---|---|---|",
        *(f"| {' | '.join(row)} |" for row in rows),
        "",
        f"Warm-up: the first {warm_done['opens']} windows ({warm_done['rounds']} rounds, "
        f"{warm_done['messages']} messages, {warm_done['dictionary_saves']} dictionary saves, "
        f"{warm_done['exports']} exports). Each count is taken with only the remote and the "
        f"display open, the display on a winning number with no message (a console opened and "
        f"closed for that), both pages' JavaScript heaps collected, once threads, open files and "
        f"processes have stayed the same for 10 s; the one at the end also waits, up to three "
        f"minutes, for them to come down to the warm-up's (the engine lets idle pool threads go "
        f"only after a while). Threads and open files are the entries of `/proc/<pid>/task` and "
        f"`/proc/<pid>/fd` summed over the program's process tree; PSS and private memory "
        f"(`Private_Clean` and `Private_Dirty`) from `/proc/<pid>/smaps_rollup`. PSS shares "
        f"the pages of the Qt and engine libraries out among every process that maps them, so "
        f"it moves when other programs on the machine start or end; private memory does not. "
        f"The short form, `reliability.test_day.Day` in CTest, asserts that threads, open files "
        f"and processes do not grow.",
        "",
    ]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--rounds", type=int, default=3000)
    parser.add_argument("--opens", type=int, default=300)
    parser.add_argument("--messages", type=int, default=200)
    parser.add_argument("--dictionary-saves", type=int, default=100)
    parser.add_argument("--exports", type=int, default=20)
    parser.add_argument("--out", default=os.path.join(HERE, "..", "BENCHMARKS.md"))
    options = parser.parse_args()
    plan = DayPlan(rounds=options.rounds, opens=options.opens, messages=options.messages,
                   dictionary_saves=options.dictionary_saves, exports=options.exports)

    machine = run_all.machine()
    home = tempfile.mkdtemp(prefix="rr-day-home-")
    try:
        with Installation(os.path.abspath(options.build_dir)) as installation, \
                installation.start(screens=2, env=home_for_exports(home)) as program:
            figures = live_a_day(program, plan, log=lambda line: print(line, flush=True))
    finally:
        shutil.rmtree(home, ignore_errors=True)
    machine["load_after"] = os.getloadavg()
    report.replace_section(options.out, report.DAY_HEADING, section(plan, figures, machine))
    print(f"wrote {os.path.normpath(options.out)}")


if __name__ == "__main__":
    main()
