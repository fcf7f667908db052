"""Requests per second for one file on loopback, measured with wrk, for the program's page
server beside nginx and Python's http.server serving the same folder."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import urllib.request

from rr_e2e import KEY_HEADER, free_port, wait_for

WRK_ARGS = ["-t1", "-c4", "-d5s"]


def wrk_requests_per_second(url, headers):
    """Requests/s of one wrk run; a run with failed answers or socket errors gives no figure."""
    header_args = [arg for name, value in headers.items() for arg in ("-H", f"{name}: {value}")]
    output = subprocess.run(["wrk", *WRK_ARGS, *header_args, url], check=True,
                            capture_output=True, text=True).stdout
    failures = re.search(r"Non-2xx or 3xx responses: (\d+)", output)
    if failures:
        raise RuntimeError(f"{url} answered {failures.group(1)} failures:\n{output}")
    if "Socket errors:" in output:
        raise RuntimeError(f"{url} met socket errors:\n{output}")
    return float(re.search(r"Requests/sec:\s+([\d.]+)", output).group(1))


def _answers(url, headers):
    with urllib.request.urlopen(urllib.request.Request(url, headers=headers), timeout=1) as reply:
        return reply.status == 200


NGINX_CONFIG = """{user}worker_processes auto;
daemon off;
pid {dir}/nginx.pid;
error_log {dir}/error.log;
events {{ worker_connections 512; }}
http {{
    access_log off;
    client_body_temp_path {dir}/body;
    proxy_temp_path {dir}/proxy;
    fastcgi_temp_path {dir}/fastcgi;
    uwsgi_temp_path {dir}/uwsgi;
    scgi_temp_path {dir}/scgi;
    sendfile on;
    types {{ text/html html; }}
    server {{ listen 127.0.0.1:{port}; root {root}; }}
}}
"""


# Python's http.server as `python3 -m http.server` runs it, but on HTTP/1.1 so that connections
# stay open as with the two other servers, with Nagle's algorithm off (it sends the head and the
# body apart, and on an open connection the body would wait for the delayed acknowledgement of
# the head, about 40 ms a request) and without its access log, which nginx does not write either.
PYTHON_SERVER = """import functools, http.server, sys
handler = http.server.SimpleHTTPRequestHandler
handler.disable_nagle_algorithm = True
handler.log_message = lambda *args: None
http.server.test(HandlerClass=functools.partial(handler, directory=sys.argv[1]),
                 ServerClass=http.server.ThreadingHTTPServer, protocol="HTTP/1.1",
                 port=int(sys.argv[2]), bind="127.0.0.1")
"""


class ForegroundServer:
    """A server process on a free loopback port, ended (by its own pid) on leaving."""

    def __init__(self, kind, root):
        self.dir = tempfile.mkdtemp(prefix=f"rr-bench-{kind}-")
        self.port = free_port()
        if kind == "nginx":
            config = os.path.join(self.dir, "nginx.conf")
            # Workers of a root master run as "nobody", who cannot enter a private temp folder.
            user = "user root;\n" if os.geteuid() == 0 else ""
            with open(config, "w") as file:
                file.write(NGINX_CONFIG.format(user=user, dir=self.dir, port=self.port, root=root))
            command = ["nginx", "-p", self.dir, "-c", config, "-e", f"{self.dir}/error.log"]
        else:
            command = ["python3", "-c", PYTHON_SERVER, root, str(self.port)]
        self.process = subprocess.Popen(command, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def measure(page_server_port, page_server_key, site_dir, rounds=7):
    """Requests/s for launcher.html from each server in ``rounds`` rounds of one wrk run each,
    the servers taking turns within a round so that a noisy moment on the machine does not hit
    one of them only: {server: [figure of each round]}. The page server's requests carry its
    key, as the engine's do."""
    rates = {"page server": [], "nginx": [], "python http.server": []}
    with ForegroundServer("nginx", site_dir) as nginx, \
            ForegroundServer("python", site_dir) as python:
        urls = {"page server": f"http://127.0.0.1:{page_server_port}/launcher.html",
                "nginx": f"http://127.0.0.1:{nginx.port}/launcher.html",
                "python http.server": f"http://127.0.0.1:{python.port}/launcher.html"}
        headers = {name: {} for name in urls}
        headers["page server"] = {KEY_HEADER: page_server_key}
        for name, url in urls.items():
            wait_for(lambda: _answers(url, headers[name]), what=url)
        for _ in range(rounds):
            for name, url in urls.items():
                rates[name].append(wrk_requests_per_second(url, headers[name]))
                time.sleep(1)
    return rates
