/*
 * Drives the shipped drawing templates through the calls a drawing job makes (open, insert a sheet
 * block, explode, replace texts, scale) and measures what comes out. Each test attaches to the
 * application, opens one template, works on that document in memory without saving it over the
 * file, and quits the application as its last step. Order matters on the condition sheets: the
 * block is exploded before its placeholders are replaced, because replacement looks only at
 * entities standing directly in model space. The remaining tests check styles and layers, the fit
 * of trays, the reading by pixels and an outside reader.
 */
#include <QtTest>

#include "cad/cad.h"
#include "cad/inkread.h"
#include "sample.h"

using namespace vm::cad;

// The placeholders of the tab-1 title block in the order the drawing job replaces them.
static const char *const kPlaceholders[38] = {
    "jxklx",      "jxkbzh",     "fllxn1",     "fllxn2",     "fllxn3",     "fllxn4",
    "fllxn5",     "fllxt12",    "fllxl1",     "mfmlxn1",    "mfmlxn2",    "mfmlxn3",
    "mfmlxn4",    "mfmlxn5",    "mfmlxt12",   "mfmlxl1",    "第三十六个", "第三十七个",
    "第三十八个", "第三十五个", "第二十五个", "第二十六个", "第二十七个", "第二十八个",
    "第二十九个", "第十九个",   "第二十个",   "第二十一个", "第二十二个", "第二十三个",
    "第三十个",   "第三十一个", "第三十二个", "第三十三个", "第三十四个", "第二十四个",
    "第四个",     "第五个"};

static QString kovex(const char *file)
{
    // VELMORA_RUN_DIR has to be a string literal macro, since it is joined to the subdirectory
    // when compiling.
    return QStringLiteral(VELMORA_RUN_DIR "/kovex/") + QString::fromUtf8(file);
}

// The drawing job's replacement: the first text of model space that contains the placeholder.
static bool replace_first(Block &ms, const QString &find, const QString &value)
{
    // Matching is by containment and stops at the first hit in entity order, so a placeholder
    // standing in two texts would have only one of them replaced per call.
    for (Entity *e : ms)
        if ((e->EntityName() == QLatin1String("AcDbText") ||
             e->EntityName() == QLatin1String("AcDbMText")) &&
            e->TextString().contains(find)) {
            // The whole text is overwritten, so any words standing round the placeholder go with
            // it.
            e->TextString(value);
            return true;
        }
    // No text held the placeholder; conditionSheets turns this into a failure naming it.
    return false;
}

// Puts the contents of every reference to the named block into the space, then removes those
// references in a second pass, so that nothing is drawn twice. References to other blocks, nested
// ones that surface from the explosion included, stay until asked for by their own name.
static void explode_and_delete(Block &ms, const QString &name)
{
    for (Entity *e : ms)
        if (e->EntityName() == QLatin1String("AcDbBlockReference") && e->Name() == name)
            e->Explode();
    for (Entity *e : ms)
        if (e->EntityName() == QLatin1String("AcDbBlockReference") && e->Name() == name)
            e->Delete();
}

// The point a text is placed by. The caller must pass a Text or an MText: whatever is not a Text
// is cast to MText unchecked.
static Point anchor(const Entity *e)
{
    if (e->kind() == Kind::Text) {
        auto *t = static_cast<const Text *>(e);
        // A DXF text with any justification is positioned by its alignment point; its insertion
        // point counts only when both codes are 0.
        return (t->halign || t->valign) ? t->align_point : t->insertion;
    }
    return static_cast<const MText *>(e)->insertion;
}

// Qt Test runs each slot once for every row its _data partner adds; trayBlocks has no partner and
// runs once. A row's columns are fetched by name and type, so a renamed column must change in both
// slots.
class TestCadTemplates : public QObject {
    Q_OBJECT
private slots:
    void tablesAndNames_data();
    void tablesAndNames();
    void conditionSheets_data();
    void conditionSheets();
    void traySheets_data();
    void traySheets();
    void trayBlocks();
    void sheetsReadClean_data();
    void sheetsReadClean();
    void independentReaderAndRender_data();
    void independentReaderAndRender();
};

void TestCadTemplates::tablesAndNames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QList<int>>("factors");
    QTest::addColumn<QStringList>("blocks");
    QTest::newRow("tab 1") << kovex("c - COPY.dxf") << "qz1-"
                           << QList<int>{20, 25, 30, 35, 40, 45, 50, 60, 70, 80, 90, 100}
                           << QStringList{"c1", "c2", "c3", "qzt", "偶数板", "奇数板"};
    QTest::newRow("tab 2") << kovex("c-tb.dxf") << "tb1-"
                           << QList<int>{2, 4, 5, 6, 8, 10, 15, 20, 30, 40, 50, 60, 70}
                           << QStringList{"TBC1", "TBC2", "TBC3", "TBC4"};
    // With no prefix, factors or blocks, this row checks only the layers and their linetypes.
    QTest::newRow("tab 4") << kovex("fig.dxf") << "" << QList<int>{} << QStringList{};
}

void TestCadTemplates::tablesAndNames()
{
    QFETCH(QString, file);
    QFETCH(QString, prefix);
    QFETCH(QList<int>, factors);
    QFETCH(QStringList, blocks);
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Open(file);
    for (const char *l : {"设备轮廓线", "中心线", "标注", "虚线", "文本", "点划线"})
        doc->Layers().Item(QString::fromUtf8(l));
    QCOMPARE(doc->Layers().Item(QStringLiteral("中心线")).linetype, QStringLiteral("CENTER"));
    QCOMPARE(doc->Layers().Item(QStringLiteral("点划线")).linetype, QStringLiteral("CENTER"));
    QCOMPARE(doc->Layers().Item(QStringLiteral("虚线")).linetype, QStringLiteral("DASHED"));
    // An empty prefix marks the template for which no active layer is demanded.
    if (!prefix.isEmpty())
        QCOMPARE(doc->ActiveLayer().Name(), QStringLiteral("设备轮廓线"));
    // Every reduction needs a style named prefix plus factor, such as qz1-25, whose linear factor
    // undoes that reduction in the dimension's text.
    for (int f : factors) {
        DimStyle &s = doc->DimStyles().Item(prefix + QString::number(f));
        QCOMPARE(s.linear_factor, double(f));
        QVERIFY(s.text_height >= 2.5 && s.text_height <= 5);
        // A dimension drawn full size and reduced by 1/f shows full-size millimetres.
        doc->ActiveDimStyle(s);
        // The style is made current first because nothing else here ties the dimension to it. At
        // factor 20 the 1250 long dimension shrinks to 62.5, and 62.5 × 20 reads 1250 again.
        DimAligned *d = doc->ModelSpace().AddDimAligned({0, 0}, {1250, 0}, {625, -300});
        d->ScaleEntity({0, 0, 0}, 1.0 / f);
        QCOMPARE(d->DimensionText(), QStringLiteral("1250"));
        // The text height must still be the style's own after scaling: only the geometry is
        // reduced, or the figures would become unreadably small.
        QCOMPARE(d->TextHeight(), s.text_height);
        // Removed so that the next factor starts without this dimension in model space.
        d->Delete();
    }
    for (const QString &b : blocks)
        QVERIFY(doc->Blocks().Item(b).Count() > 0);
    app->Quit();
}

void TestCadTemplates::conditionSheets_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("factor");
    QTest::addColumn<double>("Hc");  // the overall height H_TOTAL
    QTest::addColumn<double>("D");
    QTest::addColumn<bool>("clear");  // the column stays left of the tables
    const struct {
        const char *s;
        double leng;
    } sheets[] = {{"A1", 821}, {"A2", 580}, {"A3", 410}};
    for (const auto &s : sheets)
        for (int f : {20, 50, 100})
            for (double ratio : {0.5, 0.8}) {  // both ends of the band the factor is chosen for
                // For A1 at 1:20 and ratio 0.5 this gives 821 × 20 × 0.5 = 8210, and a diameter of
                // 800 once rounded to hundreds. A1 at 1:100 and 0.8 gives 65680, whose 6600 is cut
                // to the upper limit of 5000.
                const double H = ratio * s.leng * f;
                // A column ten diameters high, in the form's diameters.
                const double D = std::clamp(std::round(H / 10 / 100) * 100, 400.0, 5000.0);
                // The fixed offsets of the annotations (1500 right of the shell) do not shrink
                // with the column: at 1:20 they reach the tables of A2 and A3.
                const bool clear = !(f == 20 && QString::fromLatin1(s.s) != QLatin1String("A1"));
                QTest::addRow("%s 1:%d %.1f", s.s, f, ratio)
                    << QString::fromLatin1(s.s) << f << H << D << clear;
            }
    // The worked column (D 1200, H 15625) on each sheet at the factor it gets.
    QTest::newRow("A1 worked column") << "A1" << 25 << 15625.0 << 1200.0 << true;
    QTest::newRow("A2 worked column") << "A2" << 35 << 15625.0 << 1200.0 << true;
    QTest::newRow("A3 worked column") << "A3" << 50 << 15625.0 << 1200.0 << true;
    // Where that diameter's annotations begin to reach the tables.
    QTest::newRow("A2 D 1200 at 1:25") << "A2" << 25 << 10000.0 << 1200.0 << true;
    // The balloons land R + 1500 = 2100 right of the axis: 84 on the sheet at 1:25, still left of
    // the tables, but 105 at 1:20.
    QTest::newRow("A2 D 1200 at 1:20") << "A2" << 20 << 8000.0 << 1200.0 << false;
    QTest::newRow("A3 D 1200 at 1:40") << "A3" << 40 << 12000.0 << 1200.0 << true;
    // The same 2100 comes to 52.5 on the sheet at 1:40 and 60 at 1:35, and the tables begin in
    // between.
    QTest::newRow("A3 D 1200 at 1:35") << "A3" << 35 << 10000.0 << 1200.0 << false;
}

// Fills a condition sheet as the drawing job does, checks that each value landed in its own cell,
// then draws the outermost parts of a column and checks that they fit the border.
void TestCadTemplates::conditionSheets()
{
    QFETCH(QString, sheet);
    QFETCH(int, factor);
    QFETCH(double, Hc);  // here the overall height H_TOTAL
    QFETCH(double, D);
    QFETCH(bool, clear);
    // Heights are measured from y = 0, with H1 above it and G at the foot below. For D 1200 and a
    // height of 15625, H1 is 25 + 300 = 325, the cylinder 12300 and G −15300, so that H1 − G gives
    // the overall height back.
    const double R = D / 2, h1 = D <= 2000 ? 25 : 40, H1 = h1 + D / 4, Ha = 3000;
    const double H_Cylinder = Hc - H1 - Ha, H_TOTAL = Hc, G = -H_Cylinder - Ha;
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Open(kovex("c - COPY.dxf"));
    doc->ActiveDimStyle(doc->DimStyles().Item(QStringLiteral("qz1-%1").arg(factor)));
    // The block takes the sheet's last digit: A2 uses c2.
    const QString block = QStringLiteral("c") + sheet.right(1);
    Point at;
    if (sheet == QLatin1String("A1"))
        at = Point(675.0, (-H_Cylinder - Ha + H1 + 150 + 300) / 2);
    else if (sheet == QLatin1String("A2"))
        at = Point(-104.0 * factor, -H_Cylinder - Ha - (290.0 * factor - H_TOTAL / 2));
    else
        at = Point(-73.0 * factor, -H_Cylinder - Ha - (190.0 * factor - H_TOTAL / 2));
    // Where each placeholder stands in the block, and that it stands there once.
    Block &def = doc->Blocks().Item(block);
    // Anchors are read from the block definition, before any text changes, and keyed by
    // placeholder; they are the expected positions for the check further down.
    QHash<QString, Point> cell;
    for (Entity *e : def)
        if (e->kind() == Kind::Text || e->kind() == Kind::MText)
            for (const char *ph : kPlaceholders)
                if (e->TextString() == QString::fromUtf8(ph)) {
                    // A second copy would survive replace_first and leave the expected position
                    // ambiguous.
                    QVERIFY2(!cell.contains(e->TextString()), ph);
                    cell[e->TextString()] = anchor(e);
                }
    QCOMPARE(cell.size(), 38);
    Block &ms = doc->ModelSpace();
    // Inserted enlarged by the factor, because the column is drawn full size and everything is
    // reduced together at the end.
    ms.InsertBlock(at, block, factor, factor, 1.0, 0.0);
    explode_and_delete(ms, block);
    // Values unlike every placeholder, in the job's order.
    for (int i = 0; i < 38; ++i)
        QVERIFY2(
            replace_first(ms, QString::fromUtf8(kPlaceholders[i]), QStringLiteral("值%1").arg(i)),
            kPlaceholders[i]);
    // Exploded only after the replacements, so they never see texts held in this block; the loop
    // below still checks those texts for leftover placeholders.
    explode_and_delete(ms, QStringLiteral("qzt"));
    // The same placement as the insertion above, used to carry a block position into model space.
    const Affine place = Affine::insert(Point(), at, factor, factor, 0);
    QHash<QString, Point> got;
    for (Entity *e : ms) {
        QVERIFY(e->EntityName() != QLatin1String("AcDbBlockReference"));
        if (e->kind() != Kind::Text && e->kind() != Kind::MText)
            continue;
        // Tested by containment, so a placeholder left inside a longer text is caught too.
        for (const char *ph : kPlaceholders)
            QVERIFY2(!e->TextString().contains(QString::fromUtf8(ph)), ph);
        if (e->TextString().startsWith(QStringLiteral("值")))
            got[e->TextString()] = anchor(e);
    }
    for (int i = 0; i < 38; ++i) {
        const QString ph = QString::fromUtf8(kPlaceholders[i]);
        // Value i must stand where placeholder i stood, which also catches a replacement that hit
        // another cell. The tolerance grows with the factor, so it amounts to 1e-6 on the reduced
        // sheet.
        QVERIFY(distance(got.value(QStringLiteral("值%1").arg(i)), place.map(cell[ph])) <
                1e-6 * factor);
    }
    // What the condition diagram draws farthest out, at full size: the overall height
    // dimension R + 1350 right of the axis, the balloons landing R + 1500 right and R + 650
    // left of it and up to 5·H1 + 150 above the tangent line, the diameter 300 below the
    // foot and the axis H1 below it; then reduced as the drawing job reduces it.
    const int first = ms.Count();
    // The leader takes its points as one flat list of x, y, z triples, arrow first and landing
    // second.
    auto balloon = [&](const Point &arrow, const Point &landing, const char *text) {
        MLeader *m = ms.AddMLeader({arrow.x, arrow.y, 0, landing.x, landing.y, 0});
        m->TextString(QString::fromLatin1(text));
        m->TextHeight(130);
    };
    ms.AddLine({-R, 0}, {-R, G});
    ms.AddLine({R, 0}, {R, G});
    ms.AddLine({0, 1.4 * (H1 + 150)}, {0, -H_TOTAL});
    ms.AddDimAligned({0, H1}, {0, G}, {R + 1350, H1 / 2});
    ms.AddDimAligned({-R, G}, {R, G}, {0, G - 300});
    balloon({0, H1 + 150}, {R + 1500, 5 * H1 + 150}, "9");
    balloon({R + 150, -H_Cylinder / 2}, {R + 1500, -H_Cylinder / 2 + 300}, "16");
    balloon({-R - 150, -H_Cylinder + 750}, {-R - 650, -H_Cylinder + 750 + 2 * H1}, "6");
    Box column, frame, tables;
    // Walked by index because entities from first onward belong to the column and those before it
    // to the sheet. Each is scaled before its box is taken, so all three boxes are in sheet units.
    for (int i = 0; i < ms.Count(); ++i) {
        Entity *e = ms.Item(i);
        e->ScaleEntity({0, 0, 0}, 1.0 / factor);
        if (i >= first)
            column.add(e->bbox());
        else if (e->Layer() == QStringLiteral("图框") && e->Lineweight() == 70)
            frame.add(e->bbox());
        else if (e->Layer() == QStringLiteral("文本"))
            tables.add(e->bbox());
    }
    QVERIFY2(column.x0 > frame.x0 && column.x1 < frame.x1 && column.y0 > frame.y0 &&
                 column.y1 < frame.y1,
             qPrintable(QStringLiteral("column %1..%2 × %3..%4, border %5..%6 × %7..%8")
                            .arg(column.x0)
                            .arg(column.x1)
                            .arg(column.y0)
                            .arg(column.y1)
                            .arg(frame.x0)
                            .arg(frame.x1)
                            .arg(frame.y0)
                            .arg(frame.y1)));
    // Compared for equality, not just required to be clear: rows marked false must really overlap
    // the tables, so a shift of the limit in either direction fails.
    QCOMPARE(column.x1 < tables.x0, clear);
    app->Quit();
}

void TestCadTemplates::traySheets_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("factor");
    QTest::addColumn<double>("D");
    const struct {
        const char *s;
        double len;
    } sheets[] = {{"A1", 821}, {"A2", 580}, {"A3", 410}, {"A4", 280}};
    // The diameter follows from the sheet's length and factor: for A4 at 1:2 it is 0.6 × 280 × 2 /
    // 1.25 = 268.8.
    for (const auto &s : sheets)
        for (int f : {2, 8, 70})
            QTest::addRow("%s 1:%d", s.s, f)
                << QString::fromLatin1(s.s) << f << 0.6 * s.len * f / 1.25;  // the largest tray
}

void TestCadTemplates::traySheets()
{
    QFETCH(QString, sheet);
    QFETCH(int, factor);
    QFETCH(double, D);
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Open(kovex("c-tb.dxf"));
    Block &ms = doc->ModelSpace();
    // The reduced tray with its dimensions, as the outline draws them.
    const double R = D / 2;
    ms.AddCircle({0, 0}, R);
    // The style has to be current before the dimension is added.
    doc->ActiveDimStyle(doc->DimStyles().Item(QStringLiteral("tb1-%1").arg(factor)));
    DimAligned *dim = ms.AddDimAligned({0, R}, {0, -R}, {-1.5 * R, 0});
    dim->TextHeight(6);
    ms.AddLine({-1.1 * R, 0}, {1.1 * R, 0})->Layer(QStringLiteral("点划线"));
    ms.AddLine({0, -1.1 * R}, {0, 1.1 * R})->Layer(QStringLiteral("点划线"));
    // Unlike the condition sheets, only the tray is reduced: this runs before the sheet block goes
    // in, and that block is inserted at scale 1.
    for (Entity *e : ms)
        e->ScaleEntity({0, 0, 0}, 1.0 / factor);
    // Taken before the insertion, while the sheet's border and title block cannot widen it.
    const Box tray = ms.extents();
    const QString block = QStringLiteral("TBC") + sheet.right(1);
    // The offset is divided by the factor, so the sheet lies 50 to the left at 1:2 but only about
    // 1.4 at 1:70; the tray must fit in each case.
    ms.InsertBlock({-100.0 / factor, 0, 0}, block, 1, 1, 1, 0);
    explode_and_delete(ms, block);
    // Counted instead of stopping at the first hit, so that a missing or a doubled field fails the
    // test.
    int scale = 0, xx = 0;
    for (Entity *e : ms) {
        if (e->kind() != Kind::Text && e->kind() != Kind::MText)
            continue;
        if (e->TextString().contains(QStringLiteral("factor"))) {
            e->TextString(QStringLiteral("1:%1").arg(factor));
            ++scale;
        }
        if (e->TextString().contains(QStringLiteral("XX"))) {
            e->TextString(QStringLiteral("26"));
            ++xx;
        }
    }
    QCOMPARE(scale, 1);
    QCOMPARE(xx, 1);
    Box frame, title;
    for (Entity *e : ms) {
        if (e->Layer() == QStringLiteral("图框") && e->Lineweight() == 70)
            frame.add(e->bbox());
        if (e->Layer() == QStringLiteral("文本"))
            title.add(e->bbox());
    }
    QVERIFY(tray.x0 > frame.x0 && tray.x1 < frame.x1 && tray.y0 > frame.y0 && tray.y1 < frame.y1);
    // Either separation is enough: the tray wholly above the title block or wholly to its left.
    QVERIFY(tray.y0 > title.y1 || tray.x1 < title.x0);  // clear of the title block
    app->Quit();
}

void TestCadTemplates::trayBlocks()
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Open(kovex("c - COPY.dxf"));
    Block &ms = doc->ModelSpace();
    // The diameter and spacing are not multiples of ten on purpose of the scale check: int(120.5)
    // gives 120 and int(45.5) gives 45, so the tray is drawn slightly smaller than the shell.
    const double D = 1205, HT = 455, R = D / 2, y0 = -800;
    BlockReference *even =
        ms.InsertBlock({-R, y0, 0}, QStringLiteral("偶数板"), int(D / 10), int(HT / 10), 1.0, 0.0);
    BlockReference *odd = ms.InsertBlock({R, y0 - HT, 0}, QStringLiteral("奇数板"), int(D / 10),
                                         int(HT / 10), 1.0, 0.0);
    QCOMPARE(even->XScaleFactor(), 120.0);
    QCOMPARE(even->YScaleFactor(), 45.0);
    for (BlockReference *b : {even, odd}) {
        const Box box = b->bbox();
        const double level = b->InsertionPoint().y;
        QVERIFY(box.x0 >= -R - 1e-9 && box.x1 <= R + 1e-9);   // between the walls
        QVERIFY(box.y0 > level - HT && box.y1 < level + HT);  // within one tray spacing
        // Guards against a block that fits between the walls only because it is far too small:
        // here it must be wider than 843.5.
        QVERIFY(box.width() > 0.7 * D);
    }
    // The even tray runs from the left wall, the odd one from the right wall.
    QVERIFY(std::fabs(even->bbox().x0 + R) < 1e-9);
    // The odd tray is inserted at the right wall with a positive x scale, so its block has to be
    // drawn leftward from its base point.
    QVERIFY(std::fabs(odd->bbox().x1 - R) < 1e-9);
    app->Quit();
}

// Each sheet as the template draws it, read by its pixels: no text, its placeholders among
// them, touches a line or stands nearer another text than the reading's clearance.
void TestCadTemplates::sheetsReadClean_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    for (const char *b : {"c1", "c2", "c3"})
        QTest::newRow(b) << kovex("c - COPY.dxf") << QString::fromLatin1(b);
    for (const char *b : {"TBC1", "TBC2", "TBC3", "TBC4"})
        QTest::newRow(b) << kovex("c-tb.dxf") << QString::fromLatin1(b);
}

void TestCadTemplates::sheetsReadClean()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    // The working directory belongs to the whole process and stays changed for the tests that
    // follow.
    QVERIFY(QDir::setCurrent(QStringLiteral(VELMORA_RUN_DIR)));  // the renderer's fonts
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Open(file);
    // Left as a reference with its placeholders unreplaced, so the template itself is judged and
    // not a filled sheet.
    doc->ModelSpace().InsertBlock({0, 0, 0}, sheet, 1, 1, 1, 0);
    QStringList found;
    // All findings are gathered before the check, so one failure lists every spot on the sheet.
    for (const InkFinding &f : read_ink(*doc))
        found << describe(f);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    app->Quit();
}

void TestCadTemplates::independentReaderAndRender_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("tab 1") << kovex("c - COPY.dxf");
    QTest::newRow("tab 2") << kovex("c-tb.dxf");
    QTest::newRow("tab 4") << kovex("fig.dxf");
}

void TestCadTemplates::independentReaderAndRender()
{
    QFETCH(QString, file);
    // An empty string means ezdxf had nothing to report; otherwise the text becomes the failure
    // message. This looks at the file on disk, before the application opens it.
    const QString unclean = sample::ezdxf_unclean(file);
    QVERIFY2(unclean.isEmpty(), qPrintable(unclean));
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Open(file);
    QTemporaryDir dir;
    // Only the success of rendering and writing is checked, not the picture; the temporary
    // directory removes the image when it goes out of scope.
    QVERIFY(save_png(*doc, dir.filePath(QStringLiteral("t.png")), QSize(600, 600)));
    app->Quit();
}

// Supplies main and runs the slots; the moc file is included after it because a Q_OBJECT class
// declared in a source file needs its generated code in the same unit.
QTEST_MAIN(TestCadTemplates)
#include "test_cad_templates.moc"
