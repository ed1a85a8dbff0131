#!/usr/bin/env python3
"""Reads an exported IDML package with zipfile and ElementTree alone and
compares it with what document.inspect answered for the same document
(page count and sizes, story texts, the threading of text frames, style
names) and with the whole story texts of the saved document.

Usage: idml_reader_check.py PACKAGE.idml INSPECT.json DOCUMENT.quirewright
Prints one line per difference and exits 1 when there is any.
"""
import json
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

PKG = "{http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging}"
MARKERS = re.compile("[\ue000-\ue1ff]")
BUILT_IN = {
    "$ID/[No character style]": "[None]",
    "$ID/[No paragraph style]": "[No Paragraph Style]",
    "$ID/NormalParagraphStyle": "[Basic Paragraph]",
}


def model_name(idml_name):
    if idml_name in BUILT_IN:
        return BUILT_IN[idml_name]
    if len(idml_name) > 3 and idml_name.startswith("$ID/"):
        idml_name = idml_name[4:]
    return idml_name.replace(":", "/")


def main(package, inspect_file, native):
    problems = []
    inspect = json.load(open(inspect_file))
    idml = zipfile.ZipFile(package)
    names = idml.namelist()
    if names[0] != "mimetype" or idml.getinfo("mimetype").compress_type != zipfile.ZIP_STORED:
        problems.append("mimetype is not the first, stored entry")
    document = json.loads(zipfile.ZipFile(native).read("document.json"))

    designmap = ET.fromstring(idml.read("designmap.xml"))
    spread_parts = [e.get("src") for e in designmap if e.tag == PKG + "Spread"]
    parent_parts = [e.get("src") for e in designmap if e.tag == PKG + "MasterSpread"]
    story_parts = [e.get("src") for e in designmap if e.tag == PKG + "Story"]

    # Pages and sizes, spread by spread.
    idml_pages, frames = [], {}
    for src in spread_parts:
        spread = ET.fromstring(idml.read(src)).find("Spread")
        sizes = []
        for page in spread.findall("Page"):
            top, left, bottom, right = (float(v) for v in page.get("GeometricBounds").split())
            sizes.append((right - left, bottom - top))
        idml_pages.append(sizes)
        for frame in spread.iter("TextFrame"):
            frames[frame.get("Self")] = (frame.get("ParentStory"), frame.get("PreviousTextFrame"),
                                         frame.get("NextTextFrame"))
    for src in parent_parts:
        for frame in ET.fromstring(idml.read(src)).iter("TextFrame"):
            frames[frame.get("Self")] = (frame.get("ParentStory"), frame.get("PreviousTextFrame"),
                                         frame.get("NextTextFrame"))
    inspect_pages = [[(p["bounds"][2] - p["bounds"][0], p["bounds"][3] - p["bounds"][1]) for p in s["pages"]]
                     for s in inspect["spreads"]]
    if idml_pages != inspect_pages:
        problems.append(f"pages differ: {idml_pages} != {inspect_pages}")
    if sum(len(p) for p in idml_pages) != inspect["pageCount"]:
        problems.append(f"page count differs from {inspect['pageCount']}")

    # Story texts: the Content of each paragraph's own character ranges.
    idml_texts = {}
    for src in story_parts:
        story = ET.fromstring(idml.read(src)).find("Story")
        paragraphs = []
        for para in story.findall("ParagraphStyleRange"):
            paragraphs.append("".join("".join(c.itertext()) for r in para.findall("CharacterStyleRange")
                                      for c in r.findall("Content")))
        idml_texts[story.get("Self")] = "\n".join(paragraphs)
    model_texts = {f"u{int(k):x}": MARKERS.sub("", s.get("text", "")) for k, s in document["stories"].items()}
    if set(idml_texts) != set(model_texts):
        problems.append(f"stories differ: {sorted(idml_texts)} != {sorted(model_texts)}")
    for key in sorted(set(idml_texts) & set(model_texts)):
        if idml_texts[key] != model_texts[key]:
            problems.append(f"text of story {key} differs: {idml_texts[key][:60]!r} != {model_texts[key][:60]!r}")

    # The inspection's view of each story: its paragraphs, the start of its
    # text, and its frames in thread order.
    for story in inspect["stories"]:
        key = f"u{story['id']:x}"
        text = idml_texts.get(key)
        if text is None:
            problems.append(f"story {key} missing")
            continue
        if text.count("\n") + 1 != story["paragraphs"]:
            problems.append(f"story {key}: {text.count(chr(10)) + 1} paragraphs != {story['paragraphs']}")
        if not text.startswith(MARKERS.sub("", story["preview"])):
            problems.append(f"story {key} does not begin with {story['preview']!r}")
        chain = [f"u{f:x}" for f in story["frames"]]
        for i, frame in enumerate(chain):
            want = (key, chain[i - 1] if i > 0 else "n", chain[i + 1] if i + 1 < len(chain) else "n")
            if frames.get(frame) != want:
                problems.append(f"frame {frame}: {frames.get(frame)} != {want}")

    # Style names.
    styles = ET.fromstring(idml.read("Resources/Styles.xml"))
    for kind, tag in (("paragraphStyles", "ParagraphStyle"), ("characterStyles", "CharacterStyle")):
        idml_names = [model_name(e.get("Name")) for e in styles.iter(tag)]
        model_names = inspect[kind]
        if sorted(idml_names) != sorted(model_names):
            problems.append(f"{kind} styles differ: {sorted(idml_names)} != {sorted(model_names)}")

    counts = (sum(len(p) for p in idml_pages), len(idml_texts), len(frames))
    for p in problems:
        print(p)
    print(f"pages {counts[0]}, stories {counts[1]}, text frames {counts[2]}: "
          f"{'differences' if problems else 'all match'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3]))
