// Not a test: reads saved drawings by their pixels (vm::cad::read_ink) and prints what it
// finds, a line each, then the count per drawing: ink_check <drawing.dxf>…
// ink_check --crop <x0> <y0> <x1> <y1> <out.png> <drawing.dxf> draws that window of the
// sheet (sheet millimetres) at 300 dpi, for a look at a finding; ink_check --metrics
// <drawing.dxf>… prints how far each text's ink runs past its estimated box on each side;
// ink_check --places <drawing.dxf>… prints the findings with the place the chain rule gave
// a dimension's text (stays, put outside, moved to an end or a row, lifted, leader, clash);
// ink_check --chain <drawing.dxf>… prints each text the chain rule places (and each the
// drawing put outside its extension lines itself), how far past its span's end it stands (in
// text heights) and whether another dimension's span is nearer.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>

#include "cad/cad.h"
#include "cad/dimframe.h"
#include "cad/sheetkit.h"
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

// The chain rule's place of a dimension's text, in a few words.
QString place_words(vm::cad::ChainPlaces &places, const vm::cad::Entity *e)
{
    using vm::cad::Kind;
    if (!e || (e->kind() != Kind::DimAligned && e->kind() != Kind::DimRotated))
        return {};
    const auto &d = *static_cast<const vm::cad::Dimension *>(e);
    if (d.text_moved_to)
        return QStringLiteral(" [moved off its line]");
    if (vm::cad::text_stays(d))
        return QStringLiteral(" [stays]");
    if (!vm::cad::dimlayout::frame_of(d).moved)
        return QStringLiteral(" [put outside]");
    const vm::cad::TextPlace p = places.of(d);
    QStringList w;
    w << (p.in_span ? QStringLiteral("row %1").arg(p.row)
                    : (p.other_end ? QStringLiteral("other end") : QStringLiteral("end")));
    if (p.far_side)
        w << QStringLiteral("far side");
    if (p.lifted)
        w << QStringLiteral("lifted");
    if (p.leader)
        w << QStringLiteral("leader");
    if (p.clash)
        w << QStringLiteral("clash");
    return QStringLiteral(" [") + w.join(QStringLiteral(", ")) + u']';
}

double to_span(const vm::cad::Point &c, const vm::cad::Point &p, const vm::cad::Point &q)
{
    const vm::cad::Point v = q - p;
    const double l2 = vm::cad::dot(v, v);
    const double t = l2 > 0 ? std::clamp(vm::cad::dot(c - p, v) / l2, 0.0, 1.0) : 0.0;
    return vm::cad::distance(c, p + v * t);
}

int chain_report(const QStringList &paths)
{
    using namespace vm::cad;
    int moved = 0, far = 0, nearer = 0, clashes = 0, leaders = 0, put = 0, put_far = 0;
    for (const QString &path : paths) {
        Document doc(nullptr, path);
        read_dxf(doc, path);
        ChainPlaces places;
        std::vector<const Dimension *> dims;
        std::vector<dimlayout::DimFrame> frames;
        for (const auto &e : doc.ModelSpace().entries())
            if (!e->erased() && (e->kind() == Kind::DimAligned || e->kind() == Kind::DimRotated)) {
                dims.push_back(static_cast<const Dimension *>(e.get()));
                frames.push_back(dimlayout::frame_of(*dims.back()));
            }
        for (size_t i = 0; i < dims.size(); ++i) {
            const Dimension &d = *dims[i];
            const dimlayout::DimFrame &f = frames[i];
            if (d.text_moved_to || !f.outside)
                continue;
            const TextPlace p = places.of(d);
            const Box b = text_of(layout_dimension(d, p));
            double t0 = INFINITY, t1 = -INFINITY;
            for (const double x : {b.x0, b.x1})
                for (const double y : {b.y0, b.y1}) {
                    const double t = dot(Point(x, y) - f.first_end, f.along);
                    t0 = std::min(t0, t);
                    t1 = std::max(t1, t);
                }
            const double past = std::max({-t1, t0 - f.span, 0.0}) / f.text_height;
            if (!f.moved) {
                ++put;
                put_far += past > 1.5 + 1e-9;
            } else {
                ++moved;
                clashes += p.clash;
                leaders += p.leader;
                far += !p.leader && past > 1.5 + 1e-9;
            }
            const Point mid = b.center();
            const double own = to_span(mid, f.first_end, f.second_end);
            QString other;
            for (size_t j = 0; j < dims.size() && other.isEmpty(); ++j)
                if (j != i && to_span(mid, frames[j].first_end, frames[j].second_end) <= own)
                    other = frames[j].text;
            nearer += f.moved && !other.isEmpty();
            std::printf("%s: \"%s\"%s past its span by %.2f h%s\n", qPrintable(path),
                        qPrintable(f.text), qPrintable(place_words(places, &d)), past,
                        other.isEmpty() ? ""
                                        : qPrintable(QStringLiteral(", nearer \"%1\"").arg(other)));
        }
    }
    std::printf("%d placed, %d past 1.5 text heights without a leader, %d nearer another span, "
                "%d leaders, %d clashes; %d put outside by the drawing, %d past 1.5 text "
                "heights\n",
                moved, far, nearer, leaders, clashes, put, put_far);
    return far + nearer + clashes > 0;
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
    if (!args.isEmpty() && args.first() == u"--chain")
        return chain_report(args.mid(1));
    if (!args.isEmpty() && args.first() == u"--metrics") {
        // Each text's estimated box against its ink: how far the ink runs past each side.
        for (const QString &path : args.mid(1)) {
            vm::cad::Document doc(nullptr, path);
            vm::cad::read_dxf(doc, path);
            for (const auto &t : vm::cad::text_inks(doc))
                std::printf("%s\t%s\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\n", qPrintable(path),
                            qPrintable(t.string), t.height, t.estimate.x0 - t.ink.x0,
                            t.ink.x1 - t.estimate.x1, t.estimate.y0 - t.ink.y0,
                            t.ink.y1 - t.estimate.y1);
        }
        return 0;
    }
    const bool with_places = !args.isEmpty() && args.first() == u"--places";
    if (with_places)
        args.removeFirst();
    int total = 0;
    for (const QString &path : args) {
        try {
            vm::cad::Document doc(nullptr, path);
            vm::cad::read_dxf(doc, path);
            const auto found = vm::cad::read_ink(doc);
            vm::cad::ChainPlaces places;
            for (const auto &f : found)
                std::printf("%s: %s%s\n", qPrintable(path), qPrintable(vm::cad::describe(f)),
                            with_places ? qPrintable(place_words(places, f.text)) : "");
            std::printf("%s: %zu findings\n", qPrintable(path), found.size());
            total += int(found.size());
        } catch (const std::exception &e) {
            std::printf("%s: %s\n", qPrintable(path), e.what());
        }
    }
    return total > 0;
}
