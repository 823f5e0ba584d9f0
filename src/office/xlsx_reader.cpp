#include "office/xlsx_reader.h"

#include "core/textnum.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace vm::office {

XlsxError::XlsxError(const QString &reason) : std::runtime_error(reason.toStdString()) {}

QString XlsxError::reason() const { return QString::fromUtf8(what()); }

const XlsxValue *XlsxRow::at(int column) const
{
    auto it = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const XlsxCell &c, int col) { return c.column < col; });
    return it != cells.end() && it->column == column ? &it->value : nullptr;
}

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr qsizetype kMaxValueChars = 1 << 20;  // far above Excel's 32767 per cell
// A shared string this long becomes a string of its own when a cell first refers to it,
// and is handed out shared from then on; a shorter one is copied into each cell, which
// costs about what the cell itself does.
constexpr qsizetype kOwnStringFrom = 64;

[[noreturn]] void fail(const QString &reason) { throw XlsxError(reason); }

QString size_text(qint64 bytes)
{
    if (bytes % (1 << 20) == 0)
        return vm::int_text(bytes >> 20) + QStringLiteral(" MiB");
    if (bytes % 1024 == 0)
        return vm::int_text(bytes >> 10) + QStringLiteral(" KiB");
    return vm::int_text(bytes) + QStringLiteral(" 字节");
}

// The type attribute of a cell, kept past its element; the known types without a copy each.
QString cell_type(QStringView t)
{
    static const QString known[] = {QStringLiteral("n"),   QStringLiteral("s"),
                                    QStringLiteral("str"), QStringLiteral("inlineStr"),
                                    QStringLiteral("b"),   QStringLiteral("e"),
                                    QStringLiteral("d")};
    for (const QString &k : known)
        if (t == k)
            return k;
    return t.toString();
}

// Part names are equal when they are equal with ASCII letters compared case-blind.
QString folded(const QString &name)
{
    QString key = name;
    for (QChar &c : key)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return key;
}

QString cell_name(int column, int row)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + vm::int_text(row + 1);
}

// What is left to one read of its parse limits (read_bytes, read_marks), all parts together.
struct Budget {
    qint64 bytes = 0;
    qint64 marks = 0;
};

// How a part is charged to the read's bytes: whole when it is opened (the parts read through),
// or as the XML reader takes it (the worksheet, of which a caller may read only the start).
enum class Charge { Whole, AsRead };

// How a part's bytes are written. The XML reader is given UTF-8 only, so that the scanner in
// front of it sees the markup as the reader will, and counts UTF-16 text as the same text
// written in UTF-8.
enum class Encoding : quint8 { Utf8, Utf16LE, Utf16BE };

// What the start of a part says of its encoding. A UTF-16 part is given to the XML reader in
// UTF-8: its byte order mark and declaration (`skip` characters) make way for `declaration`,
// which names UTF-8.
struct PartHead {
    Encoding encoding = Encoding::Utf8;
    qsizetype skip = 0;
    QByteArray declaration;
};

// A message as it can be read: characters that show nothing of themselves as "U+XXXX".
QString visible(const QString &s) { return vm::visible_text(s, u"U+"); }

bool xml_space(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

bool names_utf8(const QString &e)
{
    return e.compare(u"UTF-8", Qt::CaseInsensitive) == 0 ||
           e.compare(u"UTF8", Qt::CaseInsensitive) == 0;
}

bool names_utf16(const QString &e)
{
    for (const char16_t *n : {u"UTF-16", u"UTF16", u"UTF-16LE", u"UTF-16BE"})
        if (e.compare(QStringView(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The encoding of a part from its first bytes and its XML declaration, before any of it is
// parsed: UTF-8 or UTF-16 (either order, with a byte order mark or without), the declaration
// naming that or nothing. Anything else is refused, for the XML reader would decode it
// (UTF-7, a code page, UTF-32) behind the scanner's back. None while the declaration may
// still go on past `head`; `complete` when the part ends there. The declaration is as long as
// any markup may be (text_run).
std::optional<PartHead> examine_head(const QByteArray &head, bool complete, const QString &part,
                                     const XlsxLimits &limits)
{
    if (head.size() < 4 && !complete)
        return std::nullopt;
    const auto b = [&](qsizetype i) { return i < head.size() ? int(quint8(head[i])) : -1; };
    const auto refuse = [&](const QString &encoding) {
        fail(QStringLiteral("部件 %1 的编码 %2 不受支持（只读取UTF-8和UTF-16），拒绝读取")
                 .arg(part, encoding));
    };
    if ((b(0) == 0 && b(1) == 0 && (b(2) == 0xFE || b(2) == 0) && (b(3) == 0xFF || b(3) == 0x3C)) ||
        (b(2) == 0 && b(3) == 0 && (b(0) == 0xFF || b(0) == 0x3C) && (b(1) == 0xFE || b(1) == 0)))
        refuse(QStringLiteral("UTF-32"));

    PartHead found;
    qsizetype bom = 0;  // bytes
    if (b(0) == 0xFE && b(1) == 0xFF)
        found.encoding = Encoding::Utf16BE, bom = 2;
    else if (b(0) == 0xFF && b(1) == 0xFE)
        found.encoding = Encoding::Utf16LE, bom = 2;
    else if (b(0) == 0 && b(1) > 0)
        found.encoding = Encoding::Utf16BE;
    else if (b(0) > 0 && b(1) == 0)
        found.encoding = Encoding::Utf16LE;
    else if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF)
        bom = 3;
    const bool utf16 = found.encoding != Encoding::Utf8;
    QString text;
    if (utf16) {
        const QByteArrayView units(head.constData() + bom, (head.size() - bom) & ~qsizetype(1));
        text = QStringDecoder(found.encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE
                                                                  : QStringConverter::Utf16BE,
                              QStringConverter::Flag::ConvertInitialBom)
                   .decode(units);
        // Further marks never reach the XML reader: in UTF-8 the first would pass for a
        // byte order mark of its own, and a declaration after it would count.
        qsizetype marks = 0;
        while (marks < text.size() && text[marks] == QChar(0xFEFF))
            ++marks;
        text.remove(0, marks);
        found.skip = marks;
        // However many there are, what follows them says whether a declaration does; they
        // are text outside markup, of three bytes each in UTF-8.
        if (3 * marks > limits.text_run)
            fail(QStringLiteral("部件 %1 含有超过 %2 的无标记文本，拒绝读取")
                     .arg(part, size_text(limits.text_run)));
        if (!complete && text.size() < 6 &&
            QStringView(u"<?xml").startsWith(QStringView(text).left(5)))
            return std::nullopt;
    } else {
        text = QString::fromLatin1(head.constData() + bom, head.size() - bom);
    }
    found.skip += bom ? 1 : 0;

    if (!text.startsWith(u"<?xml") || text.size() < 6 || !xml_space(text[5]))
        return found;  // no declaration: what the first bytes say
    const qsizetype end = text.indexOf(u"?>", 5);
    if (end < 0) {
        if (text.size() > limits.text_run + 5)
            fail(QStringLiteral("部件 %1 含有超过 %2 的无标记文本，拒绝读取")
                     .arg(part, size_text(limits.text_run)));
        if (!complete)
            return std::nullopt;
        return found;  // never closed: the XML reader says so
    }
    // The pseudo-attributes, each encoding named checked; for UTF-16 the declaration is
    // written again naming UTF-8.
    const auto invalid = [&] { fail(QStringLiteral("部件 %1 的XML声明无效，拒绝读取").arg(part)); };
    QString again = QStringLiteral("<?xml");
    qsizetype i = 5;
    for (;;) {
        const qsizetype space_from = i;
        while (i < end && xml_space(text[i]))
            ++i;
        if (i == end)
            break;
        if (i == space_from)
            invalid();
        const qsizetype name_from = i;
        while (i < end && !xml_space(text[i]) && text[i] != u'=')
            ++i;
        const QString name = text.mid(name_from, i - name_from);
        while (i < end && xml_space(text[i]))
            ++i;
        if (i == end || text[i] != u'=')
            invalid();
        ++i;
        while (i < end && xml_space(text[i]))
            ++i;
        if (i == end || (text[i] != u'"' && text[i] != u'\''))
            invalid();
        const QChar quote = text[i];
        const qsizetype close = text.indexOf(quote, i + 1);
        if (close < 0 || close > end)
            invalid();
        QString value = text.mid(i + 1, close - i - 1);
        i = close + 1;
        if (name == u"encoding") {
            static const QRegularExpression enc_name(
                QStringLiteral("^[A-Za-z][A-Za-z0-9._-]{0,39}$"));
            if (!enc_name.match(value).hasMatch())
                invalid();
            if (names_utf8(value) ? utf16 : names_utf16(value) ? !utf16 : false)
                fail(QStringLiteral("部件 %1 声明的编码 %2 与其内容不符，工作簿已损坏")
                         .arg(part, value));
            if (!names_utf8(value) && !names_utf16(value))
                refuse(value);
            value = QStringLiteral("UTF-8");
        }
        again += u' ' + name + u'=' + quote + value + quote;
    }
    if (utf16) {
        found.skip += end + 2;
        found.declaration = (again + QStringLiteral("?>")).toUtf8();
    }
    return found;
}

// UTF-16 bytes in one order as UTF-8, piece by piece: a code unit or a surrogate pair cut
// between two pieces is put together; the head's characters make way for its declaration.
// A surrogate without its other half, or a byte left over at the end, is damage: the text
// cannot be read as written (the decoder would let the one through and drop the other).
class Utf16Text {
public:
    explicit Utf16Text(const PartHead &head)
        : m_decoder(head.encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE
                                                       : QStringConverter::Utf16BE,
                    QStringConverter::Flag::ConvertInitialBom),
          m_skip(head.skip), m_first(head.declaration)
    {}
    // `last`: the bytes end here. Nothing once damage was met.
    QByteArray next(QByteArrayView bytes, bool last)
    {
        if (!m_damage.isEmpty())
            return {};
        m_bytes += bytes.size();
        if (last && m_bytes % 2 != 0) {
            m_damage = stray_byte();
            return {};
        }
        QString text = m_held + m_decoder(bytes);
        m_held.clear();
        if (!last && !text.isEmpty() && text.back().isHighSurrogate()) {
            m_held = text.back();
            text.chop(1);
        }
        const qint64 base = m_units;
        m_units += text.size();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            // The unit's byte offset in the part (the decoder keeps the byte order mark).
            const qint64 at = 2 * (base + i);
            switch (u) {
            case u'\n':
                ++m_line;
                continue;
            case u'<':
            case u'>':
                m_in_step = {at + 2, m_line};
                m_out_of_step = -1;
                continue;
            case 0x3C00:  // '<' and '>' a byte out of step
            case 0x3E00:
                if (m_out_of_step < 0)
                    m_out_of_step = at;
                continue;
            case 0xFFFE:
            case 0xFFFF:
                m_damage =
                    QStringLiteral("在第 %1 字节（第%2行）含有非字符 U+%3%4")
                        .arg(vm::int_text(at), vm::int_text(m_line),
                             QStringLiteral("%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper(),
                             u == 0xFFFE ? QStringLiteral("（字节顺序相反的字节顺序标记）")
                                         : QString());
                return {};
            default:
                break;
            }
            if (!text[i].isSurrogate())
                continue;
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            m_damage = QStringLiteral("含有不成对的代理项 U+%1")
                           .arg(uint(text[i].unicode()), 4, 16, QLatin1Char('0'))
                           .toUpper() +
                       QStringLiteral("（第 %1 字节，第%2行）")
                           .arg(vm::int_text(at), vm::int_text(m_line));
            return {};
        }
        const qsizetype dropped = std::min(m_skip, text.size());
        m_skip -= dropped;
        QByteArray out = std::exchange(m_first, QByteArray());
        out += QStringView(text).sliced(dropped).toUtf8();
        return out;
    }
    // Why the text cannot be read, or empty.
    QString damage(const QString &part) const
    {
        return m_damage.isEmpty()
                   ? QString()
                   : QStringLiteral("部件 %1 的UTF-16文本%2，工作簿已损坏").arg(part, m_damage);
    }

private:
    // An odd number of bytes. Markup read a byte out of step after some point ('<' as
    // U+3C00) tells where a byte came in (or went missing) in the middle; else the byte is
    // the last one.
    QString stray_byte() const
    {
        if (m_out_of_step < 0)
            return QStringLiteral("以半个字符结尾（多出一个字节）");
        return QStringLiteral(
                   "在第 %1 至 %2 字节之间（第%3行）多出或缺少一个字节，其后的文本都错位一个字节")
            .arg(vm::int_text(m_in_step.first), vm::int_text(m_out_of_step + 1),
                 vm::int_text(m_in_step.second));
    }

    QStringDecoder m_decoder;
    qsizetype m_skip;
    QByteArray m_first;
    QString m_held;
    qint64 m_bytes = 0;
    qint64 m_units = 0;  // code units decoded before this piece's
    qint64 m_line = 1;
    std::pair<qint64, qint64> m_in_step{0, 1};  // the end of the last '<' or '>', its line
    qint64 m_out_of_step = -1;                  // the first markup out of step after it
    QString m_damage;
};

// Hands on the inflated bytes of one zip entry, counting them as they come, and stops
// the reading at the first limit crossed; the XML reader then sees a premature end. It
// also follows the markup, ahead of the XML reader, so that markup that would cost the
// reader far more than its bytes (the read's whole budget, an element of too many
// attributes, too many namespace declarations in scope, a DTD) is refused before the
// reader sees it.
class PartDevice : public QIODevice {
public:
    enum class Fault {
        None,
        TooBig,
        TextRun,
        Inflate,
        ReadBytes,
        ReadMarks,
        Attributes,
        Namespaces,
        Depth,
        Dtd,
        Utf16,
        NonCharacter
    };

    PartDevice(QuaZipFile &source, const XlsxLimits &limits, Budget &budget, Charge charge,
               const PartHead &head)
        : m_source(source), m_limits(limits), m_budget(budget), m_charge(charge)
    {
        if (head.encoding != Encoding::Utf8) {
            m_utf16.emplace(head);
            m_raw.resize(1 << 16);
        }
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    Fault fault() const { return m_fault; }
    // The byte offset and the character of a noncharacter met in a UTF-8 part.
    std::pair<qint64, uint> non_character() const { return m_non_character; }
    QString utf16_damage(const QString &part) const
    {
        return m_utf16 ? m_utf16->damage(part) : QString();
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        if (m_fault != Fault::None)
            return -1;
        if (m_utf16)
            return read_utf16(data, max);
        const qint64 n = m_source.read(data, max);
        if (n < 0)
            return refuse(Fault::Inflate);
        if (non_character_in(data, n))
            return refuse(Fault::NonCharacter);
        m_total += n;
        if (m_total > m_limits.part_bytes)
            return refuse(Fault::TooBig);
        if (m_charge == Charge::AsRead && (m_budget.bytes -= n) < 0)
            return refuse(Fault::ReadBytes);
        return scan(data, data + n) ? n : -1;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    enum class Lex : quint8 { Text, Open, Tag, Quote, EndTag, Bang, Comment, CData, Pi, Other };

    qint64 refuse(Fault f)
    {
        m_fault = f;
        return -1;
    }

    // U+FFFE or U+FFFF (EF BF BE, EF BF BF), which XML does not allow and its reader names
    // as nothing ("Unexpected ''"): where it stands is kept. The last two bytes of the read
    // before are kept to find one cut between two reads.
    bool non_character_in(const char *data, qint64 n)
    {
        const auto hit = [&](quint8 a, quint8 b, quint8 c) {
            return a == 0xEF && b == 0xBF && (c == 0xBE || c == 0xBF);
        };
        const auto byte = [&](qint64 i) {  // i from -2: the kept bytes
            return i < 0 ? m_last_two[size_t(i + 2)] : quint8(data[i]);
        };
        for (qint64 i = -2; i < std::min<qint64>(n - 2, 0); ++i)
            if (m_total + i >= 0 && hit(byte(i), byte(i + 1), byte(i + 2))) {
                m_non_character = {m_total + i, byte(i + 2) == 0xBE ? 0xFFFEu : 0xFFFFu};
                return true;
            }
        for (const char *p = data, *end = data + n;
             (p = static_cast<const char *>(std::memchr(p, 0xEF, size_t(end - p)))) && p + 2 < end;
             ++p)
            if (hit(quint8(p[0]), quint8(p[1]), quint8(p[2]))) {
                m_non_character = {m_total + (p - data), quint8(p[2]) == 0xBE ? 0xFFFEu : 0xFFFFu};
                return true;
            }
        for (qint64 i = std::max<qint64>(n - 2, 0); i < n; ++i) {
            m_last_two[0] = m_last_two[1];
            m_last_two[1] = quint8(data[i]);
        }
        return false;
    }

    // A UTF-16 part, handed on and scanned in UTF-8.
    qint64 read_utf16(char *data, qint64 max)
    {
        while (m_out_at >= m_out.size()) {
            if (m_source_done)
                return 0;
            const qint64 n = m_source.read(m_raw.data(), m_raw.size());
            if (n < 0)
                return refuse(Fault::Inflate);
            m_source_done = n == 0;
            m_out = m_utf16->next(QByteArrayView(m_raw.constData(), n), m_source_done);
            m_out_at = 0;
            if (!m_utf16->damage(QString()).isEmpty())
                return refuse(Fault::Utf16);
            m_total += m_out.size();
            if (m_total > m_limits.part_bytes)
                return refuse(Fault::TooBig);
            if (m_charge == Charge::AsRead && (m_budget.bytes -= m_out.size()) < 0)
                return refuse(Fault::ReadBytes);
            if (!scan(m_out.constData(), m_out.constData() + m_out.size()))
                return -1;
        }
        const qint64 n = std::min<qint64>(max, m_out.size() - m_out_at);
        std::memcpy(data, m_out.constData() + m_out_at, size_t(n));
        m_out_at += n;
        return n;
    }
    bool mark()
    {
        if (--m_budget.marks >= 0)
            return true;
        m_fault = Fault::ReadMarks;
        return false;
    }
    static bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // The bytes read, false when they cross a limit. Text between markup is passed over
    // at memchr's pace: it is most of what a part holds.
    bool scan(const char *p, const char *end)
    {
        while (p < end) {
            if (m_lex == Lex::Text) {
                const char *lt = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
                const char *stop = lt ? lt : end;
                for (const char *a = p;
                     (a = static_cast<const char *>(std::memchr(a, '&', size_t(stop - a)))); ++a)
                    if (!mark())
                        return false;
                m_run += stop - p;
                if (m_run > m_limits.text_run) {
                    m_fault = Fault::TextRun;
                    return false;
                }
                if (!lt)
                    return true;
                p = lt;
            }
            if (!follow(*p++))
                return false;
        }
        return true;
    }

    // One byte of the markup; false when it crosses a limit.
    bool follow(char c)
    {
        // A long stretch without markup would make the XML reader hold it whole.
        if (c == '<') {
            m_run = 0;
        } else if (++m_run > m_limits.text_run) {
            m_fault = Fault::TextRun;
            return false;
        }
        switch (m_lex) {
        case Lex::Text:
            if (c == '<') {
                m_lex = Lex::Open;
                return mark();
            }
            return c != '&' || mark();
        case Lex::Open:
            if (c == '/') {
                m_lex = Lex::EndTag;
            } else if (c == '!') {
                m_lex = Lex::Bang;
            } else if (c == '?') {
                m_lex = Lex::Pi;
                m_seen = 0;
            } else {
                m_lex = Lex::Tag;
                m_attributes = 0;
                m_declared = 0;
                m_after_space = false;
                m_last = c;
                m_token_length = 1;  // the element's name
            }
            return true;
        case Lex::Tag:
            if (c == '"' || c == '\'') {
                m_quote = c;
                m_lex = Lex::Quote;
            } else if (c == '=') {
                return attribute();
            } else if (c == '>') {
                m_lex = Lex::Text;
                if (m_last != '/')
                    return open_element();
            } else if (c == '<') {
                m_lex = Lex::Open;  // not well-formed: the XML reader says so
                return mark();
            } else if (space(c)) {
                m_after_space = true;
            } else {
                if (m_after_space || m_last == '"' || m_last == '\'') {
                    m_token_length = 0;  // an attribute's name begins
                    m_after_space = false;
                }
                if (m_token_length < qsizetype(sizeof m_token))
                    m_token[m_token_length] = c;
                ++m_token_length;
            }
            if (!space(c))
                m_last = c;
            return true;
        case Lex::Quote:
            if (c == m_quote) {
                m_lex = Lex::Tag;
                m_last = c;
            } else if (c == '&' || c == '<') {
                return mark();
            }
            return true;
        case Lex::EndTag:
            if (c == '>') {
                m_lex = Lex::Text;
                if (!m_scopes.empty()) {
                    m_in_scope -= m_scopes.back();
                    m_scopes.pop_back();
                }
            }
            return true;
        case Lex::Bang:
            m_seen = 0;
            if (c == '-') {
                m_lex = Lex::Comment;
            } else if (c == '[') {
                m_lex = Lex::CData;
            } else if (c == 'D') {
                m_fault = Fault::Dtd;
                return false;
            } else {
                m_lex = Lex::Other;
            }
            return true;
        case Lex::Comment:  // up to "-->"
        case Lex::CData:    // up to "]]>"
            if (c == (m_lex == Lex::Comment ? '-' : ']'))
                ++m_seen;
            else if (c == '>' && m_seen >= 2)
                m_lex = Lex::Text;
            else
                m_seen = 0;
            return true;
        case Lex::Pi:  // up to "?>"
            if (c == '>' && m_seen)
                m_lex = Lex::Text;
            m_seen = c == '?';
            return true;
        case Lex::Other:
            if (c == '>')
                m_lex = Lex::Text;
            return true;
        }
        return true;
    }

    // The '=' of an attribute in a start tag, the name before it held in m_token.
    bool attribute()
    {
        m_last = '=';
        if (++m_attributes > m_limits.attributes) {
            m_fault = Fault::Attributes;
            return false;
        }
        const bool declaration = (m_token_length == 5 && std::memcmp(m_token, "xmlns", 5) == 0) ||
                                 (m_token_length > 6 && std::memcmp(m_token, "xmlns:", 6) == 0);
        if (declaration && m_in_scope + ++m_declared > m_limits.namespaces) {
            m_fault = Fault::Namespaces;
            return false;
        }
        return mark();
    }

    // The end of a start tag that is not also the element's end.
    bool open_element()
    {
        if (int(m_scopes.size()) >= m_limits.depth) {
            m_fault = Fault::Depth;
            return false;
        }
        m_scopes.push_back(m_declared);
        m_in_scope += m_declared;
        return true;
    }

    QuaZipFile &m_source;
    const XlsxLimits &m_limits;
    Budget &m_budget;
    const Charge m_charge;
    qint64 m_total = 0;
    std::array<quint8, 2> m_last_two{};
    std::pair<qint64, uint> m_non_character{-1, 0};
    qint64 m_run = 0;
    Fault m_fault = Fault::None;
    std::optional<Utf16Text> m_utf16;
    QByteArray m_raw;
    QByteArray m_out;  // decoded, not yet handed on
    qsizetype m_out_at = 0;
    bool m_source_done = false;

    Lex m_lex = Lex::Text;
    char m_quote = 0;
    char m_last = 0;  // the last byte of the tag that is no blank
    bool m_after_space = false;
    int m_seen = 0;        // of the closing characters of a comment, CDATA section or PI
    char m_token[6] = {};  // the start of the name being read in a tag
    qsizetype m_token_length = 0;
    int m_attributes = 0;       // on the start tag being read
    int m_declared = 0;         // namespace declarations among them
    int m_in_scope = 0;         // declared on the elements open
    std::vector<int> m_scopes;  // the declarations of each element open
};

// One XML part of the package, read as a stream of checked tokens.
class Part {
public:
    Part(QuaZip &zip, const QString &name, const XlsxLimits &limits, Budget &budget, Charge charge)
        : m_name(name), m_limits(limits), m_file(&zip)
    {
        if (!zip.setCurrentFile(name, QuaZip::csSensitive))
            fail(QStringLiteral("缺少部件 %1").arg(name));
        QuaZipFileInfo64 info;
        if (zip.getCurrentFileInfo(&info) && info.isEncrypted())
            fail(QStringLiteral("文件已加密（压缩包内容受密码保护），无法读取"));
        // Inflating alone is fast: a part that inflates past the limit, or past what is left
        // of the read's bytes when it is read through, is refused before any of it is
        // parsed, whatever its header says. Its encoding is settled at its start, and one
        // not read is refused before the rest is inflated. What counts against the read's
        // bytes is what the XML reader is given: the text in UTF-8.
        open_entry();
        QByteArray chunk(1 << 16, Qt::Uninitialized);
        QByteArray head;
        std::optional<PartHead> found;
        std::optional<Utf16Text> utf8_of;
        qint64 total = 0;
        qint64 given = 0;
        for (bool last = false; !last;) {
            const qint64 n = m_file.read(chunk.data(), chunk.size());
            if (n < 0)
                fail(QStringLiteral("部件 %1 的压缩数据已损坏").arg(m_name));
            last = n == 0;
            total += n;
            if (!found && total > m_limits.part_bytes)
                fail(too_big());
            QByteArrayView piece(chunk.constData(), n);
            if (!found) {
                head += piece;
                if (!(found = examine_head(head, last, m_name, m_limits)))
                    continue;
                if (found->encoding != Encoding::Utf8)
                    utf8_of.emplace(*found);
                piece = head;
            }
            // A part is as large as its text in UTF-8, in whichever encoding it is written.
            given += utf8_of ? utf8_of->next(piece, last).size() : piece.size();
            head.clear();
            if (utf8_of && !utf8_of->damage(m_name).isEmpty())
                fail(utf8_of->damage(m_name));
            if (given > m_limits.part_bytes)
                fail(too_big());
            if (charge == Charge::Whole && given > budget.bytes)
                fail(past_read_bytes());
        }
        if (charge == Charge::Whole)
            budget.bytes -= given;
        check_crc();
        open_entry();
        m_device = std::make_unique<PartDevice>(m_file, m_limits, budget, charge, *found);
        m_xml.setDevice(m_device.get());
        m_xml.setNamespaceProcessing(true);
    }

    const QString &name() const { return m_name; }
    QXmlStreamReader &xml() { return m_xml; }
    int depth() const { return m_depth; }

    QXmlStreamReader::TokenType next()
    {
        const auto t = m_xml.readNext();
        if (m_xml.hasError())
            fail_xml();
        switch (t) {
        case QXmlStreamReader::DTD:
            fail(has_dtd());
        case QXmlStreamReader::EntityReference:
            fail(QStringLiteral("部件 %1 含有未声明的实体引用").arg(m_name));
        case QXmlStreamReader::StartElement:
            if (++m_depth > m_limits.depth)
                fail(too_deep());
            break;
        case QXmlStreamReader::EndElement:
            --m_depth;
            break;
        case QXmlStreamReader::EndDocument:
            check_crc();
            break;
        default:
            break;
        }
        return t;
    }

    // The rest of the element whose start was just read.
    void skip()
    {
        const int level = m_depth;
        while (!(next() == QXmlStreamReader::EndElement && m_depth < level)) {}
    }

    // The text of the element whose start was just read; it may hold no elements.
    QString text()
    {
        QString s;
        for (;;) {
            switch (next()) {
            case QXmlStreamReader::Characters:
                s += m_xml.text();
                if (s.size() > kMaxValueChars)
                    fail(QStringLiteral("部件 %1 中的文本过长").arg(m_name));
                break;
            case QXmlStreamReader::StartElement:
                fail(QStringLiteral("部件 %1 的文本元素 %2 中含有子元素")
                         .arg(m_name, m_xml.name().toString()));
            case QXmlStreamReader::EndElement:
                return s;
            default:
                break;
            }
        }
    }

    // The plain attribute of that name on the current start element. (The attribute list
    // is held const: walking a non-const copy would detach it, one allocation a call.)
    QStringView attribute(QStringView local) const
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        for (const auto &a : attributes)
            if (a.namespaceUri().isEmpty() && a.name() == local)
                return a.value();
        return {};
    }
    bool has_attribute(QStringView local) const
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        for (const auto &a : attributes)
            if (a.namespaceUri().isEmpty() && a.name() == local)
                return true;
        return false;
    }
    // The relationship id (r:id) on the current start element, in either OOXML flavour.
    QString relationship_id() const
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        for (const auto &a : attributes)
            if (a.name() == u"id" && a.namespaceUri().endsWith(u"relationships"))
                return a.value().toString();
        return {};
    }

    [[noreturn]] void fail_xml() const
    {
        switch (m_device->fault()) {
        case PartDevice::Fault::TooBig:
            fail(too_big());
        case PartDevice::Fault::TextRun:
            fail(QStringLiteral("部件 %1 含有超过 %2 的无标记文本，拒绝读取")
                     .arg(m_name, size_text(m_limits.text_run)));
        case PartDevice::Fault::Inflate:
            fail(QStringLiteral("部件 %1 的压缩数据已损坏").arg(m_name));
        case PartDevice::Fault::ReadBytes:
            fail(past_read_bytes());
        case PartDevice::Fault::ReadMarks:
            fail(QStringLiteral("工作簿各部件的XML标记合计超过 %1 个（读到部件 %2），拒绝读取")
                     .arg(vm::int_text(m_limits.read_marks), m_name));
        case PartDevice::Fault::Attributes:
            fail(QStringLiteral("部件 %1 中有元素的属性多于 %2 个，拒绝读取")
                     .arg(m_name, vm::int_text(m_limits.attributes)));
        case PartDevice::Fault::Namespaces:
            fail(QStringLiteral("部件 %1 中同时有效的命名空间声明多于 %2 个，拒绝读取")
                     .arg(m_name, vm::int_text(m_limits.namespaces)));
        case PartDevice::Fault::Depth:
            fail(too_deep());
        case PartDevice::Fault::Dtd:
            fail(has_dtd());
        case PartDevice::Fault::Utf16:
            fail(m_device->utf16_damage(m_name));
        case PartDevice::Fault::NonCharacter: {
            const auto [at, c] = m_device->non_character();
            fail(QStringLiteral("部件 %1 在第 %2 字节含有非字符 U+%3%4，工作簿已损坏")
                     .arg(m_name, vm::int_text(at),
                          QStringLiteral("%1").arg(c, 4, 16, QLatin1Char('0')).toUpper(),
                          c == 0xFFFE ? QStringLiteral("（字节顺序相反的字节顺序标记）")
                                      : QString()));
        }
        case PartDevice::Fault::None:
            break;
        }
        fail(QStringLiteral("部件 %1 不是格式正确的XML（第%2行第%3列：%4）")
                 .arg(m_name, vm::int_text(m_xml.lineNumber()), vm::int_text(m_xml.columnNumber()),
                      visible(m_xml.errorString())));
    }

private:
    QString too_big() const
    {
        return QStringLiteral("部件 %1 解压后超过 %2，拒绝读取")
            .arg(m_name, size_text(m_limits.part_bytes));
    }
    QString past_read_bytes() const
    {
        return QStringLiteral("工作簿各部件解压后合计超过 %1（读到部件 %2），拒绝读取")
            .arg(size_text(m_limits.read_bytes), m_name);
    }
    QString too_deep() const { return QStringLiteral("部件 %1 的元素嵌套过深").arg(m_name); }
    QString has_dtd() const { return QStringLiteral("部件 %1 含有DTD声明，拒绝读取").arg(m_name); }

    void open_entry()
    {
        if (!m_file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("部件 %1 无法解压（压缩方式不受支持或数据已损坏）").arg(m_name));
    }
    void check_crc()
    {
        m_file.close();
        if (m_file.getZipError() != UNZ_OK)
            fail(QStringLiteral("部件 %1 的压缩数据已损坏（校验失败）").arg(m_name));
    }

    QString m_name;
    const XlsxLimits &m_limits;
    QuaZipFile m_file;
    std::unique_ptr<PartDevice> m_device;
    QXmlStreamReader m_xml;
    int m_depth = 0;
};

// Runs to the next start element; false at the end of the element at `level` (or above).
bool next_child(Part &p, int level)
{
    for (;;) {
        const auto t = p.next();
        if (t == QXmlStreamReader::StartElement)
            return true;
        if ((t == QXmlStreamReader::EndElement && p.depth() < level) ||
            t == QXmlStreamReader::EndDocument)
            return false;
    }
}

// The content of a string item (<si> or <is>, just started): its own text and the text
// of its runs, without the phonetic guide runs.
QString rich_text(Part &p)
{
    QString s;
    const int level = p.depth();
    while (next_child(p, level)) {
        const auto name = p.xml().name();
        if (name == u"t") {
            s += p.text();
        } else if (name == u"r") {
            const int run = p.depth();
            while (next_child(p, run)) {
                if (p.xml().name() == u"t")
                    s += p.text();
                else
                    p.skip();
            }
        } else {
            p.skip();  // rPh, phoneticPr, extensions
        }
        if (s.size() > kMaxValueChars)
            fail(QStringLiteral("部件 %1 中的文本过长").arg(p.name()));
    }
    return s;
}

struct Relationship {
    QString type;
    QString target;  // package part name, resolved
    bool external = false;
};

QString folder_of(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target as a part name: relative to the source's folder unless it starts
// at the package root; "." and ".." resolved, percent escapes decoded.
QString resolve_target(const QString &folder, const QString &target)
{
    QString t = QUrl::fromPercentEncoding(target.toUtf8());
    const qsizetype hash = t.indexOf(u'#');
    if (hash >= 0)
        t.truncate(hash);
    const QString joined = t.startsWith(u'/') ? t.mid(1) : folder + t;
    QStringList out;
    for (const QString &seg : joined.split(u'/', Qt::SkipEmptyParts)) {
        if (seg == u"..") {
            if (!out.isEmpty())
                out.removeLast();
        } else if (seg != u".") {
            out << seg;
        }
    }
    return out.join(u'/');
}

QString rels_of(const QString &part)
{
    return folder_of(part) + QStringLiteral("_rels/") + part.mid(folder_of(part).size()) +
           QStringLiteral(".rels");
}

bool ends_type(const QString &type, QStringView last)
{
    return type.size() > last.size() && type.endsWith(last) &&
           type[type.size() - last.size() - 1] == u'/';
}

enum class NumberKind : quint8 { Plain, Date, Time };

NumberKind builtin_kind(long long id)
{
    if ((id >= 14 && id <= 17) || id == 22)
        return NumberKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return NumberKind::Time;
    return NumberKind::Plain;
}

// What the first section of a custom number format shows: a date (day, month or year
// codes), a time of day only (hour, minute or second codes), or neither. Quoted text,
// escaped characters, fill and padding characters and bracketed colours or locales are
// not codes; an elapsed-time bracket ([h], [mm], [ss]) is.
NumberKind custom_kind(const QString &code)
{
    bool date = false, time = false, month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? code.size() : close;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const QString inner = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            static const QRegularExpression elapsed(QStringLiteral("^(h+|m+|s+)$"));
            if (elapsed.match(inner).hasMatch())
                time = true;
            i = close < 0 ? code.size() : close;
            continue;
        }
        switch (c.toLower().unicode()) {
        case u'd':
        case u'y':
            date = true;
            break;
        case u'h':
        case u's':
            time = true;
            break;
        case u'm':
            month = true;
            break;
        default:
            break;
        }
    }
    if (date || (month && !time))
        return NumberKind::Date;
    return time ? NumberKind::Time : NumberKind::Plain;
}

QString two(int v) { return (v < 10 ? QStringLiteral("0") : QString()) + vm::int_text(v); }

QString clock_text(int h, int m, int s) { return two(h) + u':' + two(m) + u':' + two(s); }

QString date_time_text(const QDate &d, int h, int m, int s)
{
    QString year = vm::int_text(d.year());
    while (year.size() < 4)
        year.prepend(u'0');
    return year + u'-' + two(d.month()) + u'-' + two(d.day()) + u' ' + clock_text(h, m, s);
}

// A date serial as text, to the nearest second; none when no calendar day fits it.
std::optional<QString> serial_text(double serial, bool date1904, bool time_only)
{
    if (!(serial >= 0) || serial >= 2958466.0)
        return std::nullopt;
    const long long secs = std::llround(serial * 86400.0);
    long long day = secs / 86400;
    const int rem = int(secs % 86400);
    if (time_only || day == 0)  // no day to show: a time of day
        return clock_text(rem / 3600, rem / 60 % 60, rem % 60);
    // Day 60 of the 1900 system is the 29 February that never was; days before it are
    // one further from the epoch.
    if (!date1904 && serial < 60)
        day += 1;
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    return date_time_text(base.addDays(day), rem / 3600, rem / 60 % 60, rem % 60);
}

// An ISO 8601 date, date-time or time as stored in a "d" cell.
std::optional<QString> iso_text(const QString &v)
{
    static const QRegularExpression full(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?(?:Z|[+-]\d{2}:?\d{2})?)?$)"));
    static const QRegularExpression clock(
        QStringLiteral(R"(^(\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?$)"));
    const QString s = v.trimmed();
    auto num = [](const QRegularExpressionMatch &m, int i) { return m.captured(i).toInt(); };
    if (const auto m = full.match(s); m.hasMatch()) {
        const QDate d(num(m, 1), num(m, 2), num(m, 3));
        const QTime t(num(m, 4), num(m, 5), num(m, 6));
        if (!d.isValid() || !t.isValid())
            return std::nullopt;
        return date_time_text(d, t.hour(), t.minute(), t.second());
    }
    if (const auto m = clock.match(s); m.hasMatch()) {
        const QTime t(num(m, 1), num(m, 2), num(m, 3));
        if (!t.isValid())
            return std::nullopt;
        return clock_text(t.hour(), t.minute(), t.second());
    }
    return std::nullopt;
}

// str() of the integer an int()-grammar text holds, of any length.
QString integer_text(const QString &v)
{
    QString digits;
    bool negative = false;
    for (char32_t c : v.toUcs4()) {
        if (c == U'-')
            negative = true;
        const int dv = QChar::digitValue(c);
        if (dv >= 0 && !(digits.isEmpty() && dv == 0))
            digits += QChar(u'0' + dv);
    }
    if (digits.isEmpty())
        return QStringLiteral("0");
    return negative ? u'-' + digits : digits;
}

bool looks_float(const QString &v)
{
    return v.contains(u'.') || v.contains(u'e') || v.contains(u'E');
}

// A positive decimal integer attribute (row numbers, style and string indexes).
std::optional<long long> plain_index(QStringView s)
{
    if (s.isEmpty() || s.size() > 12)
        return std::nullopt;
    long long v = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// The 0-based column of a cell reference such as "B12".
std::optional<int> reference_column(QStringView r)
{
    int col = 0;
    qsizetype i = 0;
    for (; i < r.size() && i < 4; ++i) {
        const QChar c = r[i].toUpper();
        if (c < u'A' || c > u'Z')
            break;
        col = col * 26 + (c.unicode() - u'A' + 1);
    }
    if (i == 0 || i > 3 || !plain_index(r.mid(i)) || col > kMaxColumns)
        return std::nullopt;
    return col - 1;
}

// Names what a file that is no zip really is, from the compound file's directory.
QString compound_file_reason(QIODevice &dev)
{
    dev.seek(0);
    const QByteArray head = dev.read(512);
    const QString save_as = QStringLiteral("，请在Excel中另存为.xlsx后再导入");
    if (head.size() == 512) {
        const int shift = quint8(head[0x1E]) | quint8(head[0x1F]) << 8;
        const quint32 first_dir = quint32(quint8(head[0x30])) | quint32(quint8(head[0x31])) << 8 |
                                  quint32(quint8(head[0x32])) << 16 |
                                  quint32(quint8(head[0x33])) << 24;
        if ((shift == 9 || shift == 12) && first_dir < 0xFFFFFFFAu) {
            const qint64 size = qint64(1) << shift;
            const qint64 at = (qint64(first_dir) + 1) * size;
            if (at < dev.size() && dev.seek(at)) {
                const QByteArray dir = dev.read(size);
                auto has = [&](const char16_t *name) {
                    const QByteArray utf16(reinterpret_cast<const char *>(name),
                                           qsizetype(std::char_traits<char16_t>::length(name) * 2));
                    return dir.contains(utf16);
                };
                if (has(u"EncryptedPackage") || has(u"EncryptionInfo"))
                    return QStringLiteral(
                        "文件已加密（设置了打开密码），请先在Excel中取消密码后再导入");
                if (has(u"Workbook") || has(u"Book"))
                    return QStringLiteral("这是旧版.xls工作簿") + save_as;
            }
        }
    }
    return QStringLiteral("这是OLE复合文档，不是.xlsx工作簿") + save_as;
}

}  // namespace

struct XlsxReader::Impl {
    XlsxLimits limits;
    Budget budget;
    std::unique_ptr<QIODevice> source;
    QByteArray bytes;
    std::unique_ptr<QuaZip> zip;
    QHash<QString, QString> entries;  // folded name -> stored name

    bool date1904 = false;
    QString sheet_name;
    std::vector<NumberKind> xf_kinds;
    QString strings;                 // the shared strings, one after the other
    std::vector<quint32> string_at;  // start of each, and the end of the last (parts are < 4 GiB)
    QHash<qsizetype, QString> own_strings;  // the longer ones that cells referred to, by index

    std::unique_ptr<Part> sheet;
    bool in_sheet_data = false;
    bool finished = false;
    bool spent = false;
    bool have_pending = false;
    int last_row = -1;
    int next_index = 0;
    int kept_columns = kMaxColumns;
    qint64 handed_out = 0;  // text of the values handed out so far
    XlsxRow pending;

    void open();
    QString entry(const QString &name) const { return entries.value(folded(name)); }
    bool has(const QString &name) const { return entries.contains(folded(name)); }
    QString shared_string(qsizetype i);
    QHash<QString, Relationship> relationships(const QString &source_part);
    void read_styles(const QString &part);
    void read_shared_strings(const QString &part);
    bool read_row(XlsxRow &row);
    void read_cell(XlsxRow &row, int &column, bool &unsorted);
    XlsxValue value_of(QStringView t, long long style, bool has_v, const QString &v,
                       const QString &inline_text, int column);
};

QHash<QString, Relationship> XlsxReader::Impl::relationships(const QString &source_part)
{
    QHash<QString, Relationship> rels;
    const QString name = entry(rels_of(source_part));
    if (name.isEmpty())
        return rels;
    Part p(*zip, name, limits, budget, Charge::Whole);
    while (p.next() != QXmlStreamReader::EndDocument) {
        if (p.xml().tokenType() != QXmlStreamReader::StartElement ||
            p.xml().name() != u"Relationship")
            continue;
        Relationship r;
        r.type = p.attribute(u"Type").toString();
        r.external = p.attribute(u"TargetMode").compare(u"External", Qt::CaseInsensitive) == 0;
        r.target = r.external
                       ? p.attribute(u"Target").toString()
                       : resolve_target(folder_of(source_part), p.attribute(u"Target").toString());
        rels.insert(p.attribute(u"Id").toString(), r);
    }
    return rels;
}

void XlsxReader::Impl::read_styles(const QString &part)
{
    Part p(*zip, part, limits, budget, Charge::Whole);
    QHash<long long, NumberKind> custom;
    bool in_xfs = false;
    int xfs_level = 0;
    while (p.next() != QXmlStreamReader::EndDocument) {
        const auto t = p.xml().tokenType();
        if (t == QXmlStreamReader::EndElement && in_xfs && p.depth() < xfs_level) {
            break;  // the cell formats are all that is needed; the number formats come before them
        } else if (t == QXmlStreamReader::StartElement) {
            const auto name = p.xml().name();
            if (name == u"numFmt") {
                if (const auto id = plain_index(p.attribute(u"numFmtId")))
                    custom.insert(*id, custom_kind(p.attribute(u"formatCode").toString()));
            } else if (name == u"cellXfs") {
                in_xfs = true;
                xfs_level = p.depth();
            } else if (name == u"xf" && in_xfs && p.depth() == xfs_level + 1) {
                const auto id = plain_index(p.attribute(u"numFmtId")).value_or(0);
                xf_kinds.push_back(custom.contains(id) ? custom.value(id) : builtin_kind(id));
            }
        }
    }
}

void XlsxReader::Impl::read_shared_strings(const QString &part)
{
    Part p(*zip, part, limits, budget, Charge::Whole);
    string_at.push_back(0);
    while (p.next() != QXmlStreamReader::EndDocument) {
        if (p.xml().tokenType() == QXmlStreamReader::StartElement && p.xml().name() == u"si") {
            strings += rich_text(p);
            string_at.push_back(quint32(strings.size()));
        }
    }
}

void XlsxReader::Impl::open()
{
    if (source->size() == 0)
        fail(QStringLiteral("文件是空的"));
    const QByteArray magic = source->peek(8);
    if (magic == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        fail(compound_file_reason(*source));
    if (!magic.startsWith("PK\x03\x04") && !magic.startsWith("PK\x05\x06"))
        fail(QStringLiteral("不是.xlsx工作簿（文件内容不是zip压缩包）"));
    source->seek(0);

    zip = std::make_unique<QuaZip>(source.get());
    zip->setAutoClose(false);
    if (!zip->open(QuaZip::mdUnzip))
        fail(QStringLiteral("不是.xlsx工作簿（zip压缩包已损坏）"));
    int count = 0;
    for (bool more = zip->goToFirstFile(); more; more = zip->goToNextFile()) {
        if (++count > limits.zip_entries)
            fail(QStringLiteral("压缩包中的条目过多"));
        const QString name = zip->getCurrentFileName();
        if (name.endsWith(u'/'))
            continue;  // a folder entry, no part
        // Two parts of one name would leave it open which of them is meant.
        const QString key = folded(name);
        if (const auto it = entries.constFind(key); it != entries.constEnd()) {
            if (*it == name)
                fail(QStringLiteral("压缩包中有两个部件都名为 %1，工作簿已损坏").arg(name));
            fail(QStringLiteral("压缩包中的部件 %1 与 %2 同名（部件名不区分大小写），工作簿已损坏")
                     .arg(*it, name));
        }
        entries.insert(key, name);
    }
    if (zip->getZipError() != UNZ_OK)
        fail(QStringLiteral("不是.xlsx工作簿（zip压缩包目录已损坏）"));

    // The workbook part: where the package says, else where Excel puts it.
    QString workbook = QStringLiteral("xl/workbook.xml");
    for (const Relationship &r : relationships(QString())) {
        if (!r.external && ends_type(r.type, u"officeDocument") && has(r.target)) {
            workbook = r.target;
            break;
        }
    }
    if (!has(workbook)) {
        const QString save_as = QStringLiteral("，请在Excel中另存为.xlsx后再导入");
        if (has(QStringLiteral("xl/workbook.bin")))
            fail(QStringLiteral("这是二进制.xlsb工作簿") + save_as);
        if (has(QStringLiteral("content.xml")) && has(QStringLiteral("mimetype")))
            fail(QStringLiteral("这是OpenDocument表格，不是.xlsx工作簿") + save_as);
        fail(QStringLiteral("缺少部件 %1（不是Excel工作簿）").arg(workbook));
    }
    workbook = entry(workbook);

    struct Sheet {
        QString name, rid;
    };
    std::vector<Sheet> sheets;
    {
        Part p(*zip, workbook, limits, budget, Charge::Whole);
        int sheets_level = 0;
        while (p.next() != QXmlStreamReader::EndDocument) {
            if (p.xml().tokenType() == QXmlStreamReader::EndElement && p.depth() < sheets_level)
                break;  // the sheets are all that is needed; the workbook's settings come before them
            if (p.xml().tokenType() != QXmlStreamReader::StartElement)
                continue;
            const auto name = p.xml().name();
            if (name == u"sheets" && !sheets_level)
                sheets_level = p.depth();
            if (name == u"workbookPr") {
                const auto v = p.attribute(u"date1904");
                date1904 = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
            } else if (name == u"sheet") {
                sheets.push_back({p.attribute(u"name").toString(), p.relationship_id()});
            }
        }
    }
    const auto rels = relationships(workbook);
    QString sheet_part;
    for (const Sheet &s : sheets) {
        const auto it = rels.find(s.rid);
        if (it != rels.end() && !it->external && ends_type(it->type, u"worksheet")) {
            sheet_part = it->target;
            sheet_name = s.name;
            break;
        }
    }
    if (sheet_part.isEmpty())
        fail(QStringLiteral("工作簿中没有工作表"));
    if (!has(sheet_part))
        fail(QStringLiteral("缺少工作表部件 %1").arg(sheet_part));

    QString styles, shared;
    for (const Relationship &r : rels) {
        if (r.external)
            continue;
        if (ends_type(r.type, u"styles"))
            styles = r.target;
        else if (ends_type(r.type, u"sharedStrings"))
            shared = r.target;
    }
    if (styles.isEmpty() || !has(styles))
        styles = folder_of(workbook) + QStringLiteral("styles.xml");
    if (shared.isEmpty() || !has(shared))
        shared = folder_of(workbook) + QStringLiteral("sharedStrings.xml");
    if (has(styles))
        read_styles(entry(styles));
    if (has(shared))
        read_shared_strings(entry(shared));

    sheet = std::make_unique<Part>(*zip, entry(sheet_part), limits, budget, Charge::AsRead);
}

QString XlsxReader::Impl::shared_string(qsizetype i)
{
    const qsizetype from = string_at[size_t(i)];
    const qsizetype size = string_at[size_t(i) + 1] - from;
    if (size < kOwnStringFrom)
        return strings.mid(from, size);
    auto it = own_strings.find(i);
    if (it == own_strings.end())
        it = own_strings.insert(i, strings.mid(from, size));
    return *it;
}

XlsxValue XlsxReader::Impl::value_of(QStringView t, long long style, bool has_v, const QString &v,
                                     const QString &inline_text, int column)
{
    using Type = XlsxValue::Type;
    // Named only when it fails: most cells never need their name.
    const auto where = [&] { return cell_name(column, last_row); };
    auto make = [](Type type, const QString &text) {
        return text.isEmpty() ? XlsxValue{} : XlsxValue{type, text};
    };
    if (t == u"inlineStr")
        return make(Type::Text, inline_text);
    if (!has_v || v.isEmpty())
        return {};
    if (t == u"s") {
        const auto i = plain_index(QStringView(v).trimmed());
        if (!i || *i + 1 >= qsizetype(string_at.size()))
            fail(QStringLiteral("单元格 %1 引用了不存在的共享字符串 %2").arg(where(), v));
        return make(Type::Text, shared_string(qsizetype(*i)));
    }
    if (t == u"str")
        return make(Type::Text, v);
    if (t == u"e")
        return make(Type::Error, v);
    if (t == u"b") {
        if (!vm::is_int(v))
            fail(QStringLiteral("单元格 %1 的逻辑值无效: %2").arg(where(), v));
        return {Type::Boolean, integer_text(v) == QLatin1String("0") ? QStringLiteral("False")
                                                                     : QStringLiteral("True")};
    }
    if (t == u"d") {
        const auto text = iso_text(v);
        if (!text)
            fail(QStringLiteral("单元格 %1 的日期无效: %2").arg(where(), v));
        return {Type::DateTime, *text};
    }
    if (t != u"n")
        fail(QStringLiteral("单元格 %1 的类型未知: %2").arg(where(), t.toString()));

    const bool is_float = looks_float(v);
    if (is_float ? !vm::is_number(v) : !vm::is_int(v))
        fail(QStringLiteral("单元格 %1 的数值无效: %2").arg(where(), v));
    const NumberKind kind = style >= 0 && style < qsizetype(xf_kinds.size())
                                ? xf_kinds[size_t(style)]
                                : NumberKind::Plain;
    if (kind != NumberKind::Plain && vm::is_number(v)) {
        if (const auto text = serial_text(vm::to_float(v), date1904, kind == NumberKind::Time))
            return {Type::DateTime, *text};
    }
    if (is_float)
        return {Type::Number, vm::float_text(vm::to_float(v))};
    return {Type::Integer, integer_text(v)};
}

void XlsxReader::Impl::read_cell(XlsxRow &row, int &column, bool &unsorted)
{
    Part &p = *sheet;
    if (p.has_attribute(u"r")) {
        const auto c = reference_column(p.attribute(u"r"));
        if (!c)
            fail(QStringLiteral("工作表中的单元格引用无效: %1").arg(p.attribute(u"r").toString()));
        column = *c;
    } else {
        ++column;
    }
    if (column >= kMaxColumns)
        fail(QStringLiteral("工作表第%1行的单元格超出最后一列").arg(vm::int_text(last_row + 1)));
    if (column >= kept_columns) {
        p.skip();
        return;
    }
    const QString t = p.has_attribute(u"t") ? cell_type(p.attribute(u"t")) : cell_type(u"n");
    long long style = 0;
    if (p.has_attribute(u"s")) {
        const auto s = plain_index(p.attribute(u"s"));
        if (!s)
            fail(QStringLiteral("单元格 %1 的样式编号无效").arg(cell_name(column, last_row)));
        style = *s;
    }
    bool has_v = false;
    QString v, inline_text;
    const int level = p.depth();
    while (next_child(p, level)) {
        const auto name = p.xml().name();
        if (name == u"v") {
            v = p.text();
            has_v = true;
        } else if (name == u"is") {
            inline_text = rich_text(p);
        } else {
            p.skip();  // the formula and extensions
        }
    }
    XlsxValue value = value_of(t, style, has_v, v, inline_text, column);
    if (value.empty())
        return;
    handed_out += value.text.size();
    if (const qint64 most = std::min(limits.text_total, limits.part_bytes); handed_out > most)
        fail(QStringLiteral("工作表的单元格文本合计超过 %1 个字符（读到单元格 %2），拒绝读取")
                 .arg(vm::int_text(most), cell_name(column, last_row)));
    if (!row.cells.empty() && row.cells.back().column >= column)
        unsorted = true;
    row.cells.push_back({column, std::move(value)});
}

bool XlsxReader::Impl::read_row(XlsxRow &row)
{
    Part &p = *sheet;
    while (!in_sheet_data) {
        if (!next_child(p, 0))
            return false;
        if (p.depth() == 1) {
            if (p.xml().name() != u"worksheet")
                fail(QStringLiteral("部件 %1 不是工作表").arg(p.name()));
        } else if (p.depth() == 2 && p.xml().name() == u"sheetData") {
            in_sheet_data = true;
        } else {
            p.skip();
        }
    }
    for (;;) {
        if (!next_child(p, 2))
            return false;  // the end of the sheet's data; what follows is not needed
        if (p.xml().name() == u"row")
            break;
        p.skip();
    }
    int index = last_row + 1;
    if (p.has_attribute(u"r")) {
        const auto r = plain_index(p.attribute(u"r"));
        if (!r || *r < 1 || *r > kMaxRows)
            fail(QStringLiteral("工作表中的行号无效: %1").arg(p.attribute(u"r").toString()));
        index = int(*r - 1);
    }
    if (index <= last_row)
        fail(QStringLiteral("工作表的行顺序错乱（第%1行出现在第%2行之后）")
                 .arg(vm::int_text(index + 1), vm::int_text(last_row + 1)));
    if (index >= kMaxRows)
        fail(QStringLiteral("工作表的行数超出上限"));
    last_row = index;
    row.index = index;
    row.cells.clear();
    bool unsorted = false;
    int column = -1;
    int count = 0;
    const int level = p.depth();
    while (next_child(p, level)) {
        if (p.xml().name() != u"c") {
            p.skip();
            continue;
        }
        // More cells than columns: some column is named again and again.
        if (++count > kMaxColumns)
            fail(QStringLiteral("工作表第%1行的单元格多于 %2 个（单元格引用重复），工作簿已损坏")
                     .arg(vm::int_text(index + 1), vm::int_text(kMaxColumns)));
        read_cell(row, column, unsorted);
    }
    if (unsorted) {
        // A column written twice keeps its later value.
        std::stable_sort(row.cells.begin(), row.cells.end(),
                         [](const XlsxCell &a, const XlsxCell &b) { return a.column < b.column; });
        std::vector<XlsxCell> unique;
        for (auto &c : row.cells) {
            if (!unique.empty() && unique.back().column == c.column)
                unique.back() = std::move(c);
            else
                unique.push_back(std::move(c));
        }
        row.cells = std::move(unique);
    }
    return true;
}

XlsxReader::XlsxReader(const QString &path, const XlsxLimits &limits) : d(std::make_unique<Impl>())
{
    d->limits = limits;
    d->budget = {limits.read_bytes, limits.read_marks};
    auto file = std::make_unique<QFile>(path);
    if (!file->exists())
        fail(QStringLiteral("文件不存在: %1").arg(path));
    if (!file->open(QIODevice::ReadOnly))
        fail(QStringLiteral("无法打开文件: %1（%2）").arg(path, file->errorString()));
    d->source = std::move(file);
    d->open();
}

XlsxReader::XlsxReader(const QByteArray &data, const XlsxLimits &limits)
    : d(std::make_unique<Impl>())
{
    d->limits = limits;
    d->budget = {limits.read_bytes, limits.read_marks};
    d->bytes = data;
    auto buffer = std::make_unique<QBuffer>(&d->bytes);
    buffer->open(QIODevice::ReadOnly);
    d->source = std::move(buffer);
    d->open();
}

XlsxReader::~XlsxReader() = default;

bool XlsxReader::next_row(XlsxRow &row)
{
    if (d->spent)
        fail(QStringLiteral("工作表已损坏，读取已中止"));
    try {
        if (!d->have_pending && !d->finished) {
            d->have_pending = d->read_row(d->pending);
            d->finished = !d->have_pending;
        }
    } catch (...) {
        d->spent = true;
        throw;
    }
    if (!d->have_pending)
        return false;
    if (d->pending.index > d->next_index) {
        row.index = d->next_index++;
        row.cells.clear();
        return true;
    }
    row = std::move(d->pending);
    d->have_pending = false;
    d->next_index = row.index + 1;
    return true;
}

void XlsxReader::keep_columns(int count) { d->kept_columns = std::clamp(count, 0, kMaxColumns); }

QString XlsxReader::sheet_name() const { return d->sheet_name; }

}  // namespace vm::office
