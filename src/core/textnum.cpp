/*
 * Reads numbers from text by the rules of Python's float() and int(), writes them back in the same
 * style, and does arithmetic that throws CalcError where plain C++ would give an infinity or NaN.
 * Text first passes through normalise, which leaves plain ASCII for parse_float and parse_int; the
 * public checks and conversions are thin layers over those two, so they agree on what is readable.
 * Conversions to and from digits use from_chars and to_chars, which ignore the locale. The only
 * shared state is the replaceable clock, kept under its own mutex.
 */
#include "core/textnum.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>

namespace vm {
namespace {

// The white space the float()/int() grammar strips: the six ASCII blanks (not the
// information separators U+001C..U+001F) and the Unicode separators (U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000), which are Qt's.
bool is_py_space(char32_t c)
{
    if (c < 0x80)
        return c == ' ' || (c >= '\t' && c <= '\r');
    return QChar::isSpace(c);
}

// Strips white space and maps decimal digits of any script to ASCII. Any other
// non-ASCII character makes the text unreadable (std::nullopt).
std::optional<std::string> normalise(const QString &text)
{
    // Works on whole code points, so a digit outside the basic plane is one item and not two
    // surrogates.
    const QList<uint> cps = text.toUcs4();
    qsizetype b = 0, e = cps.size();
    while (b < e && is_py_space(cps[b]))
        ++b;
    while (e > b && is_py_space(cps[e - 1]))
        --e;
    std::string out;
    out.reserve(size_t(e - b));
    for (qsizetype i = b; i < e; ++i) {
        const char32_t c = cps[i];
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (QChar::category(c) == QChar::Number_DecimalDigit) {
            // Full-width "１２" becomes "12".
            const int d = QChar::digitValue(c);
            if (d < 0 || d > 9)
                return std::nullopt;
            out.push_back(char('0' + d));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a digit run with single underscores between digits starting at s[i];
// appends the digits to out. Returns false when no digit run starts there or an
// underscore is misplaced.
bool digit_part(const std::string &s, size_t &i, std::string &out)
{
    // "1_000" appends "1000", while "_1", "1_" and "1__0" are refused. After a refusal out may
    // already hold some digits, so callers must drop it.
    if (i >= s.size() || !is_digit(s[i]))
        return false;
    while (i < s.size()) {
        if (is_digit(s[i])) {
            out.push_back(s[i++]);
        } else if (s[i] == '_') {
            if (i + 1 >= s.size() || !is_digit(s[i + 1]))
                return false;
            ++i;
        } else {
            break;
        }
    }
    return true;
}

// Skips an optional sign at s[i]; true when it was a minus.
bool read_sign(const std::string &s, size_t &i)
{
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        return s[i++] == '-';
    return false;
}

std::string lower(std::string s)
{
    // ASCII letters are enough, as normalise lets no others through.
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The power of ten of the leading non-zero digit of a literal of digits, one optional
// point and an optional exponent ("-0.00123e5" → 2), saturating far past the double range.
// Only asked of literals whose value from_chars found out of range, so never all zeros.
long long decimal_magnitude(const std::string &lit)
{
    // For "-0.00123e5" the loop counts two zeros after the point and the exponent is 5, which
    // gives -2 - 1 + 5 = 2.
    size_t i = lit[0] == '-' ? 1 : 0;
    long long int_digits = 0, leading_zeros = 0;
    bool seen_nonzero = false, after_point = false;
    for (; i < lit.size() && lit[i] != 'e'; ++i) {
        if (lit[i] == '.') {
            after_point = true;
        } else if (!seen_nonzero && lit[i] == '0') {
            // Zeros before the point say nothing about magnitude; those after it push the first
            // non-zero digit one place down each.
            if (after_point)
                ++leading_zeros;
        } else {
            seen_nonzero = true;
            if (!after_point)
                ++int_digits;
        }
    }
    long long exp10 = 0;
    if (i < lit.size()) {
        ++i;
        const bool neg = i < lit.size() && lit[i] == '-';
        if (i < lit.size() && (lit[i] == '-' || lit[i] == '+'))
            ++i;
        // The cap keeps a very long exponent from overflowing: the next step reaches 10^13 + 9 at
        // most.
        for (; i < lit.size(); ++i)
            exp10 = std::min(exp10 * 10 + (lit[i] - '0'), 1'000'000'000'000LL);
        if (neg)
            exp10 = -exp10;
    }
    // Three integer digits mean a leading power of 2; with none, z zeros after the point mean -(z
    // + 1).
    return (int_digits > 0 ? int_digits - 1 : -leading_zeros - 1) + exp10;
}

// Parses the float() grammar; returns the value (which may be inf/nan) or nullopt. A literal
// that overflows comes back infinite and, when asked, is told apart from the words.
std::optional<double> parse_float(const QString &text, bool *overflowed = nullptr)
{
    const auto norm = normalise(text);
    if (!norm || norm->empty())
        return std::nullopt;
    const std::string &s = *norm;
    size_t i = 0;
    const bool neg = read_sign(s, i);
    // Words are compared after the sign, so "-Infinity" is read; the sign of a nan is dropped.
    const std::string rest = lower(s.substr(i));
    if (rest == "inf" || rest == "infinity")
        return neg ? -std::numeric_limits<double>::infinity()
                   : std::numeric_limits<double>::infinity();
    if (rest == "nan")
        return std::numeric_limits<double>::quiet_NaN();

    // The literal as from_chars accepts it: no underscores and no leading plus, which it would
    // refuse. "+1_0.5" becomes "10.5".
    std::string clean = neg ? "-" : "";
    bool int_digits = false, frac_digits = false;
    if (i < s.size() && is_digit(s[i])) {
        if (!digit_part(s, i, clean))
            return std::nullopt;
        int_digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        clean.push_back('.');
        ++i;
        if (i < s.size() && is_digit(s[i])) {
            if (!digit_part(s, i, clean))
                return std::nullopt;
            frac_digits = true;
        }
    }
    // "5." and ".5" are both numbers, a lone "." is not.
    if (!int_digits && !frac_digits)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // Written in lower case whatever the text had, because decimal_magnitude looks for 'e'
        // only.
        clean.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            clean.push_back(s[i++]);
        if (!digit_part(s, i, clean))
            return std::nullopt;
    }
    // Anything left over, as in "1.5x" or "1 2", makes the whole text unreadable.
    if (i != s.size())
        return std::nullopt;

    double v = 0;
    const char *first = clean.data();
    const char *last = clean.data() + clean.size();
    auto [ptr, ec] = std::from_chars(first, last, v);
    // from_chars leaves v untouched in this case. "1e-400" has magnitude -400 and becomes zero; a
    // 1 with 400 zeros and "e-50" has magnitude 350 and becomes infinite.
    if (ec == std::errc::result_out_of_range) {
        // The correctly rounded value is infinite or zero: which one follows from the
        // literal's magnitude, not from the sign of its exponent.
        const bool tiny = decimal_magnitude(clean) < 0;
        if (tiny)
            return neg ? -0.0 : 0.0;
        if (overflowed)
            *overflowed = true;
        return neg ? -std::numeric_limits<double>::infinity()
                   : std::numeric_limits<double>::infinity();
    }
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return v;
}

std::string quoted_repr(const QString &text)
{
    QString r = text;
    // Backslashes are doubled first; done second, this would also double the ones put before
    // quotes.
    r.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    r.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return "'" + r.toStdString() + "'";
}

std::mutex g_clock_mutex;
// Guarded by g_clock_mutex; while empty, now() reads the system clock.
std::function<QDateTime()> g_clock;

}  // namespace

bool is_blank(const QString &text)
{
    // A blank text may also hold the information separators, which the number grammar keeps.
    for (char32_t c : text.toUcs4())
        if (!is_py_space(c) && !(c >= 0x1c && c <= 0x1f))
            return false;
    // Empty text counts as blank too.
    return true;
}

// Refuses "inf", "nan" and literals that overflow, so to_float does not throw for a text accepted
// here.
bool is_number(const QString &text)
{
    const auto v = parse_float(text);
    return v && std::isfinite(*v);
}

int overflow_sign(const QString &text)
{
    bool overflowed = false;
    const auto v = parse_float(text, &overflowed);
    // The word "inf" is infinite without having overflowed and gives 0, whereas "1e309" gives 1
    // and "-1e309" gives -1.
    if (!v || !overflowed)
        return 0;
    return *v < 0 ? -1 : 1;
}

double to_float(const QString &text)
{
    const auto v = parse_float(text);
    if (!v || !std::isfinite(*v))
        throw CalcError(CalcError::Kind::Value,
                        "could not convert string to float: " + quoted_repr(text));
    return *v;
}

namespace {
std::optional<long long> parse_int(const QString &text)
{
    const auto norm = normalise(text);
    if (!norm || norm->empty())
        return std::nullopt;
    const std::string &s = *norm;
    size_t i = 0;
    const bool neg = read_sign(s, i);
    std::string digits;
    if (!digit_part(s, i, digits) || i != s.size())
        return std::nullopt;
    long long v = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // Past the range the result stops at the nearest limit. The digits of -2^63 also come this
    // way, as they are read without their sign, and the limit is then the exact value.
    if (ec == std::errc::result_out_of_range)
        return neg ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    if (ec != std::errc())
        return std::nullopt;
    return neg ? -v : v;
}
}  // namespace

// True for whole numbers of any length, including those that to_int cuts to the limits of long
// long.
bool is_int(const QString &text) { return parse_int(text).has_value(); }

long long to_int(const QString &text)
{
    const auto v = parse_int(text);
    if (!v)
        throw CalcError(CalcError::Kind::Value,
                        "invalid literal for int() with base 10: " + quoted_repr(text));
    return *v;
}

// Rounds through decimal text, so the exact stored value decides: 2.675 is held as slightly less
// than that, and two places give 2.67. Infinities and NaN come back unchanged.
double round_to(double x, int n)
{
    if (!std::isfinite(x))
        return x;
    // The largest double has 309 digits before the point, which leaves room for about 200 after
    // it. If the text does not fit, x is returned as it was.
    char buf[512];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, n);
    if (ec != std::errc())
        return x;
    double v = 0;
    std::from_chars(buf, ptr, v);
    return v;
}

// Has to run before whole_to_int, whose range test would report NaN as an overflow.
static void require_finite_for_int(double x)
{
    if (std::isnan(x))
        throw CalcError(CalcError::Kind::Value, "cannot convert float NaN to integer");
    if (std::isinf(x))
        throw CalcError(CalcError::Kind::Overflow, "cannot convert float infinity to integer");
}

// A whole-valued double as long long; past its range there is no such value here.
static long long whole_to_int(double w)
{
    // -2^63 is exact as a double; 2^63 is the first value past the range.
    if (!(w >= -9223372036854775808.0 && w < 9223372036854775808.0))
        throw CalcError(CalcError::Kind::Overflow, "int too large to convert to C long");
    return static_cast<long long>(w);
}

long long round_int(double x)
{
    require_finite_for_int(x);
    // In the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return whole_to_int(std::nearbyint(x));
}

long long int_of(double x)
{
    require_finite_for_int(x);
    // Cuts toward zero, so -2.7 gives -2.
    return whole_to_int(std::trunc(x));
}

// Gives the fewest digits that read back as the same double, always with a point or an exponent,
// so the text shows a float: 3 is written "3.0".
QString float_text(double x)
{
    if (std::isnan(x))
        return QStringLiteral("nan");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char buf[64];
    // Without a precision, to_chars picks the shortest digits that restore x. The scientific form
    // is taken only to get digits and exponent apart; the layout is chosen below.
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string sci(buf, ptr);  // e.g. "-1.2345e-05"
    bool neg = false;
    if (!sci.empty() && sci[0] == '-') {
        neg = true;
        sci.erase(0, 1);
    }
    const auto epos = sci.find('e');
    std::string mant = sci.substr(0, epos);
    const int exp10 = std::stoi(sci.substr(epos + 1));
    std::string digits;
    for (char c : mant)
        if (c != '.')
            digits.push_back(c);
    // One digit must stay, so that zero keeps its "0".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = neg ? "-" : "";
    // Plain notation covers 0.0001 up to just below 1e16; beyond that the exponent form is used.
    if (exp10 >= -4 && exp10 < 16) {
        const int point = exp10 + 1;  // digits before the decimal point
        // 0.00123 has digits "123" and point -2, giving "0." + "00" + "123". 1500 has "15" and
        // point 4, giving "15" + "00" + ".0". 12.5 has "125" and point 2, giving "12.5".
        if (point <= 0) {
            out += "0." + std::string(size_t(-point), '0') + digits;
        } else if (size_t(point) >= digits.size()) {
            out += digits + std::string(size_t(point) - digits.size(), '0') + ".0";
        } else {
            out += digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
        }
    } else {
        // 1e16 becomes "1e+16" and 0.000015 becomes "1.5e-05": a lone digit gets no point, and the
        // exponent has at least two digits.
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        char eb[16];
        std::snprintf(eb, sizeof eb, "e%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        out += eb;
    }
    return QString::fromStdString(out);
}

// Keeps exactly n places, trailing zeros included, and the sign of a value that rounds to zero:
// -0.001 with two places is "-0.00". The result is empty if the text outgrows the buffer.
QString fixed_text(double x, int n)
{
    if (std::isnan(x))
        return QStringLiteral("nan");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char buf[512];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, n);
    if (ec != std::errc())
        return QString();
    return QString::fromLatin1(buf, ptr - buf);
}

QString int_text(long long v) { return QString::fromStdString(std::to_string(v)); }

double checked_div(double a, double b)
{
    // Holds for -0.0 as well, which compares equal to 0.0.
    if (b == 0.0)
        throw CalcError(CalcError::Kind::ZeroDivision, "float division by zero");
    return a / b;
}

double checked_sqrt(double x)
{
    // NaN needs its own test, since x < 0 is false for it.
    if (std::isnan(x) || x < 0)
        throw CalcError(CalcError::Kind::Value, "math domain error");
    return std::sqrt(x);
}

double checked_log(double x)
{
    if (std::isnan(x) || x <= 0)
        throw CalcError(CalcError::Kind::Value, "math domain error");
    return std::log(x);
}

double checked_log10(double x)
{
    if (std::isnan(x) || x <= 0)
        throw CalcError(CalcError::Kind::Value, "math domain error");
    return std::log10(x);
}

double checked_pow(double base, double exponent)
{
    // Tested before std::pow, whose infinite result would otherwise be reported as an overflow.
    if (base == 0.0 && exponent < 0)
        throw CalcError(CalcError::Kind::ZeroDivision, "0.0 cannot be raised to a negative power");
    const double r = std::pow(base, exponent);
    // A NaN that did not come from the arguments means there is no real result, as with -8 raised
    // to 0.5.
    if (std::isnan(r) && !std::isnan(base) && !std::isnan(exponent))
        throw CalcError(CalcError::Kind::Value, "math domain error");
    // An infinite argument may give an infinite result; only finite ones that do so have
    // overflowed.
    if (std::isinf(r) && std::isfinite(base) && std::isfinite(exponent))
        throw CalcError(CalcError::Kind::Overflow, "(34, 'Numerical result out of range')");
    return r;
}

double floor_div(double a, double b)
{
    if (b == 0.0)
        throw CalcError(CalcError::Kind::ZeroDivision, "float floor division by zero");
    // The remainder first, then the quotient it leaves; this is exact where a / b rounds.
    double mod = std::fmod(a, b);
    // Dividing 1.0 by 0.1 gives 10 after rounding, but 0.1 is stored slightly too large; the
    // remainder is just under 0.1 and the result is 9.
    double div = (a - mod) / b;
    if (mod != 0.0) {
        // fmod takes the sign of a, while flooring needs a remainder with the sign of b. For 7 and
        // -2 the remainder is 1 and the quotient -3, which is lowered to -4.
        if ((b < 0) != (mod < 0))
            div -= 1.0;
    }
    // A zero quotient keeps the sign that a / b has.
    if (div == 0.0)
        return std::copysign(0.0, a / b);
    double q = std::floor(div);
    // div is whole but for rounding; if it fell just short, floor went one too low and this puts
    // it back.
    if (div - q > 0.5)
        q += 1.0;
    return q;
}

QDateTime now()
{
    std::lock_guard<std::mutex> lock(g_clock_mutex);
    // The clock runs with the mutex held, so it must not call now() or set_clock() itself, or the
    // thread would lock up.
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

// An empty function brings the system clock back.
void set_clock(std::function<QDateTime()> clock)
{
    std::lock_guard<std::mutex> lock(g_clock_mutex);
    g_clock = std::move(clock);
}

QString asctime_text(const QDateTime &t)
{
    static const char *days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = t.date();
    const QTime tm = t.time();
    char buf[64];
    // Names are fixed English whatever the locale, and the day is padded with a blank: "Mon Jan  5
    // 09:03:07 2026". t must hold a valid date, because Qt numbers days and months from 1 and
    // gives 0 for an invalid one.
    std::snprintf(buf, sizeof buf, "%s %s %2d %02d:%02d:%02d %d", days[d.dayOfWeek() - 1],
                  months[d.month() - 1], d.day(), tm.hour(), tm.minute(), tm.second(), d.year());
    return QString::fromLatin1(buf);
}

QString asctime_now() { return asctime_text(now()); }

namespace {

// True for characters a reader could not see or could mistake for a plain space. Of the space
// separators only U+0020 passes; a no-break space does not.
bool shows_nothing(char32_t c)
{
    if (QChar::isNonCharacter(c))
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Separator_Space:
        return c != U' ';
    default:
        return false;
    }
}

}  // namespace

// Replaces each such character by prefix and its code in upper-case hex of at least four digits:
// with the prefix "U+", a tab becomes "U+0009". Other text is copied unchanged.
QString visible_text(const QString &s, QStringView prefix)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        // Half a pair on its own stays a surrogate code, which shows_nothing catches, so it is
        // spelled out as well.
        const bool pair = s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
        if (shows_nothing(c))
            out += prefix.toString() +
                   QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        else
            out += QStringView(s).mid(i, pair ? 2 : 1);
        // Steps over the low half of a pair already handled.
        i += pair;
    }
    return out;
}

}  // namespace vm
