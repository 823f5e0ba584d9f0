// Benchmark of reading large drawings: one with many layers (each with a line) and one
// with a long chain of nested blocks, opened, measured (extents) and saved again.
// Usage: bench_cad_open [layers] [nested blocks]  (default 60000 20000)
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "cad/cad.h"

using namespace vm::cad;

namespace {

void g(QByteArray &d, int code, const QByteArray &value) { d += QByteArray::number(code) + '\n' + value + '\n'; }

QByteArray many_layers(int n)
{
    QByteArray d;
    g(d, 0, "SECTION"), g(d, 2, "TABLES"), g(d, 0, "TABLE"), g(d, 2, "LAYER");
    for (int i = 0; i < n; ++i) g(d, 0, "LAYER"), g(d, 2, "L" + QByteArray::number(i)), g(d, 70, "0"), g(d, 62, "7");
    g(d, 0, "ENDTAB"), g(d, 0, "ENDSEC"), g(d, 0, "SECTION"), g(d, 2, "ENTITIES");
    for (int i = 0; i < n; ++i)
        g(d, 0, "LINE"), g(d, 8, "l" + QByteArray::number(i)), g(d, 10, "0"), g(d, 20, "0"), g(d, 11, "1"), g(d, 21, "1");
    g(d, 0, "ENDSEC"), g(d, 0, "EOF");
    return d;
}

QByteArray nested_blocks(int n)
{
    QByteArray d;
    g(d, 0, "SECTION"), g(d, 2, "BLOCKS");
    for (int i = 0; i < n; ++i) {
        g(d, 0, "BLOCK"), g(d, 2, "B" + QByteArray::number(i)), g(d, 70, "0"), g(d, 10, "0"), g(d, 20, "0");
        if (i == 0) g(d, 0, "LINE"), g(d, 8, "0"), g(d, 10, "0"), g(d, 20, "0"), g(d, 11, "1"), g(d, 21, "1");
        else g(d, 0, "INSERT"), g(d, 8, "0"), g(d, 2, "B" + QByteArray::number(i - 1)), g(d, 10, "1"), g(d, 20, "0");
        g(d, 0, "ENDBLK");
    }
    g(d, 0, "ENDSEC"), g(d, 0, "SECTION"), g(d, 2, "ENTITIES");
    g(d, 0, "INSERT"), g(d, 8, "0"), g(d, 2, "B" + QByteArray::number(n - 1)), g(d, 10, "0"), g(d, 20, "0");
    g(d, 0, "ENDSEC"), g(d, 0, "EOF");
    return d;
}

void measure(const char *what, const QByteArray &data)
{
    const QString path = QDir::temp().filePath(QStringLiteral("velmora_bench_open.dxf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
        std::printf("cannot write %s\n", qPrintable(path));
        return;
    }
    f.close();
    auto app = Application::attach_or_start();
    QElapsedTimer t;
    t.start();
    auto doc = app->Documents().Open(path);
    const double open_ms = t.nsecsElapsed() / 1e6;
    t.restart();
    const Box b = doc->extents();
    const double ext_ms = t.nsecsElapsed() / 1e6;
    t.restart();
    doc->SaveAs(path);
    const double save_ms = t.nsecsElapsed() / 1e6;
    QFile::remove(path);
    std::printf("%-22s file %6.1f MB: open %8.1f ms, extents %7.1f ms (width %.0f), save %8.1f ms\n", what,
                data.size() / 1048576.0, open_ms, ext_ms, b.width(), save_ms);
    std::fflush(stdout);
    app->Quit();
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qapp(argc, argv);
    const int layers = argc > 1 ? std::atoi(argv[1]) : 60000;
    const int nested = argc > 2 ? std::atoi(argv[2]) : 20000;
    measure(qPrintable(QStringLiteral("%1 layers").arg(layers)), many_layers(layers));
    measure(qPrintable(QStringLiteral("%1 nested blocks").arg(nested)), nested_blocks(nested));
    return 0;
}
