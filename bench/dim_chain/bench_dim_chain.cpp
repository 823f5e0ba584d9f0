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

// ---- one round, in a process of its own

struct Round {
    double open_ms = 0, extents_ms = 0, save_ms = 0, draw_ms = 0;
    double width = 0, height = 0;  // of the extents
    long entities = 0;
    bool ok = false;
};

Round one_round(const QString &path)
{
    Round r;
    auto app = Application::attach_or_start();
    QElapsedTimer t;
    t.start();
    auto doc = app->Documents().Open(path);
    r.open_ms = t.nsecsElapsed() / 1e6;
    r.entities = doc->model_space().Count();
    t.restart();
    const Box box = doc->extents();
    r.extents_ms = t.nsecsElapsed() / 1e6;
    r.width = box.width();
    r.height = box.height();
    const QString again = path + QStringLiteral(".again.dxf");
    t.restart();
    doc->SaveAs(again);
    r.save_ms = t.nsecsElapsed() / 1e6;
    QFile::remove(again);
    const QString png = path + QStringLiteral(".png");
    QString why;
    t.restart();
    const bool drawn = save_png(*doc, png, QSize(kPicture, kPicture), PlotOptions(), &why);
    r.draw_ms = t.nsecsElapsed() / 1e6;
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
    std::vector<double> steps[5], peak;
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
        last = r;
    }
    for (int s = 0; s < 5; ++s) {
        m.step[s] = median(steps[s]);
        QString line = step_line(what, QLatin1String(kSteps[s]), m.step[s]);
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
    out(QStringLiteral("open ") + ms_text(r.open_ms) + QStringLiteral(", extents ") +
        ms_text(r.extents_ms) + QStringLiteral(", save ") + ms_text(r.save_ms) +
        QStringLiteral(", draw ") + ms_text(r.draw_ms) + QStringLiteral(", ") +
        int_text(r.entities) + QStringLiteral(" entities"));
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

int usage()
{
    std::fputs("usage: bench_dim_chain [-n dimensions] [-r rounds] [-l vertical|oblique]\n"
               "       bench_dim_chain --make vertical|oblique normal|wide <n> <file>\n"
               "       bench_dim_chain --child <file>\n",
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
