"""Reads a drawing with ezdxf (the independent reader) and prints what it found as JSON:
the audit's errors, the model-space entity types with their counts (also per layer), layers,
block names, every text, the geometry of lines and polylines and the distinct circle radii.
Exit code 0 when the file could be read at all."""
import json
import sys

import ezdxf
from ezdxf import recover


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
    for e in msp:
        t = e.dxftype()
        counts[t] = counts.get(t, 0) + 1
        per_type = by_layer.setdefault(t, {})
        per_type[e.dxf.layer] = per_type.get(e.dxf.layer, 0) + 1
        if t == "CIRCLE":
            radii.add(round(e.dxf.radius, 9))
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
    }
    sys.stdout.write(json.dumps(out, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
