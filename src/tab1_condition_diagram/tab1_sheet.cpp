#include "tab1_condition_diagram/tab1_sheet.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <exception>
#include <mutex>
#include <set>
#include <span>
#include <thread>
#include <unordered_set>

#include "cad/cad.h"
#include "cad/sheets.h"
#include "core/textnum.h"
#include "tab1_condition_diagram/tab1_readings.h"
#include "tab1_condition_diagram/tab1_scene.h"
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
                      const std::optional<QString> &larger)
{
    const QString H = float_text(H_TOTAL);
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

Arranged arranged_of(const vm::cad::Block &ms, const Elevation &e, size_t end)
{
    Arranged a;
    const auto &items = ms.entries();
    for (size_t i = e.first; i < end; ++i) {
        const std::span<Point> pts = movable(items[i].get());
        a.points.emplace_back(pts.begin(), pts.end());
        if (vm::cad::is_dimension(items[i]->kind())) {
            const auto &dim = *static_cast<const vm::cad::Dimension *>(items[i].get());
            if (dim.text_moved_to)
                a.moved_texts.push_back({i - e.first, *dim.text_moved_to});
            if (dim.gap_override >= 0)
                a.close_gaps.push_back({i - e.first, dim.gap_override});
            if (dim.ext_override >= 0)
                a.short_exts.push_back({i - e.first, dim.ext_override});
        }
    }
    for (size_t i = 0; i < e.labels.size(); ++i)
        if (e.labels[i].lead)
            a.leads.push_back({i, *e.labels[i].lead});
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
    for (const auto &[k, at] : a.moved_texts)
        if (!vm::cad::is_dimension(items[e.first + k]->kind()))
            return false;
    for (const auto &[k, gap] : a.close_gaps)
        if (!vm::cad::is_dimension(items[e.first + k]->kind()))
            return false;
    for (const auto &[k, ext] : a.short_exts)
        if (!vm::cad::is_dimension(items[e.first + k]->kind()))
            return false;
    for (size_t i = e.first; i < items.size(); ++i) {
        const std::vector<Point> &to = a.points[i - e.first];
        std::copy(to.begin(), to.end(), movable(items[i].get()).begin());
    }
    for (const auto &[k, at] : a.moved_texts)
        static_cast<vm::cad::Dimension *>(items[e.first + k].get())->text_moved_to = at;
    for (const auto &[k, gap] : a.close_gaps)
        static_cast<vm::cad::Dimension *>(items[e.first + k].get())->gap_override = gap;
    for (const auto &[k, ext] : a.short_exts)
        static_cast<vm::cad::Dimension *>(items[e.first + k].get())->ext_override = ext;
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
    layout::start_chain_past_nozzles(ms, d.elevation);
    d.room = sheet_room(ms, d.elevation);
    if (given && take_over(ms, d.elevation, *given)) {
        for (const auto &[i, lead] : given->leads)
            if (i < d.elevation.labels.size())
                d.elevation.labels[i].lead = lead;
    } else {
        arrange_labels(ms, d.elevation, d.room);
    }
    d.arranged_end = ms.entries().size();
    draw_number_leads(ms, d.elevation);
    break_axis_at_texts(ms, d.elevation);
    progress.progress(90);
    return d;
}

namespace {

struct NoProgress : DrawProgress {
    void drawing_started() override {}
    void progress(int) override {}
    void progress_in_time(int, int) override {}
};

// One trial drawing: the column at a factor on a sheet, judged.
struct Trial {
    QString sheet;
    int factor = 0;
    std::vector<Misfit> misfits;
    bool outside = false;        // a part outside the sheet's room: the factor is out
    size_t texts = 0;            // the texts the misfits name
    std::vector<QString> names;  // those texts as parts, in drawing order, each once
    std::shared_ptr<const Arranged> arranged;
    bool clean() const { return misfits.empty(); }
    // What keeps the drawing off the sheet at this factor: the part outside, else the first
    // misfit the verdict found.
    const Misfit &cause() const
    {
        for (const Misfit &m : misfits)
            if (m.kind == Misfit::Kind::Outside)
                return m;
        return misfits.front();
    }
};

// Draws the column at that factor into a document of its own and judges the sheet.
Trial trial_at(const QByteArray &template_dxf, const Tab1Params &p, const WorkingValues &w,
               int SCfactor)
{
    Document doc(nullptr, kConditionTemplate);
    vm::cad::read_dxf_data(doc, template_dxf, kConditionTemplate);
    NoProgress quiet;
    const SheetDrawing d = draw_on_sheet(doc, p, w, SCfactor, quiet);
    const vm::cad::Block &ms = doc.ModelSpace();
    Trial t;
    t.sheet = p.sheet_size;
    t.factor = SCfactor;
    t.misfits = sheet_misfits(ms, d.elevation, d.room);
    t.arranged = std::make_shared<const Arranged>(arranged_of(ms, d.elevation, d.arranged_end));
    // A misfit names one or two entities; those the arrangement places are its texts.
    std::unordered_set<const vm::cad::Entity *> texts;
    for (const Label &l : d.elevation.labels)
        texts.insert(l.text);
    std::set<size_t> named;
    for (const Misfit &m : t.misfits) {
        t.outside = t.outside || m.kind == Misfit::Kind::Outside;
        for (const size_t slot : m.entities)
            if (texts.count(ms.entries()[slot].get()))
                named.insert(slot);
    }
    // Where they are none of them (a chain's value a line crosses), the first text each
    // misfit names: a drawing with a misfit never goes out without a word.
    const auto is_text = [](const vm::cad::Entity *x) {
        return vm::cad::is_dimension(x->kind()) || x->kind() == Kind::MText ||
               (x->kind() == Kind::MLeader && !x->TextString().isEmpty());
    };
    if (named.empty())
        for (const Misfit &m : t.misfits)
            if (m.kind != Misfit::Kind::Outside && !m.entities.empty() &&
                is_text(ms.entries()[m.entities.front()].get()))
                named.insert(m.entities.front());
    t.texts = named.size();
    for (const size_t slot : named) {
        const QString part = d.elevation.part_of(slot);
        const QString name = part.isEmpty() ? QStringLiteral("图形") : part;
        if (std::find(t.names.begin(), t.names.end(), name) == t.names.end())
            t.names.push_back(name);
    }
    return t;
}

// The factors of one sheet tried from the band's first: up to the first clean one, past
// those with a part outside, and no further than kFactorsPastFailure past the first whose
// texts fail.
struct Search {
    std::vector<Trial> tried;  // in the order of the factors
    bool stopped = false;
    const Trial *clean() const
    {
        return !tried.empty() && tried.back().clean() ? &tried.back() : nullptr;
    }
};

// How long the trials past the first wait for it before they start all the same.
constexpr std::chrono::milliseconds kFirstAlone{6};

// The trials at those factors, each drawn on a thread of its own (every trial has its own
// document), in their order up to the first that reads clean: those past it are not wanted
// and stop as soon as it is known.
std::vector<Trial> trials_at(const QByteArray &template_dxf, const Tab1Params &p,
                             const WorkingValues &w, const std::vector<int> &factors)
{
    std::vector<Trial> out(factors.size());
    std::vector<std::exception_ptr> failed(factors.size());
    std::vector<std::atomic<bool>> unwanted(factors.size());
    std::vector<char> made(factors.size(), 0);
    const auto one = [&](size_t i) {
        layout::watch_for_abandon(&unwanted[i]);
        try {
            out[i] = trial_at(template_dxf, p, w, factors[i]);
            made[i] = 1;
            if (out[i].clean())
                for (size_t j = i + 1; j < unwanted.size(); ++j)
                    unwanted[j] = true;
        } catch (const layout::Abandoned &) {
        } catch (...) {
            failed[i] = std::current_exception();
        }
        layout::watch_for_abandon(nullptr);
    };
    // The others wait a moment for the first: a column it draws clean (most are) is answered
    // before they start, one whose first fails loses no more than the moment.
    std::mutex m;
    std::condition_variable first_known;
    bool first_done = false;
    const auto helper = [&](size_t i) {
        {
            std::unique_lock lock(m);
            first_known.wait_for(lock, kFirstAlone, [&] { return first_done; });
        }
        if (!unwanted[i])
            one(i);
    };
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < factors.size(); ++i)
        helpers.emplace_back(helper, i);
    if (!factors.empty())
        one(0);
    {
        std::lock_guard lock(m);
        first_done = true;
    }
    first_known.notify_all();
    for (std::thread &t : helpers)
        t.join();
    for (const std::exception_ptr &e : failed)
        if (e)
            std::rethrow_exception(e);
    for (size_t i = 0; i < out.size(); ++i)
        if (!made[i] || out[i].clean()) {
            out.resize(i + made[i]);
            break;
        }
    return out;
}

Search search_sheet(const QByteArray &template_dxf, const Tab1Params &p, const WorkingValues &w,
                    const std::function<bool()> &stopped, int &trials)
{
    Search s;
    const int first = choose_scfactor(p.sheet_size, w.H_TOTAL);
    std::vector<int> ahead;  // the factors not yet tried, smallest first
    for (const int f : kFactors)
        if (f >= first)
            ahead.push_back(f);
    std::optional<size_t> failed;  // the first factor whose texts fail
    // The factors the rule may still need are drawn at once: a crowded column needs them all,
    // and the window is answered in about the time of one trial.
    const auto wanted = [&] {
        const size_t more = failed ? size_t(kFactorsPastFailure) - (s.tried.size() - 1 - *failed)
                                   : size_t(kFactorsPastFailure) + 1;
        return std::min(more, ahead.size());
    };
    while (!ahead.empty()) {
        if (stopped && stopped()) {
            s.stopped = true;
            break;
        }
        const size_t n = wanted();
        const std::vector<int> batch(ahead.begin(), ahead.begin() + std::ptrdiff_t(n));
        ahead.erase(ahead.begin(), ahead.begin() + std::ptrdiff_t(n));
        trials += int(n);
        for (Trial &t : trials_at(template_dxf, p, w, batch)) {
            s.tried.push_back(std::move(t));
            const Trial &last = s.tried.back();
            if (last.clean())
                return s;
            if (failed) {
                if (s.tried.size() - 1 - *failed >= size_t(kFactorsPastFailure))
                    return s;
            } else if (!last.outside) {
                failed = s.tried.size() - 1;
            }
        }
    }
    return s;
}

// The searches of those sheets, each on a thread of its own, in their order: the larger sheets
// are asked together, as the answer is the first of them that reads clean.
std::vector<Search> search_sheets(const QByteArray &template_dxf, const Tab1Params &p,
                                  const WorkingValues &w, const QStringList &sheets,
                                  const std::function<bool()> &stopped, int &trials)
{
    const size_t n = size_t(sheets.size());
    std::vector<Search> out(n);
    std::vector<int> made(n, 0);
    std::vector<std::exception_ptr> failed(n);
    const auto one = [&](size_t i) {
        try {
            Tab1Params on = p;
            on.sheet_size = sheets[qsizetype(i)];
            out[i] = search_sheet(template_dxf, on, w, stopped, made[i]);
        } catch (...) {
            failed[i] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < n; ++i)
        helpers.emplace_back(one, i);
    if (n)
        one(0);
    for (std::thread &t : helpers)
        t.join();
    for (size_t i = 0; i < n; ++i)
        trials += made[i];
    for (const std::exception_ptr &e : failed)
        if (e)
            std::rethrow_exception(e);
    return out;
}

// Why texts cannot be read, as a refusal says it: the words of the reading that found it.
QString cause_of(Misfit::Kind k)
{
    const char16_t *cause = layout::reading_of(k).cause;
    return cause ? QString::fromUtf16(cause) : QString();
}

QString part_named(const Misfit &m) { return m.what.isEmpty() ? QStringLiteral("图形") : m.what; }

// A run of factors of the list as a refusal names them: "1:25", "1:25、1:30", "1:25至1:35".
QString factors_text(int first, int last)
{
    const auto name = [](int f) { return QStringLiteral("1:") + int_text(f); };
    if (first == last)
        return name(first);
    const auto at = [](int f) { return std::find(kFactors.begin(), kFactors.end(), f); };
    return at(last) - at(first) == 1 ? name(first) + QStringLiteral("、") + name(last)
                                     : name(first) + QStringLiteral("至") + name(last);
}

// Each factor tried and what keeps the drawing off the sheet there, neighbours of the same
// cause together: "按1:25、1:30：件号5超出A3图纸的绘图区域；按1:35：…".
QString causes_text(const Search &s, const QString &sheet)
{
    const auto said = [&sheet](const Trial &t) {
        const Misfit &m = t.cause();
        return m.kind == Misfit::Kind::Outside
                   ? QStringLiteral("%1超出%2图纸的绘图区域").arg(part_named(m), sheet)
                   : QStringLiteral("%1在%2图纸上无法清楚标注（%3）")
                         .arg(part_named(m), sheet, cause_of(m.kind));
    };
    QStringList groups;
    for (size_t i = 0; i < s.tried.size();) {
        const QString why = said(s.tried[i]);
        size_t j = i + 1;
        while (j < s.tried.size() && said(s.tried[j]) == why)
            ++j;
        groups << QStringLiteral("按%1：%2")
                      .arg(factors_text(s.tried[i].factor, s.tried[j - 1].factor), why);
        i = j;
    }
    return groups.join(QStringLiteral("；"));
}

}  // namespace

SheetChoice choose_sheet(const QByteArray &template_dxf, const Tab1Params &p,
                         const WorkingValues &w, const std::function<bool()> &stopped)
{
    SheetChoice c;
    if (const auto too_tall = scale_refusal(p.sheet_size, w.H_TOTAL)) {
        // Of two larger sheets that hold the height, the one named is the first that reads
        // clean (the smaller one would refuse in favour of the other), else the smaller.
        QStringList holding;
        for (const QString &s : larger_than(p.sheet_size))
            if (!scale_refusal(s, w.H_TOTAL))
                holding << s;
        c.refusal = *too_tall;
        if (holding.size() > 1)
            for (const Search &there :
                 search_sheets(template_dxf, p, w, holding, stopped, c.trials)) {
                if (there.stopped) {
                    c.refusal.reset();
                    return c;
                }
                if (there.clean()) {
                    c.refusal = sheet_refusal(p.sheet_size, w.H_TOTAL, there.tried.back().sheet);
                    break;
                }
            }
        return c;
    }
    const Search own = search_sheet(template_dxf, p, w, stopped, c.trials);
    if (own.stopped)
        return c;
    if (const Trial *t = own.clean()) {
        c.SCfactor = t->factor;
        c.arranged = t->arranged;
        return c;
    }
    // A larger sheet is named only where its drawing reads clean.
    for (const Search &there :
         search_sheets(template_dxf, p, w, larger_than(p.sheet_size), stopped, c.trials)) {
        if (there.stopped)
            return c;
        if (there.clean()) {
            c.refusal = causes_text(own, p.sheet_size) +
                        QStringLiteral("，请改用%1图纸").arg(there.tried.back().sheet);
            return c;
        }
    }
    // Drawn all the same where the fewest texts are left to place by hand.
    const Trial *best = nullptr;
    for (const Trial &t : own.tried)
        if (!t.outside && (!best || t.texts < best->texts))
            best = &t;
    if (best) {
        c.SCfactor = best->factor;
        c.arranged = best->arranged;
        c.by_hand = best->names;
        return c;
    }
    // A part outside the room at every factor up to 1:100.
    c.refusal = causes_text(own, p.sheet_size) +
                QStringLiteral("，请核对%1的尺寸").arg(part_named(own.tried.back().cause()));
    return c;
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

QString by_hand_warning(const std::vector<QString> &texts)
{
    return QStringLiteral("注意：以下文字无处清楚标注，请在图中手工调整：") +
           QStringList(texts.begin(), texts.end()).join(QStringLiteral("、"));
}

SheetChoice SheetMemo::of(const QByteArray &template_dxf, const Tab1Params &p)
{
    if (auto kept = known(template_dxf, p))
        return *kept;
    SheetChoice c = choose_sheet(template_dxf, p, working_values(p));
    keep(template_dxf, p, c);
    return c;
}

std::optional<SheetChoice> SheetMemo::known(const QByteArray &template_dxf,
                                            const Tab1Params &p) const
{
    if (m_last && m_last->p == p && m_last->template_dxf == template_dxf)
        return m_last->choice;
    return std::nullopt;
}

void SheetMemo::keep(const QByteArray &template_dxf, const Tab1Params &p, SheetChoice choice)
{
    ++m_made;
    m_last = Entry{template_dxf, p, std::move(choice)};
}

}  // namespace vm::tab1
