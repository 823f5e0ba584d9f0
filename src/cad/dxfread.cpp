// DXF reader at the group-code level: tables, blocks and entities of the kinds the layer
// knows. Text is UTF-8 from AutoCAD 2007 on or after a byte-order mark, else in the file's
// code page (one the decoders do not know is named in a warning); "\U+XXXX" and "\M+nXXXX"
// escapes are decoded. Anything else is skipped and counted in one log line.
// The file is one buffer and every group a view into it; each record becomes its entity
// as soon as it has been read, and handles are only looked up when a leader needs its text.
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "cad/blockgraph.h"
#include "cad/document.h"
#include "cad/dxf.h"
#include "cad/dxfdim.h"
#include "cad/textcodes.h"
#include "core/logging.h"
#include "core/textnum.h"

namespace vm::cad {

namespace {

using View = std::string_view;

// White space as QByteArray::trimmed() has it.
inline bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline View trim(View v)
{
    size_t b = 0, e = v.size();
    while (b < e && blank(v[b]))
        ++b;
    while (e > b && blank(v[e - 1]))
        --e;
    return v.substr(b, e - b);
}

inline QByteArray bytes(View v) { return QByteArray(v.data(), qsizetype(v.size())); }

constexpr View kBom = "\xEF\xBB\xBF";

// UTF-8 as it is: fromUtf8 drops a byte-order mark at the start, which is a character of
// the value there (and the marks after it stay: a value may start with several).
QString utf8(View v)
{
    QString s = QString::fromUtf8(v.data(), qsizetype(v.size()));
    qsizetype marks = 0, kept = 0;
    while (v.substr(size_t(3 * marks), 3) == kBom)
        ++marks;
    while (kept < s.size() && s[kept] == QChar(0xFEFF))
        ++kept;
    if (kept < marks)
        s.insert(0, QString(marks - kept, QChar(0xFEFF)));
    return s;
}
inline QString latin1(View v) { return QString::fromLatin1(v.data(), qsizetype(v.size())); }

// A text as a message shows it: each hidden character as "\\U+XXXX".
QString visible(const QString &s) { return vm::visible_text(s, u"\\U+"); }

// An offending value as the messages show it: UTF-8 with invalid bytes replaced, at most
// 40 characters (160 bytes hold 40 of any width, so the cut never shows), hidden ones
// escaped.
QString shown(View raw)
{
    raw = raw.substr(0, 160);
    const QString s = utf8(raw);
    qsizetype n = 0;
    for (int k = 0; n < s.size() && k < 40; ++k)
        n += (s[n].isHighSurrogate() && n + 1 < s.size()) ? 2 : 1;
    return visible(s.left(n));
}

struct Tok {
    int code = 0;
    qint64 line = 0;  // of the group code
    View value;       // the value line without its line end
    View trimmed() const { return trim(value); }
};

class Lexer {
public:
    // A leading UTF-8 byte-order mark is legal and not part of the first group. A line ends
    // in LF, CR LF or a lone CR, whichever each line has, as readers with universal line
    // ends (ezdxf's) take them; so LF CR or CR CR LF are two line ends with an empty line
    // between, and a refusal after such an empty line names them.
    Lexer(const QByteArray &data, const QString &path)
        : m_p(data.constData()), m_end(data.constData() + data.size()), m_path(path),
          m_bom(View(data.constData(), size_t(data.size())).substr(0, 3) == kBom)
    {
        if (m_bom)
            m_p += 3;
        m_begin = m_p;
        m_lf = next_of('\n', m_p);
        m_cr = next_of('\r', m_p);
    }

    // next, need, line_end and after run for every group of a file. They are forced inline
    // in the reader's loops: left to itself the compiler makes calls of them, which cost a
    // tenth of an open of many small entities.
    [[gnu::always_inline]] bool next(Tok &t)
    {
        if (m_has_back) {
            t = m_back;
            m_has_back = false;
            return true;
        }
        if (m_p >= m_end)
            return false;
        const qint64 at = ++m_line;
        // Nearly every group code is a few digits after blanks, read here as they come;
        // anything else is left to the full check.
        const char *s = m_p, *p = s;
        while (p < m_end && *p == ' ')
            ++p;
        const char *digits = p;
        int n = 0;
        while (p < m_end && unsigned(*p - '0') < 10u && p - digits < 9)
            n = n * 10 + (*p++ - '0');
        const bool plain = p > digits && p < m_end && (*p == '\n' || *p == '\r');
        const char *e = plain ? p : line_end(s);
        const char *v = after(e);
        if (v >= m_end)
            fail(at, QStringLiteral("the file is truncated: it ends in the middle of a group"));
        const char *ve = line_end(v);
        m_p = after(ve);  // past the end when the last line has no line end
        ++m_line;
        t.value = View(v, size_t(ve - v));
        t.line = at;
        t.code = plain ? n : code(s, e, at);
        return true;
    }
    void back(const Tok &t)
    {
        m_back = t;
        m_has_back = true;
    }
    [[gnu::always_inline]] Tok need()
    {
        Tok t;
        if (!next(t))
            fail(m_line, QStringLiteral("the file is truncated"));
        return t;
    }
    // The groups up to the next record, unread.
    void skip_record()
    {
        Tok t;
        while (true) {
            t = need();
            if (t.code == 0) {
                back(t);
                return;
            }
        }
    }
    // Bytes not yet read (a bound for what the rest of the file can hold).
    size_t left() const { return m_p < m_end ? size_t(m_end - m_p) : 0; }
    [[noreturn]] void fail(qint64 line, const QString &why) const
    {
        throw CadError(QStringLiteral("the drawing \"%1\" is damaged (line %2): %3%4")
                           .arg(m_path)
                           .arg(line)
                           .arg(why, mixed_line_ends()));
    }
    qint64 line_no() const { return m_line; }
    bool bom() const { return m_bom; }

private:
    const char *next_of(char c, const char *p) const
    {
        const char *at = static_cast<const char *>(std::memchr(p, c, size_t(m_end - p)));
        return at ? at : m_end;
    }
    // The end of the line from p: its first CR or LF, or the end of the file. The next of
    // each is kept, so that a file of one kind is searched for the other only once.
    [[gnu::always_inline]] const char *line_end(const char *p)
    {
        if (m_lf < p)
            m_lf = next_of('\n', p);
        if (m_cr < p)
            m_cr = next_of('\r', p);
        return std::min(m_lf, m_cr);
    }
    // The start of the line after the one ending at e (CR LF is one line end).
    [[gnu::always_inline]] const char *after(const char *e) const
    {
        if (e < m_end && *e == '\n')
            return e + 1;
        return e + (e + 1 < m_end && e[0] == '\r' && e[1] == '\n' ? 2 : 1);
    }

    int code(const char *s, const char *e, qint64 at) const
    {
        const View c = trim(View(s, size_t(e - s)));
        int n = 0;
        const auto r = std::from_chars(c.data(), c.data() + c.size(), n);
        if (c.empty() || r.ec != std::errc() || r.ptr != c.data() + c.size())
            fail(at, QStringLiteral("a group code was expected, found \"%1\"").arg(shown(c)));
        return n;
    }
    // The first empty line read so far whose line ends mix kinds (LF CR, CR CR LF), named
    // for a refusal: two line ends where the writer meant one are the likely cause of a value
    // out of place. Looked for only when a refusal is made.
    QString mixed_line_ends() const
    {
        qint64 line = 1;
        const char *stop = std::min(m_p, m_end);
        for (const char *p = m_begin; p < stop;) {
            if (*p != '\n' && *p != '\r') {
                ++p;
                continue;
            }
            const char *f = p;
            while (f < m_end && (*f == '\n' || *f == '\r'))
                ++f;
            const View run(p, size_t(f - p));
            const bool lf = run.find_first_not_of('\n') == View::npos,
                       cr = run.find_first_not_of('\r') == View::npos;
            bool crlf = run.size() % 2 == 0;
            for (size_t i = 0; crlf && i < run.size(); i += 2)
                crlf = run[i] == '\r' && run[i + 1] == '\n';
            if (!lf && !cr && !crlf) {
                QStringList names;
                for (const char c : run.substr(0, 8))
                    names << (c == '\n' ? QStringLiteral("LF") : QStringLiteral("CR"));
                return QStringLiteral("; line %1 is empty because the line ends %2 there are "
                                      "more than one (a line ends in LF, CR LF or CR alone)")
                    .arg(line + 1)
                    .arg(names.join(QLatin1Char(' ')));
            }
            for (const char *q = p; q < f; q = after(q))
                ++line;
            p = f;
        }
        return {};
    }

    const char *m_p, *m_end, *m_begin = nullptr;
    const char *m_lf, *m_cr;  // the next of each from where it was last looked for
    QString m_path;
    bool m_bom;
    qint64 m_line = 0;
    Tok m_back;
    bool m_has_back = false;
};

// One entity or table record: its groups in file order. Kept and reused by the reader, so
// reading a record allocates nothing once the buffer has grown to the largest record.
struct Record {
    View type;
    qint64 line = 0;
    std::vector<Tok> groups;
    const Tok *first(int code) const
    {
        for (const Tok &t : groups)
            if (t.code == code)
                return &t;
        return nullptr;
    }
};

// The vertices of a lightweight polyline, taken from its groups while they are read, so
// that a polyline of millions of vertices is never held as groups. A bad number is kept to
// be reported when the polyline is converted, where a group list would have failed.
struct Vertices {
    std::vector<Point> points;
    std::vector<double> bulges;  // empty until a bulge other than +0 is read
    std::optional<Tok> bad;
    void clear()
    {
        points = {};
        bulges = {};
        bad.reset();
    }
};

// A leader of the container being read and the text it names.
struct Link {
    size_t item = 0;   // among the entities read in the container
    View annotation;   // handle of its MTEXT
    bool own = false;  // written by us: the last vertex is the landing
};

// The records the reader makes entities of, in the order they are tried, and the kind each
// makes. Reader::make turns the kind into its maker by a switch without a default, so a
// kind added to Kind is named there until it is read, and its record then gets a row here.
struct EntityRecord {
    View type;
    Kind kind;
};
constexpr EntityRecord kEntityRecords[] = {
    {"LINE", Kind::Line},
    {"CIRCLE", Kind::Circle},
    {"ARC", Kind::Arc},
    {"ELLIPSE", Kind::Ellipse},
    {"LWPOLYLINE", Kind::Polyline},
    {"POLYLINE", Kind::Polyline},
    {"TEXT", Kind::Text},
    {"MTEXT", Kind::MText},
    {"INSERT", Kind::BlockReference},
    {"DIMENSION", Kind::DimAligned},  // or DimRotated: the record's group 70 says which
    {"LEADER", Kind::MLeader},
};

class Reader {
public:
    Reader(Document &doc, Lexer &lx) : m_doc(doc), m_lx(lx) {}

    void run()
    {
        bool eof = false;
        Tok t;
        while (m_lx.next(t)) {
            if (t.code == 999)
                continue;
            if (t.code != 0)
                m_lx.fail(t.line, QStringLiteral("a section was expected"));
            const View v = t.trimmed();
            if (v == "EOF") {
                eof = true;
                break;
            }
            if (v != "SECTION")
                m_lx.fail(t.line,
                          QStringLiteral("a section was expected, found \"%1\"").arg(shown(v)));
            Tok name = m_lx.need();
            if (name.code != 2)
                m_lx.fail(name.line, QStringLiteral("the section has no name"));
            const View n = name.trimmed();
            if (n == "HEADER")
                header();
            else if (n == "TABLES")
                tables();
            else if (n == "BLOCKS")
                blocks();
            else if (n == "ENTITIES")
                entities();
            else if (n == "OBJECTS")
                objects();
            else
                skip_section();
        }
        if (!eof)
            m_lx.fail(m_lx.line_no(),
                      QStringLiteral("the file is truncated (no end of file marker)"));
        // An INSERT of a block the file never defines would draw nothing where the block
        // belongs (a title frame, say): the file is damaged. The first such INSERT is named.
        const Block *missing = nullptr;
        qint64 at = 0;
        for (auto it = m_undefined.begin(); it != m_undefined.end(); ++it)
            if (!m_not_kept.contains(name_key(it.key()->Name())) && (!missing || it.value() < at)) {
                missing = it.key();
                at = it.value();
            }
        if (missing)
            m_lx.fail(at, QStringLiteral("an INSERT names a block that is not defined: %1")
                              .arg(visible(missing_block_text(missing->Name()))));
        try {
            check_block_cycles(m_doc);
        } catch (const CadError &e) {
            throw CadError(QStringLiteral("the drawing \"%1\" is damaged: %2")
                               .arg(m_doc.FullName(), visible(e.text())));
        }
        if (m_unknown_page)
            vm::log::Logger::get(QStringLiteral("cad"))
                .warning(QStringLiteral("reading %1: the code page \"%2\" is not known; its texts "
                                        "were read as Latin-1 (ISO 8859-1)")
                             .arg(m_doc.FullName(), visible(m_doc.code_page)));
        if (!m_skipped.isEmpty()) {
            QStringList parts;
            for (auto it = m_skipped.begin(); it != m_skipped.end(); ++it)
                parts << QStringLiteral("%1 × %2").arg(it.value()).arg(it.key());
            vm::log::Logger::get(QStringLiteral("cad"))
                .info(QStringLiteral("reading %1: skipped what the drawing layer does not keep: %2")
                          .arg(m_doc.FullName(), parts.join(QStringLiteral(", "))));
        }
    }

private:
    // ---- values
    // Each value is decoded on its own: a character cut at the end of one becomes U+FFFD
    // there, and the next value starts afresh. Every invalid sequence is U+FFFD: the
    // decoders give U+001A for some (by page), so where the value decodes otherwise with
    // invalid input as U+0000, that is what stands there. Control bytes are themselves (Qt's
    // Shift_JIS would swap 0x1A, 0x1C and 0x7F).
    QString decoded(View raw) const
    {
        return decoded(*m_decoder, *m_nulls, m_controls,
                       QByteArrayView(raw.data(), qsizetype(raw.size())));
    }
    static QString decoded(QStringDecoder &decoder, QStringDecoder &nulls,
                           const QHash<char16_t, char16_t> &controls, QByteArrayView bytes)
    {
        // A line end is no trail byte in any code page read here: it flushes a pending lead
        // byte.
        const QByteArrayView end("\n", 1);
        decoder.resetState();
        QString s = decoder.decode(bytes);
        s += decoder.decode(end);
        s.chop(1);
        const bool marked =
            s.contains(QChar(0x1A)) || s.contains(QChar(QChar::ReplacementCharacter));
        QString z;
        if (marked) {
            nulls.resetState();
            z = nulls.decode(bytes);
            z += nulls.decode(end);
            z.chop(1);
        }
        if (!marked && controls.isEmpty())
            return s;
        if (marked && z.size() != s.size()) {
            s.replace(QChar(0x1A), QChar(QChar::ReplacementCharacter));  // not seen
            return s;
        }
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (marked && s[i] != z[i])
                s[i] = QChar(QChar::ReplacementCharacter);
            else if (!controls.isEmpty())
                s[i] = QChar(controls.value(s[i].unicode(), s[i].unicode()));
        }
        return s;
    }
    QString str(View raw) const
    {
        QString s;
        if (m_utf8)
            s = utf8(raw);
        else if (m_decoder)
            s = decoded(raw);
        else
            s = latin1(raw);
        if (s.contains(QLatin1String("\\U+")) || s.contains(QLatin1String("\\M+")))
            s = unescape(s);
        return s;
    }
    QString unescape(const QString &s) const
    {
        QString out;
        out.reserve(s.size());
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] != QLatin1Char('\\')) {
                out += s[i];
                continue;
            }
            const int unit = unicode_escape_at(s, i);
            if (unit >= 0) {
                out += QChar(char16_t(unit));
                i += kUnicodeEscapeSize - 1;
                continue;
            }
            unsigned b = 0;
            if (const int n = multibyte_escape_at(s, i, &b)) {
                // The page's decoders are made once for the drawing.
                static const char *kPages[] = {nullptr,       "Shift_JIS", "Big5",
                                               "windows-949", "EUC-KR",    "GBK"};
                auto &[dec, nulls] = m_escape_pages[n];
                if (!dec) {
                    dec.emplace(kPages[n]);
                    nulls.emplace(kPages[n], QStringDecoder::Flag::ConvertInvalidToNull);
                }
                if (dec->isValid() && nulls->isValid()) {
                    const char two[] = {char(b >> 8), char(b & 0xff)};
                    out += decoded(*dec, *nulls, {}, QByteArrayView(two, 2));
                    i += kMultibyteEscapeSize - 1;
                    continue;
                }
            }
            out += s[i];
        }
        return out;
    }
    // A plain decimal ("-12.375") of at most 2^53 in its digits and at most 22 decimals is
    // one exact integer divided by an exact power of ten: that one rounding is the correct
    // one, as from_chars would give it, only sooner. False: not of that form.
    static bool plain_decimal(const char *p, const char *end, double *out)
    {
        static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const bool negative = p < end && *p == '-';
        if (negative)
            ++p;
        std::uint64_t m = 0;
        int digits = 0, decimals = 0;
        bool point = false;
        for (; p < end; ++p) {
            const unsigned c = unsigned(*p) - '0';
            if (c < 10) {
                if (++digits > 19)
                    return false;
                m = m * 10 + c;
                decimals += point;
            } else if (*p == '.' && !point) {
                point = true;
            } else {
                return false;
            }
        }
        if (digits == 0 || m > (std::uint64_t(1) << 53) || decimals > 22)
            return false;
        const double d = double(m) / kTens[decimals];
        *out = negative ? -d : d;
        return true;
    }
    // A real group value: one optional sign, then a decimal number, as DXF writes them.
    // Nothing past the double range.
    static bool parse_num(View raw, double *out)
    {
        const View v = trim(raw);
        const char *p = v.data(), *end = p + v.size();
        if (p < end && *p == '+')
            ++p;  // some writers put a leading '+'
        if (p == end || *p == '+' || (p != v.data() && *p == '-'))
            return false;
        if (plain_decimal(p, end, out))
            return true;
        double d = 0;
        const auto r = std::from_chars(p, end, d);
        if (r.ec != std::errc() || r.ptr != end || !std::isfinite(d))
            return false;
        *out = d;
        return true;
    }
    [[noreturn]] void not_a_number(const Tok &t) const
    {
        m_lx.fail(t.line,
                  QStringLiteral("\"%1\" is not a number%2").arg(shown(t.trimmed()), in_entity()));
    }
    double num(const Tok &t) const
    {
        double d = 0;
        if (!parse_num(t.value, &d))
            not_a_number(t);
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
    // The groups of a record, up to the next record. With v (a lightweight polyline), the
    // vertex groups (10, 20 and 42 before any extended data) go into v instead.
    void record(const Tok &head, Record &r, Vertices *v = nullptr)
    {
        r.type = head.trimmed();
        r.line = head.line;
        r.groups.clear();
        if (v)
            v->clear();
        bool xdata = false;
        Tok t;
        while (true) {
            t = m_lx.need();
            if (t.code == 0) {
                m_lx.back(t);
                return;
            }
            if (v && !xdata) {
                if (t.code == 10 || t.code == 20 || t.code == 42) {
                    vertex_group(t, *v);
                    continue;
                }
                xdata = t.code == 1001;
                if (t.code == 90 && v->points.empty()) {
                    // The vertex count, as far as the rest of the file can hold them (a
                    // vertex takes a group 10 and a group 20, five bytes each at the least).
                    // A count that lies is trimmed off when the polyline is made.
                    long long n = 0;
                    const View c = t.trimmed();
                    if (std::from_chars(c.data(), c.data() + c.size(), n).ptr ==
                            c.data() + c.size() &&
                        n > 0)
                        v->points.reserve(
                            size_t(std::min<unsigned long long>(n, m_lx.left() / 10 + 1)));
                }
            }
            r.groups.push_back(t);
        }
    }
    void vertex_group(const Tok &t, Vertices &v) const
    {
        if (v.bad)
            return;
        if (t.code != 10 && v.points.empty())
            return;  // no vertex yet to apply it to
        double d = 0;
        if (!parse_num(t.value, &d)) {
            v.bad = t;
            return;
        }
        if (t.code == 10) {
            v.points.push_back(Point(d, 0, 0));
            if (!v.bulges.empty())
                v.bulges.push_back(0);
        } else if (t.code == 20) {
            v.points.back().y = d;
        } else if (!v.bulges.empty()) {
            v.bulges.back() = d;
        } else if (d != 0 || std::signbit(d)) {
            v.bulges.assign(v.points.size(), 0.0);
            v.bulges.back() = d;
        }
    }
    void skip_section()
    {
        while (true) {
            Tok t = m_lx.need();
            if (t.code == 0 && t.trimmed() == "ENDSEC")
                return;
        }
    }
    void skipped(View what)
    {
        m_skipped[QString::fromUtf8(what.data(), qsizetype(what.size()))] += 1;
    }
    // The refusal of a value names the entity being read.
    QString in_entity() const
    {
        return m_entity ? QStringLiteral(" (in the %1)").arg(shown(*m_entity)) : QString();
    }

    // ---- HEADER
    // The decoder's name for a code page as drawings name it (upper case), empty for a name
    // of no known form. The pages of the Windows ANSI family, the DOS (OEM) pages, ISO 8859
    // and the few others CAD programs write; whether the decoder knows one is its own say.
    static QByteArray decoder_name(const QByteArray &page)
    {
        static const QHash<QByteArray, QByteArray> named = {
            {"ANSI_932", "Shift_JIS"}, {"ANSI_936", "GBK"},           {"ANSI_949", "windows-949"},
            {"ANSI_950", "Big5"},      {"DOS932", "Shift_JIS"},       {"BIG5", "Big5"},
            {"GB2312", "GB2312"},      {"KSC5601", "windows-949"},    {"MACINTOSH", "macintosh"},
            {"ASCII", "US-ASCII"},     {"ANSI_1361", "windows-1361"}, {"JOHAB", "windows-1361"}};
        if (const auto it = named.find(page); it != named.end())
            return *it;
        const auto number = [&](qsizetype from) {
            const QByteArray n = page.mid(from);
            const bool digits =
                !n.isEmpty() && n.size() <= 5 &&
                std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
            return digits ? n : QByteArray();
        };
        if (page.startsWith("ANSI_") && !number(5).isEmpty())
            return "windows-" + number(5);
        if (page.startsWith("DOS") && !number(3).isEmpty())
            return "IBM" + number(3);
        for (const char *iso : {"ISO8859-", "ISO8859_", "ISO-8859-", "ISO_8859-"})
            if (page.startsWith(iso) && !number(qsizetype(std::strlen(iso))).isEmpty())
                return "ISO-8859-" + number(qsizetype(std::strlen(iso)));
        return {};
    }

    void header()
    {
        View var;
        while (true) {
            Tok t = m_lx.need();
            if (t.code == 0) {
                if (t.trimmed() == "ENDSEC")
                    break;
                m_lx.fail(t.line,
                          QStringLiteral("unexpected \"%1\" in the header").arg(shown(t.value)));
            }
            if (t.code == 9) {
                var = t.trimmed();
                continue;
            }
            if (var == "$ACADVER") {
                const QByteArray v = bytes(t.trimmed());
                m_utf8 =
                    m_lx.bom() || (v.size() == 6 && v.startsWith("AC") && v.mid(2).toInt() >= 1021);
            } else if (var == "$DWGCODEPAGE") {
                m_codepage = bytes(t.trimmed()).toUpper();
            } else if (var == "$CLAYER") {
                m_clayer = t.value;
            } else if (var == "$DIMSTYLE") {
                m_dimstyle = t.value;
            } else if (var == "$LTSCALE" && t.code == 40) {
                m_doc.ltscale = num(t);
            } else if (var == "$LIMMIN") {
                if (t.code == 10)
                    m_doc.limits_min.x = num(t);
                if (t.code == 20)
                    m_doc.limits_min.y = num(t);
            } else if (var == "$LIMMAX") {
                if (t.code == 10)
                    m_doc.limits_max.x = num(t);
                if (t.code == 20)
                    m_doc.limits_max.y = num(t);
            }
        }
        if (!m_codepage.isEmpty())
            m_doc.code_page = m_utf8
                                  ? utf8(View(m_codepage.constData(), size_t(m_codepage.size())))
                                  : latin1(View(m_codepage.constData(), size_t(m_codepage.size())));
        if (!m_utf8 && m_codepage == "UTF8")
            m_utf8 = true;
        if (!m_utf8 && !m_codepage.isEmpty()) {
            const QByteArray name = decoder_name(m_codepage);
            if (!name.isEmpty()) {
                m_decoder.emplace(name.constData());
                m_nulls.emplace(name.constData(), QStringDecoder::Flag::ConvertInvalidToNull);
            }
            if (name.isEmpty() || !m_decoder->isValid() || !m_nulls->isValid()) {
                m_decoder.reset();
                m_nulls.reset();
                m_unknown_page = true;
            }
            if (m_decoder) {
                // The control bytes the page does not decode as themselves, by what it
                // gives for them.
                m_controls.clear();
                for (int b = 0; b < 0x80; b += b == 0x1F ? 0x7F - 0x1F : 1) {
                    const char c = char(b);
                    m_decoder->resetState();
                    const QString got = m_decoder->decode(QByteArrayView(&c, 1));
                    if (got.size() == 1 && got[0].unicode() != b)
                        m_controls.insert(got[0].unicode(), char16_t(b));
                }
            }
        }
        // Names decode differently from here on.
        m_layer_of.clear();
        m_last_layer = {View(), -1};
        m_linetype_of.clear();
    }

    // ---- TABLES
    void tables()
    {
        Record &r = m_rec;
        while (true) {
            Tok t = m_lx.need();
            if (t.code != 0)
                continue;
            const View v = t.trimmed();
            if (v == "ENDSEC")
                break;
            if (v == "TABLE" || v == "ENDTAB")
                continue;
            record(t, r);
            m_entity = &r.type;
            if (r.type == "LAYER")
                layer(r);
            else if (r.type == "LTYPE")
                linetype(r);
            else if (r.type == "STYLE")
                style(r);
            else if (r.type == "DIMSTYLE")
                dimstyle(r);
            else if (r.type == "VPORT")
                viewport(r);
            m_entity = nullptr;
        }
        m_linetype_of.clear();  // line types read here may resolve names that did not before
        // Dimension styles refer to text styles by handle.
        for (auto it = m_dimstyle_text.begin(); it != m_dimstyle_text.end(); ++it)
            if (m_style_by_handle.contains(it.value()))
                it.key()->text_style = m_style_by_handle.value(it.value());
        if (!m_clayer.empty()) {
            const int i = m_doc.layers().table.index_of(str(m_clayer));
            if (i >= 0)
                m_doc.ActiveLayer(m_doc.Layers().table.at(i));
        }
        if (!m_dimstyle.empty())
            if (DimStyle *d = m_doc.DimStyles().table.find(str(m_dimstyle)))
                m_doc.ActiveDimStyle(*d);
    }

    // The view of the active viewport (its centre and height), kept for the next save.
    void viewport(const Record &r)
    {
        const Tok *n = r.first(2);
        if (!n || str(n->value).compare(QLatin1String("*Active"), Qt::CaseInsensitive) != 0 ||
            !has(r, 12) || !has(r, 22) || !has(r, 40))
            return;
        const double x = val(r, 12, 0), y = val(r, 22, 0), h = val(r, 40, 0);
        if (std::isfinite(x) && std::isfinite(y) && std::isfinite(h) && h > 0) {
            m_doc.view_center = Point(x, y);
            m_doc.view_height = h;
        }
    }

    void layer(const Record &r)
    {
        const Tok *n = r.first(2);
        if (!n)
            return;
        Layer &l = m_doc.Layers().Add(str(n->value));
        for (const Tok &t : r.groups) {
            switch (t.code) {
            case 62: {
                const int c = integer(t);
                l.off = c < 0;
                l.color = std::clamp(std::abs(c), 1, 255);
                break;
            }
            case 6:
                l.linetype = str(t.value);
                break;
            case 370:
                l.lineweight = integer(t);
                break;
            case 290:
                l.plot = integer(t) != 0;
                break;
            case 70:
                l.frozen = integer(t) & 1;
                break;
            default:
                break;
            }
        }
    }

    void linetype(const Record &r)
    {
        const Tok *n = r.first(2);
        if (!n)
            return;
        const QString name = str(n->value);
        if (m_doc.linetypes().table.find(name))
            return;
        QString desc;
        std::vector<double> pat;
        for (const Tok &t : r.groups) {
            if (t.code == 3)
                desc = str(t.value);
            if (t.code == 49)
                pat.push_back(num(t));
        }
        m_doc.Linetypes().Add(name, desc, pat);
    }

    void style(const Record &r)
    {
        const Tok *n = r.first(2);
        if (!n)
            return;
        const Tok *f = r.first(70);
        if (f && (integer(*f) & 1))
            return;  // shape file entry
        TextStyle &s = m_doc.TextStyles().Add(str(n->value));
        for (const Tok &t : r.groups) {
            switch (t.code) {
            case 3:
                s.font = str(t.value);
                break;
            case 4:
                s.bigfont = str(t.value);
                break;
            case 40:
                s.height = num(t);
                break;
            case 41:
                s.width_factor = num(t);
                break;
            case 5:
                m_style_by_handle[bytes(t.trimmed())] = s.name;
                break;
            default:
                break;
            }
        }
    }

    void dimstyle(const Record &r)
    {
        const Tok *n = r.first(2);
        if (!n)
            return;
        DimStyle &s = m_doc.DimStyles().Add(str(n->value));
        for (const Tok &t : r.groups) {
            switch (t.code) {
            case 40:
                s.scale = num(t) > 0 ? num(t) : 1.0;
                break;
            case 41:
                s.arrow_size = num(t);
                break;
            case 42:
                s.ext_offset = num(t);
                break;
            case 44:
                s.ext_extend = num(t);
                break;
            case 77:
                s.text_above = integer(t) != 0;
                break;
            case 78:
                s.suppress_trailing_zeros = integer(t) & 8;
                break;
            case 140:
                s.text_height = num(t);
                break;
            case 144:
                s.linear_factor = num(t);
                break;
            case 147:
                s.text_gap = num(t);
                break;
            case 176:
                s.color_line = integer(t);
                break;
            case 178:
                s.color_text = integer(t);
                break;
            case 271:
                s.decimals = std::clamp(integer(t), 0, 8);
                break;
            case 340:
                m_dimstyle_text[&s] = bytes(t.trimmed());
                break;
            default:
                break;
            }
        }
        const std::pair<double, const char *> sizes[] = {
            {s.text_height, "a text height"},
            {s.arrow_size, "an arrow size"},
            {s.text_gap, "a text gap"},
            {s.ext_offset, "an extension line offset"},
            {s.ext_extend, "an extension line extension"}};
        for (const auto &[size, what] : sizes)
            if (!(std::fabs(size) * s.scale <= kLargestDimensionSize))
                m_lx.fail(
                    r.line,
                    QStringLiteral("the dimension style \"%1\" has %2 of %3%4, "
                                   "larger than a dimension can be drawn (at most "
                                   "%5)")
                        .arg(visible(s.name), QLatin1String(what), vm::float_text(size),
                             s.scale == 1
                                 ? QString()
                                 : QStringLiteral(" at a scale of %1").arg(vm::float_text(s.scale)),
                             vm::float_text(kLargestDimensionSize)));
    }

    // ---- BLOCKS
    void blocks()
    {
        Record &head = m_rec;
        while (true) {
            Tok t = m_lx.need();
            if (t.code != 0)
                continue;
            const View v = t.trimmed();
            if (v == "ENDSEC")
                break;
            if (v != "BLOCK")
                continue;
            record(t, head);
            const Tok *n = head.first(2);
            const QString name = n ? str(n->value) : QString();
            Point base;
            for (const Tok &g : head.groups) {
                if (g.code == 10)
                    base.x = num(g);
                if (g.code == 20)
                    base.y = num(g);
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
            if (!target && !name.isEmpty())
                m_not_kept.insert(name_key(name));
            container(target, "ENDBLK");
        }
    }

    void entities() { container(&m_doc.model_space(), "ENDSEC"); }

    void objects()
    {
        Record &r = m_rec;
        while (true) {
            Tok t = m_lx.need();
            if (t.code != 0)
                continue;
            const View v = t.trimmed();
            if (v == "ENDSEC")
                break;
            record(t, r);
            if (r.type != "LAYOUT")
                continue;
            bool model = false;
            for (const Tok &g : r.groups)
                if (g.code == 1 && g.trimmed() == "Model")
                    model = true;
            if (!model)
                continue;
            Layout &l = m_doc.ActiveLayout();
            bool in_plot = true;
            for (const Tok &g : r.groups) {
                if (g.code == 100)
                    in_plot = g.trimmed() == "AcDbPlotSettings";
                if (!in_plot)
                    continue;
                if (g.code == 2 && !g.trimmed().empty())
                    l.config = str(g.trimmed());
                if (g.code == 7)
                    l.style_sheet = str(g.trimmed());
                if (g.code == 73)
                    l.rotation = std::clamp(integer(g), 0, 3);
                if (g.code == 74)
                    l.plot_type = std::clamp(integer(g), 0, 5);
                if (g.code == 70) {
                    const int f = integer(g);
                    l.center = f & 4;
                    l.lineweights = f & 128;
                }
            }
        }
    }

    // Reads entities up to the end marker into target (null: read and drop). Each entity
    // goes into the block as soon as its record is read; a text that a leader takes is
    // taken out again at the end.
    void container(Block *target, View end)
    {
        const bool endblk = end == "ENDBLK";
        const size_t first = target ? target->entries().size() : 0;
        size_t count = 0;  // entities read here
        // Only texts can be taken by a leader, so only their handles are kept, and then
        // those of the entities after them that carry the same handle (a damaged file):
        // the last entity of a handle is the one a leader names.
        std::unordered_map<View, size_t> by_handle;
        std::vector<Link> links;
        Record &r = m_rec;
        while (true) {
            Tok t = m_lx.need();
            if (t.code != 0)
                continue;
            const View v = t.trimmed();
            if (v == end) {
                if (endblk)
                    m_lx.skip_record();  // ENDBLK's own groups
                break;
            }
            if (v == "ENDSEC")
                m_lx.fail(t.line, QStringLiteral("a block is not closed"));
            if (!target) {
                m_lx.skip_record();
                continue;
            }
            record(t, r, v == "LWPOLYLINE" ? &m_vertices : nullptr);
            if (const Tok *ps = r.first(67); ps && integer(*ps) == 1) {
                if (r.type == "POLYLINE")
                    skip_sequence();
                continue;  // paper space
            }
            Link link;
            link.item = count;
            const Tok *h = r.first(5);
            const View handle = h ? h->trimmed() : View();
            m_entity = &r.type;
            std::unique_ptr<Entity> e = make(r, link);
            if (e)
                apply_common(*e, r);
            m_entity = nullptr;
            if (!e)
                continue;
            if (!link.annotation.empty())
                links.push_back(link);
            if (!handle.empty()) {
                if (e->kind() == Kind::MText)
                    by_handle[handle] = count;
                else if (!by_handle.empty())
                    if (const auto it = by_handle.find(handle); it != by_handle.end())
                        it->second = count;
            }
            target->adopt(std::move(e));
            ++count;
        }
        if (links.empty() || by_handle.empty())
            return;
        // Leaders take their text; that text is then no entity of its own.
        const auto &items = target->entries();
        std::vector<bool> taken(count, false);
        bool any = false;
        for (const Link &l : links) {
            const auto it = by_handle.find(l.annotation);
            if (it == by_handle.end() || items[first + it->second]->kind() != Kind::MText)
                continue;
            auto *m = static_cast<MLeader *>(items[first + l.item].get());
            const auto *t = static_cast<const MText *>(items[first + it->second].get());
            m->text = t->text;
            if (!l.own)
                m->text_height = t->height;
            taken[it->second] = true;
            any = true;
        }
        if (any)
            target->take_back(first, taken);
    }

    void skip_sequence()
    {
        while (true) {
            Tok t = m_lx.need();
            if (t.code == 0 && t.trimmed() == "SEQEND") {
                m_lx.skip_record();
                return;
            }
            if (t.code == 0 && (t.trimmed() == "ENDSEC" || t.trimmed() == "ENDBLK")) {
                m_lx.back(t);
                return;
            }
        }
    }

    // The layer an entity names, added when the drawing has none of that name. Most
    // entities of a drawing share a few layers: the answer is kept per name as written.
    int layer_index(View raw)
    {
        if (m_last_layer.second >= 0 && m_last_layer.first == raw)
            return m_last_layer.second;
        if (const auto it = m_layer_of.find(raw); it != m_layer_of.end()) {
            m_last_layer = *it;
            return it->second;
        }
        const QString name = str(raw);
        int i = m_doc.layers().table.index_of(name);
        if (i < 0) {
            m_doc.Layers().Add(name);
            i = m_doc.layers().table.index_of(name);
        }
        m_layer_of.emplace(raw, i);
        m_last_layer = {raw, i};
        return i;
    }
    int linetype_index(View raw)
    {
        if (const auto it = m_linetype_of.find(raw); it != m_linetype_of.end())
            return it->second;
        const QString name = str(raw);
        int i;
        if (name.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0)
            i = -1;
        else if (name.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0)
            i = -2;
        else
            i = std::max(-1, m_doc.linetypes().table.index_of(name));
        m_linetype_of.emplace(raw, i);
        return i;
    }

    void apply_common(Entity &e, const Record &r)
    {
        for (const Tok &t : r.groups) {
            switch (t.code) {
            case 8:
                e.set_layer_index(layer_index(t.value));
                break;
            case 6:
                e.set_linetype_index(linetype_index(t.trimmed()));
                break;
            case 62:
                e.set_color_raw(std::clamp(integer(t), 0, 256));
                break;
            case 370:
                e.set_lineweight_raw(std::clamp(integer(t), kLineweightDefault, 211));
                break;
            default:
                break;
            }
            if (t.code == 1001)
                break;  // extended data follows
        }
    }

    static Point pt(const Record &r, int code, const Reader &rd, const Point &def = Point())
    {
        Point p = def;
        for (const Tok &t : r.groups) {
            if (t.code == 1001)
                break;
            if (t.code == code)
                p.x = rd.num(t);
            else if (t.code == code + 10)
                p.y = rd.num(t);
            else if (t.code == code + 20)
                p.z = rd.num(t);
        }
        return p;
    }
    double val(const Record &r, int code, double def) const
    {
        for (const Tok &t : r.groups) {
            if (t.code == 1001)
                break;
            if (t.code == code)
                return num(t);
        }
        return def;
    }
    int ival(const Record &r, int code, int def) const
    {
        for (const Tok &t : r.groups) {
            if (t.code == 1001)
                break;
            if (t.code == code)
                return integer(t);
        }
        return def;
    }
    bool has(const Record &r, int code) const
    {
        for (const Tok &t : r.groups) {
            if (t.code == 1001)
                break;
            if (t.code == code)
                return true;
        }
        return false;
    }
    QString text_of(const Record &r, int code) const
    {
        for (const Tok &t : r.groups)
            if (t.code == code)
                return str(t.value);
        return QString();
    }
    // An angle in degrees as radians. Huge angles are reduced first (exactly): converting
    // 1e308° directly overflows to infinity.
    static double rad(double d) { return dxfdim::rad(d); }

    // The maker of the kind the record type names (kEntityRecords); a type of no row is a
    // sequence's own record, dropped without a word, or a record the reader does not make,
    // counted as skipped.
    std::unique_ptr<Entity> make(const Record &r, Link &p)
    {
        const View ty = r.type;
        const EntityRecord *row = nullptr;
        for (const EntityRecord &e : kEntityRecords)
            if (ty == e.type) {
                row = &e;
                break;
            }
        if (!row) {
            if (ty == "SEQEND" || ty == "VERTEX" || ty == "ATTRIB")
                return nullptr;
            skipped(ty);
            return nullptr;
        }
        // No default: a kind added to Kind is named here until the reader makes it.
        switch (row->kind) {
        case Kind::Line:
            return std::make_unique<Line>(pt(r, 10, *this), pt(r, 11, *this));
        case Kind::Circle:
            return circle(r);
        case Kind::Arc:
            return arc(r);
        case Kind::Ellipse:
            return ellipse(r);
        case Kind::Polyline:
            return ty == "LWPOLYLINE" ? lwpolyline(r, m_vertices) : polyline(r);
        case Kind::Text:
            return text(r);
        case Kind::MText:
            return mtext(r);
        case Kind::DimAligned:
        case Kind::DimRotated:
            return dimension(r);
        case Kind::MLeader:
            return leader(r, p);
        case Kind::BlockReference:
            return insert(r);
        }
        return nullptr;
    }

    std::unique_ptr<Entity> circle(const Record &r)
    {
        const double rr = val(r, 40, 0);
        if (!(rr > 0)) {
            skipped("CIRCLE of radius 0");
            return nullptr;
        }
        return std::make_unique<Circle>(pt(r, 10, *this), rr);
    }

    std::unique_ptr<Entity> arc(const Record &r)
    {
        const double rr = val(r, 40, 0);
        if (!(rr > 0)) {
            skipped("ARC of radius 0");
            return nullptr;
        }
        return std::make_unique<Arc>(pt(r, 10, *this), rr, rad(val(r, 50, 0)),
                                     rad(val(r, 51, 360)));
    }

    std::unique_ptr<Entity> ellipse(const Record &r)
    {
        const Point major = pt(r, 11, *this);
        const double ratio = val(r, 40, 1);
        if (length(major) <= 0 || !(ratio > 0 && ratio <= 1)) {
            skipped("degenerate ELLIPSE");
            return nullptr;
        }
        auto e = std::make_unique<Ellipse>(pt(r, 10, *this), major, ratio);
        e->set_parameters(val(r, 41, 0), val(r, 42, kTwoPi));
        return e;
    }

    // A text's height as written: only one of 0 or less (which no text has) is taken as 1e-9,
    // so that a text exploded or scaled to 1e-170 reopens as it was saved.
    double text_height(const Record &r) const
    {
        const double h = val(r, 40, 2.5);
        return h > 0 ? h : 1e-9;
    }

    std::unique_ptr<Entity> text(const Record &r)
    {
        auto t = std::make_unique<Text>(text_of(r, 1), pt(r, 10, *this), text_height(r));
        t->rotation = rad(val(r, 50, 0));
        t->width_factor = val(r, 41, 1);
        t->halign = ival(r, 72, 0);
        t->valign = 0;
        for (const Tok &g : r.groups)
            if (g.code == 73)
                t->valign = integer(g);
        t->align_point = has(r, 11) ? pt(r, 11, *this) : t->insertion;
        const QString st = text_of(r, 7);
        if (!st.isEmpty())
            t->style = st;
        return t;
    }

    std::unique_ptr<Entity> mtext(const Record &r)
    {
        QString content;
        for (const Tok &g : r.groups) {
            if (g.code == 1001)
                break;
            if (g.code == 3 || g.code == 1)
                content += str(g.value);
        }
        auto t = std::make_unique<MText>(pt(r, 10, *this), val(r, 41, 0), content);
        t->height = text_height(r);
        t->attachment = std::clamp(ival(r, 71, 1), 1, 9);
        if (has(r, 11)) {
            const Point d = pt(r, 11, *this);
            t->rotation = normalize_angle(std::atan2(d.y, d.x));
        } else {
            t->rotation = val(r, 50, 0);
        }
        const QString st = text_of(r, 7);
        if (!st.isEmpty())
            t->style = st;
        return t;
    }

    std::unique_ptr<Entity> insert(const Record &r)
    {
        const QString name = text_of(r, 2);
        if (name.isEmpty()) {
            skipped("INSERT without a block name");
            return nullptr;
        }
        Block *def = m_doc.Blocks().find(name);
        if (!def) {  // defined later in the file, or the file is damaged
            def = &m_doc.Blocks().Add(Point(), name);
            m_undefined.insert(def, r.line);
        }
        if (def->IsLayout()) {
            skipped("INSERT of a layout");
            return nullptr;
        }
        if (ival(r, 66, 0))
            skip_sequence();  // attributes
        const double sx = val(r, 41, 1), sy = val(r, 42, 1), sz = val(r, 43, 1);
        if (sx == 0 || sy == 0 || sz == 0) {
            skipped("INSERT of scale 0");
            return nullptr;
        }
        if (ival(r, 70, 0) > 1 || ival(r, 71, 0) > 1)
            skipped("INSERT rows/columns (only the first kept)");
        return std::make_unique<BlockReference>(def, pt(r, 10, *this), sx, sy, sz,
                                                rad(val(r, 50, 0)));
    }

    std::unique_ptr<Entity> leader(const Record &r, Link &p)
    {
        std::vector<Point> v;
        for (const Tok &t : r.groups) {
            if (t.code == 1001)
                break;
            if (t.code == 10)
                v.push_back(Point(num(t), 0));
            else if (t.code == 20 && !v.empty())
                v.back().y = num(t);
        }
        if (v.size() < 2) {
            skipped("LEADER with fewer than two vertices");
            return nullptr;
        }
        // Our own multileaders carry their sizes; the last vertex is the landing.
        bool own = false;
        std::vector<double> values;
        for (size_t i = 0; i < r.groups.size(); ++i) {
            const Tok &t = r.groups[i];
            if (t.code == 1001)
                own = t.trimmed() == "VELMORA";
            else if (own && t.code == 1040)
                values.push_back(num(t));
        }
        auto m = std::make_unique<MLeader>(v);
        if (values.size() >= 3) {
            p.own = true;
            if (m->vertices.size() > 2 || values[2] != 0)
                m->vertices.pop_back();
            m->text_height = values[0] > 0 ? values[0] : 4.0;
            m->arrow_size = values[1];
            m->landing_gap = values[2];
        } else {
            m->text_height = val(r, 40, 4.0) > 0 ? val(r, 40, 4.0) : 4.0;
            m->landing_gap = 0;
        }
        // Like a dimension's, its sizes past the largest could be opened, never saved.
        const std::pair<double, const char *> sizes[] = {{m->text_height, "a text height"},
                                                         {m->arrow_size, "an arrow size"},
                                                         {m->landing_gap, "a landing gap"}};
        for (const auto &[size, what] : sizes)
            if (!(std::fabs(size) <= kLargestDimensionSize))
                m_lx.fail(r.line, QStringLiteral("a LEADER has %1 of %2, larger than a leader "
                                                 "can be drawn (at most %3)")
                                      .arg(QLatin1String(what), vm::float_text(size),
                                           vm::float_text(kLargestDimensionSize)));
        for (const Tok &t : r.groups)
            if (t.code == 340)
                p.annotation = t.trimmed();
        return m;
    }

    // The record's vertices were taken while it was read; the checks keep their order.
    std::unique_ptr<Entity> lwpolyline(const Record &r, Vertices &v)
    {
        const double elev = val(r, 38, 0);
        if (v.bad)
            not_a_number(*v.bad);
        if (v.points.size() < 2) {
            skipped("LWPOLYLINE with fewer than two vertices");
            return nullptr;
        }
        for (Point &p : v.points)
            p.z = elev;
        if (v.points.capacity() > v.points.size())
            v.points.shrink_to_fit();  // the polyline keeps what it holds, not what it claimed
        const bool closed = ival(r, 70, 0) & 1;
        const double width = val(r, 43, 0);
        auto pl = std::make_unique<Polyline>(std::move(v.points), true);
        pl->closed = closed;
        pl->constant_width = width;
        if (std::any_of(v.bulges.begin(), v.bulges.end(), [](double b) { return b != 0; }))
            pl->bulges = std::move(v.bulges);
        v.clear();
        return pl;
    }

    std::unique_ptr<Entity> polyline(const Record &r)
    {
        const int flags = ival(r, 70, 0);
        std::vector<Point> v;
        std::vector<double> bulges;
        Record &vr = m_vertex;
        while (true) {
            Tok t = m_lx.need();
            if (t.code != 0)
                continue;
            const View ty = t.trimmed();
            if (ty == "VERTEX") {
                record(t, vr);
                v.push_back(pt(vr, 10, *this));
                bulges.push_back(val(vr, 42, 0));
                continue;
            }
            if (ty == "SEQEND") {
                m_lx.skip_record();
                break;
            }
            m_lx.back(t);  // a file without SEQEND
            break;
        }
        if (flags & (8 | 16 | 64)) {
            skipped("3-D POLYLINE or mesh");
            return nullptr;
        }
        if (v.size() < 2) {
            skipped("POLYLINE with fewer than two vertices");
            return nullptr;
        }
        auto pl = std::make_unique<Polyline>(std::move(v), false);
        pl->closed = flags & 1;
        pl->constant_width = val(r, 40, 0);
        if (std::any_of(bulges.begin(), bulges.end(), [](double b) { return b != 0; }))
            pl->bulges = bulges;
        return pl;
    }

    std::unique_ptr<Entity> dimension(const Record &r)
    {
        const int type = ival(r, 70, 0) & 7;
        if (type != 0 && type != 1) {
            skipped("DIMENSION of a kind other than linear or aligned");
            return nullptr;
        }
        const Point def = pt(r, 10, *this), mid = pt(r, 11, *this);
        const Point p1 = pt(r, 13, *this), p2 = pt(r, 14, *this);
        const QString style_name = text_of(r, 3);
        DimStyle *st = m_doc.DimStyles().table.find(style_name);
        if (!st)
            st = &m_doc.DimStyles().table.at(0);
        std::unique_ptr<Dimension> d;
        Point u;
        if (type == 1) {
            u = dxfdim::aligned_direction(p1, p2);
        } else {
            const double a = rad(val(r, 50, 0));
            u = Point(std::cos(a), std::sin(a));
        }
        // The text position defines where along the dimension line the text stands.
        const Point line_point = has(r, 11) ? dxfdim::line_point(def, mid, u) : def;
        if (type == 1)
            d = std::make_unique<DimAligned>(p1, p2, line_point, st);
        else
            d = std::make_unique<DimRotated>(p1, p2, line_point, rad(val(r, 50, 0)), st);
        // Our own files write the shown value (see the writer); a text equal to what the
        // dimension measures keeps it measuring.
        const QString ov = text_of(r, 1);
        d->text_override = ov == QLatin1String("<>") || ov == d->DimensionText() ? QString() : ov;
        // Style overrides in the ACAD extended data, the place of the text in our own.
        bool acad = false, own = false, moved = false;
        int pending = -1;
        OwnPlace rec;
        for (const Tok &t : r.groups) {
            if (t.code == 1001) {
                acad = t.trimmed() == "ACAD";
                own = t.trimmed() == "VELMORA";
            } else if (own)
                rec.take(t, *this);
            else if (acad && t.code == 1070 && pending == 279) {  // DIMTMOVE's value
                moved = integer(t) == 2;
                pending = -1;
            } else if (acad && t.code == 1070)
                pending = integer(t);
            else if (acad && t.code == 1040) {
                const double v = num(t);
                if ((pending == 140 || pending == 41 || pending == 147 || pending == 44) &&
                    !(std::fabs(v) <= kLargestDimensionSize))
                    m_lx.fail(t.line,
                              QStringLiteral("a DIMENSION has a%1 of %2, larger than a "
                                             "dimension can be drawn (at most %3)")
                                  .arg(pending == 140  ? QStringLiteral(" text height")
                                       : pending == 41 ? QStringLiteral("n arrow size")
                                       : pending == 44 ? QStringLiteral("n extension")
                                                       : QStringLiteral(" text gap"),
                                       vm::float_text(v), vm::float_text(kLargestDimensionSize)));
                if (pending == 140)
                    d->text_height_override = v;
                if (pending == 41)
                    d->arrow_size_override = v;
                // DIMGAP: negative asks for a box round the text, which these sheets never
                // draw; taken as its size.
                if (pending == 147)
                    d->gap_override = std::fabs(v);
                // DIMEXE: how far the extension lines run past the dimension line.
                if (pending == 44)
                    d->ext_override = std::fabs(v);
                pending = -1;
            }
        }
        // A text moved off its line (without the application's leader) stands at the text
        // position itself.
        if (moved && has(r, 11))
            d->text_moved_to = mid;
        // A text at a place of its own stays where it stands: our own record of its place
        // gives the given text position and its lines as saved, when it puts the text there.
        if ((ival(r, 70, 0) & 128) && has(r, 11) && mid.finite())
            hold_text(*d, def, mid, rec, val(r, 50, 0));
        return d;
    }

    // The place of a dimension's text as our writer records it (VELMORA "DIMTEXT").
    struct OwnPlace {
        bool seen = false;
        Point line_point;
        int ints = 0, flags = 0, row = 0;
        std::vector<double> nums;
        void take(const Tok &t, const Reader &rd)
        {
            if (t.code == 1000) {
                seen = t.trimmed() == "DIMTEXT";
                return;
            }
            if (!seen)
                return;
            if (t.code == 1010)
                line_point.x = rd.num(t);
            else if (t.code == 1020)
                line_point.y = rd.num(t);
            else if (t.code == 1030)
                line_point.z = rd.num(t);
            else if (t.code == 1070)
                (ints++ == 0 ? flags : row) = rd.integer(t);
            else if (t.code == 1040)
                nums.push_back(rd.num(t));
        }
    };

    void hold_text(Dimension &d, const Point &def, const Point &mid, const OwnPlace &rec,
                   double degrees)
    {
        using namespace dxfdim;
        const bool rotated = d.kind() == Kind::DimRotated;
        const size_t need = ((rec.flags & kLeader) ? 2 : 0) + ((rec.flags & kRotation) ? 1 : 0);
        const bool sound = std::all_of(rec.nums.begin(), rec.nums.end(),
                                       [](double v) { return std::isfinite(v); });
        if (rec.seen && sound && rec.ints == 2 && rec.nums.size() == need &&
            rec.line_point.finite() && rec.row >= 0 && rec.row < 64 &&
            bool(rec.flags & kRotation) == rotated) {
            TextPlace p{bool(rec.flags & kFarSide), bool(rec.flags & kOtherEnd),
                        bool(rec.flags & kInSpan), rec.row};
            p.clash = rec.flags & kClash;
            p.lifted = rec.flags & kLifted;
            p.leader = rec.flags & kLeader;
            if (p.leader) {
                p.leader_from = rec.nums[0];
                p.leader_to = rec.nums[1];
            }
            const Point kept = d.line_point;
            const double kept_rotation = rotated ? static_cast<DimRotated &>(d).rotation : 0.0;
            d.line_point = rec.line_point;
            if (rotated && deg(rec.nums.back()) == degrees)  // the exact angle group 50 names
                static_cast<DimRotated &>(d).rotation = rec.nums.back();
            // Only a record of this dimension line: where the line was moved since (by
            // another program), the record is old.
            const Point n = perp(d.direction());
            if (d.ext2 + n * dot(d.line_point - d.ext2, n) == def) {
                if (!d.text_moved_to)
                    d.text_held = HeldText{mid, p};
                return;
            }
            d.line_point = kept;
            if (rotated)
                static_cast<DimRotated &>(d).rotation = kept_rotation;
        }
        if (!d.text_moved_to)
            d.text_held = HeldText{mid, TextPlace{}};
    }

    Document &m_doc;
    Lexer &m_lx;
    Record m_rec, m_vertex;
    Vertices m_vertices;
    bool m_utf8 = m_lx.bom();        // a byte-order mark says UTF-8 whatever the version
    const View *m_entity = nullptr;  // type of the entity being converted, for messages
    QByteArray m_codepage;
    bool m_unknown_page = false;  // named, not decoded: its texts are read as Latin-1
    mutable std::optional<QStringDecoder> m_decoder;
    mutable std::optional<QStringDecoder> m_nulls;  // the same page, invalid input as U+0000
    QHash<char16_t, char16_t> m_controls;           // what the page gives → the control byte
    // The decoders of the pages "\M+n" escapes name, as made.
    mutable std::pair<std::optional<QStringDecoder>, std::optional<QStringDecoder>>
        m_escape_pages[6];
    View m_clayer, m_dimstyle;
    QHash<QByteArray, QString> m_style_by_handle;
    QHash<DimStyle *, QByteArray> m_dimstyle_text;
    std::unordered_map<View, int> m_layer_of, m_linetype_of;
    std::pair<View, int> m_last_layer{View(), -1};
    QMap<QString, int> m_skipped;
    QHash<const Block *, qint64>
        m_undefined;           // inserted before any definition → line of the INSERT
    QSet<QString> m_not_kept;  // name keys of blocks defined but not kept (layouts, *D…)
};

}  // namespace

void read_dxf(Document &doc, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw CadError(
            QStringLiteral("cannot open the drawing \"%1\": %2").arg(path, f.errorString()));
    read_dxf_data(doc, f.readAll(), path);
}

void read_dxf_data(Document &doc, const QByteArray &data, const QString &path)
{
    if (data.startsWith("AutoCAD Binary DXF"))
        throw CadError(
            QStringLiteral("the drawing \"%1\" is a binary DXF, which is not supported").arg(path));
    if (data.isEmpty())
        throw CadError(QStringLiteral("the drawing \"%1\" is empty").arg(path));
    Lexer lx(data, path);
    Reader(doc, lx).run();
}

}  // namespace vm::cad
