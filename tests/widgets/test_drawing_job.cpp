// The drawing-job road's own rules: which save paths count as the tab's template.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "widgets/drawing_job.h"

class TestDrawingJob : public QObject {
    Q_OBJECT
private slots:
    void templatePaths_data();
    void templatePaths();
};

void TestDrawingJob::templatePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("is_template");
    // The template as the program names it, relative to the working folder.
    QTest::newRow("as named") << QStringLiteral("kovex//c - COPY.dxf") << true;
    QTest::newRow("single slash") << QStringLiteral("kovex/c - COPY.dxf") << true;
    QTest::newRow("through a detour") << QStringLiteral("./kovex/../kovex/c - COPY.dxf") << true;
    QTest::newRow("absolute") << QStringLiteral("@/kovex/c - COPY.dxf") << true;
    QTest::newRow("through a link") << QStringLiteral("@/link/c - COPY.dxf") << true;
    QTest::newRow("another name") << QStringLiteral("kovex/c - COPY (2).dxf") << false;
    QTest::newRow("other folder") << QStringLiteral("c - COPY.dxf") << false;
    QTest::newRow("other case") << QStringLiteral("kovex/C - COPY.DXF") << false;
    QTest::newRow("nothing chosen") << QString() << false;
}

void TestDrawingJob::templatePaths()
{
    QFETCH(QString, path);
    QFETCH(bool, is_template);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("kovex")));
    QFile t(dir.filePath(QStringLiteral("kovex/c - COPY.dxf")));
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.close();
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("kovex")), dir.filePath(QStringLiteral("link"))));
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    path.replace(QLatin1Char('@'), dir.path());
    const bool answer = vm::is_template_path(path, QStringLiteral("kovex//c - COPY.dxf"));
    QDir::setCurrent(old);
    QCOMPARE(answer, is_template);
}

QTEST_GUILESS_MAIN(TestDrawingJob)
#include "test_drawing_job.moc"
