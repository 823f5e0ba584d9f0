#!/usr/bin/env python3
"""Reads workbooks back with openpyxl (cached values, not formulas) and prints, as JSON,
each file's first worksheet: its title and, per row, the non-empty cells as
[row, column, type, text] with 0-based row and column.

Types: i integer, f float, s text, b truth value, e error, d date and time, t time of day.
Texts: str() of integers, repr() of floats, "True"/"False", "YYYY-MM-DD HH:MM:SS" (a bare
date at midnight), "HH:MM:SS"."""
import datetime
import json
import sys

import openpyxl


def cell_entry(cell):
    v = cell.value
    if v is None or v == "":
        return None
    if cell.data_type == "e":
        return "e", str(v)
    if isinstance(v, bool):
        return "b", "True" if v else "False"
    if isinstance(v, int):
        return "i", str(v)
    if isinstance(v, float):
        return "f", repr(v)
    if isinstance(v, datetime.datetime):
        return "d", v.strftime("%Y-%m-%d %H:%M:%S")
    if isinstance(v, datetime.date):
        return "d", v.strftime("%Y-%m-%d 00:00:00")
    if isinstance(v, datetime.time):
        return "t", v.strftime("%H:%M:%S")
    return "s", str(v)


def read(path):
    wb = openpyxl.load_workbook(path, data_only=True)
    ws = wb.worksheets[0]
    cells = []
    for row in ws.iter_rows():
        for cell in row:
            e = cell_entry(cell)
            if e:
                cells.append([cell.row - 1, cell.column - 1, e[0], e[1]])
    return {"title": ws.title, "cells": cells}


if __name__ == "__main__":
    json.dump({p: read(p) for p in sys.argv[1:]}, sys.stdout, ensure_ascii=False)
