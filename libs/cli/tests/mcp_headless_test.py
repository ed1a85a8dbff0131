#!/usr/bin/env python3
"""The mcp sub-command on its in-process engine: options, the confinement of
the agent's files, and the line loop as a client sees it.

   mcp_headless_test.py PATH-TO-quirewright-cli"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

cli = sys.argv[1]
failures = 0


def check(name, condition, detail=""):
    global failures
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else "  " + str(detail)))
    if not condition:
        failures += 1


work = tempfile.mkdtemp()
tmp = tempfile.mkdtemp()
env = dict(os.environ, TMPDIR=tmp)


def run(args, stdin="", cwd=work):
    p = subprocess.run([cli, "mcp", *args], input=stdin.encode() if isinstance(stdin, str) else stdin,
                       capture_output=True, cwd=cwd, env=env, timeout=120)
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


def call_line(i, tool, arguments):
    return json.dumps({"jsonrpc": "2.0", "id": i, "method": "tools/call",
                       "params": {"name": tool, "arguments": arguments}}) + "\n"


usage = ("(usage: omlayout-cli mcp [--connect PORT] [--sample] [--automation-read-root DIR] "
         "[--automation-write-root DIR])")
os.mkdir(os.path.join(work, "A"))
os.mkdir(os.path.join(work, "-data"))
for args, message in [
    (["--bogus"], "unknown mcp option `--bogus` " + usage),
    (["--connect=7979"], "unknown mcp option `--connect=7979` " + usage),
    (["--connect"], "--connect needs a port or host:port"),
    (["--automation-read-root", "-data"],
     "--automation-read-root needs a folder; use --automation-read-root=<dir> for a folder starting with '-'"),
    (["--automation-read-root="], "--automation-read-root needs a non-empty folder"),
    (["--automation-write-root"], "--automation-write-root needs a folder"),
    (["--automation-write-root", "A", "--automation-write-root", "A"], "--automation-write-root given twice"),
    (["--connect", "7979", "--automation-read-root", "A"],
     "--automation-read-root and --automation-write-root confine the in-process server; a running app is not "
     "confined by them, so drop --connect (or use --connect without the roots)"),
    (["--connect", "7979", "--automation-read-root", "missing"],
     "cannot open the automation read root `missing`: "),
]:
    status, out, err = run(args)
    check("option error: " + " ".join(args), status == 1 and out == "" and err.startswith("omlayout-cli: " + message),
          err)

status, out, err = run(["--automation-read-root=-data"])
check("=-form takes a folder starting with -", status == 0 and "read root " + os.path.realpath(os.path.join(work, "-data"))
      in err, err)

# No roots: the current folder, for reading and writing.
status, out, err = run([])
here = os.path.realpath(work)
check("no roots: the current folder", status == 0 and out == "" and err ==
      "omlayout-cli: files confined: read root %s, write root %s\n"
      "omlayout-cli: MCP server on stdio (headless (in-process engine, no window))\n" % (here, here), err)
outside = os.path.join(tmp, "saved.quirewright")
status, out, err = run([], call_line(1, "save_document", {"path": outside}))
reply = json.loads(out)
check("no roots: a save outside is refused", reply["result"]["isError"] and not os.path.exists(outside)
      and "automation path rejected" in reply["result"]["content"][0]["text"], out)

# A write root: exports outside it, or through a link out of it, write nothing.
root = os.path.join(work, "W")
os.mkdir(root)
os.symlink(tmp, os.path.join(root, "out"))
lines = "".join([
    call_line(1, "export_png", {"path": os.path.join(root, "page.png"), "scale": 0.25}),
    call_line(2, "export_png", {"path": os.path.join(tmp, "a.png")}),
    call_line(3, "export_png", {"path": os.path.join(root, "out", "b.png")}),
    call_line(4, "render_page", {"path": os.path.join(root, "out", "c.png")}),
    call_line(5, "screenshot", {}),
])
status, out, err = run(["--automation-write-root", root], lines)
replies = [json.loads(l) for l in out.splitlines()]
check("write root: inside written", not replies[0]["result"]["isError"]
      and open(os.path.join(root, "page.png"), "rb").read(4) == b"\x89PNG", replies[0])
for r in replies[1:4]:
    text = r["result"]["content"][0]["text"]
    check("write root: refused %d" % r["id"], r["result"]["isError"] and "automation path rejected" in text, text)
check("write root: nothing written outside", os.listdir(tmp) == [], os.listdir(tmp))
check("screenshot refused headless, TMPDIR unchanged", replies[4]["result"]["isError"] and os.listdir(tmp) == [],
      replies[4])
check("write root: the confined line", "read root none, write root " + os.path.realpath(root) in err, err)

# The loop: CRLF lines, a blank line, a last line without a line feed.
status, out, err = run([], '{"id":1,"method":"ping"}\r\n\n{"id":2,"method":"ping"}')
check("CRLF, blank and last lines", status == 0 and out ==
      '{"id":1,"jsonrpc":"2.0","result":{}}\n{"id":2,"jsonrpc":"2.0","result":{}}\n', out)
status, out, err = run([], b'{"id":1,"method":"ping"}\n\xff\n')
check("invalid UTF-8 ends with status 1", status == 1 and out == '{"id":1,"jsonrpc":"2.0","result":{}}\n'
      and err.endswith("omlayout-cli: stream did not contain valid UTF-8\n"), err)

# The framing's edge cases piped in, answered byte for byte.
edge = [
    ("", None), ("  \t ", None), ("\r", None),
    ("[]", '{"error":{"code":-32600,"message":"empty batch"},"id":null,"jsonrpc":"2.0"}'),
    ('[{"method":"notifications/initialized"},{"method":"ping"}]', None),
    ('[{"id":1,"method":"ping"},{"method":"x"},{"id":2,"method":"ping"}]',
     '[{"id":1,"jsonrpc":"2.0","result":{}},{"id":2,"jsonrpc":"2.0","result":{}}]'),
    ("[1]", '[{"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"}]'),
    ("42", '{"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"}'),
    ('{"id":1}', '{"error":{"code":-32600,"message":"missing `method`"},"id":1,"jsonrpc":"2.0"}'),
    ('{"id":{"x":1},"method":5}', '{"error":{"code":-32600,"message":"missing `method`"},"id":{"x":1},"jsonrpc":"2.0"}'),
    ('{"id":1,"result":{}}', None), ('{"id":1,"error":{}}', None), ('{"method":"ping"}', None),
    ('{"id":null,"method":"ping"}',
     '{"error":{"code":-32600,"message":"`id` must be a string or number"},"id":null,"jsonrpc":"2.0"}'),
    ('{"id":"a","method":"ping"}', '{"id":"a","jsonrpc":"2.0","result":{}}'),
    ('{"id":2.5,"method":"ping"}', '{"id":2.5,"jsonrpc":"2.0","result":{}}'),
    ('{"jsonrpc":"1.0","id":1,"method":"ping"}', '{"id":1,"jsonrpc":"2.0","result":{}}'),
    ('{"id":1,"method":"resources/templates/list"}', '{"id":1,"jsonrpc":"2.0","result":{"resourceTemplates":[]}}'),
    ('{"id":1,"method":"prompts/list"}',
     '{"error":{"code":-32601,"message":"method not found: prompts/list"},"id":1,"jsonrpc":"2.0"}'),
    ('{"id":1,"method":"tools/call","params":{"name":3}}',
     '{"error":{"code":-32602,"message":"missing tool `name`"},"id":1,"jsonrpc":"2.0"}'),
    ('{"id":1,"method":"resources/read","params":{"uri":"quirewright://document/"}}',
     '{"error":{"code":-32002,"message":"resource not found: quirewright://document/"},"id":1,"jsonrpc":"2.0"}'),
    ('{"id":1,"method":"tools/call","params":{"name":"inspect_document","arguments":5}}',
     '{"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"tool arguments must be a JSON object","type":"text"}],'
     '"isError":true}}'),
]
status, out, err = run([], "".join(line + "\n" for line, _ in edge))
expected = "".join(answer + "\n" for _, answer in edge if answer is not None)
check("edge-case lines byte for byte", status == 0 and out == expected, out)

# --sample opens the magazine before serving.
status, out, err = run(["--sample"], call_line(1, "render_page", {"page": 1, "scale": 0.1}))
reply = json.loads(out)
check("--sample: page 1 exists", not reply["result"]["isError"], out[:300])

shutil.rmtree(work, ignore_errors=True)
shutil.rmtree(tmp, ignore_errors=True)
sys.exit(1 if failures else 0)
