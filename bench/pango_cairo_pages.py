#!/usr/bin/python3
# The side-by-side row of the million-character export: pango and cairo
# (through their Python bindings) setting a text a paragraph at a time
# into the lines and face our export sets it in, one column a page, and
# writing the pages as PDF. Each paragraph's layout goes once its lines are
# on the page, as a program writing page by page would let it go.
#
#   pango_cairo_pages.py FONTS TEXT OUT.pdf FAMILY SIZE LEADING PAGE_W PAGE_H LEFT TOP WIDTH HEIGHT
#
# FONTS: a folder of fonts fontconfig finds besides the system's (our
# built-in faces). Sizes are in points. Prints the pages written.
import os
import sys
import tempfile

# Fontconfig reads its configuration when pango first asks for a font.
_config = tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False)
_config.write(
    '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>'
    '<include ignore_missing="yes">/etc/fonts/fonts.conf</include><dir>%s</dir></fontconfig>' % sys.argv[1]
)
_config.close()
os.environ["FONTCONFIG_FILE"] = _config.name

import gi  # noqa: E402

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
import cairo  # noqa: E402
from gi.repository import Pango, PangoCairo  # noqa: E402


def main(argv):
    text_path, out, family = argv[2], argv[3], argv[4]
    size, leading, page_w, page_h, left, top, width, height = (float(v) for v in argv[5:13])
    surface = cairo.PDFSurface(out, page_w, page_h)
    context = cairo.Context(surface)
    # Set by name: a family name parsed from a string loses a last word
    # that reads as a size ("Source Serif 4").
    font = Pango.FontDescription()
    font.set_family(family)
    # In the PDF's own units (points), not at the screen's 96 dpi.
    font.set_absolute_size(size * Pango.SCALE)
    y = 0.0
    pages = 1
    with open(text_path, encoding="utf-8") as f:
        for paragraph in f:
            layout = PangoCairo.create_layout(context)
            layout.set_font_description(font)
            layout.set_width(int(width * Pango.SCALE))
            layout.set_wrap(Pango.WrapMode.WORD)
            layout.set_text(paragraph.rstrip("\n"), -1)
            it = layout.get_iter()
            while True:
                if y + leading > height:
                    context.show_page()
                    pages += 1
                    y = 0.0
                line = it.get_line_readonly()
                _, logical = it.get_line_extents()
                # The line's baseline its ascent below where the line starts.
                context.move_to(left, top + y + (it.get_baseline() - logical.y) / Pango.SCALE)
                PangoCairo.show_layout_line(context, line)
                y += leading
                if not it.next_line():
                    break
    context.show_page()
    surface.finish()
    os.unlink(_config.name)
    print(pages)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
