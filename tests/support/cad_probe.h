#pragma once
// Drawing into a fresh CAD-layer document and reading back what the drawing code put there:
// one short text per entity
// (kind, geometry rounded to 1e-6, arc angles in units of π) and one letter per entity
// for its kind and layer, so tests can compare whole creation sequences.
#include <QString>
#include <QStringList>
#include <cmath>

#include "cad/cad.h"
#include "cad/sample.h"
#include "core/textnum.h"

namespace vm_test {

// A fresh drawing with the template's layers (or none), closed unsaved at the end.
struct Sheet {
    std::shared_ptr<vm::cad::Document> doc;
    vm::cad::Block *ms;
    explicit Sheet(bool layers = true)
    {
        doc = vm::cad::Application::attach_or_start()->Documents().Add();
        if (layers)
            sample::add_layers(*doc);
        ms = &doc->ModelSpace();
    }
    ~Sheet() { doc->Close(); }
    Sheet(const Sheet &) = delete;
    Sheet &operator=(const Sheet &) = delete;
};

// A coordinate as the tests write it: "-600", "274.5", "-1134.4".
inline QString num(double v)
{
    QString t = vm::float_text(vm::round_to(v, 6) + 0.0);
    if (t.endsWith(QLatin1String(".0")))
        t.chop(2);
    return t;
}

inline QString pt(const vm::cad::Point &p) { return num(p.x) + QLatin1Char(',') + num(p.y); }

// "L x,y x,y", "A x,y r… s-eπ", "D p1 p2 @text θπ", "T x,y h… text".
inline QString describe(const vm::cad::Entity *e)
{
    using namespace vm::cad;
    switch (e->kind()) {
    case Kind::Line: {
        auto *l = static_cast<const Line *>(e);
        return QStringLiteral("L ") + pt(l->start) + QLatin1Char(' ') + pt(l->end);
    }
    case Kind::Arc: {
        auto *a = static_cast<const Arc *>(e);
        return QStringLiteral("A ") + pt(a->center) + QStringLiteral(" r") + num(a->radius) +
               QLatin1Char(' ') + num(a->start_angle / kPi) + QLatin1Char('-') +
               num(a->end_angle / kPi) + QStringLiteral("π");
    }
    case Kind::DimRotated: {
        auto *d = static_cast<const DimRotated *>(e);
        return QStringLiteral("D ") + pt(d->ext1) + QLatin1Char(' ') + pt(d->ext2) +
               QStringLiteral(" @") + pt(d->line_point) + QLatin1Char(' ') +
               num(d->rotation / kPi) + QStringLiteral("π");
    }
    case Kind::MText: {
        auto *t = static_cast<const MText *>(e);
        return QStringLiteral("T ") + pt(t->insertion) + QStringLiteral(" h") + num(t->height) +
               QLatin1Char(' ') + t->text;
    }
    default:
        return QStringLiteral("? ") + e->EntityName();
    }
}

// describe() of the block's entities from index `from` on, in creation order.
inline QStringList describe_all(const vm::cad::Block &b, int from = 0)
{
    QStringList out;
    for (int i = from; i < b.Count(); ++i)
        out << describe(b.Item(i));
    return out;
}

// One letter per entity: o outline line, c centre line, h hidden line, a outline arc,
// k centre-line arc, d dimension on "标注", t text on "文本"; "?" for anything else.
inline QChar letter(const vm::cad::Entity *e)
{
    using namespace vm::cad;
    const QString layer = e->Layer();
    switch (e->kind()) {
    case Kind::Line:
        if (layer == QStringLiteral("设备轮廓线"))
            return QLatin1Char('o');
        if (layer == QStringLiteral("中心线"))
            return QLatin1Char('c');
        if (layer == QStringLiteral("虚线"))
            return QLatin1Char('h');
        break;
    case Kind::Arc:
        if (layer == QStringLiteral("设备轮廓线"))
            return QLatin1Char('a');
        if (layer == QStringLiteral("中心线"))
            return QLatin1Char('k');
        break;
    case Kind::DimAligned:
    case Kind::DimRotated:
        if (layer == QStringLiteral("标注"))
            return QLatin1Char('d');
        break;
    case Kind::Text:
    case Kind::MText:
        if (layer == QStringLiteral("文本"))
            return QLatin1Char('t');
        break;
    default:
        break;
    }
    return QLatin1Char('?');
}

inline QString signature(const vm::cad::Block &b, int from = 0)
{
    QString s;
    for (int i = from; i < b.Count(); ++i)
        s += letter(b.Item(i));
    return s;
}

// End points of the block's lines and arcs, for closure checks.
inline bool near(const vm::cad::Point &p, const vm::cad::Point &q, double tol = 1e-6)
{
    return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol;
}

inline bool on_some_line_end(const vm::cad::Block &b, const vm::cad::Point &p)
{
    for (vm::cad::Entity *e : b)
        if (e->kind() == vm::cad::Kind::Line) {
            auto *l = static_cast<const vm::cad::Line *>(e);
            if (near(l->start, p) || near(l->end, p))
                return true;
        }
    return false;
}

}  // namespace vm_test
