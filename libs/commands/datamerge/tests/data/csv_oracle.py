#!/usr/bin/env python3
"""Random RFC 4180 tables written by Python's csv module, with the rows its
reader gives back: case_N.csv and case_N.json in OUTDIR.

    csv_oracle.py OUTDIR SEED COUNT
"""
import csv
import io
import json
import random
import sys

ALPHABET = 'ab ,"\r\n\t;xyz\u00e9\u20ac\U0001F600'


def cell(rng):
    return ''.join(rng.choice(ALPHABET) for _ in range(rng.randint(0, 6)))


def main():
    out, seed, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(seed)
    for n in range(count):
        width = rng.randint(1, 5)
        rows = [['f%d' % i for i in range(width)]]
        rows += [[cell(rng) for _ in range(width)] for _ in range(rng.randint(0, 8))]
        buffer = io.StringIO(newline='')
        csv.writer(buffer, lineterminator='\r\n').writerows(rows)
        text = buffer.getvalue()
        back = list(csv.reader(io.StringIO(text, newline='')))
        with open('%s/case_%d.csv' % (out, n), 'w', encoding='utf-8', newline='') as f:
            f.write(text)
        with open('%s/case_%d.json' % (out, n), 'w', encoding='utf-8') as f:
            json.dump(back, f)


main()
