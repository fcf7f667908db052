"""Power cuts at every moment of a run of table and dictionary changes (power_cut.py says how the
states are made). Each state a cut can leave is loaded by the program's own loaders
(power_cut_checker) and must show the table file, every dictionary and the journal as they stood
before or after the change in flight, hold every acknowledged round in the journal, and, since a
round in the table file is one the players saw, have every round of the table file in the journal.

Short form: 6 rounds, every state of each prefix, or RR_POWER_CUT_STATES (4096) drawn at
random where a prefix has more. Long form (docs/reliability.md): RR_POWER_CUT_ROUNDS=110
RR_POWER_CUT_STATES=all; the model with RR_POWER_CUT_MODEL=ordered instead of posix."""

import json
import os
import random
import subprocess
import tempfile
import unittest

import power_cut

STRACE = os.environ.get("RR_STRACE", "strace")
DRIVER = os.environ.get("RR_POWER_CUT_DRIVER", "")
CHECKER = os.environ.get("RR_POWER_CUT_CHECKER", "")
ROUNDS = int(os.environ.get("RR_POWER_CUT_ROUNDS", "6"))
STATES = os.environ.get("RR_POWER_CUT_STATES", "4096")
BOUND = None if STATES == "all" else int(STATES)
MODEL = os.environ.get("RR_POWER_CUT_MODEL", "posix")
SEED = int(os.environ.get("RR_POWER_CUT_SEED", "29"))
LANGUAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "site",
                         "languages")

# The one place that says whether a round the table file shows must be in the journal too. A
# write order that replaces the table file before the round's journal entry is on disk fails it.
TABLE_ROUNDS_MUST_BE_IN_THE_JOURNAL = True

# An entry an earlier run could not write, waiting for the next start.
PENDING_ENTRY = ('{"seq":null,"time":"2026-12-16T23:59:58.000+00:00","screen":0,"change":"round",'
                 '"number":7,"token":"0","timestamp":1797551998}\n')


def installed_site(folder):
    """An installed site on its first morning: a dictionary, no table file and no journal yet,
    and one entry left pending by an earlier run."""
    os.makedirs(os.path.join(folder, "languages"))
    with open(os.path.join(LANGUAGES, "persian.json"), "rb") as f:
        persian = f.read()
    with open(os.path.join(folder, "languages", "persian.json"), "wb") as f:
        f.write(persian)
    with open(os.path.join(folder, "journal-pending.jsonl"), "w") as f:
        f.write(PENDING_ENTRY)


def empty_table_folder(folder):
    """A table folder IT named (ROULETTE_REMOTE_TABLE_DIR), still empty: the first saves make the
    journal and languages folders."""
    os.makedirs(folder)


START_FOLDERS = {"an installed site": installed_site, "an empty table folder": empty_table_folder}


class Checker:
    """One power_cut_checker process, loading folder after folder."""

    def __init__(self):
        self.process = subprocess.Popen([CHECKER], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, encoding="utf-8")

    def load(self, folder):
        self.process.stdin.write(folder + "\n")
        self.process.stdin.flush()
        return json.loads(self.process.stdout.readline())

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def journal_rounds(loaded):
    return {(e.get("number"), e.get("token"), e.get("timestamp")) for e in loaded["journal"]
            if e.get("change") == "round"}


def journal_of(loaded):
    """The journal as the next start reads it: the day files' entries, and the pending entries
    not yet among them (a start that finds them all there may leave the pending file)."""
    def identity(entry):
        return json.dumps({k: v for k, v in entry.items() if k not in ("seq", "prev")},
                          sort_keys=True)
    written = {identity(e) for e in loaded["journal"]}
    return loaded["journal"], [identity(e) for e in loaded["pending"] if identity(e) not in written]


def problems_of(loaded, allowed, acknowledged_rounds):
    """What is wrong with a loaded crash state, given the loaded states before and after the
    change in flight and the numbers of the rounds acknowledged so far."""
    if "exception" in loaded:
        return ["the load threw: " + loaded["exception"]]
    problems = []
    if loaded["table_problem"] or loaded["kept_aside"]:
        problems.append(f"the table file did not load: {loaded['table_problem'] or 'kept aside'}")
    elif all(loaded["table"] != a["table"] for a in allowed):
        problems.append("the table file is neither the state before nor after the change")
    for key, dictionary in loaded["dictionaries"].items():
        if dictionary["file"] == "broken":
            problems.append(f"the dictionary {key} does not load")
        elif all(dictionary != a["dictionaries"][key] for a in allowed):
            problems.append(f"the dictionary {key} is neither as before nor after the change")
    if not loaded["journal_writing"]:
        problems.append("the journal cannot be written: " + loaded["journal_problem"])
    if all(journal_of(loaded) != journal_of(a) for a in allowed):
        problems.append("the journal is neither as before nor after the change")
    journalled = {number for number, _, _ in journal_rounds(loaded)}
    lost = [n for n in acknowledged_rounds if n not in journalled]
    if lost:
        problems.append(f"acknowledged rounds missing from the journal: {lost}")
    if TABLE_ROUNDS_MUST_BE_IN_THE_JOURNAL and loaded["table"] is not None:
        shown = {(r.get("number"), r.get("token"), r.get("timestamp"))
                 for r in loaded["table"]["Data"]}
        unjournalled = sorted(n for n, _, _ in shown - journal_rounds(loaded))
        if unjournalled:
            problems.append(f"rounds in the table file but not in the journal: {unjournalled}")
    return problems


def describe(op):
    kind = op[0]
    if kind == "write":
        return f"write {len(op[3])} bytes at {op[2]} to inode {op[1]}"
    return " ".join(str(part).strip() for part in op)


class PowerCut(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="rr-power-cut-")
        work = os.path.realpath(cls.work.name)
        cls.recordings = {}
        for n, (name, make) in enumerate(START_FOLDERS.items()):
            start = os.path.join(work, f"start-{n}")
            make(start)
            site = os.path.join(work, f"site-{n}")
            power_cut.copy_folder(start, site)
            marks = os.path.join(work, f"marks-{n}")
            cls.recordings[name] = power_cut.record(
                STRACE, [DRIVER, site, marks, str(ROUNDS)], start, site, marks,
                os.path.join(work, f"trace-{n}"))
        cls.states = os.path.join(work, "states")
        os.makedirs(cls.states)
        cls.checker = Checker()
        cls.loaded = {}

    @classmethod
    def tearDownClass(cls):
        cls.checker.close()
        cls.work.cleanup()

    def load(self, tree):
        key = power_cut.tree_key(tree)
        if key not in self.loaded:
            folder = os.path.join(self.states, str(len(self.loaded)))
            power_cut.write_tree(tree, folder)
            self.loaded[key] = self.checker.load(folder)
        return self.loaded[key]

    def cut_everywhere(self, recording, bound):
        """Replays every prefix of `recording`; answers the number of states checked, the most a
        prefix had, and the first failure of each kind (by kind), with its prefix, the files that
        differ from the run's and the last operations."""
        ops = recording.ops
        marks = [i for i, op in enumerate(ops) if op[0] == "mark"]
        whole = [power_cut.build_state(recording, p, set(range(p)), {}, set())
                 for p in [0] + [m + 1 for m in marks] + [len(ops)]]
        canon = [self.load(tree) for tree in whole]
        acknowledged = []
        rng = random.Random(SEED)
        checked, most, failures = 0, 0, {}
        for prefix in range(len(ops) + 1):
            if prefix and ops[prefix - 1][0] == "mark":
                parts = ops[prefix - 1][1].split()
                if parts[2] == "round":
                    acknowledged.append(int(parts[3]))
            k = sum(1 for m in marks if m < prefix)
            allowed = [canon[k], canon[k + 1]]
            for tree, total in power_cut.crash_states(recording, prefix, MODEL, bound, rng):
                most = max(most, total)
                checked += 1
                problems = problems_of(self.load(tree), allowed, acknowledged)
                # The first state of each kind of failure.
                kind = tuple(p.split(":")[0] for p in problems)
                if problems and kind not in failures:
                    failures[kind] = self.explain(recording, prefix, tree, problems)
        return checked, most, failures

    def explain(self, recording, prefix, tree, problems):
        whole = power_cut.build_state(recording, prefix, set(range(prefix)), {}, set())
        differs = sorted(p for p in set(whole) | set(tree) if whole.get(p, 0) != tree.get(p, 0))
        last = [describe(op) for op in recording.ops[max(0, prefix - 8):prefix]]
        return (f"cut after operation {prefix}: " + "; ".join(problems) +
                f"\n  files that differ from the run's own state then: {differs}" +
                "\n  the last operations: " + " | ".join(last))

    def test_every_state_a_cut_leaves_loads_as_before_or_after_each_change(self):
        for name, recording in self.recordings.items():
            with self.subTest(name):
                checked, most, failures = self.cut_everywhere(recording, BOUND)
                print(f"\n{name}: {len(recording.ops)} operations, {checked} crash states checked, "
                      f"at most {most} in one prefix ({MODEL} model)")
                self.assertEqual(failures, {}, "\n".join(failures.values()))

    def test_a_missing_flush_is_seen(self):
        """The replay is only worth what it can see: without each flush the program makes, some
        state must fail in a way the run as it is does not."""
        rec = self.recordings["an installed site"]
        _, _, as_it_is = self.cut_everywhere(rec, BOUND)
        names = {}
        for op in rec.ops:
            if op[0] in ("create", "mkdir"):
                names[op[3]] = op[2]
            elif op[0] == "rename":
                names.setdefault(op[5], op[2])
        cases = {
            "the temporary file's flush before its rename":
                lambda ino: ".tmp-" in names.get(ino, ""),
            "the folder's flush after a rename": lambda ino: ino == 0,
            "the journal file's flush": lambda ino: names.get(ino, "").endswith(".jsonl"),
        }
        for case, dropped in cases.items():
            with self.subTest(case):
                mutated = rec.with_ops(
                    [op for op in rec.ops if not (op[0] == "flush" and dropped(op[1]))])
                self.assertLess(len(mutated.ops), len(rec.ops), "no such flush in the run")
                _, _, failures = self.cut_everywhere(mutated, 16)
                self.assertTrue(set(failures) - set(as_it_is), "no new failure without " + case)


if __name__ == "__main__":
    unittest.main()
