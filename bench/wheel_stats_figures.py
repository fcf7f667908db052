"""The console's wheel statistics over a journal of 100,000 rounds, measured in the real program.

    python3 bench/wheel_stats_figures.py BUILD_DIR

The journal: 100 day files of 1,000 rounds each, as the program writes them, one round in a
hundred deleted afterwards. In the console page, five times each:

- fetch: every day file fetched from the page server, 15 MB;
- read: their entries read into the rounds played (js/wheel-stats-data.mjs);
- statistics: the statistics of all 99,000 rounds (js/wheel-stats.mjs);
- section: a round recorded, then the section opened over every round, from the key's click to
  its heat maps and tables drawn: the days read before are kept, only the day that changed is
  fetched and read again, then every round's statistics are taken and drawn.
"""

import datetime
import json
import os
import random
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from rr_e2e import Installation, wait_for  # noqa: E402

DAYS = 100
ROUNDS_PER_DAY = 1000
REPEATS = 5


def journal_files():
    """{site path: text} of the day files, 100,000 rounds in all."""
    chance = random.Random(30)
    files = {}
    seq = 0
    first_day = datetime.date(2026, 9, 1)
    for d in range(DAYS):
        day = (first_day + datetime.timedelta(days=d)).isoformat()
        lines = []
        for r in range(ROUNDS_PER_DAY):
            seq += 1
            record = {"number": chance.randrange(37), "token": "50,000", "timestamp": 1_700_000_000 + seq}
            lines.append(json.dumps({"seq": seq, "time": f"{day}T12:{r // 60 % 60:02d}:{r % 60:02d}.000+03:30",
                                     "screen": 1, "change": "round", **record}))
            if r % 100 == 99:
                seq += 1
                lines.append(json.dumps({"seq": seq, "time": f"{day}T12:59:59.000+03:30", "screen": 1,
                                         "change": "delete", "timestamp": record["timestamp"],
                                         "removed": [record]}))
        files[f"journal/{day}.jsonl"] = "\n".join(lines) + "\n"
    return files


# In the page: the fetching, the reading and the statistics, apart, in milliseconds.
MEASURE_PARTS = """(async () => {
  const { roundEntries, journalRounds, numbersInRange } = await import('./js/wheel-stats-data.mjs');
  const { wheelStatistics } = await import('./js/wheel-stats.mjs');
  const days = (await window.host.journal_days()).days.sort();
  const readDay = async (day) => {
    const response = await fetch(`journal/${day}.jsonl`, { cache: 'no-store' });
    return response.ok ? response.text() : null;
  };
  const fetchStart = performance.now();
  const texts = new Map(await Promise.all(days.map(async (day) => [day, await readDay(day)])));
  const fetched = performance.now() - fetchStart;
  const start = performance.now();
  const journal = journalRounds(days, (day) => roundEntries(texts.get(day), day));
  const read = performance.now();
  const numbers = numbersInRange(journal.rounds, 'all');
  const figures = wheelStatistics(numbers);
  const done = performance.now();
  return { fetched, read: read - start, statistics: done - read, rounds: figures.rounds };
})()"""

# In the page: a round recorded, then from the key's click to the section drawn over every round
# (it draws the rounds it has at once, then those read again).
MEASURE_SECTION = """(async () => {
  const section = document.getElementById('wheel-stats');
  document.getElementById('close-wheel-stats').click();
  const before = Number(section.dataset.rounds);
  await window.host.submit_spin(7, '1000');
  await new Promise((resolve) => setTimeout(resolve, 200)); // the change event has come
  document.getElementById('wheel-stats-range').value = 'all';
  const start = performance.now();
  document.getElementById('open-wheel-stats').click();
  while (Number(section.dataset.rounds) !== before + 1) {
    await new Promise((resolve) => setTimeout(resolve, 1));
  }
  return performance.now() - start;
})()"""


def measure(build_dir):
    """{"read_ms": [...], "statistics_ms": [...], "section_ms": [...], "rounds": n}."""
    figures = {"fetch_ms": [], "read_ms": [], "statistics_ms": [], "section_ms": []}
    with Installation(build_dir, pages=journal_files()) as installation:
        with installation.start(screens=[(1280, 1024)]) as program:
            launcher = program.page("/launcher.html")
            wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"), what="a lamp")
            launcher.click('#channel-0 .app-btn[data-file="user"]')
            console = program.page("/user.html")
            wait_for(lambda: console.evaluate("!!document.getElementById('open-wheel-stats')"
                                              " && document.getElementById('table-name').textContent"),
                     what="the console")
            console.evaluate("document.getElementById('open-journal').click()")
            for _ in range(REPEATS):
                parts = console.evaluate(MEASURE_PARTS)
                figures["fetch_ms"].append(parts["fetched"])
                figures["read_ms"].append(parts["read"])
                figures["statistics_ms"].append(parts["statistics"])
                figures["rounds"] = parts["rounds"]
            console.evaluate("document.getElementById('wheel-stats-range').value = 'all'")
            console.evaluate("document.getElementById('open-wheel-stats').click()")
            wait_for(lambda: console.evaluate(
                "document.getElementById('wheel-stats').dataset.rounds") == str(figures["rounds"]),
                what="the section over every round")
            for _ in range(REPEATS):
                figures["section_ms"].append(console.evaluate(MEASURE_SECTION))
    return figures


def main():
    figures = measure(os.path.abspath(sys.argv[1]))
    print(f"rounds: {figures['rounds']:,}")
    for name in ("fetch_ms", "read_ms", "statistics_ms", "section_ms"):
        runs = ", ".join(f"{v:.0f}" for v in figures[name])
        print(f"{name}: median {statistics.median(figures[name]):.0f} ms ({runs})")


if __name__ == "__main__":
    main()
