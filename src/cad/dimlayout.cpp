#include "cad/dimlayout.h"

#include <QRegularExpression>

#include "cad/entities.h"
#include "cad/tables.h"

namespace vm::cad {

namespace {
Point unit(const Point &v, const Point &fallback)
{
    const double l = length(v);
    return l > 1e-12 ? Point(v.x / l, v.y / l) : fallback;
}

std::array<Point, 3> arrow(const Point &tip, const Point &back_dir, double size)
{
    // back_dir points from the tip towards the tail; width a third of the length.
    const Point base = tip + back_dir * size;
    const Point n = perp(back_dir) * (size / 6.0);
    return {tip, base + n, base - n};
}

bool is_wide(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
           (u >= 0xFFE0 && u <= 0xFFE6) || c.isSurrogate();
}
}  // namespace

double text_width_estimate(const QString &line, double height, double width_factor)
{
    double w = 0;
    for (QChar c : line) {
        if (c.isLowSurrogate()) continue;
        w += is_wide(c) ? 1.0 : (c == QLatin1Char(' ') ? 0.35 : 0.62);
    }
    return w * height * width_factor;
}

QString text_plain(const QString &content)
{
    QString s = content;
    s.replace(QStringLiteral("%%c"), QStringLiteral("\u2205"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("%%d"), QStringLiteral("\u00B0"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("%%p"), QStringLiteral("\u00B1"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("%%%"), QStringLiteral("%"));
    return s;
}

QStringList mtext_plain_lines(const QString &content)
{
    QString out;
    out.reserve(content.size());
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('}')) continue;
        if (c == QLatin1Char('\n')) { out += QLatin1Char('\n'); continue; }
        if (c != QLatin1Char('\\') || i + 1 >= content.size()) { out += c; continue; }
        const QChar k = content[i + 1];
        switch (k.toLatin1()) {
        case 'P': out += QLatin1Char('\n'); ++i; break;
        case '~': out += QLatin1Char(' '); ++i; break;
        case '\\': case '{': case '}': out += k; ++i; break;
        case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': ++i; break;
        case 'U': {
            // \U+XXXX
            if (i + 6 < content.size() + 0 && content[i + 2] == QLatin1Char('+')) {
                bool ok = false;
                const uint cp = content.mid(i + 3, 4).toUInt(&ok, 16);
                if (ok) { out += QChar(char16_t(cp)); i += 6; break; }
            }
            out += c;
            break;
        }
        case 'S': {  // stacked text \Sa^b; → a/b
            const qsizetype end = content.indexOf(QLatin1Char(';'), i + 2);
            if (end < 0) { ++i; break; }
            QString st = content.mid(i + 2, end - i - 2);
            st.replace(QLatin1Char('^'), QLatin1Char('/')).replace(QLatin1Char('#'), QLatin1Char('/'));
            out += st;
            i = end;
            break;
        }
        case 'A': case 'C': case 'c': case 'F': case 'f': case 'H': case 'h': case 'Q': case 'q':
        case 'T': case 't': case 'W': case 'w': case 'p': {
            const qsizetype end = content.indexOf(QLatin1Char(';'), i + 2);
            i = end < 0 ? content.size() : end;
            break;
        }
        default: out += c; break;
        }
    }
    return text_plain(out).split(QLatin1Char('\n'));
}

Box text_box(const QStringList &lines, const Point &at, double height, double rotation, int attachment,
             double width_factor)
{
    double w = 0;
    for (const QString &l : lines) w = std::max(w, text_width_estimate(l, height, width_factor));
    const int n = std::max<int>(1, int(lines.size()));
    const double h = height + (n - 1) * height * 5.0 / 3.0;
    const int col = (attachment - 1) % 3, row = (attachment - 1) / 3;
    const double x0 = -w * col / 2.0;
    const double ytop = row == 0 ? 0.0 : (row == 1 ? h / 2 : h);
    const double cs = std::cos(rotation), sn = std::sin(rotation);
    Box b;
    const double xs[2] = {x0, x0 + w}, ys[2] = {ytop - h, ytop};
    for (double x : xs)
        for (double y : ys) b.add(Point(at.x + x * cs - y * sn, at.y + x * sn + y * cs));
    return b;
}

Box Annotation::bbox() const
{
    Box b;
    for (const auto &l : lines) { b.add(l[0]); b.add(l[1]); }
    for (const auto &a : arrows) for (const auto &p : a) b.add(p);
    if (!text.isEmpty() && text_height > 0)
        b.add(text_box(mtext_plain_lines(text), text_at, text_height, text_rotation, attachment));
    return b;
}

Annotation layout_dimension(const Dimension &dim)
{
    Annotation a;
    const DimStyle *st = dim.style;
    const double sc = st ? st->scale : 1.0;
    const double asz = dim.ArrowheadSize();
    const double txt = dim.TextHeight();
    const double exo = (st ? st->ext_offset : 0.625) * sc;
    const double exe = (st ? st->ext_extend : 1.25) * sc;
    const double gap = (st ? st->text_gap : 0.625) * sc;

    const Point u = dim.direction();
    const Point n = perp(u);
    const Point q1 = dim.ext1 + n * dot(dim.line_point - dim.ext1, n);
    const Point q2 = dim.ext2 + n * dot(dim.line_point - dim.ext2, n);

    for (const auto &[p, q] : {std::pair{dim.ext1, q1}, std::pair{dim.ext2, q2}}) {
        const Point v = q - p;
        const double l = length(v);
        if (l < 1e-9) continue;
        const Point d = v * (1.0 / l);
        a.lines.push_back({p + d * std::min(exo, l), q + d * exe});
    }

    const double span = distance(q1, q2);
    const Point w = unit(q2 - q1, u);
    // Text along the dimension line at the given position, above it.
    const double s = dot(dim.line_point - q1, w);
    double lo = 0, hi = span;
    const bool inside = span >= 2.5 * asz;
    if (inside) {
        a.arrows.push_back(arrow(q1, w, asz));
        a.arrows.push_back(arrow(q2, w * -1.0, asz));
    } else {
        a.arrows.push_back(arrow(q1, w * -1.0, asz));
        a.arrows.push_back(arrow(q2, w, asz));
        lo = -2 * asz;
        hi = span + 2 * asz;
    }
    lo = std::min(lo, s);
    hi = std::max(hi, s);
    a.lines.push_back({q1 + w * lo, q1 + w * hi});

    double ang = std::atan2(w.y, w.x);
    if (ang > kPi / 2 + 1e-9) ang -= kPi;
    else if (ang <= -kPi / 2 + 1e-9) ang += kPi;
    const Point tdir(std::cos(ang), std::sin(ang));
    const Point up = perp(tdir);
    a.text = dim.DimensionText();
    a.text_height = txt;
    a.text_rotation = ang;
    a.attachment = 5;
    const Point on_line = q1 + w * s;
    const bool above = st ? st->text_above : true;
    a.text_at = above ? on_line + up * (gap + txt / 2.0) : on_line;
    return a;
}

Annotation layout_mleader(const MLeader &m)
{
    Annotation a;
    const auto &v = m.vertices;
    if (v.empty()) return a;
    const double h = m.text_height;
    const double asz = m.ArrowheadSize();
    for (size_t i = 1; i < v.size(); ++i) a.lines.push_back({v[i - 1], v[i]});
    if (v.size() >= 2) a.arrows.push_back(arrow(v[0], unit(v[1] - v[0], Point(1, 0)), asz));
    const Point last = v.back();
    double side = 1.0;
    if (v.size() >= 2 && v[v.size() - 1].x < v[v.size() - 2].x) side = -1.0;
    const double dogleg = m.landing_gap >= 0 ? m.landing_gap : h;
    const Point land = last + Point(side * dogleg, 0);
    if (dogleg > 0) a.lines.push_back({last, land});
    a.text = m.text;
    a.text_height = h;
    a.text_rotation = 0;
    a.attachment = side > 0 ? 4 : 6;  // middle left / middle right
    a.text_at = land + Point(side * h * 0.25, 0);
    return a;
}

}  // namespace vm::cad
