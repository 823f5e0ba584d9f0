// Streaming DXF writer: whole entities by kind, AutoCAD 2007 (AC1021) layout, UTF-8 text.
// Dimensions get their geometry block (*D…) so that other programs show them as drawn here,
// and their text's middle marked as placed (group 70 bit 128), so that our reader and others
// keep it there (see dxfdim.h);
// a multileader is stored as a LEADER with its MTEXT, which every DXF reader understands.
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cad/blockgraph.h"
#include "cad/dimlayout.h"
#include "cad/document.h"
#include "cad/dxf.h"
#include "cad/dxfdim.h"
#include "cad/textcodes.h"
#include "core/atomic_file.h"

namespace vm::cad {

namespace {

// The layer of a dimension's definition points. dim_geometry() puts its POINTs there, so plan()
// makes sure the layer table holds it as soon as the drawing has a dimension.
const char *kDefpoints = "Defpoints";

// Group codes 0..999 as their lines, right-aligned in three columns.
constexpr auto kCodeLines = [] {
    // Each line is exactly four bytes, so put_code() can copy it with one fixed-size memcpy: 5
    // gives "  5\n", 62 gives " 62\n" and 105 gives "105\n". The middle column tests c >= 10, not
    // the digit itself, so the 0 of 105 is kept as a digit while 5 gets a blank.
    std::array<std::array<char, 4>, 1000> t{};
    for (int c = 0; c < 1000; ++c) {
        t[size_t(c)] = {c >= 100 ? char('0' + c / 100) : ' ',
                        c >= 10 ? char('0' + c / 10 % 10) : ' ', char('0' + c % 10), '\n'};
    }
    return t;
}();

// Two upper-case hexadecimal digits for every byte value.
constexpr auto kHexPairs = [] {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<char, 512> t{};
    for (int i = 0; i < 256; ++i) {
        // The pair of byte i stands at 2 * i: 0x2F (47) has '2' at 94 and 'F' at 95.
        t[size_t(2 * i)] = digits[i >> 4];
        t[size_t(2 * i + 1)] = digits[i & 15];
    }
    return t;
}();

// The lines of reals, each distinct value formatted once: a drawing holds few distinct
// numbers (a hole pattern repeats its coordinates row after row, 1 675 values among the
// 2.1 million of 700 000 circles). Slots are found by the value's bits, one value a slot,
// so the cache has a fixed size and a collision only costs formatting again. The writer
// has one format for reals, so the bits are the whole key.
class RealLines {
public:
    RealLines() : m_slots(kSlots) {}

    // The line of v (finite, not zero) at p; answers the end of what was written. At least
    // sizeof(Slot::text) bytes must be free at p.
    char *put(char *p, double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // The multiplication carries the low bits upwards, and the shift by 64 - 14 = 50 keeps the
        // top 14 bits of the product, so the index runs from 0 to 16383 and needs no range check.
        Slot &s = m_slots[size_t((bits * 0x9E3779B97F4A7C15ull) >> (64 - kBits))];
        // The length is tested as well as the bits, because an unused slot holds the bits 0, which
        // are also a valid pattern of a double.
        if (s.len == 0 || s.bits != bits)
            fill(s, bits, v);
        // All 31 bytes are copied whatever the length, because a copy of constant size is cheaper
        // than one of variable size. What lies behind s.len is overwritten by the next group, and
        // this is why the caller must have the full sizeof(Slot::text) free.
        std::memcpy(p, s.text, sizeof s.text);
        return p + s.len;
    }

private:
    static constexpr int kBits = 14;
    static constexpr size_t kSlots = size_t(1) << kBits;
    struct Slot {
        std::uint64_t bits = 0;
        // The shortest text of a double takes at most 24 characters ("-1.7976931348623157e+308");
        // fill() allows 26, then adds at most ".0" and the line end, 29 in all. With 31 bytes here
        // a slot is 8 + 31 + 1 = 40 bytes.
        char text[31];         // the shortest text that reads back as the value, then "\n"
        std::uint8_t len = 0;  // 0: empty
    };

    static void fill(Slot &s, std::uint64_t bits, double v)
    {
        // Without a format or a precision, to_chars gives the shortest text that reads back as the
        // same double, and it does not depend on the locale. So 0.25 stays "0.25", 600 comes out
        // as "600" and gets its ".0" below, and 1e+30 has an 'e' and is left as it is.
        char *end = std::to_chars(s.text, s.text + 26, v).ptr;
        // A whole number still reads as a real: "600.0", as the CAD application writes it.
        if (!std::memchr(s.text, '.', size_t(end - s.text)) &&
            !std::memchr(s.text, 'e', size_t(end - s.text))) {
            *end++ = '.';
            *end++ = '0';
        }
        *end++ = '\n';
        s.bits = bits;
        s.len = std::uint8_t(end - s.text);
    }

    std::vector<Slot> m_slots;
};

// Groups go straight into one fixed buffer, which goes to the device whenever it fills.
// Every group starts with at least kSlack bytes free, so codes, numbers and handles need
// no checks of their own; only strings may be longer.
class Out {
public:
    // The buffer is kSlack bytes longer than the mark at which done() flushes, so a group that
    // begins just below kSize still fits. The device is only borrowed: it must outlive this object
    // and be open for writing.
    explicit Out(QIODevice &f) : m_f(f), m_buf(new char[kSize + kSlack]), m_p(m_buf.get()) {}
    void code(int c) { m_p = put_code(m_p, c); }
    // Inlined, so that the length and the copy of a literal are known where it is written.
    [[gnu::always_inline]] void raw(int c, std::string_view v)
    {
        m_p = put_code(m_p, c);
        // Sixteen of the slack bytes are kept back for the code and the line end: a code line
        // takes up to 5 bytes ("1070\n"), so a value of 240 bytes ends after 246 of the 256.
        // Longer values go through append(), which watches the end of the buffer itself.
        if (v.size() <= kSlack - 16) {
            std::memcpy(m_p, v.data(), v.size());
            m_p += v.size();
        } else {
            append(v.data(), v.size());
        }
        *m_p++ = '\n';
        done();
    }
    void str(int c, const QString &s)
    {
        // For free text such as a description or a font file: line breaks become blanks for good
        // and nothing is escaped. What has to read back exactly, or is looked up by name, goes
        // through name() or text() instead.
        const QByteArray u = clean(s).toUtf8();
        raw(c, std::string_view(u.constData(), size_t(u.size())));
    }
    // A table or block name, or a reference to one.
    void name(int c, const QString &s)
    {
        const std::string n = name_text(s);
        raw(c, n);
    }
    // A text's value (a TEXT's string, a piece of an MTEXT's content), escaped as names are,
    // so that it reads back as it was: a line break in it is "\U+000A", not a paragraph or
    // a blank, and a "\U+0041" the user typed stays those seven characters. An MTEXT's
    // codes ("\P", "\H2;") are no escapes of the file and stay as they are.
    void text(int c, const QString &s)
    {
        const std::string t = name_text(s);
        raw(c, t);
    }
    [[gnu::always_inline]] void str(int c, const char *s) { raw(c, s); }
    [[gnu::always_inline]] void str(int c, std::string_view s) { raw(c, s); }
    void num(int c, double v)
    {
        // The comparison also holds for -0.0, which is therefore written as "0.0" too. Zero never
        // reaches the cache, as put() requires.
        if (v == 0.0) {
            m_p = put_code(m_p, c);
            std::memcpy(m_p, "0.0\n", 4);
            m_p += 4;
        } else if (std::isfinite(v)) {
            m_p = put_code(m_p, c);
            m_p = m_reals.put(m_p, v);
        } else {
            // The group code tells which word the message uses: 50 is "an angle", 11 or 210 "a
            // coordinate", 40 or 140 "a size", and an extended data code such as 1040 just "a
            // value". The refusal throws, so nothing after this group is written.
            refuse(c >= 50 && c <= 58                               ? "an angle"
                   : (c >= 10 && c <= 39) || (c >= 210 && c <= 239) ? "a coordinate"
                   : (c >= 40 && c <= 49) || (c >= 140 && c <= 149) ? "a size"
                                                                    : "a value");
        }
        done();
    }
    // What the numbers written next belong to, as a refusal names it ("ARC", "DIMENSION's
    // text").
    void belong_to(const char *what) { m_what = what; }
    // A number that is not finite would be saved as garbage: the save is refused, naming it.
    [[noreturn]] void refuse(const char *number) const
    {
        throw CadError(
            QStringLiteral("%1 of the %2 is not a finite number; the drawing is not saved")
                .arg(QLatin1String(number), QLatin1String(m_what)));
    }
    void integer(int c, long long v)
    {
        m_p = put_code(m_p, c);
        m_p = std::to_chars(m_p, m_p + 24, v).ptr;
        *m_p++ = '\n';
        done();
    }
    void handle(int c, quint64 h)
    {
        m_p = put_code(m_p, c);
        char tmp[16];
        char *const e = tmp + sizeof tmp;
        char *b = e;
        // The digits are built from the end, two for each byte: 0x120 gives "20", then "01" before
        // it. The loop body runs once even for 0, which gives "00", and eight bytes of a handle
        // fill the 16 characters of tmp exactly.
        do {
            b -= 2;
            std::memcpy(b, &kHexPairs[size_t(2 * (h & 255))], 2);
            h >>= 8;
        } while (h);
        // Only one zero can lead, as the loop stops once no higher byte is left: "0120" becomes
        // "120" and "00" becomes "0", which stands for no object.
        if (*b == '0' && e - b > 1)
            ++b;
        std::memcpy(m_p, b, size_t(e - b));
        m_p += e - b;
        *m_p++ = '\n';
        done();
    }
    void point(int c, const Point &p)
    {
        // The coordinates of a point lie ten codes apart: code 10 gives the groups 10, 20 and 30,
        // and the extended data code 1010 gives 1010, 1020 and 1030.
        num(c, p.x);
        num(c + 10, p.y);
        num(c + 20, p.z);
    }
    void flush()
    {
        const qint64 n = qint64(m_p - m_buf.get());
        // A short write counts as a failure too. The failure is only remembered and the buffer is
        // emptied all the same, so that writing can run on to its end; the callers ask failed()
        // once after the last flush. Nothing flushes on destruction, so that last call must not be
        // left out.
        if (n > 0 && m_f.write(m_buf.get(), n) != n)
            m_failed = true;
        m_p = m_buf.get();
    }
    bool failed() const { return m_failed; }
    // A name as the file holds it, so that it reads back as itself and distinct names stay
    // distinct: what a line cannot hold (controls, lone surrogates) and the backslash that
    // would start a "\U+" or "\M+" escape (by the rule the reader decodes them) are written
    // as "\U+XXXX", which DXF readers decode. Anything else is UTF-8 as it is.
    static std::string name_text(const QString &s)
    {
        // Tells whether the character at i can stand in the file as it is. It looks at the
        // neighbours in s, the original string, never at the text built so far, so an escape
        // already written does not change the answer for what follows.
        const auto plain = [&](qsizetype i) {
            const char16_t c = s[i].unicode();
            if (c < 0x20)
                return false;
            // A surrogate is kept only as half of a pair, since a lone one has no UTF-8 form and
            // would not read back.
            if (QChar::isHighSurrogate(c))
                return i + 1 < s.size() && s[i + 1].isLowSurrogate();
            if (QChar::isLowSurrogate(c))
                return i > 0 && s[i - 1].isHighSurrogate();
            unsigned bytes = 0;
            // A backslash is escaped only where a reader would take it for the start of an escape:
            // a typed "\U+0041" is written "\U+005CU+0041" and reads back as typed, while the one
            // in "\P" stays. This must follow the same rule as the reader, hence the shared
            // functions.
            if (c == u'\\')
                return unicode_escape_at(s, i) < 0 && multibyte_escape_at(s, i, &bytes) == 0;
            return true;
        };
        qsizetype i = 0;
        // A name with nothing to escape, the usual case, is only scanned and converted, without
        // building a second string.
        while (i < s.size() && plain(i))
            ++i;
        if (i == s.size())
            return s.toStdString();
        QString out = s.left(i);
        for (; i < s.size(); ++i) {
            if (plain(i))
                out += s[i];
            else
                out += QStringLiteral("\\U+%1")
                           .arg(uint(s[i].unicode()), 4, 16, QLatin1Char('0'))
                           .toUpper();
        }
        return out.toStdString();
    }
    // DXF strings hold no line breaks.
    static QString clean(const QString &s)
    {
        if (!s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')))
            return s;
        QString t = s;
        // The pair "\r\n" is replaced before its single characters, so that a Windows line end
        // gives one blank and not two: "a\r\nb" becomes "a b".
        t.replace(QLatin1String("\r\n"), QLatin1String(" "))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return t;
    }

private:
    static constexpr size_t kSize = size_t(1) << 20;
    // Covers the longest group written without a check: a code of up to 5 bytes with the 31 bytes
    // RealLines copies, or with a string of up to 240 bytes and its line end. Anything longer that
    // is to be written straight to m_p needs a larger value here.
    static constexpr size_t kSlack = 256;

    static char *put_code(char *p, int c)
    {
        // Codes of 1000 and above, those of extended data, and negative ones are outside the table
        // and are formatted below, padded to three columns in the same way.
        if (c >= 0 && c < 1000) {
            std::memcpy(p, kCodeLines[size_t(c)].data(), 4);
            return p + 4;
        }
        char tmp[16];
        const auto r = std::to_chars(tmp, tmp + sizeof tmp, c);
        for (auto n = r.ptr - tmp; n < 3; ++n)
            *p++ = ' ';
        std::memcpy(p, tmp, size_t(r.ptr - tmp));
        p += r.ptr - tmp;
        *p++ = '\n';
        return p;
    }
    // A group is complete: the next one must find kSlack bytes free.
    void done()
    {
        // Checked after the group, not before it: the pointer may pass kSize by up to kSlack, and
        // the flush then makes the whole buffer free again.
        if (m_p >= m_buf.get() + kSize)
            flush();
    }
    // A long string, flushing as the buffer fills; one byte stays free for the line end.
    void append(const char *s, size_t n)
    {
        // The slack is used as well, except for its last byte, which raw() needs for the line end
        // it writes after this returns; done() then flushes.
        char *const end = m_buf.get() + kSize + kSlack - 1;
        while (n > 0) {
            // Flushing only when there is more to copy means that each round has at least one byte
            // of room, so the loop cannot stall, however long the string is.
            if (m_p == end)
                flush();
            const size_t k = std::min(n, size_t(end - m_p));
            std::memcpy(m_p, s, k);
            m_p += k;
            s += k;
            n -= k;
        }
    }

    QIODevice &m_f;
    std::unique_ptr<char[]> m_buf;
    char *m_p;
    RealLines m_reals;
    bool m_failed = false;
    // Only the pointer is kept, so the text must outlive the numbers written after it. The first
    // value serves the header and the tables, which come before the first belong_to(); objects()
    // sets it again.
    const char *m_what = "drawing's settings";
};

// An angle in radians as degrees, huge ones reduced first (exactly). One that is not a
// finite number stays one, and the writer refuses it.
double deg(double rad) { return dxfdim::deg(rad); }

// One for each dimension plan() meets, in the order of the block names *D1, *D2 and so on. The
// layout is computed once and kept, so that the extents, the geometry block and the DIMENSION
// entity all speak of the same lines and text.
struct DimRef {
    const Dimension *dim;
    QString block;       // *Dn
    quint64 record = 0;  // block record handle
    TextPlace place;     // of its text
    Annotation geometry;
};

// Writes one drawing in two steps: plan() hands out the handles of tables, blocks and objects and
// lays out the dimensions, then the sections are written in file order while the entities take
// their handles from the same counter. The tables of handles only ever grow, so run() is meant for
// one call on each object. The document and the output are borrowed.
class Writer {
public:
    Writer(const Document &d, Out &o) : m_doc(d), m_o(o) {}

    void run()
    {
        // The order matters: names are encoded before an entity looks one up, and the plan comes
        // before the header because the header, first in the file, already states the extents and
        // the handle seed.
        encode_names();
        plan();
        header();
        classes();
        tables();
        blocks();
        entities();
        objects();
        m_o.str(0, "EOF");
    }

private:
    // Handles are consecutive, so the order of the calls decides who gets which. Adding or moving
    // a call changes the handles of all that follows and thus the bytes of the file.
    quint64 next() { return m_next++; }

    // A dimension between finite points can measure past the largest number: then its own
    // text cannot be saved.
    static void need_finite_text(const Dimension &d)
    {
        // Points that are not finite are passed over here, because num() refuses them later and
        // can name the coordinate. Two finite points at -1e308 and 1e308, however, lie 2e308
        // apart, more than a double holds, and only this check sees that.
        if (d.ext1.finite() && d.ext2.finite() && d.line_point.finite() &&
            !std::isfinite(d.Measurement()))
            throw CadError(QStringLiteral("the DIMENSION's text is not a finite number: it "
                                          "measures past the largest number; the drawing is "
                                          "not saved"));
    }

    // The handles an entity's records take: a 2-D polyline's its vertices and SEQEND too, a
    // multileader's its text. Every kind is named, so that a new one says how many it takes.
    static quint64 handles_of(const Entity &e)
    {
        switch (e.kind()) {
        case Kind::Polyline: {
            const auto &p = static_cast<const Polyline &>(e);
            // Must agree with the calls of next() in entity(): a heavy polyline of 4 vertices
            // takes 1 for itself, 4 for the vertices and 1 for SEQEND, 6 in all. If this is too
            // small, the seed in the header no longer lies above the handles written.
            return p.lightweight ? 1 : p.vertices.size() + 2;
        }
        case Kind::MLeader:
            return 2;
        case Kind::Line:
        case Kind::Circle:
        case Kind::Arc:
        case Kind::Ellipse:
        case Kind::Text:
        case Kind::MText:
        case Kind::DimAligned:
        case Kind::DimRotated:
        case Kind::BlockReference:
            return 1;
        }
        return 1;
    }

    // Handles of everything but the entities are fixed before writing, so the header
    // can give the final handle seed.
    void plan()
    {
        // With the counter starting at 0x20, the tables take 0x20 to 0x28, the viewport and the
        // two application records 0x29 to 0x2B, and the first linetype 0x2C.
        m_h_vport_t = next();
        m_h_ltype_t = next();
        m_h_layer_t = next();
        m_h_style_t = next();
        m_h_view_t = next();
        m_h_ucs_t = next();
        m_h_appid_t = next();
        m_h_dimstyle_t = next();
        m_h_br_t = next();
        m_h_vport = next();
        m_h_appid_acad = next();
        m_h_appid_own = next();
        for (int i = 0; i < m_doc.linetypes().Count(); ++i)
            m_h_ltype.push_back(next());
        // A last layer "Defpoints" just as the writer adds one for the dimensions' points (a
        // drawing of ours read back) takes the handle the added one takes: saved again, the
        // drawing has the same bytes.
        const int layers = m_doc.layers().Count();
        const bool late_defpoints = layers > 0 &&
                                    as_added_defpoints(m_doc.layers().table.at(layers - 1)) &&
                                    has_dimensions();
        for (int i = 0; i < layers; ++i)
            m_h_layer.push_back(late_defpoints && i == layers - 1 ? 0 : next());
        m_need_defpoints = false;
        // The vectors of handles are filled in table order, so the index of a style in the
        // document also finds its handle when the tables are written.
        for (int i = 0; i < m_doc.text_styles().Count(); ++i)
            m_h_style.push_back(next());
        for (int i = 0; i < m_doc.DimStyles().Count(); ++i)
            m_h_dimstyle.push_back(next());
        // One pass over every block: the dimensions (each needs a geometry block), the
        // handles the entities take and the extents of the model space.
        quint64 count = 0;
        // The number runs on over all the blocks, not afresh in each, since the names *D1, *D2
        // share one block table.
        int n = 1;
        BlockExtents boxes;
        const Block *model = &m_doc.model_space();
        for (const auto &b : m_doc.blocks()) {
            const bool in_model = b.get() == model;
            // Where this block's dimensions begin in m_dims, so that the layout loop below handles
            // them alone and not those of earlier blocks again.
            const size_t first_dim = m_dims.size();
            std::vector<const Dimension *> block_dims;
            for (const auto &e : b->entries()) {
                // Erased entities take no handle and no geometry block. The writing passes skip
                // them by the same test; a dimension they met and this pass did not would have no
                // entry in m_dim_index.
                if (e->erased())
                    continue;
                count += handles_of(*e);
                // Every kind is named, so that a new one says whether it needs a geometry
                // block and where its box comes from.
                switch (e->kind()) {
                case Kind::DimAligned:
                case Kind::DimRotated: {
                    DimRef r;
                    r.dim = static_cast<const Dimension *>(e.get());
                    r.block = QStringLiteral("*D%1").arg(n++);
                    block_dims.push_back(r.dim);
                    // The size before the push is the index the dimension is about to get, so this
                    // line must stay ahead of the push.
                    m_dim_index[r.dim] = m_dims.size();
                    m_dims.push_back(std::move(r));
                    break;  // its box comes with its geometry
                }
                case Kind::BlockReference: {
                    const auto &ref = static_cast<const BlockReference &>(*e);
                    // Only what stands in the model space counts for the extents. The contents of
                    // other blocks get there through a reference, by the box of the block carried
                    // over to where the reference puts it.
                    if (in_model && ref.block)
                        m_extents.add(BlockExtents::of_reference(ref, boxes.of(ref.block)));
                    break;
                }
                case Kind::Line:
                case Kind::Circle:
                case Kind::Arc:
                case Kind::Ellipse:
                case Kind::Polyline:
                case Kind::Text:
                case Kind::MText:
                case Kind::MLeader:
                    if (in_model)
                        m_extents.add(e->bbox());
                    break;
                }
            }
            // The block's dimensions laid out at the places of their chains.
            if (block_dims.empty())
                continue;
            // Done for a whole block at once, because where one text goes depends on the other
            // dimensions of its chain, so the layout has to wait until the block has been read to
            // its end.
            const TextPlaces places = chain_places(block_dims);
            for (size_t i = first_dim; i < m_dims.size(); ++i) {
                DimRef &r = m_dims[i];
                need_finite_text(*r.dim);
                // A place the dimension already holds goes before the one its chain would give it,
                // so that a text keeps its place when the drawing is saved again.
                r.place = r.dim->text_held ? r.dim->text_held->place : place_of(places, *r.dim);
                r.geometry = layout_dimension(*r.dim, r.place);
                if (in_model)
                    m_extents.add(r.geometry.bbox());
            }
        }
        // Either no such layer exists and one is added, or the last layer is one the writer added
        // earlier. Both take their handle here, between those of the dimension styles and those of
        // the blocks, which is what makes the two files equal.
        if (!m_dims.empty() && m_doc.layers().table.index_of(QLatin1String(kDefpoints)) < 0) {
            m_need_defpoints = true;
            m_h_defpoints = next();
        } else if (late_defpoints) {
            m_h_layer.back() = next();
        }
        for (const auto &b : m_doc.blocks()) {
            // The members in braces are evaluated from left to right, so a block's record,
            // beginning and end get three consecutive handles in that order.
            BlockOut bo{b.get(), b->Name(), next(), next(), next()};
            m_blocks.push_back(bo);
        }
        for (auto &r : m_dims) {
            r.record = next();
            // Pushed in the order of m_dims, so one index serves both vectors when the blocks are
            // written. The null pointer marks a geometry block, which has no Block in the document
            // behind it.
            m_dim_blocks.push_back({nullptr, r.block, r.record, next(), next()});
        }
        m_h_root = next();
        m_h_groups = next();
        m_h_layouts = next();
        m_h_layout_model = next();
        m_h_layout_paper = next();
        // What dim_geometry() will take: one handle for each line and each arrow, 1 for the text
        // and 3 for the definition points. A dimension of 3 lines and 2 arrows counts 3 + 2 + 1 +
        // 3 = 9.
        for (const auto &r : m_dims)
            count += r.geometry.lines.size() + r.geometry.arrows.size() + 1 + 3;
        // m_next is now the first handle an entity will get, so with count handles to come the
        // last is m_next + count - 1. The seed has to lie above it, as other programs number new
        // objects from there.
        m_seed = m_next + count + 1;
    }

    // Names as the file holds them, encoded once for the drawing.
    void encode_names()
    {
        for (const auto &l : m_doc.layers().table)
            m_layer_names.push_back(Out::name_text(l->name));
        for (const auto &l : m_doc.linetypes().table)
            m_linetype_names.push_back(Out::name_text(l->name));
    }

    const std::string &layer_name(const Entity &e) const
    {
        // An entity whose layer index is outside the table is written on layer "0", which DXF
        // readers take to be present in any drawing.
        static const std::string zero = "0";
        const int i = e.layer_index();
        return i >= 0 && size_t(i) < m_layer_names.size() ? m_layer_names[size_t(i)] : zero;
    }

    // Text style and block names, encoded when first met.
    const std::string &name(const QString &s)
    {
        auto it = m_names.find(s);
        if (it == m_names.end())
            it = m_names.insert(s, Out::name_text(s));
        // The reference points into the hash, and a later insertion can move its entries, so it
        // must be used before the next call. The callers pass it straight on to str().
        return *it;
    }

    quint64 block_record_of(const Block *b) const
    {
        // Looks among the document's own blocks only. A null pointer or a block that is not listed
        // gives 0, which handle() writes as "0", a reference to nothing.
        for (const auto &bo : m_blocks)
            if (bo.block == b)
                return bo.record;
        return 0;
    }

    void header()
    {
        Out &o = m_o;
        o.str(0, "SECTION");
        o.str(2, "HEADER");
        auto var = [&](const char *name) { o.str(9, name); };
        var("$ACADVER");
        o.str(1, "AC1021");
        var("$ACADMAINTVER");
        o.integer(70, 105);
        var("$DWGCODEPAGE");
        o.name(3, m_doc.code_page);
        var("$INSBASE");
        o.point(10, Point());
        Box ext = m_extents;
        // A model space without entities gets the single point 0,0 as its extents, so that the
        // header holds a valid box and not the limits of an empty one.
        if (ext.empty()) {
            ext.add(Point());
        }
        // Finite entities can reach past the largest number together; an entity that is not
        // finite is refused when it is written.
        const double big = std::numeric_limits<double>::max();
        ext.x0 = std::clamp(ext.x0, -big, big);
        ext.y0 = std::clamp(ext.y0, -big, big);
        ext.x1 = std::clamp(ext.x1, -big, big);
        ext.y1 = std::clamp(ext.y1, -big, big);
        var("$EXTMIN");
        o.point(10, Point(ext.x0, ext.y0));
        var("$EXTMAX");
        o.point(10, Point(ext.x1, ext.y1));
        var("$LIMMIN");
        o.num(10, m_doc.limits_min.x);
        o.num(20, m_doc.limits_min.y);
        var("$LIMMAX");
        o.num(10, m_doc.limits_max.x);
        o.num(20, m_doc.limits_max.y);
        var("$LTSCALE");
        o.num(40, m_doc.ltscale);
        var("$TEXTSIZE");
        o.num(40, 2.5);
        var("$CLAYER");
        o.name(8, m_doc.layers().table.at(m_doc.active_layer_index()).name);
        var("$CELTYPE");
        o.str(6, "ByLayer");
        var("$CECOLOR");
        o.integer(62, 256);
        var("$TEXTSTYLE");
        o.name(7, m_doc.text_styles().table.at(0).name);
        var("$DIMSTYLE");
        o.name(2, m_doc.ActiveDimStyle().name);
        var("$LUNITS");
        o.integer(70, 2);
        var("$LUPREC");
        o.integer(70, 4);
        var("$MEASUREMENT");
        o.integer(70, 1);
        var("$INSUNITS");
        o.integer(70, 4);
        var("$LWDISPLAY");
        o.integer(290, 1);
        var("$HANDSEED");
        // The seed was worked out in plan(), before any entity was written; this is why
        // handles_of() and the count of the dimensions' geometry must be kept in step with the
        // code that writes them.
        o.handle(5, m_seed);
        o.str(0, "ENDSEC");
    }

    void classes()
    {
        m_o.str(0, "SECTION");
        m_o.str(2, "CLASSES");
        m_o.str(0, "ENDSEC");
    }

    void table_head(const char *name, quint64 h, int count)
    {
        m_o.str(0, "TABLE");
        m_o.str(2, name);
        m_o.handle(5, h);
        m_o.str(330, "0");
        m_o.str(100, "AcDbSymbolTable");
        m_o.integer(70, count);
    }

    // The groups that open a record in any of the symbol tables. The handle goes under code 5
    // except in a DIMSTYLE, where the format wants 105.
    void record(const char *type, quint64 h, quint64 table, const char *sub, int handle_code = 5)
    {
        m_o.str(0, type);
        m_o.handle(handle_code, h);
        m_o.handle(330, table);
        m_o.str(100, "AcDbSymbolTableRecord");
        m_o.str(100, sub);
    }

    void tables()
    {
        Out &o = m_o;
        o.str(0, "SECTION");
        o.str(2, "TABLES");

        table_head("VPORT", m_h_vport_t, 1);
        record("VPORT", m_h_vport, m_h_vport_t, "AcDbViewportTableRecord");
        o.str(2, "*Active");
        o.integer(70, 0);
        o.num(10, 0);
        o.num(20, 0);
        o.num(11, 1);
        o.num(21, 1);
        // Centre and height of the view are the document's; the other settings of this record are
        // constants.
        o.num(12, m_doc.view_center.x);
        o.num(22, m_doc.view_center.y);
        o.num(13, 0);
        o.num(23, 0);
        o.num(14, 10);
        o.num(24, 10);
        o.num(15, 10);
        o.num(25, 10);
        o.num(16, 0);
        o.num(26, 0);
        o.num(36, 1);
        o.num(17, 0);
        o.num(27, 0);
        o.num(37, 0);
        o.num(40, m_doc.view_height);
        o.num(41, 1.5);
        o.num(42, 50);
        o.num(43, 0);
        o.num(44, 0);
        o.num(50, 0);
        o.num(51, 0);
        o.integer(71, 0);
        o.integer(72, 100);
        o.integer(73, 1);
        o.integer(74, 3);
        o.integer(75, 0);
        o.integer(76, 0);
        o.integer(77, 0);
        o.integer(78, 0);
        o.str(0, "ENDTAB");

        table_head("LTYPE", m_h_ltype_t, m_doc.linetypes().Count());
        for (int i = 0; i < m_doc.linetypes().Count(); ++i) {
            const Linetype &lt = m_doc.linetypes().table.at(i);
            record("LTYPE", m_h_ltype[size_t(i)], m_h_ltype_t, "AcDbLinetypeTableRecord");
            o.name(2, lt.name);
            o.integer(70, 0);
            o.str(3, lt.description);
            o.integer(72, 65);
            // The number of dashes must equal the number of 49 groups below, since readers go by
            // it. Each 49 is followed by its own 74, where 0 means a plain dash without a shape or
            // text.
            o.integer(73, int(lt.pattern.size()));
            o.num(40, lt.total());
            for (double d : lt.pattern) {
                o.num(49, d);
                o.integer(74, 0);
            }
        }
        o.str(0, "ENDTAB");

        table_head("LAYER", m_h_layer_t, m_doc.layers().Count() + (m_need_defpoints ? 1 : 0));
        for (int i = 0; i < m_doc.layers().Count(); ++i) {
            const Layer &l = m_doc.layers().table.at(i);
            layer_record(m_h_layer[size_t(i)], l);
        }
        if (m_need_defpoints) {
            // A default layer with only its name and its plot flag set. as_added_defpoints() must
            // recognise exactly this layer after it has been read back, so a property changed here
            // has to be changed there too.
            Layer d;
            d.name = QLatin1String(kDefpoints);
            d.plot = false;
            layer_record(m_h_defpoints, d);
        }
        o.str(0, "ENDTAB");

        table_head("STYLE", m_h_style_t, m_doc.text_styles().Count());
        for (int i = 0; i < m_doc.text_styles().Count(); ++i) {
            const TextStyle &s = m_doc.text_styles().table.at(i);
            record("STYLE", m_h_style[size_t(i)], m_h_style_t, "AcDbTextStyleTableRecord");
            o.name(2, s.name);
            o.integer(70, 0);
            o.num(40, s.height);
            o.num(41, s.width_factor);
            o.num(50, 0);
            o.integer(71, 0);
            o.num(42, 2.5);
            o.str(3, s.font);
            o.str(4, s.bigfont);
        }
        o.str(0, "ENDTAB");

        table_head("VIEW", m_h_view_t, 0);
        o.str(0, "ENDTAB");
        table_head("UCS", m_h_ucs_t, 0);
        o.str(0, "ENDTAB");

        table_head("APPID", m_h_appid_t, 2);
        record("APPID", m_h_appid_acad, m_h_appid_t, "AcDbRegAppTableRecord");
        o.str(2, "ACAD");
        o.integer(70, 0);
        record("APPID", m_h_appid_own, m_h_appid_t, "AcDbRegAppTableRecord");
        o.str(2, "VELMORA");
        o.integer(70, 0);
        o.str(0, "ENDTAB");

        table_head("DIMSTYLE", m_h_dimstyle_t, m_doc.DimStyles().Count());
        o.str(100, "AcDbDimStyleTable");
        o.integer(71, 0);
        for (int i = 0; i < m_doc.DimStyles().Count(); ++i) {
            const DimStyle &s = m_doc.DimStyles().table.at(i);
            record("DIMSTYLE", m_h_dimstyle[size_t(i)], m_h_dimstyle_t, "AcDbDimStyleTableRecord",
                   105);
            o.name(2, s.name);
            o.integer(70, 0);
            o.num(40, s.scale);
            o.num(41, s.arrow_size);
            o.num(42, s.ext_offset);
            o.num(44, s.ext_extend);
            o.integer(73, 0);
            o.integer(74, 0);
            o.integer(77, s.text_above ? 1 : 0);
            o.integer(78, s.suppress_trailing_zeros ? 8 : 0);
            o.num(140, s.text_height);
            o.num(144, s.linear_factor);
            o.num(147, s.text_gap);
            // The style has one colour for all its lines, so the dimension lines (176) and the
            // extension lines (177) get the same one; likewise one number of decimals goes to both
            // 271 and 272.
            o.integer(176, s.color_line);
            o.integer(177, s.color_line);
            o.integer(178, s.color_text);
            o.integer(271, s.decimals);
            o.integer(272, s.decimals);
            // A name that is not in the table gives -1, which max() turns into 0: the dimension
            // style then refers to the first text style rather than to a handle that does not
            // exist.
            const int ts = std::max(0, m_doc.text_styles().table.index_of(s.text_style));
            o.handle(340, m_h_style[size_t(ts)]);
        }
        o.str(0, "ENDTAB");

        table_head("BLOCK_RECORD", m_h_br_t, int(m_blocks.size() + m_dim_blocks.size()));
        for (const auto &bo : m_blocks)
            block_record(bo);
        for (const auto &bo : m_dim_blocks)
            block_record(bo);
        o.str(0, "ENDTAB");

        o.str(0, "ENDSEC");
    }

    // A block to be written and the handles of its table record, its BLOCK and its ENDBLK. The
    // pointer is null for a dimension's geometry block, so it has to be tested before use wherever
    // both kinds can come.
    struct BlockOut {
        const Block *block;
        QString name;
        quint64 record, begin, end;
    };

    static bool as_added_defpoints(const Layer &l)
    {
        return l.name == QLatin1String(kDefpoints) && l.color == 7 && !l.off && !l.frozen &&
               !l.plot && l.linetype == QLatin1String("Continuous") &&
               l.lineweight == Layer().lineweight;
    }
    // Whether the writer meets a dimension in its pass over the blocks.
    bool has_dimensions() const
    {
        // A scan of its own, because plan() needs the answer before it has collected the
        // dimensions. It must skip erased entities just as plan() does, or a handle would be put
        // off for a layer that nothing needs.
        for (const auto &b : m_doc.blocks())
            for (const auto &e : b->entries())
                if (!e->erased() && is_dimension(e->kind()))
                    return true;
        return false;
    }

    void layer_record(quint64 h, const Layer &l)
    {
        Out &o = m_o;
        record("LAYER", h, m_h_layer_t, "AcDbLayerTableRecord");
        o.name(2, l.name);
        o.integer(70, l.frozen ? 1 : 0);
        // DXF has no flag for a layer that is off: the sign of the colour says so. Colour 7 is
        // written as 7 when the layer is on and as -7 when it is off.
        o.integer(62, l.off ? -l.color : l.color);
        o.name(6, l.linetype.isEmpty() ? QStringLiteral("Continuous") : l.linetype);
        o.integer(290, l.plot ? 1 : 0);
        o.integer(370, l.lineweight);
    }

    void block_record(const BlockOut &bo)
    {
        Out &o = m_o;
        record("BLOCK_RECORD", bo.record, m_h_br_t, "AcDbBlockTableRecord");
        o.name(2, bo.name);
        // Group 340 ties a layout block to its LAYOUT object, and the object names the record in
        // return. Ordinary blocks and the dimensions' geometry blocks have none and get "0".
        if (bo.block && bo.block == &m_doc.model_space())
            o.handle(340, m_h_layout_model);
        else if (bo.block && bo.block->IsLayout())
            o.handle(340, m_h_layout_paper);
        else
            o.str(340, "0");
        o.integer(70, 0);
        o.integer(280, 1);
        o.integer(281, 0);
    }

    void block_begin(const BlockOut &bo, const Point &base, int flags)
    {
        Out &o = m_o;
        o.belong_to("BLOCK");
        o.str(0, "BLOCK");
        o.handle(5, bo.begin);
        o.handle(330, bo.record);
        o.str(100, "AcDbEntity");
        o.str(8, "0");
        o.str(100, "AcDbBlockBegin");
        o.name(2, bo.name);
        // The flags are 1 for a dimension's geometry block, which marks it as anonymous, and 0 for
        // the document's own blocks.
        o.integer(70, flags);
        o.point(10, base);
        o.name(3, bo.name);
        o.str(1, "");
    }

    void block_end(const BlockOut &bo)
    {
        Out &o = m_o;
        o.str(0, "ENDBLK");
        o.handle(5, bo.end);
        o.handle(330, bo.record);
        o.str(100, "AcDbEntity");
        o.str(8, "0");
        o.str(100, "AcDbBlockEnd");
    }

    void blocks()
    {
        m_o.str(0, "SECTION");
        m_o.str(2, "BLOCKS");
        for (const auto &bo : m_blocks) {
            block_begin(bo, bo.block->Origin(), 0);
            // The model space has its BLOCK here too, but without contents: its entities belong in
            // the ENTITIES section, and writing them in both would give them twice.
            if (!bo.block->IsLayout())
                for (const auto &e : bo.block->entries())
                    if (!e->erased())
                        entity(*e, bo.record);
            block_end(bo);
        }
        for (size_t i = 0; i < m_dims.size(); ++i) {
            // Relies on plan() having filled m_dim_blocks in step with m_dims.
            const BlockOut &bo = m_dim_blocks[i];
            block_begin(bo, Point(), 1);
            dim_geometry(m_dims[i], bo.record);
            block_end(bo);
        }
        m_o.str(0, "ENDSEC");
    }

    void entities()
    {
        m_o.str(0, "SECTION");
        m_o.str(2, "ENTITIES");
        const quint64 ms = block_record_of(&m_doc.model_space());
        for (const auto &e : m_doc.model_space().entries())
            if (!e->erased())
                entity(*e, ms);
        m_o.str(0, "ENDSEC");
    }

    void objects()
    {
        Out &o = m_o;
        // Without this, a limit that is not finite would be blamed on the entity or block written
        // last.
        o.belong_to("drawing's settings");
        o.str(0, "SECTION");
        o.str(2, "OBJECTS");
        o.str(0, "DICTIONARY");
        o.handle(5, m_h_root);
        o.str(330, "0");
        o.str(100, "AcDbDictionary");
        o.integer(281, 1);
        o.str(3, "ACAD_GROUP");
        o.handle(350, m_h_groups);
        o.str(3, "ACAD_LAYOUT");
        o.handle(350, m_h_layouts);
        o.str(0, "DICTIONARY");
        o.handle(5, m_h_groups);
        o.handle(330, m_h_root);
        o.str(100, "AcDbDictionary");
        o.integer(281, 1);
        o.str(0, "DICTIONARY");
        o.handle(5, m_h_layouts);
        o.handle(330, m_h_root);
        o.str(100, "AcDbDictionary");
        o.integer(281, 1);
        o.str(3, "Layout1");
        o.handle(350, m_h_layout_paper);
        o.str(3, "Model");
        o.handle(350, m_h_layout_model);
        // The block of the paper layout is any layout block besides the model space, the last one
        // if there are several. If there is none, the pointer stays null and the layout is written
        // with record 0.
        const Block *paper = nullptr;
        for (const auto &b : m_doc.blocks())
            if (b->IsLayout() && b.get() != &m_doc.model_space())
                paper = b.get();
        layout(m_h_layout_model, QStringLiteral("Model"), 0, block_record_of(&m_doc.model_space()),
               true);
        layout(m_h_layout_paper, QStringLiteral("Layout1"), 1, block_record_of(paper), false);
        o.str(0, "ENDSEC");
    }

    void layout(quint64 h, const QString &name, int order, quint64 record, bool model)
    {
        Out &o = m_o;
        const Layout &l = m_doc.layout();
        o.str(0, "LAYOUT");
        o.handle(5, h);
        o.handle(330, m_h_layouts);
        o.str(100, "AcDbPlotSettings");
        o.str(1, "");
        o.str(2, model ? l.config : QStringLiteral("None"));
        o.str(4, "");
        o.str(6, "");
        for (int c = 40; c <= 47; ++c)
            o.num(c, 0);
        o.num(48, 0);
        o.num(49, 0);
        o.num(140, 0);
        o.num(141, 0);
        o.num(142, 1);
        o.num(143, 1);
        // The bits add up: a centred plot with a style sheet but without lineweights gives 16 + 4
        // + 32 = 52. The paper layout takes none of the document's plot settings and stays at 16.
        int flags = 16;
        if (model && l.center)
            flags |= 4;
        if (model && l.lineweights)
            flags |= 128;
        if (model && !l.style_sheet.isEmpty())
            flags |= 32;
        o.integer(70, flags);
        o.integer(72, 1);
        o.integer(73, model ? l.rotation : 0);
        o.integer(74, model ? l.plot_type : 5);
        o.str(7, model ? l.style_sheet : QString());
        o.integer(75, 0);
        o.num(147, 1);
        o.num(148, 0);
        o.num(149, 0);
        o.str(100, "AcDbLayout");
        o.str(1, name);
        o.integer(70, 1);
        o.integer(71, order);
        o.num(10, m_doc.limits_min.x);
        o.num(20, m_doc.limits_min.y);
        o.num(11, m_doc.limits_max.x);
        o.num(21, m_doc.limits_max.y);
        o.point(12, Point());
        o.point(14, Point());
        o.point(15, Point());
        o.num(146, 0);
        o.point(13, Point());
        o.point(16, Point(1, 0));
        o.point(17, Point(0, 1));
        o.integer(76, 0);
        o.handle(330, record);
    }

    // The groups each entity opens with, before those of its own subclass. A heavy polyline passes
    // itself as e for its VERTEX and SEQEND records too, so that they share its layer, linetype
    // and colour, with its handle as their owner.
    void common(std::string_view type, quint64 h, quint64 owner, const Entity &e)
    {
        Out &o = m_o;
        o.str(0, type);
        o.handle(5, h);
        o.handle(330, owner);
        o.str(100, "AcDbEntity");
        o.str(8, layer_name(e));
        // -2 stands for ByBlock, 0 and above index the encoded names, and any other negative value
        // writes nothing. A missing group means ByLayer to a reader, which is also why the colour
        // and the lineweight are left out in that case.
        if (e.linetype_index() == -2)
            o.str(6, "ByBlock");
        else if (e.linetype_index() >= 0)
            o.str(6, m_linetype_names.at(size_t(e.linetype_index())));
        if (e.Color() != kColorByLayer)
            o.integer(62, e.Color());
        if (e.Lineweight() != kLineweightByLayer)
            o.integer(370, e.Lineweight());
    }

    void entity(const Entity &e, quint64 owner)
    {
        Out &o = m_o;
        o.belong_to(dxf_type(e));
        // Taken before the kinds part ways, so the entity's own handle comes ahead of those of its
        // vertices or its text.
        const quint64 h = next();
        switch (e.kind()) {
        case Kind::Line: {
            const auto &l = static_cast<const Line &>(e);
            common("LINE", h, owner, e);
            o.str(100, "AcDbLine");
            o.point(10, l.start);
            o.point(11, l.end);
            break;
        }
        case Kind::Circle: {
            const auto &c = static_cast<const Circle &>(e);
            common("CIRCLE", h, owner, e);
            o.str(100, "AcDbCircle");
            o.point(10, c.center);
            o.num(40, c.radius);
            break;
        }
        case Kind::Arc: {
            const auto &a = static_cast<const Arc &>(e);
            common("ARC", h, owner, e);
            o.str(100, "AcDbCircle");
            o.point(10, a.center);
            o.num(40, a.radius);
            o.str(100, "AcDbArc");
            // The angles of an arc go into the file in degrees, while the parameters of an ellipse
            // below stay in radians, as the format has it for each.
            o.num(50, deg(a.start_angle));
            o.num(51, deg(a.end_angle));
            break;
        }
        case Kind::Ellipse: {
            const auto &el = static_cast<const Ellipse &>(e);
            common("ELLIPSE", h, owner, e);
            o.str(100, "AcDbEllipse");
            o.point(10, el.center);
            o.point(11, el.major);
            o.num(210, 0);
            o.num(220, 0);
            o.num(230, 1);
            o.num(40, el.ratio);
            const bool full = el.closed();
            o.num(41, full ? 0.0 : el.start_param);
            // The end is the start plus the sweep, not brought back below a full turn: from 6 with
            // a sweep of 1 it is 7 and not 0.717, so the end stays after the start. A closed
            // ellipse gets exactly 0 to two pi, whatever its start.
            o.num(42, full ? kTwoPi : el.start_param + el.sweep());
            break;
        }
        case Kind::Polyline: {
            const auto &p = static_cast<const Polyline &>(e);
            if (p.lightweight) {
                common("LWPOLYLINE", h, owner, e);
                o.str(100, "AcDbPolyline");
                o.integer(90, int(p.vertices.size()));
                o.integer(70, p.closed ? 1 : 0);
                o.num(43, p.constant_width);
                // A light polyline has one elevation for all its vertices, taken from the first;
                // at 0 the group is left out, as that is its default.
                if (!p.vertices.empty() && p.vertices[0].z != 0)
                    o.num(38, p.vertices[0].z);
                for (size_t i = 0; i < p.vertices.size(); ++i) {
                    o.num(10, p.vertices[i].x);
                    o.num(20, p.vertices[i].y);
                    // The list of bulges may be shorter than that of the vertices; what is missing
                    // counts as 0, a straight segment. The group belongs to the vertex written
                    // just before it, so it must follow that vertex's 10 and 20.
                    if (i < p.bulges.size() && p.bulges[i] != 0)
                        o.num(42, p.bulges[i]);
                }
            } else {
                common("POLYLINE", h, owner, e);
                o.str(100, "AcDb2dPolyline");
                // Announces that VERTEX records follow, so a reader goes on until SEQEND. That
                // closing record is therefore needed even if the polyline has no vertices.
                o.integer(66, 1);
                o.point(10, Point(0, 0, p.vertices.empty() ? 0 : p.vertices[0].z));
                o.integer(70, p.closed ? 1 : 0);
                if (p.constant_width != 0) {
                    o.num(40, p.constant_width);
                    o.num(41, p.constant_width);
                }
                for (size_t i = 0; i < p.vertices.size(); ++i) {
                    common("VERTEX", next(), h, e);
                    o.str(100, "AcDbVertex");
                    o.str(100, "AcDb2dVertex");
                    o.point(10, p.vertices[i]);
                    if (i < p.bulges.size() && p.bulges[i] != 0)
                        o.num(42, p.bulges[i]);
                    o.integer(70, 0);
                }
                common("SEQEND", next(), h, e);
            }
            break;
        }
        case Kind::Text: {
            const auto &t = static_cast<const Text &>(e);
            common("TEXT", h, owner, e);
            o.str(100, "AcDbText");
            o.point(10, t.insertion);
            o.num(40, t.height);
            o.text(1, t.text);
            if (t.rotation != 0)
                o.num(50, deg(t.rotation));
            if (t.width_factor != 1)
                o.num(41, t.width_factor);
            o.str(7, name(t.style));
            if (t.halign)
                o.integer(72, t.halign);
            // The second point counts only when the text is aligned in some way other than left on
            // the baseline; readers place such a text by this point and not by the insertion
            // point.
            if (t.halign || t.valign)
                o.point(11, t.align_point);
            // The subclass name stands twice in a TEXT: the format puts the vertical alignment,
            // group 73, behind a second marker of the same name.
            o.str(100, "AcDbText");
            if (t.valign)
                o.integer(73, t.valign);
            break;
        }
        case Kind::MText: {
            const auto &t = static_cast<const MText &>(e);
            common("MTEXT", h, owner, e);
            mtext_body(t.insertion, t.height, t.width, t.attachment, t.rotation, t.text, t.style);
            break;
        }
        case Kind::DimAligned:
        case Kind::DimRotated:
            dimension(static_cast<const Dimension &>(e), h, owner);
            break;
        case Kind::MLeader:
            leader(static_cast<const MLeader &>(e), h, owner);
            break;
        case Kind::BlockReference: {
            const auto &b = static_cast<const BlockReference &>(e);
            common("INSERT", h, owner, e);
            o.str(100, "AcDbBlockReference");
            o.str(2, name(b.block->Name()));
            o.point(10, b.insertion);
            o.num(41, b.xscale);
            o.num(42, b.yscale);
            o.num(43, b.zscale);
            o.num(50, deg(b.rotation));
            break;
        }
        }
    }

    // The part an MTEXT has in common whether it is an entity, a dimension's text or a leader's;
    // the caller has already written its head with handle, owner and layer. A width of 0 means
    // that the lines are not wrapped.
    void mtext_body(const Point &at, double height, double width, int attach, double rot,
                    const QString &text, const QString &style)
    {
        Out &o = m_o;
        o.str(100, "AcDbMText");
        o.point(10, at);
        o.num(40, height);
        o.num(41, width);
        o.integer(71, attach);
        o.integer(72, 1);
        // Pieces of 250 characters as they stand, each escaped on its own: the reader
        // decodes each piece on its own too.
        QStringView s = text;
        const qsizetype chunk = 250;
        // Full pieces go into groups 3 and the rest into the final group 1: 600 characters give
        // 250, 250 and 100. Text of exactly 250 characters goes into group 1 alone, and an empty
        // one still gets its group 1.
        while (s.size() > chunk) {
            qsizetype n = chunk;
            // If the piece would end between the two halves of a surrogate pair, it is cut at 249
            // characters. Split, both halves would stand alone and name_text() would write each as
            // an escape.
            if (s[n - 1].isHighSurrogate())
                --n;
            o.text(3, s.left(n).toString());
            s = s.sliced(n);
        }
        o.text(1, s.toString());
        o.str(7, name(style));
        // The rotation is saved as a direction vector, and the cosine of an infinite angle is not
        // a number: num() would then complain of "a coordinate". Tested here, the refusal names
        // the angle.
        if (!std::isfinite(rot))
            o.refuse("an angle");
        o.num(11, std::cos(rot));
        o.num(21, std::sin(rot));
        o.num(31, 0);
    }

    void dimension(const Dimension &d, quint64 h, quint64 owner)
    {
        Out &o = m_o;
        const DimRef *ref = &m_dims[m_dim_index.at(&d)];
        const Annotation &g = ref->geometry;
        const Point u = d.direction();
        const Point n = perp(u);
        // The foot of the second extension line on the dimension line: ext2 moved along the normal
        // by its distance to that line. For a horizontal dimension with ext2 at 10,0 and the line
        // through 4,5 this is 10,5. Which way the normal points does not matter, as it enters
        // twice.
        const Point q2 = d.ext2 + n * dot(d.line_point - d.ext2, n);
        common("DIMENSION", h, owner, d);
        o.str(100, "AcDbDimension");
        o.str(2, ref->block);
        o.point(10, q2);
        o.point(11, g.text_at);
        // The kind is 0 for a rotated and 1 for an aligned dimension. With 32, which says that the
        // geometry block serves this dimension alone, and with 128, group 70 comes to 160 or 161.
        const bool rotated = d.kind() == Kind::DimRotated;
        // 128: the text stands where group 11 puts it, as readers keep it.
        o.integer(70, (rotated ? 0 : 1) | 32 | 128);
        // The shown value itself, not "<>": viewers that lay out dimensions on their own
        // ignore the style's linear factor and would show the reduced length. An override
        // with "<>" in it is kept as it is, so that the dimension still measures.
        const bool measures =
            d.text_override.contains(QLatin1String("<>")) && d.text_override != QLatin1String("<>");
        // An override such as "<> typ." goes out as it is; for "<>" alone, an empty override or a
        // fixed text, the text of the layout is written.
        o.str(1, measures ? d.text_override : ref->geometry.text);
        o.name(3, d.StyleName());
        o.num(42, d.Measurement());
        o.str(100, "AcDbAlignedDimension");
        o.point(13, d.ext1);
        o.point(14, d.ext2);
        if (rotated) {
            o.num(50, deg(static_cast<const DimRotated &>(d).rotation));
            o.str(100, "AcDbRotatedDimension");
        }
        // Overrides of the style are stored as pairs: 1070 with the DIMSTYLE group code, then its
        // value, so a text height of 3.5 is 140 followed by 3.5. A height or arrow size of 0 means
        // not set, but a gap or an extension of 0 is a real value, so those two are tested with >=
        // 0.
        if (d.text_height_override > 0 || d.arrow_size_override > 0 || d.gap_override >= 0 ||
            d.ext_override >= 0 || d.text_moved_to) {
            o.str(1001, "ACAD");
            o.str(1000, "DSTYLE");
            o.str(1002, "{");
            if (d.text_height_override > 0) {
                o.integer(1070, 140);
                o.num(1040, d.text_height_override);
            }
            if (d.arrow_size_override > 0) {
                o.integer(1070, 41);
                o.num(1040, d.arrow_size_override);
            }
            if (d.gap_override >= 0) {
                o.integer(1070, 147);
                o.num(1040, d.gap_override);
            }
            if (d.ext_override >= 0) {
                o.integer(1070, 44);
                o.num(1040, d.ext_override);
            }
            if (d.text_moved_to) {  // DIMTMOVE 2: the text moved, without a leader
                o.integer(1070, 279);
                o.integer(1070, 2);
            }
            o.str(1002, "}");
        }
        // The private data is added only if a reader using the standard groups would arrive at a
        // different picture, so a plain dimension carries none.
        if (!reads_back_as_saved(d, *ref, q2)) {
            // The text's place, for our reader to lay it out as saved.
            const TextPlace &p = ref->place;
            using namespace dxfdim;
            const int flags = (p.far_side ? kFarSide : 0) | (p.other_end ? kOtherEnd : 0) |
                              (p.in_span ? kInSpan : 0) | (p.clash ? kClash : 0) |
                              (p.lifted ? kLifted : 0) | (p.leader ? kLeader : 0) |
                              (rotated ? kRotation : 0);
            o.str(1001, "VELMORA");
            o.str(1000, "DIMTEXT");
            o.point(1010, d.line_point);
            o.integer(1070, flags);
            o.integer(1070, p.row);
            // The values have no labels and are told apart by their order alone. The flags come
            // first and say which reals follow: two for a leader, then one for the rotation. A new
            // value must have its flag and keep this order.
            if (p.leader) {
                o.num(1040, p.leader_from);
                o.num(1040, p.leader_to);
            }
            if (rotated)
                o.num(1040, static_cast<const DimRotated &>(d).rotation);
        }
    }

    // Whether the reader, from the groups of the DIMENSION alone (its text where group 11
    // puts it, the given text position level with it), lays the dimension out bit for bit
    // as saved.
    static bool reads_back_as_saved(const Dimension &d, const DimRef &ref, const Point &q2)
    {
        const Annotation &g = ref.geometry;
        // A trial run on a copy: it is given what a reader would get from the file and laid out
        // again, then compared with the layout that is saved. The drawing's own dimension is not
        // touched.
        const auto copy = d.clone();
        auto &back = static_cast<Dimension &>(*copy);
        Point u;
        if (back.kind() == Kind::DimRotated) {
            auto &rot = static_cast<DimRotated &>(back);
            const double degrees = deg(rot.rotation);
            rot.rotation = dxfdim::rad(degrees);
            // Turning radians into degrees and back can be off in the last bit. That is accepted
            // so long as the result gives the same degrees again, so that a second save writes the
            // same group 50.
            if (!same_bits(deg(rot.rotation), degrees))
                return false;
            u = rot.direction();
        } else {
            u = dxfdim::aligned_direction(back.ext1, back.ext2);
        }
        // The file does not hold the point the user gave for the dimension line, only q2 and the
        // text's middle, so the point is worked out from those two and the direction.
        back.line_point = dxfdim::line_point(q2, g.text_at, u);
        // Saved again, it names the same point of its dimension line.
        const Point n = perp(back.direction());
        if (!same_bits(back.ext2 + n * dot(back.line_point - back.ext2, n), q2))
            return false;
        // A moved text is known to the reader by its override 279, so it comes back as moved; any
        // other text comes back as held at the place of group 11, with the default text place
        // because the standard groups carry no other.
        if (back.text_moved_to) {
            back.text_moved_to = g.text_at;
            back.text_held.reset();
        } else {
            back.text_held = HeldText{g.text_at, TextPlace{}};
        }
        const Annotation a = layout_dimension(back, TextPlace{});
        const auto same = [](const Point &x, const Point &y) { return same_bits(x, y); };
        const auto same_all = [&](const auto &xs, const auto &ys) {
            // Compared first, because the loop below indexes both lists by the length of the
            // first.
            if (xs.size() != ys.size())
                return false;
            for (size_t i = 0; i < xs.size(); ++i)
                for (size_t k = 0; k < xs[i].size(); ++k)
                    if (!same(xs[i][k], ys[i][k]))
                        return false;
            return true;
        };
        return same(a.text_at, g.text_at) && same_all(a.lines, g.lines) &&
               same_all(a.arrows, g.arrows) && a.text == g.text &&
               same_bits(a.text_height, g.text_height) &&
               same_bits(a.text_rotation, g.text_rotation);
    }
    // Equal to the last bit, as written (-0.0 is not 0.0).
    template <class T> static bool same_bits(const T &x, const T &y)
    {
        // Compares the bytes, so T must have no padding, whose contents would be arbitrary.
        return std::memcmp(&x, &y, sizeof(T)) == 0;
    }

    void dim_geometry(const DimRef &r, quint64 owner)
    {
        Out &o = m_o;
        const Annotation &g = r.geometry;
        const std::string &layer = layer_name(*r.dim);
        o.belong_to("DIMENSION");
        // Colour 0 is ByBlock: the pieces take the colour of the DIMENSION that shows the block.
        // Each call takes one handle, so a piece added to this function must also be added to the
        // count in plan().
        auto head = [&](std::string_view type, std::string_view lay) {
            o.str(0, type);
            o.handle(5, next());
            o.handle(330, owner);
            o.str(100, "AcDbEntity");
            o.str(8, lay);
            o.integer(62, 0);
        };
        for (const auto &l : g.lines) {
            head("LINE", layer);
            o.str(100, "AcDbLine");
            o.point(10, l[0]);
            o.point(11, l[1]);
        }
        for (const auto &a : g.arrows) {
            head("SOLID", layer);
            o.str(100, "AcDbTrace");
            o.point(10, a[0]);
            o.point(11, a[1]);
            o.point(12, a[2]);
            // A SOLID has four corners; repeating the third makes it the triangle of an arrowhead.
            o.point(13, a[2]);
        }
        head("MTEXT", layer);
        o.belong_to("DIMENSION's text");
        mtext_body(g.text_at, g.text_height, 0, g.attachment, g.text_rotation, g.text,
                   r.dim->style ? r.dim->style->text_style : QStringLiteral("Standard"));
        o.belong_to("DIMENSION");
        const Point u = r.dim->direction();
        const Point n = perp(u);
        const Point q2 = r.dim->ext2 + n * dot(r.dim->line_point - r.dim->ext2, n);
        // The two measured points and the foot on the dimension line, as POINTs on the layer that
        // plan() has made sure exists.
        for (const Point &p : {r.dim->ext1, r.dim->ext2, q2}) {
            head("POINT", kDefpoints);
            o.str(100, "AcDbPoint");
            o.point(10, p);
        }
    }

    void leader(const MLeader &m, quint64 h, quint64 owner)
    {
        Out &o = m_o;
        // A leader without text (one drawn to a text of its own) has no annotation.
        const bool text = !m.text.isEmpty();
        // Taken even if there is no text to use it, because handles_of() counts two for each
        // leader.
        const quint64 th = next();
        const Annotation g = layout_mleader(m);
        std::vector<Point> verts = m.vertices;
        // A path of 2 vertices has 1 segment. If the layout gives as many lines as there are
        // vertices or more, the last one is the landing towards the text, and its end is added as
        // a further vertex so that the LEADER shows it too.
        if (!g.lines.empty() && g.lines.size() >= verts.size())
            verts.push_back(g.lines.back()[1]);
        common("LEADER", h, owner, m);
        o.str(100, "AcDbLeader");
        o.name(3, m_doc.DimStyles().table.at(0).name);
        o.integer(71, 1);
        o.integer(72, 0);
        // 3 says that the leader has no annotation, 0 that a text belongs to it. This has to agree
        // with group 340, which is written only if there is a text.
        o.integer(73, m.text.isEmpty() ? 3 : 0);
        o.integer(74, 0);
        o.integer(75, 0);
        o.num(40, m.text_height);
        o.num(41, text_width_estimate(m.text, m.text_height));
        o.integer(76, int(verts.size()));
        for (const Point &p : verts)
            o.point(10, p);
        if (text)
            o.handle(340, th);
        o.num(211, 1);
        o.num(221, 0);
        o.num(231, 0);
        o.str(1001, "ACAD");
        o.str(1000, "DSTYLE");
        o.str(1002, "{");
        o.integer(1070, 41);
        o.num(1040, m.ArrowheadSize());
        // The scale is overridden with 1 next to the arrow size, because readers multiply the two:
        // otherwise the scale of the style named in group 3 would change the size of the
        // arrowhead.
        o.integer(1070, 40);
        o.num(1040, 1.0);
        o.str(1002, "}");
        o.str(1001, "VELMORA");
        o.str(1000, "MLEADER");
        // Text height, arrow size and landing gap as the entity holds them, known by their order
        // alone.
        o.num(1040, m.text_height);
        o.num(1040, m.arrow_size);
        o.num(1040, m.landing_gap);
        if (!text)
            return;
        // The leader's text.
        o.belong_to("LEADER's text");
        // The head is written out here and not by common(), because the reactors group has to
        // stand between the handle and the owner.
        o.str(0, "MTEXT");
        o.handle(5, th);
        o.str(102, "{ACAD_REACTORS");
        // The way back from the text to its leader; the leader names the text in its group 340, so
        // the two refer to each other.
        o.handle(330, h);
        o.str(102, "}");
        o.handle(330, owner);
        o.str(100, "AcDbEntity");
        o.str(8, layer_name(m));
        if (m.Color() != kColorByLayer)
            o.integer(62, m.Color());
        mtext_body(g.text_at, g.text_height, 0, g.attachment, 0, m.text,
                   QStringLiteral("Standard"));
    }

    const Document &m_doc;
    Out &m_o;
    // The first handle given out. 0 is never assigned, as it means no object wherever the file
    // refers to one.
    quint64 m_next = 0x20;
    quint64 m_seed = 0;
    quint64 m_h_vport_t, m_h_ltype_t, m_h_layer_t, m_h_style_t, m_h_view_t, m_h_ucs_t, m_h_appid_t,
        m_h_dimstyle_t, m_h_br_t, m_h_vport, m_h_appid_acad, m_h_appid_own, m_h_defpoints = 0;
    quint64 m_h_root, m_h_groups, m_h_layouts, m_h_layout_model, m_h_layout_paper;
    // By index in the document's tables, one handle for each entry.
    std::vector<quint64> m_h_ltype, m_h_layer, m_h_style, m_h_dimstyle;
    bool m_need_defpoints = false;
    std::vector<DimRef> m_dims;
    std::unordered_map<const Dimension *, size_t> m_dim_index;
    std::vector<BlockOut> m_blocks, m_dim_blocks;
    // Filled by plan() alone and kept as it was found; header() works on a copy when it needs to
    // fill in or limit values.
    Box m_extents;                                             // of the model space
    std::vector<std::string> m_layer_names, m_linetype_names;  // by index
    QHash<QString, std::string> m_names;
};

}  // namespace

void write_dxf(const Document &doc, const QString &path)
{
    const QFileInfo fi(path);
    // Asked beforehand so that the user reads what is wrong with the path, in place of a general
    // message about opening the file.
    if (!fi.dir().exists())
        throw CadError(QStringLiteral("cannot save \"%1\": the folder does not exist").arg(path));
    vm::AtomicFile f(path);
    if (!f.open())
        throw CadError(QStringLiteral("cannot save \"%1\": %2").arg(path, f.reason()));
    // Declared after the file it writes to, so it is destroyed before it.
    Out out(f);
    Writer(doc, out).run();
    out.flush();
    // The commit is tried only if each write succeeded. A refusal thrown by the writer leaves the
    // function before this point, so nothing is committed then either.
    if (out.failed() || !f.commit())
        throw CadError(QStringLiteral("cannot save \"%1\": %2").arg(path, f.reason()));
}

void write_dxf(const Document &doc, QIODevice &device)
{
    // The device must already be open for writing. The buffer is passed on each time it fills, at
    // about a megabyte, so if the writer refuses a number later on, the device may already hold
    // the first part of the file.
    Out out(device);
    Writer(doc, out).run();
    out.flush();
    if (out.failed())
        throw CadError(QStringLiteral("cannot write the drawing: %1").arg(device.errorString()));
}

}  // namespace vm::cad
