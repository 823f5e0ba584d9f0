// Benchmark of opening drawings. Each file is made at run time and then, in turns, scanned
// for its lines (read whole, every line end found: the floor of any reader) and opened as
// a drawing, each in a fresh process so that its peak memory is its own. Printed per file:
// the median times, the median of the paired ratios open/scan, and the memory the open
// took at its peak, also per MB of file, and the address space it reserved at its peak (what
// a limit on virtual memory sees: reserved pages count there before they are touched). The
// drawings with many names and deep nesting are also measured (extents) and saved again.
// Many small polylines are opened twice: each claiming 999 999 999 vertices, as a hostile
// file may, and each with its true count.
// Usage: bench_cad_open [-r runs] [circles [polyline vertices [layers [nested blocks
//        [small polylines]]]]]
//        (default -r 5, 700000 7000000 60000 20000 2000; 0 leaves a file out)
//        bench_cad_open --make circles|polyline|layers|nested|lying|honest <n> <file>
//        (keeps one file)
//        bench_cad_open --child scan|open|open+save <file>   (one measurement, for profiling)
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cad/cad.h"
#include "core/atomic_file.h"

using namespace vm::cad;

namespace {

// ---- memory of this process (kB), from the kernel's accounting

long status_kb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray all = f.readAll();
    const qsizetype at = all.indexOf(field);
    if (at < 0)
        return -1;
    const char *p = all.constData() + at + std::strlen(field);
    while (*p == ' ' || *p == '\t' || *p == ':')
        ++p;
    return std::strtol(p, nullptr, 10);
}

// Starts the peak over from what is resident now; the resident size is returned.
long reset_peak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
    return status_kb("VmRSS");
}

// ---- the measurements, one per process

struct Result {
    double ms = 0;           // the scan or the open
    double extents_ms = -1;  // open+save only
    double save_ms = -1;
    long peak_kb = 0;     // above what was resident before
    long peak_vm_kb = 0;  // address space, above what was mapped before
    long lines = 0;
};

Result scan(const QString &path)
{
    Result r;
    const long base = reset_peak();
    QElapsedTimer t;
    t.start();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return r;
    const QByteArray data = f.readAll();
    const char *p = data.constData(), *end = p + data.size();
    long lines = 0;
    while (p < end) {
        const void *nl = std::memchr(p, '\n', size_t(end - p));
        if (!nl) {
            ++lines;
            break;
        }
        p = static_cast<const char *>(nl) + 1;
        ++lines;
    }
    r.ms = t.nsecsElapsed() / 1e6;
    r.peak_kb = status_kb("VmHWM") - base;
    r.lines = lines;
    return r;
}

Result open(const QString &path, bool save)
{
    Result r;
    auto app = Application::attach_or_start();
    const long base = reset_peak();
    const long base_vm = status_kb("VmSize");
    QElapsedTimer t;
    t.start();
    auto doc = app->Documents().Open(path);
    r.ms = t.nsecsElapsed() / 1e6;
    r.peak_kb = status_kb("VmHWM") - base;
    // The child's peak was its size when it was forked; its own start-up came before base_vm.
    r.peak_vm_kb = std::max(0L, status_kb("VmPeak") - base_vm);
    r.lines = doc->model_space().Count();
    if (save) {
        t.restart();
        (void)doc->extents();
        r.extents_ms = t.nsecsElapsed() / 1e6;
        const QString again = path + QStringLiteral(".again.dxf");
        t.restart();
        doc->SaveAs(again);
        r.save_ms = t.nsecsElapsed() / 1e6;
        QFile::remove(again);
    }
    app->Quit();
    return r;
}

Result measure(const char *mode, const QString &path)
{
    if (std::strcmp(mode, "scan") == 0)
        return scan(path);
    return open(path, std::strcmp(mode, "open+save") == 0);
}

// Runs one measurement in a child process; false when the child failed.
bool in_child(const char *mode, const QString &path, Result *out)
{
    int fd[2];
    if (pipe(fd) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        int ac = 1;
        char name[] = "bench_cad_open";
        char *av[] = {name, nullptr};
        QGuiApplication qapp(ac, av);
        Result r;
        try {
            r = measure(mode, path);
        } catch (const CadError &e) {
            std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
            _exit(1);
        }
        const ssize_t n = write(fd[1], &r, sizeof r);
        _exit(n == ssize_t(sizeof r) ? 0 : 1);
    }
    close(fd[1]);
    Result r;
    const ssize_t n = read(fd[0], &r, sizeof r);
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (n != ssize_t(sizeof r) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    *out = r;
    return true;
}

// ---- the drawings

void g(QByteArray &d, int code, const QByteArray &value)
{
    d += QByteArray::number(code) + '\n' + value + '\n';
}

QByteArray many_layers(int n)
{
    QByteArray d;
    g(d, 0, "SECTION"), g(d, 2, "TABLES"), g(d, 0, "TABLE"), g(d, 2, "LAYER");
    for (int i = 0; i < n; ++i)
        g(d, 0, "LAYER"), g(d, 2, "L" + QByteArray::number(i)), g(d, 70, "0"), g(d, 62, "7");
    g(d, 0, "ENDTAB"), g(d, 0, "ENDSEC"), g(d, 0, "SECTION"), g(d, 2, "ENTITIES");
    for (int i = 0; i < n; ++i)
        g(d, 0, "LINE"), g(d, 8, "l" + QByteArray::number(i)), g(d, 10, "0"), g(d, 20, "0"),
            g(d, 11, "1"), g(d, 21, "1");
    g(d, 0, "ENDSEC"), g(d, 0, "EOF");
    return d;
}

QByteArray nested_blocks(int n)
{
    QByteArray d;
    g(d, 0, "SECTION"), g(d, 2, "BLOCKS");
    for (int i = 0; i < n; ++i) {
        g(d, 0, "BLOCK"), g(d, 2, "B" + QByteArray::number(i)), g(d, 70, "0"), g(d, 10, "0"),
            g(d, 20, "0");
        if (i == 0)
            g(d, 0, "LINE"), g(d, 8, "0"), g(d, 10, "0"), g(d, 20, "0"), g(d, 11, "1"),
                g(d, 21, "1");
        else
            g(d, 0, "INSERT"), g(d, 8, "0"), g(d, 2, "B" + QByteArray::number(i - 1)),
                g(d, 10, "1"), g(d, 20, "0");
        g(d, 0, "ENDBLK");
    }
    g(d, 0, "ENDSEC"), g(d, 0, "SECTION"), g(d, 2, "ENTITIES");
    g(d, 0, "INSERT"), g(d, 8, "0"), g(d, 2, "B" + QByteArray::number(n - 1)), g(d, 10, "0"),
        g(d, 20, "0");
    g(d, 0, "ENDSEC"), g(d, 0, "EOF");
    return d;
}

// Polylines of two vertices each, padded with extended data to about 800 bytes, whose
// vertex count (group 90) is either true or 999 999 999.
QByteArray small_polylines(int n, bool lying)
{
    QByteArray d;
    const QByteArray pad(88, 'x');
    g(d, 0, "SECTION"), g(d, 2, "ENTITIES");
    for (int i = 0; i < n; ++i) {
        g(d, 0, "LWPOLYLINE"), g(d, 8, "0"), g(d, 90, lying ? "999999999" : "2"), g(d, 70, "0");
        g(d, 10, QByteArray::number(i)), g(d, 20, "0"), g(d, 10, QByteArray::number(i)),
            g(d, 20, "10");
        g(d, 1001, "VELMORA");
        for (int k = 0; k < 8; ++k)
            g(d, 1000, pad);
    }
    g(d, 0, "ENDSEC"), g(d, 0, "EOF");
    return d;
}

bool write_bytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Holes as the tray drawing makes them (AddCircle, then ScaleEntity), saved.
void save_holes(const QString &path, int holes)
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    Block &ms = doc->ModelSpace();
    const int side = int(std::ceil(std::sqrt(double(holes))));
    const double pitch = 5 * 3.0, scale = 1.0 / 20;
    int n = 0;
    for (int i = 0; i < side && n < holes; ++i)
        for (int j = 0; j < side && n < holes; ++j, ++n)
            ms.AddCircle(Point(i * pitch, j * pitch * 0.866), 2.5)
                ->ScaleEntity(Point(0, 0, 0), scale);
    doc->SaveAs(path);
    app->Quit();
}

// One lightweight polyline of short numbers (a zigzag on a half-unit grid), saved.
void save_polyline(const QString &path, int vertices)
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    std::vector<double> xy;
    xy.reserve(size_t(vertices) * 2);
    for (int i = 0; i < vertices; ++i) {
        xy.push_back(i * 0.5);
        xy.push_back((i % 2) * 10.0);
    }
    doc->ModelSpace().AddLightWeightPolyline(xy);
    doc->SaveAs(path);
    app->Quit();
}

// Makes a file in a child process, so that this one stays small.
bool make_file(const QString &path, int kind, int n)
{
    const pid_t pid = fork();
    if (pid == 0) {
        int ac = 1;
        char name[] = "bench_cad_open";
        char *av[] = {name, nullptr};
        QGuiApplication qapp(ac, av);
        bool ok = true;
        try {
            if (kind == 0)
                save_holes(path, n);
            else if (kind == 1)
                save_polyline(path, n);
            else if (kind == 2)
                ok = write_bytes(path, many_layers(n));
            else if (kind == 3)
                ok = write_bytes(path, nested_blocks(n));
            else
                ok = write_bytes(path, small_polylines(n, kind == 4));
        } catch (const CadError &e) {
            std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
            ok = false;
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void run_file(const QString &what, const QString &path, bool save, int runs)
{
    const double mb = QFileInfo(path).size() / 1048576.0;
    std::vector<double> scan_ms, open_ms, ratio, peak, scan_peak, peak_vm, ext_ms, save_ms;
    long entities = 0;
    for (int i = 0; i < runs; ++i) {
        Result s, o;
        // Alternate which goes first, so that neither always finds the caches warmer.
        const bool scan_first = i % 2 == 0;
        bool ok = scan_first ? in_child("scan", path, &s)
                             : in_child(save ? "open+save" : "open", path, &o);
        ok = ok && (scan_first ? in_child(save ? "open+save" : "open", path, &o)
                               : in_child("scan", path, &s));
        if (!ok) {
            std::printf("%-40s failed\n", qPrintable(what));
            return;
        }
        scan_ms.push_back(s.ms);
        open_ms.push_back(o.ms);
        ratio.push_back(o.ms / s.ms);
        peak.push_back(o.peak_kb / 1024.0);
        scan_peak.push_back(s.peak_kb / 1024.0);
        peak_vm.push_back(o.peak_vm_kb / 1024.0);
        ext_ms.push_back(o.extents_ms);
        save_ms.push_back(o.save_ms);
        entities = o.lines;
    }
    const double pk = median(peak);
    std::printf(
        "%-40s %7.1f MB %9ld | scan %7.1f ms | open %8.1f ms | open/scan %5.1fx | peak %7.1f MB, "
        "%4.2f per file MB (scan %4.2f) | address space %8.1f MB",
        qPrintable(what), mb, entities, median(scan_ms), median(open_ms), median(ratio), pk,
        pk / mb, median(scan_peak) / mb, median(peak_vm));
    if (save)
        std::printf(" | extents %6.1f ms, save %7.1f ms", median(ext_ms), median(save_ms));
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    vm::ignore_file_size_signal();  // a save past ulimit -f fails with its reason
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        QGuiApplication qapp(argc, argv);
        const Result r = measure(argv[2], QString::fromLocal8Bit(argv[3]));
        std::printf("%s: %.1f ms, peak %.1f MB, %ld lines or entities\n", argv[2], r.ms,
                    r.peak_kb / 1024.0, r.lines);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "--make") == 0) {
        const char *kinds[] = {"circles", "polyline", "layers", "nested", "lying", "honest"};
        for (int kind = 0; kind < 6; ++kind)
            if (std::strcmp(argv[2], kinds[kind]) == 0)
                return make_file(QString::fromLocal8Bit(argv[4]), kind, std::atoi(argv[3])) ? 0 : 1;
        return 1;
    }
    int runs = 5;
    std::vector<int> sizes = {700000, 7000000, 60000, 20000, 2000};
    int k = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (k < 5)
            sizes[size_t(k++)] = std::atoi(argv[i]);
    }
    sizes.push_back(sizes[4]);  // the same polylines with their true counts
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    std::printf("%d paired runs per file; medians\n", runs);
    std::fflush(stdout);
    const char *names[] = {
        "circles",       "vertices, one polyline",         "layers",
        "nested blocks", "polylines claiming 999 999 999", "polylines, true counts"};
    for (int kind = 0; kind < 6; ++kind) {
        if (sizes[size_t(kind)] <= 0)
            continue;
        const QString path = dir.filePath(QStringLiteral("open%1.dxf").arg(kind));
        const QString what =
            QStringLiteral("%1 %2").arg(sizes[size_t(kind)]).arg(QLatin1String(names[kind]));
        if (!make_file(path, kind, sizes[size_t(kind)])) {
            std::printf("%-40s cannot be made\n", qPrintable(what));
            continue;
        }
        run_file(what, path, kind == 2 || kind == 3, runs);
        QFile::remove(path);
    }
    return 0;
}
