#!/usr/bin/env python3
"""Writes the Word and spreadsheet fixtures of the text import tests into
the folder given as the only argument: story.docx (python-docx: styles,
bold and italic runs, lists, a table), book.xlsx (openpyxl: texts, numbers,
a formula's value, booleans, a second sheet) and notes.rtf (an RTF file with
a footnote, for LibreOffice to turn into a Word file)."""
import sys
from pathlib import Path

import docx
import openpyxl

out = Path(sys.argv[1])

d = docx.Document()
d.add_heading("Fixture Title", level=1)
p = d.add_paragraph("Plain text with ")
p.add_run("bold").bold = True
p.add_run(" and ")
p.add_run("italic").italic = True
p.add_run(" words.")
d.add_paragraph("First bullet", style="List Bullet")
d.add_paragraph("Second bullet", style="List Bullet")
d.add_paragraph("One", style="List Number")
d.add_paragraph("Two", style="List Number")
table = d.add_table(rows=2, cols=2)
for r, row in enumerate([["a1", "b1"], ["a2", "b2"]]):
    for c, text in enumerate(row):
        table.cell(r, c).text = text
d.add_paragraph("Closing paragraph.")
d.save(out / "story.docx")

plain = docx.Document()
plain.add_heading("Agreement", level=1)
plain.add_paragraph("The first paragraph of plain text.")
plain.add_paragraph("A second one, with punctuation: commas; colons.")
plain.save(out / "plain.docx")

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Prices"
ws.append(["name", "price", "in stock"])
ws.append(["apple", 0.5, True])
ws.append(["pear", 2 / 3, False])
ws.append(["plum", 3, None])
other = wb.create_sheet("Stock")
other.append(["item", "count"])
other.append(["box", 12])
wb.save(out / "book.xlsx")

(out / "notes.rtf").write_text(
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n"
    "\\pard Body text{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} The note text.}"
    " goes on.\\par\n}\n")
