#include "cad/render.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <array>
#include <climits>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "cad/blockgraph.h"
#include "cad/dimlayout.h"
#include "cad/document.h"
#include "core/atomic_file.h"

namespace vm::cad {

QColor aci_color(int aci)
{
    switch (aci) {
    case 1:
        return QColor(255, 0, 0);
    case 2:
        return QColor(255, 255, 0);
    case 3:
        return QColor(0, 255, 0);
    case 4:
        return QColor(0, 255, 255);
    case 5:
        return QColor(0, 0, 255);
    case 6:
        return QColor(255, 0, 255);
    case 7:
        return QColor(0, 0, 0);
    case 8:
        return QColor(128, 128, 128);
    case 9:
        return QColor(192, 192, 192);
    default:
        break;
    }
    if (aci >= 250 && aci <= 255) {
        static const int g[] = {51, 91, 132, 173, 214, 255};
        const int v = aci == 255 ? 0 : g[aci - 250];  // white would vanish on paper
        return QColor(v, v, v);
    }
    if (aci >= 10 && aci <= 249) {
        const int hue = ((aci - 10) / 10) * 15;
        const int k = aci % 10;
        static const double val[] = {1.0, 1.0, 0.8, 0.8, 0.6, 0.6, 0.5, 0.5, 0.3, 0.3};
        const double sat = (k % 2) ? 0.5 : 1.0;
        QColor c = QColor::fromHsvF(hue / 360.0, sat, val[k]);
        // Pure yellows and cyans are hard to read on white: darken the brightest a little.
        if (k < 2 && hue >= 45 && hue <= 195)
            c = c.darker(115);
        return c;
    }
    return QColor(0, 0, 0);
}

namespace {

struct FontChoice {
    QString family;
    double cap_ratio = 0.73;
};

FontChoice cjk_font()
{
    static std::once_flag once;
    static FontChoice choice;
    std::call_once(once, [] {
        QStringList candidates;
        const QStringList dirs = {QDir::currentPath() + QStringLiteral("/fonts"),
                                  QCoreApplication::applicationDirPath() +
                                      QStringLiteral("/fonts")};
        for (const QString &d : dirs) {
            const QString f = d + QStringLiteral("/SourceHanSansSC-Regular.otf");
            if (QFileInfo::exists(f)) {
                const int id = QFontDatabase::addApplicationFont(f);
                if (id >= 0)
                    candidates << QFontDatabase::applicationFontFamilies(id);
                break;
            }
        }
        candidates << QStringLiteral("Source Han Sans SC") << QStringLiteral("Noto Sans CJK SC")
                   << QStringLiteral("Noto Sans SC") << QStringLiteral("WenQuanYi Zen Hei");
        const QStringList have = QFontDatabase::families();
        for (const QString &c : candidates)
            if (have.contains(c)) {
                choice.family = c;
                break;
            }
        QFont f(choice.family);
        f.setPixelSize(100);
        const double cap = QFontMetricsF(f).capHeight();
        if (cap > 10)
            choice.cap_ratio = cap / 100.0;
    });
    return choice;
}

struct Style {
    QColor color;
    const Linetype *linetype = nullptr;  // null: continuous
    double width_px = 1.0;
};

// Dashing work is bounded whatever the line type holds: a stroke changes between dash and
// gap at most this often (the rest of it is drawn solid), and so does one picture in all.
constexpr size_t kMaxDashesPerStroke = 10'000;
constexpr size_t kMaxDashesPerPicture = 1'000'000;

// A line type's pattern in device units, as the dashing walks it: > 0 a dash, 0 a dot,
// < 0 a gap. A run of elements below a pixel that holds a dash or a dot is drawn solid,
// gaps run together, and a gap still below a pixel (between dashes) is drawn solid too. So
// every gap is a pixel or longer and the work per stroke follows its length in pixels, not
// the number of elements.
struct Dashes {
    std::vector<double> elements;
    bool solid = false;  // nothing to dash: a plain line
    bool blank = false;  // gaps only: nothing to draw
};

Dashes dashes_of(const std::vector<double> &pattern, double ppu)
{
    Dashes d;
    double total = 0;
    for (double e : pattern)
        total += std::fabs(e);
    // A pattern shorter than a few pixels reads as a plain line.
    if (!(std::isfinite(ppu) && total * ppu >= 4.0)) {
        d.solid = true;
        return d;
    }
    // Appends an element, joined to the last one when of the same kind.
    const auto push = [](std::vector<double> &to, double len, bool on) {
        if (!to.empty() && (to.back() >= 0) == on)
            to.back() += on ? len : -len;
        else
            to.push_back(on ? len : -len);
    };
    std::vector<double> runs;
    double run = 0;
    bool in_run = false, run_inked = false;
    const auto end_run = [&] {
        if (in_run && (run_inked || run > 0))
            push(runs, run, run_inked);
        in_run = run_inked = false;
        run = 0;
    };
    for (double e : pattern) {
        const double len = std::fabs(e) * ppu;
        const bool on = e >= 0;  // 0 is a dot (also written -0)
        if (len < 1.0) {
            in_run = true;
            run += len;
            run_inked = run_inked || on;
            continue;
        }
        end_run();
        push(runs, len, on);
    }
    end_run();
    std::vector<double> &out = d.elements;
    for (double e : runs)
        push(out, std::fabs(e), e >= 0 || e > -1.0);
    d.solid = std::all_of(out.begin(), out.end(), [](double e) { return e >= 0; });
    d.blank = std::none_of(out.begin(), out.end(), [](double e) { return e >= 0; });
    return d;
}

// Copies of one shape stacked on one spot (the same device coordinates to 1/256 pixel, the
// same ink): past a few dozen the sheet under them no longer changes to the eye, so the
// rest are not painted again. A small table of the latest shapes, so the cost stays fixed.
class Repeats {
public:
    static constexpr uint32_t kVisible = 48;  // copies painted before the rest are skipped

    // Whether a shape of this key has already been painted kVisible times.
    bool skip(uint64_t key)
    {
        Slot &s = m_slots[key % m_slots.size()];
        if (s.key != key || s.count == 0) {
            s = Slot{key, 1};
            return false;
        }
        if (s.count >= kVisible)
            return true;
        ++s.count;
        return false;
    }

    static uint64_t mix(uint64_t h, uint64_t v)
    {
        h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h * 0xff51afd7ed558ccdULL;
    }
    static uint64_t mix(uint64_t h, double v)
    {
        // Quantised to 1/256, the rasteriser's own step; out-of-range values all alike.
        const double q = v * 256.0;
        return mix(h, uint64_t(std::fabs(q) < 9e18 ? std::llround(q) : 0));
    }

private:
    struct Slot {
        uint64_t key = 0;
        uint32_t count = 0;
    };
    std::array<Slot, 4096> m_slots{};
};

class Renderer {
public:
    Renderer(QPainter &p, const Document &d, const Box &win, const QRectF &target, double dpmm,
             const PlotOptions &o, ChainPlaces *places = nullptr)
        : m_p(p), m_doc(d), m_opt(o), m_dpmm(dpmm), m_places(places ? places : &m_own_places)
    {
        const double w = std::max(win.width(), 1e-9), h = std::max(win.height(), 1e-9);
        m_s = std::min(target.width() / w, target.height() / h);
        const double used_w = w * m_s, used_h = h * m_s;
        const double ox = target.left() + (o.center ? (target.width() - used_w) / 2 : 0);
        const double oy = target.top() + (o.center ? (target.height() - used_h) / 2 : 0);
        m_ox = ox - win.x0 * m_s;
        m_oy = oy + used_h + win.y0 * m_s;
        m_font = cjk_font();
        // Each layer's line type by its name, looked up once rather than for every entity.
        for (const auto &l : d.layers().table)
            m_layer_linetypes.push_back(
                l->linetype.isEmpty() ? nullptr : d.linetypes().table.find(l->linetype));
    }

    void run()
    {
        hints();
        walk(m_doc.model_space(), [this](const Entity &e, const Affine &t, const Style &st,
                                         size_t) { draw_entity(e, t, st); });
    }

    // Every entity as run() would draw it, inside block references too, in drawing order.
    void collect(std::vector<DrawnLeaf> &out)
    {
        walk(m_doc.model_space(), [&](const Entity &e, const Affine &t, const Style &, size_t top) {
            out.push_back({&e, t, m_by_color, m_by_lt, top});
        });
    }
    // Only the leaves given, and of each only what `ink` asks (InkStrokes, InkText).
    void draw_leaves(const std::vector<const DrawnLeaf *> &leaves, int ink)
    {
        hints();
        m_ink = ink;
        for (const DrawnLeaf *l : leaves)
            draw_entity(*l->entity, l->placement, style_of(*l->entity, l->by_color, l->by_lt));
        m_ink = InkStrokes | InkText;
    }

private:
    void hints()
    {
        m_p.setRenderHint(QPainter::Antialiasing, true);
        m_p.setRenderHint(QPainter::TextAntialiasing, true);
    }

    QPointF dev(const Point &w) const { return {m_ox + w.x * m_s, m_oy - w.y * m_s}; }

    Style style_of(const Entity &e, int by_block_color, int by_block_lt) const
    {
        Style s;
        const Layer *layer = (e.layer_index() >= 0 && e.layer_index() < m_doc.layers().Count())
                                 ? &m_doc.layers().table.at(e.layer_index())
                                 : nullptr;
        int aci = e.Color();
        if (aci == kColorByLayer)
            aci = layer ? layer->color : 7;
        else if (aci == kColorByBlock)
            aci = by_block_color;
        s.color = m_opt.monochrome ? QColor(Qt::black) : aci_color(aci);
        int lt = e.linetype_index();
        if (lt == -2)
            lt = by_block_lt;
        if (lt >= 0 && lt < m_doc.linetypes().Count())
            s.linetype = &m_doc.linetypes().table.at(lt);
        else if (lt == -1 && layer)
            s.linetype = m_layer_linetypes[size_t(e.layer_index())];
        if ((s.linetype && s.linetype->pattern.empty()) || !m_opt.linetypes)
            s.linetype = nullptr;
        int lw = e.Lineweight();
        if (lw == kLineweightByLayer)
            lw = layer ? layer->lineweight : kLineweightDefault;
        if (lw < 0)
            lw = 25;
        s.width_px =
            m_opt.lineweights ? std::max(0.6, lw / 100.0 * m_dpmm) : std::max(0.6, 0.18 * m_dpmm);
        return s;
    }

    const Dashes &dashes(const Linetype &lt)
    {
        auto it = m_dashes.find(&lt);
        if (it == m_dashes.end())
            it = m_dashes.emplace(&lt, dashes_of(lt.pattern, m_s * m_doc.ltscale)).first;
        return it->second;
    }

    static bool finite(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

    void stroke(const std::vector<QPointF> &pts, const Style &st)
    {
        if (pts.size() < 2 || !(m_ink & InkStrokes))
            return;
        // A drawing far out of scale can map past the double range: such points are left
        // out, and the painter sees finite coordinates only.
        if (!std::all_of(pts.begin(), pts.end(), [](const QPointF &p) { return finite(p); })) {
            std::vector<QPointF> part;
            for (const QPointF &p : pts) {
                if (finite(p)) {
                    part.push_back(p);
                    continue;
                }
                stroke(part, st);
                part.clear();
            }
            stroke(part, st);
            return;
        }
        {
            uint64_t key = Repeats::mix(uint64_t(1), uint64_t(st.color.rgba()));
            key = Repeats::mix(key, st.width_px);
            key = Repeats::mix(key, uint64_t(reinterpret_cast<uintptr_t>(st.linetype)));
            for (const QPointF &p : pts)
                key = Repeats::mix(Repeats::mix(key, p.x()), p.y());
            if (m_repeats.skip(key))
                return;
        }
        QPen pen(st.color, st.width_px, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
        const Dashes *dash = st.linetype ? &dashes(*st.linetype) : nullptr;
        const size_t cap = std::min(kMaxDashesPerStroke, m_dashes_left);
        if (!dash || dash->solid || cap == 0) {
            m_p.drawPolyline(pts.data(), int(std::min(pts.size(), size_t(INT_MAX))));
            return;
        }
        if (dash->blank)
            return;
        // Dash the device polyline with the pattern.
        const std::vector<double> &pat = dash->elements;
        size_t k = 0, changes = 0;
        double left = std::fabs(pat[0]);
        bool on = pat[0] >= 0;
        QPainterPath path;
        bool open = false;
        for (size_t i = 1; i < pts.size(); ++i) {
            QPointF a = pts[i - 1];
            const QPointF b = pts[i];
            double seg = std::hypot(b.x() - a.x(), b.y() - a.y());
            const QPointF dir = seg > 0 ? (b - a) / seg : QPointF();
            while (seg > 0) {
                if (changes >= cap) {
                    // Past the bound the rest of the stroke is solid.
                    path.moveTo(a);
                    path.lineTo(b);
                    for (size_t j = i + 1; j < pts.size(); ++j)
                        path.lineTo(pts[j]);
                    m_dashes_left -= std::min(changes, m_dashes_left);
                    m_p.drawPath(path);
                    return;
                }
                const double step = std::min(seg, std::max(left, 0.0));
                const QPointF c = a + dir * step;
                if (on) {
                    if (!open) {
                        path.moveTo(a);
                        open = true;
                    }
                    path.lineTo(step > 0 ? c : a + dir * 0.3);
                }
                seg -= step;
                left -= step;
                a = c;
                if (left <= 1e-9) {
                    ++changes;
                    k = (k + 1) % pat.size();
                    left = std::fabs(pat[k]);
                    on = pat[k] >= 0;
                    open = false;
                    if (left == 0 && on) {  // a dot
                        path.moveTo(a);
                        path.lineTo(a + dir * 0.3);
                        ++changes;
                        k = (k + 1) % pat.size();
                        left = std::fabs(pat[k]);
                        on = pat[k] >= 0;
                    }
                }
            }
        }
        m_dashes_left -= std::min(changes, m_dashes_left);
        m_p.drawPath(path);
    }

    void curve(const Affine &t, const Style &st, const Point &c, const Point &u, const Point &v,
               double t0, double sweep)
    {
        const double r_dev = std::max(length(t.map_vector(u)), length(t.map_vector(v))) * m_s;
        if (!std::isfinite(t0) || !std::isfinite(sweep) || std::isnan(r_dev))
            return;
        // 8 to 720 chords a turn by the size on the sheet; converted to int only when finite.
        const double per_turn = std::clamp(std::sqrt(std::max(r_dev, 0.0)) * 6.0, 8.0, 720.0);
        const int n = std::max(2, int(std::ceil(std::clamp(sweep / kTwoPi, 0.0, 1.0) * per_turn)));
        // The cosines and sines of the chord ends, kept from the last curve: a drawing's
        // circles of one size on the sheet share them.
        if (n != m_turn_n || t0 != m_turn_t0 || sweep != m_turn_sweep) {
            m_turn.clear();
            for (int i = 0; i <= n; ++i) {
                const double a = t0 + sweep * i / n;
                m_turn.emplace_back(std::cos(a), std::sin(a));
            }
            m_turn_n = n;
            m_turn_t0 = t0;
            m_turn_sweep = sweep;
        }
        std::vector<QPointF> &pts = m_curve;
        pts.clear();
        for (const auto &[cs, sn] : m_turn)
            pts.push_back(dev(t.map(c + u * cs + v * sn)));
        stroke(pts, st);
    }

    void fill(const Affine &t, const std::array<Point, 3> &tri, const Style &st)
    {
        if (!(m_ink & InkStrokes))
            return;
        const QPointF q[3] = {dev(t.map(tri[0])), dev(t.map(tri[1])), dev(t.map(tri[2]))};
        if (!finite(q[0]) || !finite(q[1]) || !finite(q[2]))
            return;
        uint64_t key = Repeats::mix(uint64_t(2), uint64_t(st.color.rgba()));
        key = Repeats::mix(key, st.width_px);
        for (const QPointF &p : q)
            key = Repeats::mix(Repeats::mix(key, p.x()), p.y());
        if (m_repeats.skip(key))
            return;
        m_p.setPen(QPen(st.color, st.width_px * 0.5));
        m_p.setBrush(st.color);
        m_p.drawPolygon(q, 3);
    }

    // lines of text at `at` by attachment (1..9), height and rotation in model units.
    void text(const Affine &t, const QStringList &lines, const Point &at, double height,
              double rotation, int attachment, double width_factor, const QColor &color,
              bool baseline_single)
    {
        if (!(m_ink & InkText))
            return;
        double rot, hf;
        {
            const Point vx = t.map_vector(Point(std::cos(rotation), std::sin(rotation)));
            const Point vy = t.map_vector(Point(-std::sin(rotation), std::cos(rotation)));
            const double lx = length(vx);
            rot = std::atan2(vx.y, vx.x);
            hf = lx > 0 ? std::fabs(cross(vx, vy)) / lx : 1.0;
            width_factor *= hf > 0 ? lx / hf : 1.0;
        }
        const double h_dev = height * hf * m_s;
        // Too small to show, or (past a million pixels) larger than any sheet.
        if (!(h_dev >= 0.5 && h_dev <= 1e6) || !std::isfinite(rot) || !std::isfinite(width_factor))
            return;
        const QPointF o = dev(t.map(at));
        if (!finite(o))
            return;
        {
            uint64_t key = Repeats::mix(uint64_t(3), uint64_t(color.rgba()));
            for (double v : {o.x(), o.y(), h_dev, rot * 1e6, width_factor * 1e6})
                key = Repeats::mix(key, v);
            key = Repeats::mix(key, uint64_t(attachment * 2 + (baseline_single ? 1 : 0)));
            for (const QString &l : lines)
                key = Repeats::mix(key, uint64_t(qHash(l)) ^ (uint64_t(l.size()) << 40));
            key = Repeats::mix(key, uint64_t(lines.size()));
            if (m_repeats.skip(key))
                return;
        }
        const double em = h_dev / m_font.cap_ratio;
        TextSize &ts = text_size(std::max(1, int(std::lround(em))));
        const double fs = em / ts.font.pixelSize();  // sub-pixel remainder
        m_p.save();
        m_p.translate(o);
        m_p.rotate(-rot * 180.0 / kPi);
        m_p.scale(fs * width_factor, fs);
        m_p.setFont(ts.font);
        m_p.setPen(color);
        const double cap = ts.cap;
        const double step = (h_dev / fs) * 5.0 / 3.0;
        const int n = int(lines.size());
        const int col = (attachment - 1) % 3, row = (attachment - 1) / 3;
        const double total = cap + (n - 1) * step;
        double ytop;  // y of the first line's cap top, device units (down positive)
        if (baseline_single)
            ytop = -cap;
        else
            ytop = row == 0 ? 0 : (row == 1 ? -total / 2 : -total);
        for (int i = 0; i < n; ++i) {
            const double w = col == 0 ? 0 : advance(ts, lines[i]);
            const double x = col == 0 ? 0 : (col == 1 ? -w / 2 : -w);
            m_p.drawText(QPointF(x, ytop + cap + i * step), lines[i]);
        }
        m_p.restore();
    }

    // The font of one pixel size with its measures, made once a picture: a drawing's texts
    // share a few sizes and strings, and measuring each again was most of their cost.
    struct TextSize {
        QFont font;
        QFontMetricsF metrics;
        double cap;
        std::unordered_map<QString, double> advances;
    };
    static constexpr size_t kMaxAdvancesPerSize = 65'536;

    TextSize &text_size(int pixel_size)
    {
        auto it = m_text_sizes.find(pixel_size);
        if (it == m_text_sizes.end()) {
            QFont f(m_font.family);
            f.setPixelSize(pixel_size);
            QFontMetricsF fm(f);
            const double cap = fm.capHeight();
            it = m_text_sizes.emplace(pixel_size, TextSize{f, fm, cap, {}}).first;
        }
        return it->second;
    }

    static double advance(TextSize &ts, const QString &line)
    {
        if (const auto it = ts.advances.find(line); it != ts.advances.end())
            return it->second;
        const double w = ts.metrics.horizontalAdvance(line);
        if (ts.advances.size() < kMaxAdvancesPerSize)
            ts.advances.emplace(line, w);
        return w;
    }

    void annotation(const Affine &t, const Annotation &a, const Style &st)
    {
        for (const auto &l : a.lines)
            stroke({dev(t.map(l[0])), dev(t.map(l[1]))}, Style{st.color, nullptr, st.width_px});
        for (const auto &tri : a.arrows)
            fill(t, tri, st);
        if (!a.text.isEmpty())
            text(t, mtext_plain_lines(a.text), a.text_at, a.text_height, a.text_rotation,
                 a.attachment, 1.0, st.color, false);
    }

    // One block being drawn: where it stands and what ByBlock means inside it.
    struct Frame {
        const Block *block;
        Affine t;
        int by_color, by_lt;
        size_t next = 0;
        size_t top = 0;  // the model-space slot the walk is in
    };

    // Iterative, so nesting of any depth is drawn without deep recursion; a reference back
    // into the blocks being drawn and a drawing that expands past the bound fail clearly.
    template <class AtLeaf> void walk(const Block &root, AtLeaf &&at_leaf)
    {
        std::vector<Frame> stack;
        std::unordered_set<const Block *> open;
        stack.push_back(Frame{&root, Affine(), 7, -1});
        open.insert(&root);
        while (!stack.empty()) {
            Frame &f = stack.back();
            const auto &items = f.block->entries();
            if (f.next >= items.size()) {
                open.erase(f.block);
                stack.pop_back();
                continue;
            }
            const size_t slot = f.next;
            const Entity &e = *items[f.next++];
            if (e.erased())
                continue;
            const size_t top = stack.size() == 1 ? slot : f.top;
            if (e.layer_index() >= 0 && e.layer_index() < m_doc.layers().Count()) {
                const Layer &l = m_doc.layers().table.at(e.layer_index());
                if (l.frozen || l.off || !l.plot)
                    continue;
            }
            if (++m_drawn > m_opt.max_entities)
                throw CadError(
                    QStringLiteral("the drawing expands to more than %1 entities through its block "
                                   "references; it is not drawn")
                        .arg(m_opt.max_entities));
            if (e.kind() == Kind::BlockReference) {
                const auto &br = static_cast<const BlockReference &>(e);
                if (!br.block)
                    continue;
                if (open.count(br.block)) {
                    std::vector<const Block *> path;
                    for (const Frame &g : stack)
                        path.push_back(g.block);
                    throw cycle_error(path, br.block);
                }
                int c = e.Color();
                if (c == kColorByLayer)
                    c = e.layer_index() >= 0 && e.layer_index() < m_doc.layers().Count()
                            ? m_doc.layers().table.at(e.layer_index()).color
                            : 7;
                else if (c == kColorByBlock)
                    c = f.by_color;
                Frame inner{br.block, f.t * br.placement(),
                            c,        e.linetype_index() == -2 ? f.by_lt : e.linetype_index(),
                            0,        top};
                open.insert(br.block);
                stack.push_back(inner);  // f is not used past this point
                continue;
            }
            m_by_color = f.by_color;
            m_by_lt = f.by_lt;
            at_leaf(e, f.t, style_of(e, f.by_color, f.by_lt), top);
        }
    }

    void draw_entity(const Entity &e, const Affine &t, const Style &st)
    {
        switch (e.kind()) {
        case Kind::Line: {
            const auto &l = static_cast<const Line &>(e);
            stroke({dev(t.map(l.start)), dev(t.map(l.end))}, st);
            break;
        }
        case Kind::Circle: {
            const auto &c = static_cast<const Circle &>(e);
            curve(t, st, c.center, Point(c.radius, 0), Point(0, c.radius), 0, kTwoPi);
            break;
        }
        case Kind::Arc: {
            const auto &a = static_cast<const Arc &>(e);
            curve(t, st, a.center, Point(a.radius, 0), Point(0, a.radius), a.start_angle,
                  a.TotalAngle());
            break;
        }
        case Kind::Ellipse: {
            const auto &el = static_cast<const Ellipse &>(e);
            curve(t, st, el.center, el.major, perp(el.major) * el.ratio, el.start_param,
                  el.sweep());
            break;
        }
        case Kind::Polyline: {
            const auto &pl = static_cast<const Polyline &>(e);
            std::vector<QPointF> pts;
            const size_t n = pl.vertices.size();
            const size_t segs = pl.closed ? n : (n ? n - 1 : 0);
            if (n)
                pts.push_back(dev(t.map(pl.vertices[0])));
            for (size_t i = 0; i < segs; ++i) {
                const Point a = pl.vertices[i], c = pl.vertices[(i + 1) % n];
                const double bu = i < pl.bulges.size() ? pl.bulges[i] : 0.0;
                if (std::fabs(bu) > 1e-9) {
                    // Arc segment: included angle 4·atan(bulge).
                    const double th = 4 * std::atan(bu);
                    const double chord = distance(a, c);
                    const double r = chord / (2 * std::sin(th / 2));
                    const Point mid = (a + c) * 0.5;
                    const Point dir = (c - a) * (1.0 / chord);
                    const double hgt = r * std::cos(th / 2);
                    const Point ctr = mid + perp(dir) * hgt;
                    const double a0 = std::atan2(a.y - ctr.y, a.x - ctr.x);
                    const int k = 16;
                    for (int j = 1; j <= k; ++j) {
                        const double ang = a0 + th * j / k;
                        pts.push_back(dev(t.map(ctr + Point(std::fabs(r) * std::cos(ang),
                                                            std::fabs(r) * std::sin(ang)))));
                    }
                } else {
                    pts.push_back(dev(t.map(c)));
                }
            }
            stroke(pts, st);
            break;
        }
        case Kind::Text: {
            const auto &tx = static_cast<const Text &>(e);
            const int col = tx.halign == 1 || tx.halign == 4 ? 1 : (tx.halign == 2 ? 2 : 0);
            const bool base = tx.valign == 0 && tx.halign != 4;
            const int row = tx.valign == 3 ? 0 : (tx.valign == 2 || tx.halign == 4 ? 1 : 2);
            const Point at = (tx.halign || tx.valign) ? tx.align_point : tx.insertion;
            text(t, {text_plain(tx.text)}, at, tx.height, tx.rotation, row * 3 + col + 1,
                 tx.width_factor, st.color, base);
            break;
        }
        case Kind::MText: {
            const auto &mt = static_cast<const MText &>(e);
            text(t, mtext_plain_lines(mt.text), mt.insertion, mt.height, mt.rotation, mt.attachment,
                 1.0, st.color, false);
            break;
        }
        case Kind::DimAligned:
        case Kind::DimRotated: {
            const auto &d = static_cast<const Dimension &>(e);
            annotation(t, layout_dimension(d, place(d)), st);
            break;
        }
        case Kind::MLeader:
            annotation(t, layout_mleader(static_cast<const MLeader &>(e)), st);
            break;
        case Kind::BlockReference:
            break;  // walk() expands references
        }
    }

    // The chain places of a block's dimension texts, found once per block.
    TextPlace place(const Dimension &d) { return m_places->of(d); }

    QPainter &m_p;
    const Document &m_doc;
    PlotOptions m_opt;
    double m_dpmm;
    double m_s = 1, m_ox = 0, m_oy = 0;
    FontChoice m_font;
    size_t m_drawn = 0;
    std::unordered_map<const Linetype *, Dashes> m_dashes;
    size_t m_dashes_left = kMaxDashesPerPicture;
    ChainPlaces m_own_places;
    ChainPlaces *m_places;
    std::vector<const Linetype *> m_layer_linetypes;  // by layer index
    std::vector<std::pair<double, double>> m_turn;    // cos, sin of the last curve's chord ends
    int m_turn_n = 0;
    double m_turn_t0 = 0, m_turn_sweep = 0;
    std::vector<QPointF> m_curve;
    std::unordered_map<int, TextSize> m_text_sizes;  // by pixel size
    Repeats m_repeats;
    int m_ink = InkStrokes | InkText;
    int m_by_color = 7, m_by_lt = -1;  // of the leaf being walked
};

struct Sheet {
    const char *name;
    double w, h;  // portrait, mm
};
const Sheet kSheets[] = {
    {"A4", 210, 297}, {"A3", 297, 420}, {"A2", 420, 594}, {"A1", 594, 841}, {"A0", 841, 1189}};

}  // namespace

void draw_document(QPainter &p, const Document &doc, const Box &window, const QRectF &target,
                   double device_per_mm, const PlotOptions &o)
{
    Renderer(p, doc, window, target, device_per_mm, o).run();
}

std::vector<DrawnLeaf> drawn_leaves(const Document &doc, const PlotOptions &o)
{
    QImage none(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&none);
    std::vector<DrawnLeaf> leaves;
    Box b;
    b.add(Point(0, 0));
    b.add(Point(1, 1));
    Renderer(p, doc, b, QRectF(0, 0, 1, 1), 1, o).collect(leaves);
    return leaves;
}

void draw_leaves(QPainter &p, const Document &doc, const Box &window, const QRectF &target,
                 double device_per_mm, const PlotOptions &o,
                 const std::vector<const DrawnLeaf *> &leaves, int ink, ChainPlaces &places)
{
    Renderer(p, doc, window, target, device_per_mm, o, &places).draw_leaves(leaves, ink);
}

namespace {

// The window, measuring the extents with the chain places the picture then draws with.
Box plot_window(const Document &doc, bool use_limits, ChainPlaces &places)
{
    Box b;
    if (use_limits) {
        b.add(doc.limits_min);
        b.add(doc.limits_max);
        if (!b.empty() && b.width() > 0 && b.height() > 0)
            return b;
        b = Box();
    }
    b = BlockExtents(&places).of(&doc.model_space());
    if (b.empty()) {
        b.add(Point(0, 0));
        b.add(Point(1, 1));
        return b;
    }
    const double m = std::max(b.width(), b.height()) * 0.01 + 1e-9;
    b.x0 -= m;
    b.y0 -= m;
    b.x1 += m;
    b.y1 += m;
    return b;
}

}  // namespace

Box plot_window(const Document &doc, bool use_limits)
{
    ChainPlaces places;
    return plot_window(doc, use_limits, places);
}

QImage render_image(const Document &doc, const QSize &size, const PlotOptions &o)
{
    // On an opaque sheet the picture needs no alpha channel: the PNG then stores three
    // bytes a pixel, and its encoder takes the rows as they are instead of converting each.
    const bool opaque = o.background.alpha() == 255;
    QImage img(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    img.fill(o.background);
    QPainter p(&img);
    ChainPlaces places;
    const Box win = plot_window(doc, o.use_limits, places);
    // One pixel stands for about a quarter of a millimetre of line weight.
    Renderer(p, doc, win, QRectF(0, 0, size.width(), size.height()), 4.0, o, &places).run();
    p.end();
    return img;
}

bool save_png(const Document &doc, const QString &path, const QSize &size, const PlotOptions &o,
              QString *why)
{
    try {
        const QImage img = render_image(doc, size, o);
        vm::AtomicFile f(path);
        QImageWriter w(&f, "PNG");
        // zlib's fastest level: a drawing is mostly empty sheet, which it packs about as
        // tightly as the default level in half the time. Qt takes the level on a 0..100
        // scale and maps it onto zlib's 0..9 (15 is level 1).
        w.setCompression(15);
        if (f.open() && w.write(img) && f.commit())
            return true;
        if (why)
            *why = f.failed() ? f.reason() : QStringLiteral("the picture could not be encoded");
    } catch (const CadError &e) {
        if (why)
            *why = e.text();
    }
    return false;
}

namespace {

// Paints the plot into pdf; fails with CadError when the drawing cannot be drawn.
void paint_pdf(QPdfWriter &pdf, const QSizeF &page, const Document &doc, const Box &win,
               const PlotOptions &o)
{
    const bool turned = o.rotation % 2 == 1;
    QPainter p;
    if (!p.begin(&pdf))
        throw CadError(QStringLiteral("the PDF could not be started"));
    const double dpmm = 600 / 25.4;
    const double margin = 5 * dpmm;
    const QRectF full(0, 0, page.width() * dpmm, page.height() * dpmm);
    const QRectF area = full.adjusted(margin, margin, -margin, -margin);
    p.fillRect(full, o.background);
    try {
        if (o.rotation) {
            p.translate(full.center());
            p.rotate(-90.0 * o.rotation);
            const QRectF r =
                turned ? QRectF(-area.height() / 2, -area.width() / 2, area.height(), area.width())
                       : QRectF(-area.width() / 2, -area.height() / 2, area.width(), area.height());
            draw_document(p, doc, win, r, dpmm, o);
        } else {
            draw_document(p, doc, win, area, dpmm, o);
        }
    } catch (...) {
        p.end();
        throw;
    }
    p.end();
}

}  // namespace

bool plot_pdf(const Document &doc, const QString &path, const PlotOptions &o, QString *why)
{
    vm::AtomicFile file(path);
    try {
        const Box win = plot_window(doc, o.use_limits);
        const bool turned = o.rotation % 2 == 1;
        const double ww = turned ? win.height() : win.width();
        const double wh = turned ? win.width() : win.height();
        const bool landscape = ww > wh;
        // Smallest sheet that holds the window at full size; tiny or huge drawings are fitted
        // to A4 or A0.
        Sheet sheet = kSheets[4];
        for (const Sheet &s : kSheets) {
            const double pw = landscape ? s.h : s.w, ph = landscape ? s.w : s.h;
            if (ww <= pw * 1.02 && wh <= ph * 1.02) {
                sheet = s;
                break;
            }
        }
        const double pw = landscape ? sheet.h : sheet.w, ph = landscape ? sheet.w : sheet.h;
        if (!file.open()) {
            if (why)
                *why = file.reason();
            return false;
        }
        QPdfWriter pdf(&file);
        pdf.setPageSize(
            QPageSize(QSizeF(pw, ph), QPageSize::Millimeter, QString::fromLatin1(sheet.name)));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(600);
        pdf.setTitle(doc.Name());
        pdf.setCreator(QStringLiteral("Velmora"));
        paint_pdf(pdf, QSizeF(pw, ph), doc, win, o);
    } catch (const CadError &e) {
        if (why)
            *why = file.failed() ? file.reason() : e.text();
        return false;
    }
    // The PDF engine does not look at its writes: the device keeps the first failure.
    if (!file.commit()) {
        if (why)
            *why = file.reason();
        return false;
    }
    return true;
}

}  // namespace vm::cad
