#!/usr/bin/env python3
"""Reads a report back with python-docx and prints what the tests compare, as JSON."""
import json
import sys

import docx
from docx.oxml.ns import qn


def main(path):
    document = docx.Document(path)
    paragraphs = document.paragraphs
    out = {"paragraphs": len(paragraphs), "runs": [], "text": None}
    if paragraphs:
        out["text"] = paragraphs[0].text
        for run in paragraphs[0].runs:
            r = run._r
            rpr = r.rPr
            fonts = rpr.rFonts if rpr is not None else None
            out["runs"].append({
                "text": run.text,
                "font_name": run.font.name,
                "rpr_children": [c.tag.split("}")[1] for c in rpr] if rpr is not None else [],
                "fonts": {k: fonts.get(qn("w:" + k)) for k in ("ascii", "hAnsi", "eastAsia", "cs")}
                         if fonts is not None else {},
                "content": [
                    {"tag": c.tag.split("}")[1], "text": c.text,
                     "space": c.get("{http://www.w3.org/XML/1998/namespace}space"),
                     "attrs": len(c.attrib)}
                    for c in r if c.tag != qn("w:rPr")
                ],
            })
    body = document.element.body
    out["body"] = [c.tag.split("}")[1] for c in body]
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
