"""What a power cut can leave of a site folder, after the ALICE study of file-system crash
consistency: the file system calls of a run are recorded with strace, and every prefix of them is
replayed onto a copy of the starting folder with what had not been flushed lost in every way the
persistence model allows.

The persistence model (docs/reliability.md says why):
- A file's data written before the last fsync or fdatasync of that file is on disk. Each write
  after it may be lost, kept whole, kept up to a page boundary, or, where it made the file longer,
  leave the new length with zeros for its bytes. Each write is chosen on its own.
- A name made, removed or renamed in a folder before the last fsync of that folder is on disk.
  Under "posix" each such change after it may be lost or kept, each on its own, in any folder;
  under "ordered" (a file system that logs its names in order, as ext4 and NTFS do) the changes
  are kept up to some point in the order they were made, across all folders, and a flush of a
  folder keeps every change made before it.
- Inodes outlive their names: a rename kept while the creation of its name was lost still
  carries the file's content.
"""

import hashlib
import itertools
import os
import re
import stat
import subprocess

PAGE = 4096
NAME_OPS = ("create", "mkdir", "unlink", "rename")

# thread, call, arguments, result (a path after it with -y, an explanation after a failure)
CALL = re.compile(r"^(?:\d+\s+)?(\w+)\((.*)\)\s+=\s+(-?\d+|0x[0-9a-f]+|\?)(?:<.*?>)?(?:\s.*)?$")
IOV_BASE = re.compile(r'iov_base=("(?:[^"\\]|\\.)*")')
TRACED = ("openat,open,creat,write,pwrite64,writev,pwritev,pwritev2,fsync,fdatasync,rename,"
          "renameat,renameat2,unlink,unlinkat,rmdir,mkdir,mkdirat,close,ftruncate,truncate,"
          "link,linkat,symlink,symlinkat,dup,dup2,dup3,fcntl,sync,syncfs,sync_file_range,fallocate,"
          "copy_file_range,sendfile,splice")


class TraceError(Exception):
    """A call the replay cannot model: the test must not pass over it."""


def hex_text(text):
    """The bytes of a string strace printed with -xx."""
    if not (text.startswith('"') and text.endswith('"')):
        raise TraceError(f"not a whole string: {text[:60]}")
    return bytes.fromhex(text[1:-1].replace("\\x", ""))


def split_args(args):
    """The top-level arguments of a call's text."""
    parts, depth, quoted, start = [], 0, False, 0
    for i, c in enumerate(args):
        if quoted:
            quoted = c != '"' or args[i - 1] == "\\"
        elif c == '"':
            quoted = True
        elif c in "[{<(":
            depth += 1
        elif c in "]}>)":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(args[start:i].strip())
            start = i + 1
    parts.append(args[start:].strip())
    return parts


def fd_number(arg):
    return int(arg.split("<", 1)[0]) if arg[:1].isdigit() else None


class Recording:
    """The calls of one traced run that change what a power cut can leave, as operations on
    inodes: ("create"|"mkdir", parent, name, ino), ("write", ino, offset, data),
    ("truncate", ino, size), ("rename", from_parent, from_name, to_parent, to_name, ino),
    ("unlink", parent, name, ino), ("flush", ino), ("mark", text)."""

    def __init__(self, start_folder, site, mark_file):
        self.site = site
        self.mark_file = mark_file
        self.ops = []
        self.start = {}  # ino -> bytes (a file) or None (a folder); ino 0 is the site folder
        self.entries = {0: {}}  # the names of the start: folder ino -> {name: ino}
        self._read_start(start_folder, 0)
        self.live = {folder: dict(names) for folder, names in self.entries.items()}
        self.sizes = {ino: len(data) for ino, data in self.start.items() if data is not None}
        self.next_ino = len(self.start) + 1
        self.fds = {}  # fd -> [ino or "mark" or None, append, position]

    def _read_start(self, folder, ino):
        self.start[ino] = None
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            child = len(self.start)
            self.entries[ino][name] = child
            if os.path.isdir(path):
                self.entries[child] = {}
                self._read_start(path, child)
            else:
                with open(path, "rb") as f:
                    self.start[child] = f.read()

    def lookup(self, path):
        """(parent ino, name, ino or None) of a path in the site folder now; None outside it."""
        path = os.path.normpath(path)
        if path == self.site:
            return (None, None, 0)
        if not path.startswith(self.site + os.sep):
            return None
        parent = 0
        parts = path[len(self.site) + 1:].split(os.sep)
        for part in parts[:-1]:
            parent = self.live.get(parent, {}).get(part)
            if parent is None or parent not in self.live:
                raise TraceError(f"a path below no known folder: {path}")
        return (parent, parts[-1], self.live[parent].get(parts[-1]))

    def _new_ino(self):
        self.next_ino += 1
        return self.next_ino

    def _path(self, dir_arg, path_arg):
        path = hex_text(path_arg).decode("utf-8", "surrogateescape")
        if os.path.isabs(path):
            return path
        base = dir_arg.split("<", 1)[1][:-1] if "<" in dir_arg else None
        if base is None:
            raise TraceError(f"a relative path without its folder: {path}")
        return os.path.join(hex_text('"' + base + '"').decode("utf-8", "surrogateescape"), path)

    def with_ops(self, ops):
        """The same recording with other operations: a test's fault put into the run."""
        other = Recording.__new__(Recording)
        other.__dict__.update(self.__dict__)
        other.ops = ops
        return other

    def add(self, name, args, result):
        a = split_args(args)
        if name in ("open", "creat", "openat"):
            if result < 0:
                return
            path = self._path(a[0], a[1]) if name == "openat" else self._path("", a[0])
            flags = a[2] if name == "openat" else (a[1] if name == "open" else "O_CREAT|O_TRUNC")
            if os.path.normpath(path) == self.mark_file:
                self.fds[result] = ["mark", False, 0]
                return
            where = self.lookup(path)
            if where is None:
                self.fds[result] = [None, False, 0]
                return
            parent, base, ino = where
            if ino is None:
                if "O_CREAT" not in flags:
                    raise TraceError(f"opened a name that is not there: {path}")
                ino = self._new_ino()
                self.live[parent][base] = ino
                self.sizes[ino] = 0
                self.ops.append(("create", parent, base, ino))
            elif "O_TRUNC" in flags and ino in self.sizes:
                self.sizes[ino] = 0
                self.ops.append(("truncate", ino, 0))
            self.fds[result] = [ino, "O_APPEND" in flags, 0]
        elif name == "close":
            self.fds.pop(fd_number(a[0]), None)
        elif name in ("write", "pwrite64", "writev", "pwritev", "pwritev2"):
            if result <= 0:
                return
            fd = self.fds.get(fd_number(a[0]))
            if fd is None or fd[0] is None:
                return
            if name in ("write", "pwrite64"):
                data = hex_text(a[1])
            else:
                data = b"".join(hex_text(m) for m in IOV_BASE.findall(a[1]))
            data = data[:result]
            if fd[0] == "mark":
                self.ops.append(("mark", data.decode()))
                return
            ino = fd[0]
            if name in ("pwrite64", "pwritev", "pwritev2"):
                offset = int(a[3])
            else:
                offset = self.sizes[ino] if fd[1] else fd[2]
                fd[2] = offset + len(data)
            self.sizes[ino] = max(self.sizes[ino], offset + len(data))
            self.ops.append(("write", ino, offset, data))
        elif name in ("fsync", "fdatasync"):
            fd = self.fds.get(fd_number(a[0]))
            if result == 0 and fd is not None and fd[0] not in (None, "mark"):
                self.ops.append(("flush", fd[0]))
        elif name in ("rename", "renameat", "renameat2"):
            if result < 0:
                return
            old, new = ((self._path("", a[0]), self._path("", a[1])) if name == "rename"
                        else (self._path(a[0], a[1]), self._path(a[2], a[3])))
            source, target = self.lookup(old), self.lookup(new)
            if source is None and target is None:
                return
            if source is None or target is None or source[2] is None:
                raise TraceError(f"a rename into or out of the site folder: {old} -> {new}")
            del self.live[source[0]][source[1]]
            self.live[target[0]][target[1]] = source[2]
            self.ops.append(("rename", source[0], source[1], target[0], target[1], source[2]))
        elif name in ("unlink", "unlinkat", "rmdir"):
            if result < 0:
                return
            where = self.lookup(self._path(a[0], a[1]) if name == "unlinkat"
                                else self._path("", a[0]))
            if where is None:
                return
            if where[1] is None or where[2] is None:
                raise TraceError(f"removed what is not there: {args}")
            del self.live[where[0]][where[1]]
            self.ops.append(("unlink", where[0], where[1], where[2]))
        elif name in ("mkdir", "mkdirat"):
            if result < 0:
                return
            where = self.lookup(self._path(a[0], a[1]) if name == "mkdirat"
                                else self._path("", a[0]))
            if where is None:
                return
            ino = self._new_ino()
            self.live[where[0]][where[1]] = ino
            self.live[ino] = {}
            self.ops.append(("mkdir", where[0], where[1], ino))
        elif name in ("ftruncate", "truncate"):
            if result < 0:
                return
            ino = (self.fds.get(fd_number(a[0]), [None])[0] if name == "ftruncate"
                   else (self.lookup(self._path("", a[0])) or (0, 0, None))[2])
            if ino not in (None, "mark"):
                self.sizes[ino] = int(a[1])
                self.ops.append(("truncate", ino, int(a[1])))
        elif name == "fcntl" and "F_DUPFD" not in a[1]:
            return
        elif result >= 0:
            # dup, links, sync, ranged copies: none is used by the file code on the site folder.
            for arg in a:
                fd = fd_number(arg)
                if fd is not None and self.fds.get(fd, [None])[0] is not None:
                    raise TraceError(f"{name} on a file the replay follows: {args}")
            if name in ("sync", "syncfs", "link", "linkat", "symlink", "symlinkat"):
                raise TraceError(f"{name} is not modelled: {args}")


def record(strace, driver_args, start_folder, site, mark_file, log):
    """Runs the driver under strace on `site`, a copy of `start_folder`; answers its Recording."""
    subprocess.run([strace, "-f", "-y", "-qq", "-xx", "-s", "16777216", "-o", log,
                    "-e", "trace=" + TRACED] + driver_args, check=True)
    recording = Recording(start_folder, site, mark_file)
    unfinished = {}  # thread -> the start of a call another thread's calls interrupted
    with open(log, encoding="ascii") as lines:
        for line in lines:
            line = line.rstrip("\n")
            thread = line.split(None, 1)[0]
            # A call of one thread cut by another's: it is taken where it ended.
            if line.endswith(" <unfinished ...>"):
                unfinished[thread] = line[:-len(" <unfinished ...>")]
                continue
            resumed = re.match(r"^\d+\s+<\.\.\. \w+ resumed>(.*)$", line)
            if resumed:
                line = unfinished.pop(thread) + resumed.group(1)
            match = CALL.match(line)
            if not match:
                if line.split()[1:2] and line.split()[1].startswith("+++"):
                    continue
                raise TraceError("a line the replay cannot read: " + line[:120])
            name, args, result = match.groups()
            recording.add(name, args, int(result, 0) if result != "?" else -1)
    return recording


# A crash state is the starting folder with a chosen subset of the recorded operations applied.

def choices_of(op, size_before):
    """The ways an operation not yet flushed may reach the disk: None is lost, True whole, an int
    the number of its bytes kept (a page boundary), "zeros" its new length without its data."""
    if op[0] != "write":
        return [None, True]
    _, _, offset, data = op
    cuts = [c - offset for c in range((offset // PAGE + 1) * PAGE, offset + len(data), PAGE)]
    ways = [None, True] + cuts
    if offset + len(data) > size_before:
        ways.append("zeros")
    return ways


def open_choices(recording, prefix, model):
    """The operations of a prefix that are on disk for sure, and the open ones with their ways.
    Under "ordered" the names' changes form one group, kept up to a point in their order."""
    ops = recording.ops[:prefix]
    last_flush = {}
    for i, op in enumerate(ops):
        if op[0] == "flush":
            last_flush[op[1]] = i
    sure, open_ops, names = set(), [], []
    sizes = {ino: len(d) for ino, d in recording.start.items() if d is not None}
    for i, op in enumerate(ops):
        kind = op[0]
        if kind in ("write", "truncate"):
            size_before = sizes.get(op[1], 0)
            sizes[op[1]] = (max(size_before, op[2] + len(op[3])) if kind == "write" else op[2])
            if last_flush.get(op[1], -1) > i:
                sure.add(i)
            else:
                open_ops.append((i, choices_of(op, size_before)))
        elif kind in NAME_OPS:
            folders = {op[1], op[3]} if kind == "rename" else {op[1]}
            if all(last_flush.get(f, -1) > i for f in folders):
                sure.add(i)
            elif model == "ordered":
                names.append(i)
            else:
                open_ops.append((i, [None, True]))
    if model == "ordered":
        # A flush of one folder writes the log up to there: every name changed before it too.
        flushed = max((i for i in sure if ops[i][0] in NAME_OPS), default=-1)
        sure.update(i for i in names if i < flushed)
        names = [i for i in names if i > flushed]
    return sure, open_ops, names


def build_state(recording, prefix, sure, chosen, names_kept):
    """{relative path: bytes or None for a folder} of one crash state."""
    files = {ino: (bytearray(d) if d is not None else None) for ino, d in recording.start.items()}
    entries = {f: dict(n) for f, n in recording.entries.items()}
    for i, op in enumerate(recording.ops[:prefix]):
        way = True if (i in sure or i in names_kept) else chosen.get(i)
        if way is None:
            continue
        kind = op[0]
        if kind in ("create", "mkdir"):
            entries.setdefault(op[1], {})[op[2]] = op[3]
            if kind == "mkdir":
                entries.setdefault(op[3], {})
            else:
                files.setdefault(op[3], bytearray())
        elif kind == "unlink":
            if entries.get(op[1], {}).get(op[2]) == op[3]:
                del entries[op[1]][op[2]]
        elif kind == "rename":
            if entries.get(op[1], {}).get(op[2]) == op[5]:
                del entries[op[1]][op[2]]
            entries.setdefault(op[3], {})[op[4]] = op[5]
        elif kind == "truncate":
            content = files.setdefault(op[1], bytearray())
            del content[op[2]:]
            content.extend(b"\0" * (op[2] - len(content)))
        elif kind == "write":
            content = files.setdefault(op[1], bytearray())
            offset, data = op[2], op[3]
            if way == "zeros":
                data = b"\0" * len(data)
            elif way is not True:
                data = data[:way]
            content.extend(b"\0" * max(0, offset - len(content)))
            content[offset:offset + len(data)] = data
    tree = {}

    def walk(folder, path):
        for name, ino in entries.get(folder, {}).items():
            child = os.path.join(path, name) if path else name
            if ino in entries and files.get(ino) is None:
                tree[child] = None
                walk(ino, child)
            else:
                tree[child] = bytes(files.get(ino, b""))
    walk(0, "")
    return tree


def crash_states(recording, prefix, model, bound, rng):
    """The crash states of a prefix, each as a tree; all of them when there are at most `bound`,
    else `bound` drawn at random with everything lost and everything kept among them."""
    sure, open_ops, names = open_choices(recording, prefix, model)
    name_points = [names[:k] for k in range(len(names) + 1)] if model == "ordered" else [[]]
    spaces = [ways for _, ways in open_ops]
    total = len(name_points)
    for ways in spaces:
        total *= len(ways)
    if bound is None or total <= bound:
        picks = ((n, combo) for n in name_points for combo in itertools.product(*spaces))
    else:
        drawn = [(name_points[0], [w[0] for w in spaces]), (name_points[-1], [True] * len(spaces))]
        drawn += [(rng.choice(name_points), [rng.choice(w) for w in spaces])
                  for _ in range(bound - 2)]
        picks = iter(drawn)
    for names_kept, combo in picks:
        chosen = {i: way for (i, _), way in zip(open_ops, combo)}
        yield build_state(recording, prefix, sure, chosen, set(names_kept)), total


def tree_key(tree):
    digest = hashlib.sha256()
    for path in sorted(tree):
        digest.update(path.encode("utf-8", "surrogateescape") + b"\0")
        digest.update(b"D" if tree[path] is None else b"F" + tree[path])
        digest.update(b"\0")
    return digest.hexdigest()


def write_tree(tree, folder):
    """Writes a crash state into `folder` (made here), every file dated an hour back so that the
    program's loaders take a cut file at once rather than wait for it to settle."""
    os.makedirs(folder)
    for path in sorted(tree):
        full = os.path.join(folder, path)
        if tree[path] is None:
            os.makedirs(full, exist_ok=True)
        else:
            with open(full, "wb") as f:
                f.write(tree[path])
    old = os.stat(folder).st_mtime - 3600
    for root, dirs, files in os.walk(folder):
        for name in files:
            os.utime(os.path.join(root, name), (old, old))


def copy_folder(source, target):
    """A plain copy of a folder of folders and files."""
    os.makedirs(target)
    for name in os.listdir(source):
        path = os.path.join(source, name)
        if stat.S_ISDIR(os.stat(path).st_mode):
            copy_folder(path, os.path.join(target, name))
        else:
            with open(path, "rb") as f, open(os.path.join(target, name), "wb") as g:
                g.write(f.read())

