"""Reads saved condition diagrams with ezdxf and reports, as one JSON object keyed by path,
what a draftsman would refuse on each sheet:
- "outside": entities of the elevation not inside the border (the heavy frame) by the
  clearance the layout keeps (1 mm);
- "over_tables": entities of the elevation that run into the tables, notes or title block
  (everything the sheet holds inside its border, as one box) or come nearer than that
  clearance;
- "overlaps": pairs of texts of the elevation whose boxes overlap (its multiline texts, the
  balloons' texts as the leaders carry them, the dimensions' texts as their geometry blocks
  show them), with the centre of the first;
- "far_from_span": dimension texts nearer to another dimension's span than to their own (a
  span: the stretch of the dimension line between its extension lines), with both distances;
- "past_span": dimension texts standing more than 1.5 text heights past their span's end
  ("past", in text heights: beyond the arrow, a value stands just beside it) unless a short
  leader of their own dimension (a line of its block from the span, at most four text heights
  long) joins them;
- "small_texts": texts of the elevation under 2.5 mm on the sheet (the drawing is saved in
  sheet millimetres), "small_sheet_texts" those of the sheet itself ("sheet_text_least" is
  the least height of the sheet's texts);
- "wrong_values": dimensions whose text is not the true length, the measured length times the
  factor of the title block's "1:<factor>";
- "audit": the audit's errors;
- "crossed": texts of the elevation a line passes through (a line, arc, circle, polyline,
  ellipse, spline, leader or multileader of the drawing, a line of a dimension's geometry
  block, an entity of an inserted block), except the lines of the text's own dimension and
  its own leader; judged on the text's box shrunk by 12 % of its height on each side, so
  that a line grazing its edge passes; arcs and circles by their curve, not their box;
- "nozzle_marks": a nozzle mark nearer another nozzle's outline (stub and flange, found in
  the drawing) than its own or more than four text heights from it, and the marks of the right
  wall out of their nozzles' order;
- "opening_marks": an opening mark M<k> (the k-th opening from the top: circles on the axis)
  nearer another opening than its own or more than four text heights from it, unless a
  LEADER whose annotation is the mark, or one of no text of its own ending beside the mark,
  has its arrow on the opening;
- "tray_numbers": a tray number outside the shell's inner walls or outside its tray space
  (between its tray and the tray above; tray 1 below the top tangent line), unless a leader
  of no text of its own runs from that tray or space inside the shell to beside it;
- "balloon_leaders": two balloon leaders that meet (a stacked balloon's start on its first
  balloon's landing excepted), a stack not started from its first balloon's leader, its
  second balloon the wrong way, more than four text heights from the landing, or with
  another balloon's text between the two, and a leader a sixth of the border's width long or
  longer;
- "far_rows": texts of chains (dimensions sharing a dimension line) more than three rows (a
  text height and the style's gap each, counted from the extension lines' ends where those
  reach past the line) from their line, unless a line of their own dimension's block joins
  them to their span.
- "near": the pairs of texts nearer than the layout's clearance of 1 mm, with the part of
  the column each belongs to as the refusals name them (接管N2, 件号7, 第12块塔板, M5 for an
  opening's mark and diameter, 塔板间距尺寸, 塔体尺寸, 塔径尺寸, 总高尺寸, 吊柱).
Not a finding: "tables", the box of the tables as drawn; "texts_found", the labels of every
text a finding names (the texts a warning of texts placed by hand must name), and
"faults_without_text", the kinds of the findings that name none.
The column is found from the geometry: the inner wall from the side nozzles' centre lines
(150 into the column, 300 out: top down on the right T2, N3, N2, L1, T1, N1, on the left N5),
N4 by its flange across the axis above the top head, the tangent lines as the two highest
outline lines across the inner diameter, a tray by its deck (or recess) line from an inner
wall inwards, lines of inserted tray blocks included.
- "nozzle_overlaps": pairs of nozzles on one side of the column whose outlines (pipe stub and
  flange) come nearer than the clearance (10 mm at full size), with the gap at full size;
- "openings_across": openings (circles on the axis) nearer than the clearance to a tray (its
  deck, weirs, recessed pan or downcomer apron) or a tangent line, one entry for each part
  an opening meets, nearest first, with the gap at full size;
- "opening_sizes": an opening's diameter (the dimension across its circle) whose value stands
  more than four text heights from the circle, or whose lines (the dimension line, run on to a
  value outside, and the extension lines) meet anything but the opening and the centre lines:
  a nozzle, the shell wall, a tray, the davit, another dimension;
- "dimension_zone": nozzle marks and balloon numbers standing inside the dimension zone, the
  box the chain of tray spacings (from its extension lines' start at the shell) and the
  overall height's dimension line span ("zone");
- "leaders": leaders that read badly: two that meet (a balloon's, a mark's, a dimension's
  leader: the lines of its block off its dimension and extension lines), two balloons' pairs
  excepted ("balloon_leaders" reads those); one whose last segment, its landing, is reached
  from beyond it (the leader runs past its text and turns back); one whose landing ends past
  its text's middle;
- "table_values": the values the job writes into the sheet's tables (texts where the
  template's placeholders stood) that do not stand inside their cell (the nearest table line
  on each side of their middle), each as wide as the renderer's font (fonts/ of the run
  folder) advances it, or are under 2.5 mm;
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
The balloons' stacks (which balloon a stacked one rises from, and the way it goes) come from
the program's balloon table (tab1_balloons.h), which the tests write out as JSON: a list of
{"number", "points_at", "where", "rises_from", "way", "with_davit"}.
Usage: tab1_sheet_check.py --balloons table.json [-j workers] drawing.dxf…
       tab1_sheet_check.py --balloons table.json --self-test drawing.dxf…  (per drawing, the
       planted faults missed, and the plants that must pass but were found)"""
import json
import math
import os
import re
import sys

from ezdxf import bbox, recover
from ezdxf import path as ezpath

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cad"))
from ezdxf_check import dimension  # noqa: E402
from sheet_boxes import (  # noqa: E402
    advance, centre, inside, mtext_box, overlap, renderer_font, rounded, run_reader, sheet_factor,
    segment_meets, single_text_box, span, text_box, to_segment, union)


def extents(e):
    b = bbox.extents([e])
    if not b.has_data:
        return None
    return [b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y]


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
    """(kind, x, y, content) of every text, the texts of inserted blocks included."""
    out = []
    for e in entities:
        t = e.dxftype()
        if t in ("TEXT", "MTEXT"):
            out.append((t, e.dxf.insert[0], e.dxf.insert[1], e.plain_text()))
        elif t == "INSERT":
            out.extend(text_points(e.virtual_entities()))
    return out


def sheet_text_points(doc, border):
    """Where the sheet block puts its texts on this drawing, with what the block writes there:
    the block whose border has the size of the drawing's, moved onto it. None when no block
    matches."""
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
        return [(k, x + dx, y + dy, c) for k, x, y, c in text_points(block)]
    return None


class PointSet:
    """Points of one kind, each with what stands there, found again within a tolerance."""

    def __init__(self, points, tol):
        self.tol, self.cells = tol, {}
        for k, x, y, *what in points:
            self.cells.setdefault((k, round(x / tol), round(y / tol)), []).append((x, y, what[:1]))

    def get(self, kind, x, y):
        """[what stands there] when a point of the kind is there, else None."""
        cx, cy = round(x / self.tol), round(y / self.tol)
        for i in (cx - 1, cx, cx + 1):
            for j in (cy - 1, cy, cy + 1):
                for px, py, what in self.cells.get((kind, i, j), ()):
                    if abs(px - x) <= self.tol and abs(py - y) <= self.tol:
                        return what
        return None

    def has(self, kind, x, y):
        return self.get(kind, x, y) is not None


def drawn_line(own, block):
    """The dimension line as its block draws it: the longest line of the block on the line of
    the span (drawn on under a text that stands beyond an extension line), else the span."""
    (ax, ay), (bx, by) = own
    n = math.hypot(bx - ax, by - ay)
    best, longest = own, n
    if n == 0:
        return own
    for g in block:
        if g.dxftype() != "LINE":
            continue
        p, q = (g.dxf.start[0], g.dxf.start[1]), (g.dxf.end[0], g.dxf.end[1])
        off = [abs((x - ax) * (by - ay) - (y - ay) * (bx - ax)) / n for x, y in (p, q)]
        length = math.hypot(q[0] - p[0], q[1] - p[1])
        if max(off) <= 1e-6 * max(1.0, n) and length > longest:
            best, longest = (p, q), length
    return best


def far_from_span(dims):
    """dims: (label, text box, span, drawn line). The texts nearer to another span than to
    their own dimension line as drawn."""
    found = []
    boxes = [(min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])) for _, _, (a, b), _ in dims]
    for i, (label, box, _, own) in enumerate(dims):
        c = centre(box)
        d = to_segment(c, own)
        for j, (other, _, seg, _) in enumerate(dims):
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


OUTLINE_LAYER, CENTRE_LAYER = "设备轮廓线", "中心线"
SHRINK = 0.12  # of a text's height, off each side of its box: a line that grazes it passes
CLEARANCE = 1.0  # sheet millimetres the layout keeps between texts
MARK_REACH = 4  # text heights an opening mark may stand from its opening without a leader
NUMBER_LEAD_REACH = 1  # text heights a tray number on a leader may stand from its end
ROWS = 3  # rows of text beside a chain's dimension line, on either side
RIGHT_NOZZLES = ("T2", "N3", "N2", "L1", "T1", "N1")  # top down on the right wall
NOZZLE_MARKS = ("N1", "N2", "N3", "N4", "N5", "T1", "T2", "L1")  # in the order nozzle pairs are reported
BALLOONS = "TAB1_SHEET_CHECK_BALLOONS"  # the table's path, for the workers too
_stacks = None


def stacks():
    """Each stacked balloon with the balloon it starts from, and the way it goes (+1 up, -1
    down), as numbers' texts: ("6", "7", 1), …"""
    global _stacks
    if _stacks is None:
        path = os.environ.get(BALLOONS)
        if not path:
            sys.exit("tab1_sheet_check.py: no balloon table (--balloons table.json)")
        with open(path, encoding="utf-8") as f:
            _stacks = tuple((str(b["rises_from"]), str(b["number"]), b["way"])
                            for b in json.load(f) if b.get("rises_from"))
    return _stacks
TOL = 1e-4  # sheet millimetres: points the drawing puts together
LEADER_SHARE = 1 / 6  # of the border's width: a balloon's leader is shorter
# The findings a draftsman would refuse a drawing for, as the report keys them.
FINDINGS = ("audit", "outside", "over_tables", "overlaps", "far_from_span", "past_span", "small_texts", "small_sheet_texts",
            "wrong_values", "crossed", "nozzle_marks", "opening_marks", "tray_numbers", "balloon_leaders", "far_rows",
            "near", "nozzle_overlaps", "openings_across", "opening_sizes", "dimension_zone", "leaders",
            "table_values")


class Text:
    """A text of the elevation: label, box, height, kind (dimension, balloon, tray, opening,
    nozzle, text), content, the handles of its own lines (its dimension, its leader) and
    the part of the column it belongs to."""
    __slots__ = ("label", "box", "height", "kind", "content", "owners", "handle", "part", "dim")

    def __init__(self, label, box, height, kind, content, owners=(), handle=None, dim=None):
        self.label, self.box, self.height, self.kind, self.content = label, box, height, kind, content
        self.owners, self.handle, self.part, self.dim = frozenset(owners), handle, "", dim


def shrunk(box, d):
    b = [box[0] + d, box[1] + d, box[2] - d, box[3] - d]
    return b if b[0] < b[2] and b[1] < b[3] else None


def point_box_distance(p, box):
    dx = max(box[0] - p[0], 0.0, p[0] - box[2])
    dy = max(box[1] - p[1], 0.0, p[1] - box[3])
    return math.hypot(dx, dy)


def segment_box_distance(a, b, box):
    if segment_meets(a, b, box) or point_box_distance(a, box) == 0 or point_box_distance(b, box) == 0:
        return 0.0
    corners = ((box[0], box[1]), (box[2], box[1]), (box[0], box[3]), (box[2], box[3]))
    return min([point_box_distance(a, box), point_box_distance(b, box)] + [to_segment(c, (a, b)) for c in corners])


def box_gap(a, b):
    """Chebyshev gap of two boxes: 0 when they meet."""
    return max(a[0] - b[2], b[0] - a[2], a[1] - b[3], b[1] - a[3], 0.0)


def in_sweep(angle, start, end):
    """Whether an angle (degrees) lies on the counter-clockwise sweep from start to end."""
    sweep = (end - start) % 360.0 or 360.0
    return (angle - start) % 360.0 <= sweep


def circle_meets(c, r, box, arc=None):
    """Whether a circle (or its arc from arc[0] to arc[1] degrees) passes through the box."""
    x0, y0, x1, y1 = box
    points = []
    for x in (x0, x1):
        d = x - c[0]
        if abs(d) < r:
            h = math.sqrt(r * r - d * d)
            points.extend((x, y) for y in (c[1] - h, c[1] + h) if y0 < y < y1)
    for y in (y0, y1):
        d = y - c[1]
        if abs(d) < r:
            h = math.sqrt(r * r - d * d)
            points.extend((x, y) for x in (c[0] - h, c[0] + h) if x0 < x < x1)
    if arc is None:
        return bool(points) or (x0 < c[0] - r and c[0] + r < x1 and y0 < c[1] - r and c[1] + r < y1)
    for a in arc:
        p = (c[0] + r * math.cos(math.radians(a)), c[1] + r * math.sin(math.radians(a)))
        if x0 < p[0] < x1 and y0 < p[1] < y1:
            return True
    return any(in_sweep(math.degrees(math.atan2(y - c[1], x - c[0])), arc[0], arc[1]) for x, y in points)


class Grid:
    """Boxes by the cells they cover, found again by a box."""

    def __init__(self, boxes, cell):
        self.cell, self.cells, self.count = cell, {}, len(boxes)
        for i, b in enumerate(boxes):
            if b is None:
                continue
            for cx in range(math.floor(b[0] / cell), math.floor(b[2] / cell) + 1):
                for cy in range(math.floor(b[1] / cell), math.floor(b[3] / cell) + 1):
                    self.cells.setdefault((cx, cy), []).append(i)

    def near(self, box):
        c = self.cell
        x0, x1 = math.floor(box[0] / c), math.floor(box[2] / c)
        y0, y1 = math.floor(box[1] / c), math.floor(box[3] / c)
        if (x1 - x0 + 1) * (y1 - y0 + 1) > 4 * len(self.cells) + 16:
            return range(self.count)
        found = set()
        for cx in range(x0, x1 + 1):
            for cy in range(y0, y1 + 1):
                found.update(self.cells.get((cx, cy), ()))
        return found


class Strokes:
    """The lines of a drawing as segments, arcs and circles, each with the entity it belongs
    to (a dimension or a leader: the lines a text may carry) and how it is named."""

    def __init__(self):
        self.items = []  # (kind, geometry, owner, description, box)

    def segment(self, a, b, owner, desc):
        box = [min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])]
        self.items.append(("segment", (a, b), owner, desc, box))

    def polyline(self, points, owner, desc):
        for a, b in zip(points, points[1:]):
            self.segment(a, b, owner, desc)

    def add(self, e, owner, desc):
        t = e.dxftype()
        if t == "LINE":
            self.segment((e.dxf.start[0], e.dxf.start[1]), (e.dxf.end[0], e.dxf.end[1]), owner, desc)
        elif t in ("ARC", "CIRCLE"):
            c, r = (e.dxf.center[0], e.dxf.center[1]), e.dxf.radius
            arc = (e.dxf.start_angle, e.dxf.end_angle) if t == "ARC" else None
            self.items.append(("circle", (c, r, arc), owner, desc, [c[0] - r, c[1] - r, c[0] + r, c[1] + r]))
        elif t in ("LWPOLYLINE", "POLYLINE", "ELLIPSE", "SPLINE"):
            try:
                pts = [(v.x, v.y) for v in ezpath.make_path(e).flattening(0.01)]
            except Exception:  # a kind of polyline without a path (a mesh): no lines
                pts = []
            self.polyline(pts, owner, desc)
        elif t == "LEADER":
            self.polyline([(v[0], v[1]) for v in e.vertices], owner, desc)
        elif t == "MULTILEADER":
            for leader in e.context.leaders:
                for line in leader.lines:
                    v = [(p[0], p[1]) for p in line.vertices]
                    if leader.has_last_leader_line and v:
                        v.append((leader.last_leader_point[0], leader.last_leader_point[1]))
                    self.polyline(v, owner, desc)
                if leader.has_last_leader_line and leader.has_dogleg_vector:
                    last = leader.last_leader_point
                    end = last + leader.dogleg_vector.normalize(leader.dogleg_length)
                    self.segment((last[0], last[1]), (end[0], end[1]), owner, desc)


def balloon_polyline(e):
    """The leader of a balloon as one polyline: LEADER vertices, or a multileader's first line."""
    if e.dxftype() == "LEADER":
        return [(v[0], v[1]) for v in e.vertices]
    for leader in e.context.leaders:
        for line in leader.lines:
            v = [(p[0], p[1]) for p in line.vertices]
            if leader.has_last_leader_line:
                v.append((leader.last_leader_point[0], leader.last_leader_point[1]))
            return v
    return []


def crossed(texts, strokes):
    """Texts whose box, shrunk by SHRINK of their height on each side, a line not their own
    passes through."""
    boxes = [shrunk(t.box, SHRINK * t.height) for t in texts]
    heights = sorted(t.height for t in texts) or [1.0]
    grid = Grid(boxes, 2 * heights[len(heights) // 2])
    hits = {}
    for kind, g, owner, desc, bb in strokes.items:
        for i in grid.near(bb):
            b = boxes[i]
            if b is None or bb[0] > b[2] or b[0] > bb[2] or bb[1] > b[3] or b[1] > bb[3]:
                continue
            if owner is not None and owner in texts[i].owners:
                continue
            meets = segment_meets(g[0], g[1], b) if kind == "segment" else circle_meets(g[0], g[1], b, g[2])
            if meets:
                hits.setdefault(i, []).append((desc, g, kind))
    found = []
    for i in sorted(hits):
        t = texts[i]
        by = []
        for desc, _, _ in hits[i]:
            if desc not in by:
                by.append(desc)
        desc, g, kind = hits[i][0]
        where = [rounded(g[0]), rounded(g[1])] if kind == "segment" else {"centre": rounded(g[0]), "radius": round(g[1], 3)}
        found.append({"text": t.label, "at": rounded(centre(t.box)), "by": by[:4], "line": where})
    return found


def near_pairs(texts, gap=CLEARANCE):
    """Pairs of texts whose boxes stand nearer than the clearance (grown by it, they meet)."""
    order = sorted(range(len(texts)), key=lambda i: texts[i].box[0])
    found = []
    for n, i in enumerate(order):
        a = texts[i].box
        for j in order[n + 1:]:
            b = texts[j].box
            if b[0] >= a[2] + gap:
                break
            g = box_gap(a, b)
            if g < gap - 1e-6:
                found.append([texts[i].label, texts[j].label, texts[i].part, texts[j].part, round(g, 3)])
    return found


class Column:
    """The column as the elevation draws it, found from its geometry: the inner wall radius
    (from the side nozzles' centre lines, 150 into the column and 300 out), the tangent
    lines, the tray levels, the openings (circles on the axis) and the nozzles' outlines."""

    def __init__(self, entities, virtual, factor):
        self.problems = []
        lines, arcs, centres, circles = [], [], [], []
        for e in list(entities) + virtual:
            t = e.dxftype()
            if t == "LINE" and e.dxf.layer == OUTLINE_LAYER:
                lines.append(((e.dxf.start[0], e.dxf.start[1]), (e.dxf.end[0], e.dxf.end[1])))
            elif t == "ARC" and e.dxf.layer == OUTLINE_LAYER:
                arcs.append(e)
            elif t == "LINE" and e.dxf.layer == CENTRE_LAYER:
                centres.append(((e.dxf.start[0], e.dxf.start[1]), (e.dxf.end[0], e.dxf.end[1])))
            elif t == "CIRCLE" and abs(e.dxf.center[0]) < TOL:
                circles.append((e.dxf.center[1], e.dxf.radius))
        s = 1.0 / factor
        right, left = [], []
        for a, b in centres:
            if abs(a[1] - b[1]) < TOL and abs(abs(a[0] - b[0]) - 450 * s) < TOL:
                lo, hi = min(a[0], b[0]), max(a[0], b[0])
                (right if lo + hi > 0 else left).append((lo, hi, a[1]))
        radii = [lo + 150 * s for lo, _, _ in right] + [150 * s - hi for _, hi, _ in left]
        self.R = sorted(radii)[len(radii) // 2] if radii else None
        self.openings = sorted(circles, key=lambda c: -c[0])  # (y, radius), top down
        self.nozzles = {}  # mark -> outline (segments)
        if self.R is None:
            self.problems.append("no side nozzle's centre line")
            self.top = self.bottom = None
            self.trays = []
            return
        R = self.R
        # The tangent lines: the two highest outline lines across the whole inner diameter.
        across = sorted({round(a[1], 6) for a, b in lines if abs(a[1] - b[1]) < TOL
                         and min(a[0], b[0]) <= -R + TOL and max(a[0], b[0]) >= R - TOL}, reverse=True)
        self.top, self.bottom = (across[0], across[1]) if len(across) >= 2 else (None, None)
        # A tray: its deck (or its recess) from one inner wall inwards, between the tangent lines.
        levels = set()
        if self.top is not None:
            for a, b in lines:
                if abs(a[1] - b[1]) >= TOL or not (self.bottom + TOL < a[1] < self.top - TOL):
                    continue
                for p, q in ((a, b), (b, a)):
                    if abs(abs(p[0]) - R) < TOL and abs(q[0]) < R - TOL:
                        levels.add(round(a[1], 6))
        self.trays = sorted(levels, reverse=True)  # top down
        self.find_nozzles(lines, arcs, right, left, s)

    def find_nozzles(self, lines, arcs, right, left, s):
        R = self.R
        arc_boxes = []
        for e in arcs:
            c, r = e.dxf.center, e.dxf.radius
            pts = [(c[0] + r * math.cos(math.radians(a)), c[1] + r * math.sin(math.radians(a)))
                   for a in (e.dxf.start_angle + (((e.dxf.end_angle - e.dxf.start_angle) % 360) or 360) * k / 8
                             for k in range(9))]
            arc_boxes.append((pts, [min(p[0] for p in pts), min(p[1] for p in pts),
                                    max(p[0] for p in pts), max(p[1] for p in pts)]))

        def outline(box):
            segs = [(a, b) for a, b in lines if inside([min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]),
                                                        max(a[1], b[1])], box, TOL)]
            for pts, bb in arc_boxes:
                if inside(bb, box, TOL):
                    segs.extend(zip(pts, pts[1:]))
            return segs

        def side(name, y, k):
            # The flange: lines across the nozzle's axis, centred on it, within 300 of the wall,
            # shorter than any flange of the table (the wall's outer line may be centred there).
            flange = [(a, b) for a, b in lines if abs(a[0] - b[0]) < TOL and abs((a[1] + b[1]) / 2 - y) < TOL
                      and TOL < abs(a[1] - b[1]) < 4000 * s and R + TOL < k * a[0] < R + 300 * s]
            if not flange:
                self.problems.append("no flange on the centre line of " + name)
                return
            r = max(abs(a[1] - b[1]) / 2 for a, b in flange)
            front = max(k * a[0] for a, _ in flange)
            xs = sorted((k * (R - TOL), k * (front + TOL)))
            self.nozzles[name] = outline([xs[0], y - r - TOL, xs[1], y + r + TOL])

        rights = sorted(right, key=lambda c: -c[2])
        if len(rights) == len(RIGHT_NOZZLES):
            for name, (_, _, y) in zip(RIGHT_NOZZLES, rights):
                side(name, y, 1)
        else:
            self.problems.append("%d nozzle centre lines on the right wall, not %d" % (len(rights), len(RIGHT_NOZZLES)))
        if len(left) == 1:
            side("N5", left[0][2], -1)
        else:
            self.problems.append("%d nozzle centre lines on the left wall, not 1" % len(left))
        # N4: the flange lines across the axis above the top tangent line.
        top = self.top if self.top is not None else 0.0
        flange = [(a, b) for a, b in lines if abs(a[1] - b[1]) < TOL and abs(a[0] + b[0]) / 2 < TOL
                  and a[1] > top + TOL and abs(a[0] - b[0]) > TOL]
        if flange:
            r = max(abs(a[0] - b[0]) / 2 for a, b in flange)
            ys = [a[1] for a, _ in flange]
            self.nozzles["N4"] = outline([-r - TOL, min(ys) - 150 * s - TOL, r + TOL, max(ys) + TOL])
        else:
            self.problems.append("no flange across the axis above the top head")


def nozzle_marks(column, texts):
    """Each nozzle mark nearer its own nozzle's outline than any other's and within MARK_REACH
    text heights of it, and the marks of the right wall in the order of their nozzles."""
    found = [{"problem": p} for p in column.problems if "nozzle" in p or "flange" in p]
    marks = {t.content: t for t in texts if t.kind == "nozzle"}
    for name, segs in column.nozzles.items():
        if name not in marks:
            found.append({"nozzle": name, "problem": "no mark"})
    for name, t in sorted(marks.items()):
        if name not in column.nozzles:
            continue
        # By the gap between the mark and the outline; at equal gaps, by the mark's middle.
        c = centre(t.box)
        d = {n: (round(min((segment_box_distance(a, b, t.box) for a, b in segs), default=math.inf), 9),
                 min((to_segment(c, s) for s in segs), default=math.inf))
             for n, segs in column.nozzles.items()}
        own = d[name]
        for other, e in sorted(d.items(), key=lambda x: x[1]):
            if other != name and e <= own:
                found.append({"mark": name, "at": rounded(c), "own": round(own[0], 3), "nearer": other,
                              "distance": round(e[0], 3)})
                break
        else:
            if own[0] > MARK_REACH * t.height:
                found.append({"mark": name, "at": rounded(c), "own": round(own[0], 3),
                              "heights": round(own[0] / t.height, 2)})
    placed = [n for n in RIGHT_NOZZLES if n in marks and n in column.nozzles]
    by_height = sorted(placed, key=lambda n: (-centre(marks[n].box)[1], RIGHT_NOZZLES.index(n)))
    if by_height != placed:
        found.append({"side": "right", "nozzles": placed, "marks": by_height})
    return found


def disc_distance(opening, box):
    y, r = opening
    return max(0.0, point_box_distance((0.0, y), box) - r)


def opening_marks(column, texts, leaders, leads=()):
    """Each opening mark M<k> (the k-th opening from the top) nearer its own opening than any
    other and within MARK_REACH text heights of it, else joined to it by a leader whose
    annotation is the mark, or by one of no text of its own (`leads`: their vertices) whose
    other end is within NUMBER_LEAD_REACH text heights of the mark, the arrow on the opening."""
    found = []
    marks = [t for t in texts if t.kind == "opening"]
    if len(marks) != len(column.openings):
        found.append({"problem": "%d opening marks for %d openings" % (len(marks), len(column.openings))})
    for t in marks:
        k = int(t.content[1:])
        if not 1 <= k <= len(column.openings):
            found.append({"mark": t.content, "problem": "no such opening"})
            continue
        d = [disc_distance(o, t.box) for o in column.openings]
        own = d[k - 1]
        others = sorted((e, j) for j, e in enumerate(d) if j != k - 1)
        nearer = others[0] if others and others[0][0] <= own else None
        if nearer is None and own <= MARK_REACH * t.height:
            continue
        y, r = column.openings[k - 1]
        leader = leaders.get(t.handle)
        if leader is not None:
            v = balloon_polyline(leader)
            if v and math.hypot(v[0][0], v[0][1] - y) <= r + 0.5:
                continue
        if any(abs(math.hypot(v[0][0], v[0][1] - y) - r) <= 0.5
               and point_box_distance(v[-1], t.box) <= NUMBER_LEAD_REACH * t.height for v in leads):
            continue
        f = {"mark": t.content, "at": rounded(centre(t.box)), "own": round(own, 3),
             "heights": round(own / t.height, 2)}
        if nearer is not None:
            f.update(nearer="M%d" % (nearer[1] + 1), distance=round(nearer[0], 3))
        found.append(f)
    return found


def tray_numbers(column, texts, leads=()):
    """Each tray number inside the shell, between its tray and the tray above (tray 1: the top
    tangent line), or beside the shell on a leader of no text of its own (`leads`: their
    vertices) whose arrow is inside the shell on that tray or in that space and whose other end
    is within NUMBER_LEAD_REACH text heights of the number."""
    found = []
    numbers = [t for t in texts if t.kind == "tray"]
    if column.R is None or column.top is None:
        return [{"problem": "no shell found"}] if numbers else []
    if len(numbers) != len(column.trays):
        found.append({"problem": "%d tray numbers for %d trays" % (len(numbers), len(column.trays))})
    R = column.R
    for t in numbers:
        k = int(t.content)
        if not 1 <= k <= len(column.trays):
            found.append({"text": t.label, "problem": "no such tray"})
            continue
        b = shrunk(t.box, SHRINK * t.height) or t.box
        low, high = column.trays[k - 1], (column.trays[k - 2] if k >= 2 else column.top)
        shell = b[0] >= -R and b[2] <= R
        space = b[1] >= low and b[3] <= high
        if not (shell and space) and any(
                abs(v[0][0]) <= R and low - TOL <= v[0][1] <= high + TOL
                and point_box_distance(v[-1], t.box) <= NUMBER_LEAD_REACH * t.height for v in leads):
            continue
        if not (shell and space):
            found.append({"text": t.label, "at": rounded(centre(t.box)), "inside_shell": shell,
                          "in_own_space": space, "space": [round(low, 3), round(high, 3)]})
    return found


def segments_cross(p1, p2, q1, q2):
    """The point where two segments meet (touching included), or None; overlapping collinear
    segments give a point of their overlap."""
    r = (p2[0] - p1[0], p2[1] - p1[1])
    s = (q2[0] - q1[0], q2[1] - q1[1])
    den = r[0] * s[1] - r[1] * s[0]
    qp = (q1[0] - p1[0], q1[1] - p1[1])
    eps = 1e-9
    if abs(den) < eps * (math.hypot(*r) * math.hypot(*s) + eps):
        if abs(qp[0] * r[1] - qp[1] * r[0]) > eps * (math.hypot(*r) + eps) * 10:
            return None
        for p in (q1, q2):
            if to_segment(p, (p1, p2)) < 1e-7:
                return p
        for p in (p1, p2):
            if to_segment(p, (q1, q2)) < 1e-7:
                return p
        return None
    t = (qp[0] * s[1] - qp[1] * s[0]) / den
    u = (qp[0] * r[1] - qp[1] * r[0]) / den
    if -eps <= t <= 1 + eps and -eps <= u <= 1 + eps:
        return (p1[0] + t * r[0], p1[1] + t * r[1])
    return None


def balloon_leaders(balloons, width):
    """balloons: number -> (text, leader polyline). No two leaders meet (a stacked balloon's
    leader starts at its first balloon's landing: that point is theirs); each stack joined at
    that landing, its second text the way the stack goes and no other balloon's text between;
    every leader shorter than LEADER_SHARE of the border's width."""
    found = []
    for n in sorted(balloons, key=int):
        length = polyline_length(balloons[n][1])
        if length >= LEADER_SHARE * width:
            found.append({"balloon": n, "length": round(length, 3), "most": round(LEADER_SHARE * width, 3)})
    joint = {}
    for first, second, _ in stacks():
        if first in balloons and second in balloons and balloons[second][1]:
            joint[frozenset((first, second))] = balloons[second][1][0]
    names = sorted(balloons, key=lambda n: int(n))
    for i, a in enumerate(names):
        va = balloons[a][1]
        for b in names[i + 1:]:
            vb = balloons[b][1]
            shared = joint.get(frozenset((a, b)))
            hit = None
            for p1, p2 in zip(va, va[1:]):
                for q1, q2 in zip(vb, vb[1:]):
                    x = segments_cross(p1, p2, q1, q2)
                    if x is not None and not (shared and math.hypot(x[0] - shared[0], x[1] - shared[1]) < TOL):
                        hit = x
                        break
                if hit:
                    break
            if hit:
                found.append({"leaders": [a, b], "at": rounded(hit)})
    for first, second, way in stacks():
        if first not in balloons or second not in balloons:
            continue
        (t1, v1), (t2, v2) = balloons[first], balloons[second]
        pair = [first, second]
        if not v2 or min((to_segment(v2[0], s) for s in zip(v1, v1[1:])), default=math.inf) > TOL:
            found.append({"stack": pair, "problem": "not started from the first balloon's leader"})
        c1, c2 = centre(t1.box), centre(t2.box)
        if (c2[1] - c1[1]) * way <= 0:
            found.append({"stack": pair, "problem": "%s not %s %s" % (second, "above" if way > 0 else "below", first)})
        rise = abs(v2[-1][1] - v2[0][1]) if v2 else 0.0
        if rise > MARK_REACH * t2.height:
            found.append({"stack": pair, "problem": "%s %.3f from %s's landing" % (second, rise, first)})
        hull = union([t1.box, t2.box])
        between = [n for n, (t, _) in balloons.items() if n not in pair and overlap(t.box, hull)]
        if between:
            found.append({"stack": pair, "problem": "balloons %s between" % ", ".join(sorted(between, key=int))})
    return found


def line_key(e):
    (a, b) = span(e)
    u = (b[0] - a[0], b[1] - a[1])
    n = math.hypot(*u)
    if n == 0:
        return None
    u = (u[0] / n, u[1] / n)
    if u[0] < -1e-9 or (abs(u[0]) <= 1e-9 and u[1] < 0):
        u = (-u[0], -u[1])
    return (round(math.degrees(math.atan2(u[1], u[0])), 4), round(a[0] * u[1] - a[1] * u[0], 3)), u, a


def far_rows(dims, doc):
    """dims: (dimension, text). Texts of chains (dimensions sharing a dimension line) standing
    further from their line than ROWS rows of a text height and the style's gap, unless a
    line of their own dimension's block joins them to their span."""
    lines = {}
    for e, t in dims:
        k = line_key(e)
        if k:
            lines.setdefault(k[0], []).append((e, t, k[1], k[2]))
    found = []
    for group in lines.values():
        if len(group) < 2:
            continue
        for e, t, u, p in group:
            style = e.override()
            scale = style.get("dimscale", 1.0) or 1.0
            gap = style.get("dimgap", 0.625) * scale
            # Rows that begin past the ends of the extension lines count from there.
            lift = max(0.0, style.get("dimexe", 1.25) * scale - gap / 2)
            n = (-u[1], u[0])
            b = t.box
            far = max(abs((x - p[0]) * n[0] + (y - p[1]) * n[1]) for x in (b[0], b[2]) for y in (b[1], b[3]))
            pitch = t.height + gap
            if far <= ROWS * pitch + lift + 1e-3:
                continue
            own = span(e)
            joined = False
            for g in doc.blocks.get(e.dxf.geometry):
                if g.dxftype() != "LINE":
                    continue
                s, f = (g.dxf.start[0], g.dxf.start[1]), (g.dxf.end[0], g.dxf.end[1])
                for x, y in ((s, f), (f, s)):
                    if point_box_distance(x, b) <= gap + 0.01 and to_segment(y, own) <= 0.01:
                        joined = True
            if not joined:
                found.append({"text": t.label, "at": rounded(centre(b)), "rows": round(far / pitch, 2)})
    return found


PAST_SPAN = 1.5  # text heights a value may stand past its span's end, just beyond its arrow


def past_span(box, seg):
    """How far a box stands past the ends of a span, along it: 0 when it reaches into it."""
    (ax, ay), (bx, by) = seg
    n = math.hypot(bx - ax, by - ay)
    if n == 0:
        return point_box_distance((ax, ay), box)
    u = ((bx - ax) / n, (by - ay) / n)
    ts = [(x - ax) * u[0] + (y - ay) * u[1] for x in (box[0], box[2]) for y in (box[1], box[3])]
    return max(-max(ts), min(ts) - n, 0.0)


def dimension_leaders(e, block, own, drawn):
    """The lines of a dimension's block that are neither on its dimension line nor extension
    lines, as paths from the span outwards: a text moved off its line with a leader."""
    (ax, ay), (bx, by) = drawn
    n = math.hypot(bx - ax, by - ay)
    if n == 0:
        return []
    u = ((bx - ax) / n, (by - ay) / n)
    feet = [(e.dxf.defpoint2[0], e.dxf.defpoint2[1]), (e.dxf.defpoint3[0], e.dxf.defpoint3[1])]
    rest = []
    for g in block:
        if g.dxftype() != "LINE":
            continue
        p, q = (g.dxf.start[0], g.dxf.start[1]), (g.dxf.end[0], g.dxf.end[1])
        d = (q[0] - p[0], q[1] - p[1])
        length = math.hypot(*d)
        if length == 0:
            continue
        along = abs(d[0] * u[0] + d[1] * u[1]) / length
        if along > 1 - 1e-9 and max(abs((x - ax) * u[1] - (y - ay) * u[0]) for x, y in (p, q)) <= 1e-6 * max(1.0, n):
            continue  # on the dimension line
        if along < 1e-9 and any(abs((f[0] - p[0]) * u[0] + (f[1] - p[1]) * u[1]) <= 1e-6 * max(1.0, n) for f in feet):
            continue  # an extension line
        rest.append((p, q))
    paths = []
    while rest:
        start = next(((p, q) for p, q in rest if to_segment(p, own) <= 0.01 or to_segment(q, own) <= 0.01), rest[0])
        rest.remove(start)
        p, q = start
        path = [p, q] if to_segment(p, own) <= to_segment(q, own) else [q, p]
        while True:
            nxt = next(((a, b) for a, b in rest if math.hypot(a[0] - path[-1][0], a[1] - path[-1][1]) < TOL
                        or math.hypot(b[0] - path[-1][0], b[1] - path[-1][1]) < TOL), None)
            if nxt is None:
                break
            rest.remove(nxt)
            a, b = nxt
            path.append(b if math.hypot(a[0] - path[-1][0], a[1] - path[-1][1]) < TOL else a)
        paths.append(path)
    return paths


def polyline_length(v):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(v, v[1:]))


def far_past_span(dims):
    """dims: (label, text box, span, text height, leader paths). The values standing more than
    PAST_SPAN text heights past their span's end (beyond an arrow), unless a short leader of
    their own dimension (at most MARK_REACH text heights) joins them to their span."""
    found = []
    for label, box, seg, height, paths in dims:
        past = past_span(box, seg)
        if height <= 0 or past <= PAST_SPAN * height + 1e-6:
            continue
        if any(to_segment(p[0], seg) <= 0.01 and point_box_distance(p[-1], box) <= height
               and polyline_length(p) <= MARK_REACH * height + 1e-6 for p in paths):
            continue
        found.append({"text": label, "at": rounded(centre(box)), "past": round(past / height, 2)})
    return found


def segment_meets_circle(a, b, c, r, arc=None):
    """Whether the segment a-b meets the circle (or its arc from arc[0] to arc[1] degrees)."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    fx, fy = a[0] - c[0], a[1] - c[1]
    A = dx * dx + dy * dy
    B = 2 * (fx * dx + fy * dy)
    C = fx * fx + fy * fy - r * r
    disc = B * B - 4 * A * C
    if A == 0 or disc < 0:
        return False
    root = math.sqrt(disc)
    for t in ((-B - root) / (2 * A), (-B + root) / (2 * A)):
        if -1e-9 <= t <= 1 + 1e-9:
            x, y = a[0] + t * dx, a[1] + t * dy
            if arc is None or in_sweep(math.degrees(math.atan2(y - c[1], x - c[0])), arc[0], arc[1]):
                return True
    return False


def stroke_meets(item, a, b):
    kind, g = item[0], item[1]
    if kind == "segment":
        return segments_cross(a, b, g[0], g[1]) is not None
    return segment_meets_circle(a, b, g[0], g[1], g[2])


def opening_sizes(column, texts, strokes, doc):
    """Each opening's diameter within MARK_REACH text heights of its circle, its lines (the
    dimension line, run on to a value outside, and the extension lines) through nothing but
    the opening: no nozzle, wall, tray or davit (the centre lines excepted)."""
    found = []
    grid = None
    for t in texts:
        if t.kind != "dimension" or t.dim is None or not re.fullmatch(r"M\d+", t.part):
            continue
        k = int(t.part[1:])
        y, r = column.openings[k - 1]
        away = disc_distance((y, r), t.box)
        if away > MARK_REACH * t.height:
            found.append({"opening": t.part, "text": t.label, "at": rounded(centre(t.box)),
                          "heights": round(away / t.height, 2)})
        if grid is None:
            grid = Grid([it[4] for it in strokes.items], 4 * max(t.height, 1.0))
        through = []
        for g in doc.blocks.get(t.dim.dxf.geometry):
            if g.dxftype() != "LINE":
                continue
            a, b = (g.dxf.start[0], g.dxf.start[1]), (g.dxf.end[0], g.dxf.end[1])
            bb = [min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])]
            for i in sorted(grid.near(bb)):
                it = strokes.items[i]
                kind, geo, owner, desc, box = it
                if owner == t.dim.dxf.handle or desc.endswith(CENTRE_LAYER) or desc in through:
                    continue
                if kind == "circle" and abs(geo[0][0]) < TOL and abs(geo[0][1] - y) < TOL and abs(geo[1] - r) < TOL:
                    continue  # the opening itself
                if box[0] > bb[2] + TOL or bb[0] > box[2] + TOL or box[1] > bb[3] + TOL or bb[1] > box[3] + TOL:
                    continue
                if stroke_meets(it, a, b):
                    through.append(desc)
        if through:
            found.append({"opening": t.part, "text": t.label, "through": through[:4]})
    return found


def dimension_zone(texts, doc):
    """The box the chain of tray spacings and the overall height's dimension line span on
    the right of the shell (from the chain's extension lines' start to the outermost line),
    and the nozzle marks and balloon numbers standing inside it."""
    boxes = []
    for t in texts:
        if t.dim is None:
            continue
        block = doc.blocks.get(t.dim.dxf.geometry)
        if t.part == "塔板间距尺寸":
            boxes.extend([min(g.dxf.start[0], g.dxf.end[0]), min(g.dxf.start[1], g.dxf.end[1]),
                          max(g.dxf.start[0], g.dxf.end[0]), max(g.dxf.start[1], g.dxf.end[1])]
                         for g in block if g.dxftype() == "LINE")
        elif t.part == "总高尺寸":
            a, b = drawn_line(span(t.dim), block)
            boxes.append([min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])])
    zone = union(boxes)
    if not zone:
        return [], None
    found = [{"text": t.label, "at": rounded(centre(t.box))} for t in texts
             if t.kind in ("nozzle", "balloon") and inside(t.box, zone)]
    return found, [round(x, 3) for x in zone]


def turned_back(v):
    """Whether the leader v (its last segment the landing into its text) comes to its landing
    from beyond it: the segment before the landing runs the other way."""
    if len(v) < 3:
        return False
    e, p, f = v[-2], v[-1], v[-3]
    n = math.hypot(e[0] - p[0], e[1] - p[1])
    if n == 0:
        return False
    u = ((e[0] - p[0]) / n, (e[1] - p[1]) / n)
    return (f[0] - e[0]) * u[0] + (f[1] - e[1]) * u[1] < -1e-6 * max(1.0, n)


def leaders_read(leaders):
    """leaders: (label, polyline, text box or None, balloon). No two leaders meet, balloon
    pairs excepted (balloon_leaders reads those); none turns back into its landing, nor ends
    past its text's middle."""
    found = []
    for i, (la, va, _, ba) in enumerate(leaders):
        for lb, vb, _, bb in leaders[i + 1:]:
            if ba and bb:
                continue
            hit = None
            for p1, p2 in zip(va, va[1:]):
                for q1, q2 in zip(vb, vb[1:]):
                    hit = segments_cross(p1, p2, q1, q2)
                    if hit:
                        break
                if hit:
                    break
            if hit:
                found.append({"leaders": [la, lb], "at": rounded(hit)})
    for label, v, box, _ in leaders:
        if turned_back(v):
            found.append({"leader": label, "problem": "turns back", "at": rounded(v[-2])})
        if box and len(v) >= 2:
            e, p = v[-2], v[-1]
            c = centre(box)
            if (c[0] - p[0]) * (p[0] - e[0]) + (c[1] - p[1]) * (p[1] - e[1]) < 0:
                found.append({"leader": label, "problem": "ends past its text's middle", "at": rounded(p)})
    return found


def table_lines(sheet):
    """The lines of the sheet's tables: (horizontal, vertical), each (level, from, to)."""
    horizontal, vertical = [], []
    for e in sheet:
        if e.dxftype() != "LINE" or e.dxf.layer != BORDER_LAYER or is_border(e):
            continue
        (x0, y0), (x1, y1) = (e.dxf.start[0], e.dxf.start[1]), (e.dxf.end[0], e.dxf.end[1])
        if abs(y0 - y1) < TOL:
            horizontal.append((y0, min(x0, x1), max(x0, x1)))
        elif abs(x0 - x1) < TOL:
            vertical.append((x0, min(y0, y1), max(y0, y1)))
    return horizontal, vertical


def cell_round(c, lines):
    """The cell round a point: the nearest table line on each side that passes it; None when a
    side has none."""
    horizontal, vertical = lines
    left = max((x for x, y0, y1 in vertical if x <= c[0] and y0 <= c[1] <= y1), default=None)
    right = min((x for x, y0, y1 in vertical if x >= c[0] and y0 <= c[1] <= y1), default=None)
    below = max((y for y, x0, x1 in horizontal if y <= c[1] and x0 <= c[0] <= x1), default=None)
    above = min((y for y, x0, x1 in horizontal if y >= c[1] and x0 <= c[0] <= x1), default=None)
    return None if None in (left, right, below, above) else [left, below, right, above]


def table_values(sheet, placed, border):
    """The values the job writes into the sheet's tables (texts where the template's differ):
    each inside its cell (the nearest table lines round its middle) and at least LEAST_HEIGHT
    high. A value is as wide as the renderer's font (from the run folder) advances it, else
    as the classes of text_box have it."""
    font = renderer_font()
    measure = font.width if font else advance
    lines = table_lines(sheet)
    found = []
    for e in sheet:
        t = e.dxftype()
        if t not in ("TEXT", "MTEXT"):
            continue
        was = placed.get(t, e.dxf.insert[0], e.dxf.insert[1])
        if was is None or was[:1] == [e.plain_text()]:
            continue
        box = single_text_box(e, measure) if t == "TEXT" else mtext_box(e, measure)
        height = e.dxf.height if t == "TEXT" else e.dxf.char_height
        c = centre(box)
        cell = cell_round(c, lines)
        f = {"text": describe(e), "at": rounded(c)}
        if cell is None:
            if inside(box, border):
                f["problem"] = "no cell round it"
                found.append(f)
            continue
        if not inside(box, cell, 1e-6):
            f.update(problem="out of its cell", box=[round(x, 3) for x in box], cell=[round(x, 3) for x in cell])
            found.append(f)
        elif height < LEAST_HEIGHT - 1e-6:
            f.update(problem="under %.1f mm" % LEAST_HEIGHT, height=height)
            found.append(f)
    return found


def texts_named(kind, f):
    """The labels of the texts a finding names; None for a finding that names no text."""
    def text(label):
        return label if isinstance(label, str) and label.startswith(("MTEXT", "TEXT", "DIMENSION", "BALLOON")) else None

    def leader(label):
        if label.startswith("LEADER of "):
            return label[len("LEADER of "):]
        if label.startswith("DIMENSION ") and label.endswith(" (its leader)"):
            return label[:-len(" (its leader)")]
        return None

    if kind in ("outside", "over_tables"):
        labels = [text(f)]
    elif kind in ("overlaps", "near"):
        labels = [f[0], f[1]]
    elif kind == "nozzle_marks" or kind == "opening_marks":
        labels = ["MTEXT " + f["mark"]] if "mark" in f else [None]
    elif kind == "balloon_leaders":
        labels = ["BALLOON " + n for n in f.get("leaders", f.get("stack", [f["balloon"]] if "balloon" in f else []))] or [None]
    elif kind == "leaders":
        labels = [leader(x) for x in (f["leaders"] if "leaders" in f else [f["leader"]])]
    elif isinstance(f, dict) and "text" in f:
        labels = [f["text"]]
    else:
        labels = [None]
    return None if None in labels or not labels else labels


def name_parts(texts, column):
    """The part of the column each text belongs to, as the refusals name them: 接管N2, 件号7,
    第12块塔板, M5 (an opening's mark and its diameter), 塔板间距尺寸, 塔体尺寸, 塔径尺寸,
    总高尺寸, 吊柱."""
    trays = set(column.trays)
    R = column.R
    for t in texts:
        if t.kind == "nozzle":
            t.part = "接管" + t.content
        elif t.kind == "balloon":
            t.part = "件号" + t.content
        elif t.kind == "tray":
            t.part = "第%s块塔板" % t.content
        elif t.kind == "opening":
            t.part = t.content
        elif t.kind == "dimension" and t.dim is not None:
            e = t.dim
            a, b = (e.dxf.defpoint2[0], e.dxf.defpoint2[1]), (e.dxf.defpoint3[0], e.dxf.defpoint3[1])
            if R is not None and min(a[0], b[0]) < -R - TOL:
                t.part = "吊柱"
            elif abs(a[1] - b[1]) < TOL:  # across: an opening's diameter or the column's
                for k, (y, r) in enumerate(column.openings):
                    if abs(a[1] - y) < TOL and abs(abs(a[0] - b[0]) - 2 * r) < TOL:
                        t.part = "M%d" % (k + 1)
                        break
                else:
                    t.part = "塔径尺寸"
            elif round(a[1], 6) in trays and round(b[1], 6) in trays:
                t.part = "塔板间距尺寸"
            else:
                t.part = "塔体尺寸"
    heights = [(abs(t.dim.dxf.defpoint2[1] - t.dim.dxf.defpoint3[1]), t) for t in texts
               if t.part == "塔体尺寸"]
    if heights:
        max(heights, key=lambda x: x[0])[1].part = "总高尺寸"
PART_CLEARANCE = 10.0  # full-size millimetres every part keeps from another (tab1_clearances.h)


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
        if t in ("LINE", "ARC", "INSERT") and e.dxf.layer == OUTLINE_LAYER or t == "INSERT":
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
    limit = PART_CLEARANCE / factor - 1e-6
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
    ellipses = [e for e in elevation if e.dxftype() == "ELLIPSE" and e.dxf.layer == OUTLINE_LAYER]
    lines = [e for e in elevation if e.dxftype() == "LINE" and e.dxf.layer == OUTLINE_LAYER]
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
    limit = PART_CLEARANCE / factor - 1e-6
    trays = [(text, tray_lines(run)) for text, run, _ in outline_runs(elevation, lambda t: t.isdigit())]
    tangents = tangent_lines(elevation)
    out = []
    for i, e in enumerate(elevation):
        if e.dxftype() != "CIRCLE" or e.dxf.layer != OUTLINE_LAYER:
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
              "far_from_span": [], "past_span": [], "small_texts": [], "small_sheet_texts": [], "wrong_values": [], "crossed": [],
              "nozzle_marks": [], "opening_marks": [], "tray_numbers": [], "balloon_leaders": [], "far_rows": [],
              "near": [], "opening_sizes": [], "dimension_zone": [], "leaders": [], "table_values": [],
              "factor": 0, "dimensions": 0, "texts": 0, "sheet_texts": 0, "sheet_text_least": None,
              "tables": None, "zone": None, "texts_found": [], "faults_without_text": []}
    factor = sheet_factor(msp)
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
    # The elevation keeps the layout's clearance inside the border and off the tables.
    free = [border[0] + CLEARANCE, border[1] + CLEARANCE, border[2] - CLEARANCE, border[3] - CLEARANCE]
    near_tables = [tables[0] - CLEARANCE, tables[1] - CLEARANCE, tables[2] + CLEARANCE,
                   tables[3] + CLEARANCE] if tables else None
    report["tables"] = [round(x, 3) for x in tables] if tables else None

    # The texts leaders carry: balloons (numbers) and marks joined to what they name.
    leaders = {}
    for e in msp:
        if e.dxftype() == "LEADER" and e.dxf.hasattr("annotation_handle"):
            leaders[e.dxf.annotation_handle] = e

    def leader_desc(e):
        m = doc.entitydb.get(e.dxf.annotation_handle) if e.dxf.hasattr("annotation_handle") else None
        if m is not None and m.dxftype() == "MTEXT":
            content = m.plain_text()
            return "LEADER of " + ("BALLOON " if content.isdigit() else "MTEXT ") + content
        return "LEADER " + e.dxf.layer

    strokes = Strokes()
    virtual = []  # the entities of the elevation's inserted blocks
    for e in msp:
        t = e.dxftype()
        if t == "INSERT":
            for v in e.virtual_entities():
                if v.dxftype() == "INSERT":
                    continue
                strokes.add(v, None, "INSERT " + e.dxf.name)
                if e not in sheet:
                    virtual.append(v)
        elif t == "LEADER":
            strokes.add(e, e.dxf.handle, leader_desc(e))
        elif t == "MULTILEADER":
            ctx = e.context
            label = ("BALLOON " + ctx.mtext.default_content) if ctx.mtext is not None else e.dxf.layer
            strokes.add(e, e.dxf.handle, "MULTILEADER of " + label)
        elif t not in ("TEXT", "MTEXT", "DIMENSION"):
            strokes.add(e, None, t + " " + e.dxf.layer)

    texts = []  # Text records of the elevation
    dims = []  # (label, text box, span)
    dim_reach = []  # (label, text box, span, text height, leader paths)
    dim_texts = []  # (dimension, Text)
    leader_paths = []  # (label, polyline, text handle or text box, balloon)
    balloons = {}  # number -> (Text, leader polyline)
    for e in elevation:
        t = e.dxftype()
        parts = []  # boxes and segments of the entity
        segments = []
        if t in ("MTEXT", "TEXT"):
            box = mtext_box(e) if t == "MTEXT" else single_text_box(e)
            content = e.plain_text().strip()
            leader = leaders.get(e.dxf.handle)
            owners = (leader.dxf.handle,) if leader is not None else ()
            if leader is not None and content.isdigit():
                kind, label = "balloon", "BALLOON " + e.plain_text()
            else:
                label = describe(e)
                kind = ("nozzle" if content in NOZZLE_MARKS else "opening" if re.fullmatch(r"M\d+", content)
                        else "tray" if content.isdigit() else "text")
            height = e.dxf.char_height if t == "MTEXT" else e.dxf.height
            texts.append(Text(label, box, height, kind, content, owners, e.dxf.handle))
            if kind == "balloon":
                balloons[content] = (texts[-1], balloon_polyline(leader))
            parts.append(box)
        elif t == "MULTILEADER":
            ctx = e.context
            if ctx.mtext is not None:
                m = ctx.mtext
                lines = re.sub(r"\\P", "\n", m.default_content).split("\n")
                box = text_box(lines, (m.insert[0], m.insert[1]), ctx.char_height,
                               math.atan2(m.text_direction[1], m.text_direction[0]), m.alignment or 1)
                content = m.default_content.strip()
                texts.append(Text("BALLOON " + m.default_content, box, ctx.char_height,
                                  "balloon" if content.isdigit() else "text", content, (e.dxf.handle,), e.dxf.handle))
                if content.isdigit():
                    balloons[content] = (texts[-1], balloon_polyline(e))
                parts.append(box)
            for leader in ctx.leaders:
                for line in leader.lines:
                    v = [(p[0], p[1]) for p in line.vertices]
                    segments.extend(zip(v, v[1:]))
            if ctx.mtext is not None:
                leader_paths.append(("LEADER of " + texts[-1].label, balloon_polyline(e), texts[-1].box,
                                     texts[-1].kind == "balloon"))
        elif t == "DIMENSION":
            report["dimensions"] += 1
            block = doc.blocks.get(e.dxf.geometry)
            shown, shown_box = None, None
            for g in block:
                if g.dxftype() == "MTEXT":
                    box = mtext_box(g)
                    shown, shown_box = g.plain_text(), box
                    texts.append(Text("DIMENSION " + shown, box, g.dxf.char_height, "dimension", shown,
                                      (e.dxf.handle,), g.dxf.handle, e))
                    dim_texts.append((e, texts[-1]))
                    parts.append(box)
                elif g.dxftype() == "LINE":
                    segments.append(((g.dxf.start[0], g.dxf.start[1]), (g.dxf.end[0], g.dxf.end[1])))
                    strokes.add(g, e.dxf.handle, "DIMENSION %s (its lines)" % (e.dxf.get("text", "") or ""))
                elif g.dxftype() == "SOLID":
                    parts.append(extents(g))
            if shown_box:
                drawn = drawn_line(span(e), block)
                dims.append(("DIMENSION " + shown, shown_box, span(e), drawn))
                paths = dimension_leaders(e, block, span(e), drawn)
                dim_reach.append(("DIMENSION " + shown, shown_box, span(e), texts[-1].height, paths))
                leader_paths.extend(("DIMENSION %s (its leader)" % shown, v, shown_box, False) for v in paths)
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
            label = leader_desc(e)
            leader_paths.append((label, v, e.dxf.get("annotation_handle"), label.startswith("LEADER of BALLOON")))
        else:
            parts.append(extents(e))
        for a, b in segments:
            parts.append([min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])])
        for box in parts:
            if box and not inside(box, free):
                report["outside"].append(describe(e))
                break
        if tables:
            hits = any(segment_meets(a, b, near_tables) for a, b in segments) or any(
                box and overlap(box, near_tables) for box in parts if box is not None and t not in ("LINE", "LEADER"))
            if hits:
                report["over_tables"].append(describe(e))
    report["texts"] = len(texts)
    for x in texts:
        if x.height < LEAST_HEIGHT - 1e-6:
            report["small_texts"].append({"text": x.label, "height": x.height})
    order = sorted(texts, key=lambda x: x.box[0])
    for i, a in enumerate(order):
        for b in order[i + 1:]:
            if b.box[0] >= a.box[2]:
                break
            if overlap(a.box, b.box):
                c = centre(a.box)
                report["overlaps"].append([a.label, b.label, [round(c[0], 3), round(c[1], 3)]])
    report["far_from_span"] = far_from_span(dims)
    report["past_span"] = far_past_span(dim_reach)

    report["crossed"] = crossed(texts, strokes)
    column = Column(elevation, virtual, factor)
    report["nozzle_marks"] = nozzle_marks(column, texts)
    leads = [[(p[0], p[1]) for p in e.vertices] for e in elevation
             if e.dxftype() == "LEADER" and not e.dxf.hasattr("annotation_handle")]
    report["opening_marks"] = opening_marks(column, texts, leaders, leads)
    report["tray_numbers"] = tray_numbers(column, texts, leads)
    report["balloon_leaders"] = balloon_leaders(balloons, border[2] - border[0])
    report["far_rows"] = far_rows(dim_texts, doc)
    name_parts(texts, column)
    report["near"] = near_pairs(texts)
    report["nozzle_overlaps"] = nozzle_overlaps(elevation, factor)
    report["openings_across"] = openings_across(elevation, factor)
    report["opening_sizes"] = opening_sizes(column, texts, strokes, doc)
    report["dimension_zone"], report["zone"] = dimension_zone(texts, doc)
    by_handle = {x.handle: x.box for x in texts}
    report["leaders"] = leaders_read([(label, v, by_handle.get(box) if isinstance(box, str) else box, balloon)
                                      for label, v, box, balloon in leader_paths])
    report["table_values"] = table_values(sheet, sheet_points, border)
    named, unnamed = set(), set()
    for kind in FINDINGS:
        for f in report[kind]:
            labels = texts_named(kind, f)
            if labels is None:
                unnamed.add(kind)
            else:
                named.update(labels)
    report["texts_found"], report["faults_without_text"] = sorted(named), sorted(unnamed)
    return report


class Changes:
    """What a plant did to a drawing, undone after its check so that the next plant starts
    from the drawing as read."""

    def __init__(self):
        self.undo = []

    def added(self, layout, e):
        self.undo.append(lambda: layout.delete_entity(e))
        return e

    def set(self, e, attr, value):
        had, old = e.dxf.hasattr(attr), e.dxf.get(attr)
        self.undo.append(lambda: e.dxf.set(attr, old) if had else e.dxf.discard(attr))
        e.dxf.set(attr, value)

    def text(self, m, value):
        old = m.text
        self.undo.append(lambda: setattr(m, "text", old))
        m.text = value

    def vertices(self, leader, points):
        old = [tuple(v) for v in leader.vertices]
        self.undo.append(lambda: leader.set_vertices(old))
        leader.set_vertices(points)

    def restore(self):
        while self.undo:
            self.undo.pop()()


PLANT_LAYER = "planted"


def self_test(path):
    """Plants each kind of fault into a drawing and tells which the check misses, so that a
    sweep of clean drawings cannot pass because the check went blind; and faults that must
    not be found (a line grazing a text, a text's own lines), so that it cannot pass by
    finding too much either. Each plant is undone before the next."""
    missed = []
    doc = recover.readfile(path)[0]
    msp = doc.modelspace()
    if PLANT_LAYER not in doc.layers:
        doc.layers.add(PLANT_LAYER)
    base = check_doc(doc)

    def planted(what, change, found):
        ch = Changes()
        try:
            setup = change(doc, ch)
            if not found(check_doc(doc), setup):
                missed.append(what)
        except Exception as e:  # a drawing without what the plant needs
            missed.append("%s: %s: %s" % (what, type(e).__name__, e))
        finally:
            ch.restore()

    def sheet_and_elevation(doc):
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
        for e in msp:
            if e.dxftype() == "DIMENSION":
                texts = [g for g in doc.blocks.get(e.dxf.geometry) if g.dxftype() == "MTEXT"]
                if texts:
                    out.append((e, texts[0]))
        return out

    def move_to(ch, m, point):
        c = centre(mtext_box(m))
        ch.set(m, "insert", (m.dxf.insert[0] + point[0] - c[0], m.dxf.insert[1] + point[1] - c[1], 0))

    def raise_marks(doc, ch):
        _, sheet, marks, balloons = sheet_and_elevation(doc)
        for m in marks + balloons:
            ch.set(m, "char_height", max(m.dxf.char_height, LEAST_HEIGHT))
        return len(sheet)

    # The drawing puts its marks and balloons at no less than 2.5 mm on the sheet (130 at full
    # size, more where the factor asks). Raised to just that, each must still count as a text
    # of the elevation, not of the sheet, and none as small: 2.5 mm itself passes.
    planted("texts raised to 2.5 mm read as the elevation's", raise_marks,
            lambda r, n: r["sheet_texts"] == n and not any(t["text"].startswith(("MTEXT", "BALLOON"))
                                                          for t in r["small_texts"]))

    def one_small(doc, ch):
        raise_marks(doc, ch)
        m = sheet_and_elevation(doc)[2][0]
        ch.set(m, "char_height", LEAST_HEIGHT - 0.01)
        return "MTEXT " + m.plain_text()

    planted("a mark of 2.49 mm", one_small, lambda r, t: [x["text"] for x in r["small_texts"]
                                                           if x["text"].startswith("MTEXT")] == [t])

    def small_sheet_text(doc, ch):
        ch.set(sheet_and_elevation(doc)[1][0], "height", 2.0)
        return None

    planted("a sheet text of 2 mm", small_sheet_text, lambda r, _: any(t["height"] == 2.0 for t in r["small_sheet_texts"]))

    def mark_on_mark(doc, ch):
        marks = sheet_and_elevation(doc)[2]
        move_to(ch, marks[1], centre(mtext_box(marks[0])))
        return {"MTEXT " + marks[0].plain_text(), "MTEXT " + marks[1].plain_text()}

    planted("a mark on a mark", mark_on_mark, lambda r, pair: any(set(o[:2]) == pair for o in r["overlaps"]))

    def balloon_on_mark(doc, ch):
        _, _, marks, balloons = sheet_and_elevation(doc)
        move_to(ch, balloons[0], centre(mtext_box(marks[0])))
        return {"BALLOON " + balloons[0].plain_text(), "MTEXT " + marks[0].plain_text()}

    planted("a balloon's text on a mark", balloon_on_mark, lambda r, pair: any(set(o[:2]) == pair for o in r["overlaps"]))

    def dimension_on_mark(doc, ch):
        marks = sheet_and_elevation(doc)[2]
        m = dims(doc)[0][1]
        move_to(ch, m, centre(mtext_box(marks[0])))
        return {"DIMENSION " + m.plain_text(), "MTEXT " + marks[0].plain_text()}

    planted("a dimension text on a mark", dimension_on_mark, lambda r, pair: any(set(o[:2]) == pair for o in r["overlaps"]))

    def beside_another(doc, ch):
        ds = dims(doc)
        (a, text), b = ds[0], None
        own = span(a)
        for e, _ in ds[1:]:
            s = span(e)
            mid = ((s[0][0] + s[1][0]) / 2, (s[0][1] + s[1][1]) / 2)
            if to_segment(mid, own) > 5:
                b = mid
                break
        move_to(ch, text, b)
        return b

    planted("a dimension text on another's span", beside_another,
            lambda r, at: any(abs(f["at"][0] - at[0]) < 1e-3 and abs(f["at"][1] - at[1]) < 1e-3
                              for f in r["far_from_span"]))

    def mark_out(doc, ch):
        border, _, marks, _ = sheet_and_elevation(doc)
        move_to(ch, marks[0], (border[2] + 20, border[3] + 20))
        return "MTEXT " + marks[0].plain_text()

    planted("a mark outside the border", mark_out, lambda r, t: t in r["outside"])

    def mark_on_tables(doc, ch):
        border, sheet, marks, _ = sheet_and_elevation(doc)
        move_to(ch, marks[0], centre(single_text_box(next(e for e in sheet if e.dxftype() == "TEXT"))))
        return "MTEXT " + marks[0].plain_text()

    planted("a mark on the tables", mark_on_tables, lambda r, t: t in r["over_tables"])

    # The tables as drawn: their frame lines and the texts written from their left edge (the
    # placeholders of the template, wider than their cells, are gone).
    def tables_left(doc):
        border, sheet, _, _ = sheet_and_elevation(doc)
        xs = [min(e.dxf.start[0], e.dxf.end[0]) for e in msp if e.dxftype() == "LINE" and e.dxf.layer == BORDER_LAYER
              and not is_border(e) and inside(extents(e), border)]
        xs += [e.dxf.insert[0] for e in sheet if e.dxftype() == "MTEXT" and e.dxf.get("attachment_point", 1) in (1, 4, 7)]
        ys = [y for e in msp if e.dxftype() == "LINE" and e.dxf.layer == BORDER_LAYER and not is_border(e)
              and inside(extents(e), border) for y in (e.dxf.start[1], e.dxf.end[1])]
        return min(xs), (min(ys) + max(ys)) / 2

    def beside_tables(by):
        def change(doc, ch):
            m = sheet_and_elevation(doc)[2][0]
            x, y = tables_left(doc)
            b = mtext_box(m)
            move_to(ch, m, (x + by - (b[2] - b[0]) / 2, y))
            return "MTEXT " + m.plain_text()
        return change

    planted("a mark 1.5 mm left of the tables as drawn", beside_tables(-1.5), lambda r, t: t not in r["over_tables"])
    planted("a mark 0.5 mm left of the tables as drawn, nearer than the clearance", beside_tables(-0.5),
            lambda r, t: t in r["over_tables"])
    planted("a mark 0.5 mm into the tables as drawn", beside_tables(0.5), lambda r, t: t in r["over_tables"])

    def wrong_value(doc, ch):
        m = dims(doc)[0][1]
        ch.text(m, "1" + m.text)
        return None

    planted("a dimension showing a wrong value", wrong_value, lambda r, _: len(r["wrong_values"]) == 1)

    # Texts crossed by lines. Each plant aims at a text no line crosses in the drawing as read,
    # so that whatever crosses it afterwards is the plant.
    clean = {(f["text"], tuple(f["at"])) for f in base["crossed"]}

    def label_of(m, balloons=()):
        return ("BALLOON " if m in balloons else "MTEXT ") + m.plain_text()

    def uncrossed(doc, kinds=("tray", "nozzle", "opening"), skip=()):
        _, _, marks, balloons = sheet_and_elevation(doc)
        for m in marks + balloons:
            content = m.plain_text().strip()
            kind = ("balloon" if m in balloons else "nozzle" if content in NOZZLE_MARKS
                    else "opening" if re.fullmatch(r"M\d+", content) else "tray" if content.isdigit() else "text")
            key = (label_of(m, balloons), tuple(rounded(centre(mtext_box(m)))))
            if kind in kinds and key not in clean and m not in skip:
                return m, key
        raise LookupError("no text of %s without a line across it" % "/".join(kinds))

    def crossings_at(r, key):
        return [f for f in r["crossed"] if (f["text"], tuple(f["at"])) == key]

    def crossing(make):
        """A plant of an entity made by make(doc, ch, box, height) across a text."""
        def change(doc, ch):
            m, key = uncrossed(doc)
            make(doc, ch, mtext_box(m), m.dxf.char_height)
            return key
        return change

    def crossed_by(prefix):
        return lambda r, key: any(any(b.startswith(prefix) for b in f["by"]) for f in crossings_at(r, key))

    def not_crossed(r, key):
        return not crossings_at(r, key)

    attribs = {"layer": PLANT_LAYER}

    def line_across(doc, ch, b, h):
        y = (b[1] + b[3]) / 2
        ch.added(msp, msp.add_line((b[0] - 1, y), (b[2] + 1, y), dxfattribs=attribs))

    planted("a line across a text", crossing(line_across), crossed_by("LINE " + PLANT_LAYER))

    def grazing(doc, ch, b, h):
        d = 0.06 * h  # within the 12 % the box is shrunk by
        ch.added(msp, msp.add_line((b[0] - 1, b[1] + d), (b[2] + 1, b[1] + d), dxfattribs=attribs))
        ch.added(msp, msp.add_line((b[0] + d, b[1] - 1), (b[0] + d, b[3] + 1), dxfattribs=attribs))

    planted("lines grazing a text's edges pass", crossing(grazing), not_crossed)

    def arc_through(doc, ch, b, h):
        c = centre(b)
        ch.added(msp, msp.add_arc((c[0] + 3 * h, c[1]), 3 * h, 150, 210, dxfattribs=attribs))

    planted("an arc through a text", crossing(arc_through), crossed_by("ARC " + PLANT_LAYER))

    def arcs_around(doc, ch, b, h):
        # Boxes that cover the text, curves that pass it by: an arc and a circle round it, and
        # an arc of a circle through it swept the other way.
        c, r = centre(b), 2 * (b[2] - b[0] + b[3] - b[1])
        ch.added(msp, msp.add_arc(c, r, 0, 270, dxfattribs=attribs))
        ch.added(msp, msp.add_circle(c, r * 1.1, dxfattribs=attribs))
        ch.added(msp, msp.add_arc((c[0] + 3 * h, c[1]), 3 * h, 300, 60, dxfattribs=attribs))

    planted("arcs and a circle round a text pass", crossing(arcs_around), not_crossed)

    def circle_through(doc, ch, b, h):
        c = centre(b)
        ch.added(msp, msp.add_circle((c[0], c[1] - 3 * h), 3 * h, dxfattribs=attribs))

    planted("a circle through a text", crossing(circle_through), crossed_by("CIRCLE " + PLANT_LAYER))

    def polyline_through(doc, ch, b, h):
        c = centre(b)
        ch.added(msp, msp.add_lwpolyline([(b[0] - 2, c[1] + h), c, (b[2] + 2, c[1] + h)], dxfattribs=attribs))

    planted("a polyline through a text", crossing(polyline_through), crossed_by("LWPOLYLINE " + PLANT_LAYER))

    def ellipse_through(doc, ch, b, h):
        c, a = centre(b), (b[2] - b[0]) + 4 * h
        ch.added(msp, msp.add_ellipse((c[0], c[1] - 2 * h), (a, 0, 0), 2 * h / a, dxfattribs=attribs))

    planted("an ellipse through a text", crossing(ellipse_through), crossed_by("ELLIPSE " + PLANT_LAYER))

    def spline_through(doc, ch, b, h):
        c = centre(b)
        # Symmetric about the text's middle, so the curve passes through it.
        points = [(b[0] - 3, c[1] - 2), (c[0] - 1, c[1] + 2), (c[0] + 1, c[1] - 2), (b[2] + 3, c[1] + 2)]
        ch.added(msp, msp.add_open_spline(points, dxfattribs=attribs))

    planted("a spline through a text", crossing(spline_through), crossed_by("SPLINE " + PLANT_LAYER))

    def leader_through(doc, ch, b, h):
        c = centre(b)
        ch.added(msp, msp.add_leader([(b[0] - 3, c[1] - 3), c, (b[2] + 3, c[1])], dxfattribs=attribs))

    planted("a leader through a text", crossing(leader_through), crossed_by("LEADER " + PLANT_LAYER))

    def multileader_through(doc, ch, b, h):
        from ezdxf.math import Vec2
        from ezdxf.render import mleader
        c = centre(b)
        ml = msp.add_multileader_mtext("Standard", dxfattribs=attribs)
        ml.set_content("X", char_height=h)
        # The builder ends the leader line a dogleg and a landing gap left of the text.
        ml.add_leader_line(mleader.ConnectionSide.left, [Vec2(c[0], c[1] - 3 * h)])
        ml.build(insert=Vec2(c[0] + ml.multileader.dxf.dogleg_length + ml.context.landing_gap_size, c[1] + 3 * h))
        ch.added(msp, ml.multileader)

    planted("a multileader through a text", crossing(multileader_through), crossed_by("MULTILEADER"))

    def block_through(doc, ch, b, h):
        name = "planted_block"
        if name not in doc.blocks:
            doc.blocks.new(name).add_line((-1, 0), (1, 0), dxfattribs=attribs)
        c = centre(b)
        ch.added(msp, msp.add_blockref(name, c, dxfattribs={"xscale": b[2] - b[0] + 2, "layer": PLANT_LAYER}))

    planted("an inserted block's line through a text", crossing(block_through), crossed_by("INSERT planted_block"))

    def dimension_text(doc):
        """A dimension text no line crosses, its dimension and another."""
        ds = dims(doc)
        for e, m in ds:
            key = ("DIMENSION " + m.plain_text(), tuple(rounded(centre(mtext_box(m)))))
            if key not in clean:
                return e, m, key, next(o for o, _ in ds if o is not e)
        raise LookupError("no dimension text without a line across it")

    def dimension_line(own):
        def change(doc, ch):
            e, m, key, other = dimension_text(doc)
            b = mtext_box(m)
            block = doc.blocks.get((e if own else other).dxf.geometry)
            y = (b[1] + b[3]) / 2
            ch.added(block, block.add_line((b[0] - 1, y), (b[2] + 1, y)))
            return key
        return change

    planted("another dimension's line through a dimension text", dimension_line(False),
            crossed_by("DIMENSION"))
    planted("a line of the dimension's own block through its text is its own", dimension_line(True), not_crossed)

    def balloon_leader(own):
        def change(doc, ch):
            _, _, marks, balloons = sheet_and_elevation(doc)
            m, key = uncrossed(doc, ("balloon",))
            carrier = m if own else next(b for b in balloons if b is not m)
            leader = next(e for e in msp if e.dxftype() == "LEADER" and e.dxf.get("annotation_handle") == carrier.dxf.handle)
            ch.vertices(leader, [tuple(v) for v in leader.vertices] + [tuple(centre(mtext_box(m))) + (0,)])
            return key
        return change

    planted("another balloon's leader through a balloon's text", balloon_leader(False), crossed_by("LEADER of BALLOON"))
    planted("a balloon's own leader through its text is its own", balloon_leader(True), not_crossed)

    # Marks beside what they name, found from the drawing's geometry.
    def column_of(doc):
        _, sheet, _, _ = sheet_and_elevation(doc)
        sheet = set(id(e) for e in sheet)
        elevation = [e for e in msp if id(e) not in sheet and not is_border(e) and e.dxf.layer != BORDER_LAYER]
        virtual = [v for e in msp if e.dxftype() == "INSERT" for v in e.virtual_entities()]
        return Column(elevation, virtual, base["factor"])

    def mark(doc, text):
        return next(m for m in sheet_and_elevation(doc)[2] if m.plain_text().strip() == text)

    def nozzle_front(column, name):
        segs = column.nozzles[name]
        xs = [p[0] for s in segs for p in s]
        ys = [p[1] for s in segs for p in s]
        return max(xs), (min(ys) + max(ys)) / 2

    def mark_beside_nozzle(doc, ch):
        column = column_of(doc)
        m = mark(doc, "N3")
        x, y = nozzle_front(column, "N1")
        b = mtext_box(m)
        move_to(ch, m, (x + 1 + (b[2] - b[0]) / 2, y))
        return None

    planted("a nozzle mark beside another nozzle", mark_beside_nozzle,
            lambda r, _: any(f.get("mark") == "N3" and f.get("nearer") == "N1" for f in r["nozzle_marks"]))

    def marks_swapped(doc, ch):
        a, b = mark(doc, "N3"), mark(doc, "N2")
        ca, cb = centre(mtext_box(a)), centre(mtext_box(b))
        move_to(ch, a, cb)
        move_to(ch, b, ca)
        return None

    planted("two nozzle marks out of order", marks_swapped,
            lambda r, _: any(f.get("side") == "right" for f in r["nozzle_marks"]))

    def opening_mark_beside_next(doc, ch):
        y, r = column_of(doc).openings[1]
        m = mark(doc, "M1")
        b = mtext_box(m)
        move_to(ch, m, (r + 1 + (b[2] - b[0]) / 2, y))
        return None

    planted("an opening mark beside the next opening", opening_mark_beside_next,
            lambda r, _: any(f.get("mark") == "M1" and f.get("nearer") == "M2" for f in r["opening_marks"]))

    def opening_mark_far(joined, tip_off=0.0):
        """joined: by a leader annotated with the mark, or "plain" by one of no text ending
        beside it, its arrow `tip_off` outside the circle."""
        def change(doc, ch):
            openings = column_of(doc).openings
            k = len(openings)
            y, r = openings[-1]
            m = mark(doc, "M%d" % k)
            b, h = mtext_box(m), m.dxf.char_height
            move_to(ch, m, (r + 5 * h + (b[2] - b[0]) / 2, y))
            if joined:
                rr = r + tip_off
                leader = ch.added(msp, msp.add_leader([(rr * 0.7071, y + rr * 0.7071),
                                                       (r + 5 * h - 0.3 * h, y)]))
                if joined != "plain":
                    leader.dxf.annotation_handle = m.dxf.handle
            return "M%d" % k
        return change

    planted("an opening mark five text heights from its opening", opening_mark_far(False),
            lambda r, k: any(f.get("mark") == k and f["heights"] > MARK_REACH for f in r["opening_marks"]))
    planted("an opening mark five text heights off, joined to it by its leader", opening_mark_far(True),
            lambda r, k: not any(f.get("mark") == k for f in r["opening_marks"]))
    planted("an opening mark five text heights off, a leader of no text from its opening to it",
            opening_mark_far("plain"), lambda r, k: not any(f.get("mark") == k for f in r["opening_marks"]))
    planted("an opening mark five text heights off, a leader of no text from beside its opening",
            opening_mark_far("plain", 2.0), lambda r, k: any(f.get("mark") == k for f in r["opening_marks"]))

    def tray_number(doc, column):
        """A tray number inside the shell (not one on a leader beside it) with a space below
        its tray taller than the number."""
        for k in range(2, len(column.trays)):
            m = mark(doc, str(k))
            b = mtext_box(m)
            if column.trays[k - 1] - column.trays[k] > m.dxf.char_height and -column.R <= b[0] and b[2] <= column.R:
                return k, m
        raise LookupError("no tray space a text high")

    def number_off_shell(doc, ch):
        column = column_of(doc)
        k, m = tray_number(doc, column)
        b = mtext_box(m)
        move_to(ch, m, (column.R + 1 + (b[2] - b[0]) / 2, centre(b)[1]))
        return "MTEXT %d" % k

    planted("a tray number outside the shell", number_off_shell,
            lambda r, t: any(f.get("text") == t and not f["inside_shell"] for f in r["tray_numbers"]))

    def number_below(doc, ch):
        column = column_of(doc)
        k, m = tray_number(doc, column)
        move_to(ch, m, (centre(mtext_box(m))[0], (column.trays[k - 1] + column.trays[k]) / 2))
        return "MTEXT %d" % k

    planted("a tray number in the space below its tray", number_below,
            lambda r, t: any(f.get("text") == t and not f["in_own_space"] for f in r["tray_numbers"]))

    def number_led_from_below(doc, ch):
        column = column_of(doc)
        k, m = tray_number(doc, column)
        b = mtext_box(m)
        y = centre(b)[1]
        move_to(ch, m, (column.R + 3 + (b[2] - b[0]) / 2, y))
        below = (column.trays[k - 1] + column.trays[k]) / 2
        style = "Standard" if "Standard" in doc.dimstyles else next(iter(doc.dimstyles)).dxf.name
        ch.added(msp, msp.add_leader([(0.5 * column.R, below), (column.R + 2.5, y)], dimstyle=style,
                                     dxfattribs=attribs))
        return "MTEXT %d" % k

    planted("a tray number beside the shell on a leader from the space below", number_led_from_below,
            lambda r, t: any(f.get("text") == t for f in r["tray_numbers"]))

    # Balloon leaders and stacks.
    def balloon(doc, n):
        _, _, _, balloons = sheet_and_elevation(doc)
        m = next(b for b in balloons if b.plain_text().strip() == n)
        leader = next(e for e in msp if e.dxftype() == "LEADER" and e.dxf.get("annotation_handle") == m.dxf.handle)
        return m, leader

    def leaders_crossing(doc, ch):
        _, a = balloon(doc, "5")
        _, b = balloon(doc, "11")
        (p, q) = [(v[0], v[1]) for v in b.vertices][:2]
        m = ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
        n = (-(q[1] - p[1]), q[0] - p[0])
        k = 3 / math.hypot(*n)
        ch.vertices(a, [(m[0] - n[0] * k, m[1] - n[1] * k, 0), (m[0] + n[0] * k, m[1] + n[1] * k, 0),
                        (m[0] + n[0] * k + 2.6, m[1] + n[1] * k, 0)])
        return None

    planted("two balloon leaders crossing", leaders_crossing,
            lambda r, _: any(set(f.get("leaders", ())) == {"5", "11"} for f in r["balloon_leaders"]))

    def stack_pulled(doc, ch):
        _, leader = balloon(doc, "12")
        ch.vertices(leader, [(v[0] + 20, v[1], 0) for v in leader.vertices])
        return None

    planted("a stacked balloon off its stack", stack_pulled,
            lambda r, _: any(f.get("stack") == ["11", "12"] for f in r["balloon_leaders"]))

    def stack_flipped(doc, ch):
        m, leader = balloon(doc, "10")
        j = leader.vertices[0]
        ch.vertices(leader, [(v[0], 2 * j[1] - v[1], 0) for v in leader.vertices])
        ch.set(m, "insert", (m.dxf.insert[0], 2 * j[1] - m.dxf.insert[1], 0))
        return None

    planted("a stacked balloon the wrong way", stack_flipped,
            lambda r, _: any(f.get("stack") == ["9", "10"] and "not below" in f["problem"] for f in r["balloon_leaders"]))

    def balloon_between(doc, ch):
        m, _ = balloon(doc, "1")
        a, _ = balloon(doc, "15")
        b, _ = balloon(doc, "16")
        ca, cb = centre(mtext_box(a)), centre(mtext_box(b))
        move_to(ch, m, ((ca[0] + cb[0]) / 2, (ca[1] + cb[1]) / 2))
        return None

    planted("a balloon between a stack's two", balloon_between,
            lambda r, _: any(f.get("stack") == ["15", "16"] and "between" in f["problem"] for f in r["balloon_leaders"]))

    # A chain's text four rows off its line.
    def chain_text(doc):
        ds = dims(doc)
        keys = {}
        for e, m in ds:
            k = line_key(e)
            if k:
                keys.setdefault(k[0], []).append((e, m, k[1], k[2]))
        group = max(keys.values(), key=len)
        return group[len(group) // 2]

    def far_text(joined):
        def change(doc, ch):
            e, m, u, p = chain_text(doc)
            style = e.override()
            gap = style.get("dimgap", 0.625) * (style.get("dimscale", 1.0) or 1.0)
            h = m.dxf.char_height
            n = (-u[1], u[0])
            c = centre(mtext_box(m))
            side = 1 if (c[0] - p[0]) * n[0] + (c[1] - p[1]) * n[1] >= 0 else -1
            (a, b) = span(e)
            mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
            off = gap + h / 2 + ROWS * (h + gap)  # the middle of the fourth row
            at = (mid[0] + side * n[0] * off, mid[1] + side * n[1] * off)
            move_to(ch, m, at)
            if joined:
                block = doc.blocks.get(e.dxf.geometry)
                edge = (mid[0] + side * n[0] * (off - h / 2), mid[1] + side * n[1] * (off - h / 2))
                ch.added(block, block.add_line(edge, mid))
            return at
        return change

    def far_at(r, at):
        return any(math.hypot(f["at"][0] - at[0], f["at"][1] - at[1]) < 0.01 for f in r["far_rows"])

    planted("a chain text in the fourth row", far_text(False), far_at)
    planted("a chain text in the fourth row joined to its span by its own line", far_text(True),
            lambda r, at: not far_at(r, at))

    def marks_close(doc, ch):
        marks = sheet_and_elevation(doc)[2]
        a, b = marks[0], marks[1]
        ba, bb = mtext_box(a), mtext_box(b)
        c = centre(ba)
        move_to(ch, b, (ba[2] + 0.5 + (bb[2] - bb[0]) / 2, c[1]))
        return {"MTEXT " + a.plain_text(), "MTEXT " + b.plain_text()}

    planted("two marks 0.5 mm apart stand nearer than the clearance", marks_close,
            lambda r, pair: any(set(n[:2]) == pair for n in r["near"]))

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

    def move_run(ch, run, dy):
        for e in run:
            if e.dxftype() == "LINE":
                ch.set(e, "start", (e.dxf.start[0], e.dxf.start[1] + dy, 0))
                ch.set(e, "end", (e.dxf.end[0], e.dxf.end[1] + dy, 0))
            elif e.dxftype() == "ARC":
                ch.set(e, "center", (e.dxf.center[0], e.dxf.center[1] + dy, 0))

    def t2_to_gap(fraction):
        """Moves T2 toward N3 until their outlines stand `fraction` of the clearance apart."""
        def change(doc, ch):
            f = factor_of(doc)
            shapes = nozzle_shapes(list(doc.modelspace()))
            gap = min(shape_gap(x, y) for x in shapes["N3"][1] for y in shapes["T2"][1])
            move_run(ch, nozzle_run(doc, "T2"), -(gap - fraction * PART_CLEARANCE / f))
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
        def change(doc, ch):
            f = factor_of(doc)
            circle = opening(doc, "M2")
            tray, d = nearest_tray(doc, circle)
            ch.set(circle, "radius", d - fraction * PART_CLEARANCE / f)
            return tray
        return change

    def meets(r, tray):
        return any(o["opening"] == "M2" and o["meets"] == tray for o in r["openings_across"])

    planted("M2 across a tray", opening_to_gap(-1.0), meets)
    planted("M2 nearer a tray than the clearance", opening_to_gap(0.5), meets)
    planted("M2 just beyond the clearance from the trays is clear", opening_to_gap(1.5),
            lambda r, tray: not any(o["opening"] == "M2" for o in r["openings_across"]))

    def m1_across(doc, ch):
        circle = opening(doc, "M1")
        top = max(l[0][1] for l in tangent_lines(list(doc.modelspace())))
        ch.set(circle, "center", (0.0, top - 0.5 * circle.dxf.radius, 0))
        return None

    planted("M1 across the top tangent line", m1_across,
            lambda r, _: any(o["opening"] == "M1" and o["meets"] == "tangent" for o in r["openings_across"]))
    # A value past its span's end: the overall height's, alone on its line, slid along it.
    def overall(doc):
        return max(dims(doc), key=lambda d: math.hypot(*(lambda s: (s[1][0] - s[0][0], s[1][1] - s[0][1]))(span(d[0]))))

    def slid_past(heights):
        def change(doc, ch):
            e, m = overall(doc)
            (a, b) = span(e)
            n = math.hypot(b[0] - a[0], b[1] - a[1])
            u = ((b[0] - a[0]) / n, (b[1] - a[1]) / n)
            box, h = mtext_box(m), m.dxf.char_height
            c = centre(box)
            half = (abs(u[0]) * (box[2] - box[0]) + abs(u[1]) * (box[3] - box[1])) / 2
            t = (c[0] - a[0]) * u[0] + (c[1] - a[1]) * u[1]
            by = n + heights * h + half - t
            at = (c[0] + u[0] * by, c[1] + u[1] * by)
            move_to(ch, m, at)
            return at
        return change

    def past_at(r, at):
        return any("past" in f and math.hypot(f["at"][0] - at[0], f["at"][1] - at[1]) < 0.01 for f in r["past_span"])

    planted("a value three text heights past its span's end", slid_past(3), past_at)
    planted("a value one text height past its span's end is beyond its arrow", slid_past(1),
            lambda r, at: not past_at(r, at))

    # An opening's diameter: its value and its lines.
    def diameter(doc, k):
        y, rad = column_of(doc).openings[k - 1]
        for e, m in dims(doc):
            (a, b) = (e.dxf.defpoint2[0], e.dxf.defpoint2[1]), (e.dxf.defpoint3[0], e.dxf.defpoint3[1])
            if abs(a[1] - y) < TOL and abs(b[1] - y) < TOL and abs(abs(a[0] - b[0]) - 2 * rad) < TOL:
                return e, m, y, rad
        raise LookupError("no diameter of M%d" % k)

    def diameter_far(doc, ch):
        e, m, y, rad = diameter(doc, 1)
        b, h = mtext_box(m), m.dxf.char_height
        move_to(ch, m, (rad + 6 * h + (b[2] - b[0]) / 2, y))
        return None

    planted("an opening's diameter six text heights from its circle", diameter_far,
            lambda r, _: any(f["opening"] == "M1" and f.get("heights", 0) > MARK_REACH for f in r["opening_sizes"]))

    def across_diameter(layer):
        def change(doc, ch):
            e, m, y, rad = diameter(doc, 1)
            (a, b) = drawn_line(span(e), doc.blocks.get(e.dxf.geometry))
            x = a[0] + 0.3 * (b[0] - a[0])
            ch.added(msp, msp.add_line((x, a[1] - 1), (x, a[1] + 1), dxfattribs={"layer": layer}))
            return layer
        return change

    def through_of(r, k="M1"):
        return {d for f in r["opening_sizes"] if f["opening"] == k for d in f.get("through", ())}

    planted("a line across an opening's diameter line", across_diameter(PLANT_LAYER),
            lambda r, layer: "LINE " + layer in through_of(r))
    planted("a centre line across an opening's diameter line is no finding", across_diameter(CENTRE_LAYER),
            lambda r, _: through_of(r) == through_of(base))

    # Nozzle marks and balloons in the dimension zone on the right of the shell.
    def into_zone(name, where):
        def change(doc, ch):
            z = base["zone"]
            m = balloon(doc, name)[0] if name.isdigit() else mark(doc, name)
            b = mtext_box(m)
            x = (z[0] + z[2]) / 2 if where == "in" else z[0] - (b[2] - b[0]) / 2 - 1
            move_to(ch, m, (x, (z[1] + z[3]) / 2))
            return ("BALLOON " if name.isdigit() else "MTEXT ") + m.plain_text()
        return change

    def in_zone(r, label):
        return any(f["text"] == label for f in r["dimension_zone"])

    planted("a balloon's number in the dimension zone", into_zone("5", "in"), in_zone)
    planted("a nozzle mark in the dimension zone", into_zone("N5", "in"), in_zone)
    planted("a nozzle mark just off the dimension zone is no finding", into_zone("N5", "off"),
            lambda r, label: not in_zone(r, label))

    def mark_off_nozzle(doc, ch):
        column = column_of(doc)
        m = mark(doc, "N5")
        xs = [p[0] for s in column.nozzles["N5"] for p in s]
        ys = [p[1] for s in column.nozzles["N5"] for p in s]
        b, h = mtext_box(m), m.dxf.char_height
        move_to(ch, m, (min(xs) - 5 * h - (b[2] - b[0]) / 2, (min(ys) + max(ys)) / 2))
        return None

    planted("a nozzle mark five text heights from its nozzle", mark_off_nozzle,
            lambda r, _: any(f.get("mark") == "N5" and f.get("heights", 0) > MARK_REACH for f in r["nozzle_marks"]))

    # Balloon leaders: short, and every leader read from its end to its text.
    def border_width(doc):
        border = union([extents(e) for e in msp if is_border(e)])
        return border[2] - border[0]

    def leader_of_length(share):
        def change(doc, ch):
            _, leader = balloon(doc, "1")
            v = [tuple(x) for x in leader.vertices]
            n = share * border_width(doc)
            ch.vertices(leader, [v[0], (v[0][0] + n - 2, v[0][1], 0), (v[0][0] + n, v[0][1], 0)])
            return None
        return change

    def long_one(r, _):
        return any(f.get("balloon") == "1" for f in r["balloon_leaders"])

    planted("a balloon's leader a fifth of the border's width", leader_of_length(1 / 5), long_one)
    planted("a balloon's leader a seventh of the border's width is short", leader_of_length(1 / 7),
            lambda r, _: not long_one(r, _))

    def landing(doc, n):
        m, leader = balloon(doc, n)
        v = [(x[0], x[1]) for x in leader.vertices]
        e, p = v[-2], v[-1]
        k = math.hypot(e[0] - p[0], e[1] - p[1])
        return m, leader, e, p, ((e[0] - p[0]) / k, (e[1] - p[1]) / k)

    def come_from(beyond):
        """Balloon 1's leader coming to its elbow from beyond its text, or from the elbow's side."""
        def change(doc, ch):
            m, leader, e, p, u = landing(doc, "1")
            h = m.dxf.char_height
            s = -1 if beyond else 1
            f = (e[0] + s * u[0] * (6 * h), e[1] + s * u[1] * (6 * h) - 5 * h)
            ch.vertices(leader, [(f[0], f[1], 0), (e[0], e[1], 0), (p[0], p[1], 0)])
            return "LEADER of BALLOON " + m.plain_text()
        return change

    def problem(r, label, what):
        return any(f.get("leader") == label and f["problem"] == what for f in r["leaders"])

    planted("a balloon's leader that runs past its text and turns back", come_from(True),
            lambda r, label: problem(r, label, "turns back"))
    planted("a balloon's leader that comes from beside its landing", come_from(False),
            lambda r, label: not problem(r, label, "turns back"))

    def landing_past(doc, ch):
        m, leader, e, p, u = landing(doc, "1")
        c = centre(mtext_box(m))
        v = [tuple(x) for x in leader.vertices]
        ch.vertices(leader, v[:-1] + [(c[0] - u[0], c[1] - u[1], 0)])
        return "LEADER of BALLOON " + m.plain_text()

    planted("a balloon's landing run past its text's middle", landing_past,
            lambda r, label: problem(r, label, "ends past its text's middle"))

    def across_balloon_leader(dimension):
        def change(doc, ch):
            _, leader = balloon(doc, "5")
            v = [(x[0], x[1]) for x in leader.vertices]
            mid = ((v[0][0] + v[1][0]) / 2, (v[0][1] + v[1][1]) / 2)
            if dimension:
                e, m = overall(doc)
                (a, b) = span(e)
                start = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
                d = (mid[0] - start[0], mid[1] - start[1])
                block = doc.blocks.get(e.dxf.geometry)
                ch.added(block, block.add_line(start, (mid[0] + 0.1 * d[0], mid[1] + 0.1 * d[1])))
                return "DIMENSION %s (its leader)" % m.plain_text()
            n = (-(v[1][1] - v[0][1]), v[1][0] - v[0][0])
            k = 3 / math.hypot(*n)
            ch.added(msp, msp.add_leader([(mid[0] - n[0] * k, mid[1] - n[1] * k), (mid[0] + n[0] * k, mid[1] + n[1] * k)],
                                         dxfattribs=attribs))
            return "LEADER " + PLANT_LAYER
        return change

    def crossing_pair(r, label):
        return any(set(f.get("leaders", ())) == {label, "LEADER of BALLOON 5"} for f in r["leaders"])

    planted("a leader across a balloon's leader", across_balloon_leader(False), crossing_pair)
    planted("a dimension's leader across a balloon's leader", across_balloon_leader(True), crossing_pair)

    # The values the job writes into the tables.
    def table_value(doc):
        border, sheet, _, _ = sheet_and_elevation(doc)
        placed = PointSet(sheet_text_points(doc, border), 1e-6 * max(border[2] - border[0], border[3] - border[1]))
        for e in sheet:
            if e.dxftype() == "TEXT" and e.plain_text().startswith("PN"):
                was = placed.get("TEXT", e.dxf.insert[0], e.dxf.insert[1])
                if was is not None and was[:1] != [e.plain_text()]:
                    return e
        raise LookupError("no value written into a table")

    def value_in_cell(r, t):
        return [f for f in r["table_values"] if f["text"] == t]

    def value_small(doc, ch):
        e = table_value(doc)
        ch.set(e, "height", LEAST_HEIGHT - 0.1)
        return "TEXT " + e.plain_text()

    planted("a table value of 2.4 mm", value_small,
            lambda r, t: any(f["problem"].startswith("under") for f in value_in_cell(r, t)))

    def value_widened(fill):
        """A value as wide as `fill` of its cell."""
        def change(doc, ch):
            e = table_value(doc)
            font = renderer_font()
            box = single_text_box(e, font.width if font else advance)
            cell = cell_round(centre(box), table_lines(list(msp)))
            ch.set(e, "width", e.dxf.get("width", 1.0) * fill * (cell[2] - cell[0]) / (box[2] - box[0]))
            return "TEXT " + e.plain_text()
        return change

    planted("a table value wider than its cell", value_widened(1.02),
            lambda r, t: any(f["problem"] == "out of its cell" for f in value_in_cell(r, t)))
    planted("a table value just inside its cell is no finding", value_widened(0.98),
            lambda r, t: not value_in_cell(r, t))
    if check_doc(doc) != base:
        missed.append("the plants left the drawing changed")
    return missed


def main(args):
    if args[:1] == ["--balloons"]:
        os.environ[BALLOONS], args = args[1], args[2:]
    stacks()
    run_reader(args, check, self_test)


if __name__ == "__main__":
    main(sys.argv[1:])
