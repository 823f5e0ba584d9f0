#!/usr/bin/env python3
"""Draws the program's SVG pictures into resources/icons/ and lists them in velmora.qrc.

Run it after changing a picture: python3 resources/draw_icons.py
The pictures use only what Qt's SVG renderer supports (SVG Tiny 1.2: no patterns, no clip paths).
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "icons")

INK = "#1f1f1f"
ZONE = "#9fcdf2"      # highlighted zone
ZONE_EDGE = "#3c8dd0"
DIM = "#c0392b"       # dimension lines and symbols
FLOW = "#1f5f99"
FONT = "font-family=\"DejaVu Sans, Arial, sans-serif\""


def fmt(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def svg(width, height, body, view=None):
    view = view or f"0 0 {width} {height}"
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
            f'width="{width}" height="{height}" viewBox="{view}">\n{body}</svg>\n')


# ---------------------------------------------------------------- status marks (16x16)

def sheet():
    return ('  <path d="M2.5 0.5H9.5L13.5 4.5V15.5H2.5Z" fill="#ffffff" stroke="#000000" '
            'stroke-width="1" stroke-linejoin="round"/>\n'
            '  <path d="M9.5 0.5V4.5H13.5" fill="#e4e4e4" stroke="#000000" stroke-width="1" '
            'stroke-linejoin="round"/>\n'
            '  <path d="M4.5 6.5H9.5M4.5 8.5H8M4.5 10.5H7" stroke="#9a9a9a" stroke-width="1"/>\n')


def badge(color, mark):
    return (f'  <circle cx="11.5" cy="11.5" r="4.2" fill="{color}" stroke="#ffffff" stroke-width="0.8"/>\n'
            f'{mark}')


def status_icons():
    white = 'stroke="#ffffff" stroke-width="1.4" stroke-linecap="round" stroke-linejoin="round" fill="none"'
    return {
        "1_setup_right.svg": svg(16, 16, sheet() + badge(
            "#2e9d47", f'  <path d="M9.6 11.6L11 13.1L13.5 10.2" {white}/>\n')),
        "2_setup_err.svg": svg(16, 16, sheet() + badge(
            "#d6372c", f'  <path d="M10 10L13 13M13 10L10 13" {white}/>\n')),
        "3_setup_changed.svg": svg(16, 16, sheet() + badge(
            "#43a9e8", '  <circle cx="11.5" cy="9.5" r="0.85" fill="#ffffff"/>\n'
                       f'  <path d="M11.5 11.3V13.6" {white}/>\n')),
        "4_setup_start.svg": svg(16, 16, sheet()),
    }


# ---------------------------------------------------------------- drawing helpers

def arrow_head(x, y, dx, dy, size=6, color=DIM):
    """A filled head whose tip is at (x, y), pointing along (dx, dy)."""
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    bx, by = x - ux * size, y - uy * size
    px, py = -uy * size * 0.38, ux * size * 0.38
    return (f'  <polygon points="{fmt(x)},{fmt(y)} {fmt(bx + px)},{fmt(by + py)} '
            f'{fmt(bx - px)},{fmt(by - py)}" fill="{color}"/>\n')


def dim_line(x1, y1, x2, y2, outside=False, color=DIM, size=6):
    """A dimension line with heads at both ends; outside puts the heads outside the span."""
    out = f'  <line x1="{fmt(x1)}" y1="{fmt(y1)}" x2="{fmt(x2)}" y2="{fmt(y2)}" stroke="{color}" stroke-width="1"/>\n'
    dx, dy = x2 - x1, y2 - y1
    if outside:
        n = math.hypot(dx, dy)
        ex, ey = dx / n * 10, dy / n * 10
        out += (f'  <line x1="{fmt(x1 - ex)}" y1="{fmt(y1 - ey)}" x2="{fmt(x1)}" y2="{fmt(y1)}" stroke="{color}" stroke-width="1"/>\n'
                f'  <line x1="{fmt(x2)}" y1="{fmt(y2)}" x2="{fmt(x2 + ex)}" y2="{fmt(y2 + ey)}" stroke="{color}" stroke-width="1"/>\n')
        out += arrow_head(x1, y1, dx, dy, size, color) + arrow_head(x2, y2, -dx, -dy, size, color)
    else:
        out += arrow_head(x1, y1, -dx, -dy, size, color) + arrow_head(x2, y2, dx, dy, size, color)
    return out


def ext_line(x1, y1, x2, y2, color=DIM):
    return (f'  <line x1="{fmt(x1)}" y1="{fmt(y1)}" x2="{fmt(x2)}" y2="{fmt(y2)}" stroke="{color}" '
            f'stroke-width="0.8"/>\n')


def text(x, y, s, size=13, color=DIM, anchor="middle", italic=True):
    style = ' font-style="italic"' if italic else ''
    return (f'  <text x="{fmt(x)}" y="{fmt(y)}" {FONT} font-size="{size}"{style} '
            f'text-anchor="{anchor}" fill="{color}">{s}</text>\n')


# ---------------------------------------------------------------- tray plan (314x314)
# The tab-2 zone pictures: a plan of the round tray as the tray drawing lays it out. The
# outlet weir is the vertical chord on the left (blue), the inlet weir the one on the right
# (red); the liquid flows from right to left; the joints of a tray made of pieces are
# horizontal lines across the perforated zone, where the drawing puts them. The canvas is
# transparent so the picture sits on its group like the form's own widgets.

WEIR_OUT = "#2b6fc2"   # outlet weir (left)
WEIR_IN = "#c8372d"    # inlet weir (right)
HOLES_FILL = "#ffe2b3"
JOINT = "#555555"
# Joint positions as fractions of the perforated zone's half height (tray drawing's rule).
JOINTS = {1: (), 3: (-0.5, 0.5), 4: (-0.8, 0.0, 0.8), 5: (-0.8, -0.4, 0.4, 0.8)}


class Plan:
    cx, cy = 157.0, 157.0
    R = 126.0         # tray edge
    WD = 34.0         # downcomer width
    WS = 16.0         # calming zone width
    WC = 14.0         # edge zone width

    def __init__(self, width=314, height=314):
        self.w, self.h = width, height
        self.cx = width / 2.0

    @property
    def r(self):
        """Radius of the edge-zone line."""
        return self.R - self.WC

    @property
    def x_out(self):
        return self.cx - self.R + self.WD

    @property
    def x_in(self):
        return self.cx + self.R - self.WD

    def half(self, r, x):
        """Half height of the circle of radius r at the abscissa x."""
        return math.sqrt(max(r * r - (x - self.cx) ** 2, 0.0))

    def segment(self, x, left):
        """The downcomer segment cut off by the vertical chord at x."""
        h = self.half(self.R, x)
        sweep = 0 if left else 1
        return (f"M{fmt(x)} {fmt(self.cy - h)}A{fmt(self.R)} {fmt(self.R)} 0 0 {sweep} "
                f"{fmt(x)} {fmt(self.cy + h)}Z")

    def band(self, xa, xb, r):
        """Part of the circle of radius r between the vertical lines xa < xb."""
        ha, hb = self.half(r, xa), self.half(r, xb)
        return (f"M{fmt(xa)} {fmt(self.cy - ha)}A{fmt(r)} {fmt(r)} 0 0 1 {fmt(xb)} {fmt(self.cy - hb)}"
                f"V{fmt(self.cy + hb)}A{fmt(r)} {fmt(r)} 0 0 1 {fmt(xa)} {fmt(self.cy + ha)}Z")

    @property
    def x1(self):
        """Left edge of the perforated zone (the outlet calming-zone line)."""
        return self.x_out + self.WS

    @property
    def x2(self):
        return self.x_in - self.WS

    def active_area(self):
        return self.band(self.x1, self.x2, self.r)

    def half_height(self):
        """Half height of the perforated zone at its calming-zone lines."""
        return self.half(self.r, self.x1)

    def joint_ys(self, pieces):
        return [self.cy + f * self.half_height() for f in JOINTS[pieces]]

    def joints(self, pieces):
        out = ""
        for y in self.joint_ys(pieces):
            hx = math.sqrt(max(self.r ** 2 - (y - self.cy) ** 2, 0.0))
            xa, xb = max(self.x1, self.cx - hx), min(self.x2, self.cx + hx)
            out += (f'  <line x1="{fmt(xa)}" y1="{fmt(y)}" x2="{fmt(xb)}" y2="{fmt(y)}" '
                    f'stroke="{JOINT}" stroke-width="1.4" stroke-dasharray="7,3"/>\n')
        return out

    def edge_ring(self, top):
        """Edge zone between the two weirs, above (top) or below the perforated zone."""
        R, r = self.R, self.r
        xa, xb = self.x_out, self.x_in
        s = -1 if top else 1
        oa, ob = self.half(R, xa), self.half(R, xb)
        ia, ib = self.half(r, xa), self.half(r, xb)
        sweep_out, sweep_in = (1, 0) if top else (0, 1)
        return (f"M{fmt(xa)} {fmt(self.cy + s * ia)}V{fmt(self.cy + s * oa)}"
                f"A{fmt(R)} {fmt(R)} 0 0 {sweep_out} {fmt(xb)} {fmt(self.cy + s * ob)}"
                f"V{fmt(self.cy + s * ib)}A{fmt(r)} {fmt(r)} 0 0 {sweep_in} {fmt(xa)} {fmt(self.cy + s * ia)}Z")

    def base(self, pieces, highlight="", holes=""):
        out = (f'  <circle cx="{fmt(self.cx)}" cy="{fmt(self.cy)}" r="{fmt(self.R)}" fill="#fbfbfb" '
               f'stroke="none"/>\n')
        out += highlight + holes
        out += self.joints(pieces)
        out += (f'  <path d="{self.active_area()}" fill="none" stroke="#333333" stroke-width="1.2" '
                f'stroke-dasharray="6,3"/>\n')
        for x, color in ((self.x_out, WEIR_OUT), (self.x_in, WEIR_IN)):
            h = self.half(self.R, x)
            out += (f'  <line x1="{fmt(x)}" y1="{fmt(self.cy - h)}" x2="{fmt(x)}" y2="{fmt(self.cy + h)}" '
                    f'stroke="{color}" stroke-width="3"/>\n')
        out += (f'  <circle cx="{fmt(self.cx)}" cy="{fmt(self.cy)}" r="{fmt(self.R)}" fill="none" '
                f'stroke="{INK}" stroke-width="2.2"/>\n')
        return out

    def flow_arrow(self):
        """Liquid flow from the inlet weir (right) to the outlet weir (left), with its label."""
        y = self.cy + 0.2 * self.half_height()
        xa, xb = self.x1 + 34, self.x2 - 46
        line = (f'x1="{fmt(xb)}" y1="{fmt(y)}" x2="{fmt(xa + 10)}" y2="{fmt(y)}"')
        return (f'  <line {line} stroke="#ffffff" stroke-width="7" stroke-linecap="round"/>\n'
                f'  <line {line} stroke="{FLOW}" stroke-width="3" stroke-linecap="round"/>\n'
                + arrow_head(xa - 2, y, -1, 0, 16, FLOW)
                + f'  <rect x="{fmt(xb + 3)}" y="{fmt(y - 8)}" width="27" height="16" rx="3" '
                  f'fill="#ffffff" fill-opacity="0.85"/>\n'
                + text(xb + 5, y + 5, "Liq.", size=13, color=FLOW, anchor="start", italic=False))

    def holes(self):
        r = self.r - 5
        pitch = 11.0
        row_h = pitch * math.sqrt(3) / 2
        joints = self.joint_ys_cache
        out = ""
        j = 0
        y = self.cy - r
        while y <= self.cy + r:
            offset = (pitch / 2) if j % 2 else 0.0
            x = self.cx - r + offset
            while x <= self.cx + r:
                inside = (x - self.cx) ** 2 + (y - self.cy) ** 2 <= r * r
                in_zone = self.x1 + 5 <= x <= self.x2 - 5
                clear = all(abs(y - c) > 5 for c in joints)
                if inside and in_zone and clear:
                    out += f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="2.3"/>'
                x += pitch
            y += row_h
            j += 1
        return f'  <g fill="#ffffff" stroke="#8a6d3b" stroke-width="0.8">{out}</g>\n'


def plan_overflow(pieces, width=314):
    p = Plan(width)
    hl = "".join(f'  <path d="{p.segment(x, left)}" fill="{ZONE}" stroke="none"/>\n'
                 for x, left in ((p.x_out, True), (p.x_in, False)))
    body = p.base(pieces, hl) + p.flow_arrow()
    # downcomer width: shell to outlet weir, on the horizontal centre line
    y = p.cy - 40
    shell = p.cx - math.sqrt(p.R ** 2 - 40 ** 2)
    body += dim_line(shell, y, p.x_out, y)
    body += text((shell + p.x_out) / 2 - 2, y - 5, "Wd")
    # weir length: along the outlet weir, just inside it
    h = p.half(p.R, p.x_out)
    x = p.x_out + 8
    body += ext_line(p.x_out + 2, p.cy - h, x + 4, p.cy - h) + ext_line(p.x_out + 2, p.cy + h, x + 4, p.cy + h)
    body += dim_line(x, p.cy - h, x, p.cy + h)
    body += text(x + 6, p.cy - 0.55 * h, "lw", anchor="start")
    # tray diameter above the tray
    yd = p.cy - p.R - 12
    left, right = p.cx - p.R, p.cx + p.R
    body += ext_line(left, p.cy - 6, left, yd - 5) + ext_line(right, p.cy - 6, right, yd - 5)
    body += dim_line(left, yd, right, yd)
    body += text(p.cx, yd - 4, "D")
    return svg(width, 314, body)


def plan_active(pieces):
    p = Plan()
    p.joint_ys_cache = p.joint_ys(pieces)
    hl = f'  <path d="{p.active_area()}" fill="{HOLES_FILL}" stroke="none"/>\n'
    body = p.base(pieces, hl, p.holes()) + p.flow_arrow()
    return svg(314, 314, body)


def plan_calming(pieces):
    p = Plan()
    hl = (f'  <path d="{p.band(p.x_out, p.x1, p.r)}" fill="{ZONE}" stroke="none"/>\n'
          f'  <path d="{p.band(p.x2, p.x_in, p.r)}" fill="{ZONE}" stroke="none"/>\n')
    body = p.base(pieces, hl) + p.flow_arrow()
    y = p.cy - 0.62 * p.half_height()
    body += dim_line(p.x_out, y, p.x1, y, outside=True)
    body += text(p.x_out - 4, y - 6, "Ws", anchor="end")
    body += dim_line(p.x2, y, p.x_in, y, outside=True)
    body += text(p.x_in + 4, y - 6, "Ws'", anchor="start")
    return svg(314, 314, body)


def plan_edge(pieces):
    p = Plan()
    hl = "".join(f'  <path d="{p.edge_ring(top)}" fill="{ZONE}" stroke="none"/>\n' for top in (True, False))
    body = p.base(pieces, hl) + p.flow_arrow()
    x = p.cx + 24
    top_shell = p.cy - math.sqrt(p.R ** 2 - 24 ** 2)
    top_edge = p.cy - math.sqrt(p.r ** 2 - 24 ** 2)
    body += dim_line(x, top_shell, x, top_edge, outside=True)
    body += text(x + 8, top_shell - 5, "Wc", anchor="start")
    return svg(314, 314, body)


# ---------------------------------------------------------------- tab-1 tray pictures
# The form places these over the edges of their neighbours (the lw and hw blocks, each
# other): the canvas is transparent and the drawing keeps clear of those edges, so every
# caption and field beside a picture stays whole.

def tray_plan_lw_wd():
    cx, cy, R, wd = 96.0, 108.0, 72.0, 22.0
    left, right = cx - R, cx + R
    body = ""
    xl = left + wd
    hl = math.sqrt(R * R - (xl - cx) ** 2)
    body += (f'  <path d="M{fmt(xl)} {fmt(cy - hl)}A{fmt(R)} {fmt(R)} 0 0 0 {fmt(xl)} {fmt(cy + hl)}Z" '
             f'fill="{ZONE}" stroke="none"/>\n')
    body += (f'  <circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(R)}" fill="none" stroke="{INK}" '
             f'stroke-width="2"/>\n')
    body += f'  <line x1="{fmt(xl)}" y1="{fmt(cy - hl)}" x2="{fmt(xl)}" y2="{fmt(cy + hl)}" stroke="{INK}" stroke-width="2.2"/>\n'
    xr = right - wd
    body += (f'  <line x1="{fmt(xr)}" y1="{fmt(cy - hl)}" x2="{fmt(xr)}" y2="{fmt(cy + hl)}" stroke="{INK}" '
             f'stroke-width="1.6" stroke-dasharray="5,3"/>\n')
    # centre lines
    body += (f'  <path d="M{fmt(left - 6)} {fmt(cy)}H{fmt(right + 6)}M{fmt(cx)} {fmt(cy - R - 6)}V{fmt(cy + R + 6)}" '
             f'stroke="#7a7a7a" stroke-width="0.7" stroke-dasharray="9,2,2,2"/>\n')
    # D above the circle
    yd = 20.0
    body += ext_line(left, cy - 4, left, yd - 4) + ext_line(right, cy - 4, right, yd - 4)
    body += dim_line(left, yd, right, yd)
    body += text(cx, yd - 4, "D")
    # downcomer width along the horizontal centre line
    y = cy + 22
    body += dim_line(left + (R - math.sqrt(R * R - 22 * 22)), y, xl, y, outside=True)
    body += text(xl + 4, y + 16, "Wd", anchor="start")
    # weir length right of the circle
    xd = 196.0
    body += ext_line(xr + 3, cy - hl, xd + 4, cy - hl) + ext_line(xr + 3, cy + hl, xd + 4, cy + hl)
    body += dim_line(xd, cy - hl, xd, cy + hl)
    body += text(xd - 4, cy + 4, "lw", anchor="end")
    return svg(212, 197, body)


def downcomer(kind):
    """Side view of a downcomer between two trays. kind: 1 flat pan, 2 flat pan with inlet weir, 3 recessed pan."""
    body = ""
    wall = 196.0
    y_up, y_low = 30.0, 86.0
    x_dc = 150.0
    weir_top = 20.0
    dc_bottom = 76.0 if kind != 3 else 84.0
    liquid = "#cfe6f8"
    # liquid in the downcomer
    body += (f'  <path d="M{fmt(x_dc)} {fmt(weir_top + 8)}H{fmt(wall)}V{fmt(dc_bottom)}H{fmt(x_dc)}Z" '
             f'fill="{liquid}" stroke="none"/>\n')
    body += f'  <line x1="{fmt(wall)}" y1="4" x2="{fmt(wall)}" y2="102" stroke="{INK}" stroke-width="3"/>\n'
    # upper tray and its outlet weir/downcomer plate
    body += f'  <line x1="8" y1="{fmt(y_up)}" x2="{fmt(x_dc)}" y2="{fmt(y_up)}" stroke="{INK}" stroke-width="3"/>\n'
    body += f'  <line x1="{fmt(x_dc)}" y1="{fmt(weir_top)}" x2="{fmt(x_dc)}" y2="{fmt(dc_bottom)}" stroke="{INK}" stroke-width="2.4"/>\n'
    # lower tray
    if kind == 3:
        pan_x, pan_bottom = 126.0, 100.0
        body += (f'  <path d="M8 {fmt(y_low)}H{fmt(pan_x)}V{fmt(pan_bottom)}H{fmt(wall)}" fill="none" '
                 f'stroke="{INK}" stroke-width="3" stroke-linejoin="miter"/>\n')
        body += (f'  <path d="M{fmt(pan_x + 1.5)} {fmt(y_low)}H{fmt(wall - 1.5)}V{fmt(pan_bottom - 1.5)}H{fmt(pan_x + 1.5)}Z" '
                 f'fill="{liquid}" stroke="none"/>\n')
    else:
        body += f'  <line x1="8" y1="{fmt(y_low)}" x2="{fmt(wall)}" y2="{fmt(y_low)}" stroke="{INK}" stroke-width="3"/>\n'
    if kind == 2:
        body += f'  <line x1="128" y1="{fmt(y_low)}" x2="128" y2="{fmt(y_low - 10)}" stroke="{INK}" stroke-width="2.4"/>\n'
    # liquid path out of the downcomer
    ya = dc_bottom + (y_low - dc_bottom) / 2 if kind != 3 else dc_bottom + 6
    body += (f'  <line x1="{fmt(x_dc + 22)}" y1="{fmt(ya)}" x2="{fmt(x_dc - 40)}" y2="{fmt(ya)}" '
             f'stroke="{FLOW}" stroke-width="1.4"/>\n') if kind != 2 else (
             f'  <path d="M{fmt(x_dc + 22)} {fmt(ya)}H{fmt(134)}L{fmt(122)} {fmt(y_low - 15)}H{fmt(104)}" '
             f'fill="none" stroke="{FLOW}" stroke-width="1.4"/>\n')
    end_x = x_dc - 40 if kind != 2 else 104
    end_y = ya if kind != 2 else y_low - 15
    body += arrow_head(end_x - 6, end_y, -1, 0, 7, FLOW)
    body += (f'  <line x1="{fmt(x_dc + 23)}" y1="{fmt(weir_top + 14)}" x2="{fmt(x_dc + 23)}" y2="{fmt(dc_bottom - 14)}" '
             f'stroke="{FLOW}" stroke-width="1.4"/>\n')
    body += arrow_head(x_dc + 23, dc_bottom - 8, 0, 1, 7, FLOW)
    # tray spacing
    x = 30.0
    body += dim_line(x, y_up + 1.5, x, y_low - 1.5)
    body += text(x + 6, (y_up + y_low) / 2 + 5, "HT", anchor="start")
    return svg(212, 106, body)


def arrow_down():
    return svg(15, 60, '  <line x1="7.5" y1="2" x2="7.5" y2="44" stroke="#000000" stroke-width="3" '
                       'stroke-linecap="round"/>\n'
                       '  <polygon points="7.5,58 1,42 14,42" fill="#000000"/>\n')


# ---------------------------------------------------------------- all files

def pictures():
    pics = dict(status_icons())
    pics["5_taban_lw_wd.svg"] = tray_plan_lw_wd()
    pics["6_arrow_down.svg"] = arrow_down()
    for k in (1, 2, 3):
        pics[f"7_{k}taban_jyg.svg"] = downcomer(k)
    for n in (1, 3, 4, 5):
        tag = "" if n == 1 else f"-{n}"
        pics[f"8_1{tag}tb_ylq.svg"] = plan_overflow(n, 313 if n == 1 else 314)
        pics[f"8_2{tag}tb_kkq.svg"] = plan_active(n)
        pics[f"8_3{tag}tb_adq.svg"] = plan_calming(n)
        pics[f"8_4{tag}tb_wxq.svg"] = plan_edge(n)
    return pics


def main():
    os.makedirs(OUT, exist_ok=True)
    pics = pictures()
    for name, content in pics.items():
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            f.write(content)
    files = "\n".join(f"    <file>icons/{n}</file>" for n in sorted(pics))
    with open(os.path.join(HERE, "velmora.qrc"), "w", encoding="utf-8") as f:
        f.write(f'<RCC>\n  <qresource prefix="/icon">\n{files}\n  </qresource>\n</RCC>\n')
    print(f"{len(pics)} pictures written")


if __name__ == "__main__":
    main()
