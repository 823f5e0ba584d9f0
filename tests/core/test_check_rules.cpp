// The rules every tab's handlers share: the numbered problem lines of an input check, the
// message of a field that is no number, and the boundary that keeps a handler's failure
// away from the event loop.
#include <QtTest>

#include <stdexcept>

#include "core/guard.h"
#include "core/problems.h"
#include "core/textnum.h"

class TestCheckRules : public QObject {
    Q_OBJECT
private slots:
    void problemLines_data();
    void problemLines();
    void numberProblem_data();
    void numberProblem();
    void guardReports_data();
    void guardReports();
    void guardSurvivesItsReport();
    void guardOwnUnknownReport();
};

void TestCheckRules::problemLines_data()
{
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("lines");
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("one") << QStringList{QStringLiteral("【开孔区】孔径d0不能小于等于0")}
                         << QStringLiteral("    ❌1.【开孔区】孔径d0不能小于等于0\n");
    QStringList eleven;
    QString expected;
    for (int i = 1; i <= 11; ++i) {
        eleven << QStringLiteral("m%1").arg(i);
        expected += QStringLiteral("    ❌%1.m%1\n").arg(i);
    }
    // Two-digit numbers stay plain: no padding, no reordering.
    QTest::newRow("eleven") << eleven << expected;
}

void TestCheckRules::problemLines()
{
    QFETCH(QStringList, messages);
    QFETCH(QString, lines);
    vm::Problems p;
    for (const QString &m : messages)
        p.add(m);
    QCOMPARE(p.empty(), messages.isEmpty());
    QCOMPARE(p.messages(), messages);
    QCOMPARE(p.lines(), lines);
}

void TestCheckRules::numberProblem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");  // the field's not-a-number message
    QTest::addColumn<int>("sign");         // overflow_sign of the text
    QTest::addColumn<QString>("expected");
    const QString in = QStringLiteral("【开孔区】孔径d0中含有非数字(或空)");
    const QString bare = QStringLiteral("【塔板尺寸】精馏段堰高hw1含有非数字(或空)");
    const QString noted =
        QStringLiteral("VLE数据中含有非数字(或空)，注：每一列数据之间不可以有空白列");
    const QString list = QStringLiteral("【主要尺寸】检修孔分布中含有除','的非数字(或空)");
    // Not a number at all: the message as given, whatever its form.
    QTest::newRow("empty") << "" << in << 0 << in;
    QTest::newRow("letters") << "abc" << bare << 0 << bare;
    QTest::newRow("unit") << "1e309mm" << in << 0 << in;
    QTest::newRow("inf") << "inf" << in << 0 << in;
    QTest::newRow("-Infinity") << "-Infinity" << in << 0 << in;
    QTest::newRow("nan") << "NaN" << in << 0 << in;
    QTest::newRow("hex") << "0x1p2000" << in << 0 << in;
    // Finite values, underflow included, never overflow.
    QTest::newRow("largest double") << "1.7976931348623157e308" << in << 0 << in;
    QTest::newRow("underflow") << "1e-400" << in << 0 << in;
    // Too large a literal: the field named, the not-a-number part and its note replaced.
    QTest::newRow("1e309") << "1e309" << in << 1 << "【开孔区】孔径d0数值过大";
    QTest::newRow("without 中") << "1e309" << bare << 1 << "【塔板尺寸】精馏段堰高hw1数值过大";
    QTest::newRow("with a note") << "1e400" << noted << 1 << "VLE数据数值过大";
    QTest::newRow("negative") << "-1e309" << in << -1 << "【开孔区】孔径d0绝对值过大";
    QTest::newRow("just past the largest")
        << "1.7976931348623159e308" << in << 1 << "【开孔区】孔径d0数值过大";
    QTest::newRow("many digits") << "1" + QString(400, u'0') << in << 1
                                 << "【开孔区】孔径d0数值过大";
    QTest::newRow("blanks, full-width, underscores")
        << QString::fromUtf16(u"　１_0e309 ") << in << 1 << "【开孔区】孔径d0数值过大";
    QTest::newRow("huge exponent")
        << "1e99999999999999999999" << in << 1 << "【开孔区】孔径d0数值过大";
    // A message of another form is kept: the list's items are not single numbers.
    QTest::newRow("other form kept") << "1e309" << list << 1 << list;
}

void TestCheckRules::numberProblem()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, sign);
    QFETCH(QString, expected);
    if (sign != 0)
        QVERIFY(!vm::is_number(text));
    QCOMPARE(vm::overflow_sign(text), sign);
    QCOMPARE(vm::number_problem(text, message), expected);
}

void TestCheckRules::guardReports_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("reports");
    QTest::newRow("no failure") << 0 << QStringList{};
    QTest::newRow("std::exception") << 1 << QStringList{QStringLiteral("除数为零")};
    QTest::newRow("anything else") << 2 << QStringList{QStringLiteral("未知错误")};
}

void TestCheckRules::guardReports()
{
    QFETCH(int, kind);
    QFETCH(QStringList, reports);
    QStringList got;
    bool after = false;
    vm::guarded(
        [&] {
            if (kind == 1)
                throw std::runtime_error("除数为零");
            if (kind == 2)
                throw 42;
            after = true;
        },
        [&](const QString &why) { got << why; });
    QCOMPARE(got, reports);
    QCOMPARE(after, kind == 0);
}

void TestCheckRules::guardSurvivesItsReport()
{
    // A report that fails itself (a full disk under the log) must not take the program down.
    vm::guarded([] { throw std::runtime_error("x"); },
                [](const QString &) { throw std::bad_alloc(); });
}

void TestCheckRules::guardOwnUnknownReport()
{
    // With a report of its own for the unknown case, only that one runs for a non-standard throw.
    QStringList got;
    int unknown = 0;
    const auto report = [&](const QString &why) { got << why; };
    vm::guarded([] { throw 42; }, report, [&] { ++unknown; });
    vm::guarded([] { throw std::runtime_error("x"); }, report, [&] { ++unknown; });
    QCOMPARE(unknown, 1);
    QCOMPARE(got, QStringList{QStringLiteral("x")});
}

QTEST_APPLESS_MAIN(TestCheckRules)
#include "test_check_rules.moc"
