#pragma once
// The pixel reading of a saved drawing (vm::cad::read_ink) as the sweeps report it: each
// finding with the label the sheet readers give its text ("MTEXT 12", "BALLOON 5",
// "DIMENSION 450", "TEXT 1:50"), what it is found against, and the reading's own line.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "cad/document.h"
#include "cad/dxf.h"
#include "cad/entities.h"
#include "cad/inkread.h"

namespace vm_test {

// The kinds of the pixel reading, as the reports name them.
inline const char *const kPixelKinds[] = {"a text touched by a line not its own",
                                          "two texts nearer than 0.2 mm"};

struct Pixel {
    int kind = 0;   // an index of kPixelKinds
    QString text;   // the text found, by its label
    QString other;  // another text's label, else the line's kind and layer ("line/中心线")
    QString line;   // vm::cad::describe of the finding
};

// The readers' label of a text the pixel reading names, the kind and layer of a line.
inline QString ink_label(const vm::cad::Entity *e, const QString &plain)
{
    using vm::cad::Kind;
    if (!e)
        return QStringLiteral("?");
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    switch (e->kind()) {
    case Kind::MLeader:  // a balloon, or a mark with its leader
        return (number.match(plain).hasMatch() ? QStringLiteral("BALLOON ")
                                               : QStringLiteral("MTEXT ")) +
               plain;
    case Kind::MText:
        return QStringLiteral("MTEXT ") + plain;
    case Kind::Text:
        return QStringLiteral("TEXT ") + plain;
    case Kind::DimAligned:
    case Kind::DimRotated:
        return QStringLiteral("DIMENSION ") + plain;
    case Kind::Line:
        return QStringLiteral("line/") + e->Layer();
    case Kind::Circle:
        return QStringLiteral("circle/") + e->Layer();
    case Kind::Arc:
        return QStringLiteral("arc/") + e->Layer();
    case Kind::Ellipse:
        return QStringLiteral("ellipse/") + e->Layer();
    case Kind::Polyline:
        return QStringLiteral("polyline/") + e->Layer();
    case Kind::BlockReference:
        return QStringLiteral("insert/") + e->Layer();
    }
    return QStringLiteral("?");
}

// The pixel reading of a drawing read back from its file, as the readers read it. Safe on a
// worker thread (the document is its own; the reading paints pictures, no widgets).
inline std::vector<Pixel> read_pixels(const QString &path)
{
    vm::cad::Document doc(nullptr, path);
    vm::cad::read_dxf(doc, path);
    std::vector<Pixel> out;
    for (const vm::cad::InkFinding &f : vm::cad::read_ink(doc)) {
        Pixel p;
        p.kind = f.kind == vm::cad::InkFinding::Kind::LineOnText ? 0 : 1;
        p.text = ink_label(f.text, f.text_string);
        p.other = ink_label(f.other, f.other_string);
        p.line = vm::cad::describe(f);
        out.push_back(p);
    }
    return out;
}

// Faults planted into a drawn sheet, on texts of its own, that the pixel reading must find: a
// leader through a dimension's value, a centre line through a tray number (a number, where
// the sheet has none), a text on an outline, a copy of a text 0.1 mm under it; and a line
// 0.3 mm above an isolated text's ink that it must not find. All are planted, on texts apart,
// into the drawing as read back from its file, and read at once (a reading of a whole sheet
// is not quick). Returns what was missed or wrongly found, one line each.
inline QStringList ink_plants_missed(const QString &path)
{
    using namespace vm::cad;
    Document drawn(nullptr, path);
    read_dxf(drawn, path);
    const std::vector<TextInk> inks = text_inks(drawn);
    const Block &ms0 = drawn.ModelSpace();
    // Texts drawn directly in model space (so that a fresh copy of the drawing has them at
    // the same slot), by what they are.
    const auto top = [&](const TextInk &t) {
        return t.slot < size_t(ms0.Count()) && ms0.Item(int(t.slot)) == t.entity;
    };
    const auto dim = [](const TextInk &t) {
        return t.entity->kind() == Kind::DimAligned || t.entity->kind() == Kind::DimRotated;
    };
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const auto apart = [&](const TextInk &t, double mm) {
        for (const TextInk &o : inks)
            if (&o != &t && o.ink.x0 < t.ink.x1 + mm && t.ink.x0 < o.ink.x1 + mm &&
                o.ink.y0 < t.ink.y1 + mm && t.ink.y0 < o.ink.y1 + mm)
                return false;
        return true;
    };
    const auto pick = [&](const std::function<bool(const TextInk &)> &is) -> const TextInk * {
        for (const TextInk &t : inks)
            if (top(t) && !t.ink.empty() && is(t))
                return &t;
        return nullptr;
    };
    const auto mtext = [](const TextInk &t) {
        return t.entity->kind() == Kind::MText || t.entity->kind() == Kind::Text;
    };
    const TextInk *value = pick(dim);
    const TextInk *number =
        pick([&](const TextInk &t) { return mtext(t) && digits.match(t.string).hasMatch(); });
    if (!number)
        number = pick(mtext);
    const TextInk *any =
        pick([&](const TextInk &t) { return mtext(t) && !t.string.isEmpty() && &t != number; });
    const TextInk *copied = pick([&](const TextInk &t) {
        return mtext(t) && !t.string.isEmpty() && &t != number && &t != any;
    });
    const TextInk *alone = pick([&](const TextInk &t) {
        return !dim(t) && apart(t, 2.0) && &t != number && &t != any && &t != copied;
    });

    struct Plant {
        const char *name;
        const TextInk *on;
        std::function<Entity *(Block &, const TextInk &)> plant;
        InkFinding::Kind kind;
        bool found;
    };
    const auto layer = [](Entity *e, const char *name) {
        try {
            e->Layer(QString::fromUtf8(name));
        } catch (const std::exception &) {
            // a sheet without that layer: the line stays on layer 0
        }
        return e;
    };
    const std::vector<Plant> plants{
        {"a leader through a dimension's value", value,
         [](Block &ms, const TextInk &t) -> Entity * {
             const Point c = t.ink.center();
             MLeader *m = ms.AddMLeader({c.x - 4, c.y + 8, 0, c.x + 4, c.y - 8, 0});
             m->text = QStringLiteral("5");
             m->text_height = 3.5;
             return m;
         },
         InkFinding::Kind::LineOnText, true},
        {"a centre line through a tray number", number,
         [&](Block &ms, const TextInk &t) -> Entity * {
             const Point c = t.ink.center();
             return layer(ms.AddLine(Point(c.x, c.y - 10), Point(c.x, c.y + 10)), "中心线");
         },
         InkFinding::Kind::LineOnText, true},
        {"a text on an outline", any,
         [&](Block &ms, const TextInk &t) -> Entity * {
             const Point c = t.ink.center();
             return layer(ms.AddCircle(Point(c.x - 10, c.y), 10), "设备轮廓线");
         },
         InkFinding::Kind::LineOnText, true},
        {"two texts touching", copied,
         [](Block &ms, const TextInk &t) -> Entity * {
             Affine down;
             down.f = -t.ink.height() - 0.1;
             return ms.adopt(t.entity->transformed(down));
         },
         InkFinding::Kind::TextsNear, true},
        {"a line 0.3 mm above a text", alone,
         [](Block &ms, const TextInk &t) -> Entity * {
             // Its ink 0.125 mm a side of its middle at the default weight of 0.25 mm.
             const double y = t.ink.y1 + 0.3 + 0.125;
             return ms.AddLine(Point(t.ink.x0 - 2, y), Point(t.ink.x1 + 2, y));
         },
         InkFinding::Kind::LineOnText, false},
    };
    QStringList missed;
    std::vector<std::pair<const Plant *, Entity *>> planted;
    for (const Plant &p : plants)
        if (p.on)
            planted.emplace_back(&p, p.plant(drawn.ModelSpace(), *p.on));
        else
            missed << QString::fromUtf8(p.name) + ": the drawing has no text to plant it on";
    const std::vector<InkFinding> found = read_ink(drawn);
    for (const auto &[p, e] : planted) {
        const Entity *target = p->on->entity;
        bool seen = false;
        QStringList lines;
        for (const InkFinding &f : found) {
            const bool pair =
                (f.text == target && f.other == e) ||
                (p->kind == InkFinding::Kind::TextsNear && f.text == e && f.other == target);
            seen = seen || (f.kind == p->kind && pair);
            if (f.text == e || f.other == e)
                lines << describe(f);
        }
        const QString what = QString::fromUtf8(p->name);
        if (p->found && !seen)
            missed << QStringLiteral("%1 (on %2) not found; found of it: %3")
                          .arg(what, p->on->string, lines.isEmpty() ? "nothing" : lines.join("; "));
        if (!p->found && !lines.isEmpty())
            missed << QStringLiteral("%1 (on %2) found: %3")
                          .arg(what, p->on->string, lines.join("; "));
    }
    return missed;
}

}  // namespace vm_test
