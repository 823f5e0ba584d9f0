/*
 * Holds a drawing in memory and the session that owns the open drawings. Entities enter a block
 * through its Add methods, which check the numbers first, so a refused call leaves the block as it
 * was; adopt then gives the entity its owner and id and counts it. Blocks and the active layer and
 * styles belong to a Document, whose constructor fills the tables with the entries the rest relies
 * on. Drawings are read and written as DXF, and a plot goes to PDF with the options of the layout.
 * Closing a drawing takes it out of the session's list, which may free it, so that step comes
 * last. Errors in arguments or state are thrown as CadError.
 */
#include "cad/document.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <limits>

#include "cad/blockgraph.h"
#include "cad/dxf.h"
#include "cad/render.h"
#include "core/logging.h"

namespace vm::cad {

namespace {
void need_point(const Point &p)
{
    if (!p.finite())
        throw CadError(QStringLiteral("a point coordinate is not a finite number"));
}
void need_finite(double v, const char *what)
{
    // This catches both NaN and the infinities; zero and negative values pass.
    if (!std::isfinite(v))
        throw CadError(QStringLiteral("%1 is not a finite number").arg(QLatin1String(what)));
}
void need_positive(double v, const char *what)
{
    // The comparison alone would let infinity through, hence the isfinite test beside it.
    if (!(std::isfinite(v) && v > 0))
        throw CadError(QStringLiteral("%1 must be a positive number").arg(QLatin1String(what)));
}
// Turns a flat list of coordinates into vertices, dims numbers to each. With dims 3, seven numbers
// are refused because one is left over; with dims 2 and min_points 2, four numbers give two
// vertices. An empty list divides evenly, so it is the minimum count that refuses it.
std::vector<Point> points_of(const std::vector<double> &v, int dims, size_t min_points,
                             const char *what)
{
    if (v.size() % size_t(dims) != 0 || v.size() / size_t(dims) < min_points)
        throw CadError(
            QStringLiteral("%1 needs at least %2 vertices of %3 coordinates each, got %4 numbers")
                .arg(QLatin1String(what))
                .arg(min_points)
                .arg(dims)
                .arg(v.size()));
    std::vector<Point> pts;
    pts.reserve(v.size() / size_t(dims));
    for (size_t i = 0; i < v.size(); i += size_t(dims)) {
        // Flat input has no third number, so z is set to 0; v[i + 2] is read only when dims is 3,
        // otherwise it could run past the end.
        Point p(v[i], v[i + 1], dims == 3 ? v[i + 2] : 0.0);
        need_point(p);
        pts.push_back(p);
    }
    return pts;
}
}  // namespace

// ---------------------------------------------------------------- Block

bool Block::iterator::operator==(const iterator &o) const
{
    // Every index at or past the end counts as the same end position: with 4 items, 4 and 9
    // compare equal. The size is read anew at each comparison, so it follows a list that has grown
    // or shrunk since the iterator was made.
    const size_t n = m_b->m_items.size();
    const size_t a = m_i >= n ? n : m_i, b = o.m_i >= n ? n : o.m_i;
    return m_b == o.m_b && a == b;
}

void Block::check_open() const { m_doc->check_open(); }

void Block::Origin(const Point &p)
{
    check_open();
    need_point(p);
    m_base = p;
}

// Model space must match by its whole name, paper space only by its beginning, so *Paper_Space0 is
// a layout too. InsertBlock refuses these blocks as definitions.
bool Block::IsLayout() const
{
    return m_name.compare(QLatin1String("*Model_Space"), Qt::CaseInsensitive) == 0 ||
           m_name.startsWith(QLatin1String("*Paper_Space"), Qt::CaseInsensitive);
}

// The index counts only entities that are not erased, while erased ones keep their slot in
// m_items. With A, an erased B and C, index 1 gives C. Each call walks from the start, so a loop
// over all indexes costs quadratic time.
Entity *Block::Item(int index) const
{
    check_open();
    if (index < 0 || index >= m_live)
        throw CadError(
            QStringLiteral("index %1 is out of range (%2 entities)").arg(index).arg(m_live));
    int k = 0;
    for (const auto &e : m_items)
        if (!e->m_erased && k++ == index)
            return e.get();
    // Reached only if m_live no longer agrees with the erased marks.
    return nullptr;
}

// Takes ownership; the returned pointer belongs to the block. The entity gets a new id and loses
// its erased mark whatever it carried before. Neither the layer nor the open state is dealt with
// here: add sets the layer and the Add methods check the rest.
Entity *Block::adopt(std::unique_ptr<Entity> e)
{
    e->m_owner = this;
    e->m_id = next_object_id();
    e->m_erased = false;
    m_items.push_back(std::move(e));
    ++m_live;
    m_doc->touch();
    return m_items.back().get();
}

// Removes the entities flagged in which, where which[0] stands for m_items[from], and closes the
// gaps while keeping the order. With 5 items, from 2 and flags {true, false, true}, item 3 moves
// to slot 2 and the list ends with 3 items. Items beyond the end of which are kept. Each flagged
// item lowers m_live by one, so it must still be counted there.
void Block::take_back(size_t from, const std::vector<bool> &which)
{
    size_t out = from;
    for (size_t i = from; i < m_items.size(); ++i) {
        if (i - from < which.size() && which[i - from]) {
            --m_live;
            continue;
        }
        // An item already in its place is left alone; the others are moved down over a slot that
        // was taken back or already emptied.
        if (out != i)
            m_items[out] = std::move(m_items[i]);  // frees what was taken back there
        ++out;
    }
    // Cuts off the slots left over at the end, freeing any entity that was taken back there and
    // not overwritten.
    m_items.resize(out);
}

template <class T> T *Block::add(std::unique_ptr<T> e)
{
    e->m_layer = m_doc->active_layer_index();
    // Taken before the move, so the caller gets the pointer in its own type rather than as an
    // Entity.
    T *raw = e.get();
    adopt(std::move(e));
    return raw;
}

Line *Block::AddLine(const Point &s, const Point &e)
{
    check_open();
    need_point(s);
    need_point(e);
    return add(std::make_unique<Line>(s, e));
}

Circle *Block::AddCircle(const Point &c, double r)
{
    check_open();
    need_point(c);
    need_positive(r, "the radius");
    return add(std::make_unique<Circle>(c, r));
}

Arc *Block::AddArc(const Point &c, double r, double s, double e)
{
    check_open();
    need_point(c);
    need_positive(r, "the radius");
    need_finite(s, "the start angle");
    // Only finiteness is required: an end angle below the start angle is passed on as it is.
    need_finite(e, "the end angle");
    return add(std::make_unique<Arc>(c, r, s, e));
}

Ellipse *Block::AddEllipse(const Point &c, const Point &major, double ratio)
{
    check_open();
    need_point(c);
    need_point(major);
    if (length(major) <= 0)
        throw CadError(QStringLiteral("the major axis of an ellipse must not be zero"));
    // Written as a negated condition so that NaN is refused as well. A ratio of 1 is allowed and
    // gives a circle.
    if (!(std::isfinite(ratio) && ratio > 0 && ratio <= 1))
        throw CadError(QStringLiteral("the radius ratio of an ellipse must lie in (0, 1]"));
    return add(std::make_unique<Ellipse>(c, major, ratio));
}

Polyline *Block::AddPolyline(const std::vector<double> &xyz)
{
    check_open();
    return add(std::make_unique<Polyline>(points_of(xyz, 3, 2, "a polyline"), false));
}

Polyline *Block::AddLightWeightPolyline(const std::vector<double> &xy)
{
    check_open();
    return add(std::make_unique<Polyline>(points_of(xy, 2, 2, "a polyline"), true));
}

Text *Block::AddText(const QString &text, const Point &at, double h)
{
    check_open();
    need_point(at);
    need_positive(h, "the text height");
    auto t = std::make_unique<Text>(text, at, h);
    t->align_point = at;
    t->style = m_doc->ActiveTextStyle().name;
    return add(std::move(t));
}

MText *Block::AddMText(const Point &at, double width, const QString &text)
{
    check_open();
    need_point(at);
    // Unlike the height of a single-line text, a width of 0 is accepted.
    if (!(std::isfinite(width) && width >= 0))
        throw CadError(QStringLiteral("the text width must not be negative"));
    auto t = std::make_unique<MText>(at, width, text);
    const TextStyle &st = m_doc->ActiveTextStyle();
    t->style = st.name;
    // Only a style with a height above 0 sets the height; otherwise the one MText starts with
    // stays.
    if (st.height > 0)
        t->height = st.height;
    return add(std::move(t));
}

DimAligned *Block::AddDimAligned(const Point &p1, const Point &p2, const Point &tp)
{
    check_open();
    need_point(p1);
    need_point(p2);
    need_point(tp);
    return add(std::make_unique<DimAligned>(p1, p2, tp, &m_doc->ActiveDimStyle()));
}

DimRotated *Block::AddDimRotated(const Point &p1, const Point &p2, const Point &loc, double rot)
{
    check_open();
    need_point(p1);
    need_point(p2);
    need_point(loc);
    need_finite(rot, "the rotation angle");
    return add(std::make_unique<DimRotated>(p1, p2, loc, rot, &m_doc->ActiveDimStyle()));
}

MLeader *Block::AddMLeader(const std::vector<double> &vertices, int *leader_index)
{
    check_open();
    auto m = std::make_unique<MLeader>(points_of(vertices, 3, 2, "a multileader"));
    MLeader *r = add(std::move(m));
    // The caller may pass null when the index is of no interest. A new multileader has one leader
    // line, so the index is 0.
    if (leader_index)
        *leader_index = 0;
    return r;
}

BlockReference *Block::InsertBlock(const Point &at, const QString &name, double xs, double ys,
                                   double zs, double rot)
{
    check_open();
    need_point(at);
    Block *def = m_doc->Blocks().find(name);
    // A layout gets the same message as a name that does not exist.
    if (!def || def->IsLayout())
        throw CadError(missing_block_text(name));
    // Negative factors pass and mirror the block on that axis; zero would flatten it.
    for (double s : {xs, ys, zs})
        if (!std::isfinite(s) || s == 0)
            throw CadError(QStringLiteral("a block scale factor must be a non-zero number"));
    need_finite(rot, "the rotation angle");
    // Keeps the insertions free of cycles, since walking a block that contains itself would not
    // end. If A already inserts B, inserting A into B is refused, also when the path leads through
    // further blocks.
    if (block_reaches(def, this))
        throw CadError(
            def == this
                ? QStringLiteral("the block \"%1\" cannot be inserted into itself").arg(name)
                : QStringLiteral(
                      "the block \"%1\" cannot be inserted into \"%2\": it inserts \"%2\"")
                      .arg(name, m_name));
    return add(std::make_unique<BlockReference>(def, at, xs, ys, zs, rot));
}

Box Block::extents() const
{
    // Lives for this call only, so the next call measures the block again and sees its changes.
    BlockExtents boxes;
    return boxes.of(this);
}

// ---------------------------------------------------------------- tables

void Layer::Color(int aci)
{
    // 0 and 256 stand for ByBlock and ByLayer in the colour index, which say nothing for a layer
    // itself.
    if (aci < 1 || aci > 255)
        throw CadError(QStringLiteral("a layer colour must lie in 1..255"));
    color = aci;
}

// The length of one repeat of the pattern. Gaps are stored as negative numbers, so the absolute
// values are summed: CENTER gives 31.75 + 6.35 + 6.35 + 6.35 = 50.8. An empty pattern, such as
// that of Continuous, gives 0, which a caller must not divide by.
double Linetype::total() const
{
    double t = 0;
    for (double d : pattern)
        t += std::fabs(d);
    return t;
}

Layer &LayerTable::Item(const QString &name) const
{
    if (Layer *l = table.find(name))
        return *l;
    throw CadError(QStringLiteral("the drawing has no layer \"%1\"").arg(name));
}

Layer &LayerTable::Add(const QString &name)
{
    if (name.isEmpty())
        throw CadError(QStringLiteral("a layer needs a name"));
    Layer l;
    l.name = name;
    m_doc->touch();
    return table.add(std::move(l));
}

Linetype &LinetypeTable::Item(const QString &name) const
{
    if (Linetype *l = table.find(name))
        return *l;
    throw CadError(QStringLiteral("the line type \"%1\" is not loaded").arg(name));
}

Linetype &LinetypeTable::Add(const QString &name, const QString &description,
                             std::vector<double> pattern)
{
    Linetype t;
    t.name = name;
    t.description = description;
    t.pattern = std::move(pattern);
    return table.add(std::move(t));
}

// Returns the line type if the table has it, leaving its pattern alone, and otherwise adds it from
// the standard list. That list is searched without regard to case, and the new entry takes the
// list's spelling: "dashed2" is stored as DASHED2.
Linetype &LinetypeTable::Load(const QString &name)
{
    // In a pattern a positive number is a dash, a negative one a gap and 0 a dot.
    struct Std {
        const char *name, *desc;
        std::vector<double> pat;
    };
    // ISO-style patterns in millimetres.
    static const Std kStd[] = {
        {"CENTER", "Center ____ _ ____ _ ____ _ ____", {31.75, -6.35, 6.35, -6.35}},
        {"CENTER2", "Center (.5x) ___ _ ___ _ ___", {19.05, -3.175, 3.175, -3.175}},
        {"DASHDOT", "Dash dot __ . __ . __ . __", {12.7, -6.35, 0, -6.35}},
        {"DASHDOT2", "Dash dot (.5x) _._._._._", {6.35, -3.175, 0, -3.175}},
        {"DASHED", "Dashed __ __ __ __ __", {12.7, -6.35}},
        {"DASHED2", "Dashed (.5x) _ _ _ _ _", {6.35, -3.175}},
        {"HIDDEN", "Hidden __ __ __ __ __", {6.35, -3.175}},
        {"HIDDEN2", "Hidden (.5x) _ _ _ _ _", {3.175, -1.5875}},
        {"PHANTOM", "Phantom ______  __  __  ______", {31.75, -6.35, 6.35, -6.35, 6.35, -6.35}},
        {"DOT", "Dot . . . . . . .", {0, -6.35}},
    };
    if (Linetype *l = table.find(name))
        return *l;
    for (const Std &s : kStd)
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return Add(QLatin1String(s.name), QLatin1String(s.desc), s.pat);
    throw CadError(QStringLiteral("the line type \"%1\" is not a standard line type").arg(name));
}

TextStyle &TextStyleTable::Item(const QString &name) const
{
    if (TextStyle *s = table.find(name))
        return *s;
    throw CadError(QStringLiteral("the drawing has no text style \"%1\"").arg(name));
}

TextStyle &TextStyleTable::Add(const QString &name)
{
    TextStyle s;
    s.name = name;
    return table.add(std::move(s));
}

DimStyle &DimStyleTable::Item(const QString &name) const
{
    if (DimStyle *s = table.find(name))
        return *s;
    throw CadError(QStringLiteral("the drawing has no dimension style \"%1\"").arg(name));
}

DimStyle &DimStyleTable::Add(const QString &name)
{
    DimStyle s;
    s.name = name;
    return table.add(std::move(s));
}

QString missing_block_text(const QString &name)
{
    return QStringLiteral("the drawing has no block \"%1\"").arg(name);
}

Block *BlockTable::find(const QString &name) const
{
    // The map is keyed by name_key, here and in Add alike; a lookup by the plain name could miss.
    // Null means there is no such block.
    return m_by_name.value(name_key(name), nullptr);
}

Block &BlockTable::Item(const QString &name) const
{
    if (Block *b = find(name))
        return *b;
    throw CadError(missing_block_text(name));
}

// An existing block of that name is returned as it is, its base point unchanged and the given
// origin ignored.
Block &BlockTable::Add(const Point &origin, const QString &name)
{
    need_point(origin);
    if (name.isEmpty())
        throw CadError(QStringLiteral("a block needs a name"));
    if (Block *b = find(name))
        return *b;
    // The list owns the blocks and the map only points at them. Each block is allocated on its
    // own, so its address holds when the list grows, as the map and m_model need.
    m_blocks.push_back(std::make_unique<Block>(m_doc, name, origin));
    m_by_name.insert(name_key(name), m_blocks.back().get());
    m_doc->touch();
    return *m_blocks.back();
}

// ---------------------------------------------------------------- Layout and plot

void Layout::ConfigName(const QString &c)
{
    if (c.compare(QLatin1String("DWG To PDF.pc3"), Qt::CaseInsensitive) != 0 &&
        c.compare(QLatin1String("None"), Qt::CaseInsensitive) != 0)
        throw CadError(QStringLiteral("the plotter configuration \"%1\" is not available").arg(c));
    config = c;
}

// Only the ending is checked, not whether such a table exists. An empty name is accepted and
// leaves the layout without a style table.
void Layout::StyleSheet(const QString &s)
{
    if (!s.isEmpty() && !s.endsWith(QLatin1String(".ctb"), Qt::CaseInsensitive) &&
        !s.endsWith(QLatin1String(".stb"), Qt::CaseInsensitive))
        throw CadError(QStringLiteral("\"%1\" is not a plot style table").arg(s));
    style_sheet = s;
}

void Layout::PlotRotation(int r)
{
    if (r < 0 || r > 3)
        throw CadError(QStringLiteral("the plot rotation must be 0..3"));
    rotation = r;
}

void Layout::PlotType(int t)
{
    if (t < 0 || t > 5)
        throw CadError(QStringLiteral("the plot type must be 0..5"));
    plot_type = t;
}

// A failed plot is logged and reported as false, whereas a closed drawing throws.
bool Plot::PlotToFile(const QString &path)
{
    m_doc->check_open();
    const Layout &l = m_doc->layout();
    PlotOptions o;
    // The style table is recognised by its name alone; its contents are not read here.
    o.monochrome = l.style_sheet.compare(QLatin1String("monochrome.ctb"), Qt::CaseInsensitive) == 0;
    o.lineweights = l.lineweights;
    o.rotation = l.rotation;
    // Type 2 plots the drawing limits; the other types leave this option off.
    o.use_limits = l.plot_type == 2;
    o.center = l.center;
    QString why;
    if (!plot_pdf(*m_doc, path, o, &why)) {
        vm::log::Logger::get(QStringLiteral("cad"))
            .error(QStringLiteral("PDF plot failed: ") + why);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- Document

Document::Document(Application *app, QString path)
    : m_app(app), m_path(std::move(path)), m_layers(this), m_blocks(this), m_plot(this)
{
    Layer zero;
    zero.name = QStringLiteral("0");
    m_layers.table.add(zero);
    m_linetypes.Add(QStringLiteral("ByBlock"), QString(), {});
    m_linetypes.Add(QStringLiteral("ByLayer"), QString(), {});
    m_linetypes.Add(QStringLiteral("Continuous"), QStringLiteral("Solid line"), {});
    // Must stay the first text style, because ActiveTextStyle returns entry 0.
    m_styles.Add(QStringLiteral("Standard"));
    m_dimstyles.Add(QStringLiteral("Standard"));
    m_model = &m_blocks.Add(Point(), QStringLiteral("*Model_Space"));
    m_blocks.Add(Point(), QStringLiteral("*Paper_Space"));
    // Filling the tables above counts as changing the drawing, so the mark is cleared last.
    m_modified = false;
}

Document::~Document() = default;

QString Document::Name() const { return QFileInfo(m_path).fileName(); }

void Document::check_open() const
{
    if (m_closed)
        throw CadError(QStringLiteral("the drawing has been closed"));
}

Block &Document::ModelSpace()
{
    check_open();
    return *m_model;
}

DimStyle &Document::ActiveDimStyle() const
{
    check_open();
    return m_dimstyles.table.at(m_active_dimstyle);
}

void Document::ActiveDimStyle(DimStyle &style)
{
    check_open();
    const int i = m_dimstyles.table.index_of(style.name);
    // The name alone is not enough: each drawing has its own Standard style. Comparing addresses
    // makes sure the style is this table's own entry, since only its index is kept.
    if (i < 0 || &m_dimstyles.table.at(i) != &style)
        throw CadError(QStringLiteral("the dimension style \"%1\" belongs to another drawing")
                           .arg(style.name));
    m_active_dimstyle = i;
}

Layer &Document::ActiveLayer() const
{
    check_open();
    return m_layers.table.at(m_active_layer);
}

void Document::ActiveLayer(Layer &layer)
{
    check_open();
    const int i = m_layers.table.index_of(layer.name);
    if (i < 0 || &m_layers.table.at(i) != &layer)
        throw CadError(
            QStringLiteral("the layer \"%1\" belongs to another drawing").arg(layer.name));
    m_active_layer = i;
}

Layer &Document::ActiveLayer(const QString &name)
{
    Layer &l = m_layers.Item(name);
    ActiveLayer(l);
    return l;
}

TextStyle &Document::ActiveTextStyle() const { return m_styles.table.at(0); }

// Checks its arguments and does nothing more.
void Document::Regen(int which)
{
    check_open();
    if (which != 0 && which != 1)
        throw CadError(QStringLiteral("the regeneration type must be 0 or 1"));
}

// Understands just a zoom to the extents and a regeneration, and throws for the rest. Words are
// split at spaces and line ends, and their leading _ ' and . marks dropped, so "_.zoom _e"
// followed by a line end becomes ZOOM and E. ALL is treated as EXTENTS.
void Document::SendCommand(const QString &command)
{
    check_open();
    QStringList words;
    for (QString w :
         command.split(QRegularExpression(QStringLiteral("[\\n\\r ]")), Qt::SkipEmptyParts)) {
        while (w.startsWith(QLatin1Char('_')) || w.startsWith(QLatin1Char('\'')) ||
               w.startsWith(QLatin1Char('.')))
            w.remove(0, 1);
        words << w.toUpper();
    }
    if (words.size() == 2 &&
        (words[0] == QLatin1String("ZOOM") || words[0] == QLatin1String("Z")) &&
        (words[1] == QLatin1String("E") || words[1] == QLatin1String("EXTENTS") ||
         words[1] == QLatin1String("A") || words[1] == QLatin1String("ALL"))) {
        ZoomExtents();
        return;
    }
    if (words.size() == 1 &&
        (words[0] == QLatin1String("REGEN") || words[0] == QLatin1String("REGENALL")))
        return;
    throw CadError(QStringLiteral("the command \"%1\" is not available").arg(command.simplified()));
}

Box Document::extents() const { return m_model->extents(); }

void Document::ZoomExtents()
{
    check_open();
    const Box b = extents();
    // An empty drawing keeps the view it had.
    if (b.empty())
        return;
    // Halves first and the height held to the largest number: extents reaching past it
    // together still give a view that can be saved.
    const double big = std::numeric_limits<double>::max();
    view_center = Point(b.x0 / 2 + b.x1 / 2, b.y0 / 2 + b.y1 / 2);
    // The view is taken to be 1.5 times as wide as high, with 5 percent to spare. Extents of 300
    // by 100 need a height of 300 / 1.5 = 200, so the view is 210 high.
    view_height = std::min(std::max(b.height(), b.width() / 1.5) * 1.05, big);
    // A single point has no size, and a view needs a height above zero.
    if (view_height <= 0)
        view_height = 1;
}

// The path is made absolute, a relative one from the current directory. The drawing takes on the
// new path and counts as saved only after the write, so an exception from it leaves both as they
// were.
void Document::SaveAs(const QString &path)
{
    check_open();
    if (path.isEmpty())
        throw CadError(QStringLiteral("no file name was given"));
    const QString abs = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    write_dxf(*this, abs);
    m_path = abs;
    m_modified = false;
}

void Document::Save() { SaveAs(m_path); }

// Removal from the list may drop the last reference to this document, so nothing may touch its
// members after that. The caller must hold a reference of its own if it goes on using it.
void Document::mark_closed()
{
    m_closed = true;
    if (m_app)
        m_app->Documents().remove(this);
}

void Document::Close()
{
    check_open();
    mark_closed();
}

void Document::Close(bool save_changes)
{
    check_open();
    if (save_changes && m_modified)
        Save();
    mark_closed();
}

// ---------------------------------------------------------------- Documents

std::shared_ptr<Document> Documents::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw CadError(
            QStringLiteral("index %1 is out of range (%2 documents)").arg(index).arg(Count()));
    return m_docs[size_t(index)];
}

// The document joins the list and becomes active only once it has been read, so a failed read
// leaves the session unchanged. Opening the same file twice gives two separate documents.
std::shared_ptr<Document> Documents::Open(const QString &path)
{
    const QString abs = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!QFileInfo(abs).isFile())
        throw CadError(QStringLiteral("the drawing \"%1\" does not exist").arg(abs));
    auto doc = std::make_shared<Document>(m_app, abs);
    read_dxf(*doc, abs);
    // Reading fills the drawing as edits would, so the modified mark is cleared afterwards.
    doc->set_saved();
    m_docs.push_back(doc);
    m_app->set_active(doc.get());
    return doc;
}

std::shared_ptr<Document> Documents::Add()
{
    auto doc =
        std::make_shared<Document>(m_app, QStringLiteral("Drawing%1.dxf").arg(m_docs.size() + 1));
    m_docs.push_back(doc);
    m_app->set_active(doc.get());
    return doc;
}

// The pointer serves for comparison only, as erasing the entry may free the document. Whichever
// one was closed, the last in the list becomes the active one, or none when the list is empty.
void Documents::remove(Document *d)
{
    for (auto it = m_docs.begin(); it != m_docs.end(); ++it)
        if (it->get() == d) {
            m_docs.erase(it);
            break;
        }
    m_app->set_active(m_docs.empty() ? nullptr : m_docs.back().get());
}

// ---------------------------------------------------------------- Application

namespace {
// Each thread has a session of its own, kept alive by this reference until Quit or the end of the
// thread.
thread_local std::shared_ptr<Application> t_session;
}

Application::Application() : m_docs(this), m_thread(std::this_thread::get_id()) {}

Application::~Application() = default;

// A session that no longer runs is replaced by a new one, whereas attach throws in that case.
std::shared_ptr<Application> Application::attach_or_start()
{
    if (t_session && t_session->running())
        return t_session;
    t_session = std::shared_ptr<Application>(new Application());
    return t_session;
}

std::shared_ptr<Application> Application::attach()
{
    if (t_session && t_session->running())
        return t_session;
    throw CadError(QStringLiteral("no CAD session is running on this thread"));
}

void Application::check_running() const
{
    if (m_quit)
        throw CadError(QStringLiteral("the CAD session has ended"));
}

std::shared_ptr<Document> Application::ActiveDocument() const
{
    check_running();
    // m_active is compared and not followed; the caller gets a shared reference from the list,
    // which keeps the drawing alive even if it is closed meanwhile.
    for (const auto &d : m_docs.list())
        if (d.get() == m_active)
            return d;
    throw CadError(QStringLiteral("no drawing is open"));
}

void Application::ZoomExtents()
{
    check_running();
    ActiveDocument()->ZoomExtents();
}

// Closes the drawings without saving them. A second call throws, as the session has ended by then.
void Application::Quit()
{
    check_running();
    for (const auto &d : m_docs.list())
        d->mark_closed();
    m_quit = true;
    m_active = nullptr;
    if (t_session.get() == this) {
        // Empties the thread's slot before the session can be destroyed, so code run by its
        // destructor does not find it there. When self goes out of scope this object may be gone,
        // so no member may be used after this block.
        auto self = std::move(t_session);
        t_session.reset();
    }
}

}  // namespace vm::cad
