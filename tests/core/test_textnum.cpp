/*
 * Pins how text becomes a number and a number becomes text, along with the rounding and arithmetic
 * that must agree with the interpreter. Most checks are table-driven: a _data method fills rows
 * and the method of the same name fetches them one at a time. Predicates and converters are tested
 * as pairs, so is_number and is_int must accept exactly the rows that to_float and to_int convert,
 * and rejected input must raise CalcError. The clock replaced in asctime is shared state and is
 * cleared again there.
 */
#include <QtTest>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/textnum.h"

using namespace vm;

class TestTextNum : public QObject {
    Q_OBJECT
private slots:
    void isNumber_data();
    void isNumber();
    void interpreterReference_data();
    void interpreterReference();
    void toFloatError();
    void isBlank();
    void toInt_data();
    void toInt();
    void roundTo_data();
    void roundTo();
    void roundInt();
    void floatText_data();
    void floatText();
    void fixedText_data();
    void fixedText();
    void checkedMath();
    void floorDiv_data();
    void floorDiv();
    void asctime();
};

void TestTextNum::isNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    // Filler for rejected rows: isNumber compares value only when ok is true.
    const double n = 0;
    QTest::newRow("int") << "1200" << true << 1200.0;
    QTest::newRow("fraction") << "0.5" << true << 0.5;
    QTest::newRow("lead dot") << ".5" << true << 0.5;
    QTest::newRow("trail dot") << "5." << true << 5.0;
    QTest::newRow("sign+") << "+3" << true << 3.0;
    QTest::newRow("sign-") << "-3.25" << true << -3.25;
    QTest::newRow("exp") << "1e3" << true << 1000.0;
    QTest::newRow("exp sign") << "2.5E-2" << true << 0.025;
    QTest::newRow("blanks") << "  42\t\n" << true << 42.0;
    QTest::newRow("ideographic space") << QString::fromUtf8("\u30007\u3000") << true << 7.0;
    QTest::newRow("next line") << QString::fromUtf8("\u00858\u2028") << true << 8.0;
    // The literal is split because a hex escape takes every hex digit that follows: "\x1c8" would
    // be one escape, not the separator and an 8. isBlank counts this separator as blank, yet next
    // to a digit it makes the text no number.
    QTest::newRow("info separator before") << QString::fromUtf8("\x1c"
                                                                "8")
                                           << false << n;
    QTest::newRow("info separator after") << QString::fromUtf8("8\x1f") << false << n;
    QTest::newRow("zero-width space") << QString::fromUtf8("\u200b8") << false << n;
    QTest::newRow("full-width digits") << QString::fromUtf8("１２００") << true << 1200.0;
    // Digits of other scripts may be mixed with an ASCII dot. The dot itself has to be ASCII,
    // which is why the full-width dot further down is rejected.
    QTest::newRow("arabic-indic") << QString::fromUtf8("٣.٥") << true << 3.5;
    QTest::newRow("underscore") << "1_000" << true << 1000.0;
    // Underscores are allowed only between two digits, in the whole part, the fraction and the
    // exponent alike: this reads as 10.25e10.
    QTest::newRow("underscore frac exp") << "1_0.2_5e1_0" << true << 10.25e10;
    QTest::newRow("underflow") << "1e-400" << true << 0.0;
    // The text stands for 1e-401 times 1e5, or 1e-396, which is still below the smallest double.
    // The sign of the exponent alone therefore cannot tell underflow from overflow.
    QTest::newRow("underflow, positive exponent")
        << "0." + QString(400, u'0') + "1e5" << true << 0.0;
    QTest::newRow("underflow, no exponent") << "0." + QString(400, u'0') + "1" << true << 0.0;
    // The smallest positive double is about 4.94e-324. 3e-324 is more than half of it, so it
    // rounds up to that value and not down to zero.
    QTest::newRow("subnormal") << "3e-324" << true << 5e-324;
    QTest::newRow("negative underflow") << "-1e-400" << true << -0.0;
    QTest::newRow("empty") << "" << false << n;
    QTest::newRow("blank only") << "   " << false << n;
    QTest::newRow("comma decimal") << "3,5" << false << n;
    QTest::newRow("list") << "3.5,10" << false << n;
    QTest::newRow("double comma") << "2,,10" << false << n;
    QTest::newRow("inner blank") << "1 000" << false << n;
    QTest::newRow("hex") << "0x10" << false << n;
    QTest::newRow("double underscore") << "1__0" << false << n;
    QTest::newRow("lead underscore") << "_1" << false << n;
    QTest::newRow("trail underscore") << "1_" << false << n;
    QTest::newRow("underscore at dot") << "1_.5" << false << n;
    QTest::newRow("lone dot") << "." << false << n;
    QTest::newRow("lone sign") << "-" << false << n;
    QTest::newRow("two signs") << "+-1" << false << n;
    QTest::newRow("exp without digits") << "1e" << false << n;
    QTest::newRow("letters") << "abc" << false << n;
    QTest::newRow("full-width dot") << QString::fromUtf8("１．５") << false << n;
    QTest::newRow("inf") << "inf" << false << n;
    QTest::newRow("Infinity") << "-Infinity" << false << n;
    QTest::newRow("nan") << "NaN" << false << n;
    QTest::newRow("overflow") << "1e400" << false << n;
    // The mirror case of the long fraction: 1e400 times 1e-10 is 1e390, past the largest double
    // despite the negative exponent.
    QTest::newRow("overflow, negative exponent") << "1" + QString(400, u'0') + "e-10" << false << n;
    // The exponent has more digits than a 64-bit integer can hold, and the text must still be
    // recognised as too large instead of having its exponent wrap round.
    QTest::newRow("overflow, huge exponent") << "1e99999999999999999999999" << false << n;
    QTest::newRow("largest double") << "1.7976931348623157e308" << true << 1.7976931348623157e308;
    QTest::newRow("unit") << "5mm" << false << n;
}

void TestTextNum::isNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    QCOMPARE(is_number(text), ok);
    // The predicate and the converter have to agree: what is_number refuses, to_float must refuse
    // by throwing, not by returning a default.
    if (ok)
        QCOMPARE(to_float(text), value);
    else
        QVERIFY_THROWS_EXCEPTION(CalcError, to_float(text));
}

void TestTextNum::interpreterReference_data()
{
    // What the interpreter's float() and int() make of texts at the edges of the grammar,
    // computed by tests/core/textnum_reference.py.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("as_float");  // repr, or "error"
    QTest::addColumn<QString>("as_int");    // decimal, or "error"
    // Each line has three tab-separated columns: the text as hex of its UTF-8 bytes, the float
    // result and the int result. Hex lets a text hold tabs and line breaks without upsetting the
    // two splits below.
    QFile f(QStringLiteral(VELMORA_SOURCE_DIR "/tests/core/textnum_reference.tsv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    int n = 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> col = line.split('\t');
        // Skips lines of another shape, such as the empty piece after a final newline.
        if (col.size() != 3)
            continue;
        // A leading byte-order mark is a character of the text here, not a mark to drop.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QString text = utf8.decode(QByteArray::fromHex(col[0]));
        // The running number keeps row names distinct when two texts share their first 24 hex
        // digits, that is, their first 12 bytes.
        QTest::addRow("%d: %s", ++n, col[0].left(24).constData())
            << text << QString::fromLatin1(col[1]) << QString::fromLatin1(col[2]);
    }
    // Guards against a cut-off or badly split table, which would otherwise let the test pass with
    // hardly a row checked.
    QVERIFY(n > 100);
}

void TestTextNum::interpreterReference()
{
    QFETCH(QString, text);
    QFETCH(QString, as_float);
    QFETCH(QString, as_int);
    // inf and nan read, but are no numbers here.
    const bool number = as_float != QLatin1String("error") &&
                        !as_float.contains(QLatin1String("inf")) &&
                        !as_float.contains(QLatin1String("nan"));
    // Overflow is covered as well: the interpreter reads 1e400 as inf, so such a row counts as no
    // number.
    QCOMPARE(is_number(text), number);
    // Compared as text because QCOMPARE on doubles is fuzzy and takes -0.0 for 0.0, while the
    // shortest digits differ as soon as one bit does.
    if (number)
        QCOMPARE(float_text(to_float(text)), as_float);  // the same double, so the same repr
    QCOMPARE(is_int(text), as_int != QLatin1String("error"));
    if (is_int(text)) {
        // Past the range of long long the value saturates on the right side.
        const QByteArray d = as_int.toLatin1();
        // from_chars leaves want untouched when the value is out of range, so the limit has to be
        // chosen from the sign of the text.
        long long want = 0;
        if (std::from_chars(d.constData(), d.constData() + d.size(), want).ec ==
            std::errc::result_out_of_range)
            want = d.startsWith('-') ? std::numeric_limits<long long>::min()
                                     : std::numeric_limits<long long>::max();
        QCOMPARE(to_int(text), want);
    }
}

void TestTextNum::toFloatError()
{
    try {
        to_float(QStringLiteral("a'b"));
        QFAIL("no error");
    } catch (const CalcError &e) {
        // The offending text is quoted in single quotes, and a quote inside it gets a backslash:
        // a'b is shown as 'a\'b'.
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("could not convert string to float: 'a\\'b'"));
    }
}

void TestTextNum::isBlank()
{
    // Empty text counts as blank, and so do the separators \x1c to \x1f, of which the two ends are
    // tried.
    for (const char16_t *blank : {u"", u" ", u"\t\r\n", u"\u3000\u00a0", u"\x1c\x1f", u"\u2028"})
        QVERIFY(vm::is_blank(QString::fromUtf16(blank)));
    // \x1b lies just below that separator range, and the zero-width space is not white space
    // despite being invisible.
    for (const char16_t *text : {u"0", u" x ", u"\u200b", u"\x1b"})
        QVERIFY(!vm::is_blank(QString::fromUtf16(text)));
}

void TestTextNum::toInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qlonglong>("value");
    QTest::newRow("plain") << "12" << true << 12LL;
    QTest::newRow("signed blank") << " -7 " << true << -7LL;
    QTest::newRow("leading zeros") << "007" << true << 7LL;
    QTest::newRow("underscore") << "1_000" << true << 1000LL;
    QTest::newRow("full-width") << QString::fromUtf8("２０") << true << 20LL;
    // Integers too long for the type are still valid and stop at its limit; they are neither
    // rejected nor wrapped.
    QTest::newRow("huge") << "1234567890123456789012345" << true
                          << std::numeric_limits<qlonglong>::max();
    QTest::newRow("huge negative")
        << "-1234567890123456789012345" << true << std::numeric_limits<qlonglong>::min();
    // The integer grammar is narrower than that of is_number, which accepts both 2.5 and 1e3.
    QTest::newRow("fraction") << "2.5" << false << 0LL;
    QTest::newRow("empty") << "" << false << 0LL;
    QTest::newRow("exp") << "1e3" << false << 0LL;
}

void TestTextNum::toInt()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qlonglong, value);
    QCOMPARE(is_int(text), ok);
    if (ok) {
        QCOMPARE(to_int(text), value);
        // Reads as an implication: if the expected value is above 200, the result must be too. A
        // caller's upper-limit check then still trips on the 25-digit row, where a wrapped value
        // could slip under the limit.
        QVERIFY(to_int(text) > 200 || value <= 200);
    } else {
        QVERIFY_THROWS_EXCEPTION(CalcError, to_int(text));
    }
}

void TestTextNum::roundTo_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("expected");
    // 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digit: 0.12
    // and 0.38.
    QTest::newRow("tie to even down") << 0.125 << 2 << 0.12;
    QTest::newRow("tie to even up") << 0.375 << 2 << 0.38;
    // 2.675 is stored slightly below its decimal value, so it is no tie and rounds down.
    // Multiplying by 100 first could round to 267.5 and lose that difference.
    QTest::newRow("binary below tie") << 2.675 << 2 << 2.67;
    QTest::newRow("4 places tie") << 0.03125 << 4 << 0.0312;
    QTest::newRow("3 places") << 0.79449 << 3 << 0.794;
    // Stored as about -1.00499999999999989, so it is nearer to -1.0 than to -1.01.
    QTest::newRow("negative") << -1.005 << 2 << -1.0;
    QTest::newRow("zero places") << 2.5 << 0 << 2.0;
    QTest::newRow("large") << 123456.789 << 1 << 123456.8;
}

void TestTextNum::roundTo()
{
    QFETCH(double, x);
    QFETCH(int, n);
    QFETCH(double, expected);
    QCOMPARE(round_to(x, n), expected);
}

void TestTextNum::roundInt()
{
    // round_int sends ties to the even neighbour, while int_of below drops the fraction towards
    // zero: -2.9 becomes -2.
    QCOMPARE(round_int(2.5), 2LL);
    QCOMPARE(round_int(3.5), 4LL);
    QCOMPARE(round_int(-2.5), -2LL);
    QCOMPARE(int_of(-2.9), -2LL);
    QVERIFY_THROWS_EXCEPTION(CalcError, round_int(std::numeric_limits<double>::infinity()));
    QVERIFY_THROWS_EXCEPTION(CalcError, int_of(std::nan("")));
    // The ends of the integer range: -2^63 exists, 2^63 and beyond do not.
    QCOMPARE(int_of(-9223372036854775808.0), std::numeric_limits<long long>::min());
    // The largest double below 2^63, which is 2^63 - 1024; it must pass unchanged.
    QCOMPARE(round_int(9223372036854774784.0), 9223372036854774784LL);
    // The first and last values are the nearest doubles outside the range: 2^63 itself, and -2^63
    // - 2048, since doubles of that size are 2048 apart.
    for (double past : {9223372036854775808.0, 1e300, -1e300, -9223372036854777856.0}) {
        // Taking both addresses in one list requires the two functions to have the same signature.
        for (auto f : {&round_int, &int_of}) {
            try {
                f(past);
                QFAIL("no error");
            } catch (const CalcError &e) {
                // The kind sets this apart from other CalcErrors, and the wording is the same for
                // values past either end.
                QCOMPARE(e.kind(), CalcError::Kind::Overflow);
                QCOMPARE(QString::fromUtf8(e.what()),
                         QStringLiteral("int too large to convert to C long"));
            }
        }
    }
}

void TestTextNum::floatText_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 600.0 << "600.0";
    QTest::newRow("fraction") << 0.794 << "0.794";
    QTest::newRow("negative zero") << -0.0 << "-0.0";
    // The sum is not the double nearest to 1.2, so all 17 digits are needed to read the same value
    // back.
    QTest::newRow("shortest digits") << 0.1 + 1.1 << "1.2000000000000002";
    // Positional form holds from 1e-4 up to, but not including, 1e16; outside it an exponent of at
    // least two digits is used, as in 5e-05.
    QTest::newRow("1e-4 positional") << 0.0001 << "0.0001";
    QTest::newRow("small exponent") << 5e-05 << "5e-05";
    QTest::newRow("big exponent") << 1e16 << "1e+16";
    QTest::newRow("big mantissa") << 1.231e19 << "1.231e+19";
    // The last double before the switch to exponent form, as doubles here are 2 apart.
    QTest::newRow("just below 1e16") << 9999999999999998.0 << "9999999999999998.0";
    QTest::newRow("tiny") << 1.5e-300 << "1.5e-300";
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << "inf";
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << "-inf";
    QTest::newRow("nan") << std::nan("") << "nan";
}

void TestTextNum::floatText()
{
    QFETCH(double, x);
    QFETCH(QString, text);
    QCOMPARE(float_text(x), text);
}

void TestTextNum::fixedText_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    // 1/16 and 3/16 are exact in binary, hence real ties: 0.0625 goes to the even 2 and 0.1875 to
    // the even 8.
    QTest::newRow("tie even") << 0.0625 << 3 << "0.062";
    QTest::newRow("tie even up") << 0.1875 << 3 << "0.188";
    QTest::newRow("pad") << 2.0 << 4 << "2.0000";
    QTest::newRow("zero places") << 2.5 << 0 << "2";
    QTest::newRow("negative zero") << -0.0 << 2 << "-0.00";
    // Too large for a 64-bit integer, so the digits cannot come from scaling into one.
    QTest::newRow("large") << 1e20 << 1 << "100000000000000000000.0";
}

void TestTextNum::fixedText()
{
    QFETCH(double, x);
    QFETCH(int, n);
    QFETCH(QString, text);
    QCOMPARE(fixed_text(x, n), text);
}

void TestTextNum::checkedMath()
{
    QCOMPARE(checked_div(1.0, 4.0), 0.25);
    QVERIFY_THROWS_EXCEPTION(CalcError, checked_div(1.0, 0.0));
    // Negative zero is a zero divisor too; plain division would give -inf here.
    QVERIFY_THROWS_EXCEPTION(CalcError, checked_div(1.0, -0.0));
    // There is no tolerance for tiny negatives left by rounding: a caller has to clamp them before
    // taking the root.
    QVERIFY_THROWS_EXCEPTION(CalcError, checked_sqrt(-1e-12));
    QCOMPARE(checked_sqrt(0.0), 0.0);
    QVERIFY_THROWS_EXCEPTION(CalcError, checked_log(0.0));
    QVERIFY_THROWS_EXCEPTION(CalcError, checked_log10(-1.0));
    // A negative base with a fractional exponent has no real result in floating point, where
    // std::pow would return NaN; it must throw instead.
    QVERIFY_THROWS_EXCEPTION(CalcError, checked_pow(-8.0, 1.0 / 3.0));
    try {
        // That this throws is settled above; here only the message is pinned.
        checked_div(1, 0);
    } catch (const CalcError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("float division by zero"));
    }
}

void TestTextNum::floorDiv_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("q");
    // The first two are where flooring the rounded quotient goes wrong.
    QTest::newRow("77.7 // 2.1") << 77.7 << 2.1 << 36.0;
    // 0.3 is stored slightly low and 0.1 slightly high, so the exact quotient lies just under 3
    // and its floor is 2.
    QTest::newRow("0.3 // 0.1") << 0.3 << 0.1 << 2.0;
    // The quotient is about -1e-16. Its floor is -1, however close to zero it lies.
    QTest::newRow("a hair below zero") << -8.881784197001252e-16 << 8.6 << -1.0;
    QTest::newRow("7 // 2") << 7.0 << 2.0 << 3.0;
    // Rounds towards minus infinity, not towards zero: -3.5 becomes -4, while -7 // -2 is 3.5 and
    // becomes 3.
    QTest::newRow("-7 // 2") << -7.0 << 2.0 << -4.0;
    QTest::newRow("7 // -2") << 7.0 << -2.0 << -4.0;
    QTest::newRow("-7 // -2") << -7.0 << -2.0 << 3.0;
    QTest::newRow("6 // 3") << 6.0 << 3.0 << 2.0;
    QTest::newRow("0 // 5") << 0.0 << 5.0 << 0.0;
}

void TestTextNum::floorDiv()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, q);
    QCOMPARE(floor_div(a, b), q);
    QVERIFY(std::signbit(floor_div(-0.0, 5.0)));  // -0.0 // 5 keeps its sign
    try {
        // Runs for each row's a, including 0.0, so zero over zero is reported as a zero division
        // as well.
        floor_div(a, -0.0);
        QFAIL("no error for a zero divisor");
    } catch (const CalcError &e) {
        QCOMPARE(e.kind(), CalcError::Kind::ZeroDivision);
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("float floor division by zero"));
    }
}

void TestTextNum::asctime()
{
    const QDateTime t(QDate(2026, 1, 5), QTime(9, 3, 2));
    // A one-digit day is padded with a blank, not a zero, which gives two blanks after the month.
    QCOMPARE(asctime_text(t), QStringLiteral("Mon Jan  5 09:03:02 2026"));
    // Fixes the time that asctime_now reads, making its text predictable; the lambda holds its own
    // copy of t.
    set_clock([t] { return t; });
    QCOMPARE(asctime_now(), QStringLiteral("Mon Jan  5 09:03:02 2026"));
    // An empty function removes the fixed clock so that it does not outlive this test.
    set_clock({});
    QCOMPARE(asctime_text(QDateTime(QDate(2026, 12, 21), QTime(23, 59, 59))),
             QStringLiteral("Mon Dec 21 23:59:59 2026"));
}

QTEST_APPLESS_MAIN(TestTextNum)
#include "test_textnum.moc"
