// Not a test: reads saved drawings by their pixels (vm::cad::read_ink) and prints what it
// finds, a line each, then the count per drawing: ink_check <drawing.dxf>…
// ink_check --crop <x0> <y0> <x1> <y1> <out.png> <drawing.dxf> draws that window of the
// sheet (sheet millimetres) at 300 dpi, for a look at a finding.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

#include "cad/cad.h"
#include "cad/inkread.h"
#include "cad/render.h"
#include "core/textnum.h"

namespace {

int crop(const QStringList &a)
{
    if (a.size() != 6 || !vm::is_number(a[0]) || !vm::is_number(a[1]) || !vm::is_number(a[2]) ||
        !vm::is_number(a[3])) {
        std::fputs("usage: ink_check --crop x0 y0 x1 y1 out.png drawing.dxf\n", stderr);
        return 2;
    }
    vm::cad::Document doc(nullptr, a[5]);
    vm::cad::read_dxf(doc, a[5]);
    vm::cad::Box win;
    win.add(vm::cad::Point(vm::to_float(a[0]), vm::to_float(a[1])));
    win.add(vm::cad::Point(vm::to_float(a[2]), vm::to_float(a[3])));
    const double dpmm = 300 / 25.4;
    QImage img(int(win.width() * dpmm) + 1, int(win.height() * dpmm) + 1, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    vm::cad::PlotOptions o;
    o.center = false;
    vm::cad::draw_document(p, doc, win, QRectF(0, 0, win.width() * dpmm, win.height() * dpmm), dpmm,
                           o);
    p.end();
    return img.save(a[4]) ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!args.isEmpty() && args.first() == u"--crop")
        return crop(args.mid(1));
    int total = 0;
    for (const QString &path : args) {
        try {
            vm::cad::Document doc(nullptr, path);
            vm::cad::read_dxf(doc, path);
            const auto found = vm::cad::read_ink(doc);
            for (const auto &f : found)
                std::printf("%s: %s\n", qPrintable(path), qPrintable(vm::cad::describe(f)));
            std::printf("%s: %zu findings\n", qPrintable(path), found.size());
            total += int(found.size());
        } catch (const std::exception &e) {
            std::printf("%s: %s\n", qPrintable(path), e.what());
        }
    }
    return total > 0;
}
