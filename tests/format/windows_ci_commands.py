"""The Windows workflow runs exactly the build commands docs/windows.md gives a developer.

docs/windows.md marks its command block with the comment MARKER; the workflow's steps named
"docs/windows.md: ..." each run one of its lines, in the same order. Nothing waits for ever: the
tests run with a time limit each (ctest --timeout) and every job has one (timeout-minutes).
Usage: windows_ci_commands.py DOCS WORKFLOW
"""

import re
import sys

MARKER = "<!-- the commands of .github/workflows/windows.yml -->"


def docs_commands(text):
    after = text.split(MARKER, 1)
    if len(after) != 2:
        sys.exit(f"no line {MARKER!r} in the docs")
    block = re.match(r"\s*```bat\n(.*?)\n```", after[1], re.S)
    if not block:
        sys.exit("no ```bat block right after the marker")
    return [line.strip() for line in block.group(1).splitlines() if line.strip()]


def workflow_commands(text):
    commands = []
    lines = text.splitlines()
    for number, line in enumerate(lines):
        if re.match(r'\s*- name: "docs/windows\.md: ', line):
            run = re.match(r"\s*run: (.+)$", lines[number + 1])
            if not run:
                sys.exit(f"the step on line {number + 1} has no one-line run: after its name")
            commands.append(run.group(1).strip())
    return commands


def main():
    with open(sys.argv[1], encoding="utf-8") as docs, open(sys.argv[2], encoding="utf-8") as flow:
        flow_text = flow.read()
        expected, actual = docs_commands(docs.read()), workflow_commands(flow_text)
    if not any(re.match(r"ctest .*--timeout \d+", command) for command in expected):
        sys.exit("ctest runs without --timeout")
    jobs = re.findall(r"^  \S+:\n((?:    .*\n|\s*\n)+)", flow_text.split("\njobs:\n", 1)[-1], re.M)
    if not jobs or not all(re.search(r"^    timeout-minutes: \d+$", job, re.M) for job in jobs):
        sys.exit("a job of the workflow has no timeout-minutes")
    if not expected or expected != actual:
        print("docs/windows.md:", *expected, sep="\n  ")
        print("workflow:", *actual, sep="\n  ")
        sys.exit("the workflow's commands differ from the docs'")
    print(f"{len(actual)} commands, equal")


main()
