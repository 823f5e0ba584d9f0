/*
 * Draws small drawings into images and PDF files and checks the outcome by pixels, by file
 * contents and by what is left on disk. Each test attaches to or starts the application, adds a
 * document, fills it, draws it and quits. Most picture tests turn a model point into a pixel with
 * pixel() and ask inked() whether something was painted there, so both rely on the document being
 * unchanged since it was drawn. The text box test chooses its own window instead and measures ink
 * by columns.
 */
#include <QtTest>
#include <QPainter>

#include "cad/cad.h"
#include "sample.h"
#include "support/file_limit.h"

using namespace vm::cad;

// Qt Test runs the private slots as tests; a slot whose name ends in _data runs before its
// namesake and supplies the rows that QFETCH reads there, so column names and types must match in
// both.
class TestCadRender : public QObject {
    Q_OBJECT
private slots:
    void pictureShowsTheEntities();
    void monochrome();
    void stackedCopiesStillShow();
    void lineTypes_data();
    void lineTypes();
    void textBoxHoldsTheText_data();
    void textBoxHoldsTheText();
    void plotToFile();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();

private:
    // One folder serves all tests of the object and is removed with it, so each test writes under
    // names of its own.
    QTemporaryDir m_dir;
};

// The pixel of a model point in a picture made by render_image.
static QPoint pixel(const Document &doc, const QSize &size, const Point &p)
{
    const Box w = plot_window(doc, false);
    // The smaller ratio fits the whole window, and the spare room is split evenly on both sides. A
    // window of 200 by 100 from (0, 0) in a 1000 by 1000 picture gives s = min(5, 10) = 5, ox = 0
    // and oy = 250.
    const double s = std::min(size.width() / w.width(), size.height() / w.height());
    const double ox = (size.width() - w.width() * s) / 2, oy = (size.height() - w.height() * s) / 2;
    // Model y grows upwards and image y downwards, hence the subtraction: in that example y = 0
    // lands on row 250 + 500 = 750 and y = 100 on row 250. int() drops the fraction, which the 2
    // pixels of play in inked() absorb.
    return QPoint(int(ox + (p.x - w.x0) * s), int(oy + w.height() * s - (p.y - w.y0) * s));
}

// Whether some pixel within 2 of at is not the background, and which colour it has.
static bool inked(const QImage &img, const QPoint &at, QColor *c = nullptr)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint q = at + QPoint(dx, dy);
            // A point near the edge has neighbours outside the picture, where there is no pixel to
            // read.
            if (!img.rect().contains(q))
                continue;
            const QColor px = img.pixelColor(q);
            // Faint grey from smoothed edges does not count, but a pale colour does: (255, 150,
            // 150) has lightness 202, too light for the first test, and saturation 105, enough for
            // the second.
            if (px.lightness() < 200 || px.saturation() > 100) {
                // The colour is that of the first hit, scanning from the top left, not of the
                // darkest pixel; without a hit c keeps its old value.
                if (c)
                    *c = px;
                return true;
            }
        }
    return false;
}

void TestCadRender::pictureShowsTheEntities()
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    sample::build(*doc);
    const QSize size(1600, 1000);
    const QString path = m_dir.filePath(QStringLiteral("sample.png"));
    QVERIFY(save_png(*doc, path, size));
    QImage img(path);
    // The picture is read back from the file, so the checks see what was saved; a file that failed
    // to load would give a null image and stop here.
    QCOMPARE(img.size(), size);
    QVERIFY(inked(img, pixel(*doc, size, Point(50, 0))));    // the long line
    QVERIFY(inked(img, pixel(*doc, size, Point(130, 50))));  // the circle's right side
    QVERIFY(inked(img, pixel(*doc, size, Point(140, 50))));  // the arc across 0, at 0
    QVERIFY(inked(img, pixel(*doc, size, Point(100, 5))));  // the arc from π to 2π, at its bottom
    QVERIFY(!inked(img, pixel(*doc, size, Point(60, 50))));   // …which has no left side
    QVERIFY(!inked(img, pixel(*doc, size, Point(115, 40))));  // inside the circle stays empty
    QVERIFY(!inked(img, pixel(*doc, size, Point(60, 70))));
    QVERIFY(inked(img, pixel(*doc, size, Point(260 + 40, 60))));  // the block's line, x 2, y 3
    QVERIFY(inked(img, pixel(*doc, size,
                             Point(260 + 50 + 4, 15))));  // the nested block's circle (an ellipse)
    QColor c;
    QVERIFY(inked(img, pixel(*doc, size, Point(230, 20)), &c));  // the vertical dimension on "标注"
    QVERIFY(c.green() > c.red());
    // The Chinese text is drawn (not empty boxes): ink inside its first glyph's box.
    int ink = 0;
    // t0 is the lower left corner in the model and t1 the upper right, so in the picture t1 has
    // the smaller y and the rows run from t1 to t0.
    const QPoint t0 = pixel(*doc, size, Point(0, 130)), t1 = pixel(*doc, size, Point(16, 138));
    for (int y = t1.y(); y <= t0.y(); ++y)
        for (int x = t0.x(); x <= t1.x(); ++x)
            ink += img.pixelColor(x, y).lightness() < 128;
    QVERIFY2(ink > 20, qPrintable(QString::number(ink)));
    app->Quit();
}

void TestCadRender::lineTypes_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("linetype");  // the line's own
    QTest::addColumn<bool>("dashed");
    QTest::newRow("by layer, dashed layer")
        << QStringLiteral("虚线") << QStringLiteral("ByLayer") << true;
    QTest::newRow("by layer, continuous layer")
        << QStringLiteral("实线") << QStringLiteral("ByLayer") << false;
    QTest::newRow("its own, continuous layer")
        << QStringLiteral("实线") << QStringLiteral("DASHED") << true;
    // The test gives this layer the type PHANTOM but loads only DASHED; such a line is expected to
    // be drawn unbroken.
    QTest::newRow("layer of an unloaded type")
        << QStringLiteral("未载入") << QStringLiteral("ByLayer") << false;
}

// A line is dashed by its own line type, else by its layer's.
void TestCadRender::lineTypes()
{
    QFETCH(QString, layer);
    QFETCH(QString, linetype);
    QFETCH(bool, dashed);
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    doc->Linetypes().Load(QStringLiteral("DASHED"));
    doc->Layers().Add(QStringLiteral("虚线")).linetype = QStringLiteral("DASHED");
    doc->Layers().Add(QStringLiteral("实线"));
    doc->Layers().Add(QStringLiteral("未载入")).linetype = QStringLiteral("PHANTOM");
    Line *l = doc->ModelSpace().AddLine({0, 0}, {200, 0});
    l->Layer(layer);
    l->Linetype(linetype);
    const QSize size(1000, 200);
    const QImage img = render_image(*doc, size);
    int ink = 0, gaps = 0;
    // Takes 361 samples, from 10 to 190 in steps of 0.5, clear of the line's ends so that the
    // empty space past them is not taken for gaps. As inked() looks 2 pixels to each side, a gap
    // counts only where five columns in a row are empty.
    for (double x = 10; x <= 190; x += 0.5)
        (inked(img, pixel(*doc, size, Point(x, 0))) ? ink : gaps)++;
    // Without this an empty picture, all gaps, would pass the dashed rows.
    QVERIFY(ink > 100);
    if (dashed)
        QVERIFY2(gaps > 50, qPrintable(QStringLiteral("%1 gaps").arg(gaps)));
    else
        QCOMPARE(gaps, 0);
    app->Quit();
}

void TestCadRender::textBoxHoldsTheText_data()
{
    QTest::addColumn<QString>("text");
    for (const char *t : {"450", "15625", "N1", "M12", "塔釜出料口", "∅219.0×6.0", "1:100"})
        QTest::newRow(t) << QString::fromUtf8(t);
}

// The box the layer gives a text (dimension fit, chains, extents) holds what the picture
// shows, and is not much wider.
void TestCadRender::textBoxHoldsTheText()
{
    QFETCH(QString, text);
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    MText *m = doc->ModelSpace().AddMText({0, 0}, 0, text);
    m->Height(10);
    m->AttachmentPoint(4);  // middle left
    const Box box = m->bbox();
    Box window = box;
    // The margin of 10 on every side lets ink that runs out of the box still land in the picture,
    // where it can be measured rather than cut off.
    window.add(Point(box.x0 - 10, box.y0 - 10));
    window.add(Point(box.x1 + 10, box.y1 + 10));
    const double px_per_mm = 10;
    QImage img(int(window.width() * px_per_mm), int(window.height() * px_per_mm),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&img);
        draw_document(p, *doc, window, QRectF(0, 0, img.width(), img.height()), px_per_mm,
                      PlotOptions());
    }
    // The starting values are crossed over, so a picture without ink leaves last below first and
    // fails the check after the loops.
    int first = img.width(), last = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (img.pixelColor(x, y).lightness() < 160) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    QVERIFY(last >= first);
    // The right edge of the last inked column is meant, hence last + 1: with window.x0 = -10,
    // columns 100 to 399 give ink from 0 to 30.
    const double ink0 = window.x0 + first / px_per_mm, ink1 = window.x0 + (last + 1) / px_per_mm;
    QVERIFY2(
        ink0 >= box.x0 - 0.5 && ink1 <= box.x1 + 0.5,
        qPrintable(
            QStringLiteral("ink %1..%2, box %3..%4").arg(ink0).arg(ink1).arg(box.x0).arg(box.x1)));
    // Keeps the box from being too generous: for a box from 0 to 30 the ink must reach at least
    // 25.5.
    QVERIFY2(ink1 >= box.x1 - 0.15 * box.width(),
             qPrintable(QStringLiteral("ink ends at %1, box at %2").arg(ink1).arg(box.x1)));
    app->Quit();
}

void TestCadRender::monochrome()
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    sample::add_layers(*doc);
    Circle *c = doc->ModelSpace().AddCircle({0, 0}, 10);
    c->Color(1);
    const QSize size(400, 400);
    // One drawing is painted twice, differing only in this option; the first picture proves that
    // the circle is red by itself, so the grey in the second comes from the option.
    PlotOptions colour, mono;
    mono.monochrome = true;
    QColor a, b;
    QVERIFY(inked(render_image(*doc, size, colour), pixel(*doc, size, Point(10, 0)), &a));
    QVERIFY(inked(render_image(*doc, size, mono), pixel(*doc, size, Point(10, 0)), &b));
    QVERIFY(a.red() > 200 && a.green() < 80);
    QVERIFY(b.saturation() < 30);
    app->Quit();
}

// Thousands of copies of one shape on one spot are painted a few dozen times only: the stack
// still shows, and a shape that differs in its ink or place is painted after it.
void TestCadRender::stackedCopiesStillShow()
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    sample::add_layers(*doc);
    auto &ms = doc->ModelSpace();
    for (int i = 0; i < 3000; ++i) {
        ms.AddLine({0, 0}, {100, 0});
        ms.AddLine({0, 40}, {100, 40});
        ms.AddText(QStringLiteral("8"), {0, 20}, 8);
    }
    // Both odd lines come after the stack, so they are met when the repeats have long been piling
    // up; telling shapes apart by place alone would lose this one, by colour alone the next.
    ms.AddLine({0, 0}, {100, 0})->Color(1);    // the same place, another colour
    ms.AddLine({0, 40}, {100, 41})->Color(7);  // the same colour, another place
    const QSize size(400, 400);
    const QImage img = render_image(*doc, size);
    QColor c;
    QVERIFY(inked(img, pixel(*doc, size, Point(50, 0)), &c));
    // Black, grey and white have red equal to green, so this holds only if the red line shows on
    // top of the stack.
    QVERIFY2(c.red() > c.green() + 80, qPrintable(c.name()));
    QVERIFY(inked(img, pixel(*doc, size, Point(50, 40))));
    QVERIFY(inked(img, pixel(*doc, size, Point(100, 41))));
    int ink = 0;
    // The box lies between the lines at y = 0 and y = 40, so the ink counted is the text's own.
    const QPoint t0 = pixel(*doc, size, Point(0, 20)), t1 = pixel(*doc, size, Point(6, 28));
    for (int y = t1.y(); y <= t0.y(); ++y)
        for (int x = t0.x(); x <= t1.x(); ++x)
            ink += img.pixelColor(x, y).lightness() < 128;
    QVERIFY2(ink > 20, qPrintable(QString::number(ink)));
    app->Quit();
}

void TestCadRender::plotToFile()
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    sample::build(*doc);
    Layout &l = doc->ActiveLayout();
    l.ConfigName(QStringLiteral("DWG To PDF.pc3"));
    l.StyleSheet(QStringLiteral("monochrome.ctb"));
    l.PlotWithLineweights(true);
    l.PlotRotation(0);
    l.PlotType(1);
    l.CenterPlot(true);
    const QString pdf = m_dir.filePath(QStringLiteral("图解.pdf"));
    QVERIFY(doc->Plot().PlotToFile(pdf));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(5);
    QCOMPARE(head, QByteArray("%PDF-"));
    QVERIFY(f.size() > 2000);
    // Limits instead of extents, and an unwritable place.
    l.PlotType(2);
    // The limits are set before plotting because plot type 2 takes its area from them.
    doc->limits_min = Point(0, 0);
    doc->limits_max = Point(420, 297);
    QVERIFY(doc->Plot().PlotToFile(m_dir.filePath(QStringLiteral("limits.pdf"))));
    QVERIFY(!doc->Plot().PlotToFile(m_dir.filePath(QStringLiteral("no/such/folder/x.pdf"))));
    // The refused plot must not create even the first folder of the missing path.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("no"))));
    app->Quit();
}

void TestCadRender::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::newRow("PDF plot") << true;
    QTest::newRow("PNG picture") << false;
}

void TestCadRender::failedWriteKeepsOldFile()
{
    // The write fails half-way (a file-size limit, as on a full disk).
    QFETCH(bool, pdf);
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    sample::build(*doc);
    // Each row gets its own folder, so the listing at the end sees nothing from the other row or
    // other tests.
    const QString dir =
        m_dir.filePath(pdf ? QStringLiteral("keep pdf") : QStringLiteral("keep png"));
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + (pdf ? QStringLiteral("/old.pdf") : QStringLiteral("/old.png"));
    {
        // The scope closes the file, so the old contents are on disk before the limit applies.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old\n");
    }
    QString why;
    bool ok = true;
    {
        // The limit covers just the write under test; the output must be larger than 4096 bytes
        // for the write to fail part of the way through.
        vm_test::FileSizeLimit limit(4096);
        ok = pdf ? plot_pdf(*doc, path, PlotOptions(), &why)
                 : save_png(*doc, path, QSize(1600, 1000), PlotOptions(), &why);
    }
    QVERIFY(!ok);
    QCOMPARE(why, vm_test::FileSizeLimit::reason());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old\n"));
    // The old file must be alone in the folder: a partly written file left beside it under another
    // name would show up here.
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    app->Quit();
}

// Creates the Qt application object before the tests run, which painting text needs. The moc
// output is included below because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestCadRender)
#include "test_cad_render.moc"
