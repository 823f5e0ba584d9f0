// Benchmark of the chain rule of dimension texts on a long dimension line. The drawings are
// made at run time and saved with SaveAs: a chain of N aligned dimensions (tray spacings of
// 450 drawn at 1:80 with 3.5 high texts, which do not fit between their extension lines,
// so the rule places every one), once with normal text heights and once with one text in
// the middle 10^6 high (a height override). The chain runs on two lines: vertical, as
// tab 1 draws a tray stack, and oblique, falling to the right at 45 degrees. The rule
// takes the texts of a line from the end they read towards, which is the top of a vertical
// line but the lower end of the oblique one, so the two meet the wide text from opposite
// sides. Each file is opened, measured (its extents), saved again and drawn (a 2000×2000
// PNG), each round in a fresh process of this program. Printed per file: the time SaveAs
// took to write it and its size, the median of each step and of their total, the peak
// memory of a round; then, per line, the ratio of the totals.
// Usage: bench_dim_chain [-n dimensions] [-r rounds] [-l vertical|oblique]
//        (default 40000, 3, both lines)
//        bench_dim_chain --make vertical|oblique normal|wide <n> <file>   (keeps one file)
//        bench_dim_chain --child <file>                   (one round, for profiling)
//        bench_dim_chain --cases [-r rounds] [case...]    (the hostile chains, below)
//        bench_dim_chain --case <case> <file>             (keeps one of them)
//        bench_dim_chain --seed <case> <file> <n>         (its first n dimensions only)
// The hostile chains are drawings made to push the chain rule: texts far smaller than their
// spans (down to 1e-200), baselines from one datum, spans of 1e-9, chains sharing their
// measured points, long overrides, long lines stacked close, spans of 1e9 and 1e-9 in turn,
// a lattice of 99 856 dimensions, one very tall text among 40 000.
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cad/cad.h"
#include "core/textnum.h"

extern char **environ;

using namespace vm::cad;
using vm::fixed_text;
using vm::float_text;
using vm::int_text;

namespace {

constexpr double kFactor = 80;       // 1:80, as tab 1 draws tall columns
constexpr double kSpacing = 450;     // full size
constexpr double kWideHeight = 1e6;  // the one wide text
constexpr int kPicture = 2000;       // pixels a side

void out(const QString &s)
{
    std::fputs(s.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString ms_text(double ms) { return fixed_text(ms, 1) + QStringLiteral(" ms"); }

// ---- the drawings

// The chain as tab 1 draws a tray stack: sheet units, full-size values by the style's
// linear factor, one aligned dimension per spacing, its extension lines from the column's
// wall out to the dimension line.
void make_chain(const QString &path, bool oblique, int n, bool wide, double *write_ms)
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    DimStyle &s = doc->DimStyles().Add(QStringLiteral("chain-1-80"));
    s.text_height = 3.5;
    s.arrow_size = 3;
    s.linear_factor = kFactor;
    s.scale = 1;
    s.ext_offset = 1;
    s.ext_extend = 2;
    s.text_gap = 1;
    s.decimals = 0;
    s.text_above = true;
    doc->ActiveDimStyle(s);
    Block &ms = doc->ModelSpace();
    ms.reserve(size_t(n));
    const double r = std::sqrt(0.5);
    const Point along = oblique ? Point(r, -r) : Point(0, -1), across = perp(along);
    const Point wall = across * (300 / kFactor);
    const double step = kSpacing / kFactor, beside = 1000 / kFactor;
    for (int i = 0; i < n; ++i) {
        const double t = i * step;
        DimAligned *d = ms.AddDimAligned(wall + along * t, wall + along * (t + step),
                                         wall + across * beside + along * (t + step / 2));
        if (wide && i == n / 2)
            d->TextHeight(kWideHeight);
    }
    QElapsedTimer clock;
    clock.start();
    doc->SaveAs(path);
    *write_ms = clock.nsecsElapsed() / 1e6;
    app->Quit();
}

// ---- the hostile chains: drawings whose sizes, shapes or numbers push the chain rule

// A drawing of dimensions in model space with the default style (texts 2.5 high unless a
// case says), each dimension from a to b with its line through c.
struct Dim {
    Dim(const Point &a, const Point &b, const Point &c, double height = -1,
        const QString &text = {})
        : a(a), b(b), c(c), height(height), text(text)
    {}
    Point a, b, c;
    double height;  // its own text height; < 0: the style's
    QString text;   // an override
};

// The dimensions of a case, by name; empty for a name no case has.
std::vector<Dim> case_dims(const QString &name)
{
    std::vector<Dim> v;
    const auto spaced = [&](int n, double h) {  // spans of 8, 10 apart, on one line
        for (int i = 0; i < n; ++i)
            v.emplace_back(
                Dim{Point(10.0 * i, 0), Point(10.0 * i + 8, 0), Point(10.0 * i + 4, 5), h});
    };
    // Texts that do not fit, all sizes scaled alike (a drawing in metres, or far smaller).
    const auto moving = [&](int n, double k) {
        for (int i = 0; i < n; ++i)
            v.emplace_back(Dim{Point(1.25 * k * i, 0), Point(1.25 * k * i + k, 0),
                               Point(1.25 * k * i + k / 2, 2 * k), k});
    };
    // Tiny texts on spans of 4: the arrows (2.5) do not fit between the extension lines.
    const auto narrow = [&](int n, double h) {
        for (int i = 0; i < n; ++i)
            v.emplace_back(
                Dim{Point(10.0 * i, 0), Point(10.0 * i + 4, 0), Point(10.0 * i + 2, 5), h});
    };
    // Tiny texts on spans of 8 with, every tenth, a span of 1 whose text (2.5) must move: the
    // rule lays out the chain, its grids holding both.
    const auto mixed = [&](int n, double h) {
        for (int i = 0; i < n; ++i)
            if (i % 10 == 9)
                v.emplace_back(
                    Dim{Point(10.0 * i, 0), Point(10.0 * i + 1, 0), Point(10.0 * i + 0.5, 5)});
            else
                v.emplace_back(
                    Dim{Point(10.0 * i, 0), Point(10.0 * i + 8, 0), Point(10.0 * i + 4, 5), h});
    };
    if (name == QLatin1String("mixed-h1e-3"))
        mixed(2000, 1e-3);
    else if (name == QLatin1String("mixed10k-h1e-3"))
        mixed(10000, 1e-3);
    else if (name == QLatin1String("mixed-h1e-200"))
        mixed(1001, 1e-200);
    else if (name == QLatin1String("narrow-h1e-3"))
        narrow(2000, 1e-3);
    else if (name == QLatin1String("narrow10k-h1e-3"))
        narrow(10000, 1e-3);
    else if (name == QLatin1String("narrow-h1e-200"))
        narrow(1001, 1e-200);
    else if (name == QLatin1String("moving-h2.5e-3"))
        moving(2000, 2.5e-3);
    else if (name == QLatin1String("moving-h1e-200"))
        moving(1001, 1e-200);
    else if (name == QLatin1String("spaced-h1e-3"))
        spaced(2000, 1e-3);
    else if (name == QLatin1String("spaced-h0.1"))
        spaced(2000, 0.1);
    else if (name == QLatin1String("spaced-h2.5"))
        spaced(2000, 2.5);
    else if (name == QLatin1String("spaced10k-h1e-3"))
        spaced(10000, 1e-3);
    else if (name == QLatin1String("spaced-h1e-200"))
        spaced(1001, 1e-200);
    else if (name == QLatin1String("baseline-12000") || name == QLatin1String("baseline-20000")) {
        // From one datum, each dimension line 3 further out; the first spans too short for
        // their texts.
        const int n = name.endsWith(QLatin1String("12000")) ? 12000 : 20000;
        for (int i = 0; i < n; ++i)
            v.emplace_back(Dim{Point(0, 0), Point(i + 1.0, 0), Point((i + 1) / 2.0, 5 + 3.0 * i)});
    } else if (name == QLatin1String("one-point-30000")) {
        // From one point, every dimension line the same: spans of 0.01 to 300.
        for (int i = 0; i < 30000; ++i)
            v.emplace_back(Dim{Point(0, 0), Point(0.01 * (i + 1), 0), Point(0.005 * (i + 1), 5)});
    } else if (name == QLatin1String("span1e-9-8000")) {
        for (int i = 0; i < 8000; ++i)
            v.emplace_back(Dim{Point(1e-9 * i, 0), Point(1e-9 * (i + 1), 0), Point(1e-9 * i, 5)});
    } else if (name == QLatin1String("parallel-chains-2000")) {
        // Chains of 8 spans of 3 on the same measured points, each line 4 further out.
        for (int j = 0; j < 2000; ++j)
            for (int i = 0; i < 8; ++i)
                v.emplace_back(Dim{Point(3.0 * i, 0), Point(3.0 * i + 3, 0),
                                   Point(3.0 * i + 1.5, 10 + 4.0 * j)});
    } else if (name == QLatin1String("overrides-15000")) {
        const QString text = QString(60, QLatin1Char('W'));
        for (int i = 0; i < 15000; ++i)
            v.emplace_back(Dim{Point(i, 0), Point(i + 1.0, 0), Point(i + 0.5, 5), -1, text});
    } else if (name == QLatin1String("stacked-20000")) {
        // Spans of 1000 stacked 3 apart: every text fits.
        for (int i = 0; i < 20000; ++i)
            v.emplace_back(Dim{Point(0, 3.0 * i), Point(1000, 3.0 * i), Point(500, 3.0 * i + 1.5)});
    } else if (name == QLatin1String("alternating-1e9")) {
        // Spans of 1e9 and 1e-9 in turn along one line.
        double x = 0;
        for (int i = 0; i < 20000; ++i) {
            const double s = i % 2 ? 1e-9 : 1e9;
            v.emplace_back(Dim{Point(x, 0), Point(x + s, 0), Point(x + s / 2, 5)});
            x += s;
        }
    } else if (name == QLatin1String("lattice-99856") ||
               name == QLatin1String("tight-lattice-99856")) {
        // 316 × 316 spans on shared points, across and up in turn; spans of 2 leave no text
        // room between its extension lines.
        const double w = name.startsWith(QLatin1String("tight")) ? 2 : 5;
        for (int i = 0; i < 316; ++i)
            for (int j = 0; j < 316; ++j) {
                const Point p(w * i, w * j);
                if ((i + j) % 2)
                    v.emplace_back(Dim{p, p + Point(w, 0), p + Point(w / 2, -1)});
                else
                    v.emplace_back(Dim{p, p + Point(0, w), p + Point(-1, w / 2)});
            }
    }
    return v;
}

const char *const kCases[] = {
    "spaced-h1e-3",    "spaced-h0.1",          "spaced-h2.5",     "spaced10k-h1e-3",
    "spaced-h1e-200",  "baseline-12000",       "baseline-20000",  "one-point-30000",
    "span1e-9-8000",   "parallel-chains-2000", "overrides-15000", "stacked-20000",
    "alternating-1e9", "lattice-99856",        "tall-40000",      "moving-h2.5e-3",
    "moving-h1e-200",  "narrow-h1e-3",         "narrow10k-h1e-3", "narrow-h1e-200",
    "mixed-h1e-3",     "mixed10k-h1e-3",       "mixed-h1e-200",   "tight-lattice-99856"};

// Writes the drawing of a case (its first `most` dimensions when given: a small file of its
// kind, as a fuzzing seed); false for a name no case has.
bool make_case(const QString &name, const QString &path, double *write_ms, size_t most = 0)
{
    if (name == QLatin1String("tall-40000")) {
        make_chain(path, false, most ? int(std::min<size_t>(most, 40000)) : 40000, true, write_ms);
        return true;
    }
    std::vector<Dim> dims = case_dims(name);
    if (most && dims.size() > most)
        dims.erase(dims.begin() + long(most), dims.end());
    if (dims.empty())
        return false;
    // Written as a hand-made file holds them: the dimension records alone, no geometry
    // blocks, so that a file's size is what its dimensions take.
    QElapsedTimer clock;
    clock.start();
    QByteArray d = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n"
                   "0\nSECTION\n2\nENTITIES\n";
    const auto g = [&](int code, const QString &v) {
        d += QByteArray::number(code) + '\n' + v.toUtf8() + '\n';
    };
    const auto xy = [&](int code, const Point &p) {
        g(code, vm::float_text(p.x));
        g(code + 10, vm::float_text(p.y));
    };
    for (const Dim &x : dims) {
        g(0, QStringLiteral("DIMENSION"));
        g(8, QStringLiteral("0"));
        g(70, QStringLiteral("1"));
        xy(10, x.c);
        xy(13, x.a);
        xy(14, x.b);
        if (!x.text.isEmpty())
            g(1, x.text);
        if (x.height > 0) {
            g(1001, QStringLiteral("ACAD"));
            g(1000, QStringLiteral("DSTYLE"));
            g(1002, QStringLiteral("{"));
            g(1070, QStringLiteral("140"));
            g(1040, vm::float_text(x.height));
            g(1002, QStringLiteral("}"));
        }
    }
    d += "0\nENDSEC\n0\nEOF\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(d) != d.size())
        throw CadError(QStringLiteral("cannot write ") + path);
    *write_ms = clock.nsecsElapsed() / 1e6;
    return true;
}

// ---- one round, in a process of its own

struct Round {
    double open_ms = 0, extents_ms = 0, save_ms = 0, draw_ms = 0;
    double width = 0, height = 0;  // of the extents
    double peak_mb[4] = {};        // the high-water mark of memory after each step
    double cpu_ms[4] = {};         // the processor time of each step (a loaded machine's wall
                                   // clock says little)
    long entities = 0;
    bool ok = false;
};

double cpu_now_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double peak_now_mb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

Round one_round(const QString &path)
{
    Round r;
    auto app = Application::attach_or_start();
    QElapsedTimer t;
    double cpu = cpu_now_ms();
    t.start();
    auto doc = app->Documents().Open(path);
    r.open_ms = t.nsecsElapsed() / 1e6;
    r.peak_mb[0] = peak_now_mb();
    r.cpu_ms[0] = cpu_now_ms() - cpu;
    cpu = cpu_now_ms();
    r.entities = doc->model_space().Count();
    t.restart();
    const Box box = doc->extents();
    r.extents_ms = t.nsecsElapsed() / 1e6;
    r.peak_mb[1] = peak_now_mb();
    r.cpu_ms[1] = cpu_now_ms() - cpu;
    cpu = cpu_now_ms();
    r.width = box.width();
    r.height = box.height();
    const QString again = path + QStringLiteral(".again.dxf");
    t.restart();
    doc->SaveAs(again);
    r.save_ms = t.nsecsElapsed() / 1e6;
    r.peak_mb[2] = peak_now_mb();
    r.cpu_ms[2] = cpu_now_ms() - cpu;
    cpu = cpu_now_ms();
    QFile::remove(again);
    const QString png = path + QStringLiteral(".png");
    QString why;
    t.restart();
    const bool drawn = save_png(*doc, png, QSize(kPicture, kPicture), PlotOptions(), &why);
    r.draw_ms = t.nsecsElapsed() / 1e6;
    r.peak_mb[3] = peak_now_mb();
    r.cpu_ms[3] = cpu_now_ms() - cpu;
    cpu = cpu_now_ms();
    QFile::remove(png);
    if (!drawn)
        std::fprintf(stderr, "the picture failed: %s\n", why.toUtf8().constData());
    app->Quit();
    r.ok = drawn && !box.empty();
    return r;
}

// Runs this program again with args; the child writes a T to the descriptor named last.
template <class T> bool in_fresh_process(std::vector<std::string> args, T *result, long *peak_kb)
{
    int fd[2];
    if (pipe2(fd, O_CLOEXEC) != 0)
        return false;
    fcntl(fd[1], F_SETFD, 0);  // the write end stays open in the child
    args.insert(args.begin(), "bench_dim_chain");
    args.push_back(int_text(fd[1]).toStdString());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ);
    close(fd[1]);
    if (spawned != 0) {
        close(fd[0]);
        return false;
    }
    T r{};
    size_t got = 0;
    while (got < sizeof r) {
        const ssize_t n = read(fd[0], reinterpret_cast<char *>(&r) + got, sizeof r - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    close(fd[0]);
    int status = 0;
    rusage u{};
    while (wait4(pid, &status, 0, &u) < 0 && errno == EINTR) {}
    if (got != sizeof r || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    *result = r;
    if (peak_kb)
        *peak_kb = u.ru_maxrss;
    return true;
}

bool write_all(int fd, const void *data, size_t size)
{
    return write(fd, data, size) == ssize_t(size);
}

// ---- figures

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Medians {
    double step[5] = {};  // open, extents, save, draw, total
    bool ok = false;
};

const char *const kSteps[] = {"open", "extents", "save", "draw", "total"};
constexpr int kNameWidth = 26;

QString padded(const QString &s, int width) { return s.leftJustified(width, QLatin1Char(' ')); }

QString step_line(const QString &what, const QString &step, double ms)
{
    return padded(what, kNameWidth) + padded(step, 8) +
           ms_text(ms).rightJustified(12, QLatin1Char(' '));
}

Medians run_file(const QString &what, const QString &path, int rounds, const Medians *base)
{
    Medians m;
    std::vector<double> steps[5], peak, step_peak[4], step_cpu[4];
    Round last;
    for (int i = 0; i < rounds; ++i) {
        Round r;
        long peak_kb = 0;
        if (!in_fresh_process({"--child", path.toStdString()}, &r, &peak_kb) || !r.ok) {
            out(padded(what, kNameWidth) + QStringLiteral("a round failed"));
            return m;
        }
        const double v[] = {r.open_ms, r.extents_ms, r.save_ms, r.draw_ms,
                            r.open_ms + r.extents_ms + r.save_ms + r.draw_ms};
        for (int s = 0; s < 5; ++s)
            steps[s].push_back(v[s]);
        peak.push_back(peak_kb / 1024.0);
        for (int s = 0; s < 4; ++s) {
            step_peak[s].push_back(r.peak_mb[s]);
            step_cpu[s].push_back(r.cpu_ms[s]);
        }
        last = r;
    }
    for (int s = 0; s < 5; ++s) {
        m.step[s] = median(steps[s]);
        QString line = step_line(what, QLatin1String(kSteps[s]), m.step[s]);
        if (s < 4)
            line += QStringLiteral(" | cpu ") + ms_text(median(step_cpu[s])).rightJustified(11) +
                    QStringLiteral(" | ") + fixed_text(median(step_peak[s]), 1).rightJustified(7) +
                    QStringLiteral(" MB high");
        if (base && base->step[s] > 0)
            line += QStringLiteral(" | ") + fixed_text(m.step[s] / base->step[s], 1) +
                    QStringLiteral("x normal");
        if (s == 0)
            line += QStringLiteral(" | ") + int_text(last.entities) + QStringLiteral(" entities");
        if (s == 1)
            line += QStringLiteral(" | ") + fixed_text(last.width, 0) + QStringLiteral(" × ") +
                    fixed_text(last.height, 0);
        if (s == 3)
            line += QStringLiteral(" | ") + int_text(kPicture) + QStringLiteral("×") +
                    int_text(kPicture) + QStringLiteral(" PNG");
        if (s == 4)
            line +=
                QStringLiteral(" | peak ") + fixed_text(median(peak), 1) + QStringLiteral(" MB");
        out(line);
    }
    m.ok = true;
    return m;
}

int child_main(int argc, char **argv)
{
    QGuiApplication qapp(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    Round r;
    try {
        r = one_round(path);
    } catch (const CadError &e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        return 1;
    }
    if (argc == 4)
        return write_all(int(vm::to_int(QString::fromLatin1(argv[3]))), &r, sizeof r) ? 0 : 1;
    out(QStringLiteral("cpu: open ") + ms_text(r.cpu_ms[0]) + QStringLiteral(", extents ") +
        ms_text(r.cpu_ms[1]) + QStringLiteral(", save ") + ms_text(r.cpu_ms[2]) +
        QStringLiteral(", draw ") + ms_text(r.cpu_ms[3]));
    out(QStringLiteral("open ") + ms_text(r.open_ms) + QStringLiteral(", extents ") +
        ms_text(r.extents_ms) + QStringLiteral(", save ") + ms_text(r.save_ms) +
        QStringLiteral(", draw ") + ms_text(r.draw_ms) + QStringLiteral(", ") +
        int_text(r.entities) + QStringLiteral(" entities, peak ") + fixed_text(r.peak_mb[3], 1) +
        QStringLiteral(" MB"));
    return r.ok ? 0 : 1;
}

bool is_oblique(const char *line, bool *oblique)
{
    *oblique = std::strcmp(line, "oblique") == 0;
    return *oblique || std::strcmp(line, "vertical") == 0;
}

int make_main(int argc, char **argv)
{
    QGuiApplication qapp(argc, argv);
    bool oblique = false;
    const bool wide = std::strcmp(argv[3], "wide") == 0;
    const QString n_text = QString::fromLatin1(argv[4]);
    if (!is_oblique(argv[2], &oblique) || (!wide && std::strcmp(argv[3], "normal") != 0) ||
        !vm::is_int(n_text) || vm::to_int(n_text) < 1 || vm::to_int(n_text) > 10'000'000)
        return 2;
    double write_ms = 0;
    try {
        make_chain(QString::fromLocal8Bit(argv[5]), oblique, int(vm::to_int(n_text)), wide,
                   &write_ms);
    } catch (const CadError &e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        return 1;
    }
    if (argc == 7)
        return write_all(int(vm::to_int(QString::fromLatin1(argv[6]))), &write_ms, sizeof write_ms)
                   ? 0
                   : 1;
    out(QStringLiteral("written in ") + ms_text(write_ms));
    return 0;
}

int make_case_main(int argc, char **argv)
{
    QGuiApplication qapp(argc, argv);
    double write_ms = 0;
    const bool seed = std::strcmp(argv[1], "--seed") == 0;
    if (seed && (argc != 5 || !vm::is_int(QString::fromLatin1(argv[4]))))
        return 2;
    const size_t most =
        seed ? size_t(std::clamp(vm::to_int(QString::fromLatin1(argv[4])), 1LL, 1'000'000LL)) : 0;
    try {
        if (!make_case(QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]), &write_ms,
                       most))
            return 2;
    } catch (const CadError &e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        return 1;
    }
    if (argc == 5 && !seed)
        return write_all(int(vm::to_int(QString::fromLatin1(argv[4]))), &write_ms, sizeof write_ms)
                   ? 0
                   : 1;
    out(QStringLiteral("written in ") + ms_text(write_ms));
    return 0;
}

// Each case (or those named) made, then opened, measured, saved and drawn in fresh processes.
int cases_main(int argc, char **argv)
{
    int rounds = 1;
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc &&
            vm::is_int(QString::fromLatin1(argv[i + 1])))
            rounds = int(std::clamp(vm::to_int(QString::fromLatin1(argv[++i])), 1LL, 1000LL));
        else
            names.emplace_back(argv[i]);
    }
    if (names.empty())
        names.assign(std::begin(kCases), std::end(kCases));
    QTemporaryDir dir;
    if (!dir.isValid()) {
        out(QStringLiteral("no temporary folder"));
        return 1;
    }
    out(QStringLiteral("hostile chains; ") + int_text(rounds) +
        QStringLiteral(" round(s) per file, each in a fresh process; medians, and the memory's "
                       "high-water mark after each step"));
    int failed = 0;
    for (const std::string &name : names) {
        const QString what = QString::fromStdString(name);
        const QString path = dir.filePath(what + QStringLiteral(".dxf"));
        double write_ms = 0;
        if (!in_fresh_process({"--case", name, path.toStdString()}, &write_ms, nullptr)) {
            out(padded(what, kNameWidth) + QStringLiteral("cannot be made"));
            ++failed;
            continue;
        }
        out(step_line(what, QStringLiteral("write"), write_ms) + QStringLiteral(" | ") +
            fixed_text(QFileInfo(path).size() / 1048576.0, 2) + QStringLiteral(" MB"));
        if (!run_file(what, path, rounds, nullptr).ok)
            ++failed;
        QFile::remove(path);
    }
    return failed ? 1 : 0;
}

int usage()
{
    std::fputs("usage: bench_dim_chain [-n dimensions] [-r rounds] [-l vertical|oblique]\n"
               "       bench_dim_chain --make vertical|oblique normal|wide <n> <file>\n"
               "       bench_dim_chain --child <file>\n"
               "       bench_dim_chain --cases [-r rounds] [case...]\n"
               "       bench_dim_chain --case <case> <file>\n"
               "       bench_dim_chain --seed <case> <file> <dimensions>\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && argc <= 4 && std::strcmp(argv[1], "--child") == 0)
        return child_main(argc, argv);
    if (argc >= 6 && argc <= 7 && std::strcmp(argv[1], "--make") == 0)
        return make_main(argc, argv);
    if (argc >= 4 && argc <= 5 &&
        (std::strcmp(argv[1], "--case") == 0 || std::strcmp(argv[1], "--seed") == 0))
        return make_case_main(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--cases") == 0)
        return cases_main(argc, argv);
    int n = 40000, rounds = 3;
    std::vector<bool> lines = {false, true};  // oblique?
    for (int i = 1; i < argc; ++i) {
        const bool has_int = i + 1 < argc && vm::is_int(QString::fromLatin1(argv[i + 1]));
        bool oblique = false;
        if (std::strcmp(argv[i], "-n") == 0 && has_int)
            n = int(std::clamp(vm::to_int(QString::fromLatin1(argv[++i])), 1LL, 10'000'000LL));
        else if (std::strcmp(argv[i], "-r") == 0 && has_int)
            rounds = int(std::clamp(vm::to_int(QString::fromLatin1(argv[++i])), 1LL, 1000LL));
        else if (std::strcmp(argv[i], "-l") == 0 && i + 1 < argc && is_oblique(argv[++i], &oblique))
            lines = {oblique};
        else
            return usage();
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        out(QStringLiteral("no temporary folder"));
        return 1;
    }
    out(int_text(n) + QStringLiteral(" dimensions on one line; ") + int_text(rounds) +
        (rounds == 1 ? QStringLiteral(" round per file, in a fresh process")
                     : QStringLiteral(" rounds per file, each in a fresh process; medians")));
    for (const bool oblique : lines) {
        const char *line = oblique ? "oblique" : "vertical";
        Medians normal;
        for (const bool wide : {false, true}) {
            const QString what = QLatin1String(line) + (wide ? QStringLiteral(", wide text")
                                                             : QStringLiteral(", normal heights"));
            const QString path =
                dir.filePath(QLatin1String(line) +
                             (wide ? QStringLiteral("-wide.dxf") : QStringLiteral("-normal.dxf")));
            double write_ms = 0;
            if (!in_fresh_process({"--make", line, wide ? "wide" : "normal",
                                   int_text(n).toStdString(), path.toStdString()},
                                  &write_ms, nullptr)) {
                out(padded(what, kNameWidth) + QStringLiteral("cannot be made"));
                continue;
            }
            out(step_line(what, QStringLiteral("write"), write_ms) + QStringLiteral(" | ") +
                fixed_text(QFileInfo(path).size() / 1048576.0, 1) +
                QStringLiteral(" MB, SaveAs of the new drawing, once"));
            const Medians m = run_file(what, path, rounds, wide && normal.ok ? &normal : nullptr);
            if (!wide)
                normal = m;
            else if (m.ok && normal.ok && normal.step[4] > 0)
                out(padded(QLatin1String(line), kNameWidth) +
                    QStringLiteral("wide text / normal heights, total: ") +
                    fixed_text(m.step[4] / normal.step[4], 2) + QStringLiteral("x"));
            QFile::remove(path);
        }
    }
    return 0;
}
