#!/usr/bin/env python3
"""Writes the workbooks the .xlsx tests read, with writers independent of ours.

  xlsx_fixtures.py reader OUTDIR       the reader's fixtures: well-formed workbooks made by
                                       XlsxWriter and by hand with zipfile, then damaged and
                                       hostile files; OUTDIR/manifest.json names the
                                       well-formed ones
  xlsx_fixtures.py grids GRIDS OUTDIR   one workbook per entry of the JSON object in GRIDS:
                                       name -> rows of cells (null blank, number, text, bool)
  xlsx_fixtures.py sheets SHEETS OUTDIR one workbook by hand per entry of the JSON object in
                                       SHEETS: name -> {"rows": the sheetData XML,
                                       "strings": the shared strings}
  xlsx_fixtures.py corpus OUTDIR       the fuzz target's seeds from the reader's small
                                       fixtures: each file as it is (first byte 0), and the
                                       parts of each workbook joined for the target's own
                                       packing (first byte 1), and parts whose repetitions
                                       stand for XML far larger than the seed
"""
import base64
import json
import os
import shutil
import struct
import sys
import warnings
import zipfile
from xml.sax.saxutils import escape
from datetime import datetime, time

import xlsxwriter

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"
T_SHEET = REL + "/worksheet"
T_CHART = REL + "/chartsheet"
T_SST = REL + "/sharedStrings"
T_STYLES = REL + "/styles"
CT_MAIN = "application/vnd.openxmlformats-officedocument.spreadsheetml"


def grid_workbook(path, rows):
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("VLE")
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is None:
                continue
            if isinstance(v, bool):
                ws.write_boolean(r, c, v)
            elif isinstance(v, (int, float)):
                ws.write_number(r, c, v)
            else:
                ws.write_string(r, c, v)
    wb.close()


def xlsxwriter_values(path):
    """Shared strings, rich text, numbers, formulas with cached values, booleans, dates."""
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("数据")
    bold = wb.add_format({"bold": True})
    day = wb.add_format({"num_format": "yyyy-mm-dd"})
    stamp = wb.add_format({"num_format": "yyyy-mm-dd hh:mm:ss"})
    builtin_day = wb.add_format({"num_format": 14})
    clock = wb.add_format({"num_format": "hh:mm:ss"})
    kilo = wb.add_format({"num_format": '0.00 "kg"'})
    red = wb.add_format({"num_format": "[Red]0.000"})
    ws.write_string(0, 0, "x(Liq.)")
    ws.write_string(0, 1, "y(Vap.)")
    ws.write_rich_string(0, 2, bold, "乙醇", "水")
    ws.write_string(0, 3, " 空格 ")
    for c, v in enumerate([0, 1, 0.5, 5e-05, 1e16, -3, 1234567, 0.019, 2.5e-300]):
        ws.write_number(1, c, v)
    ws.write_formula(2, 0, "=B2+C2", None, 1.5)
    ws.write_formula(2, 1, '=A1&"!"', None, "x(Liq.)!")
    ws.write_formula(2, 2, "=1/0", None, "#DIV/0!")
    ws.write_formula(2, 3, "=TRUE()", None, True)
    ws.write_boolean(3, 0, True)
    ws.write_boolean(3, 1, False)
    ws.write_datetime(4, 0, datetime(2024, 3, 1, 8, 30, 0), stamp)
    ws.write_datetime(4, 1, datetime(2024, 3, 1), day)
    ws.write_datetime(4, 2, datetime(1900, 1, 15), builtin_day)
    ws.write_datetime(4, 3, time(12, 0, 0), clock)
    ws.write_datetime(4, 4, datetime(1900, 3, 1), day)
    ws.write_number(4, 5, 2.5, kilo)
    ws.write_number(4, 6, 0.25, red)
    # Row 6 is left out; row 7 has a formatted blank before its value.
    ws.write_blank(6, 0, None, bold)
    ws.write_number(6, 1, 7)
    ws.write_string(7, 5, "far")
    wb.close()


def xlsxwriter_vertical(path):
    points = [(0.0, 0.0), (0.019, 0.17), (0.0721, 0.3891), (0.5079, 0.6564), (1.0, 1.0)]
    grid_workbook(path, [["x", "y"]] + [list(p) for p in points])


def xlsxwriter_horizontal(path):
    grid_workbook(path, [["x", 0, 0.25, 0.5, 1], ["y", 0, 0.45, 0.7, 1]])


def content_types(parts):
    over = "".join('<Override PartName="/%s" ContentType="%s"/>' % (p, t) for p, t in parts)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Types xmlns="%s"><Default Extension="rels" '
            'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>%s</Types>' % (CT, over))


def rels(items):
    body = "".join('<Relationship Id="%s" Type="%s" Target="%s"/>' % i for i in items)
    return '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">%s</Relationships>' % (
        PKG_REL, body)


def sheet_xml(rows_xml, root="worksheet"):
    return ('<?xml version="1.0" encoding="UTF-8"?><%s xmlns="%s" xmlns:r="%s">'
            '<sheetData>%s</sheetData></%s>' % (root, MAIN, REL, rows_xml, root))


def package(path, sheets, sst=None, styles=None, date1904=False, workbook_xml=None,
            extra=None, drop=(), also=()):
    """A workbook by hand. sheets: (name, part, rel type, xml) in workbook order; also:
    (name, data) entries written after the others, even under a name already used."""
    parts = [("xl/workbook.xml", CT_MAIN + ".sheet.main+xml")]
    wb_rels = []
    sheet_list = ""
    for i, (name, part, rtype, xml) in enumerate(sheets, 1):
        kind = "chartsheet" if rtype == T_CHART else "worksheet"
        parts.append((part.lstrip("/"), CT_MAIN + ".%s+xml" % kind))
        wb_rels.append(("rId%d" % i, rtype, part if part.startswith("/") else part[3:]))
        sheet_list += '<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (name, i, i)
    files = {}
    if sst is not None:
        files["xl/sharedStrings.xml"] = (
            '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="%s">%s</sst>' % (MAIN, sst))
        parts.append(("xl/sharedStrings.xml", CT_MAIN + ".sharedStrings+xml"))
        wb_rels.append(("rId90", T_SST, "sharedStrings.xml"))
    if styles is not None:
        files["xl/styles.xml"] = (
            '<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="%s">%s</styleSheet>' % (
                MAIN, styles))
        parts.append(("xl/styles.xml", CT_MAIN + ".styles+xml"))
        wb_rels.append(("rId91", T_STYLES, "styles.xml"))
    files["[Content_Types].xml"] = content_types(parts)
    files["_rels/.rels"] = rels([("rId1", REL + "/officeDocument", "xl/workbook.xml")])
    files["xl/workbook.xml"] = workbook_xml or (
        '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="%s">'
        '<workbookPr%s/><sheets>%s</sheets></workbook>' % (
            MAIN, REL, ' date1904="1"' if date1904 else "", sheet_list))
    files["xl/_rels/workbook.xml.rels"] = rels(wb_rels)
    for _, part, rtype, xml in sheets:
        files[part.lstrip("/")] = xml
        if rtype == T_CHART:  # openpyxl wants a chartsheet's relationships, even none
            folder, leaf = part.lstrip("/").rsplit("/", 1)
            files["%s/_rels/%s.rels" % (folder, leaf)] = rels([])
    files.update(extra or {})
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z, warnings.catch_warnings():
        warnings.simplefilter("ignore")  # zipfile warns of a name written twice
        for name, data in list(files.items()) + list(also):
            if name not in drop:
                z.writestr(name, data)


CHART = ('<?xml version="1.0" encoding="UTF-8"?><chartsheet xmlns="%s" xmlns:r="%s">'
         '<sheetViews><sheetView workbookViewId="0"/></sheetViews></chartsheet>' % (MAIN, REL))


def handmade_strings(path):
    """Inline strings, formula texts, errors, phonetic runs, cells and rows without r, a
    missing row, a chartsheet first and the worksheet in a folder of its own."""
    sst = ('<si><t>甲醇</t><rPh sb="0" eb="2"><t>ジャ</t></rPh><phoneticPr fontId="1"/></si>'
           '<si><r><rPr><b/></rPr><t xml:space="preserve">苯 </t></r><r><t>甲苯</t></r></si>'
           '<si><t></t></si>')
    rows = ('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
            '<c r="C1" t="s"><v>2</v></c><c r="D1" t="inlineStr"><is><t>内联</t></is></c>'
            '<c r="E1" t="inlineStr"><is><r><t>a</t></r><r><t>b</t></r></is></c></row>'
            '<row r="2"><c t="str"><f>A1</f><v>甲醇</v></c><c t="e"><v>#N/A</v></c>'
            '<c><f>1+1</f></c><c t="e"><f>1/0</f><v>#DIV/0!</v></c><c><v>3</v></c></row>'
            '<row><c r="C3"><v>0.1</v></c><c><v>1E-3</v></c></row>'
            '<row r="5"><c r="B5" t="d"><v>2024-03-01T08:30:00</v></c>'
            '<c r="C5" t="b"><v>0</v></c><c r="D5" t="inlineStr"><is><t></t></is></c></row>')
    package(path, [("图表", "xl/chartsheets/sheet1.xml", T_CHART, CHART),
                   ("数据", "/xl/data/points.xml", T_SHEET, sheet_xml(rows))], sst=sst)


def handmade_1904(path):
    styles = ('<numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy\\-mm\\-dd"/>'
              '<numFmt numFmtId="165" formatCode="h:mm:ss AM/PM"/></numFmts>'
              '<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/>'
              '<xf numFmtId="22"/></cellXfs>')
    rows = ('<row r="1"><c r="A1" s="1"><v>0</v></c><c r="B1" s="1"><v>43890</v></c>'
            '<c r="C1" s="2"><v>0.75</v></c><c r="D1" s="3"><v>1.5</v></c>'
            '<c r="E1" s="0"><v>43890</v></c><c r="F1" s="2"><v>1.25</v></c>'
            '<c r="G1"><v>1.0</v></c><c r="H1"><v>-0012345678901234567890123</v></c></row>')
    package(path, [("Sheet1", "xl/worksheets/sheet1.xml", T_SHEET, sheet_xml(rows))],
            styles=styles, date1904=True)


def handmade_shared_long(path):
    """Shared strings long enough to be handed out shared, referenced from two rows."""
    sst = "<si><t>短</t></si><si><t>%s</t></si><si><t>%s</t></si>" % ("L" * 100, "长" * 5000)
    rows = ('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
            '<c r="C1" t="s"><v>1</v></c><c r="D1" t="s"><v>2</v></c></row>'
            '<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" t="s"><v>1</v></c></row>')
    package(path, simple_sheet(rows), sst=sst)


def handmade_repeated(path):
    """A column written twice keeps its later value; a row of as many cells as the sheet
    has columns, all of them A2, is still read."""
    rows = ('<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="A1"><v>3</v></c></row>'
            '<row r="2">' + '<c r="A2"><v>1</v></c>' * 16383 + '<c r="A2"><v>2</v></c></row>')
    package(path, simple_sheet(rows))


BOMS = {"utf-16-le": b"\xff\xfe", "utf-16-be": b"\xfe\xff"}


def recode(path, members):
    """Rewrites members of a workbook in other encodings. members: name -> (codec, byte order
    mark wanted, the encoding the declaration names, or the whole declaration: None drops
    it); a codec of
    "utf-7" writes every character but letters, digits and blanks in base64 runs, so that no
    markup shows in the bytes."""
    with zipfile.ZipFile(path) as z:
        entries = [(i.filename, z.read(i)) for i in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            if name in members:
                codec, bom, declared = members[name]
                text = data.decode("utf-8")
                body = text.split("?>", 1)[1] if text.startswith("<?xml") else text
                head = declared if declared and "<?xml" in declared else (
                    '<?xml version="1.0" encoding="%s"?>' % declared if declared else "")
                if codec == "utf-7":
                    data = head.encode() + utf7_hidden(body)
                else:
                    data = (BOMS.get(codec, b"") if bom else b"") + (head + body).encode(codec)
            z.writestr(name, data)


def utf7_hidden(text):
    out, run = b"", ""
    for c in text + "\0":
        if c != "\0" and not (c.isascii() and (c.isalnum() or c == " ")):
            run += c
            continue
        if run:
            out += b"+" + base64.b64encode(run.encode("utf-16-be")).rstrip(b"=") + b"-"
            run = ""
        out += c.encode() if c != "\0" else b""
    return out


def handmade_utf16(path):
    """The sheet in UTF-16 after a byte order mark, the shared strings in UTF-16 big-endian
    without one: 30 rows of an integer and a float, a shared and an inline string of Chinese
    and a character beyond the BMP."""
    rows = '<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>1.5</v></c><c r="C1" t="s"><v>0</v></c>' \
           '<c r="D1" t="inlineStr"><is><t>水\U0001d465</t></is></c></row>' + "".join(
               '<row r="%d"><c r="A%d"><v>%d</v></c><c r="B%d"><v>%s</v></c></row>' % (
                   i, i, i, i, repr(i + 0.5)) for i in range(2, 31))
    package(path, simple_sheet(rows), sst="<si><t>甲醇 \U0001d465</t></si>")
    recode(path, {"xl/worksheets/sheet1.xml": ("utf-16-le", True, "UTF-16"),
                  "xl/sharedStrings.xml": ("utf-16-be", False, "UTF-16")})


def handmade_utf16_parts(path):
    """Every part the reader reads in UTF-16, each in a way of its own: byte order marks or
    none, either order, with a declaration or without; the dates depend on the styles."""
    styles = ('<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy\\-mm\\-dd"/></numFmts>'
              '<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs>')
    rows = ('<row r="1"><c r="A1" s="1"><v>43890</v></c><c r="B1" t="s"><v>0</v></c></row>'
            '<row r="2"><c r="A2"><v>0.25</v></c></row>')
    package(path, simple_sheet(rows), sst="<si><t>乙醇</t></si>", styles=styles)
    recode(path, {"_rels/.rels": ("utf-16-be", False, "UTF-16"),
                  "xl/workbook.xml": ("utf-16-be", True, "UTF-16"),
                  "xl/_rels/workbook.xml.rels": ("utf-16-le", False, "UTF-16"),
                  "xl/styles.xml": ("utf-16-le", True, None),
                  "xl/sharedStrings.xml": ("utf-16-be", True, "utf-16"),
                  "xl/worksheets/sheet1.xml": ("utf-16-le", False, None)})


def handmade_utf16_long(path):
    """A UTF-16 sheet of some hundred kilobytes: characters beyond the BMP wherever the reads
    of the inflated part happen to split it."""
    rows = "".join('<row r="%d"><c r="A%d"><v>%d</v></c><c r="B%d" t="inlineStr"><is><t>甲\U0001d465%d'
                   '</t></is></c></row>' % (i, i, i, i, i) for i in range(1, 3001))
    package(path, simple_sheet(rows))
    recode(path, {"xl/worksheets/sheet1.xml": ("utf-16-le", True, "UTF-16")})


def utf16_sheet(path, rows, marks=0, tail=b"", swap=("", ""), stray=None):
    """A workbook whose sheet is UTF-16 (little-endian, after a byte order mark and `marks`
    further ones), `swap` replaced in it (lone surrogates are written as they are), `tail`
    bytes after its end; `stray`: a byte put in after the first "<t>", all that follows a
    byte out of step."""
    package(path, simple_sheet(rows))
    with zipfile.ZipFile(path) as z:
        entries = [(i.filename, z.read(i)) for i in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            if name == "xl/worksheets/sheet1.xml":
                body = data.decode("utf-8").split("?>", 1)[1].replace(*swap)
                text = "\ufeff" * marks + '<?xml version="1.0" encoding="UTF-16"?>' + body
                data = b"\xff\xfe" + text.encode("utf-16-le", "surrogatepass") + tail
                if stray is not None:
                    at = data.index("<t>".encode("utf-16-le")) + 6
                    data = data[:at] + stray + data[at:]
            z.writestr(name, data)


def cfb(path, names):
    """A compound file's header and first directory sector holding the given names."""
    header = bytearray(512)
    header[0:8] = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
    struct.pack_into("<HHHH", header, 0x18, 0x3E, 3, 0xFFFE, 9)
    struct.pack_into("<I", header, 0x30, 0)  # first directory sector
    directory = bytearray(512)
    for i, name in enumerate(["Root Entry"] + names[:3]):
        raw = name.encode("utf-16-le")
        directory[i * 128:i * 128 + len(raw)] = raw
    with open(path, "wb") as f:
        f.write(bytes(header) + bytes(directory))


def patch_flags(path, member, bit):
    """Sets a general-purpose flag bit of one member in its local and central headers."""
    data = bytearray(open(path, "rb").read())
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(member)
    struct.pack_into("<H", data, info.header_offset + 6, info.flag_bits | bit)
    name = member.encode()
    pos = 0
    while True:
        pos = data.find(b"PK\x01\x02", pos)
        if pos < 0:
            break
        n = struct.unpack_from("<H", data, pos + 28)[0]
        if data[pos + 46:pos + 46 + n] == name:
            struct.pack_into("<H", data, pos + 8, info.flag_bits | bit)
        pos += 4
    open(path, "wb").write(bytes(data))


def corrupt_member(path, member):
    """Scrambles the middle of one member's deflated data."""
    data = bytearray(open(path, "rb").read())
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(member)
    n, m = struct.unpack_from("<HH", data, info.header_offset + 26)
    start = info.header_offset + 30 + n + m
    for i in range(start + info.compress_size // 3, start + 2 * info.compress_size // 3):
        data[i] ^= 0x5A
    open(path, "wb").write(bytes(data))


def simple_sheet(rows_xml):
    return [("Sheet1", "xl/worksheets/sheet1.xml", T_SHEET, sheet_xml(rows_xml))]


GOOD_ROWS = '<row r="1"><c r="A1"><v>1</v></c></row>'


def reader_fixtures(out):
    good = {
        "xw_values.xlsx": xlsxwriter_values,
        "xw_vertical.xlsx": xlsxwriter_vertical,
        "xw_horizontal.xlsx": xlsxwriter_horizontal,
        "zf_strings.xlsx": handmade_strings,
        "zf_1904.xlsx": handmade_1904,
        "zf_shared_long.xlsx": handmade_shared_long,
        "zf_repeated.xlsx": handmade_repeated,
        "zf_utf16.xlsx": handmade_utf16,
        "zf_utf16_parts.xlsx": handmade_utf16_parts,
        "zf_utf16_long.xlsx": handmade_utf16_long,
    }
    for name, make in good.items():
        make(os.path.join(out, name))
    p = lambda name: os.path.join(out, name)

    with open(p("not_zip.xlsx"), "w") as f:
        f.write("x,y\n0.1,0.2\n")
    open(p("empty.xlsx"), "wb").close()
    cfb(p("old_xls.xlsx"), ["Workbook", "\x05SummaryInformation"])
    cfb(p("encrypted.xlsx"), ["EncryptionInfo", "EncryptedPackage"])
    with zipfile.ZipFile(p("binary_xlsb.xlsx"), "w") as z:
        z.writestr("[Content_Types].xml", content_types([]))
        z.writestr("xl/workbook.bin", b"\x83\x01\x00")
    with zipfile.ZipFile(p("word_docx.xlsx"), "w") as z:
        z.writestr("word/document.xml", "<document/>")
    package(p("missing_sheet.xlsx"), simple_sheet(GOOD_ROWS), drop=("xl/worksheets/sheet1.xml",))
    package(p("only_chart.xlsx"), [("图表", "xl/chartsheets/sheet1.xml", T_CHART, CHART)])
    package(p("dtd.xlsx"), simple_sheet(GOOD_ROWS), workbook_xml=(
        '<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol2 '
        '"&lol;&lol;&lol;&lol;">]><workbook xmlns="%s" xmlns:r="%s"><sheets>'
        '<sheet name="&lol2;" sheetId="1" r:id="rId1"/></sheets></workbook>' % (MAIN, REL)))
    package(p("bad_xml.xlsx"), [("Sheet1", "xl/worksheets/sheet1.xml", T_SHEET,
                                 sheet_xml(GOOD_ROWS).replace("</sheetData>", "<row>"))])
    package(p("bad_number.xlsx"), simple_sheet('<row r="1"><c r="A1"><v>1e999</v></c></row>'))
    package(p("bad_string_index.xlsx"),
            simple_sheet('<row r="1"><c r="A1" t="s"><v>5</v></c></row>'), sst="<si><t>a</t></si>")
    package(p("rows_backwards.xlsx"), simple_sheet(
        '<row r="3"><c r="A3"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>'))
    package(p("bad_reference.xlsx"), simple_sheet('<row r="1"><c r="AAAA1"><v>1</v></c></row>'))
    package(p("deep.xlsx"), simple_sheet(
        '<row r="1"><c r="A1"><v>1</v></c></row><row r="2">' + "<x>" * 200 + "</x>" * 200 + "</row>"))
    package(p("long_text.xlsx"), simple_sheet(
        '<row r="1"><c r="A1" t="str"><v>' + "9" * (2 << 20) + "</v></c></row>"))
    # Rows 1 and 2 are sound; the sheet breaks after them.
    package(p("damaged_tail.xlsx"), [("Sheet1", "xl/worksheets/sheet1.xml", T_SHEET,
        sheet_xml('<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c>'
                  '</row><row r="3"><c r="A3"><v>oops</v></c></row>'))])
    package(p("zip_encrypted.xlsx"), simple_sheet(GOOD_ROWS))
    patch_flags(p("zip_encrypted.xlsx"), "xl/worksheets/sheet1.xml", 1)
    package(p("corrupt_deflate.xlsx"), simple_sheet(
        "".join('<row r="%d"><c r="A%d"><v>%d</v></c></row>' % (i, i, i) for i in range(1, 400))))
    corrupt_member(p("corrupt_deflate.xlsx"), "xl/worksheets/sheet1.xml")
    # A few kilobytes of zip: a row of 16 384 cells, each the same string of a million
    # characters.
    package(p("shared_amplified.xlsx"),
            simple_sheet('<row r="1">' + '<c t="s"><v>1</v></c>' * 16384 + "</row>"),
            sst="<si><t>x</t></si><si><t>%s</t></si>" % ("7" * 1000000))
    package(p("repeated_reference.xlsx"),
            simple_sheet('<row r="1">' + '<c r="A1"><v>1</v></c>' * 16385 + "</row>"))
    sheet_part = sheet_xml(GOOD_ROWS)
    package(p("names_differ_in_case.xlsx"), simple_sheet(GOOD_ROWS),
            also=[("XL/WORKSHEETS/SHEET1.XML", sheet_part.replace("<v>1</v>", "<v>2</v>"))])
    package(p("name_twice.xlsx"), simple_sheet(GOOD_ROWS),
            also=[("xl/worksheets/sheet1.xml", sheet_part.replace("<v>1</v>", "<v>2</v>"))])
    package(p("unread_names_equal.xlsx"), simple_sheet(GOOD_ROWS),
            also=[("docProps/app.xml", "<Properties/>"), ("DOCPROPS/App.xml", "<Properties/>")])
    # Sound in columns A and B, damaged past them.
    package(p("damage_past_b.xlsx"), simple_sheet(
        '<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="C1"><v>oops</v></c></row>'
        '<row r="2"><c r="A2"><v>3</v></c><c r="B2" t="s"><v>0</v></c><c r="C2" t="s"><v>9</v></c>'
        '</row>'), sst="<si><t>y</t></si>")
    # Shared strings inflating past 64 MiB from a few hundred kilobytes.
    package(p("bomb.xlsx"), simple_sheet(GOOD_ROWS),
            sst="<a/>" * (17 << 20))
    # What one read parses, all parts together: 200 strings of four tags each (3.4 KB), a
    # row of 1000 elements that are no cells, 1000 entity references in one string.
    strings = "<si><t>1</t></si>" * 200
    junk_row = '<row r="1"><c r="A1"><v>1</v></c>' + "<x/>" * 1000 + "</row>"
    package(p("many_strings.xlsx"), simple_sheet(GOOD_ROWS), sst=strings)
    package(p("row_of_elements.xlsx"), simple_sheet(junk_row))
    package(p("strings_and_row.xlsx"), simple_sheet(junk_row), sst=strings)
    package(p("references.xlsx"), simple_sheet(GOOD_ROWS), sst="<si><t>%s</t></si>" % ("&amp;" * 1000))
    package(p("long_sheet.xlsx"), simple_sheet("".join(
        '<row r="%d"><c r="A%d"><v>%d</v></c></row>' % (i, i, i) for i in range(1, 3001))))
    # Markup the XML reader pays for out of proportion: attributes of one element, namespace
    # declarations in scope (the styles' root declares one).
    def attributes(n):
        return "".join(' a%d="="' % i for i in range(n))

    def declarations(first, end):
        return "".join(' xmlns:p%d="u"' % i for i in range(first, end))

    package(p("attributes_32.xlsx"), simple_sheet(GOOD_ROWS), styles="<x%s/>" % attributes(32))
    package(p("attributes_33.xlsx"), simple_sheet(GOOD_ROWS), styles="<x%s/>" % attributes(33))
    nested = "<a%s><b%s><c%s><p0:d/></c></b></a>"
    package(p("namespaces_32.xlsx"), simple_sheet(GOOD_ROWS),
            styles=nested % (declarations(0, 11), declarations(11, 21), declarations(21, 31)))
    package(p("namespaces_33.xlsx"), simple_sheet(GOOD_ROWS),
            styles=nested % (declarations(0, 11), declarations(11, 21), declarations(21, 32)))
    package(p("namespaces_in_turn.xlsx"), simple_sheet(GOOD_ROWS),
            styles=("<a%s><p0:b/></a><e%s/>" % (declarations(0, 20), declarations(0, 31))) * 10)
    # What only looks like attributes: in values, comments, CDATA and processing instructions.
    package(p("attribute_lookalikes.xlsx"), simple_sheet(GOOD_ROWS), styles=(
        "<x%s b='=\">=' c=\"'=/>\"/>" % attributes(30) + "<!--%s-->" % attributes(40) +
        "<y><![CDATA[%s]]></y>" % attributes(40) + "<?pi%s?>" % attributes(40)))

    # Parts in encodings other than UTF-8 and UTF-16, or declaring one they are not in.
    def encoding_case(name, member, spec, **kw):
        package(p(name), simple_sheet(GOOD_ROWS), **kw)
        recode(p(name), {member: spec})

    sheet = "xl/worksheets/sheet1.xml"
    package(p("utf7.xlsx"), simple_sheet("".join(
        '<row r="%d"%s><c r="A%d"><v>%d</v></c></row>' % (r, attributes(40), r, r) for r in range(1, 21))))
    recode(p("utf7.xlsx"), {sheet: ("utf-7", False, "UTF-7")})
    encoding_case("latin1.xlsx", "xl/sharedStrings.xml", ("latin-1", False, "ISO-8859-1"),
                  sst="<si><t>café</t></si>")
    encoding_case("utf32.xlsx", sheet, ("utf-32", False, "UTF-32"))
    encoding_case("declared_utf16.xlsx", "xl/sharedStrings.xml", ("utf-8", False, "UTF-16"),
                  sst="<si><t>a</t></si>")
    encoding_case("utf16_declared_utf8.xlsx", "xl/sharedStrings.xml",
                  ("utf-16-le", False, "UTF-8"), sst="<si><t>a</t></si>")
    encoding_case("encoding_twice.xlsx", "xl/workbook.xml",
                  ("utf-8", False, 'UTF-8" encoding="UTF-7'))
    encoding_case("utf16_two_marks.xlsx", sheet,
                  ("utf-16-le", True, '\ufeff<?xml version="1.0" encoding="UTF-7"?>'))
    encoding_case("long_declaration.xlsx", sheet,
                  ("utf-8", False, '<?xml version="1.0"' + " " * 70000 + 'encoding="UTF-7"?>'))
    # UTF-16 that cannot be read as written: a surrogate without its other half, a byte
    # left over at the end; byte order marks after the first, however many, and a sheet
    # larger in UTF-16 than in UTF-8.
    marked = '<row r="1"><c r="A1"><v>1</v></c><c r="B1" t="inlineStr"><is><t>甲</t></is></c></row>'
    utf16_sheet(p("utf16_lone_high.xlsx"), marked, swap=("甲", "甲\ud800"))
    utf16_sheet(p("utf16_lone_low.xlsx"), marked, swap=("甲", "\udc00甲"))
    utf16_sheet(p("utf16_odd_byte.xlsx"), marked, tail=b" ")
    # A byte come in the middle; a mark of the other byte order in the middle (U+FFFE), in
    # UTF-16 and in UTF-8.
    utf16_sheet(p("utf16_stray_byte.xlsx"), marked, stray=b"\x41")
    utf16_sheet(p("utf16_fffe.xlsx"), marked, swap=("甲", "甲\ufffe"))
    package(p("utf8_fffe.xlsx"), simple_sheet(marked.replace("甲", "甲\ufffe")))
    for n in (0, 10, 40000, 400000):
        utf16_sheet(p("utf16_marks_%d.xlsx" % n), marked, marks=n)
    utf16_sheet(p("utf16_ascii_long.xlsx"), "".join(
        '<row r="%d"><c r="A%d"><v>%d</v></c></row>' % (i, i, i) for i in range(1, 2001)))
    # Budgets in UTF-16: counted on the decoded text, as for the same part in UTF-8.
    shutil.copy(p("many_strings.xlsx"), p("many_strings_utf16.xlsx"))
    recode(p("many_strings_utf16.xlsx"), {"xl/sharedStrings.xml": ("utf-16-le", True, "UTF-16")})
    shutil.copy(p("namespaces_33.xlsx"), p("namespaces_33_utf16.xlsx"))
    recode(p("namespaces_33_utf16.xlsx"), {"xl/styles.xml": ("utf-16-be", False, "UTF-16")})

    with open(os.path.join(out, "manifest.json"), "w") as f:
        json.dump(sorted(good), f)


FUZZ_SEPARATOR = b"\n\x00\x00SEP\x00\x00\n"
FUZZ_PARTS = ["sheet", "sharedStrings.xml", "styles.xml", "xl/workbook.xml"]


def fuzz_corpus(out):
    import tempfile
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        reader_fixtures(tmp)
        for name in sorted(os.listdir(tmp)):
            path = os.path.join(tmp, name)
            data = open(path, "rb").read()
            if not name.endswith(".xlsx") or len(data) > 16384:
                continue
            stem = name[:-5]
            open(os.path.join(out, stem + ".raw"), "wb").write(b"\x00" + data)
            try:
                z = zipfile.ZipFile(path)
            except zipfile.BadZipFile:
                continue
            infos = z.infolist()
            sheet = next((i for i in infos if "worksheets/" in i.filename or "/data/" in i.filename), None)
            parts = []
            picked = []
            for want in FUZZ_PARTS:
                member = sheet if want == "sheet" else next((i for i in infos if i.filename.endswith(want)), None)
                picked.append(member)
                try:
                    parts.append(z.read(member) if member else b"")
                except Exception:  # damaged on purpose
                    parts.append(b"")
            # Entries whose names are equal but for case, or equal outright, go along as
            # the target's further entries: name, line end, content.
            folded = [i.filename.lower() for i in infos]
            for i, info in enumerate(infos):
                if folded.count(folded[i]) > 1 and info not in picked:
                    parts.append(info.filename.encode() + b"\n" + z.read(info))
            seed = b"\x01" + FUZZ_SEPARATOR.join(parts)
            if any(parts) and len(seed) <= 16384:
                open(os.path.join(out, stem + ".parts"), "wb").write(seed)


# Repetitions on the fuzz target's parts road: REP, one byte n, a unit up to END stand for
# the unit written 2^n times, each COUNTER in it replaced by the repetition's number.
FUZZ_REPEAT = b"\x00\x00REP"
FUZZ_REPEAT_END = b"\x00\x00END"
FUZZ_COUNTER = b"\x00#"


def fuzz_repeated(exponent, unit):
    return FUZZ_REPEAT + bytes([exponent]) + unit.replace(b"#", FUZZ_COUNTER) + FUZZ_REPEAT_END


def fuzz_amplified_seeds(out):
    """Seeds whose few bytes stand for XML that costs the parser far more than its size. Each
    class has one within the target's parse limits and, where the class has a bound, one far
    past it: refused at once by the bound, and slow enough to be a finding should the bound
    ever be lost."""
    main = MAIN.encode()
    header = (b'<worksheet xmlns="' + main + b'"><sheetData><row r="1"><c t="s"><v>0</v></c>'
              b'<c t="s"><v>1</v></c></row>')
    sheet = header + b"</sheetData></worksheet>"
    sst = b'<sst xmlns="' + main + b'"><si><t>x</t></si><si><t>y</t></si>'
    styles = b'<styleSheet xmlns="' + main + b'">'

    def utf16_strings(exponent):  # after a byte order mark and a declaration, no counters
        head = '<?xml version="1.0" encoding="UTF-16"?>' + sst.decode()
        return (b"\xff\xfe" + head.encode("utf-16-le") +
                fuzz_repeated(exponent, "<si><t>1</t></si>".encode("utf-16-le")) +
                "</sst>".encode("utf-16-le"))

    def strings(exponent):  # strings of four tags each, then a sheet that refers to them
        return [sheet, sst + fuzz_repeated(exponent, b"<si><t>#</t></si>") + b"</sst>"]

    def row(exponent):  # elements that are no cells in the first row
        return [header.replace(b"</row>", fuzz_repeated(exponent, b"<x/>") + b"</row>") +
                b"</sheetData></worksheet>"]

    def rows(exponent):  # rows of two cells
        return [header + fuzz_repeated(exponent, b"<row><c><v>#</v></c><c><v>0.#</v></c></row>") +
                b"</sheetData></worksheet>"]

    def attributes(exponent):  # one element
        return [sheet, b"", styles + b"<x" + fuzz_repeated(exponent, b' a#=""') + b"/></styleSheet>"]

    def namespaces(levels, each):  # declarations in scope, then elements whose prefix is looked up
        declared = b"".join(b' xmlns:p%d_#="u"' % i for i in range(each))
        return [sheet, b"", styles + fuzz_repeated(levels, b"<e" + declared + b">") +
                fuzz_repeated(12, b'<p0_0:b p0_0:c="#"/>') + fuzz_repeated(levels, b"</e>") + b"</styleSheet>"]

    seeds = {
        "amplified_strings": strings(11),
        "amplified_strings_past": strings(18),
        "amplified_row": row(12),
        "amplified_row_past": row(18),
        "amplified_rows": rows(12),
        "amplified_attributes": attributes(5),
        "amplified_attributes_past": attributes(16),
        "amplified_namespaces": namespaces(0, 16),
        "amplified_namespaces_past": namespaces(6, 32),
        # A string of 128 KiB, and one of 4096 entity references.
        "amplified_text": [sheet, sst + b"<si><t>" + fuzz_repeated(17, b"7") + b"</t></si><si><t>" +
                           fuzz_repeated(12, b"&amp;") + b"</t></si></sst>"],
        # Strings of four tags each in UTF-16, within the budget and far past it (counted as
        # the same strings in UTF-8), and UTF-7 attributes hidden in base64 runs, refused
        # for their encoding.
        "amplified_utf16_strings": [sheet, utf16_strings(11)],
        "amplified_utf16_strings_past": [sheet, utf16_strings(17)],
        "amplified_utf7_attributes_past": [
            b'<?xml version="1.0" encoding="UTF-7"?>' + utf7_hidden(header.decode()).replace(
                b"+AD4-", b"+AD4-" + fuzz_repeated(16, utf7_hidden(' a#=""')), 1) +
            utf7_hidden("</sheetData></worksheet>")],
    }
    for name, parts in seeds.items():
        open(os.path.join(out, name + ".parts"), "wb").write(b"\x01" + FUZZ_SEPARATOR.join(parts))


def main():
    if sys.argv[1] == "reader":
        os.makedirs(sys.argv[2], exist_ok=True)
        reader_fixtures(sys.argv[2])
    elif sys.argv[1] == "grids":
        grids = json.load(open(sys.argv[2], encoding="utf-8"))
        os.makedirs(sys.argv[3], exist_ok=True)
        for name, rows in grids.items():
            grid_workbook(os.path.join(sys.argv[3], name), rows)
    elif sys.argv[1] == "sheets":
        sheets = json.load(open(sys.argv[2], encoding="utf-8"))
        os.makedirs(sys.argv[3], exist_ok=True)
        for name, sheet in sheets.items():
            strings = sheet.get("strings") or []
            sst = "".join("<si><t>%s</t></si>" % escape(t) for t in strings) if strings else None
            package(os.path.join(sys.argv[3], name), simple_sheet(sheet["rows"]), sst=sst)
    elif sys.argv[1] == "corpus":
        fuzz_corpus(sys.argv[2])
        fuzz_amplified_seeds(sys.argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
