// The offscreen chart of tabs 3 and 5: crop and resolution of the saved picture, and the
// family chart text is drawn in.
#include "stages/offscreen_figure.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using vm::stages::OffscreenFigure;

class TestOffscreenFigure : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR)); }
    void figureCropAndResolution();
    void chartFontFallback();
};

void TestOffscreenFigure::figureCropAndResolution()
{
    // A 4 x 3 inch figure at 150 dpi keeps its resolution and is cropped.
    OffscreenFigure figure(4, 3);
    figure.set_ranges(0, 1, 0, 1);
    figure.set_ticks(0.5, 1, 0.5, 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.png"));
    const QRect kept = figure.save_png(path, 150);
    const QImage img(path);
    QCOMPARE(img.size(), kept.size());
    QVERIFY(img.width() <= 600 && img.height() <= 450);
    QCOMPARE(img.dotsPerMeterX(), qRound(150 / 0.0254));
    // Pad of 0.1 in = 15 px of white around the drawn part.
    QCOMPARE(vm::stages::drawn_box(img).topLeft(), QPoint(15, 15));
    QCOMPARE(figure.render(150).size(), QSize(600, 450));
}

void TestOffscreenFigure::chartFontFallback()
{
    // "SimHei" is not installed here: chart text falls back to the program's own family.
    const QStringList before = vm::stages::chart_sans_serif();
    vm::stages::set_chart_sans_serif({QStringLiteral("SimHei")});
    const QString family = vm::stages::chart_font_family();
    qInfo() << "chart font:" << family;
    if (!QFontDatabase::hasFamily(QStringLiteral("SimHei"))) {
        const bool program_fonts =
            QFile::exists(QStringLiteral("fonts/SourceHanSansSC-Regular.otf"));
        QCOMPARE(family, program_fonts ? QStringLiteral("Source Han Sans SC")
                                       : QStringLiteral("Noto Sans CJK SC"));
    }
    // An installed first choice is used as it is.
    vm::stages::set_chart_sans_serif({QStringLiteral("No Such Family"), family});
    QCOMPARE(vm::stages::chart_font_family(), family);
    QCOMPARE(OffscreenFigure::font(10).family(), family);
    vm::stages::set_chart_sans_serif(before);
}

QTEST_MAIN(TestOffscreenFigure)
#include "test_offscreen_figure.moc"
