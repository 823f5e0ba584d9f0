// Benchmark of the drawing layer: holes added as AddCircle + ScaleEntity (as the tray
// drawing does), SaveAs beside the limit writer, and rendering to PNG. Each size runs in a
// child process so that its peak memory is its own.
//
//   bench_cad [--rounds N] [holes…]     (default 5 rounds, 100000 700000)
//
// The limit writer prints the same bytes as SaveAs for a drawing of circles the plainest
// way this machine allows: every group of the entities through std::to_chars into one
// buffer, one write, then the same complete-or-nothing replacement as SaveAs (temporary
// file beside the target, fdatasync, rename). The sections that do not grow with the
// drawing (tables, blocks, objects, a few kilobytes) are taken from our own file; the
// header's extents and handle seed it works out itself. Both files are compared byte for
// byte. SaveAs and the limit writer alternate in each round; the medians and the median
// of the per-round ratios are printed.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::shared_ptr<Document> tray(int holes, double *add_ms)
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

std::string slurp(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), size_t(b.size()));
}

// What the limit writer takes: the circles as plain numbers and the fixed text around them.
struct LimitInput {
    std::vector<double> xyzr;     // x, y, z, radius of each circle
    std::string before_extents;   // up to and with "$EXTMIN\n"
    std::string between_extents;  // "  9\n$EXTMAX\n"
    std::string before_seed;      // after $EXTMAX's point, up to and with "$HANDSEED\n  5\n"
    std::string before_circles;   // after the seed's line, up to the first circle
    std::string tail;             // after the last circle
    std::string layer;            // "0"
    unsigned long long first_handle = 0, owner = 0;
};

// Position just past `lines` line ends from `at`.
size_t skip_lines(const std::string &s, size_t at, int lines)
{
    for (int i = 0; i < lines && at != std::string::npos; ++i) {
        at = s.find('\n', at);
        if (at != std::string::npos)
            ++at;
    }
    return at;
}

bool split_ours(const std::string &ours, const Document &doc, LimitInput &in)
{
    const size_t ext = ours.find("$EXTMIN\n");
    const size_t seed = ours.find("$HANDSEED\n  5\n");
    const size_t first = ours.find("  0\nCIRCLE\n");
    if (ext == std::string::npos || seed == std::string::npos || first == std::string::npos)
        return false;
    const size_t after_min = skip_lines(ours, ext + 8, 6);
    const size_t after_max = skip_lines(ours, after_min, 8);
    const size_t after_seed_key = seed + std::strlen("$HANDSEED\n  5\n");
    const size_t after_seed = skip_lines(ours, after_seed_key, 1);
    const size_t end = ours.find("  0\nENDSEC\n", first);
    if (after_max == std::string::npos || after_seed == std::string::npos ||
        end == std::string::npos)
        return false;
    in.before_extents = ours.substr(0, ext + 8);
    in.between_extents = "  9\n$EXTMAX\n";
    in.before_seed = ours.substr(after_max, after_seed_key - after_max);
    in.before_circles = ours.substr(after_seed, first - after_seed);
    in.tail = ours.substr(end);
    // The first circle's handle, its owner and its layer.
    const size_t h = ours.find("\n  5\n", first);
    const size_t o = ours.find("\n330\n", first);
    const size_t l = ours.find("\n  8\n", first);
    in.first_handle = std::stoull(ours.substr(h + 5, ours.find('\n', h + 5) - h - 5), nullptr, 16);
    in.owner = std::stoull(ours.substr(o + 5, ours.find('\n', o + 5) - o - 5), nullptr, 16);
    in.layer = ours.substr(l + 5, ours.find('\n', l + 5) - l - 5);
    for (const auto &e : doc.model_space().entries()) {
        if (e->erased() || e->kind() != Kind::Circle)
            return false;
        const auto &c = static_cast<const Circle &>(*e);
        in.xyzr.insert(in.xyzr.end(), {c.center.x, c.center.y, c.center.z, c.radius});
    }
    return true;
}

char *put(char *p, std::string_view s)
{
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

char *put_num(char *p, std::string_view code, double v)
{
    p = put(p, code);
    if (v == 0.0 || !std::isfinite(v))
        return put(p, "0.0\n");
    char *start = p;
    p = std::to_chars(p, p + 32, v).ptr;
    if (!std::memchr(start, '.', size_t(p - start)) && !std::memchr(start, 'e', size_t(p - start)))
        p = put(p, ".0");
    *p++ = '\n';
    return p;
}

char *put_hex(char *p, std::string_view code, unsigned long long h)
{
    static const char digits[] = "0123456789ABCDEF";
    p = put(p, code);
    char tmp[16];
    int n = 0;
    do {
        tmp[n++] = digits[h & 15];
        h >>= 4;
    } while (h);
    while (n)
        *p++ = tmp[--n];
    *p++ = '\n';
    return p;
}

struct LimitTimes {
    double total_ms, format_ms, write_ms, sync_ms;
};

// The limit writer: one buffer, one write, the same safe replacement as SaveAs.
LimitTimes write_limit(const LimitInput &in, const QString &path)
{
    QElapsedTimer t;
    t.start();
    const size_t n = in.xyzr.size() / 4;
    const size_t fixed = in.before_extents.size() + in.between_extents.size() +
                         in.before_seed.size() + in.before_circles.size() + in.tail.size() + 256;
    std::unique_ptr<char[]> buf(new char[fixed + n * (160 + in.layer.size())]);
    char *p = buf.get();
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (size_t i = 0; i < n; ++i) {
        const double *c = &in.xyzr[4 * i];
        x0 = std::min(x0, c[0] - c[3]);
        y0 = std::min(y0, c[1] - c[3]);
        x1 = std::max(x1, c[0] + c[3]);
        y1 = std::max(y1, c[1] + c[3]);
    }
    if (n == 0)
        x0 = y0 = x1 = y1 = 0;
    p = put(p, in.before_extents);
    p = put_num(p, " 10\n", x0);
    p = put_num(p, " 20\n", y0);
    p = put_num(p, " 30\n", 0);
    p = put(p, in.between_extents);
    p = put_num(p, " 10\n", x1);
    p = put_num(p, " 20\n", y1);
    p = put_num(p, " 30\n", 0);
    p = put(p, in.before_seed);
    p = put_hex(p, "", in.first_handle + n + 1);
    p = put(p, in.before_circles);
    std::string owner_line;
    {
        char tmp[64];
        owner_line.assign(tmp, size_t(put_hex(tmp, "330\n", in.owner) - tmp));
    }
    const std::string layer_line = "100\nAcDbEntity\n  8\n" + in.layer + "\n100\nAcDbCircle\n";
    for (size_t i = 0; i < n; ++i) {
        const double *c = &in.xyzr[4 * i];
        p = put_hex(p, "  0\nCIRCLE\n  5\n", in.first_handle + i);
        p = put(p, owner_line);
        p = put(p, layer_line);
        p = put_num(p, " 10\n", c[0]);
        p = put_num(p, " 20\n", c[1]);
        p = put_num(p, " 30\n", c[2]);
        p = put_num(p, " 40\n", c[3]);
    }
    p = put(p, in.tail);
    const double format_ms = t.nsecsElapsed() / 1e6;

    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = target + ".limit";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const char *q = buf.get();
    size_t left = size_t(p - buf.get());
    while (fd >= 0 && left > 0) {
        const ssize_t w = ::write(fd, q, left);
        if (w <= 0)
            break;
        q += w;
        left -= size_t(w);
    }
    const double write_ms = t.nsecsElapsed() / 1e6 - format_ms;
    if (fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
        ::rename(temp.constData(), target.constData());
    }
    const double total = t.nsecsElapsed() / 1e6;
    return {total, format_ms, write_ms, total - format_ms - write_ms};
}

void run_save(int holes, int rounds)
{
    double add_ms = 0;
    auto doc = tray(holes, &add_ms);
    const QString path = QDir::temp().filePath(QStringLiteral("velmora_bench_%1.dxf").arg(holes));
    const QString limit_path =
        QDir::temp().filePath(QStringLiteral("velmora_bench_%1_limit.dxf").arg(holes));
    std::vector<double> ours, limit, format, write, sync, ratio;
    LimitInput in;
    bool same = true;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        doc->SaveAs(path);
        ours.push_back(t.nsecsElapsed() / 1e6);
        if (r == 0) {
            if (!split_ours(slurp(path), *doc, in)) {
                std::printf("%7d circles: the saved file is not a drawing of circles only\n",
                            holes);
                return;
            }
        }
        const LimitTimes lt = write_limit(in, limit_path);
        limit.push_back(lt.total_ms);
        format.push_back(lt.format_ms);
        write.push_back(lt.write_ms);
        sync.push_back(lt.sync_ms);
        ratio.push_back(ours.back() / lt.total_ms);
        if (r == 0)
            same = slurp(path) == slurp(limit_path);
    }
    const double mb = QFileInfo(path).size() / 1048576.0;
    QFile::remove(path);
    QFile::remove(limit_path);
    std::printf("%7d circles: add+scale %7.1f ms, file %6.1f MB, peak memory %6.1f MB\n", holes,
                add_ms, mb, peak_mb());
    std::printf(
        "                SaveAs %7.1f ms; limit writer %7.1f ms (format %.1f, write %.1f, sync+rename %.1f); "
        "SaveAs / limit %.2f× (median of %d rounds)%s\n",
        median(ours), median(limit), median(format), median(write), median(sync), median(ratio),
        rounds, same ? "" : "; THE FILES DIFFER");
    std::fflush(stdout);
}

void run_render(int holes, int rounds)
{
    double add_ms = 0;
    auto doc = tray(holes, &add_ms);
    const QString path = QDir::temp().filePath(QStringLiteral("velmora_bench_%1.png").arg(holes));
    std::vector<double> total, draw;
    qint64 bytes = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        save_png(*doc, path, QSize(2000, 2000));
        total.push_back(t.nsecsElapsed() / 1e6);
        bytes = QFileInfo(path).size();
        // The drawing alone; the rest of save_png is encoding and writing.
        t.restart();
        render_image(*doc, QSize(2000, 2000));
        draw.push_back(t.nsecsElapsed() / 1e6);
    }
    QFile::remove(path);
    std::printf(
        "%7d circles: save_png 2000x2000 %7.1f ms (drawing %.1f of it), %.0f kB, peak memory %6.1f MB "
        "(median of %d rounds)\n",
        holes, median(total), median(draw), bytes / 1024.0, peak_mb(), rounds);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    vm::ignore_file_size_signal();  // a save past ulimit -f fails with its reason
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<int> sizes;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {100000, 700000};
    std::vector<std::pair<int, bool>> jobs;
    for (int s : sizes)
        jobs.push_back({s, false});
    jobs.push_back({100000, true});
    for (auto [n, render] : jobs) {
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            int ac = 1;
            QGuiApplication app(ac, argv);
            if (render)
                run_render(n, rounds);
            else
                run_save(n, rounds);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return 0;
}
