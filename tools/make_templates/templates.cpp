#include "templates.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "cad/cad.h"
#include "cad/cellfit.h"
#include "cad/sheets.h"
#include "tab1_condition_diagram/tab1_tray_block.h"

using namespace vm::cad;

namespace templates {

namespace {

const int kQzFactors[] = {20, 25, 30, 35, 40, 45, 50, 60, 70, 80, 90, 100};
const int kTbFactors[] = {2, 4, 5, 6, 8, 10, 15, 20, 30, 40, 50, 60, 70};

// Line weights, 1/100 mm.
const int kThick = 70, kMedium = 50, kThin = 25, kFine = 18;

void common_tables(Document &doc)
{
    // Dash lengths in sheet millimetres: the drawings are reduced to sheet size.
    doc.Linetypes().Add(QStringLiteral("CENTER"), QStringLiteral("Center ____ _ ____ _ ____"),
                        {15, -3, 3, -3});
    doc.Linetypes().Add(QStringLiteral("DASHED"), QStringLiteral("Dashed __ __ __ __"), {6, -2});
    auto layer = [&](const char *name, int color, const char *lt, int lw) {
        Layer &l = doc.Layers().Add(QString::fromUtf8(name));
        l.color = color;
        l.linetype = QString::fromLatin1(lt);
        l.lineweight = lw;
    };
    layer("设备轮廓线", 7, "Continuous", kMedium);
    layer("中心线", 1, "CENTER", kFine);
    layer("标注", 3, "Continuous", kFine);
    layer("虚线", 6, "DASHED", kFine);
    layer("文本", 7, "Continuous", kFine);
    layer("点划线", 1, "CENTER", kFine);
    layer("图框", 7, "Continuous", kThin);
    TextStyle &st = doc.TextStyles().Item(QStringLiteral("Standard"));
    st.font = QStringLiteral("simsun.ttc");
}

void dim_styles(Document &doc, const char *prefix, const int *factors, size_t n, double text,
                double arrow)
{
    DimStyle *first = nullptr;
    for (size_t i = 0; i < n; ++i) {
        DimStyle &s =
            doc.DimStyles().Add(QString::fromLatin1(prefix) + QString::number(factors[i]));
        // Sizes are sheet millimetres; the value shown is the full-size length.
        s.text_height = text;
        s.arrow_size = arrow;
        s.linear_factor = factors[i];
        s.scale = 1;
        s.ext_offset = 1;
        s.ext_extend = 2;
        s.text_gap = 1;
        s.decimals = 0;
        s.text_above = true;
        if (!first)
            first = &s;
    }
    doc.ActiveDimStyle(*first);
}

// Drawing helpers on a block whose origin is the block's base point; sheet coordinates
// are shifted by -base.
struct Pen {
    Block &b;
    Point base;    // sheet coordinates of the base point
    double k = 1;  // size factor of tables and texts
    void line(double x0, double y0, double x1, double y1, int lw, const char *layer = "图框")
    {
        Line *l = b.AddLine(Point(x0 - base.x, y0 - base.y), Point(x1 - base.x, y1 - base.y));
        l->Layer(QString::fromUtf8(layer));
        l->Lineweight(lw);
    }
    void rect(double x0, double y0, double x1, double y1, int lw)
    {
        line(x0, y0, x1, y0, lw);
        line(x1, y0, x1, y1, lw);
        line(x1, y1, x0, y1, lw);
        line(x0, y1, x0, y0, lw);
    }
    // Single-line text centred on (x, y).
    Text *text(const QString &s, double x, double y, double h)
    {
        const Point p(x - base.x, y - base.y);
        Text *t = b.AddText(s, p, h);
        t->halign = 1;
        t->valign = 2;
        t->align_point = p;
        t->Layer(QStringLiteral("文本"));
        return t;
    }
    // Single-line text ending (halign 2) or beginning (halign 0) at x, middle at y.
    Text *side_text(const QString &s, double x, double y, double h, int halign)
    {
        const Point p(x - base.x, y - base.y);
        Text *t = b.AddText(s, p, h);
        t->halign = halign;
        t->valign = 2;
        t->align_point = p;
        t->Layer(QStringLiteral("文本"));
        return t;
    }
    // A grid of cells below (x, top); texts centred in their cells; returns the bottom.
    double table(double x, double top, const std::vector<double> &cols, double row_h,
                 const std::vector<std::vector<QString>> &rows, double h)
    {
        double w = 0;
        for (double c : cols)
            w += c * k;
        const double rh = row_h * k;
        const double bottom = top - rh * rows.size();
        rect(x, bottom, x + w, top, kMedium);
        for (size_t r = 1; r < rows.size(); ++r)
            line(x, top - rh * r, x + w, top - rh * r, kFine);
        double cx = x;
        for (size_t c = 0; c + 1 < cols.size(); ++c) {
            cx += cols[c] * k;
            line(cx, bottom, cx, top, kFine);
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            double x0 = x;
            for (size_t c = 0; c < cols.size() && c < rows[r].size(); ++c) {
                if (!rows[r][c].isEmpty())
                    text(rows[r][c], x0 + cols[c] * k / 2, top - rh * (r + 0.5), h * k);
                x0 += cols[c] * k;
            }
        }
        return bottom;
    }
};

// Every centred text of a sheet fitted into the cell its lines make, at its own height: the
// template's words fit narrowed, and a placeholder keeps the table's height for the value
// the drawing job writes over it (and fits in its turn).
void fit_cells(Block &b)
{
    std::vector<const Line *> lines;
    for (const Entity *e : b)
        if (e->kind() == Kind::Line)
            lines.push_back(static_cast<const Line *>(e));
    for (Entity *e : b)
        if (e->kind() == Kind::Text) {
            auto *t = static_cast<Text *>(e);
            fit_text_in_cell(*t, lines, 1.0, t->height);
        }
}

struct Sheet {
    const char *name;
    double w, h, a, c;  // size and margins (binding side a, others c), mm
};

// Trim line and border of a sheet; returns the border's box.
Box sheet_frame(Pen &p, const Sheet &s)
{
    p.rect(0, 0, s.w, s.h, kFine);
    p.rect(s.a, s.c, s.w - s.c, s.h - s.c, kThick);
    Box b;
    b.add(Point(s.a, s.c));
    b.add(Point(s.w - s.c, s.h - s.c));
    return b;
}

// The room along the sheet that the tray drawing scales against.
double sheet_length(const Sheet &s)
{
    const std::optional<int> length = sheet_drawing_length(QString::fromLatin1(s.name));
    if (!length)
        throw std::logic_error(std::string("no drawing room for sheet ") + s.name);
    return *length;
}

// The main title block at the lower right of the border: 180 × 40 (× k).
void title_block(Pen &p, const Box &border, const QString &title, const QString &scale_text,
                 const QString &number, const QString &number_tail)
{
    const double k = p.k, w = 180 * k, h = 40 * k, x0 = border.x1 - w, y0 = border.y0, th = 3.5 * k;
    p.rect(x0, y0, border.x1, y0 + h, kMedium);
    p.table(
        x0, y0 + h, {15, 30, 15, 30}, 10,
        {{QStringLiteral("设计"), QString(), QStringLiteral("比例"), scale_text},
         {QStringLiteral("校核"), QString(), QStringLiteral("重量"), QString()},
         {QStringLiteral("审核"), QString(), QStringLiteral("共  张"), QStringLiteral("第  张")},
         {QStringLiteral("批准"), QString(), QStringLiteral("日期"), QString()}},
        3.5);
    const double xr = x0 + 90 * k;
    p.line(xr, y0 + h / 2, border.x1, y0 + h / 2, kFine);
    p.text(title, (xr + border.x1) / 2, y0 + h * 0.75, 6 * k);
    p.line(xr + 20 * k, y0, xr + 20 * k, y0 + h / 2, kFine);
    p.text(QStringLiteral("图号"), xr + 10 * k, y0 + h / 4, th);
    if (number_tail.isEmpty()) {
        p.text(number, xr + 55 * k, y0 + h / 4, th);
    } else {
        // The tail is a text of its own (the drawing job replaces a text's whole content):
        // it begins where the number ends, in every viewer's font, so the two read as one.
        p.side_text(number, xr + 60 * k, y0 + h / 4, th, 2);
        p.side_text(number_tail, xr + 60 * k, y0 + h / 4, th, 0);
    }
}

// One process-condition sheet: frame, title block, nozzle table, design data and the notes.
void condition_sheet(Document &doc, const QString &name, const Sheet &s, const Point &base,
                     double k)
{
    Block &b = doc.Blocks().Add(Point(0, 0), name);
    Pen p{b, base, k};
    const Box border = sheet_frame(p, s);
    title_block(p, border, QStringLiteral("板式塔工艺条件图"), QStringLiteral("第四个"),
                QStringLiteral("VM-GY-01"), QString());
    const double w = 180 * k, x0 = border.x1 - w;
    // Table texts are 3 high on the full-size sheets and never under 2.5 on the sheet.
    const double cell_text = std::max(3.0, 2.5 / k);
    double top = border.y0 + 40 * k + 80 * k;
    // Nozzle table: one row per nozzle and one for the manholes (or handholes).
    p.text(QStringLiteral("管  口  表"), x0 + w / 2, top + 5 * k, 5 * k);
    const std::vector<double> cols = {12, 28, 16, 16, 26, 38, 10, 34};
    const std::vector<std::vector<QString>> rows = {
        {"符号", "公称规格", "法兰型式", "密封面", "接管规格", "法兰标记或标准", "数量",
         "用途或名称"},
        {"N1", "第二十五个", "fllxn1", "mfmlxn1", "第十九个", "第三十个", "1", "塔釜出料口"},
        {"N2", "第二十六个", "fllxn2", "mfmlxn2", "第二十个", "第三十一个", "1", "进料口"},
        {"N3", "第二十七个", "fllxn3", "mfmlxn3", "第二十一个", "第三十二个", "1", "回流口"},
        {"N4", "第二十八个", "fllxn4", "mfmlxn4", "第二十二个", "第三十三个", "1", "塔顶气相出口"},
        {"N5", "第二十九个", "fllxn5", "mfmlxn5", "第二十三个", "第三十四个", "1", "塔釜气相进口"},
        {"T1-2", "第三十六个", "fllxt12", "mfmlxt12", "∅18×2", "", "2", "温度计口"},
        {"L1", "第三十七个", "fllxl1", "mfmlxl1", "∅34×4", "", "1", "液位计口"},
        {"第三十八个", "", "", "", "", "jxkbzh", "第五个", "jxklx"}};
    p.table(x0, top, cols, 8, rows, cell_text);
    top += 18 * k + 48 * k;
    p.text(QStringLiteral("主要设计参数"), x0 + w / 2, top + 5 * k, 5 * k);
    p.table(x0, top, {60, 120}, 8,
            {{"设计压力 / MPa", ""},
             {"设计温度 / ℃", ""},
             {"工作介质", ""},
             {"封头型式", "第二十四个"},
             {"人孔（手孔）", "第三十五个"},
             {"塔板型式", "筛板"}},
            cell_text);
    // The notes stand in a block of their own that the drawing job explodes.
    b.InsertBlock(Point(x0 - base.x, top + 18 * k - base.y), QStringLiteral("qzt"), k, k, 1, 0);
    fit_cells(b);
}

void notes_block(Document &doc)
{
    Block &q = doc.Blocks().Add(Point(0, 0), QStringLiteral("qzt"));
    // Base point at the lower left; about 180 × 40.
    MText *head = q.AddMText(Point(0, 40), 0, QStringLiteral("技术要求"));
    head->Height(5);
    head->Layer(QStringLiteral("文本"));
    const char *notes[] = {"1. 本图为工艺条件图，设备的机械设计以本图为依据。",
                           "2. 管口方位以管口方位图为准，本图仅表示管口的标高与数量。",
                           "3. 塔板的结构尺寸见塔板布置图。", "4. 图中尺寸单位均为毫米。"};
    double y = 32;
    for (const char *n : notes) {
        MText *t = q.AddMText(Point(0, y), 0, QString::fromUtf8(n));
        t->Height(3.5);
        t->Layer(QStringLiteral("文本"));
        y -= 7;
    }
}

}  // namespace

void build_condition(Document &doc)
{
    common_tables(doc);
    dim_styles(doc, "qz1-", kQzFactors, std::size(kQzFactors), 3.5, 3.0);
    notes_block(doc);
    vm::tab1::add_tray_blocks(doc);
    // Portrait sheets; the base points suit the insertion points of the drawing job:
    // c1 near the column axis and mid-height (its insertion point has no scale term);
    // c2 and c3 (inserted 104 and 73 sheet millimetres left of the axis and 290 and 190
    // below mid-height) near the lower left corner, so that the column stands between the
    // binding margin and the tables. Each column sits a little below the sheet's middle:
    // the balloons above the top head reach farther (up to 5·H1 + 150) than the dimension
    // below the foot.
    condition_sheet(doc, QStringLiteral("c1"), {"A1", 594, 841, 25, 10}, Point(205, 400), 1.0);
    condition_sheet(doc, QStringLiteral("c2"), {"A2", 420, 594, 25, 10}, Point(20, -12), 1.0);
    condition_sheet(doc, QStringLiteral("c3"), {"A3", 297, 420, 25, 5}, Point(20, 3), 0.75);
    doc.ActiveLayer(QStringLiteral("设备轮廓线"));
    doc.limits_min = Point(0, 0);
    doc.limits_max = Point(594, 841);
}

void build_tray(Document &doc)
{
    common_tables(doc);
    dim_styles(doc, "tb1-", kTbFactors, std::size(kTbFactors), 3.5, 3.0);
    // Landscape sheets; the base point is where the tray centre lands (the drawing job
    // inserts at (−100/factor, 0)), placed so that the largest tray a factor allows, with
    // its dimensions, stays inside the border and clear of the title block.
    const struct {
        const char *block;
        Sheet s;
        double k;
    } sheets[] = {{"TBC1", {"A1", 841, 594, 25, 10}, 1.0},
                  {"TBC2", {"A2", 594, 420, 25, 10}, 1.0},
                  {"TBC3", {"A3", 420, 297, 25, 5}, 0.75},
                  {"TBC4", {"A4", 297, 210, 25, 5}, 0.75}};
    for (const auto &sh : sheets) {
        const double r_max = 0.24 * sheet_length(sh.s);
        const Point base(sh.s.a + 1.5 * r_max + 10, sh.s.h - sh.s.c - 1.1 * r_max - 8);
        Block &b = doc.Blocks().Add(Point(0, 0), QString::fromLatin1(sh.block));
        Pen p{b, base, sh.k};
        const Box border = sheet_frame(p, sh.s);
        title_block(p, border, QStringLiteral("塔板布置图"), QStringLiteral("factor"),
                    QStringLiteral("VM-TB-"), QStringLiteral("XX"));
        fit_cells(b);
    }
    doc.ActiveLayer(QStringLiteral("设备轮廓线"));
    doc.limits_min = Point(0, 0);
    doc.limits_max = Point(841, 594);
}

void build_fig(Document &doc)
{
    common_tables(doc);
    auto layer = [&](const char *name, int color) {
        doc.Layers().Add(QString::fromUtf8(name)).color = color;
    };
    // The diagram is one unit wide: sheet line weights would be wider than its ticks, and
    // readers that scale them with the view paint the sheet black. Every layer keeps the
    // default weight.
    layer("坐标轴", 7);
    layer("对角线", 7);
    layer("图线", 7);
    for (const auto &l : doc.Layers().table)
        l->lineweight = kLineweightDefault;
    Block &ms = doc.ModelSpace();
    auto line = [&](double x0, double y0, double x1, double y1, const char *l) {
        ms.AddLine(Point(x0, y0), Point(x1, y1))->Layer(QString::fromUtf8(l));
    };
    auto label = [&](const QString &s, double x, double y, double h, int ha, int va) {
        Text *t = ms.AddText(s, Point(x, y), h);
        t->halign = ha;
        t->valign = va;
        t->align_point = Point(x, y);
        t->Layer(QStringLiteral("文本"));
    };
    // The unit square, drawn in mole fractions: axes, frame, diagonal y = x.
    line(0, 0, 1, 0, "坐标轴");
    line(0, 0, 0, 1, "坐标轴");
    line(1, 0, 1, 1, "坐标轴");
    line(0, 1, 1, 1, "坐标轴");
    line(0, 0, 1, 1, "对角线");
    for (int i = 0; i <= 10; ++i) {
        const double v = i / 10.0;
        line(v, 0, v, -0.015, "坐标轴");
        line(0, v, -0.015, v, "坐标轴");
        const QString t = i == 0
                              ? QStringLiteral("0")
                              : (i == 10 ? QStringLiteral("1.0") : QStringLiteral("0.%1").arg(i));
        label(t, v, -0.03, 0.022, 1, 3);
        if (i > 0)
            label(t, -0.03, v, 0.022, 2, 2);
    }
    label(QStringLiteral("x"), 0.5, -0.085, 0.035, 1, 3);
    label(QStringLiteral("y"), -0.1, 0.5, 0.035, 2, 2);
    label(QStringLiteral("x–y 图（图解法求理论板数）"), 0.5, 1.04, 0.032, 1, 1);
    doc.ActiveLayer(QStringLiteral("图线"));
    Layout &lay = doc.ActiveLayout();
    lay.ConfigName(QStringLiteral("DWG To PDF.pc3"));
    lay.StyleSheet(QStringLiteral("monochrome.ctb"));
    lay.PlotWithLineweights(true);
    lay.PlotType(1);
    lay.CenterPlot(true);
    doc.limits_min = Point(-0.15, -0.15);
    doc.limits_max = Point(1.1, 1.1);
    doc.ZoomExtents();
}

void write_all(const QDir &dir)
{
    if (!dir.exists() && !QDir().mkpath(dir.path()))
        throw CadError(QStringLiteral("cannot create %1").arg(dir.path()));
    auto app = Application::attach_or_start();
    struct Job {
        const char *file;
        void (*build)(Document &);
    };
    const Job jobs[] = {
        {"c - COPY.dxf", build_condition}, {"c-tb.dxf", build_tray}, {"fig.dxf", build_fig}};
    for (const Job &j : jobs) {
        auto doc = app->Documents().Add();
        j.build(*doc);
        doc->ZoomExtents();
        doc->SaveAs(dir.filePath(QString::fromUtf8(j.file)));
        doc->Close();
    }
    app->Quit();
}

}  // namespace templates
