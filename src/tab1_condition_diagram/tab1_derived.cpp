/*
 * Turns form texts and whole numbers into dependent dimensions, mostly handed back as text, with
 * no state kept between calls. The manhole helpers split and test the tray list, and the total
 * height builds on both before it counts spacings. The chord functions pass their typed text
 * through the strict decimal reader, square with an overflow check and round the result. Input
 * that gives no answer yields one of the two fixed texts, while text that fails a later reading is
 * reported as a CalcError, so callers must handle both.
 */
#include "tab1_condition_diagram/tab1_derived.h"

#include <algorithm>
#include <cmath>

#include "core/textnum.h"
#include "tab1_condition_diagram/tab1_tables.h"

namespace vm::tab1 {

namespace {
const QChar kComma = QLatin1Char(',');
const QChar kWideComma = QChar(0xFF0C);  // "，"

bool is_comma(QChar c) { return c == kComma || c == kWideComma; }

CalcError value_error(const QString &what)
{
    return CalcError(CalcError::Kind::Value, what.toStdString());
}
}  // namespace

QStringList manhole_items(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && is_comma(text[begin]))
        ++begin;
    while (end > begin && is_comma(text[end - 1]))
        --end;
    QString core = text.mid(begin, end - begin);
    core.replace(kWideComma, kComma);
    return core.split(kComma);
}

QString without_commas(const QString &text)
{
    QString s = text;
    s.remove(kComma);
    s.remove(kWideComma);
    return s;
}

bool manhole_list_is_number(const QString &text)
{
    const QString joined = without_commas(text);
    return is_number(joined) || is_int(joined);
}

// The division drops any fraction, so the depth stays a whole number: D = 1800 gives 25 and 475, D
// = 2200 gives 40 and 590.
HeadSize standard_head(int D)
{
    const int h1 = D <= 2000 ? 25 : 40;
    return {h1, h1 + D / 4};
}

// Steps of 8 run both ways from the feed tray: NP = 20, NF = 10 gives 10, 2, then 18, sorted to 2,
// 10, 18. The upward run starts at NF + 8 so that NF is not listed twice. Moving tray 1 to 2
// cannot make a duplicate, as the next tray is 9 or higher.
std::vector<int> cal_manhole_trays(int NP, int NF)
{
    std::vector<int> trays;
    for (int n = NF; n >= 1; n -= 8)
        trays.push_back(n);
    for (int n = NF + 8; n <= NP; n += 8)
        trays.push_back(n);
    std::sort(trays.begin(), trays.end());
    // Tray 1 carries no main manhole: the one of the top tray moves to tray 2.
    if (!trays.empty() && trays.front() == 1 && NP >= 2)
        trays.front() = 2;
    return trays;
}

QString tray_list_text(const std::vector<int> &trays)
{
    QStringList parts;
    for (int n : trays)
        parts << int_text(n);
    return parts.join(kComma);
}

QString cal_total_h(const TotalHeightInput &in)
{
    // h1 only has to read as a number; it does not enter the sum.
    for (const QString *f : {&in.HT1, &in.HT2, &in.HD, &in.HB, &in.H2, &in.H1, &in.h1})
        if (!is_number(*f))
            return kIncomplete;
    if (!manhole_list_is_number(in.manholes))
        return kIncomplete;
    const QStringList items = manhole_items(in.manholes);
    if (items.size() != in.NR)
        return kIncomplete;
    // Tray numbers by value, as the drawing reads them: "01" and "１" are tray 1 as well.
    const auto is_tray = [](const QString &item, long long tray) {
        return is_int(item) && to_int(item) == tray;
    };
    if (std::any_of(items.begin(), items.end(), [&](const QString &t) { return is_tray(t, 1); }))
        return kIncomplete;

    const double HT1 = to_float(in.HT1), HT2 = to_float(in.HT2);
    // N1 counts the trays above the feed tray, N2 the feed tray and those below it.
    const long long N1 = in.NF - 1;
    const long long N2 = in.NP - N1;

    std::vector<long long> trays;
    for (const QString &item : items) {
        // The earlier test reads the joined list, so "2.5,10" passes it as 2.510 and is stopped
        // only here.
        if (!is_int(item))
            throw value_error(
                QStringLiteral("invalid literal for int() with base 10: '%1'").arg(item));
        trays.push_back(to_int(item));
    }
    std::sort(trays.begin(), trays.end());
    long long SR1 = 0;
    for (long long t : trays) {
        if (t >= in.NF)
            break;
        ++SR1;
    }
    const long long SR2 = in.NR - SR1;
    const bool feed_has_manhole = std::find(trays.begin(), trays.end(), in.NF) != trays.end();

    const double HF = to_float(in.HF), H1 = to_float(in.H1), HR = to_float(in.HR);
    const double HD = to_float(in.HD), HB = to_float(in.HB), H2 = to_float(in.H2);
    double H;
    // Both branches share out NP - 1 spacings, each manhole or feed spacing replacing an ordinary
    // one. With NP = 20, NF = 10 and manholes 2, 10, 18 that is 7 HT1, 9 HT2, one HF and 2 HR, 19
    // in all. A manhole at the feed tray uses HF, hence NR - 1 there.
    if (feed_has_manhole) {
        H = double(N1 - 1 - SR1) * HT1;
        H += double(N2 - SR2) * HT2;
        H += HF;
        H += H1;
        H += double(in.NR - 1) * HR;
    } else {
        H = double(N1 - 1 - SR1) * HT1;
        H += double(N2 - SR2 - 1) * HT2;
        H += HF;
        H += H1;
        H += double(in.NR) * HR;
    }
    H += HD;
    H += HB;
    H += H2;
    return float_text(H);
}

std::optional<double> plain_decimal(const QString &text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\f'; };
    qsizetype begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    const QString s = text.mid(begin, end - begin);
    for (QChar c : s) {
        const bool ok = (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'e' ||
                        c == u'E' || c == u'+' || c == u'-';
        if (!ok)
            return std::nullopt;
    }
    if (!is_number(s))
        return std::nullopt;
    // "0800" and "-05" are refused, while "00" and "010.5" pass.
    if (!s.contains(u'.') && !s.contains(u'e') && !s.contains(u'E')) {
        // A whole number: a leading zero is allowed only in zero itself.
        QString digits = s;
        digits.remove(u'_');
        if (digits.startsWith(u'+') || digits.startsWith(u'-'))
            digits.remove(0, 1);
        if (digits.size() > 1 && digits[0] == u'0' &&
            std::any_of(digits.begin(), digits.end(), [](QChar c) { return c != u'0'; }))
            return std::nullopt;
    }
    return to_float(s);
}

namespace {
double typed_value(const QString &text)
{
    const auto v = plain_decimal(text);
    if (!v)
        throw value_error(QStringLiteral("invalid syntax: '%1'").arg(text));
    return *v;
}

// Throwing on infinity keeps the chord formulas from subtracting two infinities and rounding a
// NaN.
double square(double x)
{
    const double y = x * x;
    if (std::isinf(y))
        throw CalcError(CalcError::Kind::Overflow, "(34, 'Numerical result out of range')");
    return y;
}

QString rounded_text(double x) { return float_text(round_to(x, 3)); }
}  // namespace

// Half the chord follows from Pythagoras: D = 2000 and Wd = 200 give 1000² - 800² = 600², so 1200.
// The root is missing when Wd is negative or exceeds D.
QString chord_lw_text(double D, const QString &Wd)
{
    const double wd = typed_value(Wd);
    const double R = D / 2;
    const double radicand = square(R) - square(R - wd);
    if (radicand < 0)
        return kNoRealRoot;
    return rounded_text(2 * std::sqrt(radicand));
}

// The inverse returns the width on the near side of the centre: D = 2000 and lw = 1200 give 1000 -
// 800 = 200, though a width of 1800 has the same chord.
QString chord_wd_text(double D, const QString &lw)
{
    const double l = typed_value(lw);
    const double R = D / 2;
    const double radicand = square(R) - square(l / 2);
    if (radicand < 0)
        return kNoRealRoot;
    return rounded_text(R - std::sqrt(radicand));
}

// S starts from a default that stays when no row of mass W has S - e within 45 to 55 % of D. For D
// = 2000, W is 1000, the default S is 1000 and the window runs from 900 to 1100. Reordering the
// table can change the choice.
DavitChoice auto_davit(int D)
{
    int S = D >= 1600 ? D / 2 : 800;
    const int W = D >= 2000 ? 1000 : 500;
    const double low = 0.45 * double(D), high = 0.55 * double(D);
    for (const DavitRow &row : davit_table()) {
        const double reach = double(row.S) - double(row.e);
        if (row.W == W && low <= reach && reach <= high)
            S = row.S;  // no early exit: the last fitting row wins
    }
    return {W, S};
}

}  // namespace vm::tab1
