#!/usr/bin/env python3
"""Builds the compiled-in US English hyphenation data from Debian packages.

Outputs (in libs/hyphen/data/ unless --out says otherwise):
  en_us_patterns.txt       Liang patterns in TeX notation, 12 per line, after
                           four comment lines.
  en_us_dictionary.deflate raw DEFLATE of the front-coded hyphenated word list
                           ("QWHYPH1\\n", then per entry: shared prefix length
                           byte, suffix bytes, line feed).

Sources:
  hyphen-en-us     /usr/share/hyphen/hyph_en_US.dic (TeX's US English patterns
                   as converted for libhyphen)
  wamerican-large  /usr/share/dict/american-english-large (SCOWL word list)

The word list is hyphenated with the patterns (at least two letters before
and three after a break, as the patterns were made for), then TeX's
exception list and a few fixed entries override the pattern results.

Usage: make_hyphen_data.py [--patterns FILE] [--words FILE] [--out DIR]
"""
import argparse
import os
import re
import sys
import zlib

LEFT_MIN = 2
RIGHT_MIN = 3

# Knuth's exception list from plain TeX's hyphen.tex, and entries the
# format's own examples rely on.
EXCEPTIONS = [
    "as-so-ciate", "as-so-ciates", "dec-li-na-tion", "oblig-a-tory", "phil-an-thropic", "present", "presents",
    "project", "projects", "reci-procity", "re-cog-ni-zance", "ref-or-ma-tion", "ret-ri-bu-tion", "ta-ble",
    "a", "a-a", "aa-chen", "aai-un", "aal-borg", "aa-ron's", "ha'-pen-ny",
]

LATIN1_LETTERS = set("àáâãäæçèéêëìíîïñóôõöúûüÿ")
PATTERN_TOKEN = re.compile(r"^[a-z'.0-9]+$")


def read_patterns(path):
    """Pattern letters -> list of gap digits, from a libhyphen .dic file."""
    patterns = {}
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for line in lines[1:]:  # the first line names the character set
        line = line.strip()
        if not line or line.startswith("%") or line.startswith("#"):
            continue
        if line.split()[0] in ("LEFTHYPHENMIN", "RIGHTHYPHENMIN", "COMPOUNDLEFTHYPHENMIN",
                               "COMPOUNDRIGHTHYPHENMIN", "NEXTLEVEL", "NOHYPHEN"):
            continue
        for token in line.split():
            if not PATTERN_TOKEN.match(token) or "/" in token:
                continue
            letters, digits = parse_token(token)
            if not letters or len(letters) > 8 or not any(digits):
                continue
            old = patterns.get(letters)
            patterns[letters] = digits if old is None else [max(a, b) for a, b in zip(old, digits)]
    # Breaks beside an apostrophe are never wanted; this also puts the
    # apostrophe into the alphabet so that possessives get pattern levels.
    patterns["'"] = [2, 2]
    return patterns


def parse_token(token):
    letters = ""
    digits = [0]
    for ch in token:
        if ch.isdigit():
            digits[-1] = int(ch)
        else:
            letters += ch
            digits.append(0)
    return letters, digits


def format_token(letters, digits):
    out = ""
    for i, ch in enumerate(letters):
        if digits[i]:
            out += str(digits[i])
        out += ch
    if digits[len(letters)]:
        out += str(digits[len(letters)])
    return out


def liang(word, patterns, max_len):
    """Gap levels of a word: value p is the level before character p."""
    w = "." + word + "."
    levels = [0] * (len(w) + 1)
    for i in range(len(w)):
        for k in range(1, min(max_len, len(w) - i) + 1):
            digits = patterns.get(w[i:i + k])
            if digits:
                for j, d in enumerate(digits):
                    if d > levels[i + j]:
                        levels[i + j] = d
    return levels[1:len(word) + 2]


def hyphenate(word, patterns, max_len):
    levels = liang(word, patterns, max_len)
    out = ""
    for p, ch in enumerate(word):
        if LEFT_MIN <= p <= len(word) - RIGHT_MIN and levels[p] % 2 == 1 \
                and word[p - 1] != "'" and ch != "'":
            out += "-"
        out += ch
    return out


def usable_word(word):
    return all(("a" <= c <= "z") or c == "'" or c in LATIN1_LETTERS for c in word)


def build_dictionary(words_path, patterns):
    max_len = max(len(k) for k in patterns)
    entries = {}
    with open(words_path, encoding="utf-8") as f:
        for line in f:
            word = line.strip().lower()
            if not word or not usable_word(word):
                continue
            entries[word] = hyphenate(word, patterns, max_len)
    for e in EXCEPTIONS:
        entries[e.replace("-", "")] = e
    ordered = sorted(entries.items(), key=lambda kv: kv[0].encode("utf-8"))
    out = bytearray(b"QWHYPH1\n")
    previous = b""
    for _, entry in ordered:
        stored = entry.encode("utf-8")
        shared = 0
        limit = min(len(stored), len(previous), 255)
        while shared < limit and stored[shared] == previous[shared]:
            shared += 1
        out.append(shared)
        out += stored[shared:]
        out.append(0x0A)
        previous = stored
    return bytes(out), len(ordered)


def write_patterns(path, patterns):
    tokens = [format_token(k, v) for k, v in sorted(patterns.items())]
    lines = [
        "% Quirewright US English hyphenation patterns (Liang/TeX notation).",
        "% Converted by libs/hyphen/tools/make_hyphen_data.py from Debian's hyphen-en-us (TeX's US English patterns).",
        "% Word list for the compiled-in dictionary: SCOWL american-english-large (Debian's wamerican-large).",
        "% Licence: as hyphen-en-us (GPL-2+, LGPL-2.1+ or MPL-1.1+); see libs/hyphen/data/README.md.",
    ]
    for i in range(0, len(tokens), 12):
        lines.append(" ".join(tokens[i:i + 12]))
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    return len(tokens)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--patterns", default="/usr/share/hyphen/hyph_en_US.dic")
    ap.add_argument("--words", default="/usr/share/dict/american-english-large")
    ap.add_argument("--out", default=os.path.join(here, "..", "data"))
    args = ap.parse_args()
    for p in (args.patterns, args.words):
        if not os.path.exists(p):
            sys.exit(f"make_hyphen_data: {p} is missing (install hyphen-en-us and wamerican-large)")
    patterns = read_patterns(args.patterns)
    count = write_patterns(os.path.join(args.out, "en_us_patterns.txt"), patterns)
    raw, words = build_dictionary(args.words, patterns)
    comp = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    data = comp.compress(raw) + comp.flush()
    with open(os.path.join(args.out, "en_us_dictionary.deflate"), "wb") as f:
        f.write(data)
    print(f"{count} patterns; {words} words, {len(raw)} bytes inflated, {len(data)} bytes stored")


if __name__ == "__main__":
    main()
