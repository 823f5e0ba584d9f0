#include "cad/textcodes.h"

#include <algorithm>
#include <cmath>

namespace vm::cad {

namespace {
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
    if (!content.contains(QLatin1Char('%')))
        return content;
    QString s = content;
    s.replace(QStringLiteral("%%c"), QStringLiteral("\u2205"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("%%d"), QStringLiteral("\u00B0"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("%%p"), QStringLiteral("\u00B1"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("%%%"), QStringLiteral("%"));
    return s;
}

bool mtext_is_plain(const QString &content)
{
    return std::none_of(content.begin(), content.end(), [](QChar c) {
        return c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}') ||
               c == QLatin1Char('\n') || c == QLatin1Char('%');
    });
}

QStringList mtext_plain_lines(const QString &content)
{
    // Most texts (every dimension's value) hold no code at all.
    if (mtext_is_plain(content))
        return {content};
    // A code's value runs to its ';'. A line break, a brace or another code met first means
    // the code was never closed: it is text as written, and what follows stays (a path such
    // as "C:\Temp\Plans" keeps every character but the codes it really holds). Each search
    // ends at the next backslash at the latest, so the text is gone through about twice.
    const auto close_of = [&](qsizetype from) -> qsizetype {
        for (qsizetype k = from; k < content.size(); ++k) {
            const QChar s = content[k];
            if (s == QLatin1Char(';'))
                return k;
            if (s == QLatin1Char('\\') || s == QLatin1Char('\n') || s == QLatin1Char('{') ||
                s == QLatin1Char('}'))
                return -1;
        }
        return -1;
    };
    QString out;
    out.reserve(content.size());
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('}'))
            continue;
        if (c != QLatin1Char('\\') || i + 1 >= content.size()) {
            out += c;
            continue;
        }
        const QChar k = content[i + 1];
        switch (k.toLatin1()) {
        case 'P':  // paragraph
        case 'X':  // the part of a dimension's text below its line
        case 'N':  // column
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
            const int unit = unicode_escape_at(content, i);
            if (unit >= 0) {
                out += QChar(char16_t(unit));
                i += kUnicodeEscapeSize - 1;
            } else {
                out += c;
            }
            break;
        }
        case 'S': {  // stacked text \Sa^b; → a/b
            const qsizetype end = close_of(i + 2);
            if (end < 0) {
                ++i;
                break;
            }
            for (qsizetype k = i + 2; k < end; ++k) {
                const QChar s = content[k];
                out += s == QLatin1Char('^') || s == QLatin1Char('#') ? QChar(u'/') : s;
            }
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
            const qsizetype end = close_of(i + 2);
            if (end < 0)
                out += c;  // the letter follows as text
            else
                i = end;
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
    return text_box(w, int(lines.size()), at, height, rotation, attachment);
}

Box mtext_box(const QString &content, const Point &at, double height, double rotation,
              int attachment)
{
    if (mtext_is_plain(content))
        return text_box(std::max(0.0, text_width_estimate(content, height)), 1, at, height,
                        rotation, attachment);
    return text_box(mtext_plain_lines(content), at, height, rotation, attachment);
}

Box text_box(double w, int lines, const Point &at, double height, double rotation, int attachment)
{
    const int n = std::max<int>(1, lines);
    const double h = height + (n - 1) * height * 5.0 / 3.0;
    const int col = (attachment - 1) % 3, row = (attachment - 1) / 3;
    const double x0 = -w * col / 2.0;
    const double ytop = row == 0 ? 0.0 : (row == 1 ? h / 2 : h);
    // Most texts stand upright: no trigonometry for them (cos 0 and sin 0 are exact).
    const double cs = rotation == 0 ? 1.0 : std::cos(rotation),
                 sn = rotation == 0 ? 0.0 : std::sin(rotation);
    Box b;
    const double xs[2] = {x0, x0 + w}, ys[2] = {ytop - h, ytop};
    for (double x : xs)
        for (double y : ys)
            b.add(Point(at.x + x * cs - y * sn, at.y + x * sn + y * cs));
    return b;
}

namespace {
int hex_digit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The value of the four capital hexadecimal digits from i, or -1.
int four_hex(QStringView s, qsizetype i)
{
    if (i + 4 > s.size())
        return -1;
    int v = 0;
    for (qsizetype k = i; k < i + 4; ++k) {
        const int d = hex_digit(s[k]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}
}  // namespace

int unicode_escape_at(QStringView s, qsizetype i)
{
    if (i < 0 || i + kUnicodeEscapeSize > s.size() || s[i] != u'\\' || s[i + 1] != u'U' ||
        s[i + 2] != u'+')
        return -1;
    return four_hex(s, i + 3);
}

int multibyte_escape_at(QStringView s, qsizetype i, unsigned *bytes)
{
    if (i < 0 || i + kMultibyteEscapeSize > s.size() || s[i] != u'\\' || s[i + 1] != u'M' ||
        s[i + 2] != u'+')
        return 0;
    const char16_t page = s[i + 3].unicode();
    const int b = four_hex(s, i + 4);
    if (page < u'1' || page > u'5' || b < 0)
        return 0;
    *bytes = unsigned(b);
    return page - u'0';
}

}  // namespace vm::cad
