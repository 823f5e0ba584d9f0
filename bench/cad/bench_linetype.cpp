// Benchmark of dashing: pictures and PDF plots of drawings whose line type is one dash
// followed by many tiny elements, and of tab 4's template carrying such a line type on
// every layer. Each case runs in a child process so that its peak memory is its own.
// Usage: bench_linetype [elements] [fig template]  (default 100000, kovex/fig.dxf)
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cad/cad.h"
#include "core/atomic_file.h"

using namespace vm::cad;

namespace {

double peak_mb()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// One dash, then `elements` tiny dashes and gaps that together are as long again.
std::vector<double> dense(double dash, int elements)
{
    std::vector<double> p{dash};
    const double tiny = dash / elements;
    for (int i = 0; i < elements; ++i)
        p.push_back(i % 2 ? tiny : -tiny);
    return p;
}

// 200 × 200 units: twenty lines, five circles and five arcs on a layer of the line type.
std::shared_ptr<Document> small_drawing(int elements)
{
    auto doc = Application::attach_or_start()->Documents().Add();
    doc->Linetypes().Add(QStringLiteral("DENSE"), QStringLiteral("bench"), dense(10, elements));
    doc->Layers().Add(QStringLiteral("dense")).linetype = QStringLiteral("DENSE");
    Block &ms = doc->ModelSpace();
    for (int i = 0; i < 20; ++i)
        ms.AddLine(Point(0, i * 10), Point(200, 200 - i * 10))->Layer(QStringLiteral("dense"));
    for (int i = 0; i < 5; ++i) {
        ms.AddCircle(Point(100, 100), 20 + 15 * i)->Layer(QStringLiteral("dense"));
        ms.AddArc(Point(100, 100), 30 + 15 * i, 0.3 * i, 0.3 * i + 2)
            ->Layer(QStringLiteral("dense"));
    }
    return doc;
}

// Tab 4's template with the line type on all its layers and a staircase in its unit square.
std::shared_ptr<Document> fig_drawing(const QString &template_path, int elements)
{
    auto doc = Application::attach_or_start()->Documents().Open(template_path);
    doc->Linetypes().Add(QStringLiteral("DENSE"), QStringLiteral("bench"), dense(0.05, elements));
    for (const auto &l : doc->Layers().table)
        l->linetype = QStringLiteral("DENSE");
    Block &ms = doc->ModelSpace();
    ms.AddLine(Point(0, 0), Point(1, 1));
    ms.AddLine(Point(0, 0), Point(1, 0));
    ms.AddLine(Point(0, 0), Point(0, 1));
    std::vector<double> curve;
    for (int i = 0; i <= 50; ++i) {
        const double x = i / 50.0;
        curve.insert(curve.end(), {x, 2.5 * x / (1 + 1.5 * x), 0});
    }
    ms.AddPolyline(curve);
    double x = 0.95;
    for (int i = 0; i < 12 && x > 0.05; ++i) {
        const double y = 2.5 * x / (1 + 1.5 * x);
        ms.AddLine(Point(x, x), Point(x, y));
        const double nx = y / (2.5 - 1.5 * y);
        ms.AddLine(Point(x, y), Point(nx, y));
        x = nx;
    }
    return doc;
}

void run(int which, int elements, const QString &fig)
{
    const QString out =
        QDir::temp().filePath(QStringLiteral("velmora_bench_linetype_%1").arg(which));
    std::shared_ptr<Document> doc =
        which < 2 ? small_drawing(elements) : fig_drawing(fig, elements);
    QElapsedTimer t;
    t.start();
    QString why;
    bool ok = false;
    const char *what = "";
    if (which == 0) {
        what = "small drawing, save_png 1000x1000";
        ok = save_png(*doc, out + QStringLiteral(".png"), QSize(1000, 1000), PlotOptions(), &why);
    } else {
        what = which == 1 ? "small drawing, plot_pdf" : "tab-4 template, plot_pdf (monochrome)";
        PlotOptions o;
        o.monochrome = which == 2;
        ok = plot_pdf(*doc, out + QStringLiteral(".pdf"), o, &why);
    }
    const double ms = t.nsecsElapsed() / 1e6;
    const QString file = out + (which == 0 ? QStringLiteral(".png") : QStringLiteral(".pdf"));
    const double kb = QFileInfo(file).size() / 1024.0;
    QFile::remove(file);
    std::printf("%-40s %6d elements: %9.1f ms, file %8.1f KB, peak memory %7.1f MB%s%s\n", what,
                elements, ms, kb, peak_mb(),
                ok ? "" : ", failed: ", ok ? "" : why.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    vm::ignore_file_size_signal();  // a save past ulimit -f fails with its reason
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int elements = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString fig =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("kovex/fig.dxf");
    for (int which = 0; which < 3; ++which) {
        if (which == 2 && !QFileInfo::exists(fig)) {
            std::printf("tab-4 template %s not found: run from the run folder or name it\n",
                        qPrintable(fig));
            continue;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            int qargc = 1;
            char *qargv[] = {argv[0], nullptr};
            QGuiApplication app(qargc, qargv);
            run(which, elements, fig);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return 0;
}
