/*
 * Finds texts that foreign lines touch or other texts crowd, by drawing small pictures and
 * comparing pixels. read_ink flattens the model space into leaves, estimates a box for each and
 * puts the boxes in a grid. For each text it draws that text alone, fills the hull of its ink, and
 * asks the grid which leaves may come near. Those are drawn on the same patch, so pixel positions
 * compare directly, and a hit becomes an InkFinding that describe turns into a line of text. The
 * boxes only choose candidates; the pixels decide.
 */
#include "cad/inkread.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

#include "cad/dimindex.h"
#include "cad/dimlayout.h"
#include "cad/document.h"
#include "cad/entities.h"
#include "cad/render.h"
#include "cad/sheetkit.h"
#include "cad/textcodes.h"
#include "core/textnum.h"

namespace vm::cad {

namespace {

// An empty box has infinite bounds, and an overflowing transform can give them too; neither can be
// placed in the grid.
bool finite(const Box &b)
{
    return !b.empty() && std::isfinite(b.x0) && std::isfinite(b.x1) && std::isfinite(b.y0) &&
           std::isfinite(b.y1);
}

// Pixels at least this opaque are ink.
constexpr int kInk = 128;

// Tells which kinds can draw text, not whether this entity does: a leader with an empty string
// passes here and is dropped later for its empty text box.
bool has_text(const Entity &e)
{
    switch (e.kind()) {
    case Kind::Text:
    case Kind::MText:
    case Kind::DimAligned:
    case Kind::DimRotated:
    case Kind::MLeader:
        return true;
    case Kind::Line:
    case Kind::Circle:
    case Kind::Arc:
    case Kind::Ellipse:
    case Kind::Polyline:
    case Kind::BlockReference:
        return false;
    }
    return false;
}

const char *kind_name(const Entity &e)
{
    switch (e.kind()) {
    case Kind::Line:
        return "line";
    case Kind::Circle:
        return "circle";
    case Kind::Arc:
        return "arc";
    case Kind::Ellipse:
        return "ellipse";
    case Kind::Polyline:
        return "polyline";
    case Kind::Text:
        return "text";
    case Kind::MText:
        return "mtext";
    case Kind::DimAligned:
    case Kind::DimRotated:
        return "dimension";
    case Kind::MLeader:
        return "leader";
    case Kind::BlockReference:
        return "insert";
    }
    return "?";
}

// One leaf as the reading sees it: the box of all its ink and of its text's, in sheet units.
struct Leaf {
    const DrawnLeaf *drawn;
    Box box, text;
    double text_height = 0;
    QString string;
};

// Dimensions and leaders are laid out first, because their text and lines come from the layout and
// each needs a box of its own. For plain texts both boxes are the same, and for other kinds the
// text box stays empty.
Leaf leaf_of(const DrawnLeaf &d, ChainPlaces &places)
{
    Leaf l{&d, {}, {}, 0, {}};
    const Entity &e = *d.entity;
    const double k = d.placement.mean_scale();
    Annotation a;
    bool annotated = false;
    switch (e.kind()) {
    case Kind::DimAligned:
    case Kind::DimRotated: {
        const auto &dim = static_cast<const Dimension &>(e);
        // The same places object later serves the drawing, so the estimated box and the drawn
        // pixels put a chained dimension's text in the same spot.
        a = layout_dimension(dim, places.of(dim));
        annotated = true;
        break;
    }
    case Kind::MLeader:
        a = layout_mleader(static_cast<const MLeader &>(e));
        annotated = true;
        break;
    case Kind::Text: {
        const auto &t = static_cast<const Text &>(e);
        l.text = e.bbox().mapped(d.placement);
        l.text_height = t.height * k;
        l.string = text_plain(t.TextString());
        l.box = l.text;
        return l;
    }
    case Kind::MText: {
        const auto &t = static_cast<const MText &>(e);
        l.text = e.bbox().mapped(d.placement);
        l.text_height = t.height * k;
        l.string = mtext_plain_lines(t.TextString()).join(u' ');
        l.box = l.text;
        return l;
    }
    case Kind::Line:
    case Kind::Circle:
    case Kind::Arc:
    case Kind::Ellipse:
    case Kind::Polyline:
    case Kind::BlockReference:
        break;
    }
    if (annotated) {
        l.box = a.bbox().mapped(d.placement);
        if (!a.text.isEmpty() && a.text_height > 0) {
            l.text = text_of(a).mapped(d.placement);
            l.text_height = a.text_height * k;
            l.string = mtext_plain_lines(a.text).join(u' ');
        }
        return l;
    }
    l.box = e.bbox().mapped(d.placement);
    return l;
}

// A piece of the sheet in pixels: the window it shows and a picture of it.
struct Patch {
    Box window;
    int w = 0, h = 0;
    double dpmm = 1;
    QImage img;

    Patch(const Box &win, double dpmm) : window(win), dpmm(dpmm)
    {
        // Rounded up so the window's far edge is still covered, and at least one pixel so that a
        // flat window gives a valid image.
        w = std::max(1, int(std::ceil(win.width() * dpmm)));
        h = std::max(1, int(std::ceil(win.height() * dpmm)));
    }
    QImage blank() const
    {
        QImage i(w, h, QImage::Format_ARGB32_Premultiplied);
        i.fill(Qt::transparent);
        return i;
    }
    // The leaves' ink of that kind drawn on a blank picture of the patch.
    QImage draw(const Document &doc, const PlotOptions &o, const std::vector<const DrawnLeaf *> &l,
                int ink, ChainPlaces &places) const
    {
        QImage i = blank();
        QPainter p(&i);
        // The target is the window at dpmm exactly, its top left at the picture's.
        draw_leaves(p, doc, window, QRectF(0, 0, window.width() * dpmm, window.height() * dpmm),
                    dpmm, o, l, ink, places);
        p.end();
        return i;
    }
    Point at(int x, int y) const
    {
        // The half pixel gives the pixel's centre, and y is turned over because image rows run
        // downwards while sheet y runs upwards.
        return {window.x0 + (x + 0.5) / dpmm, window.y1 - (y + 0.5) / dpmm};
    }
};

bool inked(const QImage &i, int x, int y)
{
    // A position outside the picture counts as blank, so within can probe past the border without
    // a check of its own.
    return x >= 0 && y >= 0 && x < i.width() && y < i.height() &&
           qAlpha(reinterpret_cast<const QRgb *>(i.constScanLine(y))[x]) >= kInk;
}

// The pixels of a text as a reader takes it: its ink with the gaps between its glyphs, the
// inside of its ink's convex hull (a line between two digits still runs through the number),
// and their box.
struct Ink {
    std::vector<std::pair<int, int>> pixels;
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    bool empty() const { return pixels.empty(); }
};

// Twice the signed area of the triangle o, a, b: positive for a left turn with y upwards, 0 when
// the three lie on one line.
double turn(const QPointF &o, const QPointF &a, const QPointF &b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// The convex hull of the points, anticlockwise (Andrew's monotone chain).
std::vector<QPointF> hull(std::vector<QPointF> p)
{
    std::sort(p.begin(), p.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
    });
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3)
        return p;
    std::vector<QPointF> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // Dropping zero turns as well as right ones leaves out points in the middle of an edge.
        while (k >= 2 && turn(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The way back builds the other chain. The limit t keeps it from removing points of the first
    // one.
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && turn(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The second chain ends on the starting point again, so the last entry is cut off.
    h.resize(k - 1);
    return h;
}

Ink ink_of(const QImage &i)
{
    // The outermost ink of each row, by the corners of its pixels.
    std::vector<QPointF> ends;
    for (int y = 0; y < i.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(i.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < i.width(); ++x)
            if (qAlpha(row[x]) >= kInk) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first < 0)
            continue;
        // Corners rather than centres give even a single pixel some area: ink from x = 3 to 5 in
        // row 7 yields (3,7), (3,8), (6,7) and (6,8).
        for (const int x : {first, last + 1})
            for (const int dy : {0, 1})
                ends.push_back(QPointF(x, y + dy));
    }
    Ink k;
    if (ends.empty())
        return k;
    const std::vector<QPointF> h = hull(ends);
    QImage filled(i.size(), QImage::Format_ARGB32_Premultiplied);
    filled.fill(Qt::transparent);
    QPainter p(&filled);
    // Without antialiasing a pixel is either filled or blank, so no half-covered edge has to be
    // weighed against kInk.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(h.data(), int(h.size()));
    p.end();
    for (int y = 0; y < filled.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(filled.constScanLine(y));
        const auto *ink = reinterpret_cast<const QRgb *>(i.constScanLine(y));
        // The original ink is joined in, so none is lost where the polygon fill leaves out a pixel
        // at its edge.
        for (int x = 0; x < filled.width(); ++x)
            if (qAlpha(row[x]) >= kInk || qAlpha(ink[x]) >= kInk) {
                k.pixels.push_back({x, y});
                k.x0 = std::min(k.x0, x);
                k.x1 = std::max(k.x1, x);
                k.y0 = std::min(k.y0, y);
                k.y1 = std::max(k.y1, y);
            }
    }
    return k;
}

// Whether other ink lies within r pixels of the text's (r 1: touching, diagonally too).
bool within(const Ink &text, const QImage &other, double r)
{
    // The offsets to probe are worked out once for all pixels. With r = 2.36, n is 3 and (2,1) is
    // kept, since 5 is below 5.57, while (2,2) and (3,0) are not.
    const int n = int(std::ceil(r));
    std::vector<std::pair<int, int>> disc;
    for (int dx = -n; dx <= n; ++dx)
        for (int dy = -n; dy <= n; ++dy)
            if (dx * dx + dy * dy <= r * r + 1e-9)
                disc.push_back({dx, dy});
    for (const auto &[x, y] : text.pixels)
        for (const auto &[dx, dy] : disc)
            if (inked(other, x + dx, y + dy))
                return true;
    return false;
}

}  // namespace

std::vector<InkFinding> read_ink(const Document &doc, const InkOptions &o)
{
    PlotOptions plot;
    plot.monochrome = true;
    plot.linetypes = false;
    // Centring would shift the drawing inside the target whenever the proportions differ slightly,
    // and Patch::at would then give wrong sheet positions.
    plot.center = false;
    plot.background = Qt::transparent;
    // At 300 dpi this is about 11.81 pixels per millimetre, which makes a clearance of 0.2 mm
    // about 2.36 pixels.
    const double dpmm = o.dpi / 25.4;
    const double near_px = o.near_mm * dpmm;

    // Each Leaf keeps a pointer into this vector, so it must not grow or be reordered while leaves
    // is in use.
    const std::vector<DrawnLeaf> drawn = drawn_leaves(doc, plot);
    ChainPlaces places;
    std::vector<Leaf> leaves;
    leaves.reserve(drawn.size());
    for (const DrawnLeaf &d : drawn)
        leaves.push_back(leaf_of(d, places));
    // Every leaf by where its ink may lie (line widths and glyphs past the estimates).
    constexpr double kSlack = 2;
    dimlayout::BoxGrid grid(8);
    for (size_t i = 0; i < leaves.size(); ++i)
        if (finite(leaves[i].box))
            grid.add(grown(leaves[i].box, kSlack), uint32_t(i));

    std::vector<InkFinding> found;
    std::vector<std::pair<size_t, size_t>> near_pairs;
    for (size_t i = 0; i < leaves.size(); ++i) {
        const Leaf &t = leaves[i];
        if (!has_text(*t.drawn->entity) || !finite(t.text) || !(t.text_height > 0))
            continue;
        // Wide enough for any glyph the estimate misses.
        const double pad = std::max(1.0, t.text_height) + 0.5 * t.text.width() + kSlack;
        // A text 10 wide and 3 high gets a pad of 3 + 5 + 2 = 10. Ink outside the patch is not
        // seen at all, so the pad has to cover both a poor estimate and the clearance.
        const Patch patch(grown(t.text, pad), dpmm);
        // Multiplied as doubles because w * h could overflow an int. At 300 dpi the bound is a
        // square of about 535 mm.
        if (double(patch.w) * patch.h > 4e7)
            continue;  // a text larger than any sheet: nothing a reader would read
        const Ink ink = ink_of(patch.draw(doc, plot, {t.drawn}, InkText, places));
        if (ink.empty())
            continue;
        Box reach;
        reach.add(patch.at(ink.x0, ink.y0));
        reach.add(patch.at(ink.x1, ink.y1));
        // The corners above are pixel centres, so two pixels are added to the clearance for the
        // half pixels and rounding.
        reach = grown(reach, o.near_mm + 2 / dpmm);
        std::vector<size_t> near;
        dimlayout::Work unbounded{1LL << 62};
        // Skipping i itself is what exempts a text from its own dimension or leader lines, as they
        // belong to the same leaf. Returning false keeps the search going, so near gathers every
        // hit.
        grid.any(reach, unbounded, [&](uint32_t id) {
            if (id != i && overlaps(grown(leaves[id].box, kSlack), reach, 0))
                near.push_back(id);
            return false;
        });
        // Sorting puts the findings of one text in drawing order, and each leaf is then drawn once
        // however often the grid reports it.
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        // The centre of the ink's box, which need not itself be an inked pixel.
        const Point middle = patch.at((ink.x0 + ink.x1) / 2, (ink.y0 + ink.y1) / 2);
        const auto finding = [&](InkFinding::Kind kind, size_t other) {
            InkFinding f;
            f.kind = kind;
            f.text_slot = t.drawn->top;
            f.other_slot = leaves[other].drawn->top;
            f.text = t.drawn->entity;
            f.other = leaves[other].drawn->entity;
            f.text_string = t.string;
            f.other_string = leaves[other].string;
            f.at = middle;
            found.push_back(f);
        };
        // Lines not its own: all at once, then one by one to name them.
        std::vector<const DrawnLeaf *> lines;
        for (size_t k : near)
            lines.push_back(leaves[k].drawn);
        // One picture of all neighbours settles the case where nothing touches; only after a hit
        // is each drawn alone. Neighbouring texts may stay in the list, since InkStrokes draws
        // nothing for them but does draw a dimension's lines.
        if (!lines.empty() && within(ink, patch.draw(doc, plot, lines, InkStrokes, places), 1.0))
            for (size_t k : near)
                if (within(ink, patch.draw(doc, plot, {leaves[k].drawn}, InkStrokes, places), 1.0))
                    finding(InkFinding::Kind::LineOnText, k);
        // Texts near it, each pair once.
        for (size_t k : near) {
            const Leaf &u = leaves[k];
            if (!has_text(*u.drawn->entity) || u.text.empty())
                continue;
            // The smaller index goes first, so leaves 3 and 7 make the same pair from either side.
            const std::pair<size_t, size_t> pair{std::min(i, k), std::max(i, k)};
            if (std::find(near_pairs.begin(), near_pairs.end(), pair) != near_pairs.end())
                continue;
            // The test is not symmetric: this text counts with its filled hull, the other with its
            // bare ink. Only hits are recorded, so a pair missed here can still be found when the
            // other text has its turn.
            if (within(ink, patch.draw(doc, plot, {u.drawn}, InkText, places), near_px)) {
                near_pairs.push_back(pair);
                finding(InkFinding::Kind::TextsNear, k);
            }
        }
    }
    return found;
}

// Gives lines such as: text/A "12" (slot 4) touched by line/B (slot 9), followed by the position.
QString describe(const InkFinding &f)
{
    const auto name = [](const Entity *e, const QString &s, size_t slot) {
        QString n =
            e ? QString::fromLatin1(kind_name(*e)) + u'/' + e->Layer() : QStringLiteral("?");
        if (!s.isEmpty())
            n += QStringLiteral(" \"%1\"").arg(s);
        return n + QStringLiteral(" (slot %1)").arg(slot);
    };
    const QString what = f.kind == InkFinding::Kind::LineOnText ? QStringLiteral("touched by")
                                                                : QStringLiteral("near");
    // All five values go into one arg call, so a %1 inside a drawing's own text is not taken for a
    // place marker.
    return QStringLiteral("%1 %2 %3 at %4, %5")
        .arg(name(f.text, f.text_string, f.text_slot), what,
             name(f.other, f.other_string, f.other_slot), vm::fixed_text(f.at.x, 1),
             vm::fixed_text(f.at.y, 1));
}

}  // namespace vm::cad
