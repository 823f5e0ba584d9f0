// Benchmark of the drawing layer: holes added as AddCircle + ScaleEntity (as the tray
// drawing does), SaveAs, and rendering to PNG. Each size runs in a child process so that
// its peak memory is its own. Usage: bench_cad [holes…]  (default 100000 700000)
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cad/cad.h"

using namespace vm::cad;

static double peak_mb()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

static std::shared_ptr<Document> tray(int holes, double *add_ms)
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    Block &ms = doc->ModelSpace();
    const int side = int(std::ceil(std::sqrt(double(holes))));
    const double pitch = 5 * 3.0, scale = 1.0 / 20;
    QElapsedTimer t;
    t.start();
    int n = 0;
    for (int i = 0; i < side && n < holes; ++i)
        for (int j = 0; j < side && n < holes; ++j, ++n) {
            Circle *c = ms.AddCircle(Point(i * pitch, j * pitch * 0.866), 2.5);
            c->ScaleEntity(Point(0, 0, 0), scale);
        }
    *add_ms = t.nsecsElapsed() / 1e6;
    return doc;
}

static void run_save(int holes)
{
    double add_ms = 0;
    auto doc = tray(holes, &add_ms);
    const QString path = QDir::temp().filePath(QStringLiteral("velmora_bench_%1.dxf").arg(holes));
    QElapsedTimer t;
    t.start();
    doc->SaveAs(path);
    const double save_ms = t.nsecsElapsed() / 1e6;
    const double mb = QFileInfo(path).size() / 1048576.0;
    QFile::remove(path);
    std::printf("%7d circles: add+scale %7.1f ms, SaveAs %7.1f ms, total %7.1f ms, file %6.1f MB, peak memory %6.1f MB\n",
                holes, add_ms, save_ms, add_ms + save_ms, mb, peak_mb());
    std::fflush(stdout);
}

static void run_render(int holes)
{
    double add_ms = 0;
    auto doc = tray(holes, &add_ms);
    const QString path = QDir::temp().filePath(QStringLiteral("velmora_bench_%1.png").arg(holes));
    QElapsedTimer t;
    t.start();
    save_png(*doc, path, QSize(2000, 2000));
    const double ms = t.nsecsElapsed() / 1e6;
    QFile::remove(path);
    std::printf("%7d circles: render to PNG 2000x2000 %7.1f ms, peak memory %6.1f MB\n", holes, ms, peak_mb());
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {100000, 700000};
    std::vector<std::pair<int, bool>> jobs;
    for (int s : sizes) jobs.push_back({s, false});
    jobs.push_back({100000, true});
    for (auto [n, render] : jobs) {
        const pid_t pid = fork();
        if (pid == 0) {
            int ac = 1;
            QGuiApplication app(ac, argv);
            if (render) run_render(n);
            else run_save(n);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return 0;
}
