#!/usr/bin/env python3
"""`mcp --connect` against a fake desktop program.

   mcp_connected_test.py PATH-TO-quirewright-cli

The fake program listens on a loopback port, records every request line and
answers each with its id; it can be stopped and started again on the same
port. The MCP server is driven one JSON-RPC line at a time."""
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

cli = sys.argv[1]
failures = 0


def check(name, condition, detail=""):
    global failures
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else "  " + str(detail)))
    if not condition:
        failures += 1


class FakeApp:
    """Answers {"ok": true, "result": {"echo": method}} with the request's id;
    `before` may send extra lines first (a stale reply)."""

    def __init__(self, port=0, token=None):
        self.token = token  # refused with the program's reply when another is sent
        self.requests = []
        self.before = None
        self.extra = {}  # more members of each reply
        self.conns = []
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", port))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            self.conns.append(conn)
            threading.Thread(target=self.serve, args=(conn,), daemon=True).start()

    def serve(self, conn):
        buffer = b""
        while True:
            try:
                chunk = conn.recv(65536)
            except OSError:
                return
            if not chunk:
                return
            buffer += chunk
            while b"\n" in buffer:
                line, buffer = buffer.split(b"\n", 1)
                request = json.loads(line)
                self.requests.append(request)
                if self.token is not None and request.get("token") != self.token:
                    # As the program does: the refusal, then the connection closes.
                    conn.sendall((json.dumps({"error": "bad or missing control token", "id": request["id"],
                                              "ok": False}) + "\n").encode())
                    conn.close()
                    return
                if request["method"] == "ui.screenshot":
                    result = {"width": 4, "height": 3}
                    if "path" in request["params"]:
                        with open(request["params"]["path"], "wb") as f:
                            f.write(b"\x89PNG fake")
                    if request["params"].get("inline"):
                        result["png"] = base64.b64encode(b"\x89PNG fake").decode()
                else:
                    result = {"echo": request["method"]}
                out = b""
                if self.before:
                    out += (json.dumps(self.before(request)) + "\n").encode()
                out += (json.dumps({"id": request["id"], "ok": True, "result": result, **self.extra}) + "\n").encode()
                conn.sendall(out)

    def stop(self):
        # Shut down first: a close alone leaves the socket listening while
        # the accepting thread still waits on it.
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()
        for c in self.conns:
            try:
                c.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            c.close()


work = tempfile.mkdtemp()
config = os.path.join(work, "config")
os.mkdir(config)
token_path = os.path.join(config, "control-token")
with open(token_path, "w") as f:
    f.write("fake-secret\n")
os.chmod(token_path, 0o600)
tmp = tempfile.mkdtemp()  # outside the server's folder
env = dict(os.environ, QUIREWRIGHT_CONFIG_DIR=config, TMPDIR=tmp)

app = FakeApp()
server = subprocess.Popen([cli, "mcp", "--connect", str(app.port)], cwd=work, env=env, stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
next_id = [0]


def call(tool, arguments=None):
    next_id[0] += 1
    params = {"name": tool}
    if arguments is not None:
        params["arguments"] = arguments
    server.stdin.write(json.dumps({"jsonrpc": "2.0", "id": next_id[0], "method": "tools/call", "params": params}) + "\n")
    server.stdin.flush()
    reply = json.loads(server.stdout.readline())
    return reply["result"]


def text(result):
    return result["content"][-1]["text"]


r = call("execute", {"command": "document.inspect"})
check("execute answered", not r["isError"] and json.loads(text(r)) == {"echo": "engine.execute"}, r)
r = call("ui_inspect")
check("desktop-only tool reaches the app", not r["isError"] and json.loads(text(r)) == {"echo": "ui.inspect"}, r)
check("ids 1, 2 with the token",
      [q["id"] for q in app.requests] == [1, 2] and all(q["token"] == "fake-secret" for q in app.requests)
      and app.requests[0]["params"] == {"checkParameters": True, "command": "document.inspect", "params": {}},
      app.requests)

# A stale reply (an earlier id) before the answer is skipped.
app.before = lambda q: {"id": q["id"] - 1, "ok": True, "result": "stale"}
r = call("menu_list")
check("stale reply skipped", json.loads(text(r)) == {"echo": "ui.menu.list"}, r)
app.before = None

# Without a path the screenshot comes in the program's reply: no file is
# asked for, none is written.
r = call("screenshot")
check("screenshot image", not r["isError"] and r["content"][0]["type"] == "image"
      and r["content"][0]["data"] == base64.b64encode(b"\x89PNG fake").decode()
      and json.loads(text(r)) == {"height": 3, "path": None, "width": 4}, r)
check("screenshot asked inline", app.requests[-1]["params"] == {"inline": True}, app.requests[-1])
check("TMPDIR unchanged", os.listdir(tmp) == [], os.listdir(tmp))

# A file the program writes is checked by the program alone, against its
# own roots: the server neither refuses the path nor reads the file back.
outside = os.path.join(tmp, "x.png")
r = call("screenshot", {"path": outside})
check("screenshot to a path: the program writes it and sends the picture",
      not r["isError"] and r["content"][0]["data"] == base64.b64encode(b"\x89PNG fake").decode()
      and app.requests[-1]["params"] == {"inline": True, "path": outside}
      and json.loads(text(r)) == {"height": 3, "path": outside, "width": 4}, r)
r = call("export_png", {"path": outside})
check("export_png: the path goes to the program", not r["isError"] and app.requests[-1]["method"] == "app.export"
      and app.requests[-1]["params"]["path"] == outside, r)

# The warnings for a command's parameters are the program's, sent with its
# reply; this server adds none of its own table's.
app.extra = {"warnings": ["type.char: unknown parameter `sise` (ignored)"]}
r = call("execute", {"command": "type.char", "params": {"fontFamily": "Serif", "sise": 12}})
check("execute passes on the program's warnings, and only those",
      not r["isError"] and [c["text"] for c in r["content"][1:]] == ["warning: type.char: unknown parameter `sise` (ignored)"],
      r)
app.extra = {}

# The program goes away: the next call fails fast, nothing sent.
count = len(app.requests)
app.stop()
time.sleep(0.2)
start = time.time()
r = call("execute", {"command": "edit.undo"})
elapsed = time.time() - start
check("stopped: not reachable", r["isError"] and " is not reachable: " in text(r)
      and text(r).endswith("; nothing was sent"), r)
check("stopped: about a second", elapsed < 2.5, elapsed)



def write_token(value):
    with open(token_path, "w") as f:
        f.write(value + "\n")
    os.chmod(token_path, 0o600)


# Started again on the same port with a token of its own: the next call
# works with the new token, ids keep counting.
write_token("second-secret")
app2 = FakeApp(app.port, token="second-secret")
r = call("execute", {"command": "edit.undo"})
check("restarted: works", not r["isError"], r)
check("restarted: id continues, new token", app2.requests and app2.requests[0]["id"] == count + 2
      and app2.requests[0]["token"] == "second-secret", app2.requests)

# The token changes while the connection stays: the refused request goes
# once more with the token read again.
write_token("third-secret")
app2.token = "third-secret"
before = len(app2.requests)
r = call("execute", {"command": "edit.redo"})
check("new token on the same port: works", not r["isError"], r)
check("new token on the same port: refused once, sent again",
      [q["token"] for q in app2.requests[before:]] == ["second-secret", "third-secret"], app2.requests[before:])
# A token that is wrong for good is reported, once.
app2.token = "never-written"
before = len(app2.requests)
r = call("execute", {"command": "edit.redo"})
check("wrong token: the program's refusal", r["isError"] and text(r).endswith("bad or missing control token"), r)
check("wrong token: sent once", len(app2.requests) == before + 1, app2.requests[before:])
app2.token = None

server.stdin.close()
server.wait(timeout=30)
err = server.stderr.read()
check("exit 0 at end of input", server.returncode == 0, err)
check("banner", "omlayout-cli: MCP server on stdio (connected to the Omvex Rodove app at 127.0.0.1:%d)" % app.port
      in err, err)
app2.stop()

# Never beyond this machine, and never with a token open to others.
p = subprocess.run([cli, "mcp", "--connect", "192.0.2.1:7979"], env=env, capture_output=True, text=True,
                   stdin=subprocess.DEVNULL, timeout=30)
check("non-loopback refused", p.returncode == 1 and "not a loopback address" in p.stderr, p.stderr)
os.chmod(token_path, 0o640)
app3 = FakeApp()
p = subprocess.run([cli, "mcp", "--connect", str(app3.port)], env=env, capture_output=True, text=True,
                   input=json.dumps({"jsonrpc": "2.0", "id": 1, "method": "tools/call",
                                     "params": {"name": "execute", "arguments": {"command": "edit.undo"}}}) + "\n",
                   timeout=30)
answer = json.loads(p.stdout.splitlines()[0]) if p.stdout else {}
check("group-readable token refused", p.returncode == 0 and token_path in p.stderr and not app3.requests
      and answer.get("result", {}).get("isError") and token_path in answer["result"]["content"][-1]["text"],
      p.stdout + p.stderr)
app3.stop()

# Started before the program: the handshake and every call are answered,
# with the error until the program listens.
os.chmod(token_path, 0o600)
write_token("early-secret")
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
free_port = probe.getsockname()[1]
probe.close()
server = subprocess.Popen([cli, "mcp", "--connect", str(free_port)], cwd=work, env=env, stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
server.stdin.write(json.dumps({"jsonrpc": "2.0", "id": 100, "method": "initialize",
                               "params": {"protocolVersion": "2025-06-18"}}) + "\n")
server.stdin.flush()
hello = json.loads(server.stdout.readline())
check("before the program: the handshake is answered", "result" in hello, hello)
r = call("execute", {"command": "document.inspect"})
check("before the program: the call answers the error", r["isError"] and " is not reachable: " in text(r)
      and "start it with `quirewright --control PORT`" in text(r), r)
app5 = FakeApp(free_port, token="early-secret")
r = call("execute", {"command": "document.inspect"})
check("once the program listens: the call works", not r["isError"], r)
server.stdin.close()
server.wait(timeout=30)
check("before the program: the server went on to the end of its input", server.returncode == 0,
      server.stderr.read())
app5.stop()

# script --connect sends its steps to the program through the same back end,
# asking for the program's warnings of each.
os.chmod(token_path, 0o600)
app4 = FakeApp()
p = subprocess.run([cli, "script", "--connect", str(app4.port)], input='edit.selectAll\nedit.undo {"n": 1}\n',
                   env=env, capture_output=True, text=True, timeout=30)
check("script --connect: report", p.returncode == 0 and json.loads(p.stdout) == {
    "completed": 2, "results": [{"echo": "engine.execute"}, {"echo": "engine.execute"}]}, p.stdout + p.stderr)
check("script --connect: steps sent", [(q["id"], q["params"]) for q in app4.requests] == [
    (1, {"checkParameters": True, "command": "edit.selectAll", "params": {}}),
    (2, {"checkParameters": True, "command": "edit.undo", "params": {"n": 1}})],
      app4.requests)
port = app4.port
app4.stop()
p = subprocess.run([cli, "script", "--connect", str(port)], input="edit.undo\n", env=env, capture_output=True,
                   text=True, timeout=30)
check("script --connect: nothing listening", p.returncode == 1 and p.stdout == "" and p.stderr.startswith(
    "omlayout-cli: cannot connect to the Omvex Rodove app at 127.0.0.1:%d: " % port)
      and p.stderr.endswith("(start it with `quirewright --control PORT`)\n"), p.stderr)

shutil.rmtree(work, ignore_errors=True)
shutil.rmtree(tmp, ignore_errors=True)
sys.exit(1 if failures else 0)
