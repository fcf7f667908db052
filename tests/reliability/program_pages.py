"""Opens page windows of the installed program through its launcher keys and connects to them."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from rr_e2e import Page, wait_for  # noqa: E402

BUILD_DIR = os.environ.get("RR_BUILD_DIR", "")
HOST_READY = "!!window.host && document.readyState === 'complete'"


def open_pages(program, keys):
    """Clicks each (screen, page kind) key and answers the launcher and one connected Page per
    key, in order, each loaded (consoles with their host object)."""
    launcher = program.page("/launcher.html")
    wait_for(lambda: launcher.evaluate("!!document.querySelector('.led.on')"), what="a lit lamp")
    pages, known = [], set()
    for screen, kind in keys:
        launcher.click(f'#channel-{screen} .app-btn[data-file="{kind}"]')
        # The new window's target: the one of this kind not yet taken, once it has its title
        # (before that, it may still be on its first empty document).
        target = wait_for(lambda: next((t for t in program.targets()
                                        if t["url"].endswith(f"/{kind}.html") and t["title"]
                                        and t["id"] not in known), None),
                          what=f"the {kind} window on screen {screen}")
        known.add(target["id"])
        page = Page(target)
        wait_for(lambda: page.evaluate(HOST_READY if kind == "user" else
                                       "document.readyState === 'complete'"),
                 what=f"{kind} to load")
        pages.append(page)
    return launcher, pages


def page_server_url(launcher, path):
    origin = launcher.url[: launcher.url.index("/", len("http://"))]
    return origin + path
