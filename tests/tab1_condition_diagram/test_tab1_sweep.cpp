// A sweep over legal columns, beyond what a hand-made table holds: a deterministic sample
// from the form's ranges (diameters, tray counts, spacings, openings on many trays, every
// sheet, davit, wall, pan and skirt options). Each column the form's check passes is either
// refused by the sheet check, with a text that is true, or drawn and read back by the
// independent reader (tab1_sheet_check.py), which must find nothing a draftsman would refuse.
// A column the check refuses for two nozzles on one another or an opening across a tray or a
// tangent line is drawn all the same, and the reader must find the clash the refusal names.
// SWEEP=<n> columns (default below), SWEEP_SEED=<s>; KEEP=1 keeps the drawings with a
// picture of each and columns.txt, which names the column of each file. A column is named
// by its seed and index and printed as the changes of tab1_columns.h, so a failing one can
// be written into test_tab1_sheet's table.
#include <QtTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <thread>

#include "cad/cad.h"
#include "core/textnum.h"
#include "support/python.h"
#include "tab1_condition_diagram/tab1_clearances.h"
#include "tab1_condition_diagram/tab1_columns.h"
#include "tab1_condition_diagram/tab1_drawing.h"
#include "tab1_condition_diagram/tab1_flange_table.h"
#include "tab1_condition_diagram/tab1_sheet.h"
#include "tab1_condition_diagram/tab1_tables.h"
#include "tab1_condition_diagram/tab1_tube_table.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"

using namespace vm::tab1;
using namespace tab1_test;

namespace {

constexpr int kDefaultSample = 200;
constexpr quint64 kDefaultSeed = 7;
// Findings of the reader that refuse a drawing.
const char *const kFindings[] = {
    "audit",       "outside",           "over_tables",  "overlaps",        "far_from_span",
    "small_texts", "small_sheet_texts", "wrong_values", "nozzle_overlaps", "openings_across"};

// splitmix64: the same columns on every machine and library.
struct Prng {
    quint64 s;
    quint64 next()
    {
        quint64 z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int in(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    bool chance(int percent) { return in(1, 100) <= percent; }
};

QString num(long long v) { return vm::int_text(v); }

struct Swept {
    int index = 0;
    QString sheet;
    int D = 0, NP = 0;
    QStringList changes;

    Tab1Params params() const
    {
        Tab1Params p = column(D, NP);
        p.sheet_size = sheet;
        for (const QString &c : changes)
            apply(p, c);
        return p;
    }
    QString text(quint64 seed) const
    {
        return QStringLiteral("[SWEEP_SEED=%1 #%2] %3 D=%4 NP=%5 %6")
            .arg(num(qint64(seed)), num(index), sheet, num(D), num(NP), changes.join(' '));
    }
};

// Drawn after the column's other values, so that they stay as they were. Half the columns
// keep DN 50 plate flanges of PN 2.5; the others take another flange and main nozzles up to
// D/4 (one in ten as large as the form takes). Most columns then get the top and bottom
// spaces, the spacing over a recessed pan and the skirt their parts need (the clearance rule
// of tab1_clearances.h, worked out here from the flange table); the others are left as drawn,
// so that the check's refusals of parts on one another are tried too.
struct Drawn {
    int DR, HR, HF, HD, HW, Ha;
};
void nozzles_and_spaces(Prng &r, Swept &c, const Drawn &was, bool feed_opening, bool recessed)
{
    const int DR = was.DR, HR = was.HR;
    QStringList &ch = c.changes;
    QString type = QStringLiteral("PL"), pn = QStringLiteral("2.5");
    std::array<double, 5> dn{50, 50, 50, 50, 50};
    if (r.chance(50)) {
        type = r.chance(50) ? QStringLiteral("PL") : QStringLiteral("SO");
        const QStringList pns = falan_PN_db().pns(type);
        pn = pns[r.in(0, int(pns.size()) - 1)];
        ch << "flanges=" + type + '/' + pn + '/' + (r.chance(50) ? "FF" : "RF");
        const std::vector<double> dns = falan_PN_db().dns(type, pn);
        for (int n = 0; n < 5; ++n) {
            // N1 within half the diameter, N4 within the diameter, as the check has them.
            const double most = n == 0 ? c.D / 2.0 : (n == 3 ? c.D : 2.0 * c.D);
            const double limit = r.chance(90) ? c.D / 4.0 : most;
            std::vector<double> fit;
            for (double d : dns)
                if (const PipeSize *pipe = pipe_size(d);
                    pipe && d <= limit && vm::to_float(pipe->outside_diameter) < most)
                    fit.push_back(d);
            if (fit.empty())
                continue;
            dn[size_t(n)] = fit[size_t(r.in(0, int(fit.size()) - 1))];
            ch << QStringLiteral("N%1=").arg(n + 1) + num(qint64(dn[size_t(n)]));
        }
    }
    const auto flange = [&](double d) { return falan_PN_db().row(type, pn, d).at(0); };
    const double rr = DR / 2.0, gap = kClearance;
    const auto up = [](double v, int step) { return step * int(std::ceil(v / step)); };
    // N3 at HD/2 and T2 (DN 10) at HD/4; the top manhole at HD/2 over tray 1.
    const double HD = std::max(4 * (flange(dn[2]) / 2 + flange(10) / 2 + gap),
                               2 * (rr + gap + (recessed ? 55 : 0)));
    if (r.chance(85) && was.HD < HD)
        ch << "HD=" + num(up(HD, 100));
    // T1 (DN 10) at HB/4 and L1 (DN 25) at HB/2; N5 and the bottom opening at HB/2.
    const double pipe5 = vm::to_float(pipe_size(dn[4])->outside_diameter);
    const double HW =
        std::max({4 * (flange(10) / 2 + flange(25) / 2 + gap), 2 * (rr + gap), pipe5 + 2 * gap});
    if (r.chance(85) && was.HW < HW)
        ch << "HW=" + num(up(HW, 100));
    // An opening over a recessed pan stands half its spacing above the tray, the deck 55 up.
    const int least_HR = up(2 * (rr + gap + 55), 50);
    if (recessed && HR < least_HR && least_HR <= 2000 && r.chance(85)) {
        ch << "HR=" + num(least_HR);  // sets the feed spacing too: put it back
        ch << "HF=" + num(feed_opening ? std::max(least_HR, was.HF) : was.HF);
    }
    // The outlet's flange above the anchor bolt seat (320 high at most here, M48).
    const double R = c.D / 2.0;
    const double outlet = 40 + 0.5 * R + R + 16 + flange(dn[0]) / 2;
    const int Ha = up(outlet + 320 + 2 * gap + 50, 100);
    if (r.chance(85) && was.Ha < Ha)
        ch << "Ha=" + num(Ha);
}

// Column k of a seed: its own stream, so a larger sample keeps the smaller one's columns.
// Values come from the form's lists (D, HR, HF, DR by opening kind) and ranges; most columns
// pass the check by construction, the check still decides.
Swept sample(quint64 seed, int k, int NP)
{
    Prng r{seed * 0x100000001B3ull ^ quint64(k) * 0xD1B54A32D192ED03ull};
    Swept c;
    c.index = k;
    c.sheet = QStringList{"A1", "A2", "A3"}[k % 3];
    c.D = 100 * r.in(6, 45);
    const int band = r.in(1, 20);
    c.NP = NP ? NP : band <= 12 ? r.in(8, 60) : band <= 17 ? r.in(61, 120) : r.in(121, 200);
    QStringList &ch = c.changes;
    const auto put = [&ch](const char *key, long long v) {
        ch << QString::fromLatin1(key) + '=' + num(v);
    };
    const int HT1 = 50 * r.in(6, 12), HT2 = r.chance(60) ? HT1 : 50 * r.in(6, 12);
    const bool manholes = r.chance(55);
    const int DR = manholes ? (r.chance(50) ? 450 : 500) : 50 * r.in(2, 5);
    const int least_HR = std::max({HT1, HT2, DR + 50});
    const int HR = manholes ? 600 : 50 * r.in(least_HR / 50, 12);
    const int NF = r.in(2, c.NP);

    QStringList openings;
    bool automatic = false;
    const int style = r.in(0, 4);
    switch (style) {
    case 0:  // as the form places them
        automatic = true;
        for (int t : cal_manhole_trays(c.NP, NF))
            openings << num(t);
        break;
    case 1:  // every second or every third tray
    case 2:
        for (int t = r.in(2, style + 2); t <= c.NP; t += style + 1)
            openings << num(t);
        break;
    case 3:  // a few anywhere
    {
        const int n = std::min(c.NP - 1, r.in(1, 8));
        std::vector<int> trays;
        while (int(trays.size()) < n) {
            const int t = r.in(2, c.NP);
            if (std::find(trays.begin(), trays.end(), t) == trays.end())
                trays.push_back(t);
        }
        std::sort(trays.begin(), trays.end());
        for (int t : trays)
            openings << num(t);
        break;
    }
    default:  // the feed tray and its neighbours
        for (int t = std::max(2, NF - 1); t <= std::min(c.NP, NF + 1); ++t)
            openings << num(t);
    }
    if (openings.isEmpty())
        openings << num(c.NP);
    const bool feed_opening = openings.contains(num(NF));
    const int least_HF = std::max({HT1, HT2, 400, feed_opening ? HR : 0});

    put("HT1", HT1);
    put("HT2", HT2);
    put("DR", DR);
    put("HR", HR);
    const int HF = 50 * r.in(least_HF / 50, 12);
    put("HF", HF);
    const int HD = 100 * r.in(4, 20), HW = 100 * r.in(4, 25);
    const int Ha = 100 * r.in(10 + c.D / 200, 60);  // a skirt that holds its fittings, mostly
    put("HD", HD);
    put("HW", HW);
    put("Ha", Ha);
    put("feed", NF);
    ch << (automatic ? QStringLiteral("openings=auto") : "openings=" + openings.join(','));
    const int davit = r.in(0, 9);
    if (davit >= 7) {  // another row of the table than the automatic one
        const auto &rows = davit_table();
        const DavitRow &row = rows[size_t(r.in(0, int(rows.size()) - 1))];
        ch << "davit=" + num(row.W) + '/' + num(row.S);
    } else if (davit >= 5) {
        ch << QStringLiteral("no_davit");
    }
    if (r.chance(25))
        ch << QStringLiteral("no_walls");
    else
        put("walls", QList<int>{6, 8, 10, 12, 16}[r.in(0, 4)]);
    const bool blocks = r.chance(25), recessed = !blocks && r.chance(40);
    if (blocks)
        ch << QStringLiteral("blocks");
    else if (recessed)
        ch << QStringLiteral("recessed");
    nozzles_and_spaces(r, c, {DR, HR, HF, HD, HW, Ha}, feed_opening, recessed);
    return c;
}

// Every seventh column is as tall as its sheet takes at 1:100: the most trays whose height
// the sheet allows, where a refusal must tell the height from the layout.
Swept sample(quint64 seed, int k)
{
    if (k % 7 != 6)
        return sample(seed, k, 0);
    for (int NP = 200; NP > 8; --NP) {
        const Swept c = sample(seed, k, NP);
        const Tab1Params p = c.params();
        if (working_values(p).H_TOTAL <= 80.0 * sheet_length(p.sheet_size))
            return c;
    }
    return sample(seed, k, 8);
}

// One drawing to read back: a swept column, or the same column on the sheet its refusal
// names.
struct Drawing {
    QString path, sheet, cause;  // cause: why it was not drawn
    bool drawn = false;
};

struct Outcome {
    Swept column;
    Tab1Params p;
    double H_TOTAL = 0;
    QString error;                   // a step that threw
    std::optional<QString> refusal;  // the sheet check's text
    QString kind;                    // what the refusal gives as its cause
    std::optional<Drawing> drawing;  // drawn, or drawn on the larger sheet the refusal names
    QStringList untrue;              // what the refusal says that is not so
};

Drawing draw(const Tab1Params &p, const QString &path, bool picture,
             std::optional<int> factor = std::nullopt)
{
    Drawing d;
    d.path = path;
    d.sheet = p.sheet_size;
    Quiet quiet;
    d.drawn = draw_conditiondiagram(p, path, quiet, &d.cause, factor);
    if (d.drawn && picture) {
        auto app = vm::cad::Application::attach_or_start();
        auto doc = app->Documents().Open(path);
        vm::cad::save_png(*doc, QString(path).replace(".dxf", ".png"), QSize(1400, 1980));
        app->Quit();
    }
    return d;
}

int sheet_rank(const QString &s) { return QStringList{"A3", "A2", "A1"}.indexOf(s); }

// The sheet check of a column as the form runs it, and what its refusal claims put to the
// test; runs on a thread of its own (no test macros here).
void settle(Outcome &o, const QByteArray &tmpl, const QString &folder, bool pictures)
{
    try {
        const WorkingValues w = working_values(o.p);
        o.H_TOTAL = w.H_TOTAL;
        o.refusal = layout_refusal(tmpl, o.p, w);
        const QString stem = folder + '/' + num(o.column.index);
        if (!o.refusal) {
            o.drawing = draw(o.p, stem + ".dxf", pictures);
            return;
        }
        const QString &why = *o.refusal;
        // "塔总高<H>mm超过…<sheet>…最大高度<L>mm": the height is the cause.
        static const QRegularExpression height(
            QStringLiteral("塔总高\\s*([0-9.]+)\\s*mm\\s*超过(.*)最大高度\\s*([0-9.]+)\\s*mm"));
        static const QRegularExpression limit_sheet(QStringLiteral("(A[123])"));
        static const QRegularExpression larger(QStringLiteral("改用\\s*(A[123])\\s*图纸"));
        const auto h = height.match(why);
        const auto l = larger.match(why);
        o.kind = h.hasMatch() && l.hasMatch() ? QStringLiteral("height and a larger sheet")
                 : h.hasMatch()               ? QStringLiteral("height")
                 : l.hasMatch()               ? QStringLiteral("a larger sheet")
                                              : QStringLiteral("other");
        if (h.hasMatch()) {
            const double H = vm::is_number(h.captured(1)) ? vm::to_float(h.captured(1)) : -1;
            const double L = vm::is_number(h.captured(3)) ? vm::to_float(h.captured(3)) : -1;
            const auto named = limit_sheet.match(h.captured(2));
            const QString of = named.hasMatch() ? named.captured(1) : o.p.sheet_size;
            if (std::fabs(H - w.H_TOTAL) > 0.05)
                o.untrue << "states the height " + h.captured(1) + " of a column " +
                                vm::float_text(w.H_TOTAL) + " high";
            if (!(H > L))
                o.untrue << "states that " + h.captured(1) + " exceeds " + h.captured(3);
            QStringList sheets{of};
            if (of != o.p.sheet_size)
                sheets << o.p.sheet_size;
            for (const QString &s : sheets)
                if (!(w.H_TOTAL > 80.0 * sheet_length(s)))
                    o.untrue << "the height " + vm::float_text(w.H_TOTAL) +
                                    " does not exceed 0.8 of " + s + " at 1:100 (" +
                                    num(80 * sheet_length(s)) + ")";
        }
        if (l.hasMatch()) {
            const QString to = l.captured(1);
            if (sheet_rank(to) <= sheet_rank(o.p.sheet_size))
                o.untrue << "names " + to + ", no larger sheet than " + o.p.sheet_size;
            else {
                Tab1Params on = o.p;
                on.sheet_size = to;
                const Drawing d = draw(on, stem + '-' + to + ".dxf", pictures);
                if (d.drawn)
                    o.drawing = d;
                else
                    o.untrue << "names " + to + ", which refuses it too: " + d.cause;
            }
        }
        if (!h.hasMatch() && !l.hasMatch()) {
            Tab1Params on = o.p;
            on.sheet_size = QStringLiteral("A1");
            if (o.p.sheet_size != u"A1" && !layout_refusal(tmpl, on, w))
                o.untrue << QStringLiteral("names no larger sheet, yet A1 draws it");
        }
    } catch (const std::exception &e) {
        o.error = QString::fromUtf8(e.what());
    } catch (...) {
        o.error = QStringLiteral("unknown exception");
    }
}

// A column the form's check refuses for parts on one another, drawn all the same (the
// drawing runs no check) at its band's factor, and what the refusal says the reader finds.
struct Clashing {
    Swept column;
    Tab1Params p;
    QStringList lines;                                  // the refusal's lines of these kinds
    std::vector<std::pair<QString, QString>> nozzles;   // marks, in the reader's order
    std::vector<std::pair<QString, QString>> openings;  // mark, tray number or "tangent"
    Drawing drawing;
};

// The pairs the check's lines name: "接管N3与T2…相互重叠", "人孔M2与第3块塔板…相交",
// "人孔M1越过上切线".
bool clashing(const vm::Problems &problems, Clashing &c)
{
    static const QRegularExpression pair(
        QStringLiteral("^【主要接管】接管([NTL]\\d)与([NTL]\\d)(的法兰)?相互重叠"));
    static const QRegularExpression tray(
        QStringLiteral("^【主要尺寸】[人手]孔(M\\d+)与第(\\d+)块塔板"));
    static const QRegularExpression tangent(
        QStringLiteral("^【主要尺寸】[人手]孔(M\\d+)越过[上下]切线"));
    static const QStringList order{"N1", "N2", "N3", "N4", "N5", "T1", "T2", "L1"};
    for (const QString &line : problems) {
        if (const auto m = pair.match(line); m.hasMatch()) {
            QString a = m.captured(1), b = m.captured(2);
            if (order.indexOf(a) > order.indexOf(b))
                std::swap(a, b);
            c.nozzles.emplace_back(a, b);
        } else if (const auto t = tray.match(line); t.hasMatch()) {
            c.openings.emplace_back(t.captured(1), t.captured(2));
        } else if (const auto g = tangent.match(line); g.hasMatch()) {
            c.openings.emplace_back(g.captured(1), QStringLiteral("tangent"));
        } else {
            continue;
        }
        c.lines << line;
    }
    return !c.lines.isEmpty();
}

void draw_anyway(Clashing &c, const QString &folder, bool picture)
{
    try {
        const double H = working_values(c.p).H_TOTAL;
        std::optional<int> factor;
        try {
            factor = choose_scfactor(c.p.sheet_size, H);
        } catch (const std::exception &) {
            // Too tall for its sheet: on A1 at 1:100, what is off the sheet does not matter here.
            c.p.sheet_size = QStringLiteral("A1");
            factor = 100;
        }
        c.drawing = draw(c.p, folder + "/clash-" + num(c.column.index) + ".dxf", picture, factor);
    } catch (const std::exception &e) {
        c.drawing.cause = QString::fromUtf8(e.what());
    }
}

QString compact(const QJsonValue &v)
{
    return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
}

}  // namespace

class TestTab1Sweep : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void refusals_tell_the_truth();
    void reader_sees_planted_faults();
    void drawings_are_legible();
    void refused_clashes_are_drawn();

private:
    QTemporaryDir dir{"/tmp/tab1_sweep_XXXXXX"};
    quint64 seed = kDefaultSeed;
    std::vector<Outcome> outcomes;
    std::vector<Clashing> clashes;  // refused for parts on one another, drawn anyway
};

void TestTab1Sweep::initTestCase()
{
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP"));
    if (!dir.autoRemove())
        qInfo("drawings kept in %s", qPrintable(dir.path()));
    QVERIFY(QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR)));
    int n = kDefaultSample;
    if (const QString s = qEnvironmentVariable("SWEEP"); !s.isEmpty()) {
        QVERIFY2(vm::is_int(s) && vm::to_int(s) > 0, "SWEEP=<number of columns>");
        n = int(vm::to_int(s));
    }
    if (const QString s = qEnvironmentVariable("SWEEP_SEED"); !s.isEmpty()) {
        QVERIFY2(vm::is_int(s) && vm::to_int(s) >= 0, "SWEEP_SEED=<whole number>");
        seed = quint64(vm::to_int(s));
    }

    int rejected = 0;
    for (int k = 0; k < n; ++k) {
        Outcome o;
        o.column = sample(seed, k);
        o.p = o.column.params();
        if (QTest::currentTestFailed())
            return;
        if (const CheckResult check = run_checks(form_of(o.p)); !check.ok()) {
            ++rejected;
            Clashing c{o.column, o.p, {}, {}, {}, {}};
            if (clashing(check.problems, c))
                clashes.push_back(std::move(c));
            continue;
        }
        outcomes.push_back(std::move(o));
    }

    // Each column draws in a session of its own thread, as the drawing job does.
    const QByteArray tmpl = condition_template();
    const QString folder = dir.path();
    const bool pictures = !dir.autoRemove();
    std::atomic<size_t> next{0};
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i = next++; i < outcomes.size() + clashes.size(); i = next++)
                if (i < outcomes.size())
                    settle(outcomes[i], tmpl, folder, pictures);
                else
                    draw_anyway(clashes[i - outcomes.size()], folder, pictures);
        });
    for (std::thread &t : pool)
        t.join();

    int drawn = 0, elsewhere = 0;
    std::map<QString, int> refused;
    QStringList listing;  // kept beside the drawings: which column each file is
    for (const Outcome &o : outcomes) {
        if (o.refusal)
            ++refused[o.kind];
        const bool on_it = o.drawing && o.drawing->drawn;
        (o.refusal ? elsewhere : drawn) += on_it;
        listing << o.column.text(seed) + " -> " +
                       (on_it ? QFileInfo(o.drawing->path).fileName() : QStringLiteral("-")) +
                       (o.refusal ? " refused: " + *o.refusal : QString());
    }
    for (const Clashing &c : clashes)
        listing << c.column.text(seed) + " -> " + QFileInfo(c.drawing.path).fileName() +
                       " refused by the form's check: " + c.lines.join(' ');
    if (pictures) {
        QFile f(dir.filePath(QStringLiteral("columns.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Text));
        f.write((listing.join('\n') + '\n').toUtf8());
    }
    QStringList kinds;
    for (const auto &[k, v] : refused)
        kinds << k + ": " + num(v);
    kinds << num(elsewhere) + " of them drawn on the larger sheet named";
    qInfo("seed %s: %d columns generated, %d refused by the form's check (%d of them for parts "
          "on one another, drawn all the same), %d drawn, %d refused by the sheet check (%s)",
          qPrintable(num(qint64(seed))), n, rejected, int(clashes.size()), drawn,
          int(std::accumulate(refused.begin(), refused.end(), 0,
                              [](int a, const auto &k) { return a + k.second; })),
          qPrintable(kinds.join(", ")));
}

// A refusal says what is so: the height exceeds the limit it states, the larger sheet it
// names draws the column (read back below with the drawn ones), and a refusal that names
// neither stands on A1 too.
void TestTab1Sweep::refusals_tell_the_truth()
{
    int untrue = 0;
    for (const Outcome &o : outcomes) {
        if (!o.error.isEmpty()) {
            qWarning("%s: failed: %s", qPrintable(o.column.text(seed)), qPrintable(o.error));
            ++untrue;
            continue;
        }
        if (!o.refusal || o.untrue.isEmpty())
            continue;
        ++untrue;
        qWarning("%s: refused \"%s\" (height %s): %s", qPrintable(o.column.text(seed)),
                 qPrintable(*o.refusal), qPrintable(vm::float_text(o.H_TOTAL)),
                 qPrintable(o.untrue.join("; ")));
    }
    QVERIFY2(untrue == 0, qPrintable(num(untrue) + " refusals are not true (listed above)"));
}

// The reader finds each kind of fault planted into a drawn sheet of each size, so that
// clean drawings cannot pass because it went blind (to raised marks, say).
void TestTab1Sweep::reader_sees_planted_faults()
{
    QStringList paths;
    for (const QString sheet : {"A1", "A2", "A3"})
        for (const Outcome &o : outcomes)
            if (o.drawing && o.drawing->drawn && o.drawing->sheet == sheet) {
                paths << o.drawing->path;
                break;
            }
    QVERIFY2(!paths.isEmpty(), "no column was drawn");
    const vm_test::PythonRun run =
        vm_test::run_python(QStringLiteral("tests/tab1_condition_diagram/tab1_sheet_check.py"),
                            QStringList{"--self-test"} + paths, -1);
    QVERIFY2(run.ok, qPrintable(run.error));
    const QJsonObject all = QJsonDocument::fromJson(run.out).object();
    for (const QString &path : paths)
        QVERIFY2(all.value(path).isArray() && all.value(path).toArray().isEmpty(),
                 qPrintable(path + " missed: " + compact(all.value(path))));
}

void TestTab1Sweep::drawings_are_legible()
{
    QStringList paths;
    for (const Outcome &o : outcomes)
        if (o.drawing && o.drawing->drawn)
            paths << o.drawing->path;
    const vm_test::PythonRun run = vm_test::run_python(
        QStringLiteral("tests/tab1_condition_diagram/tab1_sheet_check.py"), paths, -1);
    QVERIFY2(run.ok, qPrintable(run.error));
    const QJsonObject all = QJsonDocument::fromJson(run.out).object();

    std::map<QString, int> by_finding;  // columns per finding
    int failing = 0;
    double least_sheet_text = 1e9;
    for (const Outcome &o : outcomes) {
        if (!o.drawing)
            continue;
        const Drawing &d = *o.drawing;
        const QString what = o.column.text(seed) +
                             (d.sheet == o.p.sheet_size ? QString() : " on " + d.sheet) + " (" +
                             QFileInfo(d.path).fileName() + ")";
        if (!d.drawn) {
            qWarning("%s: not drawn: %s", qPrintable(what), qPrintable(d.cause));
            ++by_finding["not drawn"];
            ++failing;
            continue;
        }
        const QJsonObject r = all.value(d.path).toObject();
        QStringList found;
        for (const char *f : kFindings) {
            const QJsonArray a = r.value(QLatin1String(f)).toArray();
            if (a.isEmpty())
                continue;
            ++by_finding[QString::fromLatin1(f)];
            QJsonArray first;
            for (int i = 0; i < std::min<qsizetype>(3, a.size()); ++i)
                first.append(a[i]);
            found
                << QStringLiteral("%1 %2: %3").arg(QLatin1String(f), num(a.size()), compact(first));
        }
        const int factor = r.value("factor").toInt();
        const int band = choose_scfactor(d.sheet, o.H_TOTAL);
        if (factor < band)
            found << "factor " + num(factor) + " below the band's " + num(band);
        if (r.value("dimensions").toInt() < 15)
            found << "only " + num(r.value("dimensions").toInt()) + " dimensions read";
        if (r.value("sheet_text_least").isDouble())
            least_sheet_text = std::min(least_sheet_text, r.value("sheet_text_least").toDouble());
        if (found.isEmpty())
            continue;
        ++failing;
        qWarning("%s at 1:%d:\n    %s", qPrintable(what), factor, qPrintable(found.join("\n    ")));
    }
    QString summary;
    for (const auto &[f, n] : by_finding)
        summary += QStringLiteral(" %1 %2;").arg(f, num(n));
    qInfo("%d drawings read back, %d with findings (drawings per finding:%s); least sheet text "
          "%s mm",
          int(paths.size()), failing, qPrintable(summary),
          qPrintable(vm::float_text(least_sheet_text)));
    QVERIFY2(failing == 0, qPrintable(num(failing) + " drawings have findings (listed above)"));
}

// Each refusal for two nozzles on one another or an opening across a tray or a tangent
// line is true: the column drawn all the same shows that clash to the reader.
void TestTab1Sweep::refused_clashes_are_drawn()
{
    QStringList paths;
    for (const Clashing &c : clashes)
        if (c.drawing.drawn)
            paths << c.drawing.path;
    QJsonObject all;
    if (!paths.isEmpty()) {
        const vm_test::PythonRun run = vm_test::run_python(
            QStringLiteral("tests/tab1_condition_diagram/tab1_sheet_check.py"), paths, -1);
        QVERIFY2(run.ok, qPrintable(run.error));
        all = QJsonDocument::fromJson(run.out).object();
    }
    int untrue = 0, nozzle_pairs = 0, openings = 0;
    for (const Clashing &c : clashes) {
        const QString what = c.column.text(seed) + " refused \"" + c.lines.join(' ') + '"';
        if (!c.drawing.drawn) {
            qWarning("%s: not drawn: %s", qPrintable(what), qPrintable(c.drawing.cause));
            ++untrue;
            continue;
        }
        const QJsonObject r = all.value(c.drawing.path).toObject();
        QStringList missing;
        for (const auto &[a, b] : c.nozzles) {
            ++nozzle_pairs;
            const QJsonArray found = r.value("nozzle_overlaps").toArray();
            if (!std::any_of(found.begin(), found.end(), [&](const QJsonValue &v) {
                    const QJsonArray n = v.toObject().value("nozzles").toArray();
                    return n.size() == 2 && n[0].toString() == a && n[1].toString() == b;
                }))
                missing << a + '/' + b;
        }
        for (const auto &[mark, meets] : c.openings) {
            ++openings;
            const QJsonArray found = r.value("openings_across").toArray();
            if (!std::any_of(found.begin(), found.end(), [&](const QJsonValue &v) {
                    const QJsonObject o = v.toObject();
                    return o.value("opening").toString() == mark &&
                           o.value("meets").toString() == meets;
                }))
                missing << mark + '/' + meets;
        }
        if (missing.isEmpty())
            continue;
        ++untrue;
        qWarning("%s: the reader finds no %s in %s (it finds %s %s)", qPrintable(what),
                 qPrintable(missing.join(", ")), qPrintable(QFileInfo(c.drawing.path).fileName()),
                 qPrintable(compact(r.value("nozzle_overlaps"))),
                 qPrintable(compact(r.value("openings_across"))));
    }
    qInfo("%d refusals for parts on one another drawn: %d nozzle pairs and %d openings named, each "
          "found by the reader unless listed above",
          int(clashes.size()), nozzle_pairs, openings);
    QVERIFY2(untrue == 0, qPrintable(num(untrue) + " refusals are not shown by their drawings"));
}

QTEST_MAIN(TestTab1Sweep)
#include "test_tab1_sweep.moc"
