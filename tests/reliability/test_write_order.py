"""The crash-safe write's system calls, traced with strace: the new content goes to a temporary
file that is flushed to disk before it is renamed over the old file, and the folder is flushed
after the rename; for a round, its journal entry is flushed before the table file is renamed.
Killing a writer (the crash-consistency test) keeps the page cache, so only the order of the calls
shows that the flushes are there and in their place."""

import os
import re
import subprocess
import tempfile
import unittest

STRACE = os.environ.get("RR_STRACE", "strace")
WRITER = os.environ.get("RR_SAFE_WRITER", "")
ROUND_WRITER = os.environ.get("RR_CRASH_WRITER", "")

WRITES = {"write", "writev", "pwrite64", "pwritev", "pwritev2"}
FLUSHES = {"fsync", "fdatasync"}
RENAMES = {"rename", "renameat", "renameat2"}
# pid, call, arguments, result; with -y every file descriptor shows its path: 3</dir/file>
CALL = re.compile(r"^\d+\s+(\w+)\((.*)\)\s+=\s+(-?\d+)")
FIRST_FD_PATH = re.compile(r"^\d+<([^>]*)>")


def traced_calls(*command):
    """[(call, its first descriptor's path or its arguments, result)] of a command's run."""
    with tempfile.NamedTemporaryFile(suffix=".strace") as log:
        subprocess.run([STRACE, "-f", "-y", "-qq", "-s", "0", "-o", log.name,
                        "-e", "trace=" + ",".join(sorted(WRITES | FLUSHES | RENAMES)),
                        *command], check=True, stdout=subprocess.DEVNULL)
        lines = open(log.name, encoding="utf-8", errors="replace").read().splitlines()
    calls = []
    for line in lines:
        match = CALL.match(line)
        if match:
            name, args, result = match.groups()
            fd_path = FIRST_FD_PATH.match(args)
            calls.append((name, fd_path.group(1) if fd_path else args, int(result)))
    return calls


class WriteOrder(unittest.TestCase):
    def test_write_flush_rename_flush_folder(self):
        with tempfile.TemporaryDirectory() as folder:
            folder = os.path.realpath(folder)
            target = os.path.join(folder, "velmoran.json")
            with open(target, "w") as old:
                old.write("old")
            calls = traced_calls(WRITER, target, "new content")
            with open(target) as new:
                self.assertEqual(new.read(), "new content")

        temp = target + ".tmp-"
        steps = []
        for name, subject, result in calls:
            if name in WRITES and subject.startswith(temp):
                step = "write the temporary file"
            elif name in FLUSHES and subject.startswith(temp):
                step = "flush the temporary file"
            elif name in RENAMES and f'"{temp}' in subject and f'"{target}"' in subject:
                step = "rename it over the file"
            elif name in FLUSHES and subject == folder:
                step = "flush the folder"
            else:
                continue
            self.assertGreaterEqual(result, 0, f"{name}({subject}) failed")
            if not steps or steps[-1] != step:
                steps.append(step)
        self.assertEqual(steps, ["write the temporary file", "flush the temporary file",
                                 "rename it over the file", "flush the folder"], calls)


class RoundOrder(unittest.TestCase):
    def test_the_journal_entry_is_flushed_before_the_table_file_is_renamed(self):
        with tempfile.TemporaryDirectory() as folder:
            folder = os.path.realpath(folder)
            target = os.path.join(folder, "velmoran.json")
            journal = os.path.join(folder, "journal") + os.sep
            subprocess.run([ROUND_WRITER, folder, "0", "1"], check=True,
                           stdout=subprocess.DEVNULL)  # the first save makes the files
            calls = traced_calls(ROUND_WRITER, folder, "1", "1")

        temp = target + ".tmp-"
        done = {}
        for index, (name, subject, result) in enumerate(calls):
            self.assertGreaterEqual(result, 0, f"{name}({subject}) failed")
            if name in WRITES and subject.startswith(journal):
                step = "write the entry"
            elif name in FLUSHES and subject.startswith(journal):
                step = "flush the entry"
            elif name in FLUSHES and subject.startswith(temp):
                step = "flush the temporary file"
            elif name in RENAMES and f'"{temp}' in subject and f'"{target}"' in subject:
                step = "rename it over the file"
            elif name in FLUSHES and subject == folder and "rename it over the file" in done:
                step = "flush the folder"
            else:
                continue
            done.setdefault(step, index)
        self.assertEqual(sorted(done, key=done.get),
                         ["flush the temporary file", "write the entry", "flush the entry",
                          "rename it over the file", "flush the folder"], calls)


if __name__ == "__main__":
    unittest.main()
