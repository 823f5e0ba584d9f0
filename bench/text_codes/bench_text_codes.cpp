// Benchmark of texts full of formatting codes, as a hostile sender may make them: one
// multiline text of N stacking codes "\S" none of which is closed by its ";", the same as a
// dimension's text override, N paragraph breaks "\P", N escapes "\U+" cut short, N font
// codes "\f" without their ";", N special characters "%%c" and N escapes "\M+5B4CF" (a
// character of a code page, decoded when the file is read). Each drawing is made with the
// layer and saved, then opened, measured (its extents), saved again and drawn (a 1000×1000
// PNG), each round in a process of its own (forked), so that its peak memory is its own.
// Printed per drawing: its size, the median of each step and of their total over the
// rounds, the peak memory of a round.
// Usage: bench_text_codes [-n codes] [-r rounds]   (default 300000, 3)
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cad/cad.h"
#include "core/atomic_file.h"
#include "core/textnum.h"

using namespace vm::cad;
using vm::fixed_text;
using vm::int_text;

namespace {

struct Shape {
    const char *name;
    const char *code;  // repeated n times
    bool dimension;    // the text override of a dimension, else a multiline text
};

const Shape kShapes[] = {
    {"MTEXT, \\S without ;", "\\S", false},
    {"dimension text, \\S without ;", "\\S", true},
    {"MTEXT, \\P", "\\P", false},
    {"MTEXT, \\U+ cut short", "\\U+", false},
    {"MTEXT, \\f without ;", "\\f", false},
    {"MTEXT, %%c", "%%c", false},
    {"MTEXT, \\M+ escapes", "\\M+5B4CF", false},
};

void out(const QString &s)
{
    std::fputs(s.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void make(const Shape &shape, int n, const QString &path)
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    Block &ms = doc->ModelSpace();
    const QString text = QString::fromLatin1(shape.code).repeated(n);
    if (shape.dimension)
        ms.AddDimAligned({0, 0}, {100, 0}, {50, 10})->TextOverride(text);
    else
        ms.AddMText({0, 0}, 100, text);
    ms.AddLine({0, 0}, {100, 100});
    doc->SaveAs(path);
    app->Quit();
    // The layer saves an escape typed as text with its backslash escaped, so that it reads
    // back as typed; the file of escapes to decode holds them bare.
    if (std::strncmp(shape.code, "\\M+", 3) == 0) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        QByteArray bytes = f.readAll();
        f.close();
        bytes.replace("\\U+005CM+", "\\M+");
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
}

struct Round {
    double ms[4] = {};  // open, extents, save, draw
    bool ok = false;
};

Round one_round(const QString &path)
{
    Round r;
    auto app = Application::attach_or_start();
    QElapsedTimer t;
    t.start();
    auto doc = app->Documents().Open(path);
    r.ms[0] = t.nsecsElapsed() / 1e6;
    t.restart();
    const Box box = doc->extents();
    r.ms[1] = t.nsecsElapsed() / 1e6;
    const QString again = path + QStringLiteral(".again.dxf");
    t.restart();
    doc->SaveAs(again);
    r.ms[2] = t.nsecsElapsed() / 1e6;
    QFile::remove(again);
    const QString png = path + QStringLiteral(".png");
    QString why;
    t.restart();
    const bool drawn = save_png(*doc, png, QSize(1000, 1000), PlotOptions(), &why);
    r.ms[3] = t.nsecsElapsed() / 1e6;
    QFile::remove(png);
    app->Quit();
    r.ok = drawn && !box.empty();
    return r;
}

// Runs f in a forked child that hands back a T; the child's peak memory in *peak_kb.
template <class T, class F> bool in_child(F f, T *result, long *peak_kb)
{
    int fd[2];
    if (pipe(fd) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        close(fd[0]);
        int argc = 1;
        char name[] = "bench_text_codes";
        char *argv[] = {name, nullptr};
        QGuiApplication qapp(argc, argv);
        T r{};
        bool ok = false;
        try {
            r = f();
            ok = true;
        } catch (const CadError &e) {
            std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        }
        const bool sent = ok && write(fd[1], &r, sizeof r) == ssize_t(sizeof r);
        _exit(sent ? 0 : 1);
    }
    close(fd[1]);
    T r{};
    size_t got = 0;
    while (got < sizeof r) {
        const ssize_t k = read(fd[0], reinterpret_cast<char *>(&r) + got, sizeof r - got);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            break;
        got += size_t(k);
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t k = v.size();
    return k == 0 ? 0 : (k % 2 ? v[k / 2] : (v[k / 2 - 1] + v[k / 2]) / 2);
}

QString cell(double ms) { return (fixed_text(ms, 1) + QStringLiteral(" ms")).rightJustified(12); }

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vm::ignore_file_size_signal();
    int n = 300000, rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const bool has_int = i + 1 < argc && vm::is_int(QString::fromLatin1(argv[i + 1]));
        if (std::strcmp(argv[i], "-n") == 0 && has_int) {
            n = int(std::clamp(vm::to_int(QString::fromLatin1(argv[++i])), 1LL, 5'000'000LL));
        } else if (std::strcmp(argv[i], "-r") == 0 && has_int) {
            rounds = int(std::clamp(vm::to_int(QString::fromLatin1(argv[++i])), 1LL, 100LL));
        } else {
            std::fputs("usage: bench_text_codes [-n codes] [-r rounds]\n", stderr);
            return 2;
        }
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    out(int_text(n) + QStringLiteral(" codes a text; ") + int_text(rounds) +
        QStringLiteral(" rounds, each in a process of its own; medians"));
    out(QStringLiteral("%1%2%3%4%5%6  peak")
            .arg(QStringLiteral("drawing").leftJustified(40),
                 QStringLiteral("open").rightJustified(12),
                 QStringLiteral("extents").rightJustified(12),
                 QStringLiteral("save").rightJustified(12),
                 QStringLiteral("draw").rightJustified(12),
                 QStringLiteral("total").rightJustified(12)));
    int k = 0;
    for (const Shape &shape : kShapes) {
        const QString path = dir.filePath(QStringLiteral("shape%1.dxf").arg(k++));
        const QString name = QString::fromUtf8(shape.name);
        char made = 0;
        if (!in_child(
                [&] {
                    make(shape, n, path);
                    return char(1);
                },
                &made, nullptr)) {
            out(name.leftJustified(40) + QStringLiteral("cannot be made"));
            continue;
        }
        std::vector<double> steps[5], peaks;
        bool ok = true;
        for (int i = 0; i < rounds && ok; ++i) {
            Round r;
            long peak = 0;
            ok = in_child([&] { return one_round(path); }, &r, &peak) && r.ok;
            for (int s = 0; s < 4; ++s)
                steps[s].push_back(r.ms[s]);
            steps[4].push_back(r.ms[0] + r.ms[1] + r.ms[2] + r.ms[3]);
            peaks.push_back(peak / 1024.0);
        }
        if (!ok) {
            out(name.leftJustified(40) + QStringLiteral("a round failed"));
            continue;
        }
        QString line = (name + QStringLiteral(" (") +
                        fixed_text(QFileInfo(path).size() / 1024.0, 0) + QStringLiteral(" kB)"))
                           .leftJustified(40);
        for (const auto &s : steps)
            line += cell(median(s));
        out(line + QStringLiteral("  ") + fixed_text(median(peaks), 0) + QStringLiteral(" MB"));
    }
    return 0;
}
