#include "cad/dimlayout.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>

#include "cad/document.h"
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
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
           (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
           (u >= 0xFFE0 && u <= 0xFFE6) || c.isSurrogate();
}
}  // namespace

double text_width_estimate(const QString &line, double height, double width_factor)
{
    // Advances in text heights (cap heights) of the font the renderer draws with (Source
    // Han Sans / Noto Sans CJK), so that a box the layer works out holds what the pictures
    // show; CAD fonts are narrower.
    static constexpr float kAscii[95] = {
        0.31f, 0.44f, 0.65f, 0.76f, 0.76f, 1.26f, 0.93f, 0.38f, 0.46f, 0.46f, 0.64f, 0.76f,
        0.38f, 0.47f, 0.38f, 0.53f, 0.76f, 0.76f, 0.76f, 0.76f, 0.76f, 0.76f, 0.76f, 0.76f,
        0.76f, 0.76f, 0.38f, 0.38f, 0.76f, 0.76f, 0.76f, 0.65f, 1.29f, 0.83f, 0.90f, 0.87f,
        0.94f, 0.80f, 0.75f, 0.94f, 0.99f, 0.40f, 0.73f, 0.88f, 0.74f, 1.11f, 0.99f, 1.01f,
        0.86f, 1.01f, 0.87f, 0.81f, 0.82f, 0.98f, 0.78f, 1.20f, 0.78f, 0.72f, 0.82f, 0.46f,
        0.53f, 0.46f, 0.76f, 0.76f, 0.83f, 0.77f, 0.84f, 0.70f, 0.85f, 0.76f, 0.44f, 0.77f,
        0.83f, 0.38f, 0.38f, 0.75f, 0.39f, 1.26f, 0.83f, 0.83f, 0.85f, 0.85f, 0.53f, 0.64f,
        0.51f, 0.83f, 0.71f, 1.09f, 0.68f, 0.71f, 0.65f, 0.46f, 0.37f, 0.46f, 0.76f};
    double w = 0;
    for (QChar c : line) {
        if (c.isLowSurrogate())
            continue;
        const ushort u = c.unicode();
        if (u >= 0x20 && u < 0x7F)
            w += kAscii[u - 0x20];
        else if (is_wide(c) || u >= 0x2000 || u == 0xB1 || u == 0xD7)
            w += 1.37;  // CJK, ∅, ±, × …
        else if (c.isUpper())
            w += 0.9;
        else
            w += 0.8;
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
        if (c == QLatin1Char('{') || c == QLatin1Char('}'))
            continue;
        if (c == QLatin1Char('\n')) {
            out += QLatin1Char('\n');
            continue;
        }
        if (c != QLatin1Char('\\') || i + 1 >= content.size()) {
            out += c;
            continue;
        }
        const QChar k = content[i + 1];
        switch (k.toLatin1()) {
        case 'P':
            out += QLatin1Char('\n');
            ++i;
            break;
        case '~':
            out += QLatin1Char(' ');
            ++i;
            break;
        case '\\':
        case '{':
        case '}':
            out += k;
            ++i;
            break;
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
            ++i;
            break;
        case 'U': {
            // \U+XXXX
            if (i + 6 < content.size() + 0 && content[i + 2] == QLatin1Char('+')) {
                bool ok = false;
                const uint cp = content.mid(i + 3, 4).toUInt(&ok, 16);
                if (ok) {
                    out += QChar(char16_t(cp));
                    i += 6;
                    break;
                }
            }
            out += c;
            break;
        }
        case 'S': {  // stacked text \Sa^b; → a/b
            const qsizetype end = content.indexOf(QLatin1Char(';'), i + 2);
            if (end < 0) {
                ++i;
                break;
            }
            QString st = content.mid(i + 2, end - i - 2);
            st.replace(QLatin1Char('^'), QLatin1Char('/'))
                .replace(QLatin1Char('#'), QLatin1Char('/'));
            out += st;
            i = end;
            break;
        }
        case 'A':
        case 'C':
        case 'c':
        case 'F':
        case 'f':
        case 'H':
        case 'h':
        case 'Q':
        case 'q':
        case 'T':
        case 't':
        case 'W':
        case 'w':
        case 'p': {
            const qsizetype end = content.indexOf(QLatin1Char(';'), i + 2);
            i = end < 0 ? content.size() : end;
            break;
        }
        default:
            out += c;
            break;
        }
    }
    return text_plain(out).split(QLatin1Char('\n'));
}

Box text_box(const QStringList &lines, const Point &at, double height, double rotation,
             int attachment, double width_factor)
{
    double w = 0;
    for (const QString &l : lines)
        w = std::max(w, text_width_estimate(l, height, width_factor));
    const int n = std::max<int>(1, int(lines.size()));
    const double h = height + (n - 1) * height * 5.0 / 3.0;
    const int col = (attachment - 1) % 3, row = (attachment - 1) / 3;
    const double x0 = -w * col / 2.0;
    const double ytop = row == 0 ? 0.0 : (row == 1 ? h / 2 : h);
    const double cs = std::cos(rotation), sn = std::sin(rotation);
    Box b;
    const double xs[2] = {x0, x0 + w}, ys[2] = {ytop - h, ytop};
    for (double x : xs)
        for (double y : ys)
            b.add(Point(at.x + x * cs - y * sn, at.y + x * sn + y * cs));
    return b;
}

Box Annotation::bbox() const
{
    Box b;
    for (const auto &l : lines) {
        b.add(l[0]);
        b.add(l[1]);
    }
    for (const auto &a : arrows)
        for (const auto &p : a)
            b.add(p);
    if (!text.isEmpty() && text_height > 0)
        b.add(text_box(mtext_plain_lines(text), text_at, text_height, text_rotation, attachment));
    return b;
}

namespace {

// The placement of one dimension in its own frame: q1 and q2 are where the dimension line
// meets the extension lines, w points from q1 to q2, s (the given text position) and the
// text centres are distances along w from q1.
struct DimFrame {
    Point q1, q2, w, tdir, up;
    double span = 0, s = 0, ang = 0;
    double c = 0, c_other = 0;  // text centre; for a text moved out, beside the other end
    double text_w = 0, txt = 0, gap = 0, asz = 0, exo = 0, exe = 0;
    bool above = true, inside_arrows = true;
    bool outside = false;  // clear of the extension lines
    bool moved = false;    // moved out because it does not fit
    QString text;
    double centre(const TextPlace &p) const { return moved && p.other_end ? c_other : c; }
};

DimFrame frame_of(const Dimension &dim)
{
    DimFrame f;
    const DimStyle *st = dim.style;
    const double sc = st ? st->scale : 1.0;
    f.asz = dim.ArrowheadSize();
    f.txt = dim.TextHeight();
    f.exo = (st ? st->ext_offset : 0.625) * sc;
    f.exe = (st ? st->ext_extend : 1.25) * sc;
    f.gap = (st ? st->text_gap : 0.625) * sc;
    f.above = st ? st->text_above : true;

    const Point u = dim.direction();
    const Point n = perp(u);
    f.q1 = dim.ext1 + n * dot(dim.line_point - dim.ext1, n);
    f.q2 = dim.ext2 + n * dot(dim.line_point - dim.ext2, n);
    f.span = distance(f.q1, f.q2);
    f.w = unit(f.q2 - f.q1, u);
    f.s = dot(dim.line_point - f.q1, f.w);
    f.inside_arrows = f.span >= 2.5 * f.asz;

    f.ang = std::atan2(f.w.y, f.w.x);
    if (f.ang > kPi / 2 + 1e-9)
        f.ang -= kPi;
    else if (f.ang <= -kPi / 2 + 1e-9)
        f.ang += kPi;
    f.tdir = Point(std::cos(f.ang), std::sin(f.ang));
    f.up = perp(f.tdir);

    f.text = dim.DimensionText();
    for (const QString &l : mtext_plain_lines(f.text))
        f.text_w = std::max(f.text_w, text_width_estimate(l, f.txt));
    const double half = f.text_w / 2;
    const bool clear_outside = f.s - half > f.span || f.s + half < 0;
    const bool fits = f.text_w + 2 * f.gap <= f.span;
    f.outside = clear_outside || !fits;
    f.moved = !clear_outside && !fits;
    f.c = f.c_other = f.s;
    if (f.moved) {
        const bool tie = std::fabs(f.s - f.span / 2) <= 1e-9 * std::max(1.0, f.span);
        const bool second = tie ? dot(f.w, f.tdir) > 0 : f.s > f.span / 2;
        const double off = f.asz + f.gap + half;
        f.c = second ? f.span + off : -off;
        f.c_other = second ? -off : f.span + off;
    }
    return f;
}

// Distance of the text's middle from the dimension line, towards up.
double text_offset(const DimFrame &f, bool far_side)
{
    const double o = f.gap + f.txt / 2;
    if (!far_side)
        return f.above ? o : 0.0;
    return f.above ? -o : o;
}

bool is_dimension(const Entity &e)
{
    return e.kind() == Kind::DimAligned || e.kind() == Kind::DimRotated;
}

// The dimension line as a direction angle in [0, π) and its distance from the origin.
struct LineKey {
    double angle, offset;
};

LineKey line_key(const Dimension &d)
{
    const Point u = d.direction();
    double a = std::atan2(u.y, u.x);
    if (a < 0)
        a += kPi;
    if (a > kPi - 1e-9)
        a -= kPi;
    return {a, dot(d.line_point, perp(Point(std::cos(a), std::sin(a))))};
}

bool same_line(const LineKey &a, const LineKey &b)
{
    return std::fabs(a.angle - b.angle) <= 1e-9 &&
           std::fabs(a.offset - b.offset) <=
               1e-6 * std::max({1.0, std::fabs(a.offset), std::fabs(b.offset)});
}

// A text's box in the frame of its dimension line: along the line, and across it.
struct LineBox {
    double a0, a1, p0, p1;
};

// The chain rule for the dimensions of one dimension line.
void place_line(const std::vector<const Dimension *> &line, TextPlaces &places)
{
    const double a = line_key(*line.front()).angle;
    const Point along(std::cos(a), std::sin(a)), across = perp(along);
    std::vector<DimFrame> frames;
    frames.reserve(line.size());
    for (const Dimension *d : line)
        frames.push_back(frame_of(*d));
    auto box = [&](const DimFrame &f, TextPlace p) {
        const double m = dot(f.q1 + f.w * f.centre(p), along), h = f.text_w / 2;
        const double q = dot(f.up, across) * text_offset(f, p.far_side);
        return LineBox{m - h, m + h, q - f.txt / 2, q + f.txt / 2};
    };
    auto finite = [](const LineBox &b) {
        return std::isfinite(b.a0) && std::isfinite(b.a1) && std::isfinite(b.p0) &&
               std::isfinite(b.p1);
    };
    // Texts placed so far, by where they begin along the line; the middle of each
    // dimension with a text outside.
    std::multimap<double, LineBox> placed;
    std::vector<size_t> outside;
    std::vector<double> mid(frames.size());
    double widest = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const DimFrame &f = frames[i];
        if (!f.outside) {
            const LineBox b = box(f, {});
            if (finite(b))
                placed.emplace(b.a0, b);
        } else {
            // Dimensions far past any drawing (numbers that overflow) are left alone.
            mid[i] = dot(f.q1, along) / 2 + dot(f.q2, along) / 2;
            if (std::isfinite(mid[i]) && finite(box(f, {false, false})) &&
                finite(box(f, {true, true})))
                outside.push_back(i);
            else
                continue;
        }
        widest = std::max(widest, f.text_w);
    }
    if (outside.empty())
        return;
    auto clear = [&](const LineBox &q, double gap) {
        for (auto it = placed.lower_bound(q.a0 - gap - widest); it != placed.end(); ++it) {
            const LineBox &b = it->second;
            if (b.a0 >= q.a1 + gap)
                break;
            if (b.a1 > q.a0 - gap && q.p0 < b.p1 && b.p0 < q.p1)
                return false;
        }
        return true;
    };
    // One dimension after the other from the end the texts read towards, by the middle of
    // each dimension (not of its text: a drawing read back places its texts the same way).
    const bool forward = dot(frames[outside.front()].tdir, along) > 0;
    std::stable_sort(outside.begin(), outside.end(), [&](size_t x, size_t y) {
        return forward ? mid[x] > mid[y] : mid[x] < mid[y];
    });
    bool previous_far = true;
    for (size_t i : outside) {
        const DimFrame &f = frames[i];
        const TextPlace tries[] = {{false, false}, {true, false}, {false, true}, {true, true}};
        TextPlace p{!previous_far, false};
        for (const TextPlace &t : tries) {
            if (t.other_end && !f.moved)
                break;
            if (clear(box(f, t), f.gap)) {
                p = t;
                break;
            }
        }
        const LineBox b = box(f, p);
        placed.emplace(b.a0, b);
        if (p.far_side || p.other_end)
            places[line[i]] = p;
        previous_far = p.far_side;
    }
}

// The chain places of the dimensions of block, or only of those on the line of `only`.
TextPlaces places_in(const Block &block, const Dimension *only)
{
    std::vector<const Dimension *> dims;
    const LineKey key = only ? line_key(*only) : LineKey{0, 0};
    for (const auto &e : block.entries()) {
        if (e->erased() || !is_dimension(*e))
            continue;
        const auto *d = static_cast<const Dimension *>(e.get());
        if (!only || same_line(line_key(*d), key))
            dims.push_back(d);
    }
    return chain_places(dims);
}

}  // namespace

TextPlaces chain_places(const std::vector<const Dimension *> &block_dims)
{
    TextPlaces places;
    std::vector<std::pair<LineKey, const Dimension *>> dims;
    for (const Dimension *d : block_dims) {
        const LineKey k = line_key(*d);
        if (!std::isfinite(k.angle) || !std::isfinite(k.offset))
            continue;
        dims.emplace_back(k, d);
    }
    std::stable_sort(dims.begin(), dims.end(), [](const auto &x, const auto &y) {
        return x.first.angle != y.first.angle ? x.first.angle < y.first.angle
                                              : x.first.offset < y.first.offset;
    });
    std::vector<const Dimension *> line;
    for (size_t i = 0; i < dims.size(); ++i) {
        if (!line.empty() && !same_line(dims[i - 1].first, dims[i].first)) {
            place_line(line, places);
            line.clear();
        }
        line.push_back(dims[i].second);
    }
    if (!line.empty())
        place_line(line, places);
    return places;
}

TextPlaces chain_places(const Block &block) { return places_in(block, nullptr); }

TextPlace place_of(const TextPlaces &places, const Dimension &dim)
{
    const auto it = places.find(&dim);
    return it == places.end() ? TextPlace{} : it->second;
}

Annotation layout_dimension(const Dimension &dim)
{
    TextPlace p;
    if (const Block *b = dim.owner(); b && frame_of(dim).outside)
        p = place_of(places_in(*b, &dim), dim);
    return layout_dimension(dim, p);
}

Annotation layout_dimension(const Dimension &dim, TextPlace place)
{
    const DimFrame f = frame_of(dim);
    Annotation a;
    for (const auto &[p, q] : {std::pair{dim.ext1, f.q1}, std::pair{dim.ext2, f.q2}}) {
        const Point v = q - p;
        const double l = length(v);
        if (l < 1e-9)
            continue;
        const Point d = v * (1.0 / l);
        a.lines.push_back({p + d * std::min(f.exo, l), q + d * f.exe});
    }

    double lo = 0, hi = f.span;
    if (f.inside_arrows) {
        a.arrows.push_back(arrow(f.q1, f.w, f.asz));
        a.arrows.push_back(arrow(f.q2, f.w * -1.0, f.asz));
    } else {
        a.arrows.push_back(arrow(f.q1, f.w * -1.0, f.asz));
        a.arrows.push_back(arrow(f.q2, f.w, f.asz));
        lo = -2 * f.asz;
        hi = f.span + 2 * f.asz;
    }
    // A text outside stands on the dimension line, drawn on under it.
    const double c = f.centre(place);
    const double t0 = f.outside ? c - f.text_w / 2 : c, t1 = f.outside ? c + f.text_w / 2 : c;
    lo = std::min(lo, t0);
    hi = std::max(hi, t1);
    a.lines.push_back({f.q1 + f.w * lo, f.q1 + f.w * hi});

    a.text = f.text;
    a.text_height = f.txt;
    a.text_rotation = f.ang;
    a.attachment = 5;
    a.text_at = f.q1 + f.w * c + f.up * text_offset(f, place.far_side);
    return a;
}

Annotation layout_mleader(const MLeader &m)
{
    Annotation a;
    const auto &v = m.vertices;
    if (v.empty())
        return a;
    const double h = m.text_height;
    const double asz = m.ArrowheadSize();
    for (size_t i = 1; i < v.size(); ++i)
        a.lines.push_back({v[i - 1], v[i]});
    if (v.size() >= 2)
        a.arrows.push_back(arrow(v[0], unit(v[1] - v[0], Point(1, 0)), asz));
    const Point last = v.back();
    double side = 1.0;
    if (v.size() >= 2 && v[v.size() - 1].x < v[v.size() - 2].x)
        side = -1.0;
    const double dogleg = m.landing_gap >= 0 ? m.landing_gap : h;
    const Point land = last + Point(side * dogleg, 0);
    if (dogleg > 0)
        a.lines.push_back({last, land});
    a.text = m.text;
    a.text_height = h;
    a.text_rotation = 0;
    a.attachment = side > 0 ? 4 : 6;  // middle left / middle right
    a.text_at = land + Point(side * h * 0.25, 0);
    return a;
}

}  // namespace vm::cad
