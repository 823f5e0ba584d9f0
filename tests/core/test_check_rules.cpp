// The two rules every tab's handlers share: the numbered problem lines of an input check
// and the boundary that keeps a handler's failure away from the event loop.
#include <QtTest>

#include <stdexcept>

#include "core/guard.h"
#include "core/problems.h"

class TestCheckRules : public QObject {
    Q_OBJECT
private slots:
    void problemLines_data();
    void problemLines();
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
