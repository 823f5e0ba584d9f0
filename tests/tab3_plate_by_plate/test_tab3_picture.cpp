// Tab-3 staircase picture: PNG at 300 dpi from a 10 x 8 inch figure, the staircase where
// the plates are, and the hand-over to the picture viewer.
#include "widgets/seams.h"
#include "tab3_plate_by_plate/tab3_job.h"
#include "stages/offscreen_figure.h"
#include "support/seam_fixtures.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using vm::stages::OffscreenFigure;
using vm::tab3::CalSolution;
using vm_test::OpenerCapture;

namespace {

// Runs cal() before handing the solution out, because a freshly constructed one has no plates yet
// and the staircase would have no steps to draw.
CalSolution worked()
{
    CalSolution s(0.5, 0.95, 0.05, 2.5, 0.6667, 0.3167, 1.4, -0.02);
    s.cal();
    return s;
}

// qGray weighs the channels 11:16:5 out of 32, so colour matters as well as brightness: pure red
// gives 87 and counts as dark, pure green gives 127 and does not.
bool dark(QRgb c) { return qGray(c) < 100; }

// Any dark pixel within r pixels of p.
bool dark_near(const QImage &img, QPoint p, int r = 4)
{
    // The default r of 4 scans a 9 x 9 square, which absorbs rounding and line width. The bounds
    // test comes first because pixel() is not valid outside the image, and a point near the
    // cropped edge can reach past it.
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (img.rect().contains(p + QPoint(dx, dy)) && dark(img.pixel(p + QPoint(dx, dy))))
                return true;
    return false;
}

}  // namespace

class TestTab3Picture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR)); }
    void savedPngAndViewer();
    void staircaseWherePlatesAre_data();
    void staircaseWherePlatesAre();
    void relativePathAndOverwrite();
    void unwritablePathFails();
    void viewerFailureIsReported();
};

void TestTab3Picture::savedPngAndViewer()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("阶梯图.png"));
    // Must exist before plot_curve runs, so that the hand-over lands in its urls.
    OpenerCapture opener;
    const CalSolution s = worked();
    QCOMPARE(s.plot_curve(path), QStringLiteral("打开成功"));
    QCOMPARE(opener.urls, QList<QUrl>{QUrl::fromLocalFile(path)});

    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage img = reader.read();
    QVERIFY(!img.isNull());
    // 300 dots per inch / 0.0254 m per inch = 11811.02, stored as a whole number.
    QCOMPARE(img.dotsPerMeterX(), 11811);  // 300 dpi
    QCOMPARE(img.dotsPerMeterY(), 11811);
    // Cropped from the 3000 x 2400 figure, but never to less than its plot area (7.75 x 6.16 in).
    QVERIFY2(img.width() < 3000 && img.width() > 2325, qPrintable(QString::number(img.width())));
    // The bounds are 8 in x 300 = 2400 and 6.16 in x 300 = 1848. Both are strict, so a picture
    // that was not cropped at all fails too.
    QVERIFY2(img.height() < 2400 && img.height() > 1848, qPrintable(QString::number(img.height())));

    // A second call writes the same picture.
    const QString again = dir.filePath(QStringLiteral("again.png"));
    QCOMPARE(s.plot_curve(again), QStringLiteral("打开成功"));
    QCOMPARE(QImage(again), img);
}

void TestTab3Picture::staircaseWherePlatesAre_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("drawn");
    // The worked example: first step at y = xd from 0.95 to x1 0.8839, then down to y2 0.906.
    QTest::newRow("first corner (x1, xd)") << 0.8839 << 0.95 << true;
    QTest::newRow("first step middle") << 0.915 << 0.95 << true;
    QTest::newRow("riser of plate 1") << 0.8839 << 0.928 << true;
    QTest::newRow("plate 4 point") << 0.5794 << 0.775 << true;
    // The tread at y8 0.4563 runs from x7 0.3402 to x8 0.2513, so 0.30 lies on it.
    QTest::newRow("tread to plate 8") << 0.30 << 0.4563 << true;
    QTest::newRow("last riser to diagonal") << 0.0499 << 0.08 << true;
    QTest::newRow("top mark x = xd") << 0.95 << 0.3 << true;
    QTest::newRow("bottom mark x = xw") << 0.05 << 0.025 << true;
    // 2.5 x 0.1 / (1 + 1.5 x 0.1) = 0.25 / 1.15 = 0.2174.
    QTest::newRow("equilibrium curve at 0.1") << 0.1 << 0.2174 << true;
    // The curve at 0.3 is only at 0.75 / 1.45 = 0.517, far outside the search square.
    QTest::newRow("empty above the curve") << 0.3 << 0.9 << false;
    QTest::newRow("empty below the diagonal") << 0.7 << 0.3 << false;
}

void TestTab3Picture::staircaseWherePlatesAre()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, drawn);
    const CalSolution s = worked();
    OffscreenFigure figure(10, 8);
    vm::tab3::draw_staircase(s, figure);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.png"));
    const QRect kept = figure.save_png(path, 300);
    const QImage img(path);
    // coordToPixel answers in layout pixels, so points are scaled up to 300 dpi. Cropping moved
    // the origin, hence the subtraction of the kept rectangle's left and top.
    const double scale = 300 / OffscreenFigure::kLayoutDpi;
    const QPoint p(qRound(figure.plot()->xAxis->coordToPixel(x) * scale) - kept.left(),
                   qRound(figure.plot()->yAxis->coordToPixel(y) * scale) - kept.top());
    QCOMPARE(dark_near(img, p), drawn);
}

void TestTab3Picture::relativePathAndOverwrite()
{
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // An existing file that is no picture: the image check below passes only if it is really
    // replaced.
    QFile junk(QStringLiteral("阶梯图.png"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    OpenerCapture opener;
    const QString mes = worked().plot_curve(QStringLiteral("阶梯图.png"));
    // Restored before the results are compared, because a failing QCOMPARE returns at once and
    // would leave later tests in the temporary directory.
    QDir::setCurrent(old);
    QCOMPARE(mes, QStringLiteral("打开成功"));
    const QString absolute = QDir(dir.path()).filePath(QStringLiteral("阶梯图.png"));
    QCOMPARE(opener.urls, QList<QUrl>{QUrl::fromLocalFile(absolute)});
    QVERIFY(!QImage(absolute).isNull());
    // Hidden files are listed too, so a leftover working file with a dot name would also fail
    // this.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"阶梯图.png"});
}

void TestTab3Picture::unwritablePathFails()
{
    QTemporaryDir dir;
    OpenerCapture opener;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             worked().plot_curve(dir.filePath("missing/阶梯图.png")));
    QVERIFY(opener.urls.isEmpty());
    // Neither a partial picture nor the absent "missing" directory may have been created.
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestTab3Picture::viewerFailureIsReported()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.png"));
    OpenerCapture opener;
    opener.answer = false;
    const QString mes = worked().plot_curve(path);
    // The prefix is 9 characters long, so a size above 9 demands a reason after it.
    QVERIFY2(mes.startsWith(QStringLiteral("打开图片时出错: ")) && mes.size() > 9, qPrintable(mes));
    // A viewer that fails to open does not cost the user the saved picture.
    QVERIFY(QFile::exists(path));
}

QTEST_MAIN(TestTab3Picture)
#include "test_tab3_picture.moc"
