"""Runs every benchmark of the program once and writes BENCHMARKS.md.

    python3 bench/run_all.py BUILD_DIR [--installed "wrk nginx"] [--idle-seconds 10] [--repeats 3]
                             [--build-before-journal DIR [--before-label COMMIT]] [--only PART,...]

bench/run-all builds BUILD_DIR first and calls this; the figures, their baselines and goals are
described in BENCHMARKS.md itself. Each figure stands beside its previous value, read from the
BENCHMARKS.md of the last commit (git HEAD). `--only` measures the parts named alone (PARTS
below), prints their figures and leaves BENCHMARKS.md as it is: for working on one figure.
"""

import argparse
import json
import os
import platform
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from rr_e2e import Installation, screen_layout  # noqa: E402
import http_figures  # noqa: E402
import program_figures  # noqa: E402
import report  # noqa: E402
import wheel_stats_figures  # noqa: E402


def google_benchmark(executable, *args, env=None):
    """{benchmark name: [real time of each repetition, in the benchmark's unit]}; a benchmark
    that ended with an error stops the run."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([executable, f"--benchmark_out={out.name}", "--benchmark_out_format=json",
                        *args], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, **(env or {})))
        results = json.load(open(out.name))
    times = {}
    for run in results["benchmarks"]:
        if run.get("error_occurred"):
            raise RuntimeError(f"{os.path.basename(executable)} {run['name']}: "
                               f"{run.get('error_message', 'error')}")
        if run.get("run_type") == "iteration":
            times.setdefault(run["run_name"].split("/")[0], []).append(run["real_time"])
    return times


def journal_turns(build, build_before, turns=3):
    """submit_spin of this build and of one before the round journal, taking turns:
    {"with": [...], "without": [...]} of every repetition's time."""
    figures = {"with": [], "without": []}
    for _ in range(turns):
        for key, folder in (("without", build_before), ("with", build)):
            times = google_benchmark(os.path.join(folder, "bench", "bench_table"),
                                     "--benchmark_repetitions=5",
                                     "--benchmark_filter=^submit_spin/")
            figures[key] += times["submit_spin"]
    return figures


# The engine switches the program adds when it runs without the engine's sandbox, as here
# (engine_flags.cpp).
PROGRAM_ENGINE_SWITCHES = "--process-per-site --no-zygote"


def minimal_engine_memory(build, settle_seconds=10, full_screens=0):
    """Memory of the minimal Qt WebEngine program showing its one small page, offscreen like
    the program, `settle_seconds` after it has loaded. With `full_screens`, it runs on that many
    screens laid out as the program's are, shows the page full screen on each as well, and runs
    its engine with the program's engine switches: the yardstick for the program's windows."""
    env = dict(os.environ, RR_BENCH_STAY="1", QT_QPA_PLATFORM="offscreen")
    if os.getuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"  # the engine refuses its sandbox to root
    screens = tempfile.NamedTemporaryFile("w", suffix=".json")
    if full_screens:
        json.dump({"screens": screen_layout(full_screens)}, screens)
        screens.flush()
        env.update(RR_BENCH_FULL_SCREENS="1", QTWEBENGINE_CHROMIUM_FLAGS=PROGRAM_ENGINE_SWITCHES,
                   QT_QPA_PLATFORM=f"offscreen:configfile={screens.name}")
    process = subprocess.Popen([os.path.join(build, "bench", "bench_minimal_webengine")],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               env=env)
    try:
        if process.stdout.readline().strip() != "loaded":
            raise RuntimeError("bench_minimal_webengine did not load its page")
        time.sleep(settle_seconds)
        return program_figures.tree_memory(process.pid)
    finally:
        process.kill()
        process.wait()
        screens.close()


# What --only may name: the parts of this run, and those of the program's own figures.
PARTS = ("startup", "table", "minimal", "http", "wheel") + tuple(
    part.replace(" ", "-") for part in program_figures.PARTS)


def committed_benchmarks(path):
    """The text of BENCHMARKS.md as the last commit holds it, or "" without one."""
    folder, name = os.path.split(os.path.abspath(path))
    shown = subprocess.run(["git", "show", f"HEAD:./{name}"], cwd=folder, capture_output=True,
                           text=True)
    return shown.stdout if shown.returncode == 0 else ""


def machine():
    def first(path, prefix):
        with open(path) as file:
            return next((line.split(":", 1)[1].strip() for line in file
                         if line.startswith(prefix)), "?")

    with open("/etc/os-release") as file:
        os_name = next((line.split("=", 1)[1].strip().strip('"') for line in file
                        if line.startswith("PRETTY_NAME=")), platform.platform())
    qt = subprocess.run(["qtpaths6", "--qt-version"], capture_output=True, text=True).stdout
    return {"nproc": os.cpu_count(), "cpu": first("/proc/cpuinfo", "model name"),
            "memory": first("/proc/meminfo", "MemTotal"), "os": os_name,
            "kernel": platform.release(), "qt": qt.strip() or "?",
            "load": os.getloadavg()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--installed", default="")
    parser.add_argument("--idle-seconds", type=float, default=10)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--out", default=os.path.join(HERE, "..", "BENCHMARKS.md"))
    # A build of the tree before the round journal: its submit_spin is the figure without it.
    parser.add_argument("--build-before-journal", default="")
    # What that build was made of (bench/run-all --before COMMIT names the commit).
    parser.add_argument("--before-label", default="the tree before the round journal")
    parser.add_argument("--only", default="", help="comma-separated: " + ", ".join(PARTS))
    options = parser.parse_args()
    build = os.path.abspath(options.build_dir)
    parts = set(options.only.split(",")) if options.only else set(PARTS)
    if not parts <= set(PARTS):
        parser.error(f"--only takes {', '.join(PARTS)}")
    previous = committed_benchmarks(options.out)

    results = {"machine": machine(), "installed": options.installed.split()}
    with Installation(build) as installation:
        if "startup" in parts:
            print("start-up ...", flush=True)
            results["startup_ms"] = google_benchmark(
                os.path.join(build, "bench", "bench_startup"), "--benchmark_repetitions=9",
                env={"RR_BENCH_PROGRAM": os.path.join(installation.dir, "roulette-remote")})
        if "table" in parts:
            print("submit_spin in-process ...", flush=True)
            results["table_us"] = google_benchmark(os.path.join(build, "bench", "bench_table"),
                                                   "--benchmark_repetitions=5")
        if options.build_before_journal:
            print("submit_spin with and without the journal, taking turns ...", flush=True)
            results["journal_turns_us"] = journal_turns(build, options.build_before_journal)
            results["journal_turns_before"] = options.before_label
        if "minimal" in parts:
            print("memory of the minimal engine program ...", flush=True)
            results["minimal_memory"] = minimal_engine_memory(build)
            results["minimal_screens_memory"] = minimal_engine_memory(build, full_screens=2)
        program_parts = [part for part in program_figures.PARTS if part.replace(" ", "-") in parts]
        if program_parts or "http" in parts:
            print("the program, two screens ...", flush=True)
            with installation.start(screens=2) as program:
                figures, port = program_figures.measure(
                    program, idle_seconds=options.idle_seconds, repeats=options.repeats,
                    parts=program_parts)
                results.update(figures)
                if "http" in parts:
                    print("page server, nginx, http.server ...", flush=True)
                    results["http"] = http_figures.measure(port, program.page_server_key(),
                                                           installation.site_dir)
                    results["wrk_args"] = http_figures.WRK_ARGS
        if "wheel" in parts:
            print("wheel statistics over 100,000 journal rounds ...", flush=True)
            results["wheel_stats_ms"] = wheel_stats_figures.measure(build)
    results["machine"]["load_after"] = os.getloadavg()
    with open(os.path.join(build, "bench-results.json"), "w") as file:
        json.dump(results, file, indent=1)
    if options.only:
        print(report.summary(results))
        return
    text = report.markdown(results, report.measured_figures(previous))
    if os.path.exists(options.out):
        with open(options.out, encoding="utf-8") as file:
            kept = report.section_of(file.read(), report.DAY_HEADING)
        if kept:
            text += "\n" + kept
    with open(options.out, "w", encoding="utf-8") as file:
        file.write(text)
    print(f"wrote {os.path.normpath(options.out)}")


if __name__ == "__main__":
    main()
