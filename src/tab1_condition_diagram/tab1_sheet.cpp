#include "tab1_condition_diagram/tab1_sheet.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <span>

#include "cad/cad.h"
#include "cad/sheets.h"
#include "core/textnum.h"
#include "tab1_condition_diagram/tab1_readings.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"

namespace vm::tab1 {

using vm::cad::Document;
using vm::cad::Kind;
using vm::cad::Point;

namespace {

const std::array<int, 12> kFactors = {20, 25, 30, 35, 40, 45, 50, 60, 70, 80, 90, 100};
// The height a factor may fill of the sheet's length: the column stands within this share.
constexpr double kMostOfSheet = 0.8, kLeastOfSheet = 0.5;

bool fits_at_100(double H_TOTAL, double leng) { return H_TOTAL / 100 / leng <= kMostOfSheet; }

// The sheets larger than `sheet`, smallest first.
QStringList larger_than(const QString &sheet)
{
    const QStringList &all = tab1_sheets();
    const qsizetype at = all.indexOf(sheet);
    return at < 0 ? QStringList() : all.mid(at + 1);
}

// The smallest sheet larger than `sheet` that `holds`, if any.
std::optional<QString> first_larger(const QString &sheet,
                                    const std::function<bool(const QString &)> &holds)
{
    for (const QString &s : larger_than(sheet))
        if (holds(s))
            return s;
    return std::nullopt;
}

}  // namespace

const std::array<int, 12> &scfactor_list() { return kFactors; }

const QStringList &tab1_sheets()
{
    // The sheets of the drawing layer that the condition template frames (A4 it does not).
    static const QStringList sheets = [] {
        std::vector<vm::cad::SheetLength> framed;
        for (const vm::cad::SheetLength &s : vm::cad::kSheetLengths)
            if (QStringView(s.size) != u"A4")
                framed.push_back(s);
        std::sort(framed.begin(), framed.end(),
                  [](const auto &a, const auto &b) { return a.length < b.length; });
        QStringList names;
        for (const auto &s : framed)
            names << QString::fromUtf16(s.size);
        return names;
    }();
    return sheets;
}

int sheet_length(const QString &sheet_size)
{
    if (tab1_sheets().contains(sheet_size))
        if (const std::optional<int> length = vm::cad::sheet_drawing_length(sheet_size))
            return *length;
    throw std::runtime_error(("未知的图纸尺寸: " + sheet_size).toStdString());
}

int choose_scfactor(const QString &sheet_size, double H_TOTAL)
{
    const double leng = sheet_length(sheet_size);
    for (int f : kFactors) {
        const double ratio = H_TOTAL / f / leng;
        if (kLeastOfSheet <= ratio && ratio <= kMostOfSheet)
            return f;
    }
    // A short column at the largest scale stays within 0.8 of the sheet.
    if (H_TOTAL / kFactors[0] / leng < kLeastOfSheet)
        return kFactors[0];
    throw std::runtime_error(scale_refusal(sheet_size, H_TOTAL).value_or(QString()).toStdString());
}

std::optional<QString> scale_refusal(const QString &sheet_size, double H_TOTAL)
{
    if (fits_at_100(H_TOTAL, sheet_length(sheet_size)))
        return std::nullopt;
    return sheet_refusal(sheet_size, H_TOTAL, first_larger(sheet_size, [H_TOTAL](const QString &s) {
                             return fits_at_100(H_TOTAL, sheet_length(s));
                         }));
}

QString sheet_refusal(const QString &sheet_size, double H_TOTAL,
                      const std::optional<QString> &larger, const QString &larger_unfit)
{
    const QString H = float_text(H_TOTAL);
    if (!larger_unfit.isEmpty())
        return QStringLiteral("塔总高%1mm，%2图纸按最小比例1:100仍放不下；").arg(H, sheet_size) +
               larger_unfit;
    if (larger)
        return QStringLiteral("塔总高%1mm，%2图纸按最小比例1:100仍放不下，请改用%3图纸")
            .arg(H, sheet_size, *larger);
    const QString largest = tab1_sheets().back();
    const int most = int(kMostOfSheet * 100 * sheet_length(largest) + 0.5);
    return QStringLiteral("塔总高%1mm超过%2图纸按1:100可绘的最大高度%3mm，请核对塔高")
        .arg(H, largest, int_text(most));
}

QByteArray condition_template()
{
    QFile f(kConditionTemplate);
    if (!f.open(QIODevice::ReadOnly))
        throw vm::cad::CadError(
            QStringLiteral("the drawing \"%1\" cannot be read").arg(kConditionTemplate));
    return f.readAll();
}

namespace {

// The points of the entity an arrangement may move: a dimension's text position, a text's
// insertion, a leader's points; none of anything else. Every kind is named, so that a new
// one is sorted here too.
std::span<Point> movable(vm::cad::Entity *e)
{
    switch (e->kind()) {
    case Kind::DimAligned:
    case Kind::DimRotated:
        return {&static_cast<vm::cad::Dimension *>(e)->line_point, 1};
    case Kind::MText:
        return {&static_cast<vm::cad::MText *>(e)->insertion, 1};
    case Kind::MLeader:
        return static_cast<vm::cad::MLeader *>(e)->vertices;
    case Kind::Line:
    case Kind::Circle:
    case Kind::Arc:
    case Kind::Ellipse:
    case Kind::Polyline:
    case Kind::Text:
    case Kind::BlockReference:
        return {};
    }
    return {};
}

Arranged arranged_of(const vm::cad::Block &ms, const Elevation &e)
{
    Arranged a;
    const auto &items = ms.entries();
    for (size_t i = e.first; i < items.size(); ++i) {
        const std::span<Point> pts = movable(items[i].get());
        a.points.emplace_back(pts.begin(), pts.end());
    }
    return a;
}

// Puts the points back where the arrangement left them; false (nothing changed) when the
// drawing is not the one arranged.
bool take_over(vm::cad::Block &ms, const Elevation &e, const Arranged &a)
{
    const auto &items = ms.entries();
    if (items.size() < e.first || items.size() - e.first != a.points.size())
        return false;
    for (size_t i = e.first; i < items.size(); ++i)
        if (movable(items[i].get()).size() != a.points[i - e.first].size())
            return false;
    for (size_t i = e.first; i < items.size(); ++i) {
        const std::vector<Point> &to = a.points[i - e.first];
        std::copy(to.begin(), to.end(), movable(items[i].get()).begin());
    }
    return true;
}

}  // namespace

SheetDrawing draw_on_sheet(Document &doc, const Tab1Params &p, const WorkingValues &w, int SCfactor,
                           DrawProgress &progress, const Arranged *given)
{
    doc.ActiveDimStyle(doc.DimStyles().Item(QStringLiteral("qz1-") + int_text(SCfactor)));
    vm::cad::Block &ms = doc.ModelSpace();
    set_tukuang_rep(SCfactor, w.H_Cylinder, p.Ha, p.H1, ms, doc, p.sheet_size, w.H_TOTAL,
                    p.N_RENKONG, p.is_manhole_checked, p.main_tube_flange, p.D);
    progress.progress(35);
    SheetDrawing d{draw_elevation(doc, p, w, SCfactor, progress), {}};
    progress.progress(80);
    cad_scaling(ms, SCfactor, Point(0, 0, 0));
    d.room = sheet_room(ms, d.elevation);
    if (!given || !take_over(ms, d.elevation, *given))
        arrange_labels(ms, d.elevation, d.room);
    progress.progress(90);
    return d;
}

namespace {

struct NoProgress : DrawProgress {
    void drawing_started() override {}
    void progress(int) override {}
    void progress_in_time(int, int) override {}
};

// Draws the column at that factor into a document of its own and tells what keeps it off
// the sheet, if anything; else keeps the arrangement in *arranged.
std::optional<Misfit> misfit_at(const QByteArray &template_dxf, const Tab1Params &p,
                                const WorkingValues &w, int SCfactor,
                                std::shared_ptr<const Arranged> *arranged)
{
    Document doc(nullptr, kConditionTemplate);
    vm::cad::read_dxf_data(doc, template_dxf, kConditionTemplate);
    NoProgress quiet;
    const SheetDrawing d = draw_on_sheet(doc, p, w, SCfactor, quiet);
    std::optional<Misfit> m = sheet_misfit(doc.ModelSpace(), d.elevation, d.room);
    if (!m && arranged)
        *arranged = std::make_shared<const Arranged>(arranged_of(doc.ModelSpace(), d.elevation));
    return m;
}

// The factors tried from the one the height gives up to 1:100: the first that fits, else
// what keeps the last one off the sheet.
struct Trials {
    int first = 0;
    std::optional<int> fitting;
    std::shared_ptr<const Arranged> arranged;  // at the fitting factor
    std::optional<Misfit> at_first;            // what keeps it off at the first factor tried
};

Trials try_factors(const QByteArray &template_dxf, const Tab1Params &p, const WorkingValues &w)
{
    Trials t;
    t.first = choose_scfactor(p.sheet_size, w.H_TOTAL);
    for (int f : scfactor_list()) {
        if (f < t.first)
            continue;
        const std::optional<Misfit> m = misfit_at(template_dxf, p, w, f, &t.arranged);
        if (!m) {
            t.fitting = f;
            break;
        }
        if (!t.at_first)
            t.at_first = m;
    }
    return t;
}

// Why texts cannot be read, as a refusal says it: the words of the reading that found it.
QString cause_of(Misfit::Kind k)
{
    const char16_t *cause = layout::reading_of(k).cause;
    return cause ? QString::fromUtf16(cause) : QString();
}

// The refusal of a drawing that does not fit at any factor for want of room: what keeps it
// off at the first factor tried, the larger sheet that draws it, else what would help.
QString misfit_refusal(const QString &sheet, int first, const Misfit &m,
                       const std::optional<QString> &larger, const std::optional<QString> &help)
{
    const QString what = m.what.isEmpty() ? QStringLiteral("图形") : m.what;
    const QString factors = first >= scfactor_list().back()
                                ? QStringLiteral("按1:100")
                                : QStringLiteral("按1:%1至1:100").arg(int_text(first));
    QString why =
        m.kind == Misfit::Kind::Outside
            ? QStringLiteral("%1超出%2图纸的绘图区域（%3均放不下）").arg(what, sheet, factors)
            : QStringLiteral("%1在%2图纸上%3均无法清楚标注（%4）")
                  .arg(what, sheet, factors, cause_of(m.kind));
    if (larger)
        return why + QStringLiteral("，请改用%1图纸").arg(*larger);
    if (help)
        return why + QStringLiteral("，请") + *help;
    // Trays and their spacings are sized by the tray count and the spacings.
    if (!m.places.empty() && m.places.front().has(Place::Trays))
        return why + QStringLiteral("，请核对塔板数和板间距");
    return why + QStringLiteral("，请核对%1的尺寸").arg(what);
}

Tab1Params on_sheet(const Tab1Params &p, const QString &sheet)
{
    Tab1Params on = p;
    on.sheet_size = sheet;
    return on;
}

}  // namespace

namespace {

SheetChoice choose(const QByteArray &template_dxf, const Tab1Params &p, const WorkingValues &w,
                   bool advise);

// A change of the column's sizes a refusal may advise, with the rooms it gives space to.
struct Remedy {
    const char16_t *advice;
    void (*apply)(Tab1Params &);
    Places gives_room_to;
};

const Remedy kRemedies[] = {
    {u"加大塔顶空间HD", [](Tab1Params &p) { p.HD += 500; }, {Place::Top}},
    {u"加大塔底空间HB", [](Tab1Params &p) { p.HW += 500; }, {Place::BottomSpace}},
    {u"加大裙座高度H2", [](Tab1Params &p) { p.Ha += 500; }, {Place::Skirt}},
    {u"加大设置检修孔处的板间距HR",
     [](Tab1Params &p) {
         p.HR += 200;
         // An opening on the feed tray takes the feed spacing, which the form holds to HR.
         const std::vector<long long> trays = opening_tray_numbers(p.N_RENKONG);
         if (std::binary_search(trays.begin(), trays.end(), static_cast<long long>(p.N_FEED)))
             p.HF = std::max(p.HF, p.HR);
     },
     {Place::Opening}},
    {u"加大板间距",
     [](Tab1Params &p) {
         p.HT1 += 100;
         p.HT2 += 100;
         p.HR += 100;
         p.HF += 100;
     },
     {Place::Trays, Place::Feed}},
};

// What change of sizes lets the column be drawn on its sheet: the remedies for the rooms of
// the parts named first, each tried on the column; none when none does.
std::optional<QString> remedy(const QByteArray &template_dxf, const Tab1Params &p,
                              const std::vector<Places> &named)
{
    const auto names = [&](const Remedy &r) {
        return std::any_of(named.begin(), named.end(),
                           [&](Places where) { return where.meets(r.gives_room_to); });
    };
    std::vector<const Remedy *> order;
    for (const Remedy &r : kRemedies)
        if (names(r))
            order.push_back(&r);
    for (const Remedy &r : kRemedies)
        if (!names(r))
            order.push_back(&r);
    for (const Remedy *r : order) {
        Tab1Params changed = p;
        r->apply(changed);
        try {
            if (choose(template_dxf, changed, working_values(changed), false).SCfactor)
                return QString::fromUtf16(r->advice);
        } catch (...) {
            // a change the drawing cannot take helps nothing
        }
    }
    return std::nullopt;
}

SheetChoice choose(const QByteArray &template_dxf, const Tab1Params &p, const WorkingValues &w,
                   bool advise)
{
    SheetChoice c;
    if (auto too_tall = scale_refusal(p.sheet_size, w.H_TOTAL)) {
        // The height alone is too much for this sheet. A larger sheet it names must also
        // hold the drawing; when the largest that holds the height does not, say why.
        std::optional<QString> unfit;
        for (const QString &s : larger_than(p.sheet_size)) {
            if (scale_refusal(s, w.H_TOTAL))
                continue;
            unfit = choose(template_dxf, on_sheet(p, s), w, advise).refusal;
            if (!unfit) {
                c.refusal = sheet_refusal(p.sheet_size, w.H_TOTAL, s);
                return c;
            }
        }
        c.refusal =
            unfit ? sheet_refusal(p.sheet_size, w.H_TOTAL, std::nullopt, *unfit) : *too_tall;
        return c;
    }
    const Trials t = try_factors(template_dxf, p, w);
    if (t.fitting) {
        c.SCfactor = t.fitting;
        c.arranged = t.arranged;
        return c;
    }
    if (!advise) {
        c.refusal = QString();
        return c;
    }
    const std::optional<QString> larger = first_larger(p.sheet_size, [&](const QString &s) {
        return choose(template_dxf, on_sheet(p, s), w, false).SCfactor.has_value();
    });
    const Misfit &m = *t.at_first;
    c.refusal = misfit_refusal(p.sheet_size, t.first, m, larger,
                               larger ? std::nullopt : remedy(template_dxf, p, m.places));
    return c;
}

}  // namespace

SheetChoice choose_sheet(const QByteArray &template_dxf, const Tab1Params &p,
                         const WorkingValues &w)
{
    return choose(template_dxf, p, w, true);
}

std::optional<int> fitting_scfactor(const QByteArray &template_dxf, const Tab1Params &p,
                                    const WorkingValues &w)
{
    return choose_sheet(template_dxf, p, w).SCfactor;
}

std::optional<QString> layout_refusal(const QByteArray &template_dxf, const Tab1Params &p,
                                      const WorkingValues &w)
{
    return choose_sheet(template_dxf, p, w).refusal;
}

SheetChoice SheetMemo::of(const QByteArray &template_dxf, const Tab1Params &p)
{
    if (m_last && m_last->p == p && m_last->template_dxf == template_dxf)
        return m_last->choice;
    const SheetChoice c = choose_sheet(template_dxf, p, working_values(p));
    ++m_made;
    m_last = Entry{template_dxf, p, c};
    return c;
}

}  // namespace vm::tab1
