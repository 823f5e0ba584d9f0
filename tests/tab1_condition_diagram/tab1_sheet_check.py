"""Reads saved condition diagrams with ezdxf and reports, as one JSON object keyed by path,
what a draftsman would refuse on each sheet:
- "outside": entities of the elevation not inside the border (the heavy frame);
- "over_tables": entities of the elevation that run into the tables, notes or title block
  (everything the sheet holds inside its border, as one box);
- "overlaps": pairs of texts of the elevation whose boxes overlap (its multiline texts, the
  balloons' texts as the leaders carry them, the dimensions' texts as their geometry blocks
  show them), with the centre of the first;
- "far_from_span": dimension texts nearer to another dimension's span than to their own (a
  span: the stretch of the dimension line between its extension lines), with both distances;
- "small_texts": texts of the elevation under 2.5 mm on the sheet (the drawing is saved in
  sheet millimetres), "small_sheet_texts" those of the sheet itself ("sheet_text_least" is
  the least height of the sheet's texts);
- "wrong_values": dimensions whose text is not the true length, the measured length times the
  factor of the title block's "1:<factor>";
- "audit": the audit's errors;
- "nozzle_overlaps": pairs of nozzles on one side of the column whose outlines (pipe stub and
  flange) come nearer than the clearance (10 mm at full size), with the gap at full size;
- "openings_across": openings (circles on the axis) nearer than the clearance to a tray (its
  deck, weirs, recessed pan or downcomer apron) or a tangent line, one entry for each part
  an opening meets, nearest first, with the gap at full size;
The sheet's own texts are those standing where a text of the sheet block (the template's
"c1", "c2" or "c3" with its notes, found by its border) stands once the block is laid on the
drawing's border; every other text belongs to the elevation.
Text boxes: the height of a line, and per character at least the advance of the program's
renderer font (in text heights: CJK and symbols 1.37, capitals 1.11, small letters 0.85,
digits 0.76, a blank 0.31, other signs 0.5); placed by the attachment point and rotated.
Dimensions are read as tests/cad/ezdxf_check.py reads them.
Nozzles and trays are found by what follows their outline in the drawing's order: a nozzle's
lines and arcs (on "设备轮廓线") end at its mark ("N1" … "N5", "T1", "T2", "L1"), which its
centre line (on "中心线", from 150 inside the wall to 300 outside) follows; a tray's lines, or
its inserted block ("奇数板", "偶数板"), end at its number. The tangent lines are where the
heads' straight flanges, from the ends of their half-ellipses, meet the shell.
Usage: tab1_sheet_check.py [-j workers] drawing.dxf…
       tab1_sheet_check.py --self-test drawing.dxf…  (per drawing, the planted faults missed)"""
import json
import math
import multiprocessing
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


LEAST_HEIGHT = 2.5  # sheet millimetres: the least legible height of digits and letters
BORDER_LAYER, BORDER_WEIGHT = "图框", 70


def describe(e):
    t = e.dxftype()
    if t in ("MTEXT", "TEXT"):
        return t + " " + e.plain_text()
    if t == "DIMENSION":
        return "DIMENSION " + (e.dxf.get("text", "") or "")
    return t


def is_border(e):
    return e.dxftype() == "LINE" and e.dxf.layer == BORDER_LAYER and e.dxf.get("lineweight", -1) == BORDER_WEIGHT


def text_points(entities):
    """(kind, x, y) of every text, the texts of inserted blocks included."""
    out = []
    for e in entities:
        t = e.dxftype()
        if t in ("TEXT", "MTEXT"):
            out.append((t, e.dxf.insert[0], e.dxf.insert[1]))
        elif t == "INSERT":
            out.extend(text_points(e.virtual_entities()))
    return out


def sheet_text_points(doc, border):
    """Where the sheet block puts its texts on this drawing: the block whose border has the
    size of the drawing's, moved onto it. None when no block matches."""
    w, h = border[2] - border[0], border[3] - border[1]
    for block in doc.blocks:
        if block.name.startswith("*"):
            continue
        own = union([extents(e) for e in block if is_border(e)])
        if not own:
            continue
        tol = 1e-6 * max(w, h)
        if abs(own[2] - own[0] - w) > tol or abs(own[3] - own[1] - h) > tol:
            continue
        dx, dy = border[0] - own[0], border[1] - own[1]
        return [(k, x + dx, y + dy) for k, x, y in text_points(block)]
    return None


class PointSet:
    """Points of one kind, found again within a tolerance."""

    def __init__(self, points, tol):
        self.tol, self.cells = tol, {}
        for k, x, y in points:
            self.cells.setdefault((k, round(x / tol), round(y / tol)), []).append((x, y))

    def has(self, kind, x, y):
        cx, cy = round(x / self.tol), round(y / self.tol)
        for i in (cx - 1, cx, cx + 1):
            for j in (cy - 1, cy, cy + 1):
                for px, py in self.cells.get((kind, i, j), ()):
                    if abs(px - x) <= self.tol and abs(py - y) <= self.tol:
                        return True
        return False


def span(e):
    """The dimension line between the points where the extension lines meet it."""
    p1, p2, on = e.dxf.defpoint2, e.dxf.defpoint3, e.dxf.defpoint
    if e.dxf.dimtype & 7 == 0:
        a = math.radians(e.dxf.get("angle", 0.0))
        u = (math.cos(a), math.sin(a))
    else:
        d = (p2[0] - p1[0], p2[1] - p1[1])
        n = math.hypot(d[0], d[1])
        u = (d[0] / n, d[1] / n) if n > 0 else (1.0, 0.0)

    def foot(p):
        s = (p[0] - on[0]) * u[0] + (p[1] - on[1]) * u[1]
        return (on[0] + s * u[0], on[1] + s * u[1])

    return foot(p1), foot(p2)


def to_segment(p, seg):
    (ax, ay), (bx, by) = seg
    dx, dy = bx - ax, by - ay
    n = dx * dx + dy * dy
    s = 0.0 if n == 0 else max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - ay) * dy) / n))
    return math.hypot(p[0] - ax - s * dx, p[1] - ay - s * dy)


def centre(box):
    return ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2)


def far_from_span(dims):
    """dims: (label, text box, span). The texts nearer to another span than to their own."""
    found = []
    boxes = [(min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])) for _, _, (a, b) in dims]
    for i, (label, box, own) in enumerate(dims):
        c = centre(box)
        d = to_segment(c, own)
        for j, (other, _, seg) in enumerate(dims):
            if j == i:
                continue
            bx = boxes[j]
            if max(bx[0] - c[0], 0.0, c[0] - bx[2]) > d or max(bx[1] - c[1], 0.0, c[1] - bx[3]) > d:
                continue
            e = to_segment(c, seg)
            if e <= d:
                found.append({"text": label, "at": [round(c[0], 3), round(c[1], 3)], "own": round(d, 3),
                              "nearer": other, "distance": round(e, 3)})
                break
    return found


CLEARANCE = 10.0  # full-size millimetres every part keeps from another (tab1_clearances.h)
OUTLINE = "设备轮廓线"
NOZZLE_MARKS = ("N1", "N2", "N3", "N4", "N5", "T1", "T2", "L1")


def seg_seg(a, b, c, d):
    def cross(o, p, q):
        return (p[0] - o[0]) * (q[1] - o[1]) - (p[1] - o[1]) * (q[0] - o[0])
    d1, d2, d3, d4 = cross(a, b, c), cross(a, b, d), cross(c, d, a), cross(c, d, b)
    if ((d1 < 0 < d2) or (d2 < 0 < d1)) and ((d3 < 0 < d4) or (d4 < 0 < d3)):
        return 0.0
    return min(to_segment(a, (c, d)), to_segment(b, (c, d)), to_segment(c, (a, b)), to_segment(d, (a, b)))


def arc_points(arc, steps=64):
    cx, cy, r, a0, sweep = arc
    return [(cx + r * math.cos(a0 + sweep * i / steps), cy + r * math.sin(a0 + sweep * i / steps))
            for i in range(steps + 1)]


def to_arc(p, arc):
    cx, cy, r, a0, sweep = arc
    d = math.hypot(p[0] - cx, p[1] - cy)
    if d > 0 and (math.atan2(p[1] - cy, p[0] - cx) - a0) % (2 * math.pi) <= sweep:
        return abs(d - r)
    ends = arc_points(arc, 1)
    return min(math.hypot(p[0] - e[0], p[1] - e[1]) for e in ends)


def shape_gap(x, y):
    """Gap between two pieces: ("L", a, b) lines or ("A", cx, cy, r, start, sweep) arcs."""
    if x[0] == "L" and y[0] == "L":
        return seg_seg(x[1], x[2], y[1], y[2])
    if x[0] == "A" and y[0] == "L":
        x, y = y, x
    if y[0] == "A":
        arc = y[1:]
        if x[0] == "L":
            pts = arc_points(arc, 256)
            g = min(to_segment(p, (x[1], x[2])) for p in pts)
            return min(g, to_arc(x[1], arc), to_arc(x[2], arc))
        return min(min(to_arc(p, arc) for p in arc_points(x[1:])), min(to_arc(p, x[1:]) for p in arc_points(arc)))
    return INF


INF = float("inf")


def piece(e):
    t = e.dxftype()
    if t == "LINE":
        return ("L", (e.dxf.start[0], e.dxf.start[1]), (e.dxf.end[0], e.dxf.end[1]))
    if t == "ARC":
        a0 = math.radians(e.dxf.start_angle)
        sweep = (math.radians(e.dxf.end_angle) - a0) % (2 * math.pi)
        return ("A", e.dxf.center[0], e.dxf.center[1], e.dxf.radius, a0, sweep)
    return None


def outline_runs(elevation, ends):
    """(text, run, index) for each MTEXT for which ends(text) holds: the run of outline lines,
    arcs and inserts right before it, in the drawing's order."""
    out = []
    run = []
    for i, e in enumerate(elevation):
        t = e.dxftype()
        if t in ("LINE", "ARC", "INSERT") and e.dxf.layer == OUTLINE or t == "INSERT":
            run.append(e)
            continue
        if t == "MTEXT" and ends(e.plain_text().strip()):
            out.append((e.plain_text().strip(), run, i))
        run = []
    return out


def nozzle_shapes(elevation):
    """{mark: (side, pieces)} of the side nozzles: the run before each mark, beyond the wall
    its centre line names."""
    found = {}
    for mark, run, i in outline_runs(elevation, lambda t: t in NOZZLE_MARKS):
        centre = next((e for e in elevation[i + 1:i + 2] if e.dxftype() == "LINE" and e.dxf.layer == "中心线"), None)
        if centre is None or abs(centre.dxf.start[1] - centre.dxf.end[1]) > 1e-9:
            continue  # N4 stands on the axis and has none
        x0, x1 = centre.dxf.start[0], centre.dxf.end[0]
        right = x1 > x0
        wall = x0 + (x1 - x0) / 3.0  # 150 of its 450 lie inside the wall
        pieces = []
        for e in run:
            p = piece(e)
            if p is None:
                continue
            xs = [p[1][0], p[2][0]] if p[0] == "L" else [x for x, _ in arc_points(p[1:], 8)]
            if (min(xs) >= wall - 1e-9) if right else (max(xs) <= wall + 1e-9):
                pieces.append(p)
        found[mark] = ("right" if right else "left", pieces)
    return found


def nozzle_overlaps(elevation, factor):
    """Pairs of nozzles on one side nearer than the clearance."""
    if not factor:
        return []
    limit = CLEARANCE / factor - 1e-6
    shapes = nozzle_shapes(elevation)
    marks = [m for m in NOZZLE_MARKS if m in shapes]
    out = []
    for i, a in enumerate(marks):
        for b in marks[i + 1:]:
            (sa, pa), (sb, pb) = shapes[a], shapes[b]
            if sa != sb or not pa or not pb:
                continue
            gap = min(shape_gap(x, y) for x in pa for y in pb)
            if gap < limit:
                out.append({"nozzles": [a, b], "gap": round(gap * factor, 3)})
    return out


def tray_lines(run):
    lines = []
    for e in run:
        for g in (e.virtual_entities() if e.dxftype() == "INSERT" else [e]):
            if g.dxftype() == "LINE":
                lines.append(((g.dxf.start[0], g.dxf.start[1]), (g.dxf.end[0], g.dxf.end[1])))
    return lines


def tangent_lines(elevation):
    """The horizontal outline lines across the axis where the heads' straight flanges end: at
    the lower end of the upright lines from the upper half-ellipses' ends, the upper end of
    those from the lower ones'."""
    ellipses = [e for e in elevation if e.dxftype() == "ELLIPSE" and e.dxf.layer == OUTLINE]
    lines = [e for e in elevation if e.dxftype() == "LINE" and e.dxf.layer == OUTLINE]
    if not ellipses:
        return []
    levels = set()
    for el in ellipses:
        c = el.dxf.center
        for end in (el.start_point, el.end_point):
            for l in lines:
                s, t = l.dxf.start, l.dxf.end
                if abs(s[0] - t[0]) > 1e-9 or abs(s[0] - end[0]) > 1e-6:
                    continue
                for p, q in ((s, t), (t, s)):
                    if abs(p[1] - end[1]) < 1e-6 and abs(q[1] - c[1]) > 1e-9:
                        levels.add(round(q[1], 6))
    out = []
    for l in lines:
        s, t = l.dxf.start, l.dxf.end
        if abs(s[1] - t[1]) < 1e-9 and round(s[1], 6) in levels and min(s[0], t[0]) < 0 < max(s[0], t[0]):
            out.append(((s[0], s[1]), (t[0], t[1])))
    return out


def openings_across(elevation, factor):
    """Openings nearer than the clearance to a tray or a tangent line."""
    if not factor:
        return []
    limit = CLEARANCE / factor - 1e-6
    trays = [(text, tray_lines(run)) for text, run, _ in outline_runs(elevation, lambda t: t.isdigit())]
    tangents = tangent_lines(elevation)
    out = []
    for i, e in enumerate(elevation):
        if e.dxftype() != "CIRCLE" or e.dxf.layer != OUTLINE:
            continue
        cx, cy, r = e.dxf.center[0], e.dxf.center[1], e.dxf.radius
        if abs(cx) > 1e-6:
            continue
        mark = next((m.plain_text().strip() for m in elevation[i + 1:] if m.dxftype() == "MTEXT"), "?")
        near = [("tangent", l) for l in tangents] + [(t, l) for t, ls in trays for l in ls
                                                        if min(l[0][1], l[1][1]) < cy + r + limit
                                                        and max(l[0][1], l[1][1]) > cy - r - limit]
        met = {}  # what the opening meets, and how near it comes
        for what, l in near:
            gap = to_segment((cx, cy), l) - r
            if gap < limit and gap < met.get(what, INF):
                met[what] = gap
        for what, gap in sorted(met.items(), key=lambda x: x[1]):
            out.append({"opening": mark, "meets": what, "gap": round(gap * factor, 3)})
    return out


def check(path):
    return check_doc(recover.readfile(path)[0])


def check_doc(doc):
    audit = doc.audit()
    msp = doc.modelspace()
    report = {"audit": [str(x.message) for x in audit.errors], "outside": [], "over_tables": [], "overlaps": [],
              "far_from_span": [], "small_texts": [], "small_sheet_texts": [], "wrong_values": [], "factor": 0, "dimensions": 0,
              "texts": 0, "sheet_texts": 0, "sheet_text_least": None}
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

    border_lines = [e for e in msp if is_border(e)]
    border = union([extents(e) for e in border_lines])
    if not border:
        report["audit"].append("no border")
        return report
    placed = sheet_text_points(doc, border)
    if placed is None:
        report["audit"].append("no sheet block matches the border")
        return report
    sheet_points = PointSet(placed, 1e-6 * max(border[2] - border[0], border[3] - border[1]))

    def of_sheet(e):
        t = e.dxftype()
        if t in ("TEXT", "MTEXT"):
            return sheet_points.has(t, e.dxf.insert[0], e.dxf.insert[1])
        return e.dxf.layer == BORDER_LAYER

    sheet, elevation = [], []
    for e in msp:
        if e in border_lines:
            continue
        (sheet if of_sheet(e) else elevation).append(e)
    table_boxes = []
    for e in sheet:
        t = e.dxftype()
        b = single_text_box(e) if t == "TEXT" else (mtext_box(e) if t == "MTEXT" else extents(e))
        if b and inside(b, border):
            table_boxes.append(b)
        if t in ("TEXT", "MTEXT"):
            height = e.dxf.height if t == "TEXT" else e.dxf.char_height
            report["sheet_texts"] += 1
            if report["sheet_text_least"] is None or height < report["sheet_text_least"]:
                report["sheet_text_least"] = height
            if height < LEAST_HEIGHT - 1e-6:
                report["small_sheet_texts"].append({"text": describe(e), "height": height})
    tables = union(table_boxes)

    # The balloons' texts, by the leader that carries each.
    balloon_texts = set()
    for e in msp:
        if e.dxftype() == "LEADER" and e.dxf.hasattr("annotation_handle"):
            balloon_texts.add(e.dxf.annotation_handle)

    texts = []  # (label, box, height)
    dims = []  # (label, text box, span)
    for e in elevation:
        t = e.dxftype()
        parts = []  # boxes and segments of the entity
        segments = []
        if t in ("MTEXT", "TEXT"):
            box = mtext_box(e) if t == "MTEXT" else single_text_box(e)
            label = ("BALLOON " + e.plain_text()) if e.dxf.handle in balloon_texts else describe(e)
            texts.append((label, box, e.dxf.char_height if t == "MTEXT" else e.dxf.height))
            parts.append(box)
        elif t == "MULTILEADER":
            ctx = e.context
            if ctx.mtext is not None:
                m = ctx.mtext
                lines = re.sub(r"\\P", "\n", m.default_content).split("\n")
                box = text_box(lines, (m.insert[0], m.insert[1]), ctx.char_height,
                               math.atan2(m.text_direction[1], m.text_direction[0]), m.alignment or 1)
                texts.append(("BALLOON " + m.default_content, box, ctx.char_height))
                parts.append(box)
            for leader in ctx.leaders:
                for line in leader.lines:
                    v = [(p[0], p[1]) for p in line.vertices]
                    segments.extend(zip(v, v[1:]))
        elif t == "DIMENSION":
            report["dimensions"] += 1
            block = doc.blocks.get(e.dxf.geometry)
            shown, shown_box = None, None
            for g in block:
                if g.dxftype() == "MTEXT":
                    box = mtext_box(g)
                    shown, shown_box = g.plain_text(), box
                    texts.append(("DIMENSION " + shown, box, g.dxf.char_height))
                    parts.append(box)
                elif g.dxftype() == "LINE":
                    segments.append(((g.dxf.start[0], g.dxf.start[1]), (g.dxf.end[0], g.dxf.end[1])))
                elif g.dxftype() == "SOLID":
                    parts.append(extents(g))
            if shown_box:
                dims.append(("DIMENSION " + shown, shown_box, span(e)))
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
                box and overlap(box, tables) for box in parts if box is not None and t not in ("LINE", "LEADER"))
            if hits:
                report["over_tables"].append(describe(e))
    report["texts"] = len(texts)
    for label, box, height in texts:
        if height < LEAST_HEIGHT - 1e-6:
            report["small_texts"].append({"text": label, "height": height})
    texts.sort(key=lambda x: x[1][0])
    for i, (la, a, _) in enumerate(texts):
        for lb, b, _ in texts[i + 1:]:
            if b[0] >= a[2]:
                break
            if overlap(a, b):
                c = centre(a)
                report["overlaps"].append([la, lb, [round(c[0], 3), round(c[1], 3)]])
    report["far_from_span"] = far_from_span(dims)
    report["nozzle_overlaps"] = nozzle_overlaps(elevation, factor)
    report["openings_across"] = openings_across(elevation, factor)
    return report


def self_test(path):
    """Plants each kind of fault into copies of a drawing and tells which the check misses,
    so that a sweep of clean drawings cannot pass because the check went blind."""
    missed = []

    def planted(what, change, found):
        doc = recover.readfile(path)[0]
        try:
            setup = change(doc)
            if not found(check_doc(doc), setup):
                missed.append(what)
        except Exception as e:  # a drawing without what the plant needs
            missed.append("%s: %s" % (what, e))

    def sheet_and_elevation(doc):
        msp = doc.modelspace()
        border = union([extents(e) for e in msp if is_border(e)])
        placed = PointSet(sheet_text_points(doc, border), 1e-6 * max(border[2] - border[0], border[3] - border[1]))
        leaders = {e.dxf.annotation_handle for e in msp if e.dxftype() == "LEADER" and e.dxf.hasattr("annotation_handle")}
        marks, balloons, sheet = [], [], []
        for e in msp:
            if e.dxftype() in ("TEXT", "MTEXT"):
                if placed.has(e.dxftype(), e.dxf.insert[0], e.dxf.insert[1]):
                    sheet.append(e)
                else:
                    (balloons if e.dxf.handle in leaders else marks).append(e)
        return border, sheet, marks, balloons

    def dims(doc):
        out = []
        for e in doc.modelspace():
            if e.dxftype() == "DIMENSION":
                texts = [g for g in doc.blocks.get(e.dxf.geometry) if g.dxftype() == "MTEXT"]
                if texts:
                    out.append((e, texts[0]))
        return out

    def move_to(m, point):
        c = centre(mtext_box(m))
        m.dxf.insert = (m.dxf.insert[0] + point[0] - c[0], m.dxf.insert[1] + point[1] - c[1], 0)

    def raise_marks(doc):
        _, sheet, marks, balloons = sheet_and_elevation(doc)
        for m in marks + balloons:
            m.dxf.char_height = max(m.dxf.char_height, LEAST_HEIGHT)
        return len(sheet)

    # The lead's marks of max(130/factor, 2.5) stay texts of the elevation and are not small.
    planted("texts raised to 2.5 mm read as the elevation's", raise_marks,
            lambda r, n: r["sheet_texts"] == n and not any(t["text"].startswith(("MTEXT", "BALLOON"))
                                                          for t in r["small_texts"]))

    def one_small(doc):
        raise_marks(doc)
        m = sheet_and_elevation(doc)[2][0]
        m.dxf.char_height = LEAST_HEIGHT - 0.01
        return "MTEXT " + m.plain_text()

    planted("a mark of 2.49 mm", one_small, lambda r, t: [x["text"] for x in r["small_texts"]
                                                           if x["text"].startswith("MTEXT")] == [t])

    def small_sheet_text(doc):
        sheet_and_elevation(doc)[1][0].dxf.height = 2.0
        return None

    planted("a sheet text of 2 mm", small_sheet_text, lambda r, _: any(t["height"] == 2.0 for t in r["small_sheet_texts"]))

    def mark_on_mark(doc):
        marks = sheet_and_elevation(doc)[2]
        move_to(marks[1], centre(mtext_box(marks[0])))
        return {"MTEXT " + marks[0].plain_text(), "MTEXT " + marks[1].plain_text()}

    planted("a mark on a mark", mark_on_mark, lambda r, pair: any(set(o[:2]) == pair for o in r["overlaps"]))

    def balloon_on_mark(doc):
        _, _, marks, balloons = sheet_and_elevation(doc)
        move_to(balloons[0], centre(mtext_box(marks[0])))
        return {"BALLOON " + balloons[0].plain_text(), "MTEXT " + marks[0].plain_text()}

    planted("a balloon's text on a mark", balloon_on_mark, lambda r, pair: any(set(o[:2]) == pair for o in r["overlaps"]))

    def dimension_on_mark(doc):
        marks = sheet_and_elevation(doc)[2]
        m = dims(doc)[0][1]
        move_to(m, centre(mtext_box(marks[0])))
        return {"DIMENSION " + m.plain_text(), "MTEXT " + marks[0].plain_text()}

    planted("a dimension text on a mark", dimension_on_mark, lambda r, pair: any(set(o[:2]) == pair for o in r["overlaps"]))

    def beside_another(doc):
        ds = dims(doc)
        (a, text), b = ds[0], None
        own = span(a)
        for e, _ in ds[1:]:
            s = span(e)
            mid = ((s[0][0] + s[1][0]) / 2, (s[0][1] + s[1][1]) / 2)
            if to_segment(mid, own) > 5:
                b = mid
                break
        move_to(text, b)
        return b

    planted("a dimension text on another's span", beside_another,
            lambda r, at: any(abs(f["at"][0] - at[0]) < 1e-3 and abs(f["at"][1] - at[1]) < 1e-3
                              for f in r["far_from_span"]))

    def mark_out(doc):
        border, _, marks, _ = sheet_and_elevation(doc)
        move_to(marks[0], (border[2] + 20, border[3] + 20))
        return "MTEXT " + marks[0].plain_text()

    planted("a mark outside the border", mark_out, lambda r, t: t in r["outside"])

    def mark_on_tables(doc):
        border, sheet, marks, _ = sheet_and_elevation(doc)
        move_to(marks[0], centre(single_text_box(next(e for e in sheet if e.dxftype() == "TEXT"))))
        return "MTEXT " + marks[0].plain_text()

    planted("a mark on the tables", mark_on_tables, lambda r, t: t in r["over_tables"])

    def wrong_value(doc):
        m = dims(doc)[0][1]
        m.text = "1" + m.text
        return None

    planted("a dimension showing a wrong value", wrong_value, lambda r, _: len(r["wrong_values"]) == 1)

    def factor_of(doc):
        for e in doc.modelspace():
            if e.dxftype() in ("TEXT", "MTEXT"):
                m = re.fullmatch(r"1:(\d+)", e.plain_text().strip())
                if m:
                    return int(m.group(1))
        raise ValueError("no factor")

    def nozzle_run(doc, mark):
        runs = outline_runs(list(doc.modelspace()), lambda t: t == mark)
        if not runs:
            raise ValueError("no nozzle " + mark)
        return runs[0][1]

    def move_run(run, dy):
        for e in run:
            if e.dxftype() == "LINE":
                e.dxf.start = (e.dxf.start[0], e.dxf.start[1] + dy, 0)
                e.dxf.end = (e.dxf.end[0], e.dxf.end[1] + dy, 0)
            elif e.dxftype() == "ARC":
                e.dxf.center = (e.dxf.center[0], e.dxf.center[1] + dy, 0)

    def t2_to_gap(fraction):
        """Moves T2 toward N3 until their outlines stand `fraction` of the clearance apart."""
        def change(doc):
            f = factor_of(doc)
            shapes = nozzle_shapes(list(doc.modelspace()))
            gap = min(shape_gap(x, y) for x in shapes["N3"][1] for y in shapes["T2"][1])
            move_run(nozzle_run(doc, "T2"), -(gap - fraction * CLEARANCE / f))
            return None
        return change

    def pair_found(r, _):
        return any(o["nozzles"] == ["N3", "T2"] for o in r["nozzle_overlaps"])

    planted("T2 on N3", t2_to_gap(-2.0), pair_found)
    planted("T2 nearer N3 than the clearance", t2_to_gap(0.5), pair_found)
    planted("T2 just beyond the clearance from N3 is clear", t2_to_gap(1.5), lambda r, _: not pair_found(r, _))

    def opening(doc, mark):
        ms = list(doc.modelspace())
        for i, e in enumerate(ms):
            if e.dxftype() == "CIRCLE" and abs(e.dxf.center[0]) < 1e-6:
                m = next((x.plain_text().strip() for x in ms[i + 1:] if x.dxftype() == "MTEXT"), None)
                if m == mark:
                    return e
        raise ValueError("no opening " + mark)

    def nearest_tray(doc, circle):
        c = (circle.dxf.center[0], circle.dxf.center[1])
        best = None
        for text, run, _ in outline_runs(list(doc.modelspace()), lambda t: t.isdigit()):
            for l in tray_lines(run):
                d = to_segment(c, l)
                if best is None or d < best[1]:
                    best = (text, d)
        return best

    def opening_to_gap(fraction):
        """Grows M2 until it stands `fraction` of the clearance from its nearest tray."""
        def change(doc):
            f = factor_of(doc)
            circle = opening(doc, "M2")
            tray, d = nearest_tray(doc, circle)
            circle.dxf.radius = d - fraction * CLEARANCE / f
            return tray
        return change

    def meets(r, tray):
        return any(o["opening"] == "M2" and o["meets"] == tray for o in r["openings_across"])

    planted("M2 across a tray", opening_to_gap(-1.0), meets)
    planted("M2 nearer a tray than the clearance", opening_to_gap(0.5), meets)
    planted("M2 just beyond the clearance from the trays is clear", opening_to_gap(1.5),
            lambda r, tray: not any(o["opening"] == "M2" for o in r["openings_across"]))

    def m1_across(doc):
        circle = opening(doc, "M1")
        top = max(l[0][1] for l in tangent_lines(list(doc.modelspace())))
        circle.dxf.center = (0.0, top - 0.5 * circle.dxf.radius, 0)
        return None

    planted("M1 across the top tangent line", m1_across,
            lambda r, _: any(o["opening"] == "M1" and o["meets"] == "tangent" for o in r["openings_across"]))
    return missed


def main(args):
    test = args[:1] == ["--self-test"]
    if test:
        args = args[1:]
    workers = min(8, os.cpu_count() or 1)
    if args[:1] == ["-j"]:
        workers, args = int(args[1]), args[2:]
    workers = max(1, min(workers, len(args)))
    run = self_test if test else check
    if workers > 1:
        with multiprocessing.Pool(workers) as pool:
            reports = pool.map(run, args, chunksize=1)
    else:
        reports = [run(p) for p in args]
    sys.stdout.write(json.dumps(dict(zip(args, reports)), ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1:])
