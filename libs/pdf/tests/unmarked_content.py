#!/usr/bin/python3
# What a tagged PDF paints outside any marked content (neither in the
# structure nor an artifact), as pdfminer's interpreter walks each page and
# the forms it draws: one line a painting, "page N: what", or nothing.
#   unmarked_content.py FILE.pdf
import sys

from pdfminer.pdfdevice import PDFDevice
from pdfminer.pdfinterp import PDFPageInterpreter, PDFResourceManager
from pdfminer.pdfpage import PDFPage


class MarkedDepth(PDFDevice):
    def __init__(self, rsrcmgr):
        super().__init__(rsrcmgr)
        self.depth = 0
        self.page = 0
        self.found = []

    def begin_tag(self, tag, props=None):
        self.depth += 1

    def end_tag(self):
        self.depth = max(self.depth - 1, 0)

    def note(self, what):
        if self.depth == 0:
            self.found.append(f"page {self.page}: {what}")

    def paint_path(self, graphicstate, stroke, fill, evenodd, path):
        if stroke or fill:
            self.note(("filled " if fill else "stroked ") + f"path of {len(path)} segments")

    def render_string(self, textstate, seq, ncs, graphicstate):
        self.note("text")

    def render_image(self, name, stream):
        self.note(f"image {name}")


def main(path):
    with open(path, "rb") as f:
        manager = PDFResourceManager()
        device = MarkedDepth(manager)
        interpreter = PDFPageInterpreter(manager, device)
        for number, page in enumerate(PDFPage.get_pages(f), start=1):
            device.page = number
            device.depth = 0
            interpreter.process_page(page)
    for line in device.found:
        print(line)


main(sys.argv[1])
