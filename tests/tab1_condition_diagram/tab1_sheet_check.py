"""Reads saved condition diagrams with ezdxf and reports, as one JSON object keyed by path,
what a draftsman would refuse on each sheet:
- "outside": entities of the elevation not inside the border (the heavy frame);
- "over_tables": entities of the elevation that run into the tables, notes or title block
  (everything the sheet holds inside its border, as one box);
- "overlaps": pairs of texts whose boxes overlap (multiline texts, the balloons' texts and the
  dimensions' texts as their geometry blocks show them);
- "wrong_values": dimensions whose text is not the true length, the measured length times the
  factor of the title block's "1:<factor>";
- "audit": the audit's errors.
Text boxes: the height of a line, and per character at least the advance of the program's
renderer font (in text heights: CJK and symbols 1.37, capitals 1.11, small letters 0.85,
digits 0.76, a blank 0.31, other signs 0.5); placed by the attachment point and rotated.
Dimensions are read as tests/cad/ezdxf_check.py reads them."""
import json
import math
import os
import re
import sys

from ezdxf import bbox, recover

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cad"))
from ezdxf_check import dimension  # noqa: E402

WIDE = ((0x1100, 0x115F), (0x2E80, 0xA4CF), (0xAC00, 0xD7A3), (0xF900, 0xFAFF), (0xFE30, 0xFE4F),
        (0xFF00, 0xFF60), (0xFFE0, 0xFFE6))


def advance(line, height):
    w = 0.0
    for c in line:
        u = ord(c)
        if u >= 0x7F or any(a <= u <= b for a, b in WIDE):
            w += 1.37
        elif c.isupper():
            w += 1.11
        elif c.islower():
            w += 0.85
        elif c.isdigit():
            w += 0.76
        elif c == " ":
            w += 0.31
        else:
            w += 0.5
    return w * height


def text_box(lines, at, height, rotation, attachment):
    w = max([advance(l, height) for l in lines] + [0.0])
    n = max(1, len(lines))
    h = height + (n - 1) * height * 5.0 / 3.0
    col, row = (attachment - 1) % 3, (attachment - 1) // 3
    x0 = -w * col / 2.0
    ytop = 0.0 if row == 0 else (h / 2 if row == 1 else h)
    cs, sn = math.cos(rotation), math.sin(rotation)
    xs, ys = [], []
    for x in (x0, x0 + w):
        for y in (ytop - h, ytop):
            xs.append(at[0] + x * cs - y * sn)
            ys.append(at[1] + x * sn + y * cs)
    return [min(xs), min(ys), max(xs), max(ys)]


def mtext_box(m):
    lines = m.plain_text().split("\n")
    rot = math.radians(m.dxf.get("rotation", 0.0))
    if m.dxf.hasattr("text_direction"):
        d = m.dxf.text_direction
        rot = math.atan2(d[1], d[0])
    return text_box(lines, (m.dxf.insert[0], m.dxf.insert[1]), m.dxf.char_height, rot,
                    m.dxf.get("attachment_point", 1))


def single_text_box(t):
    ha, va = t.dxf.get("halign", 0), t.dxf.get("valign", 0)
    col = 1 if ha in (1, 4) else (2 if ha == 2 else 0)
    row = 0 if va == 3 else (1 if va == 2 or ha == 4 else 2)
    at = t.dxf.align_point if (ha or va) else t.dxf.insert
    return text_box([t.plain_text()], (at[0], at[1]), t.dxf.height, math.radians(t.dxf.get("rotation", 0.0)),
                    row * 3 + col + 1)


def overlap(a, b, eps=1e-9):
    return a[0] < b[2] - eps and b[0] < a[2] - eps and a[1] < b[3] - eps and b[1] < a[3] - eps


def inside(a, room, eps=1e-9):
    return a[0] >= room[0] - eps and a[1] >= room[1] - eps and a[2] <= room[2] + eps and a[3] <= room[3] + eps


def union(boxes):
    boxes = [b for b in boxes if b]
    if not boxes:
        return None
    return [min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes)]


def extents(e):
    b = bbox.extents([e])
    if not b.has_data:
        return None
    return [b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y]


def segment_meets(a, b, box):
    t0, t1 = 0.0, 1.0
    dx, dy = b[0] - a[0], b[1] - a[1]
    for p, q in ((-dx, a[0] - box[0]), (dx, box[2] - a[0]), (-dy, a[1] - box[1]), (dy, box[3] - a[1])):
        if p == 0:
            if q <= 0:
                return False
            continue
        t = q / p
        if p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t0 >= t1:
            return False
    return True


def describe(e):
    t = e.dxftype()
    if t == "MTEXT":
        return "MTEXT " + e.plain_text()
    if t == "DIMENSION":
        return "DIMENSION " + (e.dxf.get("text", "") or "")
    return t


def check(path):
    doc, auditor = recover.readfile(path)
    audit = doc.audit()
    msp = doc.modelspace()
    report = {"audit": [str(x.message) for x in audit.errors], "outside": [], "over_tables": [], "overlaps": [],
              "wrong_values": [], "factor": 0, "dimensions": 0, "texts": 0}
    factor = 0
    for e in msp:
        if e.dxftype() in ("TEXT", "MTEXT"):
            m = re.fullmatch(r"1:(\d+)", e.plain_text().strip())
            if m:
                factor = int(m.group(1))
    report["factor"] = factor
    if not factor:
        report["audit"].append("no scale text 1:<factor>")
        return report
    mark_height = 130.0 / factor

    border_lines = [e for e in msp if e.dxftype() == "LINE" and e.dxf.layer == "图框" and e.dxf.get("lineweight", -1) == 70]
    border = union([extents(e) for e in border_lines])
    sheet, elevation = [], []
    for e in msp:
        t = e.dxftype()
        if e in border_lines:
            continue
        if e.dxf.layer == "图框" or t == "TEXT" or (t == "MTEXT" and abs(e.dxf.char_height - mark_height) > 1e-6):
            sheet.append(e)
        else:
            elevation.append(e)
    table_boxes = []
    for e in sheet:
        b = single_text_box(e) if e.dxftype() == "TEXT" else (mtext_box(e) if e.dxftype() == "MTEXT" else extents(e))
        if b and inside(b, border):
            table_boxes.append(b)
    tables = union(table_boxes)

    texts = []  # (label, box)
    for e in elevation:
        t = e.dxftype()
        parts = []  # boxes and segments of the entity
        segments = []
        if t == "MTEXT":
            box = mtext_box(e)
            texts.append((describe(e), box))
            parts.append(box)
        elif t == "DIMENSION":
            report["dimensions"] += 1
            block = doc.blocks.get(e.dxf.geometry)
            shown = None
            for g in block:
                if g.dxftype() == "MTEXT":
                    box = mtext_box(g)
                    shown = g.plain_text()
                    texts.append(("DIMENSION " + shown, box))
                    parts.append(box)
                elif g.dxftype() == "LINE":
                    segments.append(((g.dxf.start[0], g.dxf.start[1]), (g.dxf.end[0], g.dxf.end[1])))
                elif g.dxftype() == "SOLID":
                    parts.append(extents(g))
            # The true length: the measured length times the factor of the title block.
            read = dimension(e)
            true = "%.0f" % (read["measurement"] * factor)
            if not (shown == read["text"] == read["shown"] == true):
                report["wrong_values"].append({"true": true, "drawn": shown, "text": read["text"],
                                               "style": read["shown"]})
        elif t == "LINE":
            segments.append(((e.dxf.start[0], e.dxf.start[1]), (e.dxf.end[0], e.dxf.end[1])))
        elif t == "LEADER":
            v = [(p[0], p[1]) for p in e.vertices]
            segments.extend(zip(v, v[1:]))
        else:
            parts.append(extents(e))
        for a, b in segments:
            parts.append([min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])])
        for box in parts:
            if box and not inside(box, border):
                report["outside"].append(describe(e))
                break
        if tables:
            hits = any(segment_meets(a, b, tables) for a, b in segments) or any(
                box and overlap(box, tables) for box in parts if box is not None and (t != "LINE" and t != "LEADER"))
            if hits:
                report["over_tables"].append(describe(e))
    report["texts"] = len(texts)
    texts.sort(key=lambda x: x[1][0])
    for i, (la, a) in enumerate(texts):
        for lb, b in texts[i + 1:]:
            if b[0] >= a[2]:
                break
            if overlap(a, b):
                report["overlaps"].append([la, lb])
    return report


def main(paths):
    sys.stdout.write(json.dumps({p: check(p) for p in paths}, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1:])
