// DXF reader at the group-code level: tables, blocks and entities of the kinds the layer
// knows. Text is UTF-8 from AutoCAD 2007 on or after a byte-order mark, else in the file's
// code page; "\U+XXXX" and "\M+nXXXX" escapes are decoded. Anything else is skipped and
// counted in one log line.
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringDecoder>
#include <charconv>
#include <limits>
#include <optional>

#include "cad/blockgraph.h"
#include "cad/document.h"
#include "cad/dxf.h"
#include "core/logging.h"

namespace vm::cad {

namespace {

// An offending value as the messages show it: UTF-8 with invalid bytes replaced, at most
// 40 characters (160 bytes hold 40 of any width, so the cut never shows).
QString shown(const QByteArray &raw)
{
    const QString s = QString::fromUtf8(raw.left(160));
    qsizetype n = 0;
    for (int k = 0; n < s.size() && k < 40; ++k) n += (s[n].isHighSurrogate() && n + 1 < s.size()) ? 2 : 1;
    return s.left(n);
}

constexpr char kBom[] = "\xEF\xBB\xBF";

struct Tok {
    int code = 0;
    QByteArray value;
    int line = 0;
};

class Lexer {
public:
    // A leading UTF-8 byte-order mark is legal and not part of the first group.
    Lexer(const QByteArray &data, const QString &path)
        : m_d(data), m_path(path), m_bom(data.startsWith(kBom)), m_pos(m_bom ? 3 : 0)
    {
    }

    bool next(Tok &t)
    {
        if (m_has_back) {
            t = m_back;
            m_has_back = false;
            return true;
        }
        QByteArray code_line, value_line;
        if (!line(code_line)) return false;
        const int at = m_line;
        if (!line(value_line)) fail(at, QStringLiteral("the file is truncated: it ends in the middle of a group"));
        const QByteArray c = code_line.trimmed();
        int code = 0;
        auto r = std::from_chars(c.constData(), c.constData() + c.size(), code);
        if (c.isEmpty() || r.ec != std::errc() || r.ptr != c.constData() + c.size())
            fail(at, QStringLiteral("a group code was expected, found \"%1\"").arg(shown(c)));
        t.code = code;
        t.value = value_line;
        t.line = at;
        return true;
    }
    void back(const Tok &t)
    {
        m_back = t;
        m_has_back = true;
    }
    Tok need()
    {
        Tok t;
        if (!next(t)) fail(m_line, QStringLiteral("the file is truncated"));
        return t;
    }
    [[noreturn]] void fail(int line, const QString &why) const
    {
        throw CadError(QStringLiteral("the drawing \"%1\" is damaged (line %2): %3").arg(m_path).arg(line).arg(why));
    }
    int line_no() const { return m_line; }
    bool bom() const { return m_bom; }

private:
    bool line(QByteArray &out)
    {
        if (m_pos >= m_d.size()) return false;
        qsizetype e = m_d.indexOf('\n', m_pos);
        if (e < 0) e = m_d.size();
        qsizetype end = e;
        if (end > m_pos && m_d[end - 1] == '\r') --end;
        out = m_d.mid(m_pos, end - m_pos);
        m_pos = e + 1;
        ++m_line;
        return true;
    }
    const QByteArray &m_d;
    QString m_path;
    bool m_bom;
    qsizetype m_pos;
    int m_line = 0;
    Tok m_back;
    bool m_has_back = false;
};

// One entity or table record: its groups in file order.
struct Record {
    QByteArray type;
    std::vector<Tok> groups;
    int line = 0;
    const Tok *first(int code) const
    {
        for (const Tok &t : groups)
            if (t.code == code) return &t;
        return nullptr;
    }
};

struct Pending {
    std::unique_ptr<Entity> entity;
    QByteArray handle;
    QByteArray annotation;   // LEADER → its MTEXT
    bool own_leader = false; // written by us: the last vertex is the landing
    double leader_values[3] = {-1, -1, -1};
};

class Reader {
public:
    Reader(Document &doc, Lexer &lx) : m_doc(doc), m_lx(lx) {}

    void run()
    {
        bool eof = false;
        Tok t;
        while (m_lx.next(t)) {
            if (t.code == 999) continue;
            if (t.code != 0) m_lx.fail(t.line, QStringLiteral("a section was expected"));
            const QByteArray v = t.value.trimmed();
            if (v == "EOF") { eof = true; break; }
            if (v != "SECTION") m_lx.fail(t.line, QStringLiteral("a section was expected, found \"%1\"").arg(shown(v)));
            Tok name = m_lx.need();
            if (name.code != 2) m_lx.fail(name.line, QStringLiteral("the section has no name"));
            const QByteArray n = name.value.trimmed();
            if (n == "HEADER") header();
            else if (n == "TABLES") tables();
            else if (n == "BLOCKS") blocks();
            else if (n == "ENTITIES") entities();
            else if (n == "OBJECTS") objects();
            else skip_section();
        }
        if (!eof) m_lx.fail(m_lx.line_no(), QStringLiteral("the file is truncated (no end of file marker)"));
        // An INSERT of a block the file never defines would draw nothing where the block
        // belongs (a title frame, say): the file is damaged. The first such INSERT is named.
        const Block *missing = nullptr;
        int at = 0;
        for (auto it = m_undefined.begin(); it != m_undefined.end(); ++it)
            if (!m_not_kept.contains(name_key(it.key()->Name())) && (!missing || it.value() < at)) {
                missing = it.key();
                at = it.value();
            }
        if (missing)
            m_lx.fail(at, QStringLiteral("an INSERT names a block that is not defined: %1")
                              .arg(missing_block_text(missing->Name())));
        try {
            check_block_cycles(m_doc);
        } catch (const CadError &e) {
            throw CadError(QStringLiteral("the drawing \"%1\" is damaged: %2").arg(m_doc.FullName(), e.text()));
        }
        if (!m_skipped.isEmpty()) {
            QStringList parts;
            for (auto it = m_skipped.begin(); it != m_skipped.end(); ++it)
                parts << QStringLiteral("%1 × %2").arg(it.value()).arg(it.key());
            vm::log::Logger::get(QStringLiteral("cad")).info(
                QStringLiteral("reading %1: skipped what the drawing layer does not keep: %2")
                    .arg(m_doc.FullName(), parts.join(QStringLiteral(", "))));
        }
    }

private:
    // ---- values
    QString str(const QByteArray &raw) const
    {
        QString s;
        if (m_utf8) s = QString::fromUtf8(raw);
        else if (m_decoder) s = m_decoder->decode(raw);
        else s = QString::fromLatin1(raw);
        if (s.contains(QLatin1String("\\U+")) || s.contains(QLatin1String("\\M+"))) s = unescape(s);
        return s;
    }
    QString unescape(const QString &s) const
    {
        QString out;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] == QLatin1Char('\\') && i + 6 < s.size() + 0 && s.mid(i, 3).compare(QLatin1String("\\U+"), Qt::CaseInsensitive) == 0) {
                bool ok = false;
                const uint cp = s.mid(i + 3, 4).toUInt(&ok, 16);
                if (ok) {
                    out += QChar(char16_t(cp));
                    i += 6;
                    continue;
                }
            }
            if (s[i] == QLatin1Char('\\') && i + 7 < s.size() && s.mid(i, 3).compare(QLatin1String("\\M+"), Qt::CaseInsensitive) == 0) {
                bool ok = false;
                const uint b = s.mid(i + 4, 4).toUInt(&ok, 16);
                static const char *kPages[] = {nullptr, "Shift_JIS", "Big5", "EUC-KR", "EUC-KR", "GBK"};
                const int n = s[i + 3].digitValue();
                if (ok && n >= 1 && n <= 5) {
                    QByteArray bytes;
                    bytes.append(char(b >> 8)).append(char(b & 0xff));
                    QStringDecoder dec(kPages[n]);
                    if (dec.isValid()) {
                        out += dec.decode(bytes);
                        i += 7;
                        continue;
                    }
                }
            }
            out += s[i];
        }
        return out;
    }
    // A real group value: one optional sign, then a decimal number, as DXF writes them.
    // Nothing past the double range: the refusal names the entity being read.
    double num(const Tok &t) const
    {
        const QByteArray v = t.value.trimmed();
        const char *p = v.constData(), *end = p + v.size();
        if (p < end && *p == '+') ++p;  // some writers put a leading '+'
        double d = 0;
        const auto r = std::from_chars(p, end, d);
        if (p == end || *p == '+' || (p != v.constData() && *p == '-') || r.ec != std::errc() || r.ptr != end ||
            !std::isfinite(d))
            m_lx.fail(t.line, QStringLiteral("\"%1\" is not a number%2").arg(shown(v), in_entity()));
        return d;
    }
    // An integer group value; anything past the int range marks a damaged file.
    int integer(const Tok &t) const
    {
        const double d = num(t);
        if (!(std::fabs(d) <= double(std::numeric_limits<int>::max())))
            m_lx.fail(t.line, QStringLiteral("a whole number is out of range"));
        return int(d);
    }

    // ---- records
    Record record(const Tok &head)
    {
        Record r;
        r.type = head.value.trimmed();
        r.line = head.line;
        Tok t;
        while (true) {
            t = m_lx.need();
            if (t.code == 0) {
                m_lx.back(t);
                break;
            }
            r.groups.push_back(t);
        }
        return r;
    }
    void skip_section()
    {
        while (true) {
            Tok t = m_lx.need();
            if (t.code == 0 && t.value.trimmed() == "ENDSEC") return;
        }
    }
    void skipped(const QByteArray &what) { m_skipped[QString::fromUtf8(what)] += 1; }
    QString in_entity() const
    {
        return m_entity ? QStringLiteral(" (in the %1)").arg(shown(*m_entity)) : QString();
    }

    // ---- HEADER
    void header()
    {
        QByteArray var;
        while (true) {
            Tok t = m_lx.need();
            if (t.code == 0) {
                if (t.value.trimmed() == "ENDSEC") break;
                m_lx.fail(t.line, QStringLiteral("unexpected \"%1\" in the header").arg(shown(t.value)));
            }
            if (t.code == 9) {
                var = t.value.trimmed();
                continue;
            }
            if (var == "$ACADVER") {
                const QByteArray v = t.value.trimmed();
                m_utf8 = m_lx.bom() || (v.size() == 6 && v.startsWith("AC") && v.mid(2).toInt() >= 1021);
            } else if (var == "$DWGCODEPAGE") {
                m_codepage = t.value.trimmed().toUpper();
            } else if (var == "$CLAYER") {
                m_clayer = t.value;
            } else if (var == "$DIMSTYLE") {
                m_dimstyle = t.value;
            } else if (var == "$LTSCALE" && t.code == 40) {
                m_doc.ltscale = num(t);
            } else if (var == "$LIMMIN") {
                if (t.code == 10) m_doc.limits_min.x = num(t);
                if (t.code == 20) m_doc.limits_min.y = num(t);
            } else if (var == "$LIMMAX") {
                if (t.code == 10) m_doc.limits_max.x = num(t);
                if (t.code == 20) m_doc.limits_max.y = num(t);
            }
        }
        if (!m_utf8) {
            static const QHash<QByteArray, const char *> pages = {
                {"ANSI_936", "GBK"}, {"ANSI_950", "Big5"}, {"ANSI_932", "Shift_JIS"}, {"ANSI_949", "EUC-KR"},
                {"ANSI_1250", "windows-1250"}, {"ANSI_1251", "windows-1251"}, {"ANSI_1252", "windows-1252"},
                {"ANSI_1253", "windows-1253"}, {"ANSI_1254", "windows-1254"}, {"ANSI_1257", "windows-1257"}};
            const char *name = pages.value(m_codepage, nullptr);
            if (name) {
                m_decoder.emplace(name);
                if (!m_decoder->isValid()) m_decoder.reset();
            }
        }
    }

    // ---- TABLES
    void tables()
    {
        while (true) {
            Tok t = m_lx.need();
            if (t.code != 0) continue;
            const QByteArray v = t.value.trimmed();
            if (v == "ENDSEC") break;
            if (v == "TABLE" || v == "ENDTAB") continue;
            Record r = record(t);
            m_entity = &r.type;
            if (r.type == "LAYER") layer(r);
            else if (r.type == "LTYPE") linetype(r);
            else if (r.type == "STYLE") style(r);
            else if (r.type == "DIMSTYLE") dimstyle(r);
            m_entity = nullptr;
        }
        // Dimension styles refer to text styles by handle.
        for (auto it = m_dimstyle_text.begin(); it != m_dimstyle_text.end(); ++it)
            if (m_style_by_handle.contains(it.value())) it.key()->text_style = m_style_by_handle.value(it.value());
        if (!m_clayer.isEmpty()) {
            const int i = m_doc.layers().table.index_of(str(m_clayer));
            if (i >= 0) m_doc.ActiveLayer(m_doc.Layers().table.at(i));
        }
        if (!m_dimstyle.isEmpty())
            if (DimStyle *d = m_doc.DimStyles().table.find(str(m_dimstyle))) m_doc.ActiveDimStyle(*d);
    }

    void layer(const Record &r)
    {
        const Tok *n = r.first(2);
        if (!n) return;
        Layer &l = m_doc.Layers().Add(str(n->value));
        for (const Tok &t : r.groups) {
            switch (t.code) {
            case 62: {
                const int c = integer(t);
                l.off = c < 0;
                l.color = std::clamp(std::abs(c), 1, 255);
                break;
            }
            case 6: l.linetype = str(t.value); break;
            case 370: l.lineweight = integer(t); break;
            case 290: l.plot = integer(t) != 0; break;
            case 70: l.frozen = integer(t) & 1; break;
            default: break;
            }
        }
    }

    void linetype(const Record &r)
    {
        const Tok *n = r.first(2);
        if (!n) return;
        const QString name = str(n->value);
        if (m_doc.linetypes().table.find(name)) return;
        QString desc;
        std::vector<double> pat;
        for (const Tok &t : r.groups) {
            if (t.code == 3) desc = str(t.value);
            if (t.code == 49) pat.push_back(num(t));
        }
        m_doc.Linetypes().Add(name, desc, pat);
    }

    void style(const Record &r)
    {
        const Tok *n = r.first(2);
        if (!n) return;
        const Tok *f = r.first(70);
        if (f && (integer(*f) & 1)) return;  // shape file entry
        TextStyle &s = m_doc.TextStyles().Add(str(n->value));
        for (const Tok &t : r.groups) {
            switch (t.code) {
            case 3: s.font = str(t.value); break;
            case 4: s.bigfont = str(t.value); break;
            case 40: s.height = num(t); break;
            case 41: s.width_factor = num(t); break;
            case 5: m_style_by_handle[t.value.trimmed()] = s.name; break;
            default: break;
            }
        }
    }

    void dimstyle(const Record &r)
    {
        const Tok *n = r.first(2);
        if (!n) return;
        DimStyle &s = m_doc.DimStyles().Add(str(n->value));
        for (const Tok &t : r.groups) {
            switch (t.code) {
            case 40: s.scale = num(t) > 0 ? num(t) : 1.0; break;
            case 41: s.arrow_size = num(t); break;
            case 42: s.ext_offset = num(t); break;
            case 44: s.ext_extend = num(t); break;
            case 77: s.text_above = integer(t) != 0; break;
            case 78: s.suppress_trailing_zeros = integer(t) & 8; break;
            case 140: s.text_height = num(t); break;
            case 144: s.linear_factor = num(t); break;
            case 147: s.text_gap = num(t); break;
            case 176: s.color_line = integer(t); break;
            case 178: s.color_text = integer(t); break;
            case 271: s.decimals = std::clamp(integer(t), 0, 8); break;
            case 340: m_dimstyle_text[&s] = t.value.trimmed(); break;
            default: break;
            }
        }
    }

    // ---- BLOCKS
    void blocks()
    {
        while (true) {
            Tok t = m_lx.need();
            if (t.code != 0) continue;
            const QByteArray v = t.value.trimmed();
            if (v == "ENDSEC") break;
            if (v != "BLOCK") continue;
            Record head = record(t);
            const Tok *n = head.first(2);
            const QString name = n ? str(n->value) : QString();
            Point base;
            for (const Tok &g : head.groups) {
                if (g.code == 10) base.x = num(g);
                if (g.code == 20) base.y = num(g);
            }
            const bool geometry_block = name.startsWith(QLatin1String("*D"), Qt::CaseInsensitive) ||
                                        name.startsWith(QLatin1String("*T"), Qt::CaseInsensitive);
            Block *target = nullptr;
            if (!name.isEmpty() && !geometry_block) {
                if (name.compare(QLatin1String("*Model_Space"), Qt::CaseInsensitive) == 0 ||
                    name.startsWith(QLatin1String("*Paper_Space"), Qt::CaseInsensitive))
                    target = nullptr;  // their entities live in ENTITIES
                else {
                    target = &m_doc.Blocks().Add(base, name);
                    target->Origin(base);
                    m_undefined.remove(target);
                }
            }
            if (!target && !name.isEmpty()) m_not_kept.insert(name_key(name));
            container(target, "ENDBLK");
        }
    }

    void entities() { container(&m_doc.model_space(), "ENDSEC"); }

    void objects()
    {
        while (true) {
            Tok t = m_lx.need();
            if (t.code != 0) continue;
            const QByteArray v = t.value.trimmed();
            if (v == "ENDSEC") break;
            Record r = record(t);
            if (r.type != "LAYOUT") continue;
            bool model = false;
            for (const Tok &g : r.groups)
                if (g.code == 1 && g.value.trimmed() == "Model") model = true;
            if (!model) continue;
            Layout &l = m_doc.ActiveLayout();
            bool in_plot = true;
            for (const Tok &g : r.groups) {
                if (g.code == 100) in_plot = g.value.trimmed() == "AcDbPlotSettings";
                if (!in_plot) continue;
                if (g.code == 2 && !g.value.trimmed().isEmpty()) l.config = str(g.value.trimmed());
                if (g.code == 7) l.style_sheet = str(g.value.trimmed());
                if (g.code == 73) l.rotation = std::clamp(integer(g), 0, 3);
                if (g.code == 74) l.plot_type = std::clamp(integer(g), 0, 5);
                if (g.code == 70) {
                    const int f = integer(g);
                    l.center = f & 4;
                    l.lineweights = f & 128;
                }
            }
        }
    }

    // Reads entities up to the end marker into target (null: read and drop).
    void container(Block *target, const char *end)
    {
        std::vector<Pending> items;
        while (true) {
            Tok t = m_lx.need();
            if (t.code != 0) continue;
            const QByteArray v = t.value.trimmed();
            if (v == end) {
                if (QByteArray(end) == "ENDBLK") record(t);  // ENDBLK's own groups
                break;
            }
            if (v == "ENDSEC") m_lx.fail(t.line, QStringLiteral("a block is not closed"));
            Record r = record(t);
            if (!target) continue;
            if (const Tok *ps = r.first(67); ps && integer(*ps) == 1) {
                if (r.type == "POLYLINE") skip_sequence();
                continue;  // paper space
            }
            Pending p;
            if (const Tok *h = r.first(5)) p.handle = h->value.trimmed();
            m_entity = &r.type;
            p.entity = make(r, p);
            if (p.entity) {
                apply_common(*p.entity, r);
                items.push_back(std::move(p));
            }
            m_entity = nullptr;
        }
        if (!target) return;
        // Leaders take their text; that text is then no entity of its own.
        QHash<QByteArray, size_t> by_handle;
        for (size_t i = 0; i < items.size(); ++i)
            if (!items[i].handle.isEmpty()) by_handle[items[i].handle] = i;
        std::vector<bool> consumed(items.size(), false);
        for (auto &p : items) {
            if (p.entity->kind() != Kind::MLeader) continue;
            auto *m = static_cast<MLeader *>(p.entity.get());
            if (!p.annotation.isEmpty() && by_handle.contains(p.annotation)) {
                const size_t k = by_handle.value(p.annotation);
                if (items[k].entity->kind() == Kind::MText) {
                    auto *t = static_cast<MText *>(items[k].entity.get());
                    m->text = t->text;
                    if (!p.own_leader) m->text_height = t->height;
                    consumed[k] = true;
                }
            }
        }
        target->reserve(target->entries().size() + items.size());
        for (size_t i = 0; i < items.size(); ++i)
            if (!consumed[i]) target->adopt(std::move(items[i].entity));
    }

    void skip_sequence()
    {
        while (true) {
            Tok t = m_lx.need();
            if (t.code == 0 && t.value.trimmed() == "SEQEND") {
                record(t);
                return;
            }
            if (t.code == 0 && (t.value.trimmed() == "ENDSEC" || t.value.trimmed() == "ENDBLK")) {
                m_lx.back(t);
                return;
            }
        }
    }

    void apply_common(Entity &e, const Record &r)
    {
        for (const Tok &t : r.groups) {
            switch (t.code) {
            case 8: {
                const QString name = str(t.value);
                int i = m_doc.layers().table.index_of(name);
                if (i < 0) {
                    m_doc.Layers().Add(name);
                    i = m_doc.layers().table.index_of(name);
                }
                e.set_layer_index(i);
                break;
            }
            case 6: {
                const QString name = str(t.value.trimmed());
                if (name.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0) e.set_linetype_index(-1);
                else if (name.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0) e.set_linetype_index(-2);
                else e.set_linetype_index(std::max(-1, m_doc.linetypes().table.index_of(name)));
                break;
            }
            case 62: e.set_color_raw(std::clamp(integer(t), 0, 256)); break;
            case 370: e.set_lineweight_raw(std::clamp(integer(t), kLineweightDefault, 211)); break;
            default: break;
            }
            if (t.code == 1001) break;  // extended data follows
        }
    }

    static Point pt(const Record &r, int code, const Reader &rd, const Point &def = Point())
    {
        Point p = def;
        for (const Tok &t : r.groups) {
            if (t.code == 1001) break;
            if (t.code == code) p.x = rd.num(t);
            else if (t.code == code + 10) p.y = rd.num(t);
            else if (t.code == code + 20) p.z = rd.num(t);
        }
        return p;
    }
    double val(const Record &r, int code, double def) const
    {
        for (const Tok &t : r.groups) {
            if (t.code == 1001) break;
            if (t.code == code) return num(t);
        }
        return def;
    }
    int ival(const Record &r, int code, int def) const
    {
        for (const Tok &t : r.groups) {
            if (t.code == 1001) break;
            if (t.code == code) return integer(t);
        }
        return def;
    }
    bool has(const Record &r, int code) const
    {
        for (const Tok &t : r.groups) {
            if (t.code == 1001) break;
            if (t.code == code) return true;
        }
        return false;
    }
    QString text_of(const Record &r, int code) const
    {
        for (const Tok &t : r.groups)
            if (t.code == code) return str(t.value);
        return QString();
    }
    // An angle in degrees as radians. Huge angles are reduced first (exactly): converting
    // 1e308° directly overflows to infinity.
    static double rad(double d) { return (std::fabs(d) > 360.0 ? std::fmod(d, 360.0) : d) * kPi / 180.0; }

    std::unique_ptr<Entity> make(const Record &r, Pending &p)
    {
        const QByteArray &ty = r.type;
        if (ty == "LINE") return std::make_unique<Line>(pt(r, 10, *this), pt(r, 11, *this));
        if (ty == "CIRCLE") {
            const double rr = val(r, 40, 0);
            if (!(rr > 0)) { skipped("CIRCLE of radius 0"); return nullptr; }
            return std::make_unique<Circle>(pt(r, 10, *this), rr);
        }
        if (ty == "ARC") {
            const double rr = val(r, 40, 0);
            if (!(rr > 0)) { skipped("ARC of radius 0"); return nullptr; }
            return std::make_unique<Arc>(pt(r, 10, *this), rr, rad(val(r, 50, 0)), rad(val(r, 51, 360)));
        }
        if (ty == "ELLIPSE") {
            const Point major = pt(r, 11, *this);
            const double ratio = val(r, 40, 1);
            if (length(major) <= 0 || !(ratio > 0 && ratio <= 1)) { skipped("degenerate ELLIPSE"); return nullptr; }
            auto e = std::make_unique<Ellipse>(pt(r, 10, *this), major, ratio);
            e->set_parameters(val(r, 41, 0), val(r, 42, kTwoPi));
            return e;
        }
        if (ty == "LWPOLYLINE") {
            std::vector<Point> v;
            std::vector<double> bulges;
            const double elev = val(r, 38, 0);
            for (const Tok &t : r.groups) {
                if (t.code == 1001) break;
                if (t.code == 10) {
                    v.push_back(Point(num(t), 0, elev));
                    bulges.push_back(0);
                } else if (t.code == 20 && !v.empty()) v.back().y = num(t);
                else if (t.code == 42 && !v.empty()) bulges.back() = num(t);
            }
            if (v.size() < 2) { skipped("LWPOLYLINE with fewer than two vertices"); return nullptr; }
            auto pl = std::make_unique<Polyline>(std::move(v), true);
            pl->closed = ival(r, 70, 0) & 1;
            pl->constant_width = val(r, 43, 0);
            if (std::any_of(bulges.begin(), bulges.end(), [](double b) { return b != 0; })) pl->bulges = bulges;
            return pl;
        }
        if (ty == "POLYLINE") return polyline(r);
        if (ty == "TEXT") {
            auto t = std::make_unique<Text>(text_of(r, 1), pt(r, 10, *this), std::max(val(r, 40, 2.5), 1e-9));
            t->rotation = rad(val(r, 50, 0));
            t->width_factor = val(r, 41, 1);
            t->halign = ival(r, 72, 0);
            t->valign = 0;
            for (const Tok &g : r.groups)
                if (g.code == 73) t->valign = integer(g);
            t->align_point = has(r, 11) ? pt(r, 11, *this) : t->insertion;
            const QString st = text_of(r, 7);
            if (!st.isEmpty()) t->style = st;
            return t;
        }
        if (ty == "MTEXT") {
            QString content;
            for (const Tok &g : r.groups) {
                if (g.code == 1001) break;
                if (g.code == 3 || g.code == 1) content += str(g.value);
            }
            auto t = std::make_unique<MText>(pt(r, 10, *this), val(r, 41, 0), content);
            t->height = std::max(val(r, 40, 2.5), 1e-9);
            t->attachment = std::clamp(ival(r, 71, 1), 1, 9);
            if (has(r, 11)) {
                const Point d = pt(r, 11, *this);
                t->rotation = normalize_angle(std::atan2(d.y, d.x));
            } else {
                t->rotation = val(r, 50, 0);
            }
            const QString st = text_of(r, 7);
            if (!st.isEmpty()) t->style = st;
            return t;
        }
        if (ty == "INSERT") {
            const QString name = text_of(r, 2);
            if (name.isEmpty()) { skipped("INSERT without a block name"); return nullptr; }
            Block *def = m_doc.Blocks().find(name);
            if (!def) {  // defined later in the file, or the file is damaged
                def = &m_doc.Blocks().Add(Point(), name);
                m_undefined.insert(def, r.line);
            }
            if (def->IsLayout()) { skipped("INSERT of a layout"); return nullptr; }
            if (ival(r, 66, 0)) skip_sequence();  // attributes
            const double sx = val(r, 41, 1), sy = val(r, 42, 1), sz = val(r, 43, 1);
            if (sx == 0 || sy == 0 || sz == 0) { skipped("INSERT of scale 0"); return nullptr; }
            if (ival(r, 70, 0) > 1 || ival(r, 71, 0) > 1) skipped("INSERT rows/columns (only the first kept)");
            return std::make_unique<BlockReference>(def, pt(r, 10, *this), sx, sy, sz, rad(val(r, 50, 0)));
        }
        if (ty == "DIMENSION") return dimension(r);
        if (ty == "LEADER") {
            std::vector<Point> v;
            for (const Tok &t : r.groups) {
                if (t.code == 1001) break;
                if (t.code == 10) v.push_back(Point(num(t), 0));
                else if (t.code == 20 && !v.empty()) v.back().y = num(t);
            }
            if (v.size() < 2) { skipped("LEADER with fewer than two vertices"); return nullptr; }
            // Our own multileaders carry their sizes; the last vertex is the landing.
            bool own = false;
            std::vector<double> values;
            for (size_t i = 0; i < r.groups.size(); ++i) {
                const Tok &t = r.groups[i];
                if (t.code == 1001) own = t.value.trimmed() == "VELMORA";
                else if (own && t.code == 1040) values.push_back(num(t));
            }
            auto m = std::make_unique<MLeader>(v);
            if (values.size() >= 3) {
                p.own_leader = true;
                if (m->vertices.size() > 2 || values[2] != 0) m->vertices.pop_back();
                m->text_height = values[0] > 0 ? values[0] : 4.0;
                m->arrow_size = values[1];
                m->landing_gap = values[2];
            } else {
                m->text_height = val(r, 40, 4.0) > 0 ? val(r, 40, 4.0) : 4.0;
                m->landing_gap = 0;
            }
            for (const Tok &t : r.groups)
                if (t.code == 340) p.annotation = t.value.trimmed();
            return m;
        }
        if (ty == "SEQEND" || ty == "VERTEX" || ty == "ATTRIB") return nullptr;
        skipped(ty);
        return nullptr;
    }

    std::unique_ptr<Entity> polyline(const Record &r)
    {
        const int flags = ival(r, 70, 0);
        std::vector<Point> v;
        std::vector<double> bulges;
        while (true) {
            Tok t = m_lx.need();
            if (t.code != 0) continue;
            const QByteArray ty = t.value.trimmed();
            if (ty == "VERTEX") {
                Record vr = record(t);
                v.push_back(pt(vr, 10, *this));
                bulges.push_back(val(vr, 42, 0));
                continue;
            }
            if (ty == "SEQEND") {
                record(t);
                break;
            }
            m_lx.back(t);  // a file without SEQEND
            break;
        }
        if (flags & (8 | 16 | 64)) { skipped("3-D POLYLINE or mesh"); return nullptr; }
        if (v.size() < 2) { skipped("POLYLINE with fewer than two vertices"); return nullptr; }
        auto pl = std::make_unique<Polyline>(std::move(v), false);
        pl->closed = flags & 1;
        pl->constant_width = val(r, 40, 0);
        if (std::any_of(bulges.begin(), bulges.end(), [](double b) { return b != 0; })) pl->bulges = bulges;
        return pl;
    }

    std::unique_ptr<Entity> dimension(const Record &r)
    {
        const int type = ival(r, 70, 0) & 7;
        if (type != 0 && type != 1) { skipped("DIMENSION of a kind other than linear or aligned"); return nullptr; }
        const Point def = pt(r, 10, *this), mid = pt(r, 11, *this);
        const Point p1 = pt(r, 13, *this), p2 = pt(r, 14, *this);
        const QString style_name = text_of(r, 3);
        DimStyle *st = m_doc.DimStyles().table.find(style_name);
        if (!st) st = &m_doc.DimStyles().table.at(0);
        std::unique_ptr<Dimension> d;
        Point u;
        if (type == 1) {
            const Point v = p2 - p1;
            u = length(v) > 0 ? v * (1.0 / length(v)) : Point(1, 0);
        } else {
            const double a = rad(val(r, 50, 0));
            u = Point(std::cos(a), std::sin(a));
        }
        // The text position defines where along the dimension line the text stands.
        const Point line_point = has(r, 11) ? def + u * dot(mid - def, u) : def;
        if (type == 1) d = std::make_unique<DimAligned>(p1, p2, line_point, st);
        else d = std::make_unique<DimRotated>(p1, p2, line_point, rad(val(r, 50, 0)), st);
        const QString ov = text_of(r, 1);
        d->text_override = ov == QLatin1String("<>") ? QString() : ov;
        // Style overrides in the ACAD extended data.
        bool acad = false;
        int pending = -1;
        for (const Tok &t : r.groups) {
            if (t.code == 1001) acad = t.value.trimmed() == "ACAD";
            else if (acad && t.code == 1070) pending = integer(t);
            else if (acad && t.code == 1040) {
                if (pending == 140) d->text_height_override = num(t);
                if (pending == 41) d->arrow_size_override = num(t);
                pending = -1;
            }
        }
        return d;
    }

    Document &m_doc;
    Lexer &m_lx;
    bool m_utf8 = m_lx.bom();  // a byte-order mark says UTF-8 whatever the version
    const QByteArray *m_entity = nullptr;  // type of the entity being converted, for messages
    QByteArray m_codepage;
    mutable std::optional<QStringDecoder> m_decoder;
    QByteArray m_clayer, m_dimstyle;
    QHash<QByteArray, QString> m_style_by_handle;
    QHash<DimStyle *, QByteArray> m_dimstyle_text;
    QMap<QString, int> m_skipped;
    QHash<const Block *, int> m_undefined;  // inserted before any definition → line of the INSERT
    QSet<QString> m_not_kept;               // name keys of blocks defined but not kept (layouts, *D…)
};

}  // namespace

void read_dxf(Document &doc, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw CadError(QStringLiteral("cannot open the drawing \"%1\": %2").arg(path, f.errorString()));
    read_dxf_data(doc, f.readAll(), path);
}

void read_dxf_data(Document &doc, const QByteArray &data, const QString &path)
{
    if (data.startsWith("AutoCAD Binary DXF"))
        throw CadError(QStringLiteral("the drawing \"%1\" is a binary DXF, which is not supported").arg(path));
    if (data.isEmpty()) throw CadError(QStringLiteral("the drawing \"%1\" is empty").arg(path));
    Lexer lx(data, path);
    Reader(doc, lx).run();
}

}  // namespace vm::cad
