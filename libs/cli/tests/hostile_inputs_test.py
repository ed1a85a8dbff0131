#!/usr/bin/env python3
"""Small files that spell large documents, placed, opened and exported as a
user would: each is read within 64 times the bytes its reader reads (the
text of a text file, the XML of a Word document's parts, document.json of
a package) beyond what the program takes to start, or refused with the
reader's budget message and nothing changed. The files are made here.

   hostile_inputs_test.py PATH-TO-quirewright-cli"""
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

cli = os.path.abspath(sys.argv[1])
failures = 0
work = tempfile.mkdtemp()


def check(name, condition, detail=""):
    global failures
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else "  " + str(detail)))
    if not condition:
        failures += 1


def run(*args):
    p = subprocess.run([cli, "run", *args], cwd=work, capture_output=True, timeout=300)
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


def peak_of(*args):
    """Exit status and the peak resident bytes of one run, from its exit record."""
    pid = os.fork()
    if pid == 0:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        os.chdir(work)
        os.execv(cli, [cli, "run", *args])
    _, status, usage = os.wait4(pid, 0)
    return os.waitstatus_to_exitcode(status), usage.ru_maxrss * 1024


def write(name, data):
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())
    return path


# Under a sanitizer (its options come with the test) the program's memory
# holds the checker's own: its shadow, the red zones around every block and
# the freed blocks it keeps back. The figures are shown but not held to the
# bound there.
instrumented = bool(os.environ.get("ASAN_OPTIONS") or os.environ.get("TSAN_OPTIONS"))

start_status, startup = peak_of("--cmd", "file.new")
check("start-up run", start_status == 0)


def within(name, input_bytes, *args):
    # Worker threads' memory pools add a few megabytes when the machine is
    # busy, and never less: the least of up to three runs is the program's own.
    status, peak = peak_of(*args)
    for _ in range(2):
        if instrumented or status != 0 or peak - startup <= 64 * input_bytes:
            break
        status, again = peak_of(*args)
        peak = min(peak, again)
    beyond = peak - startup
    check(f"{name}: handled", status == 0, f"exit {status}")
    check(f"{name}: {beyond / 1e6:.1f} MB beyond start-up for {input_bytes / 1e6:.2f} MB of input"
          + (" (not checked under a sanitizer)" if instrumented else ""),
          instrumented or beyond <= 64 * input_bytes, f"{beyond / input_bytes:.0f} times the input")


# 400 KB of line feeds placed as text: a paragraph each.
write("feeds.txt", "\n" * 400_000)
within("line feeds placed", 400_000, "--cmd", "file.new", "--cmd", 'file.place={"path":"feeds.txt","link":false}')

# One paragraph of 4 MB of words placed and exported to PDF: only what its
# frame can set is shaped (the whole paragraph's shaping took 330 times the
# text).
words = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor " * 52_000)[:4_000_000]
write("paragraph.txt", words)
within("one long paragraph to PDF", len(words), "--cmd", "file.new", "--cmd",
       'file.place={"path":"paragraph.txt","link":false}', "--export", "paragraph.pdf")

# A Word document of 400,000 short paragraphs (40 KB zipped).
body = "<w:p><w:r><w:t>x</w:t></w:r></w:p>" * 400_000
document_xml = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>'
                + body + "</w:body></w:document>")


def docx(document):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/'
                   '2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>')
        z.writestr("word/document.xml", document)
    return buffer.getvalue()


write("paragraphs.docx", docx(document_xml))
within("Word paragraphs placed", len(document_xml), "--cmd", "file.new", "--cmd",
       'file.place={"path":"paragraphs.docx","link":false}')

# A table whose cell holds one word of 5 million characters (6 KB zipped):
# the cell's text is set only as far as a page holds (it was shaped and
# broken whole, 1.7 GB, for a row no page can take).
word = "x" * 5_000_000
cell_xml = document_xml.replace(body, '<w:tbl><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/></w:tblGrid>'
                                '<w:tr><w:tc><w:p><w:r><w:t>' + word + '</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r>'
                                '<w:t>b</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>')
write("cell.docx", docx(cell_xml))
within("a long word in a Word table cell placed", len(cell_xml), "--cmd", "file.new", "--cmd",
       'file.place={"path":"cell.docx","link":false}')

# The same file with a distinct indent on every paragraph: a format each,
# out of proportion to its text. Refused; the document stays as it was.
distinct = "".join(f'<w:p><w:pPr><w:ind w:left="{i}"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>' for i in range(20_000))
write("formats.docx", docx(document_xml.replace(body, distinct)))
status, out, err = run("--cmd", "file.new", "--cmd", 'file.place={"path":"formats.docx","link":false}')
check("Word formats: refused", status != 0 and "would take more than" in err and "it was not read" in err, err)

# A package of a million paragraphs (document.json of 60 MB, 200 KB zipped).
write("small.txt", "a\nb")
status, out, err = run("--cmd", "file.new", "--cmd", 'file.place={"path":"small.txt","link":false}', "--cmd",
                       'file.save={"path":"small.quirewright"}')
check("package: made", status == 0, err)
with zipfile.ZipFile(os.path.join(work, "small.quirewright")) as z:
    parts = {n: z.read(n) for n in z.namelist()}
document = json.loads(parts["document.json"])
story = next(iter(document["stories"].values()))
count = 1_000_000
story["text"] = "\n".join(["x"] * count)
story["paras"] = [{"style": "[Basic Paragraph]"}] * count
story["chars"] = [{"len": 2 * count - 1, "style": "[None]"}]
text = json.dumps(document, indent=2).encode()
with zipfile.ZipFile(os.path.join(work, "million.quirewright"), "w") as z:
    for name, data in parts.items():
        z.writestr(name, text if name == "document.json" else data,
                   zipfile.ZIP_STORED if name == "mimetype" else zipfile.ZIP_DEFLATED)
within("package of a million paragraphs opened", len(text), "--in", "million.quirewright")

# The same with a distinct format on every paragraph: refused with the
# budget's message.
count = 20_000
story["text"] = "\n".join(["x"] * count)
story["paras"] = [{"style": "[Basic Paragraph]", "para": {"leftIndent": i}} for i in range(count)]
story["chars"] = [{"len": 2 * count - 1, "style": "[None]"}]
with zipfile.ZipFile(os.path.join(work, "formats.quirewright"), "w") as z:
    for name, data in parts.items():
        z.writestr(name, json.dumps(document).encode() if name == "document.json" else data,
                   zipfile.ZIP_STORED if name == "mimetype" else zipfile.ZIP_DEFLATED)
status, out, err = run("--in", "formats.quirewright")
check("package formats: refused", status != 0 and "document.json would take more than" in err, err)

shutil.rmtree(work)
sys.exit(1 if failures else 0)
