#pragma once
// Geometry of dimensions and multileaders, computed from their points and sizes alone.
// The renderer draws it and the DXF writer stores it as the dimension's geometry block.
#include <QString>
#include <array>
#include <vector>

#include "cad/geom.h"

namespace vm::cad {

class Dimension;
class MLeader;

struct Annotation {
    std::vector<std::array<Point, 2>> lines;
    std::vector<std::array<Point, 3>> arrows;  // filled triangles, tip first
    QString text;
    Point text_at;           // reference point of the text (see attachment)
    double text_rotation = 0.0;
    double text_height = 0.0;
    int attachment = 5;      // MText attachment 1..9; 5 = middle centre
    Box bbox() const;
};

Annotation layout_dimension(const Dimension &dim);
Annotation layout_mleader(const MLeader &leader);

// Rough advance of a text line in drawing units: full width for CJK, narrower for Latin.
double text_width_estimate(const QString &line, double height, double width_factor = 1.0);
// The plain lines of a multiline text's content: paragraph breaks, braces and the
// common formatting codes are taken out.
QStringList mtext_plain_lines(const QString &content);
// Special characters of single-line texts (%%c, %%d, %%p, %%%).
QString text_plain(const QString &content);
// The box of a text of that size placed by its attachment (1..9) at `at`, rotated.
Box text_box(const QStringList &lines, const Point &at, double height, double rotation, int attachment,
             double width_factor = 1.0);

}  // namespace vm::cad
