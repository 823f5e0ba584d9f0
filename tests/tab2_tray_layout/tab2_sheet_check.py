"""Reads saved tray drawings with ezdxf and reports, as one JSON object keyed by path, what a
draftsman would refuse on each sheet:
- "small_texts": texts under 2.5 mm on the sheet (the drawing is saved in sheet millimetres);
- "crossed": texts crossed by a line, an arc or a circle that is not their own (a dimension's
  lines are its text's own; a leader, a line of the drawing, is not), judged on the text's
  box shrunk by 12 % of its height on each side;
- "over_holes": texts whose box meets the hole field (the convex hull of the holes, grown by
  their radius);
- "overlaps": two texts whose boxes overlap;
- "outside": entities of the tray outside the border or on the title block;
- "far_from_span": dimension texts on their line that stand nearer another dimension's span
  than their own, and texts moved off their line with a leader (which names what they
  measure) that come within a text height of another dimension's span;
- "run_on": dimension texts on their line run on that stand more than four text heights past
  their span's end (a text that far off its span takes a leader);
- "leader_lines": the leaders of texts moved off their line (two lines of the drawing each: from
  the middle of the dimension line to an elbow, then into the text's near side) that meet
  another such leader, that turn back (the landing runs against the way the leader came, so
  that the leader runs past its text first) or that end past the middle of their text;
- "wrong_values": dimensions whose text is not the true length, the measured length times
  the factor of the title block's "1:<factor>";
- "audit": the audit's errors;
and what it read: "factor", "holes" (the circles after the tray's own, in the order drawn),
"hole_digest" (SHA-256 of "x y r" per hole, each number as Python writes it), "tray_radius",
"dimensions", "leaders" (dimension texts moved off their line, their leaders lines of the
drawing), "texts", "least_text".
The title block is what stands on the layer of the frame (lines) and of the sheet's texts,
inside the border; everything else is the tray.
Text boxes: the height of a line, and per character at least the advance of the program's
renderer font (in text heights: CJK and symbols 1.37, capitals 1.11, small letters 0.85,
digits 0.76, a blank 0.31, other signs 0.5); placed by the attachment point and rotated.
Usage: tab2_sheet_check.py [-j workers] drawing.dxf…
       tab2_sheet_check.py --self-test drawing.dxf…  (per drawing, the planted faults missed)"""
import hashlib
import math
import os
import sys

import ezdxf
from ezdxf import bbox

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cad"))
from ezdxf_check import dimension  # noqa: E402
from sheet_boxes import (  # noqa: E402
    centre, inside, mtext_box, overlap, rounded, sheet_factor,
    run_reader, segment_meets, single_text_box, span, to_segment, union)

LEAST_HEIGHT = 2.5  # sheet millimetres: the least legible height of digits and letters
SHRINK = 0.12  # of a text's height, taken off each side of its box before lines are tried
RUN_ON = 4  # text heights a text may stand past its span's end on its line run on
TOL = 1e-6  # sheet millimetres: points the drawing puts together
FRAME_LAYER, SHEET_TEXT_LAYER = "图框", "文本"
BORDER_WEIGHT, TITLE_WEIGHT = 70, 50


def shrunk(box, d):
    return [box[0] + d, box[1] + d, box[2] - d, box[3] - d]


def grown(box, d):
    return shrunk(box, -d)


def strictly_inside(p, box):
    return box[0] < p[0] < box[2] and box[1] < p[1] < box[3]


def arc_meets(c, r, a0, a1, box):
    """Whether the arc of centre c and radius r, counter-clockwise from a0 to a1 (radians;
    a full circle when a1 is None), passes through the inside of the box."""
    if box[0] >= box[2] or box[1] >= box[3]:
        return False
    near = math.hypot(max(box[0] - c[0], 0.0, c[0] - box[2]), max(box[1] - c[1], 0.0, c[1] - box[3]))
    far = max(math.hypot(x - c[0], y - c[1]) for x in (box[0], box[2]) for y in (box[1], box[3]))
    if not (near < r < far):
        return False

    def on_arc(a):
        if a1 is None:
            return True
        span = (a1 - a0) % (2 * math.pi)
        return (a - a0) % (2 * math.pi) <= span

    angles = [] if a1 is None else [a0 % (2 * math.pi), a1 % (2 * math.pi)]
    for x in (box[0], box[2]):
        if abs(x - c[0]) < r:
            dy = math.sqrt(r * r - (x - c[0]) ** 2)
            angles += [math.atan2(dy, x - c[0]) % (2 * math.pi), math.atan2(-dy, x - c[0]) % (2 * math.pi)]
    for y in (box[1], box[3]):
        if abs(y - c[1]) < r:
            dx = math.sqrt(r * r - (y - c[1]) ** 2)
            angles += [math.atan2(y - c[1], dx) % (2 * math.pi), math.atan2(y - c[1], -dx) % (2 * math.pi)]
    angles = sorted(set(angles))
    if not angles:
        angles = [0.0]
    for i, a in enumerate(angles):
        b = angles[i + 1] if i + 1 < len(angles) else angles[0] + 2 * math.pi
        m = (a + b) / 2
        if on_arc(m % (2 * math.pi)) and strictly_inside((c[0] + r * math.cos(m), c[1] + r * math.sin(m)), box):
            return True
    return False


def hull(points):
    """Convex hull, counter-clockwise (Andrew's monotone chain)."""
    pts = sorted(set(points))
    if len(pts) <= 2:
        return pts

    def turn(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and turn(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and turn(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def polygon_meets(poly, box):
    """Whether a convex polygon and a box share inside points (separating axes)."""
    if not poly or box[0] >= box[2] or box[1] >= box[3]:
        return False
    corners = [(box[0], box[1]), (box[2], box[1]), (box[2], box[3]), (box[0], box[3])]
    if max(p[0] for p in poly) <= box[0] or min(p[0] for p in poly) >= box[2]:
        return False
    if max(p[1] for p in poly) <= box[1] or min(p[1] for p in poly) >= box[3]:
        return False
    n = len(poly)
    if n < 3:
        return any(segment_meets(poly[i], poly[(i + 1) % n], box) for i in range(n)) or \
            any(strictly_inside(p, box) for p in poly)
    for i in range(n):
        a, b = poly[i], poly[(i + 1) % n]
        nx, ny = b[1] - a[1], a[0] - b[0]  # outward for a counter-clockwise polygon
        edge = nx * a[0] + ny * a[1]
        if min(nx * x + ny * y for x, y in corners) >= edge:
            return False
    return True


def text_moved(e):
    """DIMTMOVE 2 (the text moved off its line; its leader is drawn beside) among the
    dimension's own style overrides."""
    if not e.has_xdata("ACAD"):
        return False
    tags = [(t.code, t.value) for t in e.get_xdata("ACAD")]
    return any(c == 1070 and v == 279 and i + 1 < len(tags) and tags[i + 1][1] == 2
               for i, (c, v) in enumerate(tags))


def text_height_of(block):
    return next((g.dxf.char_height for g in block if g.dxftype() == "MTEXT"), 0.0)


def describe(e):
    t = e.dxftype()
    if t in ("MTEXT", "TEXT"):
        return t + " " + e.plain_text()
    return t


def entity_box(e):
    try:
        b = bbox.extents([e])
    except Exception:  # noqa: BLE001 - an entity the add-on cannot measure
        return None
    if not b.has_data:
        return None
    return [b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y]


def past_span(box, seg):
    """How far a box stands past the ends of a span, along it: 0 when it reaches into it."""
    (ax, ay), (bx, by) = seg
    n = math.hypot(bx - ax, by - ay)
    if n == 0:
        return 0.0
    u = ((bx - ax) / n, (by - ay) / n)
    ts = [(x - ax) * u[0] + (y - ay) * u[1] for x in (box[0], box[2]) for y in (box[1], box[3])]
    return max(-max(ts), min(ts) - n, 0.0)


def segments_cross(p1, p2, q1, q2):
    """Whether two segments meet (touching included)."""
    def turn(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    def on(o, a, p):
        return min(o[0], a[0]) - TOL <= p[0] <= max(o[0], a[0]) + TOL and \
            min(o[1], a[1]) - TOL <= p[1] <= max(o[1], a[1]) + TOL
    d1, d2, d3, d4 = turn(q1, q2, p1), turn(q1, q2, p2), turn(p1, p2, q1), turn(p1, p2, q2)
    if ((d1 > 0 > d2) or (d1 < 0 < d2)) and ((d3 > 0 > d4) or (d3 < 0 < d4)):
        return True
    return any(abs(d) <= TOL * max(1.0, math.hypot(b[0] - a[0], b[1] - a[1])) and on(a, b, p)
               for d, a, b, p in ((d1, q1, q2, p1), (d2, q1, q2, p2), (d3, p1, p2, q1), (d4, p1, p2, q2)))


def leader_problems(leaders):
    """leaders: (label, [from, elbow, end], text box). Leaders that meet, that turn back into
    their landing, or whose landing ends past its text's middle."""
    found = []
    for i, (la, va, _) in enumerate(leaders):
        for lb, vb, _ in leaders[i + 1:]:
            if any(segments_cross(p1, p2, q1, q2) for p1, p2 in zip(va, va[1:]) for q1, q2 in zip(vb, vb[1:])):
                found.append({"leaders": [la, lb]})
    for label, v, box in leaders:
        f, e, p = v
        n = math.hypot(e[0] - p[0], e[1] - p[1])
        if n > 0:
            u = ((e[0] - p[0]) / n, (e[1] - p[1]) / n)
            if (f[0] - e[0]) * u[0] + (f[1] - e[1]) * u[1] < -TOL:
                found.append({"text": label, "problem": "turns back", "at": rounded(e)})
            c = centre(box)
            if (c[0] - p[0]) * -u[0] + (c[1] - p[1]) * -u[1] < 0:
                found.append({"text": label, "problem": "ends past its text's middle", "at": rounded(p)})
    return found


def leaders_of(moved, lines):
    """moved: (label, span, text box) of texts moved off their line; lines: (start, end) of
    the drawing. Each leader that starts at the middle of its dimension line and turns once."""
    out = []
    for label, (a, b), box in moved:
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        first = next(((s, e) for s, e in lines if math.hypot(s[0] - mid[0], s[1] - mid[1]) <= TOL), None)
        if first is None:
            continue
        landing = next(((s, e) for s, e in lines if (s, e) != first
                        and math.hypot(s[0] - first[1][0], s[1] - first[1][1]) <= TOL), None)
        if landing is not None:
            out.append((label, [first[0], first[1], landing[1]], box))
    return out


def check(path):
    return check_doc(ezdxf.readfile(path))


def check_doc(doc):
    audit = doc.audit()
    msp = doc.modelspace()
    report = {"audit": [str(x.message) for x in audit.errors], "small_texts": [], "crossed": [],
              "over_holes": [], "overlaps": [], "outside": [], "far_from_span": [], "run_on": [], "leader_lines": [],
              "wrong_values": [],
              "factor": 0, "holes": 0, "hole_digest": "", "tray_radius": 0, "dimensions": 0,
              "leaders": 0, "texts": 0, "least_text": None}
    factor = sheet_factor(msp)
    report["factor"] = factor
    if not factor:
        report["audit"].append("no scale text 1:<factor>")
        return report

    frame = [e for e in msp if e.dxftype() == "LINE" and e.dxf.layer == FRAME_LAYER]
    border = union([entity_box(e) for e in frame if e.dxf.get("lineweight", -1) == BORDER_WEIGHT])
    title = union([entity_box(e) for e in frame if e.dxf.get("lineweight", -1) == TITLE_WEIGHT])
    if not border or not title:
        report["audit"].append("no border or no title block")
        return report

    # Every text with its box, its height and its owner; every line, arc and circle with its
    # owner (a dimension owns the lines of its geometry block).
    texts = []  # (label, box, height, owner)
    segments = []  # (a, b, owner)
    curves = []  # (centre, radius, start, end or None, owner)
    circles = [e for e in msp if e.dxftype() == "CIRCLE"]
    tray_circle = circles[0] if circles else None
    holes = circles[1:]
    dims = []  # (label, text box, span)
    tray_parts = []  # (label, box or segment) of the tray, for the border and the title block
    for e in msp:
        t, owner = e.dxftype(), e.dxf.handle
        if t in ("TEXT", "MTEXT"):
            box = single_text_box(e) if t == "TEXT" else mtext_box(e)
            texts.append((describe(e), box, e.dxf.height if t == "TEXT" else e.dxf.char_height, owner))
            if e.dxf.layer != SHEET_TEXT_LAYER:
                tray_parts.append((describe(e), box))
        elif t == "LINE":
            a, b = (e.dxf.start[0], e.dxf.start[1]), (e.dxf.end[0], e.dxf.end[1])
            segments.append((a, b, owner))
            if e.dxf.layer != FRAME_LAYER:
                tray_parts.append(("LINE", [min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])]))
        elif t == "ARC":
            c = (e.dxf.center[0], e.dxf.center[1])
            curves.append((c, e.dxf.radius, math.radians(e.dxf.start_angle), math.radians(e.dxf.end_angle), owner))
            tray_parts.append(("ARC", entity_box(e)))
        elif t == "CIRCLE" and e is tray_circle:
            curves.append(((e.dxf.center[0], e.dxf.center[1]), e.dxf.radius, 0.0, None, owner))
            tray_parts.append(("CIRCLE", entity_box(e)))
        elif t == "DIMENSION":
            report["dimensions"] += 1
            block = doc.blocks.get(e.dxf.geometry)
            shown, shown_box = None, None
            own = []
            for g in block:
                gt = g.dxftype()
                if gt == "MTEXT":
                    shown, shown_box = g.plain_text(), mtext_box(g)
                    texts.append(("DIMENSION " + shown, shown_box, g.dxf.char_height, owner))
                elif gt == "LINE":
                    own.append(((g.dxf.start[0], g.dxf.start[1]), (g.dxf.end[0], g.dxf.end[1])))
                elif gt == "SOLID":
                    v = [(g.dxf.vtx0[0], g.dxf.vtx0[1]), (g.dxf.vtx1[0], g.dxf.vtx1[1]), (g.dxf.vtx2[0], g.dxf.vtx2[1])]
                    own.extend(zip(v, v[1:] + v[:1]))
            for a, b in own:
                segments.append((a, b, owner))
                tray_parts.append(("DIMENSION " + (shown or ""), [min(a[0], b[0]), min(a[1], b[1]),
                                                                   max(a[0], b[0]), max(a[1], b[1])]))
            if shown_box:
                tray_parts.append(("DIMENSION " + shown, shown_box))
                moved = text_moved(e)
                report["leaders"] += moved
                dims.append(("DIMENSION " + shown, shown_box, span(e), moved, text_height_of(block)))
            read = dimension(e)
            true = "%.0f" % (read["measurement"] * factor)
            if not (shown == read["text"] == read["shown"] == true):
                report["wrong_values"].append({"true": true, "drawn": shown, "text": read["text"],
                                               "style": read["shown"]})
        elif t in ("LEADER", "MULTILEADER", "LWPOLYLINE", "POLYLINE", "INSERT", "ELLIPSE", "SPLINE"):
            report["audit"].append("an entity the tray drawing does not make: " + t)

    # Holes, in the order drawn.
    digest = hashlib.sha256()
    centres = []
    for h in holes:
        x, y, r = h.dxf.center[0], h.dxf.center[1], h.dxf.radius
        digest.update(("%r %r %r\n" % (x, y, r)).encode())
        centres.append((x, y))
    report["holes"] = len(holes)
    report["hole_digest"] = digest.hexdigest()
    report["tray_radius"] = tray_circle.dxf.radius if tray_circle else 0
    field = hull(centres)
    hole_r = max((h.dxf.radius for h in holes), default=0.0)
    if holes:
        box = union([[x - hole_r, y - hole_r, x + hole_r, y + hole_r] for x, y in centres])
        tray_parts.append(("holes", box))

    report["texts"] = len(texts)
    for label, box, height, owner in texts:
        if report["least_text"] is None or height < report["least_text"]:
            report["least_text"] = height
        if height < LEAST_HEIGHT - 1e-6:
            report["small_texts"].append({"text": label, "height": height})
        s = shrunk(box, SHRINK * height)
        by = [o for a, b, o in segments if o != owner and segment_meets(a, b, s)]
        by += [o for c, r, a0, a1, o in curves if o != owner and arc_meets(c, r, a0, a1, s)]
        if by:
            report["crossed"].append({"text": label, "at": rounded(centre(box)), "by": len(by)})
        if polygon_meets(field, grown(box, hole_r)):
            report["over_holes"].append({"text": label, "at": rounded(centre(box))})
    ordered = sorted(texts, key=lambda x: x[1][0])
    for i, (la, a, _, _) in enumerate(ordered):
        for lb, b, _, _ in ordered[i + 1:]:
            if b[0] >= a[2]:
                break
            if overlap(a, b):
                report["overlaps"].append([la, lb, rounded(centre(a))])
    for label, box in tray_parts:
        if not box:
            continue
        if not inside(box, border):
            report["outside"].append(label)
        elif overlap(box, title):
            report["outside"].append(label + " (on the title block)")

    boxes = [(min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])) for _, _, (a, b), _, _ in dims]
    for i, (label, box, own, moved, height) in enumerate(dims):
        c = centre(box)
        if moved:
            near = [other for j, (other, _, seg, _, _) in enumerate(dims)
                    if j != i and segment_meets(seg[0], seg[1], grown(box, height))]
            if near:
                report["far_from_span"].append({"text": label, "at": rounded(c), "by the line of": near[0]})
            continue
        d = to_segment(c, own)
        for j, (other, _, seg, _, _) in enumerate(dims):
            bx = boxes[j]
            if j == i or max(bx[0] - c[0], 0.0, c[0] - bx[2]) > d or max(bx[1] - c[1], 0.0, c[1] - bx[3]) > d:
                continue
            e = to_segment(c, seg)
            if e <= d:
                report["far_from_span"].append({"text": label, "at": rounded(c), "own": round(d, 3),
                                                "nearer": other, "distance": round(e, 3)})
                break
        past = past_span(box, own)
        if height > 0 and past > RUN_ON * height + 1e-6:
            report["run_on"].append({"text": label, "at": rounded(c), "past": round(past / height, 2)})
    drawing_lines = [((e.dxf.start[0], e.dxf.start[1]), (e.dxf.end[0], e.dxf.end[1])) for e in msp
                     if e.dxftype() == "LINE" and e.dxf.layer != FRAME_LAYER]
    report["leader_lines"] = leader_problems(leaders_of([(label, own, box) for label, box, own, moved, _ in dims if moved],
                                                   drawing_lines))
    return report


def self_test(path):
    """Plants each kind of fault into copies of a drawing and tells which the check misses,
    so that a sweep of clean drawings cannot pass because the check went blind."""
    missed = []
    clean = check(path)

    def planted(what, change, found):
        doc = ezdxf.readfile(path)
        try:
            setup = change(doc)
            if not found(check_doc(doc), setup):
                missed.append(what)
        except Exception as e:  # noqa: BLE001 - a drawing without what the plant needs
            missed.append("%s: %s" % (what, e))

    def dim_texts(doc):
        out = []
        for e in doc.modelspace():
            if e.dxftype() == "DIMENSION":
                for g in doc.blocks.get(e.dxf.geometry):
                    if g.dxftype() == "MTEXT":
                        out.append((e, g))
        return out

    def move_to(m, point):
        c = centre(mtext_box(m))
        m.dxf.insert = (m.dxf.insert[0] + point[0] - c[0], m.dxf.insert[1] + point[1] - c[1], 0)

    def labelled(r, key, label):
        return any(x["text"] == label for x in r[key])

    def small(doc):
        for e in doc.modelspace():  # every other text at least legible
            if e.dxftype() == "TEXT":
                e.dxf.height = max(e.dxf.height, LEAST_HEIGHT)
        for _, g in dim_texts(doc):
            g.dxf.char_height = max(g.dxf.char_height, LEAST_HEIGHT)
        m = dim_texts(doc)[0][1]
        m.dxf.char_height = LEAST_HEIGHT - 0.01
        return "DIMENSION " + m.plain_text()

    planted("a dimension text of 2.49 mm", small, lambda r, t: [x["text"] for x in r["small_texts"]] == [t])

    def on_the_circle(doc):
        c = [e for e in doc.modelspace() if e.dxftype() == "CIRCLE"][0]
        m = dim_texts(doc)[0][1]
        move_to(m, (c.dxf.center[0] - c.dxf.radius, c.dxf.center[1] - c.dxf.radius * 0.3))
        return "DIMENSION " + m.plain_text()

    planted("a dimension text on the tray's circle", on_the_circle, lambda r, t: labelled(r, "crossed", t))

    def line_at(fraction):
        def plant(doc):
            m = dim_texts(doc)[-1][1]
            box, h = mtext_box(m), m.dxf.char_height
            y = box[1] + fraction * h
            doc.modelspace().add_line((box[0] - 1, y), (box[2] + 1, y))
            return "DIMENSION " + m.plain_text()
        return plant

    # The shrinking: a line 10 % of the height inside the box's edge passes, one at 14 % does not.
    planted("a line 14 % inside a text's box", line_at(0.14), lambda r, t: labelled(r, "crossed", t))
    planted("a line 10 % inside a text's box taken for a crossing", line_at(0.10),
            lambda r, t: not labelled(r, "crossed", t))

    def over_the_field(doc):
        msp = doc.modelspace()
        holes = [e for e in msp if e.dxftype() == "CIRCLE"][1:]
        x = sum(h.dxf.center[0] for h in holes) / len(holes)
        y = sum(h.dxf.center[1] for h in holes) / len(holes)
        m = dim_texts(doc)[0][1]
        box = mtext_box(m)
        w, h = box[2] - box[0], box[3] - box[1]
        for hole in holes:  # a clearing under the text: the field is the holes' hull
            hx, hy, hr = hole.dxf.center[0], hole.dxf.center[1], hole.dxf.radius
            if abs(hx - x) < w + hr and abs(hy - y) < h + hr:
                msp.delete_entity(hole)
        move_to(m, (x, y))
        return "DIMENSION " + m.plain_text()

    planted("a dimension text in a clearing of the hole field", over_the_field,
            lambda r, t: labelled(r, "over_holes", t))

    def on_another(doc):
        (_, a), (_, b) = dim_texts(doc)[:2]
        move_to(b, centre(mtext_box(a)))
        return {"DIMENSION " + a.plain_text(), "DIMENSION " + b.plain_text()}

    planted("a dimension text on another", on_another, lambda r, pair: any(set(o[:2]) == pair for o in r["overlaps"]))

    def beside_another(doc):
        ds = dim_texts(doc)
        (a, text), target = ds[0], None
        own = span(a)
        for e, _ in ds[1:]:
            s = span(e)
            mid = ((s[0][0] + s[1][0]) / 2, (s[0][1] + s[1][1]) / 2)
            if to_segment(mid, own) > 5:
                target = mid
                break
        move_to(text, target)
        return target

    planted("a dimension text on another's span", beside_another,
            lambda r, at: any(abs(f["at"][0] - at[0]) < 1e-3 and abs(f["at"][1] - at[1]) < 1e-3
                              for f in r["far_from_span"]))

    def moved_by_another(doc):
        (a, text), (b, _) = dim_texts(doc)[:2]
        tags = [(t.code, t.value) for t in a.get_xdata("ACAD")] if a.has_xdata("ACAD") else \
            [(1000, "DSTYLE"), (1002, "{"), (1002, "}")]
        a.set_xdata("ACAD", tags[:-1] + [(1070, 279), (1070, 2)] + tags[-1:])
        (p, q) = span(b)
        mid = ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
        move_to(text, (mid[0] - text.dxf.char_height, mid[1]))
        return "DIMENSION " + text.plain_text()

    planted("a text moved off its line, by another's", moved_by_another,
            lambda r, t: r["leaders"] >= 1 and any(f["text"] == t and "by the line of" in f
                                                   for f in r["far_from_span"]))

    def off_the_border(doc):
        m = dim_texts(doc)[0][1]
        frame = [e for e in doc.modelspace() if e.dxftype() == "LINE" and e.dxf.layer == FRAME_LAYER]
        border = union([entity_box(e) for e in frame if e.dxf.get("lineweight", -1) == BORDER_WEIGHT])
        move_to(m, (border[0] - 20, border[3] + 20))
        return "DIMENSION " + m.plain_text()

    planted("a dimension text off the border", off_the_border, lambda r, t: t in r["outside"])

    def on_the_title(doc):
        m = dim_texts(doc)[0][1]
        t = next(e for e in doc.modelspace() if e.dxftype() == "TEXT" and e.dxf.layer == SHEET_TEXT_LAYER)
        move_to(m, centre(single_text_box(t)))
        return "DIMENSION " + m.plain_text() + " (on the title block)"

    planted("a dimension text on the title block", on_the_title, lambda r, t: t in r["outside"])

    def wrong_value(doc):
        m = dim_texts(doc)[0][1]
        m.text = "1" + m.text

    planted("a dimension showing a wrong value", wrong_value, lambda r, _: len(r["wrong_values"]) == 1)

    def hole_moved(doc):
        h = [e for e in doc.modelspace() if e.dxftype() == "CIRCLE"][-1]
        x, y, _ = h.dxf.center
        h.dxf.center = (math.nextafter(x, math.inf), y, 0)

    planted("a hole moved by the least step", hole_moved,
            lambda r, _: r["holes"] == clean["holes"] and r["hole_digest"] != clean["hole_digest"])

    def hole_gone(doc):
        msp = doc.modelspace()
        msp.delete_entity([e for e in msp if e.dxftype() == "CIRCLE"][1])

    planted("a hole taken away", hole_gone, lambda r, _: r["holes"] == clean["holes"] - 1)

    def on_line(doc):
        """A dimension whose text stands on its line, with its span's unit and length."""
        for e, m in dim_texts(doc):
            if not text_moved(e):
                (a, b) = span(e)
                n = math.hypot(b[0] - a[0], b[1] - a[1])
                if n > 0:
                    return e, m, a, ((b[0] - a[0]) / n, (b[1] - a[1]) / n), n
        raise LookupError("no text on its line")

    def run_on_by(heights):
        def plant(doc):
            e, m, a, u, n = on_line(doc)
            box, h = mtext_box(m), m.dxf.char_height
            c = centre(box)
            half = (abs(u[0]) * (box[2] - box[0]) + abs(u[1]) * (box[3] - box[1])) / 2
            by = n + heights * h + half - ((c[0] - a[0]) * u[0] + (c[1] - a[1]) * u[1])
            move_to(m, (c[0] + u[0] * by, c[1] + u[1] * by))
            return "DIMENSION " + m.plain_text()
        return plant

    planted("a text five text heights past its span's end on its line", run_on_by(5),
            lambda r, t: labelled(r, "run_on", t))
    planted("a text two text heights past its span's end on its line reads as its own", run_on_by(2),
            lambda r, t: not labelled(r, "run_on", t))

    def with_leader(doc, e, m, offset, at_side):
        """Moves the text of e off its line by offset from the middle of its dimension line
        and draws its leader into its near side as the sheet does, the elbow a text height
        out; at_side: the leader comes from beside the text, else from below its middle."""
        tags = [(t.code, t.value) for t in e.get_xdata("ACAD")] if e.has_xdata("ACAD") else \
            [(1000, "DSTYLE"), (1002, "{"), (1002, "}")]
        e.set_xdata("ACAD", tags[:-1] + [(1070, 279), (1070, 2)] + tags[-1:])
        (a, b) = span(e)
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        box, h = mtext_box(m), m.dxf.char_height
        w = box[2] - box[0]
        c = (mid[0] + offset[0] + (w / 2 + 3 * h if at_side else 0), mid[1] + offset[1])
        move_to(m, c)
        end = (c[0] - w / 2 - 0.625, c[1])
        elbow = (end[0] - h, end[1])
        msp = doc.modelspace()
        msp.add_line(mid, elbow)
        msp.add_line(elbow, end)
        return "DIMENSION " + m.plain_text(), mid, elbow

    def leader_plant(at_side):
        def plant(doc):
            e, m, _, _, _ = on_line(doc)
            return with_leader(doc, e, m, (0, 4 * m.dxf.char_height), at_side)[0]
        return plant

    def turns_back(r, t):
        return any(f.get("text") == t and f["problem"] == "turns back" for f in r["leader_lines"])

    planted("a leader from below its text's middle that turns back", leader_plant(False), turns_back)
    planted("a leader from beside its text", leader_plant(True), lambda r, t: not turns_back(r, t))

    def leaders_crossing(doc):
        ds = [(e, m) for e, m in dim_texts(doc) if not text_moved(e)]
        (e1, m1), (e2, m2) = ds[:2]
        l1, mid1, _ = with_leader(doc, e1, m1, (0, 4 * m1.dxf.char_height), True)
        (a, b) = span(e2)
        mid2 = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        # The second's text stands where its leader must cross the first's.
        l2, _, _ = with_leader(doc, e2, m2, (2 * (mid1[0] - mid2[0]) + 8 * m1.dxf.char_height,
                                             2 * (mid1[1] - mid2[1]) + 2 * m1.dxf.char_height), True)
        return {l1, l2}

    planted("two leaders crossing", leaders_crossing,
            lambda r, pair: any(set(f.get("leaders", ())) == pair for f in r["leader_lines"]))
    return missed


def main(args):
    run_reader(args, check, self_test)


if __name__ == "__main__":
    main(sys.argv[1:])
