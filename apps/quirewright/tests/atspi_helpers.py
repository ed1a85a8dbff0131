"""What the accessibility bus's clients in the tests share: asking the
running program over its control port, waiting for what the bus says, and
finding nodes by the names ui.inspect knows them by.

  connect(CLI, PORT) first, then the rest.
"""
import json
import subprocess
import sys
import time

from gi.repository import GLib

cli, port = None, None


def connect(program_cli, program_port):
    global cli, port
    cli, port = program_cli, program_port


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def ok(message):
    print("ok   " + message)


def app(*args):
    out = subprocess.run([cli, "app", "--port", port, *args], check=True, capture_output=True, text=True).stdout
    return json.loads(out) if out.strip() else None


def inspect():
    return app("--method", "ui.inspect")


def until(what, test, seconds=15):
    """Polls test() until it gives something true; fails naming `what`."""
    end = time.time() + seconds
    while True:
        try:
            got = test()
        except Exception:
            got = None
        if got:
            return got
        if time.time() > end:
            fail(what() if callable(what) else what)
        time.sleep(0.1)
        pump()


def widget_id(node):
    """The name ui.inspect knows the widget by."""
    for pair in node.getAttributes() or []:
        key, _, value = pair.partition(":")
        if key == "id":
            return value
    return ""


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def find(root, test, depth=12):
    """The first node under root, depth first, for which test holds."""
    for child in children(root):
        if child is None:
            continue
        try:
            if test(child):
                return child
        except Exception:
            pass
        if depth > 0:
            found = find(child, test, depth - 1)
            if found is not None:
                return found
    return None


def find_all(root, test, depth=12):
    out = []
    for child in children(root):
        if test(child):
            out.append(child)
        if depth > 0:
            out += find_all(child, test, depth - 1)
    return out
