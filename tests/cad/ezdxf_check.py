"""Reads a drawing with ezdxf (the independent reader) and prints what it found as JSON:
the audit's errors, the model-space entity types with their counts (also per layer), layers,
block names, every text, the geometry of lines and polylines, the distinct circle radii and
the dimensions (the text each one carries, the texts of its geometry block, and its
measurement times the linear factor in the style's format, worked out here).
Exit code 0 when the file could be read at all."""
import json
import sys

import ezdxf
from ezdxf import recover
from ezdxf.math import Vec3


def formatted(value, decimals, zin):
    """A linear dimension value as a style formats it: the decimals, trailing zeros
    dropped with DIMZIN bit 8."""
    s = f"{value:.{decimals}f}"
    if zin & 8 and "." in s:
        s = s.rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def dimension(e):
    style = e.override()
    factor = style.get("dimlfac", 1.0)
    if e.dimtype == 1:
        # ezdxf projects an aligned dimension on its (absent) angle; it measures along itself.
        measured = (Vec3(e.dxf.defpoint3) - Vec3(e.dxf.defpoint2)).magnitude
    else:
        measured = e.get_measurement()
    block = e.get_geometry_block()
    block_texts = []
    if block is not None:
        for b in block:
            if b.dxftype() == "MTEXT":
                block_texts.append({"text": b.text, "at": [b.dxf.insert.x, b.dxf.insert.y],
                                    "height": b.dxf.char_height, "rotation": b.dxf.get("rotation", 0.0)})
    mid = e.dxf.get("text_midpoint")
    return {
        "text": e.dxf.get("text", ""),
        "measurement": measured,
        "factor": factor,
        "shown": formatted(measured * factor, style.get("dimdec", 4), style.get("dimzin", 0)),
        "style": e.dxf.dimstyle,
        "dimtmove": style.get("dimtmove", 0),
        "dimgap": style.get("dimgap", 0.625),
        "dimexe": style.get("dimexe", 1.25),
        "text_midpoint": [mid.x, mid.y] if mid is not None else None,
        "block_texts": block_texts,
    }


def main(path):
    doc, auditor = recover.readfile(path)
    auditor = doc.audit()
    msp = doc.modelspace()
    counts = {}
    by_layer = {}
    texts = []
    lines = []
    polylines = []
    radii = set()
    dimensions = []
    for e in msp:
        t = e.dxftype()
        counts[t] = counts.get(t, 0) + 1
        per_type = by_layer.setdefault(t, {})
        per_type[e.dxf.layer] = per_type.get(e.dxf.layer, 0) + 1
        if t == "CIRCLE":
            radii.add(round(e.dxf.radius, 9))
        if t == "DIMENSION":
            dimensions.append(dimension(e))
        if t == "TEXT":
            texts.append(e.dxf.text)
        elif t == "MTEXT":
            texts.append(e.text)
        elif t == "LINE":
            lines.append({"layer": e.dxf.layer, "color": e.dxf.color,
                          "start": [e.dxf.start.x, e.dxf.start.y], "end": [e.dxf.end.x, e.dxf.end.y]})
        elif t in ("POLYLINE", "LWPOLYLINE"):
            pts = [[v[0], v[1]] for v in e.points()] if t == "POLYLINE" else [[p[0], p[1]] for p in e]
            polylines.append({"type": t, "layer": e.dxf.layer, "color": e.dxf.color, "points": pts})
    out = {
        "version": doc.dxfversion,
        "errors": [str(x.message) for x in auditor.errors],
        "fixes": [str(x.message) for x in auditor.fixes],
        "counts": counts,
        "by_layer": by_layer,
        "layers": sorted(layer.dxf.name for layer in doc.layers),
        "blocks": sorted(b.name for b in doc.blocks if not b.name.lower().startswith("*")),
        "dimstyles": sorted(s.dxf.name for s in doc.dimstyles),
        "texts": texts,
        "lines": lines,
        "polylines": polylines,
        "radii": sorted(radii),
        "dimensions": dimensions,
    }
    # ASCII with escapes: a name may hold a lone surrogate, which UTF-8 cannot.
    sys.stdout.write(json.dumps(out))


if __name__ == "__main__":
    main(sys.argv[1])
