"""CPU time and memory of a process and all its descendants, read from /proc (Linux).

The program is one process plus the web engine's helpers (zygote, renderers, GPU and utility
processes), so every figure is taken over the whole tree.
"""

import os

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def _stat_fields(pid):
    """The fields of /proc/PID/stat after the command name (which may hold blanks)."""
    with open(f"/proc/{pid}/stat") as file:
        text = file.read()
    return text[text.rindex(")") + 2:].split()


def process_tree(root_pid):
    """The pids of ``root_pid`` and all its living descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            parent = int(_stat_fields(entry)[1])
        except (OSError, ValueError, IndexError):
            continue  # ended while we looked
        children.setdefault(parent, []).append(int(entry))
    tree, pending = [], [root_pid]
    while pending:
        pid = pending.pop()
        tree.append(pid)
        pending.extend(children.get(pid, []))
    return tree


def cpu_seconds(pids):
    """CPU time of every thread of the given processes, in seconds, by (pid, tid): the time
    each has run, from /proc/PID/task/TID/schedstat, in nanoseconds (the user and system times
    of /proc/PID/stat come in clock ticks, 10 ms each, too coarse for an idle process). Compare
    two readings thread by thread: a thread that ended takes its time with it."""
    times = {}
    for pid in pids:
        try:
            threads = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in threads:
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as file:
                    times[(pid, int(tid))] = int(file.read().split()[0]) / 1e9
            except (OSError, ValueError, IndexError):
                continue  # ended while we looked
    return times


def describe(pid):
    """A short name for a process: its program and, for engine helpers, its --type."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as file:
            argv = file.read().split(b"\0")
    except OSError:
        return f"pid {pid}"
    name = os.path.basename(argv[0].decode(errors="replace")) or f"pid {pid}"
    kind = next((a.decode()[len("--type="):] for a in argv if a.startswith(b"--type=")), None)
    # Renderers are forked by the zygote and keep its command line.
    if kind == "zygote" and describe(int(_stat_fields(pid)[1])).endswith("(zygote)"):
        kind = "renderer"
    return f"{name} ({kind})" if kind else name


def memory_kib(pid):
    """{'Rss': KiB, 'Pss': KiB, 'Private': KiB} of one process from smaps_rollup, or None once it
    has ended. Private memory (clean and dirty pages no other process maps) does not move when
    other processes that share libraries with it start or end; PSS does."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as file:
            lines = file.readlines()
    except OSError:
        return None
    values = {"Private": 0}
    for line in lines:
        parts = line.split()
        if len(parts) >= 2 and parts[0] in ("Rss:", "Pss:"):
            values[parts[0][:-1]] = int(parts[1])
        elif len(parts) >= 2 and parts[0] in ("Private_Clean:", "Private_Dirty:"):
            values["Private"] += int(parts[1])
    return values


def tree_memory_kib(root_pid):
    """{pid: {'name', 'Rss', 'Pss'}} for every process of the tree."""
    result = {}
    for pid in process_tree(root_pid):
        memory = memory_kib(pid)
        if memory:
            result[pid] = dict(memory, name=describe(pid))
    return result


def tree_counts(pids):
    """{'processes', 'threads', 'open_files'} over the given processes: their count, and the
    entries of each one's /proc/PID/task and /proc/PID/fd. A process that ends while it is read
    counts as gone."""
    counts = {"processes": 0, "threads": 0, "open_files": 0}
    for pid in pids:
        try:
            threads = len(os.listdir(f"/proc/{pid}/task"))
            files = len(os.listdir(f"/proc/{pid}/fd"))
        except OSError:
            continue
        counts["processes"] += 1
        counts["threads"] += threads
        counts["open_files"] += files
    return counts
