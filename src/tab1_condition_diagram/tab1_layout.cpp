#include "tab1_condition_diagram/tab1_layout.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "cad/cad.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"
#include "core/textnum.h"

namespace vm::tab1 {

using vm::cad::Annotation;
using vm::cad::Block;
using vm::cad::Box;
using vm::cad::Document;
using vm::cad::Entity;
using vm::cad::Kind;
using vm::cad::MLeader;
using vm::cad::MText;
using vm::cad::Point;

namespace {

// Sheet millimetres between a text and any other text, and between the elevation and the
// border or the tables.
constexpr double kTextClear = 1.0;
constexpr double kSheetClear = 1.0;
// How a text is moved: in steps of this, at most this far, a balloon's leader kept this long.
constexpr double kStep = 0.25;
constexpr double kMaxSlide = 60;
constexpr double kMinLeader = 3;

Box grown(const Box &b, double d)
{
    Box g = b;
    g.x0 -= d;
    g.y0 -= d;
    g.x1 += d;
    g.y1 += d;
    return g;
}

Box shifted(const Box &b, const Point &d)
{
    Box s = b;
    s.x0 += d.x;
    s.x1 += d.x;
    s.y0 += d.y;
    s.y1 += d.y;
    return s;
}

// Boxes that share more than a rounding error.
bool overlaps(const Box &a, const Box &b)
{
    constexpr double e = 1e-9;
    return !a.empty() && !b.empty() && a.x0 < b.x1 - e && b.x0 < a.x1 - e && a.y0 < b.y1 - e &&
           b.y0 < a.y1 - e;
}

bool inside(const Box &a, const Box &room)
{
    return a.x0 >= room.x0 && a.x1 <= room.x1 && a.y0 >= room.y0 && a.y1 <= room.y1;
}

// Whether the segment a–b passes through the box (clipped against its four sides).
bool segment_meets(const Point &a, const Point &b, const Box &box)
{
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] <= 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 >= t1)
            return false;
    }
    return true;
}

Box text_of(const Annotation &a)
{
    if (a.text.isEmpty() || a.text_height <= 0)
        return Box();
    return vm::cad::text_box(vm::cad::mtext_plain_lines(a.text), a.text_at, a.text_height,
                             a.text_rotation, a.attachment);
}

// Whether any line, arrow or the text of an annotation meets the box.
bool annotation_meets(const Annotation &a, const Box &box)
{
    for (const auto &l : a.lines)
        if (segment_meets(l[0], l[1], box))
            return true;
    for (const auto &arrow : a.arrows)
        for (int i = 0; i < 3; ++i)
            if (segment_meets(arrow[size_t(i)], arrow[size_t((i + 1) % 3)], box))
                return true;
    return overlaps(text_of(a), box);
}

bool is_dimension(const Entity *e)
{
    return e->kind() == Kind::DimAligned || e->kind() == Kind::DimRotated;
}

// The box of a label's text where it stands now; a balloon's with its landing, so that no
// other text sits on the short line that leads into its number.
Box label_box(const Label &l, const vm::cad::TextPlaces &places)
{
    if (l.role == Label::Role::Dimension) {
        const auto &dim = *static_cast<const vm::cad::Dimension *>(l.text);
        return text_of(vm::cad::layout_dimension(dim, vm::cad::place_of(places, dim)));
    }
    if (l.text->kind() != Kind::MLeader)
        return l.text->bbox();
    const auto *m = static_cast<const MLeader *>(l.text);
    Box b = text_of(vm::cad::layout_mleader(*m));
    b.add(m->vertices.back());
    return b;
}

// Height of a label's text.
double text_height(const Label &l)
{
    if (l.role == Label::Role::Dimension)
        return static_cast<const vm::cad::Dimension *>(l.text)->TextHeight();
    if (l.text->kind() == Kind::MLeader)
        return static_cast<const MLeader *>(l.text)->text_height;
    return static_cast<const MText *>(l.text)->height;
}

// The balloon's landing, the point its leader ends in.
Point &landing(const Label &l) { return static_cast<MLeader *>(l.text)->vertices.back(); }

bool is_balloon(const Label &l)
{
    return l.role == Label::Role::Balloon || l.role == Label::Role::StackedBalloon;
}

// Moves a label's text by d: a balloon by its landing, its arrow staying; a dimension by its
// text position along its own line.
void move(const Label &l, const Point &d)
{
    if (l.role == Label::Role::Dimension) {
        auto *dim = static_cast<vm::cad::Dimension *>(l.text);
        dim->line_point = dim->line_point + d;
        return;
    }
    if (is_balloon(l)) {
        landing(l) = landing(l) + d;
        return;
    }
    auto *t = static_cast<MText *>(l.text);
    t->insertion = t->insertion + d;
}

// The point a move shifts: a text's insertion, a balloon's landing, a dimension's text
// position.
Point &anchor(const Label &l)
{
    if (l.role == Label::Role::Dimension)
        return static_cast<vm::cad::Dimension *>(l.text)->line_point;
    if (is_balloon(l))
        return landing(l);
    return static_cast<MText *>(l.text)->insertion;
}

// Directions a label may slide in, each one way (outwards) or both ways.
struct Slide {
    Point dir;
    bool both;
    double back = kMaxSlide;  // how far it may go against dir
};

std::vector<Slide> slides_of(const Label &l)
{
    switch (l.role) {
    case Label::Role::TrayNumber:
        return {{Point(1, 0), true}};
    case Label::Role::OpeningMark:
        return {{Point(0, -1), true}, {Point(1, 0), false}};
    case Label::Role::NozzleMark:
        return {{l.along, false}, {vm::cad::perp(l.along), true}};
    case Label::Role::Dimension:
        return {{static_cast<const vm::cad::Dimension *>(l.text)->direction(), true}};
    case Label::Role::Balloon:
    case Label::Role::StackedBalloon: {
        const auto *m = static_cast<const MLeader *>(l.text);
        const Point v = m->vertices.back() - m->vertices.front();
        const double len = vm::cad::length(v);
        if (len <= 0)
            return {};
        return {{v * (1.0 / len), true, std::max(0.0, len - kMinLeader)}};
    }
    }
    return {};
}

// The distance from a point to a box (0 inside it).
double distance_to(const Point &p, const Box &b)
{
    const double dx = std::max({b.x0 - p.x, 0.0, p.x - b.x1});
    const double dy = std::max({b.y0 - p.y, 0.0, p.y - b.y1});
    return std::hypot(dx, dy);
}

}  // namespace

SheetRoom sheet_room(const Document &doc, const Tab1Params &p, const WorkingValues &w, int SCfactor)
{
    const QString name = QStringLiteral("c") + p.sheet_size.right(1);
    const Block *sheet = doc.blocks().find(name);
    if (!sheet)
        throw vm::cad::CadError(QStringLiteral("the template has no sheet \"%1\"").arg(name));
    // The border is the heavy frame; what stands inside it besides is tables and notes.
    const auto is_border = [](const Entity *e) {
        return e->kind() == Kind::Line && e->Layer() == u"图框" && e->Lineweight() == 70;
    };
    SheetRoom room;
    for (Entity *e : *sheet)
        if (is_border(e))
            room.border.add(e->bbox());
    for (Entity *e : *sheet) {
        const Box b = e->bbox();
        if (!is_border(e) && !b.empty() && inside(b, room.border))
            room.tables.add(b);
    }
    // The block is inserted at SCfactor and the whole drawing reduced by it again.
    const Point at =
        title_block_point(p.sheet_size, SCfactor, w.H_Cylinder, p.Ha, p.H1, w.H_TOTAL) *
        (1.0 / SCfactor);
    room.border = shifted(room.border, at);
    room.tables = shifted(room.tables, at);
    return room;
}

bool arrange_labels(Block &ms, const Elevation &e, const SheetRoom &room)
{
    const Box free = grown(room.border, -kSheetClear);
    const Box tables = grown(room.tables, kSheetClear);
    // The texts of the dimensions in chains stay where the chains put them; every placed
    // label joins them.
    std::vector<Box> taken;
    const vm::cad::TextPlaces places = vm::cad::chain_places(ms);
    std::unordered_set<const Entity *> alone;
    for (const Label &l : e.labels)
        if (l.role == Label::Role::Dimension)
            alone.insert(l.text);
    const auto &items = ms.entries();
    for (size_t i = e.first; i < items.size(); ++i)
        if (!items[i]->erased() && is_dimension(items[i].get()) && !alone.count(items[i].get())) {
            const auto &dim = *static_cast<vm::cad::Dimension *>(items[i].get());
            taken.push_back(
                text_of(vm::cad::layout_dimension(dim, vm::cad::place_of(places, dim))));
        }

    // No text stands on an opening.
    std::vector<const vm::cad::Circle *> openings;
    for (const Label &l : e.labels)
        if (l.opening)
            openings.push_back(l.opening);

    std::vector<Point> moved(e.labels.size(), Point(0, 0));
    bool all_clear = true;
    for (size_t i = 0; i < e.labels.size(); ++i) {
        const Label &l = e.labels[i];
        if (l.role == Label::Role::StackedBalloon && l.partner >= 0) {
            // It starts from its first balloon's landing, wherever that went.
            const Point d = moved[size_t(l.partner)];
            for (Point &v : static_cast<MLeader *>(l.text)->vertices)
                v = v + d;
        }
        Point base(0, 0);
        if (l.role == Label::Role::OpeningMark && l.opening) {
            // Beside the opening: right of the circle, hanging from its centre line as before.
            const auto *t = static_cast<MText *>(l.text);
            base.x = l.opening->center.x + l.opening->radius + kTextClear - t->insertion.x;
        }
        const double side_clear = std::max(0.0, text_height(l) / 2 - kTextClear);
        const auto clear = [&](const Point &d) {
            // Laid out where the move would put it (a dimension's text may change sides).
            Point &at = anchor(l);
            const Point keep = at;
            at = keep + base + d;
            const Box b = label_box(l, places);
            const bool balloon_clear = !is_balloon(l) || [&] {
                // The leader, too, must keep off the tables and inside the border.
                const Annotation a = vm::cad::layout_mleader(*static_cast<MLeader *>(l.text));
                return inside(a.bbox(), free) && !annotation_meets(a, tables);
            }();
            at = keep;
            if (!balloon_clear || !inside(b, free) || overlaps(b, tables))
                return false;
            if (l.role != Label::Role::Dimension)  // a diameter stands on its own opening
                for (const vm::cad::Circle *c : openings)
                    if (distance_to(c->center, b) < c->radius + kTextClear - 1e-9)
                        return false;
            // Side by side, two texts keep half a text height apart, so that they do not
            // read as one ("12" beside "M5").
            Box g = grown(b, kTextClear);
            g.x0 -= side_clear;
            g.x1 += side_clear;
            return std::none_of(taken.begin(), taken.end(),
                                [&](const Box &t) { return overlaps(g, t); });
        };
        const std::vector<Slide> slides = slides_of(l);
        std::optional<Point> found;
        if (clear(Point(0, 0)))
            found = Point(0, 0);
        for (int k = 1; !found && k * kStep <= kMaxSlide; ++k) {
            const double s = k * kStep;
            for (const Slide &sl : slides) {
                if (clear(sl.dir * s)) {
                    found = sl.dir * s;
                    break;
                }
                if (sl.both && s <= sl.back && clear(sl.dir * -s)) {
                    found = sl.dir * -s;
                    break;
                }
            }
        }
        if (!found) {
            all_clear = false;
            found = Point(0, 0);
        }
        const Point d = base + *found;
        move(l, d);
        moved[i] = d;
        taken.push_back(label_box(l, places));
    }
    return all_clear;
}

bool fits_sheet(const Block &ms, const Elevation &e, const SheetRoom &room)
{
    const Box free = grown(room.border, -kSheetClear);
    const Box tables = grown(room.tables, kSheetClear);
    const vm::cad::TextPlaces places = vm::cad::chain_places(ms);
    const auto &items = ms.entries();
    for (size_t i = e.first; i < items.size(); ++i) {
        const Entity *x = items[i].get();
        if (x->erased())
            continue;
        const auto *dim = is_dimension(x) ? static_cast<const vm::cad::Dimension *>(x) : nullptr;
        const Box b = dim ? vm::cad::layout_dimension(*dim, vm::cad::place_of(places, *dim)).bbox()
                          : x->bbox();
        if (b.empty())
            continue;
        if (!inside(b, free))
            return false;
        if (!overlaps(b, tables))
            continue;
        // A box over the tables may still hold lines that pass them by.
        switch (x->kind()) {
        case Kind::Line: {
            const auto *l = static_cast<const vm::cad::Line *>(x);
            if (segment_meets(l->start, l->end, tables))
                return false;
            break;
        }
        case Kind::MLeader:
            if (annotation_meets(vm::cad::layout_mleader(*static_cast<const MLeader *>(x)), tables))
                return false;
            break;
        case Kind::DimAligned:
        case Kind::DimRotated:
            if (annotation_meets(vm::cad::layout_dimension(*dim, vm::cad::place_of(places, *dim)),
                                 tables))
                return false;
            break;
        default:
            return false;
        }
    }
    return true;
}

QByteArray condition_template()
{
    QFile f(kConditionTemplate);
    if (!f.open(QIODevice::ReadOnly))
        throw vm::cad::CadError(
            QStringLiteral("the drawing \"%1\" cannot be read").arg(kConditionTemplate));
    return f.readAll();
}

namespace {

struct NoProgress : DrawProgress {
    void drawing_started() override {}
    void progress(int) override {}
    void progress_in_time(int, int) override {}
};

// Draws the elevation at that factor into a document of its own, reduces it, arranges its
// texts and tells whether it all lies in the sheet's room.
bool fits_at(const QByteArray &template_dxf, const Tab1Params &p, const WorkingValues &w,
             int SCfactor)
{
    Document doc(nullptr, kConditionTemplate);
    vm::cad::read_dxf_data(doc, template_dxf, kConditionTemplate);
    doc.ActiveDimStyle(doc.DimStyles().Item(QStringLiteral("qz1-") + int_text(SCfactor)));
    NoProgress quiet;
    const Elevation e = draw_elevation(doc, p, w, SCfactor, quiet);
    Block &ms = doc.ModelSpace();
    cad_scaling(ms, SCfactor, Point(0, 0, 0));
    const SheetRoom room = sheet_room(doc, p, w, SCfactor);
    return arrange_labels(ms, e, room) && fits_sheet(ms, e, room);
}

}  // namespace

std::optional<int> fitting_scfactor(const QByteArray &template_dxf, const Tab1Params &p,
                                    const WorkingValues &w)
{
    if (scale_refusal(p.sheet_size, w.H_TOTAL))
        return std::nullopt;
    const int first = choose_scfactor(p.sheet_size, w.H_TOTAL);
    for (int f : scfactor_list())
        if (f >= first && fits_at(template_dxf, p, w, f))
            return f;
    return std::nullopt;
}

std::optional<QString> layout_refusal(const QByteArray &template_dxf, const Tab1Params &p,
                                      const WorkingValues &w)
{
    if (auto too_tall = scale_refusal(p.sheet_size, w.H_TOTAL))
        return too_tall;
    if (fitting_scfactor(template_dxf, p, w))
        return std::nullopt;
    // Sheets from small to large; the first larger one that holds the drawing.
    bool larger = false;
    for (const char *s : {"A3", "A2", "A1"}) {
        const QString name = QString::fromLatin1(s);
        if (larger) {
            Tab1Params on = p;
            on.sheet_size = name;
            if (fitting_scfactor(template_dxf, on, w))
                return sheet_refusal(p.sheet_size, w.H_TOTAL, name);
        }
        larger = larger || name == p.sheet_size;
    }
    return sheet_refusal(p.sheet_size, w.H_TOTAL, std::nullopt);
}

}  // namespace vm::tab1
