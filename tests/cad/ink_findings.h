#pragma once
// The pixel reading of a saved drawing (vm::cad::read_ink) as the sweeps report it: each
// finding with the label the sheet readers give its text ("MTEXT 12", "BALLOON 5",
// "DIMENSION 450", "TEXT 1:50"), what it is found against, and the reading's own line.
#include <QRegularExpression>
#include <QString>

#include <vector>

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

}  // namespace vm_test
