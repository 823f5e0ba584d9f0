#!/usr/bin/env python3
"""Writes src/UI/MAIN_DRAW.ui, the tab-1 input form, from the tables below.

The form is kept as tables (one call per widget, in creation order) instead of
hand-edited XML so that a review can compare it line by line with the design.
uic turns the result into MAIN_DRAW::Ui_MainWindow; the order of the widgets and
of their properties here is the order of the statements in setupUi and
retranslateUi.

Usage: python3 tools/forms/gen_main_draw_ui.py [--check]
  --check  fail (exit 1) when the committed .ui differs from what this writes.
"""
import os
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "src", "UI", "MAIN_DRAW.ui")
QRC = "../../resources/velmora.qrc"

INF = 16777215  # Qt's "no maximum"
FAMILY = "Source Han Sans SC"

# The four shared fonts; uic makes one QFont per distinct description.
WINDOW_FONT = dict(family=FAMILY, kerning=True)
TAB_FONT = dict(family=FAMILY, bold=True, kerning=True)
WIDGET_FONT = dict(family=FAMILY, pointsize=9, bold=True, kerning=True)
NOTE_FONT = dict(family=FAMILY, pointsize=8, bold=False, kerning=True)

PAGE_ICON = ":/icon/icons/4_setup_start.svg"

ALIGN_LEFT = "Qt::AlignLeading|Qt::AlignLeft|Qt::AlignVCenter"
ALIGN_RIGHT = "Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter"
ALIGN_CENTER = "Qt::AlignCenter"

QMARK = "\uff1f"  # full-width question mark of the help buttons


def rich(inner):
    """The standard rich-text wrapper of every non-empty tool tip."""
    return ("<html><head/><body><p><span style=\" font-family:'Source Han Sans SC',"
            "'sans-serif'; font-size:8pt;\">" + inner + "</span></p></body></html>")


H_FORMULA = ("<html><head/><body><p><span style=\" color:#000000;\">H=\uff08NP-</span>"
             "<span style=\" font-family:'JetBrains Mono','monospace'; color:#000000;\">"
             "1 - SR)  HT + HF +  (NR-1) HR + HD + HW+H1+H2</span></p></body></html>")

# ---------------------------------------------------------------- item lists
D_ITEMS = [str(v) for v in range(400, 5001, 100)]              # 47
HF_ITEMS = [str(v) for v in range(400, 2001, 50)]              # 33
HR_ITEMS = [str(v) for v in range(300, 2001, 50)]              # 35
DR_ITEMS = ["450", "500", "600"]
FLLX_ITEMS = ["PL", "SO"]
PN_ITEMS = ["2.5", "6", "10", "16", "25"]
MFMLX_ITEMS = ["FF", "RF"]
DN_ITEMS = ["10", "15", "20", "25", "32", "40", "50", "65", "80", "100", "125", "150",
            "200", "250", "300", "350", "400", "450", "500", "600", "700", "800", "900",
            "1000", "1200", "1400", "1600", "1800", "2000"]         # 29
DZ_S_ITEMS = ([str(v) for v in range(800, 1601, 100)]
              + [str(v) for v in range(1800, 5001, 200)])       # 26
ANCHOR_ITEMS = ["M24X3", "M27X3", "M30X3.5", "M36X4", "M42X4.5", "M48X5", "M56X5.5",
                "M64X6", "M72X6", "M76X6", "M80X6", "M90X6"]
SHEET_ITEMS = ["A1", "A2", "A3"]

# ---------------------------------------------------------------- texts
TIP_NP = "实际塔板数\uff0c不包括冷凝器\u3001再沸器"
TIP_HD = "第一块板到上封头下切线的距离"
TIP_HB = "最后一块板到下封头上切线距离"
TIP_H2 = "裙座高\uff0c从基础环底部到下封头的上切线"
TIP_NF = "进料板的位置\uff0c目前仅支持一个进料口"
TIP_HF = "进料口的塔板间距\uff0c通常不小于HT/HR"
# Wording of our own: the two type radios share it.
TIP_HOLE_TYPE = "选择主要检修孔的类型\uff0c切换后检修孔直径DR的可选值随之更新"
TIP_NR = "塔板区域(即从第一块板到最后一块板的整个区域)的主要检修孔的数量"
TIP_RK_FBU = ("塔板区域(即从第一块板到最后一块板的整个区域)主要检修孔的分布位置\uff0c"
              "例如\uff1a输入\u201c3,10,17\u201d即代表第3\u300110\u300117块板上设有主要检修孔"
              "\uff0c与NR一致\u3002")
PH_RK_FBU = "如\uff1a3,10,17(与NR一致)"
TIP_HR = "设主要检修孔处塔板的板间距HR\uff0c设人孔时不小于600mm"
NOTE_TUBE = "法兰数据摘自GB/T9124.1-2019 系列\u2160\uff0c接管规格摘自HG/T20553-2011"
TIP_NO_TBCC = "若勾选\uff0c将以软件的默认塔板尺寸绘制"
TIP_BASE = "指定其中之一\uff0c另一个自动由圆的几何关系计算得出"
TIP_JKY = "平形受液盘通常设进口堰\uff0c其堰高默认与hw相等"
NOTE_DZ = "吊柱数据摘自HG/T21639-2005"
TIP_NO_TH = "若勾选\uff0c工艺条件图中将不体现以下项的壁厚"
TIP_THSAME = "建议勾选"
TIP_H = "塔总高\uff0c根据输入自动计算以供校对\uff0c计算方法见帮助文档"
TIP_CHECK = "仅验证数值逻辑"


# ---------------------------------------------------------------- XML helpers
def _sub(parent, tag, text=None, **attrs):
    e = ET.SubElement(parent, tag, attrs)
    if text is not None:
        e.text = text
    return e


def _prop(node, name, kind, value, stdset=None):
    p = _sub(node, "property", name=name)
    if stdset is not None:
        p.set("stdset", stdset)
    if kind == "string":
        s = _sub(p, "string")
        if value:
            s.text = value
    elif kind == "bool":
        _sub(p, "bool", "true" if value else "false")
    elif kind == "number":
        _sub(p, "number", str(value))
    elif kind in ("enum", "set"):
        _sub(p, kind, value)
    elif kind == "rect":
        r = _sub(p, "rect")
        for tag, v in zip(("x", "y", "width", "height"), value):
            _sub(r, tag, str(v))
    elif kind == "size":
        s = _sub(p, "size")
        _sub(s, "width", str(value[0]))
        _sub(s, "height", str(value[1]))
    elif kind == "font":
        f = _sub(p, "font")
        for tag in ("family", "pointsize", "bold", "kerning"):
            if tag in value:
                v = value[tag]
                _sub(f, tag, ("true" if v else "false") if isinstance(v, bool) else str(v))
    elif kind == "sizepolicy":
        h, v = value
        sp = _sub(p, "sizepolicy", hsizetype=h, vsizetype=v)
        _sub(sp, "horstretch", "0")
        _sub(sp, "verstretch", "0")
    elif kind == "theme_icon":
        _sub(p, "iconset", theme=value)
    else:
        raise ValueError(kind)
    return p


# Properties in Designer's order (QWidget first, then the class's own), so that
# uic writes tool tip before What's This before caption, as the form expects.
ORDER = ["enabled", "geometry", "sizePolicy", "minimumSize", "maximumSize", "font",
         "toolTip", "whatsThis", "title", "verticalScrollBarPolicy", "sizeAdjustPolicy",
         "widgetResizable", "tabShape", "currentIndex", "iconSize", "elideMode",
         "usesScrollButtons", "tabsClosable", "movable", "tabBarAutoHide",
         "text", "icon", "checkable", "checked", "alignment",
         "frame", "cursorPosition", "lineWrapMode", "readOnly", "placeholderText",
         "currentText", "maximum", "singleStep", "value"]
KINDS = {
    "enabled": "bool", "geometry": "rect", "sizePolicy": "sizepolicy",
    "minimumSize": "size", "maximumSize": "size", "font": "font", "toolTip": "string",
    "whatsThis": "string", "title": "string", "text": "string", "icon": "theme_icon",
    "checkable": "bool", "checked": "bool", "alignment": "set", "frame": "bool",
    "cursorPosition": "number", "readOnly": "bool", "placeholderText": "string",
    "currentText": "string", "maximum": "number", "singleStep": "number",
    "value": "number", "verticalScrollBarPolicy": "enum", "sizeAdjustPolicy": "enum",
    "widgetResizable": "bool", "tabShape": "enum", "currentIndex": "number",
    "iconSize": "size", "elideMode": "enum", "usesScrollButtons": "bool",
    "tabsClosable": "bool", "movable": "bool", "tabBarAutoHide": "bool",
    "lineWrapMode": "enum",
}


class W:
    """A widget: class, object name, properties, combo items, children or a layout."""

    def __init__(self, cls, name, items=None, children=(), layout=None, attrs=None, **props):
        self.cls, self.name = cls, name
        self.items = items or []
        self.children = list(children)
        self.layout = layout
        self.attrs = attrs or {}
        unknown = set(props) - set(ORDER)
        if unknown:
            raise ValueError(f"{name}: unknown properties {unknown}")
        self.props = props

    def xml(self, parent):
        node = _sub(parent, "widget", **{"class": self.cls, "name": self.name})
        for key in ORDER:
            if key in self.props:
                _prop(node, key, KINDS[key], self.props[key])
        for key, value in self.attrs.items():
            a = _sub(node, "attribute", name=key)
            if key == "title":
                s = _sub(a, "string")
                s.text = value or None
            elif key == "icon":
                i = _sub(a, "iconset", resource=QRC)
                _sub(i, "normaloff", value)
                i.text = value
        for text in self.items:
            it = _sub(node, "item")
            _prop(it, "text", "string", text)
        if self.layout is not None:
            self.layout.xml(node)
        for child in self.children:
            child.xml(node)
        return node


class L:
    """A layout with its items (widgets, layouts or spacers), top/left first."""

    def __init__(self, cls, name, items, margins0=False, sizeConstraint=None):
        self.cls, self.name, self.items = cls, name, items
        self.margins0 = margins0
        self.sizeConstraint = sizeConstraint

    def xml(self, parent):
        node = _sub(parent, "layout", **{"class": self.cls, "name": self.name})
        if self.sizeConstraint:
            _prop(node, "sizeConstraint", "enum", self.sizeConstraint)
        if self.margins0:
            for side in ("leftMargin", "topMargin", "rightMargin", "bottomMargin"):
                _prop(node, side, "number", 0)
        for item in self.items:
            item.xml(_sub(node, "item"))
        return node


class S:
    """A spacer item: horizontal ones are Expanding x Minimum, vertical the reverse."""

    def __init__(self, name, horizontal=True):
        self.name, self.horizontal = name, horizontal

    def xml(self, parent):
        node = _sub(parent, "spacer", name=self.name)
        _prop(node, "orientation", "enum",
              "Qt::Horizontal" if self.horizontal else "Qt::Vertical")
        _prop(node, "sizeHint", "size", (40, 20) if self.horizontal else (20, 40),
              stdset="0")
        return node


def V(name, *items, **kw):
    return L("QVBoxLayout", name, list(items), **kw)


def H(name, *items, **kw):
    return L("QHBoxLayout", name, list(items), **kw)


def label(name, text, **props):
    return W("QLabel", name, text=text, **props)


def combo(name, items, **props):
    return W("QComboBox", name, items=items, **props)


def unit(name, text="mm", minw=False):
    props = dict(maximumSize=(60, INF))
    if minw:
        props["minimumSize"] = (60, 0)
    return combo(name, [text], **props)


def lineedit(name, **props):
    return W("QLineEdit", name, **props)


def button(name, text, **props):
    return W("QPushButton", name, text=text, **props)


def check(name, text, **props):
    return W("QCheckBox", name, text=text, **props)


def radio(name, text, **props):
    return W("QRadioButton", name, text=text, **props)


def spin(name, **props):
    return W("QSpinBox", name, **props)


def group(name, title, layout=None, children=(), **props):
    return W("QGroupBox", name, title=title, layout=layout, children=children, **props)


def page(name, title, **kw):
    return W("QWidget", name, attrs={"icon": PAGE_ICON, "title": title}, **kw)


F = WIDGET_FONT
MAX = lambda w: (w, INF)  # noqa: E731


# ---------------------------------------------------------------- page 0: main dimensions
def lbl_main(name, text, maxw=100):
    return label(name, text, maximumSize=MAX(maxw), font=F, toolTip="", alignment=ALIGN_LEFT)


def tab_1():
    group_main = group(
        "groupBox", "主要尺寸", geometry=(12, 12, 273, 269), font=F, toolTip="",
        layout=V("verticalLayout_2", V(
            "verticalLayout",
            H("horizontalLayout",
              lbl_main("label_D", "塔直径D"),
              combo("comboBox_D", D_ITEMS, maximumSize=MAX(80), font=F, toolTip="",
                    currentText="400"),
              unit("comboBox_5")),
            H("horizontalLayout_2",
              lbl_main("label_HT", "精馏段板间距HT1"),
              lineedit("lineEdit_HT_1", enabled=True, sizePolicy=("Minimum", "Fixed"),
                       minimumSize=(40, 0), maximumSize=MAX(80), font=F, toolTip="",
                       placeholderText=""),
              unit("comboBox_6")),
            H("horizontalLayout_33",
              lbl_main("label_HT_2", "提馏段板间距HT2"),
              lineedit("lineEdit_HT_2", maximumSize=MAX(80), font=F, toolTip="",
                       placeholderText=""),
              unit("comboBox_7")),
            H("horizontalLayout_3",
              lbl_main("label_NP", "实际塔板数NP", maxw=180),
              spin("spinBox_NP", maximumSize=MAX(80), font=F, toolTip=rich(TIP_NP),
                   maximum=200, value=20)),
            H("horizontalLayout_4",
              lbl_main("label_HD", "塔顶空间高HD"),
              lineedit("lineEdit_HD", maximumSize=MAX(80), font=F, toolTip=rich(TIP_HD),
                       placeholderText=""),
              unit("comboBox_8")),
            H("horizontalLayout_5",
              lbl_main("label_HB", "塔底空间高HB"),
              lineedit("lineEdit_HB", maximumSize=MAX(80), font=F, toolTip=rich(TIP_HB),
                       placeholderText=""),
              unit("comboBox_9")),
            H("horizontalLayout_6",
              lbl_main("label_H2", "裙座高H2"),
              lineedit("lineEdit_H2", maximumSize=MAX(80), font=F, toolTip=rich(TIP_H2),
                       placeholderText=""),
              unit("comboBox_10")),
        )))

    group_feed = group(
        "groupBox_2", "进料板(仅支持1个进料口)", font=F, toolTip="",
        layout=V("verticalLayout_4", V(
            "verticalLayout_3",
            H("horizontalLayout_7",
              label("label_NF", "实际进料板NF", maximumSize=MAX(180), font=F, toolTip=""),
              spin("spinBox_NF", maximumSize=MAX(80), font=F, toolTip=rich(TIP_NF),
                   maximum=200, singleStep=1, value=10)),
            H("horizontalLayout_8",
              label("label_HF", "进料板间距HF", maximumSize=MAX(100), font=F, toolTip=""),
              combo("comboBox_HF", HF_ITEMS, maximumSize=MAX(80), font=F,
                    toolTip=rich(TIP_HF), currentText="400"),
              unit("comboBox_11")),
        )))

    group_head = group(
        "groupBox_5", "封头", font=F, toolTip="",
        layout=V("verticalLayout_8", V(
            "verticalLayout_7",
            check("checkBox_sta_FT", "标准椭圆封头", font=F, toolTip="", checkable=True,
                  checked=True),
            H("horizontalLayout_15",
              label("label_H1", "封头总深度H1", maximumSize=MAX(100), font=F, toolTip=""),
              lineedit("lineEdit_H1", maximumSize=MAX(80), font=F, toolTip="", frame=False,
                       cursorPosition=0, readOnly=False, placeholderText="125"),
              unit("comboBox_22")),
            H("horizontalLayout_16",
              label("label_h1", "封头直边高度h1", maximumSize=MAX(100), font=F, toolTip=""),
              lineedit("lineEdit_h1", maximumSize=MAX(80), font=F, toolTip="",
                       placeholderText="25"),
              unit("comboBox_23")),
        )))

    feed_and_head = W("QWidget", "layoutWidget", geometry=(291, 12, 266, 271),
                      layout=V("verticalLayout_15", group_feed, group_head, margins0=True))

    group_holes = group(
        "groupBox_3", "主要检修孔", geometry=(563, 12, 251, 231), font=F, toolTip="",
        layout=V("verticalLayout_6", V(
            "verticalLayout_5",
            H("horizontalLayout_32",
              label("label_jxklx", "类型", font=F, toolTip=""),
              radio("radioButton_manhole", "人孔", font=F, toolTip=rich(TIP_HOLE_TYPE),
                    checked=True),
              radio("radioButton_handhole", "手孔", font=F, toolTip=rich(TIP_HOLE_TYPE),
                    checked=False)),
            H("horizontalLayout_12",
              label("label_DR", "检修孔直径DR", maximumSize=MAX(100), font=F, toolTip=""),
              combo("comboBox_DR", DR_ITEMS, maximumSize=MAX(80), font=F, toolTip="",
                    currentText="450"),
              unit("comboBox_12")),
            check("checkBox_RKSK_NUMFBU", "自动计算孔数并分配位置", maximumSize=MAX(240),
                  font=F, toolTip=""),
            H("horizontalLayout_11",
              label("label_NR", "检修孔数量NR", maximumSize=MAX(130), font=F, toolTip=""),
              spin("spinBox_NR", sizePolicy=("Fixed", "Fixed"), maximumSize=MAX(80), font=F,
                   toolTip=rich(TIP_NR), maximum=200, value=3),
              button("pushButton_how_set_kfbb", QMARK, maximumSize=MAX(30))),
            H("horizontalLayout_10",
              label("label_RK_FBU", "检修孔分布", maximumSize=MAX(80), font=F, toolTip=""),
              lineedit("lineEdit_RK_FBU", maximumSize=MAX(160), font=F,
                       toolTip=rich(TIP_RK_FBU), placeholderText=PH_RK_FBU)),
            H("horizontalLayout_9",
              label("label_HR", "设孔处板间距HR", maximumSize=MAX(100), font=F, toolTip=""),
              combo("comboBox_HR", HR_ITEMS, sizePolicy=("Fixed", "Fixed"),
                    maximumSize=MAX(80), font=F, toolTip=rich(TIP_HR), currentText="300"),
              unit("comboBox_13")),
        )))

    return page("tab_1", "主要尺寸", children=[group_main, feed_and_head, group_holes])


# ---------------------------------------------------------------- page 1: nozzles
TUBE_ROWS = [  # row layout, caption, unit box
    ("horizontalLayout_53", "塔釜出料接管N1", "comboBox_24"),
    ("horizontalLayout_14", "塔体进料接管N2", "comboBox_25"),
    ("horizontalLayout_35", "塔顶回流接管N3", "comboBox_26"),
    ("horizontalLayout_37", "塔顶蒸汽出口N4", "comboBox_27"),
    ("horizontalLayout_38", "塔釜蒸汽接管N5", "comboBox_28"),
]


def tab_2():
    def head(name, text, minw=None, maxw=None):
        props = dict(font=F, toolTip="", alignment=ALIGN_CENTER)
        if minw is not None:
            props["minimumSize"] = (minw, 0)
        if maxw is not None:
            props["maximumSize"] = MAX(maxw)
        return label(name, text, **props)

    rows = [H("horizontalLayout_13",
              head("label_9", "  接管名称", 90, 100),
              head("label_14", "法兰类型"),
              head("label_13", "PN"),
              head("label_16", "密封面"),
              head("label_10", "DN", 70, 70),
              head("label_11", "接管外径", 60, 60),
              head("label_12", "接管壁厚", 60, 60),
              head("label_17", "", 60, 60))]
    for k, (row, caption, unit_name) in enumerate(TUBE_ROWS, start=1):
        n = f"tubeN{k}"
        rows.append(H(
            row,
            label(f"label_{n}", caption, font=F, toolTip=""),
            combo(f"comboBox_{n}_fllx", FLLX_ITEMS, minimumSize=(70, 0), maximumSize=MAX(70)),
            combo(f"comboBox_{n}_PN", PN_ITEMS, minimumSize=(70, 0), maximumSize=MAX(70)),
            combo(f"comboBox_{n}_mfmlx", MFMLX_ITEMS, minimumSize=(90, 0),
                  maximumSize=MAX(90)),
            combo(f"comboBox_{n}_DN", DN_ITEMS, minimumSize=(70, 0), maximumSize=MAX(70),
                  font=F, toolTip="", currentText="10"),
            lineedit(f"lineEdit_{n}_DO", minimumSize=(60, 0), maximumSize=MAX(60), font=F,
                     toolTip=""),
            lineedit(f"lineEdit_{n}_Th", minimumSize=(60, 0), maximumSize=MAX(60), font=F,
                     toolTip=""),
            unit(unit_name, minw=(k != 5))))

    grp = group("groupBox_12", "主要接管法兰", geometry=(10, 10, 671, 261), font=F, toolTip="",
                children=[
                    W("QWidget", "layoutWidget1", geometry=(20, 20, 621, 201),
                      layout=V("verticalLayout_19", *rows, margins0=True)),
                    button("pushButton_how_tube", QMARK, geometry=(635, 15, 30, 26),
                           maximumSize=MAX(30)),
                    label("label", NOTE_TUBE, geometry=(280, 230, 361, 20), font=NOTE_FONT,
                          alignment=ALIGN_RIGHT),
                ])
    return page("tab_2", "主要接管", children=[grp])


# ---------------------------------------------------------------- page 2: tray sizes
def size_block(widget, geometry, vlayout, heading, heading_text, rows, same=None,
               enabled=None):
    """One dimension block: heading, rectifying row, stripping row, optional same-row."""
    items = [label(heading, heading_text)]
    for (hl, lab, edit, unit_name), section in zip(rows, ("精馏段", "提馏段")):
        le_props = dict(minimumSize=(60, 0), maximumSize=MAX(60), font=F, toolTip="")
        if enabled is not None:
            le_props["enabled"] = enabled
        items.append(H(hl, label(lab, section, font=F, toolTip=""),
                       lineedit(edit, **le_props), combo(unit_name, ["mm"],
                                                         maximumSize=MAX(60))))
    if same:
        hl, spacer, box = same
        items.append(H(hl, S(spacer), check(box, "两段一致", enabled=enabled, font=F,
                                            toolTip="", checked=False)))
    return W("QWidget", widget, geometry=geometry, layout=V(vlayout, *items, margins0=True))


def tab_3():
    lw = size_block("layoutWidget_2", (400, 50, 172, 118), "verticalLayout_26", "label_lw",
                    "堰长lw",
                    [("horizontalLayout_24", "label_lw1", "lineEdit_lw1", "comboBox_34"),
                     ("horizontalLayout_25", "label_lw2", "lineEdit_lw2", "comboBox_37")],
                    same=("horizontalLayout_47", "horizontalSpacer_3", "checkBox_IF_lwsame"),
                    enabled=False)
    hw = size_block("layoutWidget_3", (10, 160, 172, 88), "verticalLayout_32", "label_hw",
                    "堰高hw",
                    [("horizontalLayout_27", "label_hw1", "lineEdit_hw1", "comboBox_35"),
                     ("horizontalLayout_28", "label_hw2", "lineEdit_hw2", "comboBox_38")])
    h0 = size_block("layoutWidget_4", (80, 270, 172, 88), "verticalLayout_35", "label_h0",
                    "降液管底隙高h0",
                    [("horizontalLayout_31", "label_h01", "lineEdit_h01", "comboBox_39"),
                     ("horizontalLayout_45", "label_h02", "lineEdit_h02", "comboBox_40")])
    wd = size_block("layoutWidget2", (10, 30, 172, 118), "verticalLayout_11", "label_Wd",
                    "降液管宽度Wd",
                    [("horizontalLayout_20", "label_Wd1", "lineEdit_Wd1", "comboBox_33"),
                     ("horizontalLayout_19", "label_Wd2", "lineEdit_Wd2", "comboBox_36")],
                    same=("horizontalLayout_46", "horizontalSpacer_2", "checkBox_IF_Wdsame"),
                    enabled=True)
    sizes = group("groupBox_ylzzcc", "", geometry=(190, 10, 581, 361), children=[
        lw, hw, h0, wd,
        W("QSvgWidget", "label_tbsvg", geometry=(190, 10, 212, 197)),
        W("QSvgWidget", "label_jygsvg", geometry=(180, 190, 212, 106)),
        button("pushButton_how_taban", QMARK, geometry=(540, 10, 30, 26), maximumSize=MAX(30)),
    ])

    def type_label(name, text):
        return label(name, text, font=F, toolTip="")

    def type_combo(name, items):
        return combo(name, items, minimumSize=(70, 0), maximumSize=MAX(90), font=F,
                     toolTip="", currentText=items[0])

    tray_type = group("groupBox_tblx", "类型", font=F, toolTip="", layout=V(
        "verticalLayout_12", V(
            "verticalLayout_13",
            H("horizontalLayout_18", type_label("label_tbyls", "溢流数"),
              type_combo("comboBox_yiliushu", ["单"])),
            H("horizontalLayout_21", type_label("label_tbycyk", "指定"),
              radio("radioButton_base_wd", "Wd", font=F, toolTip=rich(TIP_BASE), checked=True),
              radio("radioButton_base_lw", "lw", font=F, toolTip=rich(TIP_BASE),
                    checked=False)),
            H("horizontalLayout_23", type_label("label_jyglx", "降液管"),
              type_combo("comboBox_jyglx", ["弓形"])),
            H("horizontalLayout_22", type_label("label_syplx", "受液盘"),
              type_combo("comboBox_syplx", ["平形", "凹形"])),
            H("horizontalLayout_17", S("horizontalSpacer_4"),
              check("checkBox_IF_jky", "设置进口堰", font=F, toolTip=rich(TIP_JKY),
                    checked=True)),
        )))
    type_column = W("QWidget", "layoutWidget3", geometry=(10, 10, 171, 277), layout=V(
        "verticalLayout_24",
        check("checkBox_IF_no_tbcc", "不指定塔板尺寸", font=F, toolTip=rich(TIP_NO_TBCC),
              checked=False),
        V("verticalLayout_14", tray_type, S("verticalSpacer", horizontal=False)),
        margins0=True))

    contents = W("QWidget", "scrollAreaWidgetContents", geometry=(0, 0, 792, 500),
                 minimumSize=(0, 500), children=[sizes, type_column])
    scroll = W("QScrollArea", "scrollArea", minimumSize=(0, 300),
               verticalScrollBarPolicy="Qt::ScrollBarAlwaysOn",
               sizeAdjustPolicy="QAbstractScrollArea::AdjustToContents",
               widgetResizable=True, children=[contents])
    return page("tab_3", "塔板尺寸", minimumSize=(0, 320), maximumSize=(INF, 410),
                layout=V("verticalLayout_16", scroll))


# ---------------------------------------------------------------- page 3: accessories
def tab_4():
    davit = group("groupBox_13", "吊柱", geometry=(10, 10, 271, 201), font=F, toolTip="",
                  layout=V("verticalLayout_29", V(
                      "verticalLayout_30",
                      check("checkBox_IF_noDZ", "无吊柱", font=F, toolTip=""),
                      V("verticalLayout_31",
                        check("checkBox_IF_autoDZ", "自动选择合适的吊柱", font=F, toolTip="",
                              checked=True),
                        H("horizontalLayout_41",
                          label("label_DZ_useT", "使用温度", font=F, toolTip=""),
                          combo("comboBox_DZ_useT", [">-20\u2103"], maximumSize=MAX(90),
                                font=F, toolTip="")),
                        H("horizontalLayout_42",
                          label("label_DZ_W", "起吊质量W", sizePolicy=("Fixed", "Fixed"),
                                maximumSize=MAX(90), font=F, toolTip=""),
                          combo("comboBox_DZ_W", ["500", "1000"], font=F, toolTip=""),
                          unit("comboBox_29", "kg")),
                        H("horizontalLayout_43",
                          label("label_DZ_S", "悬臂长S", sizePolicy=("Ignored", "Fixed"),
                                minimumSize=(90, 0), maximumSize=MAX(80), font=F,
                                toolTip=""),
                          combo("comboBox_DZ_S", DZ_S_ITEMS, font=F, toolTip=""),
                          unit("comboBox_30")),
                        label("label_2", NOTE_DZ, font=NOTE_FONT, alignment=ALIGN_RIGHT)),
                  )))
    bolts = group("groupBox_14", "地脚螺栓", geometry=(290, 10, 221, 71), font=F, toolTip="",
                  layout=V("verticalLayout_9", H(
                      "horizontalLayout_44",
                      label("label_anchor_bolt", "地脚螺栓规格", font=F, toolTip=""),
                      combo("comboBox_anchor_bolt_spec", ANCHOR_ITEMS, maximumSize=MAX(120),
                            font=F, toolTip="", currentText=ANCHOR_ITEMS[0]))))
    return page("tab_4", "附件", children=[davit, bolts])


# ---------------------------------------------------------------- page 4: wall thickness
def tab_5():
    def row(hl, lab, text, edit, unit_name, first=False):
        le = dict(maximumSize=MAX(80), font=F, toolTip="", placeholderText="")
        if first:
            le.update(enabled=True, sizePolicy=("Minimum", "Fixed"), minimumSize=(40, 0))
        else:
            le.update(enabled=False)
        return H(hl, label(lab, text, maximumSize=MAX(100), font=F, toolTip="",
                           alignment=ALIGN_LEFT),
                 lineedit(edit, **le), unit(unit_name))

    walls = group("groupBox_6", "壁厚设计", font=F, toolTip="", layout=V(
        "verticalLayout_23", V(
            "verticalLayout_36",
            row("horizontalLayout_49", "label_HT_3", "塔体壁厚", "lineEdit_cylinder_th",
                "comboBox_15", first=True),
            row("horizontalLayout_50", "label_HT_4", "上封头壁厚", "lineEdit_head_th1",
                "comboBox_16"),
            row("horizontalLayout_51", "label_HT_5", "下封头壁厚", "lineEdit_head_th2",
                "comboBox_18"),
            row("horizontalLayout_52", "label_HD_2", "裙座壁厚", "lineEdit_skirt_th",
                "comboBox_17"),
            H("horizontalLayout_48", S("horizontalSpacer_5"),
              check("checkBox_IF_Thsame", "与塔体壁厚一致", enabled=True, font=F,
                    toolTip=rich(TIP_THSAME), checked=True)),
        )))
    column = W("QWidget", "layoutWidget4", geometry=(10, 20, 241, 229), layout=V(
        "verticalLayout_37",
        check("checkBox_IF_no_th", "不体现壁厚", font=F, toolTip=rich(TIP_NO_TH),
              checked=False),
        walls, margins0=True))
    return page("tab_5", "壁厚设计", children=[column])


# ---------------------------------------------------------------- page 5: drawing settings
def tab_6():
    grp = group("groupBox_15", "绘图设置", geometry=(10, 10, 151, 84), font=F, toolTip="",
                layout=V("verticalLayout_33", V("verticalLayout_34", H(
                    "horizontalLayout_30",
                    label("label_15", "图幅", font=F, toolTip=""),
                    combo("comboBox_sheetsize", SHEET_ITEMS, maximumSize=MAX(90), font=F,
                          toolTip="")))))
    return page("tab_6", "绘图设置", children=[grp])


# ---------------------------------------------------------------- panel and board
def action(name, text, theme, tip="", exit_button=False):
    props = dict(minimumSize=(0 if exit_button else 100, 40), maximumSize=(100, 40), font=F,
                 toolTip=tip, icon=theme)
    if name == "pushButton_check":
        props["sizePolicy"] = ("Minimum", "Minimum")
    return button(name, text, **props)


def panel():
    return group("groupBox_11", "操作面板", minimumSize=(0, 79), maximumSize=(INF, 79), font=F,
                 toolTip="", layout=V("verticalLayout_25", H(
                     "horizontalLayout_36",
                     H("horizontalLayout_29",
                       label("label_H", "塔总高H", minimumSize=(50, 0), font=F, toolTip=""),
                       lineedit("lineEdit_H", minimumSize=(80, 0), maximumSize=MAX(100), font=F,
                                toolTip=rich(TIP_H), whatsThis=H_FORMULA, readOnly=True),
                       unit("comboBox_21"),
                       button("pushButton_how_H", QMARK, maximumSize=MAX(30))),
                     S("horizontalSpacer"),
                     action("pushButton_check", "检查数据", "system-search", rich(TIP_CHECK)),
                     action("pushButton_draw", "绘制cad", "media-playback-start"),
                     action("pushButton_opendrawpic", "查看结果", "document-open"),
                     action("pushButton_clean_input", "清空输入", "edit-delete"),
                     action("pushButton_exit", "退出", "system-log-out", exit_button=True),
                     sizeConstraint="QLayout::SetDefaultConstraint")))


def board():
    return group("groupBox_9", "消息面板", sizePolicy=("Fixed", "Fixed"), minimumSize=(0, 200),
                 maximumSize=(1000, 200), font=F, toolTip="", layout=V(
                     "verticalLayout_17",
                     W("QPlainTextEdit", "plainTextEdit_messageboard",
                       sizePolicy=("Expanding", "Minimum"), minimumSize=(0, 160),
                       maximumSize=(INF, 250), font=F, toolTip="",
                       lineWrapMode="QPlainTextEdit::WidgetWidth", readOnly=True,
                       placeholderText="运行中的问题将在此显示")))


# ---------------------------------------------------------------- the window
def build():
    tabs = W("QTabWidget", "tabWidget", minimumSize=(0, 350), maximumSize=(INF, 470),
             font=TAB_FONT, tabShape="QTabWidget::Rounded", currentIndex=0, iconSize=(30, 20),
             elideMode="Qt::ElideNone", usesScrollButtons=True, tabsClosable=False,
             movable=False, tabBarAutoHide=False,
             children=[tab_1(), tab_2(), tab_3(), tab_4(), tab_5(), tab_6()])
    central = W("QWidget", "centralwidget", layout=V(
        "verticalLayout_20", V("verticalLayout_10", tabs), panel(), board()))

    ui = ET.Element("ui", version="4.0")
    _sub(ui, "class", "MAIN_DRAW::MainWindow")
    win = _sub(ui, "widget", **{"class": "QMainWindow", "name": "MainWindow"})
    _prop(win, "geometry", "rect", (0, 0, 850, 840))
    _prop(win, "font", "font", WINDOW_FONT)
    _prop(win, "windowTitle", "string", "MainWindow")
    _prop(win, "dockOptions", "set", "QMainWindow::AllowTabbedDocks|QMainWindow::AnimatedDocks")
    central.xml(win)
    _sub(win, "widget", **{"class": "QStatusBar", "name": "statusbar"})
    cws = _sub(ui, "customwidgets")
    cw = _sub(cws, "customwidget")
    _sub(cw, "class", "QSvgWidget")
    _sub(cw, "extends", "QWidget")
    _sub(cw, "header", "qsvgwidget.h")
    res = _sub(ui, "resources")
    _sub(res, "include", location=QRC)
    _sub(ui, "connections")
    return ui


def render():
    ui = build()
    ET.indent(ui, space=" ")
    body = ET.tostring(ui, encoding="unicode")
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + body + "\n"


def main(argv):
    text = render()
    if "--check" in argv:
        with open(OUT, encoding="utf-8") as f:
            if f.read() != text:
                print(f"{OUT} is out of date: run {os.path.relpath(__file__, ROOT)}")
                return 1
        return 0
    with open(OUT, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
