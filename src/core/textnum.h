#pragma once
// Locale-free reading and writing of the numbers typed into and shown by the forms.
// One reading rule (the float() and int() grammars below) and one writing rule (repr()
// digits, "%.nf") for every tab, so that each shows the same digits on every desktop locale.
#include <QDateTime>
#include <QString>
#include <functional>
#include <stdexcept>
#include <string>

namespace vm {

// Raised at the step that has no value (a division by zero, a root or logarithm out of
// domain, int of inf/nan, an index past a table), so a handler stops there and the fields
// after it keep their old values; what() is the error text shown to users.
class CalcError : public std::runtime_error {
public:
    enum class Kind { Value, ZeroDivision, Overflow, Index, Type };
    CalcError(Kind kind, const std::string &message) : std::runtime_error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// True when the text reads as a finite floating-point number (float() grammar:
// surrounding Unicode white space, sign, digits of any script, single underscores
// between digits, fraction, exponent). "inf", "nan" and literals whose correctly rounded
// value overflows are not numbers; one that underflows is (0.0 or a subnormal).
bool is_number(const QString &text);
// A literal of the float() grammar too large for a double ("1e309"): 1, or -1 for a
// negative one ("-1e309"); 0 for every other text, the words "inf" and "nan" included.
int overflow_sign(const QString &text);
// The value of a text that is_number accepted; throws CalcError otherwise.
double to_float(const QString &text);

// Empty, or only white space: Qt's white space and the four information separators
// U+001C..U+001F (which the number grammar does not strip).
bool is_blank(const QString &text);

// int() grammar: white space, sign, digits of any script, single underscores; any length.
bool is_int(const QString &text);
// Values beyond the range of long long saturate, so comparisons with limits stay right.
long long to_int(const QString &text);

// Rounds the exact binary value to n decimals, exact ties to even.
double round_to(double x, int n);
// Whole-number rounding, ties to even; throws CalcError on inf/nan like int conversion
// does, and on a value past the range of long long (Kind::Overflow).
long long round_int(double x);
// Truncation toward zero (int(x)); throws as round_int does.
long long int_of(double x);

// repr() of a float: shortest round-trip digits, positional with at least one fraction
// digit for 1e-4 <= |x| < 1e16 ("600.0", "0.794"), else exponent form ("5e-05", "1e+16").
QString float_text(double x);
// "%.nf" with exact ties to even.
QString fixed_text(double x, int n);
// str() of an int.
QString int_text(long long v);

// A text as a message shows it: each character that shows nothing of itself (controls, format
// characters such as U+FEFF, separators other than the blank, lone surrogates, unassigned code
// points and noncharacters such as U+FFFE) written as `prefix` and its code in hex, "U+FFFE".
QString visible_text(const QString &s, QStringView prefix);

// Checked arithmetic: throws CalcError at the step that has no value instead of going on
// with inf/NaN, so no result the forms show is made from one.
double checked_div(double a, double b);
double checked_sqrt(double x);
double checked_log(double x);
double checked_log10(double x);
double checked_pow(double base, double exponent);
// a // b of two floats: the floor of the exact quotient (77.7 // 2.1 is 36.0, not 37.0).
double floor_div(double a, double b);

// Clock used by every time stamp shown to users; tests replace it.
QDateTime now();
void set_clock(std::function<QDateTime()> clock);  // empty function restores the real clock
// C asctime() without the line end: "Mon Jan  5 09:03:02 2026".
QString asctime_text(const QDateTime &t);
QString asctime_now();

}  // namespace vm
