// A sweep over trays the form accepts, beyond what a hand-made table holds: a deterministic
// sample of diameters 600–4500, one-piece and divided trays, every arrangement and centre
// variant, every sheet, with the zone widths, hole sizes and pitches drawn from the form's
// ranges. Each tray the form's check passes is drawn by the drawing job and read back by the
// independent reader (tab2_sheet_check.py) and by its pixels (vm::cad::read_ink: a line not
// its own touching a text's ink, two texts within 0.2 mm, over the whole sheet, title block
// included), neither of which may find anything a draftsman would refuse; its holes must be
// those the hole layout gives for the tray (laid out on their own, through the same pattern
// code, into a drawing of their own) and, for the default sample, those that were drawn
// before the texts were arranged (tab2_sweep_holes.txt: count and digest per tray). The four
// trays first looked at come first, always. SWEEP=<n> trays besides (default below),
// SWEEP_SEED=<s>; SWEEP_PART=<i>/<n> takes the i-th of n runs of the sample (the named trays in
// the first; CTest runs the sweep in parts, to keep each entry short); SWEEP_REPORT_ONLY=1
// measures: it prints the counts and passes. The drawings
// go to a folder in the one the sweep starts in (its work folder under CTest), with
// summary.txt, the counts printed, written there too; KEEP=1 keeps them with a picture of
// each and trays.txt, which names the tray of each file; RECORD=<file> writes the holes of the
// sample as the reference file holds them.
#include <QtTest>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>

#include "cad/cad.h"
#include "cad/ink_findings.h"
#include "core/textnum.h"
#include "support/python.h"
#include "support/sweep_tally.h"
#include "tab2_tray_layout/tab2_check.h"
#include "tab2_tray_layout/tab2_drawing.h"
#include "tab2_tray_layout/tab2_holes.h"
#include "tab2_tray_layout/tab2_worker.h"

using namespace vm::tab2;

namespace {

constexpr int kDefaultSample = 120;
constexpr quint64 kDefaultSeed = 5;
// Holes of one tray are kept to about this many, by a wider pitch: the reader's time goes
// with the holes.
constexpr double kHoleBudget = 12000;
const char *const kFindings[] = {"audit",         "small_texts",      "crossed",
                                 "over_holes",    "overlaps",         "outside",
                                 "far_from_span", "wrong_values",     "far_past_span",
                                 "unlinked",      "leader_crossings", "leader_turns"};
using vm_test::Tally;
const int kExamples = Tally::kExamples;  // of each kind of finding, printed with its file
const QString kReference = QStringLiteral(VELMORA_SOURCE_DIR "/tests/tab2_tray_layout/"
                                                             "tab2_sweep_holes.txt");

// splitmix64: the same trays on every machine and library.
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

QString whole(long long v) { return vm::int_text(v); }
// A length as a user types it: whole millimetres without a point, else one decimal.
QString typed(double v) { return v == std::floor(v) ? whole((long long)v) : vm::fixed_text(v, 1); }

// One tray as the form holds it.
struct Tray {
    int index = 0;
    QString sheet, pieces, layout, cat;
    int D = 0;
    double Wd = 0, Wc = 0, Ws = 0, Ws2 = 0, d0 = 0, t = 0, t1 = 0, h1 = 0;

    bool isosceles() const { return layout == kLayoutIsosceles; }
    QString text(quint64 seed) const
    {
        const QString name =
            index < 0
                ? QStringLiteral("[named]")
                : QStringLiteral("[SWEEP_SEED=%1 #%2]").arg(whole(qint64(seed)), whole(index));
        QString s =
            QStringLiteral("%1 %2 D=%3 %4 %5 %6 Wd=%7 Wc=%8 Ws=%9 Ws'=%10 d0=%11")
                .arg(name, sheet, whole(D), pieces, layout, cat, typed(Wd), typed(Wc), typed(Ws))
                .arg(typed(Ws2), typed(d0));
        return s + (isosceles() ? QStringLiteral(" t'=%1 h'=%2").arg(typed(t1), typed(h1))
                                : QStringLiteral(" t=%1").arg(typed(t)));
    }
    // The check's view: the texts of the form.
    Tab2Inputs inputs() const
    {
        const double R = D / 2.0;
        Tab2Inputs in;
        in.D = whole(D);
        in.d0 = typed(d0);
        in.t = isosceles() ? QString() : typed(t);
        in.t1 = isosceles() ? typed(t1) : QString();
        in.h1 = isosceles() ? typed(h1) : QString();
        in.Wc = typed(Wc);
        in.Ws = typed(Ws);
        in.Ws2 = typed(Ws2);
        in.Wd = typed(Wd);
        in.lw = vm::fixed_text(2 * std::sqrt(R * R - (R - Wd) * (R - Wd)), 3);
        in.layout = layout;
        in.cat = cat;
        in.pieces = pieces;
        return in;
    }
    // The drawing's view: the parameter set the job is given, as the form's reader builds it.
    TrayDrawParams params(const QString &path) const
    {
        TrayDrawParams p;
        p.taban = {double(D), Wc, Wd, Ws, Ws2, piece_count(pieces)};
        p.holes.arrangement = layout;
        for (const QString &name : {kLayoutStaggered, kLayoutInLine}) {
            HoleRecord r;
            r.hole_space = isosceles() ? 0 : t;
            r.hole_diameter = d0;
            r.hole_cat = cat;
            p.holes.records.insert(name, r);
        }
        HoleRecord iso;
        iso.hole_diameter = d0;
        iso.row_space = isosceles() ? t1 : 0;
        iso.col_space = isosceles() ? h1 : 0;
        iso.hole_cat = cat;
        p.holes.records.insert(kLayoutIsosceles, iso);
        p.sheetsize = sheet;
        p.savepath = path;
        return p;
    }
};

const QString kSheets[] = {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"),
                           QStringLiteral("A4")};
const QString kLayouts[] = {kLayoutInLine, kLayoutStaggered, kLayoutIsosceles};

// The four trays first looked at: D 1000–4000, one piece and divided, A4 to A1.
std::vector<Tray> named_trays()
{
    const auto tray = [](QString sheet, int D, QString pieces, QString layout, QString cat,
                         double Wd, double Wc, double Ws, double d0, double t, double t1,
                         double h1) {
        Tray c;
        c.index = -1;
        c.sheet = sheet;
        c.D = D;
        c.pieces = pieces;
        c.layout = layout;
        c.cat = cat;
        c.Wd = Wd;
        c.Wc = Wc;
        c.Ws = c.Ws2 = Ws;
        c.d0 = d0;
        c.t = t;
        c.t1 = t1;
        c.h1 = h1;
        return c;
    };
    return {tray("A4", 1000, kOnePiece, kLayoutInLine, "A", 120, 50, 70, 5, 15, 0, 0),
            tray("A3", 2400, "3", kLayoutStaggered, "B", 300, 60, 80, 6, 18, 0, 0),
            tray("A2", 3000, "4", kLayoutIsosceles, "A", 400, 70, 100, 8, 0, 25, 20),
            tray("A1", 4000, "5", kLayoutInLine, "A", 560, 75, 100, 8, 25, 0, 0)};
}

// Tray k of a seed: its own stream, so a larger sample keeps the smaller one's trays. Every
// sheet, arrangement and kind (one piece or divided) comes round every 24 trays. One in five
// has zone widths from the far ends of what the form's check lets through.
Tray sample(quint64 seed, int k)
{
    Prng r{seed * 0x100000001B3ull ^ quint64(k) * 0xD1B54A32D192ED03ull};
    Tray c;
    c.index = k;
    c.sheet = kSheets[k % 4];
    c.layout = kLayouts[(k / 4) % 3];
    c.D = 100 * r.in(6, 45);
    if ((k / 12) % 2 == 0) {
        c.pieces = kOnePiece;
    } else if (r.chance(50)) {  // as the automatic division gives it, divided at least
        c.pieces = c.D <= 1200   ? QStringLiteral("3")
                   : c.D <= 1600 ? QStringLiteral("4")
                                 : QStringLiteral("5");
    } else {
        c.pieces = whole(r.in(3, 5));
    }
    c.cat = r.chance(50) ? QStringLiteral("A") : QStringLiteral("B");
    const double R = c.D / 2.0;
    const bool far = r.chance(20);
    // Weir length 0.55–0.85 of the diameter (0.3–0.97 at the far ends): the downcomer width
    // it gives, in whole millimetres.
    const double lw = R * (far ? r.in(30, 97) : r.in(55, 85)) / 50.0;
    c.Wd = std::round(R - std::sqrt(R * R - lw * lw / 4));
    const bool large = c.D >= 1500;
    c.Wc = far ? r.in(2, large ? 200 : 80) : 5 * r.in(5, large ? 20 : 12);
    const auto calming = [&] {
        return far ? r.in(2, large ? 300 : 120) : 5 * r.in(8, large ? 30 : 20);
    };
    c.Ws = calming();
    c.Ws2 = r.chance(far ? 40 : 70) ? c.Ws : calming();
    static const double diameters[] = {3, 4, 5, 6, 8, 10, 12};
    c.d0 = diameters[r.in(0, 6)];
    const double perforated = 0.75 * 3.14159 * (R - c.Wc) * (R - c.Wc);
    if (c.isosceles()) {
        c.t1 = std::round(2 * c.d0 * r.in(25, 40) / 10.0) / 2;
        c.h1 = std::round(2 * c.t1 * r.in(60, 100) / 100.0) / 2;
        const double k2 = std::sqrt(perforated / (c.t1 * c.h1) / kHoleBudget);
        if (k2 > 1) {
            c.t1 = std::ceil(2 * c.t1 * k2) / 2;
            c.h1 = std::ceil(2 * c.h1 * k2) / 2;
        }
    } else {
        c.t = std::round(2 * c.d0 * r.in(25, 40) / 10.0) / 2;
        const double k2 = std::sqrt(perforated / (c.t * c.t * 0.866) / kHoleBudget);
        if (k2 > 1)
            c.t = std::ceil(2 * c.t * k2) / 2;
    }
    return c;
}

// What the hole layout gives for a tray on its own: the count and the digest of the holes
// as a reader sees them ("x y r" per hole as Python writes the numbers).
struct Holes {
    long long count = -1;
    QByteArray digest;
};

Holes digest_of(const vm::cad::Block &ms)
{
    Holes h{0, {}};
    QCryptographicHash sha(QCryptographicHash::Sha256);
    for (const vm::cad::Entity *e : ms) {
        if (e->kind() != vm::cad::Kind::Circle)
            continue;
        const auto *c = static_cast<const vm::cad::Circle *>(e);
        sha.addData((vm::float_text(c->center.x) + ' ' + vm::float_text(c->center.y) + ' ' +
                     vm::float_text(c->radius) + '\n')
                        .toUtf8());
        ++h.count;
    }
    h.digest = sha.result().toHex();
    return h;
}

Holes laid_out(const Tray &c)
{
    const TrayDrawParams p = c.params(QString());
    const HoleValues v = read_hole_values(p.holes);
    const TrayGeometry &g = p.taban;
    const OutlinePair pair = outline_pair(g.D, g.Wc, g.Wd, g.Ws1);
    auto doc = vm::cad::Application::attach_or_start()->Documents().Add();
    HoleDrawer drawer(doc->ModelSpace(), tb_choose_scfactor(c.sheet, 1.25 * g.D));
    lay_out_holes(drawer, g.D, g.Wc, g.Wd, g.Ws1, g.Ws2, g.taban_kuaishu, v, pair.yy, pair.jiange);
    const Holes h = digest_of(doc->ModelSpace());
    doc->Close(false);
    return h;
}

// The drawing job itself, run on the calling thread.
class SweepJob : public TrayDrawingJob {
public:
    using TrayDrawingJob::draw_taban;
    using TrayDrawingJob::TrayDrawingJob;
    QString why() const { return failure; }
};

struct Outcome {
    Tray tray;
    QString path, failure;
    bool drawn = false;
    int answered = -1;  // the job's hole count
    Holes expected;
    std::optional<std::vector<vm_test::Pixel>> pixels;  // the drawing read by its pixels
    QString pixel_error;
};

void settle(Outcome &o, bool picture)
{
    try {
        SweepJob job(o.tray.params(o.path));
        const auto [saved, holes] = job.draw_taban();
        o.drawn = saved;
        o.answered = holes;
        o.failure = job.why();
        o.expected = laid_out(o.tray);
        if (saved) {
            try {
                o.pixels = vm_test::read_pixels(o.path);
            } catch (const std::exception &e) {
                o.pixel_error = QString::fromUtf8(e.what());
            }
        }
        if (saved && picture) {
            auto doc = vm::cad::Application::attach_or_start()->Documents().Open(o.path);
            vm::cad::save_png(*doc, QString(o.path).replace(".dxf", ".png"), QSize(2970, 2100));
            doc->Close(false);
        }
    } catch (const std::exception &e) {
        o.failure = QString::fromUtf8(e.what());
    } catch (...) {
        o.failure = QStringLiteral("unknown exception");
    }
    try {
        vm::cad::Application::attach()->Quit();
    } catch (...) {}
}

QString compact(const QJsonValue &v)
{
    return QString::fromUtf8(v.isObject()
                                 ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
}

}  // namespace

class TestTab2Sweep : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void reader_sees_planted_faults();
    void pixels_see_planted_faults();
    void drawings_read_and_keep_their_holes();
    void drawings_read_clean_by_pixels();
    void cleanupTestCase();

private:
    void note(const QString &line);

    // The drawings, in the folder the sweep starts in (its work folder under CTest): a
    // shared /tmp is cleaned by others.
    QString work = QDir::currentPath();
    QTemporaryDir dir{work + "/tab2_sweep_XXXXXX"};
    quint64 seed = kDefaultSeed;
    int sample_size = kDefaultSample;
    bool report_only = false;
    int part = 1, parts = 1;  // SWEEP_PART
    std::vector<Outcome> outcomes;
    QStringList summary;  // what the sweep counted, written beside the drawings and the sweep
};

void TestTab2Sweep::note(const QString &line)
{
    qInfo("%s", qPrintable(line));
    summary << line;
}

void TestTab2Sweep::initTestCase()
{
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP"));
    report_only = !qEnvironmentVariableIsEmpty("SWEEP_REPORT_ONLY");
    if (!dir.autoRemove())
        qInfo("drawings kept in %s", qPrintable(dir.path()));
    QVERIFY(QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR)));
    if (const QString s = qEnvironmentVariable("SWEEP"); !s.isEmpty()) {
        QVERIFY2(vm::is_int(s) && vm::to_int(s) > 0, "SWEEP=<number of trays>");
        sample_size = int(vm::to_int(s));
    }
    if (const QString s = qEnvironmentVariable("SWEEP_SEED"); !s.isEmpty()) {
        QVERIFY2(vm::is_int(s) && vm::to_int(s) >= 0, "SWEEP_SEED=<whole number>");
        seed = quint64(vm::to_int(s));
    }
    if (const QString s = qEnvironmentVariable("SWEEP_PART"); !s.isEmpty()) {
        const QStringList i_n = s.split(u'/');
        QVERIFY2(i_n.size() == 2 && vm::is_int(i_n[0]) && vm::is_int(i_n[1]), "SWEEP_PART=<i>/<n>");
        part = int(vm::to_int(i_n[0]));
        parts = int(vm::to_int(i_n[1]));
        QVERIFY2(parts >= 1 && part >= 1 && part <= parts, "SWEEP_PART=<i>/<n>, 1 <= i <= n");
    }
    std::vector<Tray> trays = part == 1 ? named_trays() : std::vector<Tray>();
    const int from = sample_size * (part - 1) / parts, to = sample_size * part / parts;
    for (int k = from; k < to; ++k)
        trays.push_back(sample(seed, k));
    int rejected = 0, named = 0;
    for (const Tray &c : trays) {
        Outcome o;
        o.tray = c;
        if (!check_tab2(c.inputs()).empty()) {
            QVERIFY2(c.index >= 0, qPrintable(c.text(seed) + " is refused by the form's check"));
            ++rejected;
            continue;
        }
        o.path = dir.filePath(c.index < 0 ? "named-" + whole(named++) + ".dxf"
                                          : whole(c.index) + ".dxf");
        outcomes.push_back(std::move(o));
    }

    // Each tray draws in a session of its own thread, as the drawing job does.
    const bool pictures = !dir.autoRemove();
    std::atomic<size_t> next{0};
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i = next++; i < outcomes.size(); i = next++)
                settle(outcomes[i], pictures);
        });
    for (std::thread &t : pool)
        t.join();

    QStringList listing;
    int drawn = 0;
    for (const Outcome &o : outcomes) {
        drawn += o.drawn;
        listing << o.tray.text(seed) + " -> " +
                       (o.drawn ? QFileInfo(o.path).fileName() : "not drawn: " + o.failure);
    }
    if (pictures) {
        QFile f(dir.filePath(QStringLiteral("trays.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Text));
        f.write((listing.join('\n') + '\n').toUtf8());
    }
    note(QStringLiteral("seed %1%6: %2 named trays and %3 generated, %4 refused by the form's "
                        "check, %5 drawn")
             .arg(whole(qint64(seed)), whole(named), whole(to - from), whole(rejected),
                  whole(drawn),
                  parts > 1 ? QStringLiteral(", part %1 of %2 (trays %3 to %4)")
                                  .arg(whole(part), whole(parts), whole(from), whole(to - 1))
                            : QString()));
}

// The reader finds each kind of fault planted into a drawn sheet of each size (the one with
// the fewest holes, to be quick, but holes enough to plant among), so that clean drawings
// cannot pass because it went blind.
void TestTab2Sweep::reader_sees_planted_faults()
{
    if (part != 1)
        QSKIP("planted in the first part");
    QStringList paths;
    for (const QString &sheet : kSheets) {
        const Outcome *least = nullptr;
        for (const Outcome &o : outcomes)
            if (o.drawn && o.tray.sheet == sheet && o.answered >= 100 &&
                (!least || o.answered < least->answered))
                least = &o;
        if (least)
            paths << least->path;
    }
    QCOMPARE(paths.size(), 4);
    const vm_test::PythonRun run =
        vm_test::run_python(QStringLiteral("tests/tab2_tray_layout/tab2_sheet_check.py"),
                            QStringList{"--self-test"} + paths, -1);
    QVERIFY2(run.ok, qPrintable(run.error));
    const QJsonObject all = QJsonDocument::fromJson(run.out).object();
    for (const QString &path : paths)
        QVERIFY2(all.value(path).isArray() && all.value(path).toArray().isEmpty(),
                 qPrintable(path + " missed: " + compact(all.value(path))));
}

// The pixel reading finds each fault planted into a drawn sheet (a leader through a
// dimension's value, a line through a number, a text on an outline, two texts touching) and
// not a line 0.3 mm off a text, so that a clean count cannot come of a blind reading.
void TestTab2Sweep::pixels_see_planted_faults()
{
    if (part != 1)
        QSKIP("planted in the first part");
    const Outcome *least = nullptr;
    for (const Outcome &o : outcomes)
        if (o.drawn && (!least || o.answered < least->answered))
            least = &o;
    QVERIFY2(least, "no tray was drawn");
    const QStringList missed = vm_test::ink_plants_missed(least->path);
    QVERIFY2(missed.isEmpty(), qPrintable(least->path + ": " + missed.join("; ")));
}

void TestTab2Sweep::drawings_read_and_keep_their_holes()
{
    QStringList paths;
    for (const Outcome &o : outcomes)
        if (o.drawn)
            paths << o.path;
    const vm_test::PythonRun run = vm_test::run_python(
        QStringLiteral("tests/tab2_tray_layout/tab2_sheet_check.py"), paths, -1);
    QVERIFY2(run.ok, qPrintable(run.error));
    const QJsonObject all = QJsonDocument::fromJson(run.out).object();

    // The holes of the named trays and the default sample as they were drawn before the
    // texts were arranged.
    std::map<QString, std::pair<long long, QByteArray>> reference;
    {
        QFile f(kReference);
        QVERIFY2(f.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(kReference));
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> cells = line.split('\t');
            if (cells.size() == 3)
                reference[QString::fromUtf8(cells[0])] = {cells[1].toLongLong(), cells[2]};
        }
    }
    QStringList recorded;

    Tally tally;
    std::map<int, int> factors;
    int failing = 0, compared = 0, leaders = 0;
    double least_text = 1e9;
    for (const Outcome &o : outcomes) {
        const QString what = o.tray.text(seed) + " (" + QFileInfo(o.path).fileName() + ")";
        const QString file = QFileInfo(o.path).fileName();
        if (!o.drawn) {
            qWarning("%s: not drawn: %s", qPrintable(what), qPrintable(o.failure));
            tally.add(QStringLiteral("not drawn"), 1, file, {o.failure});
            ++failing;
            continue;
        }
        const QJsonObject r = all.value(o.path).toObject();
        QStringList found;
        for (const char *f : kFindings) {
            const QJsonArray a = r.value(QLatin1String(f)).toArray();
            if (a.isEmpty())
                continue;
            QStringList first;
            for (int i = 0; i < std::min<qsizetype>(kExamples, a.size()); ++i)
                first << compact(a[i]);
            tally.add(QString::fromLatin1(f), int(a.size()), file, first);
            found << QStringLiteral("%1 %2: %3")
                         .arg(QLatin1String(f), whole(a.size()), first.mid(0, 3).join(", "));
        }
        const long long read = r.value("holes").toInteger(-1);
        const QByteArray digest = r.value("hole_digest").toString().toLatin1();
        if (read != o.answered || read != o.expected.count)
            found << QStringLiteral("%1 holes read back, %2 answered by the job, %3 laid out")
                         .arg(whole(read), whole(o.answered), whole(o.expected.count));
        else if (digest != o.expected.digest)
            found << QStringLiteral("the holes read back are not where the layout puts them");
        const QString key = o.tray.text(seed);
        if (const auto it = reference.find(key); it != reference.end()) {
            ++compared;
            if (it->second.first != read || it->second.second != digest)
                found << QStringLiteral("the holes differ from the reference (%1 there, %2 here)")
                             .arg(whole(it->second.first), whole(read));
        }
        recorded << key + '\t' + whole(read) + '\t' + QString::fromLatin1(digest);
        const int factor = r.value("factor").toInt();
        ++factors[factor];
        if (factor != tb_choose_scfactor(o.tray.sheet, 1.25 * o.tray.D))
            found << "factor " + whole(factor) + " is not the one the sheet gives this tray";
        if (r.value("dimensions").toInt() != 6)
            found << whole(r.value("dimensions").toInt()) + " dimensions read, not 6";
        leaders += r.value("leaders").toInt();
        if (r.value("least_text").isDouble())
            least_text = std::min(least_text, r.value("least_text").toDouble());
        if (found.isEmpty())
            continue;
        ++failing;
        qWarning("%s at 1:%d:\n    %s", qPrintable(what), factor, qPrintable(found.join("\n    ")));
    }
    if (const QString record = qEnvironmentVariable("RECORD"); !record.isEmpty()) {
        QFile f(record);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Text));
        f.write((recorded.join('\n') + '\n').toUtf8());
        qInfo("holes of %d trays written to %s", int(recorded.size()), qPrintable(record));
    }
    QString scale;
    for (const auto &[f, n] : factors)
        scale += QStringLiteral(" 1:%1 ×%2").arg(whole(f), whole(n));
    note(QStringLiteral("the reader: %1 drawings read back, %2 with findings; findings by kind: "
                        "%3; factors%4; %5 texts with a leader; least text %6 mm; %7 compared "
                        "with the reference")
             .arg(whole(paths.size()), whole(failing), tally.brief(), scale, whole(leaders),
                  vm::float_text(least_text), whole(compared)));
    for (const QString &l : tally.lines())
        note("  " + l);
    if (seed == kDefaultSeed && sample_size == kDefaultSample)
        QCOMPARE(compared, int(paths.size()));
    SWEEP_VERIFY(failing == 0, whole(failing) + " drawings have findings (listed above)");
}

// Read by its pixels, no drawing has a text that a line not its own touches, nor two texts
// nearer than 0.2 mm, anywhere on the sheet.
void TestTab2Sweep::drawings_read_clean_by_pixels()
{
    Tally tally;
    QStringList failing, errors;
    int read = 0;
    for (const Outcome &o : outcomes) {
        if (!o.drawn)
            continue;
        const QString what = o.tray.text(seed) + " (" + QFileInfo(o.path).fileName() + ")";
        if (!o.pixels) {
            errors << what + ": " + o.pixel_error;
            continue;
        }
        ++read;
        std::map<int, QStringList> first;
        std::map<int, int> n;
        for (const vm_test::Pixel &p : *o.pixels) {
            ++n[p.kind];
            if (first[p.kind].size() < kExamples)
                first[p.kind] << p.line;
        }
        QStringList found;
        for (const auto &[k, count] : n) {
            const QString kind = QString::fromLatin1(vm_test::kPixelKinds[k]);
            tally.add(kind, count, QFileInfo(o.path).fileName(), first[k]);
            found << kind + ' ' + whole(count);
        }
        if (!found.isEmpty())
            failing << what + ": " + found.join(", ");
    }
    note(QStringLiteral("the pixels: %1 drawings read, %2 with findings; findings by kind: %3")
             .arg(whole(read), whole(failing.size()), tally.brief()));
    for (const QString &l : tally.lines())
        note("  " + l);
    for (const QString &f : failing)
        qWarning("%s", qPrintable(f));
    for (const QString &e : errors)
        qWarning("not read by pixels: %s", qPrintable(e));
    QVERIFY2(errors.isEmpty(), qPrintable(whole(errors.size()) + " drawings could not be read"));
    SWEEP_VERIFY(failing.isEmpty(),
                 whole(failing.size()) + " drawings have findings of the pixels (listed above)");
}

void TestTab2Sweep::cleanupTestCase()
{
    QStringList paths{
        work + (parts > 1 ? "/summary-" + whole(part) + ".txt" : QStringLiteral("/summary.txt"))};
    if (!dir.autoRemove())
        paths << dir.filePath(QStringLiteral("summary.txt"));
    for (const QString &path : paths) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Text))
            f.write((summary.join('\n') + '\n').toUtf8());
    }
}

QTEST_MAIN(TestTab2Sweep)
#include "test_tab2_sweep.moc"
