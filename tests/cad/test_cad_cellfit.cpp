// A text fitted into a table cell: the draftsman's order (narrower, then lower, never under
// the least height, then narrower still), the cell found from the lines around a point with
// the gaps its lines' widths ask, and on a small table of long entries the pixel reading
// finds every one clear of its lines and neighbours.
#include <QtTest>

#include "cad/cad.h"
#include "cad/cellfit.h"
#include "cad/inkread.h"
#include "cad/textcodes.h"

using namespace vm::cad;

class TestCadCellfit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR))); }
    void order_data();
    void order();
    void cell();
    void tableReadsClean();
};

void TestCadCellfit::order_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("room_w");
    QTest::addColumn<double>("room_h");
    QTest::addColumn<double>("least");
    QTest::addColumn<double>("height");  // from 3 mm
    QTest::addColumn<double>("wf");
    // "∅1016.0×14.2" is 28.74 wide at 3 mm (9.58 text heights).
    const QString pipe = QStringLiteral("∅1016.0×14.2");
    QTest::newRow("fits as it is") << "PL" << 14.0 << 6.0 << 2.5 << 3.0 << 1.0;
    QTest::newRow("narrowed") << pipe << 25.0 << 6.0 << 2.5 << 3.0 << 0.86;
    QTest::newRow("narrowed to the least factor") << pipe << 20.2 << 6.0 << 2.5 << 3.0 << 0.7;
    QTest::newRow("then lowered") << pipe << 18.0 << 6.0 << 2.5 << 18 / (9.58 * 0.7) << 0.7;
    QTest::newRow("at the least height, narrower still")
        << pipe << 12.0 << 6.0 << 2.5 << 2.5 << 0.5;
    QTest::newRow("lowered to the cell's height") << "PL" << 14.0 << 4.4 << 2.5 << 2.75 << 1.0;
    QTest::newRow("a low cell, never under the least") << "PL" << 14.0 << 2.0 << 2.5 << 2.5 << 1.0;
    QTest::newRow("a least above the height raises nothing")
        << pipe << 25.0 << 6.0 << 4.0 << 3.0 << 0.86;
    QTest::newRow("kept height, narrowed alone") << pipe << 12.0 << 6.0 << 3.0 << 3.0 << 0.41;
}

void TestCadCellfit::order()
{
    QFETCH(QString, text);
    QFETCH(double, room_w);
    QFETCH(double, room_h);
    QFETCH(double, least);
    QFETCH(double, height);
    QFETCH(double, wf);
    const CellFit f = fit_in_room(text, room_w, room_h, 3.0, least);
    QVERIFY2(std::fabs(f.height - height) < 1e-6, qPrintable(QString::number(f.height)));
    QCOMPARE(f.width_factor, wf);
    QVERIFY(text_width_estimate(text, f.height, f.width_factor) <= room_w + 1e-9);
}

// A cell of the frame's heavy line (0.5 mm) on the left and thin ones (0.18 mm) elsewhere,
// drawn at 1:25: the room keeps 0.3 mm and the half line off the nearer side, about the point.
void TestCadCellfit::cell()
{
    const double u = 25;
    Line left({0, 0}, {0, 16 * u}), mid({20 * u, 0}, {20 * u, 16 * u}),
        right({40 * u, 0}, {40 * u, 16 * u}), bottom({0, 0}, {40 * u, 0}),
        row({0, 8 * u}, {40 * u, 8 * u}), top({0, 16 * u}, {40 * u, 16 * u});
    left.Lineweight(50);
    for (Line *l : {&mid, &right, &bottom, &row, &top})
        l->Lineweight(18);
    const std::vector<const Line *> lines{&left, &mid, &right, &bottom, &row, &top};
    const std::optional<Cell> c = cell_around(lines, Point(10 * u, 4 * u), u);
    QVERIFY(c);
    QCOMPARE(c->box.x0, 0.0);
    QCOMPARE(c->box.x1, 20 * u);
    QCOMPARE(c->box.y1, 8 * u);
    QVERIFY(std::fabs(c->room.width() - (20 - 2 * 0.55) * u) < 1e-9);
    QVERIFY(std::fabs(c->room.height() - (8 - 2 * 0.39) * u) < 1e-9);
    // Above the table no line closes the cell.
    QVERIFY(!cell_around(lines, Point(10 * u, 20 * u), u));
    // A text set off its cell's middle keeps the room about it.
    QVERIFY(std::fabs(cell_around(lines, Point(5 * u, 4 * u), u)->room.width() - 8.9 * u) < 1e-9);
}

// A row of narrow cells with long entries, fitted, as the pixels read them.
void TestCadCellfit::tableReadsClean()
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    Block &ms = doc->ModelSpace();
    const QStringList entries = {"法兰型式",          "M1-203",         "∅1016.0×14.2",
                                 "法兰SO1000-150OSG", "HG/T21521-2014", "WWWWWWWWWWWW"};
    const double widths[] = {12, 9, 26, 38, 20, 10}, h = 6;
    std::vector<const Line *> lines;
    double x = 0;
    const auto line = [&](Point a, Point b, int lw) {
        Line *l = ms.AddLine(a, b);
        l->Lineweight(lw);
        lines.push_back(l);
    };
    line({0, 0}, {0, h}, 50);
    std::vector<Text *> texts;
    for (size_t i = 0; i < std::size(widths); ++i) {
        Text *t = ms.AddText(entries[int(i)], {x + widths[i] / 2, h / 2}, 2.5);
        t->halign = 1;
        t->valign = 2;
        t->align_point = t->insertion;
        texts.push_back(t);
        x += widths[i];
        line({x, 0}, {x, h}, i + 1 == std::size(widths) ? 50 : 18);
    }
    line({0, 0}, {x, 0}, 50);
    line({0, h}, {x, h}, 50);
    for (Text *t : texts) {
        QVERIFY(fit_text_in_cell(*t, lines, 1, 2.5));
        QVERIFY(t->height >= 2.5);
    }
    QVERIFY(texts[0]->width_factor < 1 && texts[0]->width_factor >= kLeastWidthFactor);
    QStringList found;
    for (const InkFinding &f : read_ink(*doc))
        found << describe(f);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    app->Quit();
}

QTEST_MAIN(TestCadCellfit)
#include "test_cad_cellfit.moc"
