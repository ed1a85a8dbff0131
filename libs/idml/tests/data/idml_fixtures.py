#!/usr/bin/env python3
"""Writes the IDML package fixtures of the import tests into a folder.

Usage: idml_fixtures.py OUTDIR [NAME...]  (all fixtures without names)
"""
import base64
import os
import struct
import sys
import zipfile
import zlib

MIME = "application/vnd.adobe.indesign-idml-package"
PKG = 'xmlns:idPkg="http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging"'


def designmap(*listed, root="Document", extra=""):
    refs = "".join(f'<idPkg:{kind} src="{src}"/>' for kind, src in listed)
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<{root} {PKG} DOMVersion="8.0" Self="d" Name="min.indd">{extra}{refs}</{root}>')


PREFS = (f'<idPkg:Preferences {PKG}><DocumentPreference PageWidth="595" PageHeight="842" '
         f'FacingPages="false"/></idPkg:Preferences>')
SPREAD = (f'<idPkg:Spread {PKG}><Spread Self="u1"><Page Self="u2" GeometricBounds="0 0 842 595" '
          f'ItemTransform="1 0 0 1 0 -421"/></Spread></idPkg:Spread>')


def write(path, entries, mimetype=MIME):
    with zipfile.ZipFile(path, "w") as z:
        if mimetype is not None:
            z.writestr("mimetype", mimetype, compress_type=zipfile.ZIP_STORED)
        for name, data in entries:
            z.writestr(name, data, compress_type=zipfile.ZIP_DEFLATED)


def write_fixtures(fixtures, out, names):
    """Writes the packages of a {file name: maker} table into `out`: those
    named, or all of them when no name is given."""
    for name, make in fixtures.items():
        if not names or name in names:
            write(os.path.join(out, name), make())


def minimal(listed_spread="Spreads/Spread_u1.xml", stored_spread="Spreads/Spread_u1.xml"):
    return [("designmap.xml", designmap(("Preferences", "Resources/Preferences.xml"),
                                        ("Spread", listed_spread))),
            ("Resources/Preferences.xml", PREFS),
            (stored_spread, SPREAD)]


def declare_size(path, name, size):
    """Rewrites the uncompressed size of an entry in its local and central headers."""
    data = bytearray(open(path, "rb").read())
    raw = name.encode()
    # (signature, offset of the name length, of the name, of the size)
    for sig, len_at, name_at, size_at in ((b"PK\x03\x04", 26, 30, 22), (b"PK\x01\x02", 28, 46, 24)):
        at = data.find(sig)
        while at >= 0:
            n = struct.unpack_from("<H", data, at + len_at)[0]
            if data[at + name_at:at + name_at + n] == raw:
                struct.pack_into("<I", data, at + size_at, size)
                break
            at = data.find(sig, at + 4)
    open(path, "wb").write(bytes(data))


def tiny_png(width=4, height=4, rgb=(200, 40, 40)):
    """An RGB PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def frame_path(x0, y0, x1, y1):
    points = "".join(f'<PathPointType Anchor="{x} {y}" LeftDirection="{x} {y}" RightDirection="{x} {y}"/>'
                     for x, y in ((x0, y0), (x0, y1), (x1, y1), (x1, y0)))
    return (f'<Properties><PathGeometry><GeometryPathType PathOpen="false"><PathPointArray>{points}'
            f'</PathPointArray></GeometryPathType></PathGeometry></Properties>')


def threads():
    """Two pages on two spreads. The story flows from frame A on the second
    page to frame B on the first (a frame break between its paragraphs), so
    the first page shows the second paragraph. The first page also holds an
    embedded picture."""
    page = ('<Page Self="{self}" GeometricBounds="0 0 792 612" ItemTransform="1 0 0 1 0 -396">'
            '<MarginPreference ColumnCount="1" Top="36" Bottom="36" Left="36" Right="36"/></Page>')
    frame = ('<TextFrame Self="{self}" ParentStory="st" PreviousTextFrame="{prev}" NextTextFrame="{next}" '
             'ItemTransform="1 0 0 1 0 0">' + frame_path(72, -324, 540, -100) + '</TextFrame>')
    image = ('<Rectangle Self="pic" ItemTransform="1 0 0 1 0 0">' + frame_path(72, 0, 172, 100)
             + '<Image Self="img" ItemTransform="25 0 0 25 72 0"><Properties><Contents><![CDATA['
             + base64.b64encode(tiny_png()).decode() + ']]></Contents><GraphicBounds Left="0" Top="0" '
             'Right="4" Bottom="4"/></Properties></Image></Rectangle>')
    spread1 = (f'<idPkg:Spread {PKG}><Spread Self="s1">' + page.format(self="p1")
               + frame.format(self="B", prev="A", next="n") + image + '</Spread></idPkg:Spread>')
    spread2 = (f'<idPkg:Spread {PKG}><Spread Self="s2">' + page.format(self="p2")
               + frame.format(self="A", prev="n", next="B") + '</Spread></idPkg:Spread>')
    story = (f'<idPkg:Story {PKG}><Story Self="st"><ParagraphStyleRange>'
             '<CharacterStyleRange PointSize="24" ParagraphBreakType="NextFrame"><Content>Alpha first</Content>'
             '<Br/></CharacterStyleRange><CharacterStyleRange PointSize="24"><Content>Omega second</Content>'
             '</CharacterStyleRange></ParagraphStyleRange></Story></idPkg:Story>')
    prefs = (f'<idPkg:Preferences {PKG}><DocumentPreference PageWidth="612" PageHeight="792" '
             f'FacingPages="false"/></idPkg:Preferences>')
    return [("designmap.xml", designmap(("Preferences", "Resources/Preferences.xml"),
                                        ("Spread", "Spreads/Spread_s1.xml"), ("Spread", "Spreads/Spread_s2.xml"),
                                        ("Story", "Stories/Story_st.xml"))),
            ("Resources/Preferences.xml", prefs),
            ("Spreads/Spread_s1.xml", spread1),
            ("Spreads/Spread_s2.xml", spread2),
            ("Stories/Story_st.xml", story)]


# A rectangle inside `levels` groups, each moved 1 pt right of the one
# around it.
def deep_groups(levels):
    box = ('<Rectangle Self="r" ItemTransform="1 0 0 1 0 0"><Properties><PathGeometry><GeometryPathType '
           'PathOpen="false"><PathPointArray><PathPointType Anchor="0 0"/><PathPointType Anchor="0 10"/>'
           '<PathPointType Anchor="20 10"/><PathPointType Anchor="20 0"/></PathPointArray></GeometryPathType>'
           '</PathGeometry></Properties></Rectangle>')
    groups = "".join(f'<Group Self="g{k}" ItemTransform="1 0 0 1 1 0">' for k in range(levels))
    spread = SPREAD.replace("</Spread>", groups + box + "</Group>" * levels + "</Spread>")
    entries = minimal()
    entries[2] = ("Spreads/Spread_u1.xml", spread)
    return entries


def build(out, names):
    def want(n):
        return not names or n in names

    def p(n):
        return os.path.join(out, n)

    if want("min.idml"):
        write(p("min.idml"), minimal())
    if want("notzip.idml"):
        open(p("notzip.idml"), "wb").write(b"this is not a zip archive at all")
    if want("many.idml"):
        with zipfile.ZipFile(p("many.idml"), "w") as z:
            for i in range(100001):
                z.writestr(f"{i}", b"", compress_type=zipfile.ZIP_STORED)
    if want("badmime.idml"):
        write(p("badmime.idml"), minimal(), mimetype="application/zip")
    if want("mimenl.idml"):
        write(p("mimenl.idml"), minimal(), mimetype=MIME + "\n")
    if want("nomime.idml"):
        write(p("nomime.idml"), minimal(), mimetype=None)
    if want("nodesign.idml"):
        write(p("nodesign.idml"), [("Resources/Preferences.xml", PREFS)])
    if want("foo.idml"):
        write(p("foo.idml"), [("designmap.xml", designmap(root="Foo"))])
    if want("prefixed.idml"):
        entries = minimal()
        entries[0] = ("designmap.xml", designmap(("Preferences", "Resources/Preferences.xml"),
                                                 ("Spread", "Spreads/Spread_u1.xml"), root="x:Document")
                      .replace(PKG, PKG + ' xmlns:x="urn:x"'))
        write(p("prefixed.idml"), entries)
    if want("malformed.idml"):
        entries = minimal()
        entries[2] = ("Spreads/Spread_u1.xml", "<idPkg:Spread><Spread></idPkg:Spread>")
        write(p("malformed.idml"), entries)
    if want("baddesign.idml"):
        write(p("baddesign.idml"), [("designmap.xml", "<Document><a></Document>")])
    if want("huge.idml"):
        # A listed part whose headers declare one byte more than the limit.
        with zipfile.ZipFile(p("huge.idml"), "w") as z:
            z.writestr("mimetype", MIME, compress_type=zipfile.ZIP_STORED)
            z.writestr("designmap.xml", designmap(("Spread", "Spreads/Big.xml")))
            z.writestr("Spreads/Big.xml", SPREAD, compress_type=zipfile.ZIP_STORED)
        declare_size(p("huge.idml"), "Spreads/Big.xml", 536870913)
    if want("missing.idml"):
        entries = minimal()
        entries[0] = ("designmap.xml", designmap(("Preferences", "Resources/Preferences.xml"),
                                                 ("Story", "Stories/Story_u9.xml"),
                                                 ("Spread", "Spreads/Spread_u1.xml")))
        write(p("missing.idml"), entries)
    if want("nospreads.idml"):
        write(p("nospreads.idml"),
              [("designmap.xml", designmap(("Story", "Stories/Story_u9.xml"), ("Story", "Stories/Story_u8.xml"))),
               ("Resources/Preferences.xml", PREFS)])
    if want("escaped.idml"):
        # Listed with a backslash, an escaped space and a leading "./".
        write(p("escaped.idml"), minimal(listed_spread=".\\Spreads/Spread%20u1.xml",
                                          stored_spread="Spreads/Spread u1.xml"))
    if want("dupes.idml"):
        entries = minimal()
        entries.append(("./Spreads/Spread_u1.xml", SPREAD.replace('GeometricBounds="0 0 842 595"',
                                                                   'GeometricBounds="0 0 100 100"')))
        entries[0] = ("designmap.xml", designmap(("Preferences", "Resources/Preferences.xml"),
                                                 ("Spread", "/Spreads/Spread_u1.xml")))
        write(p("dupes.idml"), entries)
    if want("threads.idml"):
        write(p("threads.idml"), threads())
    if want("deep-groups.idml"):
        write(p("deep-groups.idml"), deep_groups(200))


if __name__ == "__main__":
    build(sys.argv[1], set(sys.argv[2:]))
