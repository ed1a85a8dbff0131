#!/usr/bin/env python3
"""Reference areas of the pathfinder operations, computed with shapely.

Each input line is `op shape shape …` (back to front), a shape being
`rect:x0,y0,x1,y1` or `oval:x0,y0,x1,y1`; each output line is the area
of the result (0 when nothing is left).
"""
import sys

from shapely import affinity
from shapely.geometry import Point, box
from shapely.ops import unary_union


def shape(text):
    kind, coords = text.split(":")
    x0, y0, x1, y1 = (float(v) for v in coords.split(","))
    if kind == "rect":
        return box(x0, y0, x1, y1)
    circle = Point(0, 0).buffer(1.0, resolution=512)
    return affinity.translate(affinity.scale(circle, (x1 - x0) / 2, (y1 - y0) / 2, origin=(0, 0)),
                              (x0 + x1) / 2, (y0 + y1) / 2)


def combine(op, shapes):
    if op == "add":
        return unary_union(shapes)
    if op == "subtract":
        return shapes[0].difference(unary_union(shapes[1:]))
    if op == "intersect":
        result = shapes[0]
        for s in shapes[1:]:
            result = result.intersection(s)
        return result
    if op == "exclude":
        result = shapes[0]
        for s in shapes[1:]:
            result = result.symmetric_difference(s)
        return result
    if op == "minusBack":
        return shapes[-1].difference(unary_union(shapes[:-1]))
    raise SystemExit(f"unknown op {op}")


for line in sys.stdin:
    words = line.split()
    if words:
        print(f"{combine(words[0], [shape(w) for w in words[1:]]).area:.6f}")
