/*
 * Drives the drawing layer's DXF writer and reader from both sides: drawings built in memory are
 * saved and read back, by the layer itself and by ezdxf as a second opinion, and records written
 * by hand as pairs of group code and value are fed to the reader. Further tests damage a saved
 * file, make a save fail and compare resaved bytes with kept ones. The tests share one
 * application, which each attaches to or starts and quits at its end, so that the next begins
 * without its documents. They also share one temporary folder, where data rows of the same test
 * overwrite each other's files.
 */
#include <QtTest>

#include "cad/cad.h"
#include "sample.h"
#include "support/saved_bytes.h"
#include "support/file_limit.h"
#include "support/log_capture.h"

using namespace vm::cad;

// Qt Test runs the private slots in the order declared here; a slot with a _data partner runs once
// for each row the partner adds. saved_sample stands outside the slots section, so it is a helper
// and not run as a test.
class TestCadDxf : public QObject {
    Q_OBJECT
private slots:
    void roundTrip();
    void independentReader();
    void shownValueWritten();
    void overridesKeepMeasuring_data();
    void overridesKeepMeasuring();
    void movedTextReadBack();
    void heldTextRead_data();
    void heldTextRead();
    void failedSaveKeepsOldFile();
    void damagedFiles_data();
    void damagedFiles();
    void foreignDrawing();
    void recordsMadeOrSkipped_data();
    void recordsMadeOrSkipped();
    void resavedBytes_data();
    void resavedBytes();

private:
    // Lives as long as the test object and is removed with it, so files of one test are still
    // there during the later ones; a new test needs a file name of its own unless overwriting is
    // harmless.
    QTemporaryDir m_dir;
    // Builds the sample, saves it and leaves the application running with the document open:
    // callers go on with attach() and must quit it themselves. The path comes back through the
    // pointer, the document as the result, for comparing with what is read.
    std::shared_ptr<Document> saved_sample(QString *path)
    {
        auto app = Application::attach_or_start();
        auto doc = app->Documents().Add();
        sample::build(*doc);
        *path = m_dir.filePath(QStringLiteral("样例 drawing.dxf"));
        doc->SaveAs(*path);
        return doc;
    }
};

void TestCadDxf::roundTrip()
{
    QString path;
    auto doc = saved_sample(&path);
    auto app = Application::attach();
    auto back = app->Documents().Open(path);
    QCOMPARE(back->FullName(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(back->ModelSpace().Count(), doc->ModelSpace().Count());
    // Entities are paired by their index, so the order of the model space has to survive the file
    // as well as the entities themselves.
    for (int i = 0; i < doc->ModelSpace().Count(); ++i) {
        Entity *a = doc->ModelSpace().Item(i), *b = back->ModelSpace().Item(i);
        QCOMPARE(b->EntityName(), a->EntityName());
        QCOMPARE(b->Layer(), a->Layer());
        QCOMPARE(b->Color(), a->Color());
        // The left and the top edge stand for the geometry. The tolerance of 1e-6 allows for
        // coordinates having gone through decimal text.
        const Box ba = a->bbox(), bb = b->bbox();
        QVERIFY2(std::fabs(ba.x0 - bb.x0) < 1e-6 && std::fabs(ba.y1 - bb.y1) < 1e-6,
                 qPrintable(a->EntityName()));
        if (a->kind() == Kind::Text || a->kind() == Kind::MText || a->kind() == Kind::MLeader)
            QCOMPARE(b->TextString(), a->TextString());
        if (a->kind() == Kind::DimAligned || a->kind() == Kind::DimRotated) {
            // Casting b by the kind of a is sound because the entity names were found equal above;
            // a mismatch there has already left the test.
            auto *da = static_cast<Dimension *>(a), *db = static_cast<Dimension *>(b);
            QVERIFY(std::fabs(da->Measurement() - db->Measurement()) < 1e-6);
            QCOMPARE(db->TextHeight(), da->TextHeight());
            QCOMPARE(db->StyleName(), QStringLiteral("qz1-50"));
            QVERIFY(distance(da->TextPosition(), db->TextPosition()) < 1e-6);
        }
        if (a->kind() == Kind::MLeader)
            QCOMPARE(static_cast<MLeader *>(b)->vertices.size(),
                     static_cast<MLeader *>(a)->vertices.size());
    }
    QCOMPARE(back->Layers().Item(QStringLiteral("中心线")).linetype, QStringLiteral("CENTER"));
    QCOMPARE(back->Layers().Item(QStringLiteral("设备轮廓线")).lineweight, 50);
    QCOMPARE(back->DimStyles().Item(QStringLiteral("qz1-50")).linear_factor, 50.0);
    QCOMPARE(back->ActiveDimStyle().Name(), QStringLiteral("qz1-50"));
    QCOMPARE(back->ActiveLayer().Name(), QStringLiteral("设备轮廓线"));
    // Nesting is kept as a reference: the third entity of the outer block is an insert that names
    // the inner block, not the inner block's contents copied in.
    Block &outer = back->Blocks().Item(QStringLiteral("外框"));
    QCOMPARE(outer.Count(), 3);
    QCOMPARE(outer.Item(2)->Name(), QStringLiteral("内块"));
    QCOMPARE(outer.Item(1)->TextString(), QStringLiteral("块内文字"));
    // Saving the read drawing again gives the same file.
    const QString again = m_dir.filePath(QStringLiteral("again.dxf"));
    back->SaveAs(again);
    // The second generation is compared by its number of entities; resavedBytes compares resaved
    // files byte for byte.
    auto third = app->Documents().Open(again);
    QCOMPARE(third->ModelSpace().Count(), back->ModelSpace().Count());
    app->Quit();
}

// Reads the sample's file with ezdxf, so that a mistake made alike in our writer and our reader,
// which roundTrip could not notice, still shows.
void TestCadDxf::independentReader()
{
    QString path;
    auto doc = saved_sample(&path);
    QString err;
    const QJsonObject r = sample::ezdxf_read(path, &err);
    QVERIFY2(!r.isEmpty(), qPrintable(err));
    // AC1021 is the R2007 format, the first whose DXF text is UTF-8, which the Chinese names below
    // depend on.
    QCOMPARE(r.value("version").toString(), QStringLiteral("AC1021"));
    QVERIFY2(r.value("errors").toArray().isEmpty(),
             qPrintable(QJsonDocument(r.value("errors").toArray()).toJson()));
    const QJsonObject counts = r.value("counts").toObject();
    const QVariantMap expected = {
        {"LINE", 3},      {"CIRCLE", 1},     {"ARC", 2},   {"ELLIPSE", 1},
        {"POLYLINE", 1},  {"LWPOLYLINE", 1}, {"TEXT", 1},  {"MTEXT", 2},
        {"DIMENSION", 2}, {"LEADER", 1},     {"INSERT", 1}};  // a multileader is LEADER + MTEXT
    // Whole maps are compared, so an entity type too many fails just as a missing one does. A
    // change to the sample's entities has to be followed up in this table.
    QCOMPARE(counts.toVariantMap(), expected);
    const QStringList layers = r.value("layers").toVariant().toStringList();
    for (const char *l : {"设备轮廓线", "中心线", "标注", "文本", "虚线"})
        QVERIFY(layers.contains(QString::fromUtf8(l)));
    QVERIFY(r.value("blocks").toVariant().toStringList().contains(QStringLiteral("外框")));
    QVERIFY(r.value("dimstyles").toVariant().toStringList().contains(QStringLiteral("qz1-50")));
    const QStringList texts = r.value("texts").toVariant().toStringList();
    QVERIFY(texts.contains(QStringLiteral("单行文字 N1")));
    // The paragraph break is expected as the raw MTEXT code \P: the text is compared as stored in
    // the file, not as displayed.
    QVERIFY(texts.contains(QStringLiteral("工艺条件图\\P∅219.0×6.0")));
    QVERIFY(texts.contains(QStringLiteral("16")));
    Application::attach()->Quit();
}

// Draws each case at full size, shrinks it by its style's factor and checks the value three times:
// in the DIMENSION's text, in the text of its block and after reading it back.
void TestCadDxf::shownValueWritten()
{
    // Readers that lay dimensions out themselves ignore the style's linear factor: each
    // dimension carries the value it shows, in the style's format.
    struct Case {
        double factor;
        int decimals;
        bool drop_zeros;
        double length;  // full size, drawn reduced by the factor
        // Empty means no override, so the text is the measurement; "<>" within a text stands for
        // the measured value.
        const char *override_text;
        const char *shown;
    };
    // The first case traced: 450 shrunk by 25 is 18 long on the sheet, and 18 times the linear
    // factor 25 shows 450 again. The last two cases differ in that "H=<>" takes the value in,
    // while the plain note hides it.
    const Case cases[] = {
        {25, 0, true, 450, "", "450"},  // "18" where the factor is ignored
        {25, 0, true, 15625, "", "15625"},   {8, 0, true, 1000, "", "1000"},
        {100, 0, true, 450, "", "450"},      {50, 1, true, 1234.56, "", "1234.6"},
        {50, 2, false, 1200, "", "1200.00"}, {50, 2, true, 1200, "", "1200"},
        {1, 3, true, 12.0625, "", "12.062"},  // an exact tie, to even
        {25, 0, true, 450, "H=<>", "H=450"}, {25, 0, true, 450, "见注", "见注"},
    };
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    sample::add_layers(*doc);
    int i = 0;
    for (const Case &c : cases) {
        DimStyle &st = doc->DimStyles().Add(QStringLiteral("s%1").arg(i));
        st.linear_factor = c.factor;
        st.decimals = c.decimals;
        st.suppress_trailing_zeros = c.drop_zeros;
        // Steps i on after the style's name has used it. The dimensions are added in the order of
        // the cases, which is what lets the loop below pair them by index.
        const double y = -100.0 * i++;
        DimAligned *d =
            doc->ModelSpace().AddDimAligned({0, y}, {c.length, y}, {c.length / 2, y - 20});
        d->StyleName(st.name);
        d->TextOverride(QString::fromUtf8(c.override_text));
        // Scaling about the origin brings the dimension to sheet size, so that the measured length
        // and the shown value differ by the factor; without it a writer that ignored the factor
        // would go unnoticed wherever the factor is not 1.
        d->ScaleEntity({0, 0}, 1.0 / c.factor);
    }
    const QString path = m_dir.filePath(QStringLiteral("shown.dxf"));
    doc->SaveAs(path);
    QString err;
    const QJsonArray dims = sample::ezdxf_read(path, &err).value("dimensions").toArray();
    // The count comes first because the loop below indexes both the read dimensions and the cases
    // by i; a failed ezdxf run gives no dimensions and is reported here with its error.
    QVERIFY2(dims.size() == int(std::size(cases)), qPrintable(err));
    auto back = app->Documents().Open(path);
    i = 0;
    for (Entity *e : back->ModelSpace()) {
        const Case &c = cases[i];
        const QString shown = QString::fromUtf8(c.shown);
        const QJsonObject d = dims[i++].toObject();
        // An override that names the measurement ("<>") is stored as it is, still measuring.
        const QString over = QString::fromUtf8(c.override_text);
        // For "H=<>" the file must hold "H=<>" while the block's text reads "H=450"; for a plain
        // note both are the note, and without an override both are the formatted value.
        QCOMPARE(d.value("text").toString(), over.contains(QLatin1String("<>")) ? over : shown);
        QCOMPARE(d.value("block_texts").toArray().at(0).toObject().value("text").toString(), shown);
        // Tests the first character: true where the override is the empty string, so that "H=<>"
        // does not count as measured here although it contains the value.
        const bool measured = !*c.override_text;
        if (measured)
            QCOMPARE(d.value("shown").toString(), shown);  // ezdxf's measurement × factor
        // Our reader: the value stays measured where the text is the measurement.
        auto *dim = static_cast<Dimension *>(e);
        QCOMPARE(dim->DimensionText(), shown);
        // The file carries the value as explicit text, say "450", yet the reader must recognise it
        // as the measurement and leave the override empty; otherwise the text would stay at 450
        // after the dimension is changed.
        QCOMPARE(dim->TextOverride().isEmpty(), measured);
    }
    app->Quit();
}

// An override that names the measurement ("<>") is saved as it is: read back by us and by
// ezdxf it still measures, and measures anew when the dimension changes.
void TestCadDxf::overridesKeepMeasuring_data()
{
    QTest::addColumn<QString>("override_text");
    QTest::addColumn<QString>("stored");  // group 1
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("shown_doubled");  // after the dimension is scaled by 2
    QTest::newRow("unit after") << "<> mm"
                                << "<> mm"
                                << "100 mm"
                                << "200 mm";
    QTest::newRow("diameter") << "%%c<>"
                              << "%%c<>"
                              << "%%c100"
                              << "%%c200";
    QTest::newRow("mtext code") << "\\H2;<>"
                                << "\\H2;<>"
                                << "\\H2;100"
                                << "\\H2;200";
    QTest::newRow("twice") << "<>-<>"
                           << "<>-<>"
                           << "100-100"
                           << "200-200";
    // A lone "<>" says no more than the measurement does, so the value itself is stored, like for
    // a dimension without an override. That it doubles to 200 after scaling shows that the stored
    // "100" was not read as a fixed text.
    QTest::newRow("alone") << "<>"
                           << "100"
                           << "100"
                           << "200";
    // The counterpart to the rows above: a text without "<>" stays the same when the dimension is
    // scaled.
    QTest::newRow("no measurement") << "见注"
                                    << "见注"
                                    << "见注"
                                    << "见注";
}

void TestCadDxf::overridesKeepMeasuring()
{
    QFETCH(QString, override_text);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, shown_doubled);
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    sample::add_layers(*doc);
    // With a factor of 1 the length of 100 shows as 100, and as 200 once doubled, which are the
    // numbers the rows expect.
    doc->DimStyles().Item(QStringLiteral("qz1-50")).linear_factor = 1;
    doc->ModelSpace().AddDimAligned({0, 0}, {100, 0}, {50, 20})->TextOverride(override_text);
    const QString path = m_dir.filePath(QStringLiteral("override.dxf"));
    doc->SaveAs(path);
    QString err;
    const QJsonArray dims = sample::ezdxf_read(path, &err).value("dimensions").toArray();
    QVERIFY2(dims.size() == 1, qPrintable(err));
    QCOMPARE(dims[0].toObject().value("text").toString(), stored);
    QCOMPARE(
        dims[0].toObject().value("block_texts").toArray().at(0).toObject().value("text").toString(),
        shown);
    auto back = app->Documents().Open(path);
    auto *d = static_cast<Dimension *>(back->ModelSpace().Item(0));
    QCOMPARE(d->DimensionText(), shown);
    // The dimension that was read back is scaled, not the one drawn, so this proves that the file
    // kept the link to the measurement and not just the look of the text.
    d->ScaleEntity({0, 0}, 2);
    QCOMPARE(d->DimensionText(), shown_doubled);
    app->Quit();
}

// A text moved off its line is written as the CAD application's moved text (DIMTMOVE 2, no
// leader of its own) at its place, and read back there, not on its line.
void TestCadDxf::movedTextReadBack()
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    sample::add_layers(*doc);
    Block &ms = doc->ModelSpace();
    DimAligned *moved = ms.AddDimAligned({0, 0}, {4.5, 0}, {2.25, -5});
    // The place is well away from the dimension line at y -5, so a reader that laid the text out
    // on its line could not hit it by chance.
    moved->text_moved_to = Point(-12.5, -20.25);
    // An ordinary dimension for comparison: the checks on it show that the overrides of its
    // neighbours do not spill over and that DIMTMOVE stays 0.
    ms.AddDimAligned({0, 10}, {4.5, 10}, {2.25, 15});
    // A text set nearer its line than its style's gap keeps that gap (a DIMGAP override),
    // and its extension lines stopped at its line (a DIMEXE override).
    DimAligned *closer = ms.AddDimAligned({0, 30}, {40, 30}, {20, 35});
    closer->gap_override = 0.3;
    // Zero is a real value here, ending the extension lines at the dimension line; no override is
    // marked by a negative number, as the checks after reading show.
    closer->ext_override = 0;
    const QString path = m_dir.filePath(QStringLiteral("moved.dxf"));
    doc->SaveAs(path);
    QString err;
    const QJsonArray dims = sample::ezdxf_read(path, &err).value("dimensions").toArray();
    QVERIFY2(dims.size() == 3, qPrintable(err));
    QCOMPARE(dims[2].toObject().value("dimgap").toDouble(), 0.3);
    QCOMPARE(dims[2].toObject().value("dimexe").toDouble(), 0.0);
    QCOMPARE(dims[1].toObject().value("dimexe").toDouble(), doc->ActiveDimStyle().ext_extend);
    const double gap = doc->ActiveDimStyle().text_gap;
    QCOMPARE(dims[1].toObject().value("dimgap").toDouble(), gap);
    const QJsonObject d0 = dims[0].toObject(), d1 = dims[1].toObject();
    QCOMPARE(d0.value("dimtmove").toInt(), 2);
    QCOMPARE(d1.value("dimtmove").toInt(), 0);
    // Both coordinates are exact in binary (halves and quarters), so they can be compared without
    // a tolerance even after passing through decimal text.
    QCOMPARE(d0.value("text_midpoint").toArray(), (QJsonArray{-12.5, -20.25}));
    QCOMPARE(d0.value("block_texts").toArray().at(0).toObject().value("at").toArray(),
             (QJsonArray{-12.5, -20.25}));
    auto back = app->Documents().Open(path);
    const auto *b0 = static_cast<const Dimension *>(back->ModelSpace().Item(0));
    const auto *b1 = static_cast<const Dimension *>(back->ModelSpace().Item(1));
    QVERIFY(b0->text_moved_to && *b0->text_moved_to == Point(-12.5, -20.25));
    QVERIFY(!b1->text_moved_to);
    QCOMPARE(layout_dimension_in_block(*b0).text_at, Point(-12.5, -20.25));
    // An unmoved text has no place of its own to compare with, so the layout of the read dimension
    // is held against the layout of the one drawn.
    QCOMPARE(layout_dimension_in_block(*b1).text_at,
             layout_dimension_in_block(*static_cast<Dimension *>(ms.Item(1))).text_at);
    const auto *b2 = static_cast<const Dimension *>(back->ModelSpace().Item(2));
    QCOMPARE(b2->gap_override, 0.3);
    QCOMPARE(b2->ext_override, 0.0);
    // Negative means that the style's value applies. Had the reader stored the style's gap as an
    // override, later changes to the style would not reach these dimensions.
    QVERIFY(b0->gap_override < 0 && b1->gap_override < 0 && b1->ext_override < 0);
    // Its extension lines end on its line.
    int ends = 0;
    // The measured line is horizontal, so lines of constant x are the extension lines and the
    // dimension line is passed over. They rise from y 30, which makes the larger y of each its far
    // end; it must be 35, the height of the dimension line.
    for (const auto &[p, q] : layout_dimension_in_block(*b2).lines)
        if (std::fabs(p.x - q.x) < 1e-9) {
            QCOMPARE(std::max(p.y, q.y), 35.0);
            ++ends;
        }
    QCOMPARE(ends, 2);
    QCOMPARE(layout_dimension_in_block(*b2).text_at, layout_dimension_in_block(*closer).text_at);
    // Its text that much nearer its line than the style's.
    const double off1 = layout_dimension_in_block(*b1).text_at.y - 15,
                 off2 = layout_dimension_in_block(*b2).text_at.y - 35;
    // Both offsets are taken from the text's own dimension line, at y 15 and y 35, so what remains
    // between them is the difference of the gaps: a style gap of 1 would give 0.7.
    QVERIFY(std::fabs(off1 - off2 - (gap - 0.3)) < 1e-9);
    app->Quit();
}

// A DIMENSION marked with its text at a place of its own (group 70 bit 128) keeps the text
// where group 11 puts it, not laid out again; our own record of the text's place gives its
// lines, where it belongs to this dimension line and is whole.
void TestCadDxf::heldTextRead_data()
{
    QTest::addColumn<QByteArray>("groups");  // after the measured points
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("leader");
    // Groups are written here as code|value: this is code 10 with 10 and code 20 with 5, the
    // dimension line through (10, 5).
    const QByteArray line = "|10|10|20|5";
    // Extended data under our application name, beginning with the point (5, 5), the middle of the
    // dimension line from (0, 5) to (10, 5). The rows append the numbers that follow; the second
    // 1070 of a complete record is the row expected back.
    const QByteArray rec = "|1001|VELMORA|1000|DIMTEXT|1010|5|1020|5|1030|0";
    QTest::newRow("not marked: laid out") << "|70|0" + line << false << 0 << false;
    QTest::newRow("marked") << "|70|128" + line << true << 0 << false;
    QTest::newRow("marked, our record")
        << "|70|128" + line + rec + "|1070|68|1070|1|1040|0" << true << 1 << false;
    // A record with a leader carries three 1040 values where the one without carries one; the row
    // below that claims this form with a single value is therefore incomplete.
    QTest::newRow("our record with a leader")
        << "|70|128" + line + rec + "|1070|100|1070|3|1040|0|1040|5|1040|0" << true << 3 << true;
    // The dimension line stands at y 9 while the record's point is still at y 5, as when another
    // program moves the line and keeps our data. The text stays held, but the record is ignored:
    // row 0 and no leader.
    QTest::newRow("record of another dimension line")
        << "|70|128|10|10|20|9" + rec + "|1070|68|1070|1|1040|0" << true << 0 << false;
    QTest::newRow("record without its numbers")
        << "|70|128" + line + rec + "|1070|100|1070|3|1040|0" << true << 0 << false;
    QTest::newRow("record of an aligned one on a rotated one")
        << "|70|128" + line + rec + "|1070|4|1070|1" << true << 0 << false;
    // Here the style override 279, which is DIMTMOVE, is 2 and bit 128 is missing: the text counts
    // as moved, not as held, yet it stands at its group 11 point all the same.
    QTest::newRow("moved, without a leader")
        << "|70|128" + line + "|1001|ACAD|1000|DSTYLE|1002|{|1070|279|1070|2|1002|}" << false << 0
        << false;
}

// Puts the row's groups into a minimal drawing with one DIMENSION and reads it straight from
// memory, then checks where the text stands and what happens to a held text when the dimension is
// transformed.
void TestCadDxf::heldTextRead()
{
    QFETCH(QByteArray, groups);
    QFETCH(bool, held);
    QFETCH(int, row);
    QFETCH(bool, leader);
    // The measured points are (0, 0) and (10, 0) and the text point is (5, 7), off the dimension
    // line at y 5, so that a text left in place can be told from one laid out again.
    QByteArray data = "0|SECTION|2|ENTITIES|0|DIMENSION|8|0|13|0|23|0|14|10|24|0|11|5|21|7|50|0" +
                      groups + "|0|ENDSEC|0|EOF|";
    // Turns the compact form into DXF lines, one code or value to a line; no value in the rows may
    // therefore contain the separator.
    data.replace('|', '\n');
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    read_dxf_data(*doc, data, QStringLiteral("held.dxf"));
    QCOMPARE(doc->ModelSpace().Count(), 1);
    const auto &d = *static_cast<const Dimension *>(doc->ModelSpace().Item(0));
    QCOMPARE(bool(d.text_held), held);
    const Annotation a = layout_dimension_in_block(d);
    if (held || d.text_moved_to)
        QCOMPARE(a.text_at, Point(5, 7));
    else
        QVERIFY(a.text_at != Point(5, 7));
    if (held) {
        QCOMPARE(d.text_held->place.row, row);
        QCOMPARE(d.text_held->place.leader, leader);
        // Two extension lines and the dimension line, and the leader where it has one.
        QCOMPARE(a.lines.size(), size_t(leader ? 4 : 3));
        // Moved, it stays held; turned, the chain rule places it again.
        const auto copy = d.clone();
        auto &c = static_cast<Dimension &>(*copy);
        // A pure shift by (3, 4) carries the held point from (5, 7) to (8, 11).
        c.transform(Affine{1, 0, 0, 1, 3, 4});
        QVERIFY(c.text_held && c.text_held->at == Point(8, 11));
        // A quarter turn. The held place was found for the old direction of the dimension, so it
        // is dropped and not turned along.
        c.transform(Affine{0, 1, -1, 0, 0, 0});
        QVERIFY(!c.text_held);
    }
    app->Quit();
}

// A failed save must throw a CadError and leave the target as it was, whether the folder is
// missing or the disk write breaks off part of the way.
void TestCadDxf::failedSaveKeepsOldFile()
{
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    // Enough to go past the limit set below: 64 KiB over 5000 circles leaves about 13 bytes for
    // each, less than one CIRCLE record needs.
    for (int i = 0; i < 5000; ++i)
        doc->ModelSpace().AddCircle({double(i), 0}, 1);
    // A folder that does not exist.
    QVERIFY_THROWS_EXCEPTION(CadError,
                             doc->SaveAs(m_dir.filePath(QStringLiteral("no/such/folder/x.dxf"))));
    // A write that fails half-way (file size limit) leaves the old drawing as it was.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("keep")));
    const QString path = m_dir.filePath(QStringLiteral("keep/old.dxf"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old drawing\n");
    }
    QString error;
    try {
        // The limit object lives within the try block only, so it has been destroyed before the
        // checks and the reading of the old file that follow.
        vm_test::FileSizeLimit limit(64 * 1024);
        doc->SaveAs(path);
    } catch (const CadError &e) {
        error = e.text();
    }
    // If the save did not throw, the error is still empty and the test fails here. The message has
    // to name the file as well as the system's reason, so that a user can act on it.
    QVERIFY2(error.contains(QStringLiteral("old.dxf")), qPrintable(error));
    QVERIFY2(error.contains(vm_test::FileSizeLimit::reason()),
             qPrintable(error));  // the system's reason
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old drawing\n"));
    // The folder was made for this test alone, so a partly written helper file left behind by the
    // failed save would show up in the listing.
    QCOMPARE(QDir(m_dir.filePath(QStringLiteral("keep"))).entryList(QDir::Files),
             QStringList{QStringLiteral("old.dxf")});
    app->Quit();
}

void TestCadDxf::damagedFiles_data()
{
    // Picks the branch of the switch in damagedFiles; row and case have to be changed together.
    QTest::addColumn<int>("cut");  // how the saved sample is damaged
    QTest::addColumn<QString>("says");
    QTest::newRow("truncated in the middle") << 0 << "truncated";
    QTest::newRow("no end of file") << 1 << "truncated";
    QTest::newRow("garbage group code") << 2 << "group code";
    QTest::newRow("bad number") << 3 << "not a number";
    QTest::newRow("empty") << 4 << "empty";
    QTest::newRow("binary") << 5 << "binary";
    QTest::newRow("not a drawing") << 6 << "damaged";
}

// Damages a good file in one way per row, so that a refusal is due to that damage, and looks for a
// word of the message that tells the kinds apart.
void TestCadDxf::damagedFiles()
{
    QFETCH(int, cut);
    QFETCH(QString, says);
    QString path;
    saved_sample(&path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray data = f.readAll();
    f.close();
    switch (cut) {
    case 0:
        data.truncate(data.size() / 2);
        break;
    case 1:
        // Cuts off the marker but leaves the group code 0 in front of it, a code without a value
        // at the end of the data.
        data.truncate(data.lastIndexOf("EOF"));
        break;
    case 2:
        // The search text is five bytes long with its blank and both line ends; the replacement
        // keeps the line ends, so just the code line is spoilt and the pairing of codes and values
        // stays intact.
        data.replace(data.indexOf("\n 10\n"), 5, "\nxx\n");
        break;
    case 3: {
        // Steps over the code line to the start of its value. The comma inserted there checks that
        // a decimal comma is refused and not read as the end of the number.
        const qsizetype at = data.indexOf("\n 40\n") + 5;
        data.insert(at, "1,5");
        break;
    }
    case 4:
        data.clear();
        break;
    case 5:
        // The sentinel with which binary DXF files begin, followed by zero bytes; such a file gets
        // a message of its own instead of a complaint about group codes.
        data = "AutoCAD Binary DXF\r\n\x1a" + QByteArray(100, '\0');
        break;
    case 6:
        data = "<html>\n<body>not a drawing</body>\n</html>\n";
        break;
    }
    const QString bad = m_dir.filePath(QStringLiteral("bad.dxf"));
    QFile o(bad);
    QVERIFY(o.open(QIODevice::WriteOnly));
    o.write(data);
    o.close();
    auto app = Application::attach();
    try {
        app->Documents().Open(bad);
        QFAIL("a damaged drawing was accepted");
    } catch (const CadError &e) {
        QVERIFY2(e.text().contains(says), qPrintable(e.text()));
    }
    // A refused file must not leave a half-read document in the application's list.
    QCOMPARE(app->Documents().Count(), 1);  // only the sample
    app->Quit();
}

void TestCadDxf::foreignDrawing()
{
    // An R2000 file as other programs write it: GBK text with a code page, \U+ escapes,
    // unknown entities, an INSERT before its block, a LEADER without our data.
    QByteArray d;
    // Writes one group as two lines, the code and then the value. Codes are not padded here,
    // unlike in the files the layer saves.
    auto g = [&](int c, const QByteArray &v) { d += QByteArray::number(c) + "\n" + v + "\n"; };
    g(0, "SECTION");
    g(2, "HEADER");
    g(9, "$ACADVER");
    g(1, "AC1015");
    g(9, "$DWGCODEPAGE");
    g(3, "ANSI_936");
    g(0, "ENDSEC");
    g(0, "SECTION");
    g(2, "TABLES");
    g(0, "TABLE");
    g(2, "LAYER");
    g(70, "1");
    g(0, "LAYER");
    g(2, QStringDecoder(QStringDecoder::System).isValid()
             ? QStringEncoder("GBK").encode(QStringLiteral("文本"))
             : QByteArray("t"));
    g(70, "0");
    // A negative colour number marks a layer that is switched off; the check on off below rests on
    // this.
    g(62, "-3");
    g(6, "Continuous");
    g(0, "ENDTAB");
    g(0, "ENDSEC");
    g(0, "SECTION");
    g(2, "BLOCKS");
    g(0, "BLOCK");
    g(2, "A");
    g(70, "0");
    // The base point (5, 0) of block A is what shifts the nested insert when the reference is
    // exploded at the end of the test.
    g(10, "5");
    g(20, "0");
    g(0, "INSERT");
    g(8, "0");
    g(2, "B");
    g(10, "0");
    g(20, "0");
    g(0, "ENDBLK");
    g(0, "BLOCK");
    g(2, "B");
    g(70, "0");
    g(10, "0");
    g(20, "0");
    g(0, "LINE");
    g(8, "0");
    g(10, "0");
    g(20, "0");
    g(11, "1");
    g(21, "0");
    g(0, "ENDBLK");
    g(0, "ENDSEC");
    g(0, "SECTION");
    g(2, "ENTITIES");
    g(0, "TEXT");
    g(8, QStringEncoder("GBK").encode(QStringLiteral("文本")));
    g(10, "1");
    g(20, "2");
    g(40, "3.5");
    // The two escapes are 中 and 心 and the third character follows as GBK bytes, so one string
    // needs both ways of decoding to give 中心线.
    g(1, "\\U+4E2D\\U+5FC3" + QStringEncoder("GBK").encode(QStringLiteral("线")));
    g(0, "HATCH");
    g(8, "0");
    g(2, "SOLID");
    g(0, "LWPOLYLINE");
    // The layer table has no such layer, yet the entity must keep the name.
    g(8, "new layer");
    g(90, "3");
    g(70, "1");
    g(10, "0");
    g(20, "0");
    // A number with a leading plus sign has to be accepted.
    g(10, "+10");
    g(20, "0");
    g(42, "1.0");
    g(10, "10");
    g(20, "10");
    g(0, "MTEXT");
    g(5, "1F");
    g(8, "0");
    g(10, "5");
    g(20, "5");
    g(40, "2");
    g(1, "M1");
    g(0, "LEADER");
    g(5, "2A");
    g(8, "0");
    g(76, "2");
    g(10, "0");
    g(20, "0");
    g(10, "5");
    g(20, "5");
    // Points by handle to the MTEXT 1F above; the reader joins the two into one multileader, so
    // the text is not an entity of its own any more.
    g(340, "1F");
    g(0, "INSERT");
    g(8, "0");
    g(2, "A");
    g(10, "100");
    g(20, "0");
    g(41, "2");
    g(42, "2");
    g(0, "ENDSEC");
    g(0, "EOF");
    const QString path = m_dir.filePath(QStringLiteral("foreign.dxf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(d);
    f.close();
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Open(path);
    Block &ms = doc->ModelSpace();
    QCOMPARE(ms.Count(), 4);  // HATCH skipped; the MTEXT belongs to the LEADER
    QCOMPARE(ms.Item(0)->TextString(), QStringLiteral("中心线"));
    QCOMPARE(ms.Item(0)->Layer(), QStringLiteral("文本"));
    QVERIFY(doc->Layers().Item(QStringLiteral("文本")).off);
    QCOMPARE(ms.Item(1)->Layer(), QStringLiteral("new layer"));
    auto *pl = static_cast<Polyline *>(ms.Item(1));
    QVERIFY(pl->Closed());
    // One vertex of the three carries a bulge in the file, but the list has an entry for each
    // vertex, so that both can be walked by the same index.
    QCOMPARE(pl->bulges.size(), size_t(3));
    QCOMPARE(ms.Item(2)->EntityName(), QStringLiteral("AcDbMLeader"));
    QCOMPARE(ms.Item(2)->TextString(), QStringLiteral("M1"));
    auto *ref = static_cast<BlockReference *>(ms.Item(3));
    std::vector<Entity *> parts = ref->Explode();
    // Exploding goes down one level: the part is the insert of B, not the line within B.
    QCOMPARE(parts.size(), size_t(1));
    QCOMPARE(parts[0]->Name(), QStringLiteral("B"));
    // B stands at (0, 0) in A, whose base point is (5, 0); inserted at (100, 0) with scale 2 that
    // gives 100 + 2 × (0 − 5) = 90.
    QVERIFY(distance(static_cast<BlockReference *>(parts[0])->InsertionPoint(), Point(90, 0)) <
            1e-12);
    app->Quit();
}

void TestCadDxf::recordsMadeOrSkipped_data()
{
    // The entities' records, groups as "code|value|…"; what is made of them, by EntityName;
    // what the log line counts as skipped (empty: no line).
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("skipped");
    const QByteArray vertex = "|0|VERTEX|8|0|10|0|20|0|0|VERTEX|8|0|10|1|20|0";
    QTest::newRow("every record made")
        << QByteArray("0|LINE|10|0|20|0|11|1|21|0"
                      "|0|CIRCLE|10|0|20|0|40|1"
                      "|0|ARC|10|0|20|0|40|1|50|0|51|90"
                      "|0|ELLIPSE|10|0|20|0|11|2|21|0|40|0.5"
                      "|0|LWPOLYLINE|90|2|10|0|20|0|10|1|20|1"
                      "|0|POLYLINE|66|1|70|0" +
                      vertex +
                      "|0|SEQEND"
                      "|0|TEXT|10|0|20|0|40|2|1|t"
                      "|0|MTEXT|10|0|20|0|40|2|1|m"
                      "|0|INSERT|2|B|10|0|20|0"
                      "|0|DIMENSION|70|1|13|0|23|0|14|5|24|0|10|0|20|2"
                      "|0|DIMENSION|70|0|13|0|23|0|14|5|24|0|10|0|20|2|50|0"
                      "|0|LEADER|10|0|20|0|10|5|20|5")
        << QStringList{"AcDbLine",
                       "AcDbCircle",
                       "AcDbArc",
                       "AcDbEllipse",
                       "AcDbPolyline",
                       "AcDb2dPolyline",
                       "AcDbText",
                       "AcDbMText",
                       "AcDbBlockReference",
                       "AcDbAlignedDimension",
                       "AcDbRotatedDimension",
                       "AcDbMLeader"}
        << "";
    // Records that belong to a sequence are passed over without being counted when they turn up
    // outside one, and the LINE after them is still read.
    QTest::newRow("a sequence's records met alone")
        << QByteArray("0|VERTEX|10|0|20|0|0|ATTRIB|1|a|0|SEQEND|0|LINE|10|0|20|0|11|1|21|0")
        << QStringList{"AcDbLine"} << "";
    // Types are told apart as written: "line" is none of the reader's.
    QTest::newRow("records the layer does not keep")
        << QByteArray("0|HATCH|2|SOLID|0|SPLINE|70|0|0|HATCH|2|SOLID|0|line|10|0|20|0|11|1|21|0")
        << QStringList{} << "2 × HATCH, 1 × SPLINE, 1 × line";
    QTest::newRow("circle of radius 0")
        << QByteArray("0|CIRCLE|10|0|20|0|40|0") << QStringList{} << "1 × CIRCLE of radius 0";
    QTest::newRow("arc of radius 0")
        << QByteArray("0|ARC|10|0|20|0|40|0|50|0|51|90") << QStringList{} << "1 × ARC of radius 0";
    QTest::newRow("ellipse without a major axis")
        << QByteArray("0|ELLIPSE|10|0|20|0|11|0|21|0|40|0.5") << QStringList{}
        << "1 × degenerate ELLIPSE";
    QTest::newRow("lightweight polyline of one vertex")
        << QByteArray("0|LWPOLYLINE|90|1|10|0|20|0") << QStringList{}
        << "1 × LWPOLYLINE with fewer than two vertices";
    // Bit 8 of group 70 marks the 3-D kind. Its vertices go with it: the log counts one POLYLINE
    // and no stray records.
    QTest::newRow("3-D polyline") << QByteArray("0|POLYLINE|66|1|70|8" + vertex + "|0|SEQEND")
                                  << QStringList{} << "1 × 3-D POLYLINE or mesh";
    QTest::newRow("polyline of one vertex")
        << QByteArray("0|POLYLINE|66|1|70|0|0|VERTEX|8|0|10|0|20|0|0|SEQEND") << QStringList{}
        << "1 × POLYLINE with fewer than two vertices";
    QTest::newRow("insert without a name")
        << QByteArray("0|INSERT|10|0|20|0") << QStringList{} << "1 × INSERT without a block name";
    QTest::newRow("insert of scale 0")
        << QByteArray("0|INSERT|2|B|10|0|20|0|41|0") << QStringList{} << "1 × INSERT of scale 0";
    // The one row that is both made and counted: the insert is kept once, and the log tells that
    // its repetitions are not.
    QTest::newRow("insert in rows")
        << QByteArray("0|INSERT|2|B|10|0|20|0|70|2") << QStringList{"AcDbBlockReference"}
        << "1 × INSERT rows/columns (only the first kept)";
    QTest::newRow("angular dimension")
        << QByteArray("0|DIMENSION|70|2|13|0|23|0|14|5|24|0|10|0|20|2") << QStringList{}
        << "1 × DIMENSION of a kind other than linear or aligned";
    QTest::newRow("leader of one vertex") << QByteArray("0|LEADER|10|0|20|0") << QStringList{}
                                          << "1 × LEADER with fewer than two vertices";
}

void TestCadDxf::recordsMadeOrSkipped()
{
    QFETCH(QByteArray, records);
    QFETCH(QStringList, made);
    QFETCH(QString, skipped);
    // Block B is defined, though empty, so the rows that insert it refer to something that exists.
    QByteArray data = "0|SECTION|2|BLOCKS|0|BLOCK|2|B|70|0|10|0|20|0|0|ENDBLK|0|ENDSEC"
                      "|0|SECTION|2|ENTITIES|" +
                      records + "|0|ENDSEC|0|EOF|";
    data.replace('|', '\n');
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Add();
    vm_test::LogCapture log(QStringLiteral("cad"));
    // The level is set before reading, so that a summary logged at Info is not filtered out before
    // the capture sees it.
    vm::log::Logger::get(QStringLiteral("cad")).set_level(vm::log::Level::Info);
    read_dxf_data(*doc, data, QStringLiteral("records.dxf"));
    QStringList names;
    for (int i = 0; i < doc->ModelSpace().Count(); ++i)
        names << doc->ModelSpace().Item(i)->EntityName();
    QCOMPARE(names, made);
    const QString lead = QStringLiteral("skipped what the drawing layer does not keep: ");
    // Stays empty if no line has the lead text, which is how a row with an empty expectation
    // asserts that nothing was reported as skipped.
    QString counted;
    for (const QString &line : log.handler->lines())
        if (const qsizetype at = line.indexOf(lead); at >= 0)
            counted = line.mid(at + lead.size());
    QCOMPARE(counted, skipped);
    app->Quit();
}

using vm_test::file_bytes;
using vm_test::first_difference;

void TestCadDxf::resavedBytes_data()
{
    // Drawings opened and saved again give the bytes they gave before the reader was
    // rewritten. Those the layer wrote itself come back as they are; the others are
    // compared with <name>.saved.dxf, kept from then.
    QTest::addColumn<QString>("name");
    QTest::newRow("every kind, Chinese names") << "sample";
    QTest::newRow("tab-4 template") << "fig_template";
    QTest::newRow("tray template") << "tray_template";
    QTest::newRow("40 blocks nested twice over") << "doubling";
    // Code page GBK and escapes, CR LF and LF, padded codes, a header variable and sections
    // not kept, a shape style, forward and repeated block definitions, paper space and
    // geometry blocks with bad numbers never read, extended data with vertex codes, names
    // differing in case or a blank, every entity kind and every reason to skip one, leaders
    // before and after their texts, a handle used twice, plot settings of the model layout.
    QTest::newRow("foreign R2000, odd in every way") << "odd_r2000";
    // UTF-8 known only by its byte-order mark; most entities on a few layers; line types
    // by name, ByLayer, ByBlock and unknown.
    QTest::newRow("byte-order mark") << "bom_utf8";
}

void TestCadDxf::resavedBytes()
{
    QFETCH(QString, name);
    const QDir dir(QStringLiteral(VELMORA_SOURCE_DIR "/tests/cad/resave"));
    QString expected = dir.filePath(name + QStringLiteral(".saved.dxf"));
    // Without a kept .saved.dxf the input itself is the expectation: such a drawing must come back
    // unchanged.
    if (!QFileInfo::exists(expected))
        expected = dir.filePath(name + QStringLiteral(".dxf"));
    const QByteArray want = file_bytes(expected);
    // Stops a missing or unreadable file from passing as an empty expectation.
    QVERIFY(!want.isEmpty());
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Open(dir.filePath(name + QStringLiteral(".dxf")));
    // Saved into the temporary folder under the same name, so the kept drawings in the source tree
    // are not overwritten.
    const QString out = m_dir.filePath(name + QStringLiteral(".dxf"));
    doc->SaveAs(out);
    const QByteArray got = file_bytes(out);
    QVERIFY2(got == want, qPrintable(first_difference(got, want)));
    // Equal bytes show that nothing changed; this asks ezdxf as well whether it objects to the
    // file, and an empty answer passes.
    const QString unclean = sample::ezdxf_unclean(out);
    QVERIFY2(unclean.isEmpty(), qPrintable(unclean));
    app->Quit();
}

// Supplies main(). The moc output is included after it because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(TestCadDxf)
#include "test_cad_dxf.moc"
