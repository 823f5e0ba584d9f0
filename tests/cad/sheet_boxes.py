"""What the sheet readers share: a text's box as a plain font draws it, boxes and segments
against one another, a linear dimension's span, and the command line that reads (or
self-tests) many drawings at once and prints one JSON report per file."""
import json
import math
import multiprocessing
import os
import re
import sys

# Code points drawn full width (CJK, Hangul, full-width forms).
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


def text_box(lines, at, height, rotation, attachment, width_factor=1.0, measure=advance):
    """The box of the lines, each as wide as measure(line, height) says (by default at least
    the renderer's advance, by the classes above)."""
    w = max([measure(line, height) for line in lines] + [0.0]) * width_factor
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


def mtext_box(m, measure=advance):
    lines = m.plain_text().split("\n")
    rot = math.radians(m.dxf.get("rotation", 0.0))
    if m.dxf.hasattr("text_direction"):
        d = m.dxf.text_direction
        rot = math.atan2(d[1], d[0])
    return text_box(lines, (m.dxf.insert[0], m.dxf.insert[1]), m.dxf.char_height, rot,
                    m.dxf.get("attachment_point", 1), measure=measure)


def single_text_box(t, measure=advance):
    ha, va = t.dxf.get("halign", 0), t.dxf.get("valign", 0)
    col = 1 if ha in (1, 4) else (2 if ha == 2 else 0)
    row = 0 if va == 3 else (1 if va == 2 or ha == 4 else 2)
    at = t.dxf.align_point if (ha or va) else t.dxf.insert
    # A narrowed text (its width factor, group 41) is drawn narrower by every reader.
    return text_box([t.plain_text()], (at[0], at[1]), t.dxf.height,
                    math.radians(t.dxf.get("rotation", 0.0)), row * 3 + col + 1,
                    t.dxf.get("width", 1.0), measure)


def overlap(a, b, eps=1e-9):
    return a[0] < b[2] - eps and b[0] < a[2] - eps and a[1] < b[3] - eps and b[1] < a[3] - eps


def inside(a, room, eps=1e-9):
    return a[0] >= room[0] - eps and a[1] >= room[1] - eps and a[2] <= room[2] + eps and a[3] <= room[3] + eps


def union(boxes):
    boxes = [b for b in boxes if b]
    if not boxes:
        return None
    return [min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes)]


def segment_meets(a, b, box):
    """Whether the segment a-b passes through the inside of the box."""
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


def rounded(p):
    return [round(p[0], 3), round(p[1], 3)]


def sheet_factor(msp):
    """The scale factor N of the sheet's last "1:N" text, 0 when it has none."""
    factor = 0
    for e in msp:
        if e.dxftype() in ("TEXT", "MTEXT"):
            m = re.fullmatch(r"1:(\d+)", e.plain_text().strip())
            if m:
                factor = int(m.group(1))
    return factor


def run_reader(args, check, self_test):
    """[--self-test] [-j workers] drawing…: each drawing read by check (or self_test) in a pool
    of workers, the reports printed as one JSON object keyed by path."""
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


class FontAdvances:
    """The advances of an OpenType font's glyphs (its cmap and hmtx tables), in cap heights:
    the width a renderer that scales the font to the text's cap height gives a line."""

    def __init__(self, path):
        import struct
        with open(path, "rb") as f:
            data = f.read(12)
            count = struct.unpack(">H", data[4:6])[0]
            data += f.read(16 * count)
            tables = {}
            for i in range(count):
                tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
                tables[tag.decode("latin-1")] = (offset, length)

            def table(tag):
                offset, length = tables[tag]
                f.seek(offset)
                return f.read(length)

            head, hhea, os2 = table("head"), table("hhea"), table("OS/2")
            cap = struct.unpack_from(">h", os2, 88)[0] if len(os2) >= 90 else 0
            self.cap = cap or 0.73 * struct.unpack_from(">H", head, 18)[0]
            metrics = struct.unpack_from(">H", hhea, 34)[0]
            hmtx = table("hmtx")
            self.advances = struct.unpack_from(">" + "Hxx" * metrics, hmtx)
            self.glyphs = self._cmap(table("cmap"), struct)

    @staticmethod
    def _cmap(cmap, struct):
        """Code point -> glyph of the (3, 10) subtable (format 12), else the (3, 1) one."""
        n = struct.unpack_from(">H", cmap, 2)[0]
        subtables = {}
        for i in range(n):
            platform, encoding, offset = struct.unpack_from(">HHI", cmap, 4 + 8 * i)
            subtables[(platform, encoding)] = offset
        glyphs = {}
        if (3, 10) in subtables:
            at = subtables[(3, 10)]
            groups = struct.unpack_from(">I", cmap, at + 12)[0]
            for g in range(groups):
                start, end, glyph = struct.unpack_from(">III", cmap, at + 16 + 12 * g)
                for c in range(start, end + 1):
                    glyphs[c] = glyph + c - start
        elif (3, 1) in subtables:
            at = subtables[(3, 1)]
            segments = struct.unpack_from(">H", cmap, at + 6)[0] // 2
            ends = struct.unpack_from(">%dH" % segments, cmap, at + 14)
            starts = struct.unpack_from(">%dH" % segments, cmap, at + 16 + 2 * segments)
            deltas = struct.unpack_from(">%dh" % segments, cmap, at + 16 + 4 * segments)
            ranges_at = at + 16 + 6 * segments
            ranges = struct.unpack_from(">%dH" % segments, cmap, ranges_at)
            for s in range(segments):
                for c in range(starts[s], ends[s] + 1):
                    if ranges[s] == 0:
                        glyph = (c + deltas[s]) & 0xFFFF
                    else:
                        where = ranges_at + 2 * s + ranges[s] + 2 * (c - starts[s])
                        glyph = struct.unpack_from(">H", cmap, where)[0]
                        glyph = (glyph + deltas[s]) & 0xFFFF if glyph else 0
                    glyphs[c] = glyph
        return glyphs

    def width(self, line, height):
        last = self.advances[-1]
        total = 0
        for c in line:
            g = self.glyphs.get(ord(c), 0)
            total += self.advances[g] if g < len(self.advances) else last
        return total / self.cap * height


_font = []


def renderer_font():
    """The advances of the font the program's renderer draws with, from the run folder the
    readers start in; None when it is not there."""
    if not _font:
        path = os.path.join("fonts", "SourceHanSansSC-Regular.otf")
        _font.append(FontAdvances(path) if os.path.exists(path) else None)
    return _font[0]
