"""The page server of the real program under a flood: N requests held with `?wait=` and N
connections that send nothing, all opened at once, while a console and the display are open.

Meanwhile pages still load (the display is reloaded and a page fetched; their times are
printed), rounds are recorded and reach the file and the display, and the program's threads and
memory stay bounded: at most the page server's connection limit of threads more than before, and
resident memory within 64 MiB of what it was. RR_FLOOD_SIZE sets N (2000 by default) and
RR_FLOOD_WAVES how many floods follow one another (1 by default; 10 for the long form).

SmallHeaders: 100,000 headers `a:b` on four connections at once, as another program on the PC
could send them; the program's memory grows by a few MiB at most and pages are still served."""

import json
import os
import resource
import socket
import threading
import time
import unittest
import urllib.request

from program_pages import BUILD_DIR, open_pages, page_server_url
from rr_e2e import KEY_HEADER, Installation, wait_for

SIZE = int(os.environ.get("RR_FLOOD_SIZE", "2000"))
WAVES = int(os.environ.get("RR_FLOOD_WAVES", "1"))
MOST_CONNECTIONS = 256  # the page server's connection limit
THREAD_MARGIN = 16      # threads the program may start for other work meanwhile
MEMORY_LIMIT_KIB = 64 * 1024
ROUNDS_PER_WAVE = 10

RECORD = """(async function (first, count) {
  var ok = 0;
  for (var i = first; i < first + count; i++) {
    var reply = await window.host.submit_spin(i %% 37, 'flood-' + i);
    if (reply.status === 'success') ok++;
  }
  return ok;
})(%d, %d)"""

# The display's document loaded afresh: its navigation's time from start to the load event.
NAVIGATION_MS = """(function () {
  var entry = performance.getEntriesByType('navigation')[0];
  return entry && entry.loadEventEnd > 0 ? entry.loadEventEnd : null;
})()"""


def threads_of(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def open_flood(port, request, count, sockets):
    """Opens `count` connections from four threads at once; each sends `request` (may be
    empty) and stays open."""
    def worker(share):
        for _ in range(share):
            try:
                sock = socket.create_connection(("127.0.0.1", port), timeout=10)
                if request:
                    sock.sendall(request)
                sockets.append(sock)
            except OSError:
                pass  # refused at once: that is the server keeping its limit
    workers = [threading.Thread(target=worker, args=(count // 4,)) for _ in range(4)]
    for each in workers:
        each.start()
    return workers


class Flood(unittest.TestCase):
    def test_pages_load_and_rounds_are_recorded_during_a_flood(self):
        limit = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (limit[1], limit[1]))
        if limit[1] < 3 * SIZE:
            self.skipTest(f"needs {3 * SIZE} open files")
        with Installation(BUILD_DIR) as installation, installation.start(screens=1) as program:
            launcher, (console, display) = open_pages(program, [(0, "user"), (0, "monitor")])
            table_url = page_server_url(launcher, "/velmoran.json")
            port = int(table_url.split(":")[2].split("/")[0])
            key = program.page_server_key()
            pid = program.process.pid
            threads_before = threads_of(pid)
            memory_before = resident_kib(pid)
            table_file = os.path.join(installation.site_dir, "velmoran.json")
            most_threads, most_memory, page_times, fetch_times = 0, 0, [], []

            for wave in range(WAVES):
                with urllib.request.urlopen(urllib.request.Request(
                        table_url, headers={KEY_HEADER: key}), timeout=10) as reply:
                    version = reply.headers["X-File-Version"]
                held = (f"GET /velmoran.json?wait={version} HTTP/1.1\r\n"
                        f"Host: 127.0.0.1:{port}\r\n{KEY_HEADER}: {key}\r\n\r\n").encode()
                sockets = []
                workers = (open_flood(port, held, SIZE, sockets)
                           + open_flood(port, b"", SIZE, sockets))

                for each in workers:
                    each.join()
                # Pages load while the flood's connections are open: a file fetched, the
                # display reloaded.
                started = time.monotonic()
                with urllib.request.urlopen(urllib.request.Request(
                        page_server_url(launcher, "/user.html"), headers={KEY_HEADER: key}),
                        timeout=10) as reply:
                    self.assertEqual(reply.status, 200)
                fetch_times.append(time.monotonic() - started)
                display.evaluate("location.reload()", await_promise=False)
                page_times.append(wait_for(lambda: display.evaluate(NAVIGATION_MS),
                                           what="the display to load again") / 1000)
                most_threads = max(most_threads, threads_of(pid))
                most_memory = max(most_memory, resident_kib(pid))

                # Rounds are recorded and the display follows.
                first = wave * ROUNDS_PER_WAVE
                self.assertEqual(console.evaluate(RECORD % (first, ROUNDS_PER_WAVE)),
                                 ROUNDS_PER_WAVE)
                with open(table_file, encoding="utf-8") as file:
                    stored = [r["token"] for r in json.load(file)["Data"]]
                self.assertEqual(stored[:ROUNDS_PER_WAVE],
                                 [f"flood-{i}" for i in reversed(range(first, first + ROUNDS_PER_WAVE))])
                newest = str((first + ROUNDS_PER_WAVE - 1) % 37)
                wait_for(lambda: display.evaluate(
                    "document.querySelector('#result .num').textContent") == newest,
                    what="the display to show the newest round")
                for sock in sockets:
                    sock.close()

            print(f"\n{WAVES} x ({SIZE} held + {SIZE} idle connections): display loaded in"
                  f" {max(page_times):.3f} s at most, a page fetched in {max(fetch_times):.3f} s"
                  f" at most; threads {threads_before} -> {most_threads},"
                  f" RSS {memory_before} -> {most_memory} KiB")
            self.assertLessEqual(most_threads, threads_before + MOST_CONNECTIONS + THREAD_MARGIN)
            self.assertLessEqual(most_memory - memory_before, MEMORY_LIMIT_KIB)
            self.assertIsNone(program.process.poll())


class SmallHeaders(unittest.TestCase):
    def test_a_flood_of_small_headers_costs_the_program_bounded_memory(self):
        with Installation(BUILD_DIR) as installation, installation.start(screens=1) as program:
            launcher, (display,) = open_pages(program, [(0, "monitor")])
            launcher_url = page_server_url(launcher, "/launcher.html")
            port = int(launcher_url.split(":")[2].split("/")[0])
            pid = program.process.pid
            memory_before = resident_kib(pid)
            lines = (f"GET /launcher.html HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                     + "a:b\r\n" * 25000).encode()

            def send_headers():
                with socket.create_connection(("127.0.0.1", port), timeout=10) as sock:
                    try:
                        sock.sendall(lines)
                        while sock.recv(65536):
                            pass
                    except OSError:
                        pass  # cut short: the server closed the connection

            workers = [threading.Thread(target=send_headers) for _ in range(4)]
            for each in workers:
                each.start()
            for each in workers:
                each.join()
            memory_after = resident_kib(pid)
            print(f"\n4 x 25,000 headers: RSS {memory_before} -> {memory_after} KiB")
            request = urllib.request.Request(launcher_url,
                                             headers={KEY_HEADER: program.page_server_key()})
            with urllib.request.urlopen(request, timeout=10) as reply:
                self.assertEqual(reply.status, 200)
            display.evaluate("location.reload()", await_promise=False)
            wait_for(lambda: display.evaluate(NAVIGATION_MS), what="the display to load again")
            self.assertLessEqual(memory_after - memory_before, 8 * 1024)
            self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    unittest.main()
