#!/usr/bin/env python3
"""Writes src/UI/MAIN_DRAW_TB.ui, the tab-2 (tray layout) input form.

The form lives here as tables, one entry per widget in creation order, so that it
can be read against the design page by page; the .ui file is generated from them
and committed. uic keeps the order of the XML: widgets are created in document
order, properties are set in the order given, and the translatable texts land in
retranslateUi in the same order.

Usage: python3 tools/forms/gen_main_draw_tb_ui.py [--check]
  --check  exit 1 when the committed .ui differs from what this script writes.
"""
import os
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "src", "UI", "MAIN_DRAW_TB.ui")
QRC = "../../resources/velmora.qrc"

NOLIMIT = 16777215
FAMILY = "Source Han Sans SC"

WINDOW_FONT = dict(kerning=True)
FORM_FONT = dict(family=FAMILY, pointsize=9, bold=True, kerning=True)
TAB_FONT = dict(family=FAMILY, bold=True, kerning=True)
LINK_FONT = dict(family=FAMILY, pointsize=9, bold=True, underline=True, kerning=True)

PAGE_ICON = ":/icon/icons/4_setup_start.svg"


def small(text):
    """Rich text of every non-empty tool tip: 8 pt in the form's family."""
    return ("<html><head/><body><p><span style=\" font-family:'Source Han Sans SC',"
            "'sans-serif'; font-size:8pt;\">" + text + "</span></p></body></html>")


def link(text):
    """Rich text of the two help labels."""
    return ("<html><head/><body><p><span style=\" color:#003e92;\">" + text
            + "</span></p></body></html>")


# ------------------------------------------------------------------ XML helpers
def _sub(parent, tag, text=None, **attrs):
    e = ET.SubElement(parent, tag, attrs)
    if text is not None:
        e.text = str(text)
    return e


class P:
    """One property (or tab attribute) in the order it is to be set."""

    def __init__(self, name, kind, value, attribute=False):
        self.name, self.kind, self.value, self.attribute = name, kind, value, attribute

    def emit(self, parent):
        e = _sub(parent, "attribute" if self.attribute else "property", name=self.name)
        k, v = self.kind, self.value
        if k == "string":
            s = _sub(e, "string")
            if v:
                s.text = v
        elif k == "rect":
            r = _sub(e, "rect")
            for tag, val in zip(("x", "y", "width", "height"), v):
                _sub(r, tag, val)
        elif k == "size":
            s = _sub(e, "size")
            _sub(s, "width", v[0])
            _sub(s, "height", v[1])
        elif k == "font":
            f = _sub(e, "font")
            for key in ("family", "pointsize", "bold", "underline", "kerning"):
                if key in v:
                    val = v[key]
                    _sub(f, key, ("true" if val else "false") if isinstance(val, bool) else val)
        elif k == "bool":
            _sub(e, "bool", "true" if v else "false")
        elif k in ("enum", "number", "set", "cursorShape"):
            _sub(e, k, v)
        elif k == "sizepolicy":
            sp = _sub(e, "sizepolicy", hsizetype=v[0], vsizetype=v[1])
            _sub(sp, "horstretch", 0)
            _sub(sp, "verstretch", 0)
        elif k == "theme":
            _sub(e, "iconset", theme=v)
        elif k == "resource_icon":
            i = _sub(e, "iconset", resource=QRC)
            _sub(i, "normaloff", v)
        else:
            raise ValueError(k)


def geometry(x, y, w, h): return P("geometry", "rect", (x, y, w, h))
def minsize(w, h): return P("minimumSize", "size", (w, h))
def maxsize(w, h): return P("maximumSize", "size", (w, h))
def font(f): return P("font", "font", f)
def text(s): return P("text", "string", s)
def tip(s=""): return P("toolTip", "string", s)
def title(s): return P("title", "string", s)
def checked(v): return P("checked", "bool", v)
def read_only(v): return P("readOnly", "bool", v)
def current_text(s): return P("currentText", "string", s)
def policy(h, v): return P("sizePolicy", "sizepolicy", (h, v))
def theme_icon(name): return P("icon", "theme", name)


def margins0():
    return [P(n, "number", 0) for n in ("leftMargin", "topMargin", "rightMargin", "bottomMargin")]


class W:
    """A widget: class, object name, properties, and either a layout or children."""

    def __init__(self, cls, name, props=(), items=None, layout=None, children=(),
                 zorder=(), attrs=()):
        self.cls, self.name = cls, name
        self.props, self.items = list(props), items
        self.layout, self.children, self.zorder = layout, list(children), list(zorder)
        self.attrs = list(attrs)

    def emit(self, parent):
        e = _sub(parent, "widget", **{"class": self.cls, "name": self.name})
        for p in self.props:
            p.emit(e)
        for a in self.attrs:
            a.emit(e)
        for it in self.items or ():
            i = _sub(e, "item")
            P("text", "string", it).emit(i)
        if self.layout is not None:
            self.layout.emit(e)
        for c in self.children:
            c.emit(e)
        for z in self.zorder:
            _sub(e, "zorder", z)
        return e


class L:
    """A layout with its items (widgets, layouts or spacers) in order."""

    def __init__(self, cls, name, items=(), props=()):
        self.cls, self.name, self.items, self.props = cls, name, list(items), list(props)

    def emit(self, parent):
        e = _sub(parent, "layout", **{"class": self.cls, "name": self.name})
        for p in self.props:
            p.emit(e)
        for it in self.items:
            it.emit(_sub(e, "item"))
        return e


class S:
    """A horizontal spacer with its size hint."""

    def __init__(self, name, w, h, size_type="QSizePolicy::Expanding"):
        self.name, self.w, self.h, self.size_type = name, w, h, size_type

    def emit(self, parent):
        e = _sub(parent, "spacer", name=self.name)
        P("orientation", "enum", "Qt::Horizontal").emit(e)
        P("sizeType", "enum", self.size_type).emit(e)
        P("sizeHint", "size", (self.w, self.h)).emit(e)


def H(name, *items, props=()): return L("QHBoxLayout", name, items, props)
def V(name, *items, props=()): return L("QVBoxLayout", name, items, props)


def label(name, caption, *props, tooltip=True):
    ps = list(props)
    if tooltip:
        ps.append(tip())
    ps.append(text(caption))
    return W("QLabel", name, ps)


def unit(name):
    """A unit combo box: one item, always 60 wide, no font of its own."""
    return W("QComboBox", name, [minsize(60, 0), maxsize(60, NOLIMIT)], items=["mm"])


def svg(name, *props):
    return W("QSvgWidget", name, props)


def page(name, title_text, children, props=()):
    return W("QWidget", name, props, children=children,
             attrs=[P("icon", "resource_icon", PAGE_ICON, attribute=True),
                    P("title", "string", title_text, attribute=True)])


HELP_PROPS = [font(LINK_FONT), P("cursor", "cursorShape", "PointingHandCursor"),
              P("textFormat", "enum", "Qt::RichText"),
              P("openExternalLinks", "bool", True)]
TIP_BASE = small("指定其中之一，另一个自动由圆的几何关系计算得出")

# ------------------------------------------------------------------ page 1: overflow zone
settings_group = W("QGroupBox", "tb_groupBox_15",
                   [geometry(10, 0, 151, 191), font(FORM_FONT), tip(), title("溢流区")],
                   layout=V("verticalLayout_29",
                            H("tb_horizontalLayout_8",
                              label("tb_label_tubeN1_4", "溢流数", font(FORM_FONT)),
                              W("QComboBox", "tb_comboBox_yiliushu",
                                [minsize(70, 0), maxsize(90, NOLIMIT), font(FORM_FONT), tip(),
                                 current_text("单")], items=["单"])),
                            H("horizontalLayout_13",
                              label("tb_label_13", "指定", font(FORM_FONT)),
                              W("QRadioButton", "tb_radioButton_base_wd",
                                [font(FORM_FONT), checked(True), tip(TIP_BASE), text("Wd")]),
                              W("QRadioButton", "tb_radioButton_base_lw",
                                [font(FORM_FONT), checked(False), tip(TIP_BASE), text("lw")])),
                            H("horizontalLayout_39",
                              label("tb_label_tubeN1_20", "实际lw/D    ", font(FORM_FONT)),
                              W("QLineEdit", "tb_lineEdit_lw_BI_D",
                                [minsize(60, 0), maxsize(80, NOLIMIT), read_only(True)])),
                            H("horizontalLayout",
                              label("tb_label_jyglx", "降液管", font(FORM_FONT)),
                              W("QComboBox", "tb_comboBox_jyglx",
                                [minsize(70, 0), maxsize(90, NOLIMIT), font(FORM_FONT), tip(),
                                 current_text("单弓形")], items=["单弓形"])),
                            H("horizontalLayout_4",
                              S("horizontalSpacer", 20, 20),
                              label("label_yiliuqu", link("如何设置？"), *HELP_PROPS,
                                    tooltip=False))))

D_ITEMS = [str(300 + 100 * i) for i in range(38)]


def block(widget_name, rect, layout_name, caption, row_name, field, unit_name):
    return W("QWidget", widget_name, [geometry(*rect)],
             layout=V(layout_name, caption, H(row_name, field, unit(unit_name)),
                      props=margins0()))


dimension_panel = W(
    "QGroupBox", "groupBox_tbylq", [geometry(170, 10, 581, 311), title("")],
    children=[
        block("layoutWidget", (20, 120, 142, 54), "verticalLayout",
              label("tb_label_tubeN1_18", "降液管宽度Wd ", font(FORM_FONT)),
              "horizontalLayout_28",
              W("QLineEdit", "tb_lineEdit_Wd", [maxsize(80, NOLIMIT)]), "tb_comboBox_11"),
        block("layoutWidget1", (440, 120, 136, 54), "verticalLayout_2",
              label("tb_label_tubeN1_19", "堰长lw          ", font(FORM_FONT)),
              "horizontalLayout_38",
              W("QLineEdit", "tb_lineEdit_lw", [maxsize(80, NOLIMIT)]), "tb_comboBox_10"),
        block("layoutWidget2", (180, 250, 136, 54), "verticalLayout_3",
              label("tb_label_tubeN1", "塔板直径D", minsize(50, 0), maxsize(90, NOLIMIT),
                    font(FORM_FONT)),
              "horizontalLayout_17",
              W("QComboBox", "tb_comboBox_D",
                [maxsize(80, NOLIMIT), font(FORM_FONT), tip(), current_text("300")],
                items=D_ITEMS),
              "tb_comboBox_9"),
        svg("tb_label_ylq", geometry(160, 0, 280, 280)),
    ],
    zorder=["tb_label_ylq", "layoutWidget", "layoutWidget1", "layoutWidget2"])

page1 = page("tb_tab_1", "溢流区", [settings_group, dimension_panel])


# ------------------------------------------------------------------ page 2: perforated zone
def input_row(row, caption, field):
    lab, lab_text = caption
    return H(row, label(lab, lab_text, font(FORM_FONT)), field[0], unit(field[1]))


def field(name, *extra):
    return W("QLineEdit", name, [minsize(60, 0), maxsize(60, NOLIMIT), read_only(False)]
             + list(extra))


perforation_group = W(
    "QGroupBox", "tb_groupBox_12",
    [geometry(10, 0, 271, 237), font(FORM_FONT), tip(), title("塔板分布及孔排列")],
    layout=V("verticalLayout_11", V(
        "verticalLayout_8",
        H("horizontalLayout_19",
          label("tb_label_tbfks", "塔板分块数", font(FORM_FONT)),
          W("QComboBox", "tb_comboBox_taban_fenkuai",
            [minsize(70, 0), maxsize(90, NOLIMIT), font(FORM_FONT), tip(),
             current_text("整块式")], items=["整块式", "3", "4", "5"]),
          W("QCheckBox", "tb_checkBox_IF_auto_tbfk",
            [maxsize(90, NOLIMIT), font(FORM_FONT), checked(False),
             tip(small("勾选将根据D选择塔板分块数")), text("自动")])),
        H("horizontalLayout_23",
          label("tb_label_pailie", "孔排列方式", font(FORM_FONT)),
          W("QComboBox", "tb_comboBox_hole_layout",
            [minsize(130, 0), maxsize(150, NOLIMIT), font(FORM_FONT), tip(),
             current_text("正三角顺排")], items=["正三角顺排", "正三角叉排", "等腰三角叉排"])),
        input_row("horizontalLayout_34", ("tb_label_d0", "孔径d0" + " " * 25),
                  (field("tb_lineEdit_hole_d0"), "tb_comboBox_5")),
        input_row("horizontalLayout_36", ("tb_label_t", "孔中心距t" + " " * 20),
                  (field("tb_lineEdit_hole_dstnce", tip(small("即正三角形边长"))), "comboBox_6")),
        input_row("horizontalLayout_37", ("tb_label_sjx_di", "单个三角形底边长t'" + " " * 2),
                  (field("tb_lineEdit_dysjx_di"), "tb_comboBox_7")),
        input_row("horizontalLayout_40", ("tb_label_sjx_h", "单个三角形高h'" + " " * 10),
                  (field("tb_lineEdit_dysjx_h"), "comboBox_8")))))

picture_frame = W("QGroupBox", "groupBox_2", [geometry(290, 10, 300, 300), title("")],
                  layout=V("verticalLayout_10", svg("tb_label_kkq")))

page2 = page("tb_tab_2", "开孔区", [perforation_group, picture_frame])


# ------------------------------------------------------------------ page 3: calming zones
def width_field(name):
    return W("QLineEdit", name, [minsize(0, 0), maxsize(80, NOLIMIT), read_only(False)])


calming_group = W(
    "QGroupBox", "groupBox_tbadq", [geometry(9, 9, 641, 302), title("安定区宽度")],
    children=[
        W("QWidget", "layoutWidget3", [geometry(20, 120, 150, 54)],
          layout=V("verticalLayout_4",
                   label("tb_label_tubeN1_16", "溢流堰前Ws(左) ", font(FORM_FONT)),
                   H("horizontalLayout_2", width_field("tb_lineEdit_yly_frt_Ws"),
                     unit("tb_comboBox_3")),
                   props=margins0())),
        W("QWidget", "layoutWidget4", [geometry(460, 90, 161, 84)],
          layout=V("verticalLayout_5",
                   label("tb_label_tubeN1_17", "进口堰后Ws'(右)", font(FORM_FONT)),
                   H("horizontalLayout_3", width_field("tb_lineEdit_jky_behd_Ws"),
                     unit("tb_comboBox_2")),
                   H("horizontalLayout_5",
                     S("horizontalSpacer_3", 40, 20),
                     W("QCheckBox", "checkBox_IF_auto_ws_same",
                       [font(FORM_FONT), checked(True), tip(), text("前后宽度一致")])),
                   props=margins0())),
        svg("tb_label_adq", geometry(170, 10, 300, 300)),
    ],
    zorder=["tb_label_adq", "layoutWidget3", "layoutWidget4"])

page3 = page("tb_tab_3", "安定区", [calming_group],
             props=[minsize(0, 320), maxsize(NOLIMIT, 410)])

# ------------------------------------------------------------------ page 4: edge zone
edge_group = W(
    "QGroupBox", "groupBox", [geometry(10, 0, 431, 321), title("无效区宽度")],
    children=[
        W("QWidget", "layoutWidget5", [geometry(120, 20, 232, 31)],
          layout=V("verticalLayout_6",
                   H("horizontalLayout_18",
                     label("tb_label_tubeN1_2", "无效区宽度Wc    ", font(FORM_FONT)),
                     width_field("tb_lineEdit_Wc"),
                     unit("tb_comboBox_4")),
                   props=margins0())),
        svg("tb_label_wxq", geometry(70, 50, 280, 280)),
    ],
    zorder=["tb_label_wxq", "layoutWidget5"])

page4 = page("tb_tab_4", "无效区", [edge_group])

# ------------------------------------------------------------------ page 5: drawing settings
settings5 = W(
    "QGroupBox", "tb_groupBox_10",
    [geometry(10, 0, 211, 131), font(FORM_FONT), tip(), title("绘图设置")],
    layout=V("verticalLayout_18", V(
        "verticalLayout_25",
        H("horizontalLayout_32",
          label("tb_label_9", "圆心处孔排列方式", font(FORM_FONT)),
          W("QComboBox", "tb_comboBox_yxckp_ab",
            [minsize(60, 0), maxsize(80, NOLIMIT), font(FORM_FONT), tip()], items=["A", "B"])),
        H("horizontalLayout_27",
          label("tb_label_8", "绘图图幅", font(FORM_FONT)),
          W("QComboBox", "tb_comboBox_sheetsize",
            [minsize(60, 0), maxsize(80, NOLIMIT), font(FORM_FONT), tip()],
            items=["A1", "A2", "A3", "A4"])),
        H("horizontalLayout_7",
          S("horizontalSpacer_4", 20, 20),
          label("label_else", link("如何设置？"), *HELP_PROPS, tooltip=False)))))

page5 = page("tb_tab_5", "绘图设置", [settings5])


# ------------------------------------------------------------------ operation panel
def button(name, caption, icon, extra=(), tooltip="", minimum=(100, 40)):
    return W("QPushButton", name,
             list(extra) + [minsize(*minimum), maxsize(100, 40), font(FORM_FONT),
                            theme_icon(icon), tip(tooltip), text(caption)])


panel = W(
    "QGroupBox", "tb_groupBox_13",
    [minsize(0, 79), maxsize(NOLIMIT, 79), font(FORM_FONT), tip(), title("操作面板")],
    layout=V("verticalLayout_26", H(
        "tb_horizontalLayout_41",
        H("horizontalLayout_33",
          label("tb_label_tubeN1_12", "实际绘得孔数" + " " * 13, maxsize(80, NOLIMIT),
                font(FORM_FONT)),
          W("QLineEdit", "tb_lineEdit_real_holes",
            [minsize(60, 0), maxsize(60, NOLIMIT), read_only(True),
             tip(small("上述参数下绘得的最大孔数"))])),
        S("horizontalSpacer_2", 40, 20),
        button("tb_pushButton_check", "检查数据", "system-search",
               extra=[policy("QSizePolicy::Minimum", "QSizePolicy::Minimum")],
               tooltip=small("仅验证数值逻辑")),
        button("tb_pushButton_draw", "绘制cad", "media-playback-start"),
        button("tb_pushButton_opendrawpic", "查看结果", "document-open"),
        button("tb_pushButton_clean_input", "清空输入", "edit-delete"),
        button("tb_pushButton_exit", "退出", "system-log-out", minimum=(0, 40)),
        props=[P("sizeConstraint", "enum", "QLayout::SetDefaultConstraint")])))

# ------------------------------------------------------------------ message board
board = W(
    "QGroupBox", "tb_groupBox_9",
    [policy("QSizePolicy::Fixed", "QSizePolicy::Fixed"), minsize(0, 200), maxsize(1000, 200),
     font(FORM_FONT), tip(), title("消息面板")],
    layout=V("verticalLayout_54", W(
        "QPlainTextEdit", "tb_plainTextEdit_messageboard",
        [policy("QSizePolicy::Expanding", "QSizePolicy::Minimum"), minsize(0, 160),
         maxsize(NOLIMIT, 250), font(FORM_FONT), tip(),
         P("lineWrapMode", "enum", "QPlainTextEdit::WidgetWidth"), read_only(True),
         P("placeholderText", "string", "运行中的问题将在此显示")])))

# ------------------------------------------------------------------ frame
tabs = W("QTabWidget", "tb_tabWidget",
         [minsize(0, 350), maxsize(NOLIMIT, 470), font(TAB_FONT),
          P("tabShape", "enum", "QTabWidget::Rounded"),
          P("currentIndex", "number", 0),
          P("iconSize", "size", (30, 20)),
          P("elideMode", "enum", "Qt::ElideNone"),
          P("usesScrollButtons", "bool", True),
          P("tabsClosable", "bool", False),
          P("movable", "bool", False),
          P("tabBarAutoHide", "bool", False)],
         children=[page1, page2, page3, page4, page5])

central = W("QWidget", "centralwidget",
            layout=V("verticalLayout_9",
                     V("verticalLayout_7", tabs),
                     H("tb_horizontalLayout_9"),
                     panel,
                     board))

window = W("QMainWindow", "MainWindow",
           [geometry(0, 0, 790, 760), font(WINDOW_FONT), P("windowTitle", "string", "MainWindow")],
           children=[central, W("QStatusBar", "statusbar")])


def build():
    ui = ET.Element("ui", version="4.0")
    _sub(ui, "class", "MAIN_DRAW_TB::MainWindow")
    window.emit(ui)
    cw = _sub(_sub(ui, "customwidgets"), "customwidget")
    _sub(cw, "class", "QSvgWidget")
    _sub(cw, "extends", "QWidget")
    _sub(cw, "header", "qsvgwidget.h")
    _sub(_sub(ui, "resources"), "include", location=QRC)
    _sub(ui, "connections")
    ET.indent(ui, space=" ")
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + ET.tostring(ui, encoding="unicode") + "\n"


def main():
    xml = build()
    if "--check" in sys.argv[1:]:
        with open(OUT, encoding="utf-8") as f:
            if f.read() != xml:
                print("MAIN_DRAW_TB.ui is not what", os.path.basename(__file__), "writes")
                return 1
        return 0
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(xml)
    return 0


if __name__ == "__main__":
    sys.exit(main())
