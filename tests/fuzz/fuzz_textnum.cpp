// Differential fuzzing of the text-and-number module against a second, independent reading
// of the float()/int() grammar: a table-driven automaton for the syntax and the C library's
// correctly rounded strtod/strtoll (in the C locale) for the values. The reference itself is
// held to the interpreter's answers by tests/core/textnum_reference.tsv (test_textnum).
// Besides: is_blank follows str.isspace(), repr-style texts read back to the same double,
// "%.nf" texts and round_to agree with snprintf, and round_int/int_of either give the C
// conversion or fail with Overflow.
#include <QString>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "fuzz_text.h"
#include "core/textnum.h"

namespace {

locale_t c_locale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

[[noreturn]] void mismatch(const char *what, const QString &text)
{
    std::fprintf(stderr, "textnum disagrees with the reference (%s) on \"%s\"\n", what,
                 text.toUtf8().toHex(' ').constData());
    std::abort();
}

// White space the grammar strips at either end.
bool strip_space(char32_t c)
{
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// The stripped text in ASCII, decimal digits of every script as 0-9; false when a
// character other than ASCII or such a digit is left.
bool ascii_form(const QString &text, std::string &out)
{
    const QList<uint> cps = text.toUcs4();
    qsizetype b = 0, e = cps.size();
    while (b < e && strip_space(cps[b]))
        ++b;
    while (e > b && strip_space(cps[e - 1]))
        --e;
    out.clear();
    for (qsizetype i = b; i < e; ++i) {
        const uint c = cps[i];
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        if (QChar::category(char32_t(c)) != QChar::Number_DecimalDigit)
            return false;
        const int d = QChar::digitValue(char32_t(c));
        if (d < 0 || d > 9)
            return false;
        out += char('0' + d);
    }
    return true;
}

enum Cls { Digit, Sign, Dot, Under, Exp, Other };
Cls cls(char c)
{
    if (c >= '0' && c <= '9')
        return Digit;
    if (c == '+' || c == '-')
        return Sign;
    if (c == '.')
        return Dot;
    if (c == '_')
        return Under;
    if (c == 'e' || c == 'E')
        return Exp;
    return Other;
}

// Automaton of a decimal float literal; -1 is the dead state.
//                        Digit Sign Dot Under Exp
const int kFloat[12][5] = {{2, 1, 7, -1, -1},      // 0 start
                           {2, -1, 7, -1, -1},     // 1 after the sign
                           {2, -1, 4, 3, 8},       // 2 integer digits (accepts)
                           {2, -1, -1, -1, -1},    // 3 underscore in the integer part
                           {5, -1, -1, -1, 8},     // 4 point after digits (accepts)
                           {5, -1, -1, 6, 8},      // 5 fraction digits (accepts)
                           {5, -1, -1, -1, -1},    // 6 underscore in the fraction
                           {5, -1, -1, -1, -1},    // 7 point without integer digits
                           {10, 9, -1, -1, -1},    // 8 exponent mark
                           {10, -1, -1, -1, -1},   // 9 exponent sign
                           {10, -1, -1, 11, -1},   // 10 exponent digits (accepts)
                           {10, -1, -1, -1, -1}};  // 11 underscore in the exponent
bool float_syntax(const std::string &s)
{
    int st = 0;
    for (char c : s) {
        const Cls k = cls(c);
        if (k == Other)
            return false;
        st = kFloat[st][k];
        if (st < 0)
            return false;
    }
    return st == 2 || st == 4 || st == 5 || st == 10;
}

bool int_syntax(const std::string &s)
{
    size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    if (i >= s.size())
        return false;
    bool need_digit = true;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            need_digit = false;
        else if (s[i] == '_' && !need_digit)
            need_digit = true;
        else
            return false;
    }
    return !need_digit;
}

std::string without_underscores(const std::string &s)
{
    std::string r;
    for (char c : s)
        if (c != '_')
            r += c;
    return r;
}

bool same_double(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void check_float(const QString &text)
{
    std::string s;
    const bool readable = ascii_form(text, s);
    bool expect = false;
    double value = 0;
    if (readable && !s.empty() && float_syntax(s)) {
        const std::string clean = without_underscores(s);
        value = strtod_l(clean.c_str(), nullptr, c_locale());
        expect = std::isfinite(value);  // the project refuses what overflows; underflow reads
    }
    if (vm::is_number(text) != expect)
        mismatch("is_number", text);
    if (!expect) {
        try {
            vm::to_float(text);
            mismatch("to_float accepted", text);
        } catch (const vm::CalcError &) {}
        return;
    }
    const double got = vm::to_float(text);
    if (!same_double(got, value))
        mismatch("to_float value", text);

    // repr-style text reads back to the very same double.
    if (!same_double(vm::to_float(vm::float_text(got)), got))
        mismatch("float_text round trip", text);
    // "%.nf" and round_to follow the exact binary value like the C library does.
    const int n = int(s.size() % 18);
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", n, got);
    if (vm::fixed_text(got, n) != QString::fromLatin1(buf))
        mismatch("fixed_text", text);
    if (!same_double(vm::round_to(got, n), strtod_l(buf, nullptr, c_locale())))
        mismatch("round_to", text);
    // Whole numbers: the C conversion inside the range, a defined failure outside it.
    for (int k = 0; k < 2; ++k) {
        const double w = k == 0 ? std::nearbyint(got) : std::trunc(got);
        const bool in_range = w >= -9223372036854775808.0 && w < 9223372036854775808.0;
        try {
            const long long r = k == 0 ? vm::round_int(got) : vm::int_of(got);
            if (!in_range || r != static_cast<long long>(w))
                mismatch("round_int/int_of value", text);
        } catch (const vm::CalcError &e) {
            if (in_range || e.kind() != vm::CalcError::Kind::Overflow)
                mismatch("round_int/int_of failure", text);
        }
    }
}

void check_int(const QString &text)
{
    std::string s;
    const bool expect = ascii_form(text, s) && int_syntax(s);
    if (vm::is_int(text) != expect)
        mismatch("is_int", text);
    if (!expect) {
        try {
            vm::to_int(text);
            mismatch("to_int accepted", text);
        } catch (const vm::CalcError &) {}
        return;
    }
    errno = 0;
    const long long want =
        std::strtoll(without_underscores(s).c_str(), nullptr, 10);  // saturates like to_int
    if (vm::to_int(text) != want)
        mismatch("to_int value", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = fuzz_text(data, size);
    check_float(text);
    check_int(text);
    // Blank as str.isspace() has it: the stripped white space and the information separators.
    bool blank = true;
    for (uint c : text.toUcs4())
        blank = blank && (strip_space(c) || (c >= 0x1C && c <= 0x1F));
    if (vm::is_blank(text) != blank)
        mismatch("is_blank", text);
    return 0;
}
