#!/usr/bin/env python3
"""The app sub-command against a fake desktop program.

   app_fake_server_test.py PATH-TO-quirewright-cli

The fake program listens on a free loopback port, reads one request line,
records it and answers with the replies a case gives."""
import json
import os
import socket
import stat
import subprocess
import sys
import tempfile
import threading

cli = sys.argv[1]
failures = 0


def check(name, condition, detail=""):
    global failures
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else "  " + detail))
    if not condition:
        failures += 1


class FakeApp:
    def __init__(self, replies):
        self.replies = replies
        self.requests = []
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        try:
            conn, _ = self.listener.accept()
        except OSError:
            return
        with conn:
            line = b""
            while not line.endswith(b"\n"):
                chunk = conn.recv(1)
                if not chunk:
                    return
                line += chunk
            request = json.loads(line)
            self.requests.append(request)
            for reply in self.replies(request):
                conn.sendall((json.dumps(reply) + "\n").encode())

    def close(self):
        self.listener.close()
        self.thread.join(timeout=5)


config = tempfile.mkdtemp()
token_path = os.path.join(config, "control-token")
with open(token_path, "w") as f:
    f.write("fake-secret\n")
os.chmod(token_path, 0o600)
env = dict(os.environ, QUIREWRIGHT_CONFIG_DIR=config)


def run(*args):
    p = subprocess.run([cli, "app", *args], env=env, capture_output=True, text=True, timeout=60)
    return p.returncode, p.stdout, p.stderr


# The request line: method, params, id and token; an older reply skipped.
app = FakeApp(lambda r: [{"id": r["id"] - 1, "ok": True, "result": "stale"},
                         {"id": r["id"], "ok": True, "result": {"b": 2, "a": [1]}}])
status, out, err = run("--port", str(app.port), "document.inspect")
app.close()
check("engine.execute: exit 0", status == 0, err)
check("engine.execute: request", app.requests == [{"id": 1, "method": "engine.execute",
                                                    "params": {"command": "document.inspect", "params": {}},
                                                    "token": "fake-secret"}], repr(app.requests))
check("engine.execute: reply printed sorted and pretty", out == '{\n  "a": [\n    1\n  ],\n  "b": 2\n}\n', out)

# --method with JSON; --connect overrides an earlier --port.
app = FakeApp(lambda r: [{"id": r["id"], "ok": True, "result": ["x"]}])
status, out, err = run("--port", "1", "--connect", str(app.port), "--method", "engine.commands", '{"q": 1}')
app.close()
check("--method: request", app.requests and app.requests[0]["method"] == "engine.commands"
      and app.requests[0]["params"] == {"q": 1}, repr(app.requests))
check("--method: reply", status == 0 and out == '[\n  "x"\n]\n', out + err)

# An error reply.
app = FakeApp(lambda r: [{"id": r["id"], "ok": False, "error": "no active document"}])
status, out, err = run("--port", str(app.port), "file.save")
app.close()
check("error reply", status == 1 and out == "" and err == "omlayout-cli: no active document\n", err)

# A reply to another request is not taken.
app = FakeApp(lambda r: [{"id": r["id"] + 5, "ok": True, "result": 1}])
status, out, err = run("--port", str(app.port), "document.inspect")
app.close()
check("mismatched id refused", status == 1 and out == "" and "bad reply from app" in err, err)

# Usage and bad JSON come after the connection was made.
app = FakeApp(lambda r: [])
status, out, err = run("--port", str(app.port))
app.close()
check("usage", status == 1 and err == "omlayout-cli: usage: omlayout-cli app [--port PORT] COMMAND [JSON]\n", err)
app = FakeApp(lambda r: [])
status, out, err = run("--port", str(app.port), "x.y", "{nope")
app.close()
check("bad JSON", status == 1 and err.startswith("omlayout-cli: bad JSON: "), err)

# Nothing listening.
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
free = probe.getsockname()[1]
probe.close()
status, out, err = run("--port", str(free))
check("nothing listening", status == 1 and err.startswith(
    "omlayout-cli: cannot connect to the Omvex Rodove app at 127.0.0.1:%d: " % free)
      and err.endswith("(start it with `quirewright --control %d`)\n" % free), err)

# Never beyond this machine.
status, out, err = run("--port", "192.0.2.1:7979", "document.inspect")
check("non-loopback refused", status == 1 and "not a loopback address" in err, err)

# The token file: missing, or open to others.
os.chmod(token_path, 0o644)
app = FakeApp(lambda r: [{"id": r["id"], "ok": True, "result": 1}])
status, out, err = run("--port", str(app.port), "document.inspect")
app.close()
check("group/world-readable token refused", status == 1 and token_path in err and not app.requests, err)
os.remove(token_path)
status, out, err = run("--port", str(app.port), "document.inspect")
check("missing token named", status == 1 and token_path in err, err)

os.rmdir(config)
sys.exit(1 if failures else 0)
