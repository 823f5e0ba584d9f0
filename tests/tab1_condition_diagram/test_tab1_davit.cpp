// The davit table, the davit choice read from the form, and the davit drawing, on fresh
// CAD-layer documents.
#include <QtTest>
#include <cmath>

#include "tab1_condition_diagram/tab1_davit_table.h"
#include "tab1_condition_diagram/tab1_params.h"
#include "tab1_condition_diagram/tab1_tables.h"
#include "support/cad_probe.h"
#include "tab1_fixture.h"

using namespace vm::cad;
using vm::tab1::david_sta_size;
using vm::tab1::davit_row;
using vm::tab1::DavitSize;
using vm::tab1::draw_david;
using vm::tab1::WallThicknesses;
using vm_test::describe_all;
using vm_test::Sheet;
using vm_test::signature;

namespace {

// Component by component: upper support, guide collar and lower post, foot and lower
// support, bend and arm, lifting eye, dimensions with U loop and handle bars, locking pin.
const QString kDavitSignature = QString("ooooodoo") + QString(14, 'o') + QString(20, 'o') + "ooc" +
                                "aak" + "oooooo" + "aa" + "oooo" + "hh" + "ooo" + "hh" + "ooo" +
                                "c" + "dd" + "aa" + QString(16, 'o') + "a" + QString(14, 'o') +
                                "aa" + "ooo";

// Row "常温吊柱W=500 S=800" beside a shell of radius 600 drawn without wall thickness.
const QStringList kRow1 = {
    // upper support
    "L -600,-110 -620,-110", "L -600,-300 -620,-300", "L -620,-110 -620,-300",
    "L -755,-170 -620,-275", "L -620,-135 -1000,-135",
    "D -1000,-135 -1000,-1035 @-1134.4,-585 0.5π", "L -620,-153 -1000,-153",
    "L -1000,-135 -1000,-153",
    // guide collar, lower post, stop lugs
    "L -755,-135 -755,-120", "L -945,-135 -945,-120", "L -755,-120 -945,-120",
    "L -755,-153 -755,-170", "L -945,-153 -945,-170", "L -755,-170 -945,-170",
    "L -766,-170 -766,-885", "L -934,-170 -934,-885", "L -766,-180 -751,-180",
    "L -766,-190 -751,-190", "L -751,-180 -751,-190", "L -934,-180 -949,-180",
    "L -934,-190 -949,-190", "L -949,-180 -949,-190",
    // post foot and lower support
    "L -934,-885 -766,-885", "L -934,-885 -972,-915", "L -766,-885 -728,-915",
    "L -972,-915 -728,-915", "L -972,-915 -972,-965", "L -728,-915 -728,-965",
    "L -972,-965 -728,-965", "L -944,-965 -944,-1035", "L -756,-965 -756,-1035",
    "L -600,-1010 -620,-1010", "L -600,-1260 -620,-1260", "L -620,-1010 -620,-1260",
    "L -620,-1035 -1000,-1035", "L -620,-1053 -1000,-1053", "L -1000,-1035 -1000,-1053",
    "L -620,-1217 -850,-1217", "L -620,-1235 -850,-1235", "L -850,-1217 -850,-1235",
    "L -1000,-1053 -1000,-1103", "L -1000,-1103 -850,-1217",
    // upper post, bend, arm, end plate
    "L -766,-120 -766,1375", "L -934,-120 -934,1375", "L -850,1375 -850,-1070",
    "A -110,1375 r656 0.5-1π", "A -110,1375 r824 0.5-1π", "A -110,1375 r740 0.5-1π",
    "L -110,2199 60,2199", "L -110,2031 60,2031", "L 60,2015 60,2310", "L 70,2015 70,2310",
    "L 70,2015 60,2015", "L 60,2310 70,2310",
    // lifting eye
    "A -50,1981 r55 1-0π", "A -50,1981 r35 1-0π", "L -105,1981 -105,2031", "L -85,1981 -85,2031",
    "L 5,1981 5,2031", "L -15,1981 -15,2031", "L -105,2031 -105,2199", "L -85,2031 -85,2199",
    "L -105,2199 -105,2221", "L -85,2199 -85,2221", "L -105,2221 -85,2221", "L 5,2031 5,2199",
    "L -15,2031 -15,2199", "L 5,2199 5,2221", "L -15,2199 -15,2221", "L 5,2221 -15,2221",
    "L -50,1901 -50,2221",
    // outreach and height, U loop, handle bars
    "D -50,2115 -850,1375 @-50,2451 0π", "D -934,-1035 -50,2115 @-1354,2115 0.5π",
    "A -721,1275 r55 1.5-0.5π", "A -721,1275 r35 1.5-0.5π", "L -721,1330 -766,1330",
    "L -721,1310 -766,1310", "L -721,1240 -766,1240", "L -721,1220 -766,1220",
    "L -766,709 -696,709", "L -766,671 -696,671", "L -696,709 -696,671", "L -766,609 -696,609",
    "L -766,571 -696,571", "L -696,609 -696,571", "L -934,709 -1004,709", "L -934,671 -1004,671",
    "L -1004,709 -1004,671", "L -934,609 -1004,609", "L -934,571 -1004,571",
    "L -1004,609 -1004,571",
    // locking pin and lug plates
    "A -972.5,-175 r10 1-0π", "L -982.5,-175 -982.5,-153", "L -962.5,-175 -962.5,-153",
    "L -982.5,-135 -982.5,-85", "L -962.5,-135 -962.5,-85", "L -934,-85 -1000,-85",
    "L -934,-75 -1000,-75", "L -1000,-85 -1000,-75", "L -982.5,-75 -982.5,15",
    "L -962.5,-75 -962.5,15", "L -934,15 -1000,15", "L -934,25 -1000,25", "L -1000,15 -1000,25",
    "L -982.5,25 -982.5,75", "L -962.5,25 -962.5,75", "A -1012.5,75 r50 0-0.5π",
    "A -1012.5,75 r30 0-0.5π", "L -1012.5,125 -1092.5,125", "L -1012.5,105 -1092.5,105",
    "L -1092.5,125 -1092.5,105"};

// Index of the height dimension, whose text position ignores the wall thickness.
constexpr int kHeightDim = 72;

// Every x of an entity moved by dx.
void shift_x(Entity *e, double dx)
{
    // Radii, angles and heights are left alone. A kind not listed stays where it is, so everyRow
    // would then report a difference for it.
    switch (e->kind()) {
    case Kind::Line: {
        auto *l = static_cast<Line *>(e);
        l->start.x += dx, l->end.x += dx;
        break;
    }
    case Kind::Arc:
        static_cast<Arc *>(e)->center.x += dx;
        break;
    case Kind::DimRotated: {
        auto *d = static_cast<DimRotated *>(e);
        // The measured points and the dimension line move together, so the measured value does not
        // change.
        d->ext1.x += dx, d->ext2.x += dx, d->line_point.x += dx;
        break;
    }
    default:
        break;
    }
}

}  // namespace

// The table is checked first, then the choice made on the form, then the drawing: in its general
// rules for every row, entity by entity for one row, and at selected entities for the other pipe
// sizes.
class TestTab1Davit : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void formPairsAreTheKeys();
    void chosenOnTheForm_data();
    void chosenOnTheForm();
    void everyRow_data();
    void everyRow();
    void workedRow();
    void otherPipeSizes_data();
    void otherPipeSizes();
    void missingLayerKeepsWhatWasDrawn();
};

void TestTab1Davit::rows_data()
{
    // The rows are picked at the ends of the pipe sizes and where a single value changes, so that
    // a slip in one column of the table shows.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<double>>("head");  // W S L H OD Th R e l mass
    QTest::addColumn<QString>("No");
    QTest::addColumn<QList<double>>("A");  // A5 A11 A17 A20 A24 A25
    QTest::newRow("1") << "常温吊柱W=500 S=800"
                       << QList<double>{500, 800, 3150, 900, 168, 10, 740, 250, 110, 236}
                       << "HG/T21639-1" << QList<double>{190, 10, 400, 295, 240, 20};
    QTest::newRow("11, last of OD 168")
        << "常温吊柱W=500 S=2000"
        << QList<double>{500, 2000, 4250, 1250, 168, 12, 740, 250, 110, 368} << "HG/T21639-11"
        << QList<double>{190, 12, 400, 295, 240, 20};
    QTest::newRow("12") << "常温吊柱W=500 S=2200"
                        << QList<double>{500, 2200, 4850, 1350, 219, 10, 935, 300, 120, 480}
                        << "HG/T21639-12" << QList<double>{241, 10, 500, 346, 300, 20};
    // Same pipe diameter as row 12 but a wall of 12 instead of 10, and A11 changes with it while
    // the other listed A values stay.
    QTest::newRow("16, A11 follows Th")
        << "常温吊柱W=500 S=3000"
        << QList<double>{500, 3000, 5450, 1450, 219, 12, 935, 300, 120, 632} << "HG/T21639-16"
        << QList<double>{241, 12, 500, 346, 300, 20};
    QTest::newRow("20") << "常温吊柱W=500 S=3800"
                        << QList<double>{500, 3800, 6050, 1550, 273, 12, 1300, 350, 130, 904}
                        << "HG/T21639-20" << QList<double>{295, 12, 575, 400, 350, 20};
    QTest::newRow("27, first of 1000 kg")
        << "常温吊柱W=1000 S=1000"
        << QList<double>{1000, 1000, 3400, 1000, 219, 10, 935, 300, 120, 348} << "HG/T21639-27"
        << QList<double>{241, 10, 500, 346, 300, 24};
    // Same OD as row 20, yet A25 is 24 instead of 20: it goes with W = 1000, not with the pipe.
    QTest::newRow("35, A25 by mass")
        << "常温吊柱W=1000 S=2000"
        << QList<double>{1000, 2000, 4250, 1250, 273, 12, 1300, 350, 130, 612} << "HG/T21639-35"
        << QList<double>{295, 12, 575, 400, 350, 24};
    QTest::newRow("40") << "常温吊柱W=1000 S=3000"
                        << QList<double>{1000, 3000, 5450, 1450, 273, 14, 1300, 350, 130, 895}
                        << "HG/T21639-40" << QList<double>{295, 14, 575, 400, 350, 24};
}

void TestTab1Davit::rows()
{
    QFETCH(QString, key);
    QFETCH(QList<double>, head);
    QFETCH(QString, No);
    QFETCH(QList<double>, A);
    const DavitSize &d = davit_row(key);
    // The order of the values must match the list beside the head column.
    QCOMPARE((QList<double>{d.W, d.S, d.L, d.H, d.OD, d.Th, d.R, d.e, d.l, d.mass}), head);
    QCOMPARE(d.No, No);
    // The array counts from 0 and the names from 1, so A5 is A[4] and A25 is A[24].
    QCOMPARE((QList<double>{d.A[4], d.A[10], d.A[16], d.A[19], d.A[23], d.A[24]}), A);
    // The parts every size shares, and the bottom plate ending under the post axis.
    QCOMPARE((QList<double>{d.A[0],  d.A[2],  d.A[5],  d.A[11], d.A[12], d.A[14], d.A[18],
                            d.A[20], d.A[21], d.A[22], d.A[25], d.A[26], d.A[27], d.A[28],
                            d.A[29], d.A[30], d.A[31], d.A[32], d.A[33], d.A[34]}),
             (QList<double>{20, 25, 15, 25,  20, 25, 25,  16, 10,  45,
                            50, 45, 45, 100, 20, 38, 100, 20, 290, 120}));
    // With e = 250 and a shell radius of 600, the plate ends at -850, which is the post axis in
    // the worked row.
    QCOMPARE(d.A[17], d.e);
    // The guide collar is 22 wider than the pipe: 168 gives 190, 219 gives 241 and 273 gives 295.
    QCOMPARE(d.A[4], d.OD + 22);
}

// Every pair the two boxes can show, through the form's own refill of the reach list,
// names a row, and together they are the table's 40 keys in order.
void TestTab1Davit::formPairsAreTheKeys()
{
    tab1_test::Form f;
    QStringList from_form;
    for (const QString W : {"500", "1000"}) {
        f.ui->comboBox_DZ_W->setCurrentText(W);
        // A box that is not editable ignores a text it does not offer, so this shows that W was
        // really chosen before its reach list is walked.
        QCOMPARE(f.ui->comboBox_DZ_W->currentText(), W);
        // The count is read after W is set, since that choice decides which reaches the box holds.
        for (int i = 0; i < f.ui->comboBox_DZ_S->count(); ++i) {
            f.ui->comboBox_DZ_S->setCurrentIndex(i);
            const DavitSize d = vm::tab1::get_david_size(*f.ui);
            QCOMPARE(d.W, vm::to_float(W));
            QCOMPARE(d.S, vm::to_float(f.ui->comboBox_DZ_S->currentText()));
            // The key is built again from the numbers of the row found, as whole numbers, so it
            // can be compared with the table's spelling.
            from_form << vm::tab1::davit_key((long long)d.W, (long long)d.S);
        }
    }
    // The two containers that hold the table are read separately, in their own order. With 500
    // walked before 1000 on the form, the three lists must agree position by position.
    QStringList keys, tab1_keys;
    for (const auto &e : david_sta_size())
        keys << e.first;
    for (const auto &r : vm::tab1::davit_table())
        tab1_keys << r.key;
    QCOMPARE(from_form, keys);
    QCOMPARE(tab1_keys, keys);
    // Equal lists could still both lack the same rows, so the number is fixed as well.
    QCOMPARE(keys.size(), 40);
}

// The first three rows are accepted and the others refused. A refusal comes either from reading
// the text as a whole number or from looking up the pair.
void TestTab1Davit::chosenOnTheForm_data()
{
    QTest::addColumn<QString>("W");
    QTest::addColumn<QString>("S");
    QTest::addColumn<QString>("No");  // empty when the choice fails
    QTest::addColumn<QString>("error");
    QTest::newRow("start-up choice") << "500"
                                     << "900"
                                     << "HG/T21639-2"
                                     << "";
    // The text is read as a number before the key is made, so "0500" finds the same row as "500".
    QTest::newRow("leading zero") << "0500"
                                  << "800"
                                  << "HG/T21639-1"
                                  << "";
    QTest::newRow("blanks and full-width digits") << " 1000 "
                                                  << "３０００"
                                                  << "HG/T21639-40"
                                                  << "";
    // Both numbers are readable, and 900 is offered with 500, but there is no such pair for 1000,
    // so the lookup fails and names the key it tried.
    QTest::newRow("not offered for 1000 kg") << "1000"
                                             << "900"
                                             << ""
                                             << "吊柱尺寸表中没有该吊柱: 常温吊柱W=1000 S=900";
    QTest::newRow("beyond the 1000 kg reach") << "1000"
                                              << "3200"
                                              << ""
                                              << "吊柱尺寸表中没有该吊柱: 常温吊柱W=1000 S=3200";
    // Only whole numbers are accepted, so this stops at the reading of the text, before any
    // lookup, although 800 itself is in the table.
    QTest::newRow("decimal point") << "500"
                                   << "800.0"
                                   << ""
                                   << "invalid literal for int() with base 10: '800.0'";
    QTest::newRow("empty reach") << "500"
                                 << ""
                                 << ""
                                 << "invalid literal for int() with base 10: ''";
}

void TestTab1Davit::chosenOnTheForm()
{
    QFETCH(QString, W);
    QFETCH(QString, S);
    QFETCH(QString, No);
    QFETCH(QString, error);
    tab1_test::Form f;
    // Editable boxes accept text their lists do not hold, which is how the refused choices get in.
    for (QComboBox *box : {f.ui->comboBox_DZ_W, f.ui->comboBox_DZ_S})
        box->setEditable(true);
    // W goes first, so that a refill of the reach list set off by it cannot replace the text typed
    // for S.
    f.ui->comboBox_DZ_W->setEditText(W);
    f.ui->comboBox_DZ_S->setEditText(S);
    try {
        const DavitSize d = vm::tab1::get_david_size(*f.ui);
        // Reaching this line means that no exception came, which is right only for rows that
        // expect no error.
        QVERIFY2(error.isEmpty(), "a choice the table lacks was accepted");
        QCOMPARE(d.No, No);
    } catch (const vm::CalcError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), error);
    }
    // The text must stand as typed, blanks and leading zeros included, and not be rewritten as the
    // number read from it.
    QCOMPARE(f.ui->comboBox_DZ_W->currentText(), W);  // the form is only read
}

void TestTab1Davit::everyRow_data()
{
    QTest::addColumn<QString>("key");
    // One data row per table entry, labelled with its No so that a failure names the davit.
    for (const auto &e : david_sta_size())
        QTest::newRow(qPrintable(e.second.No)) << e.first;
}

// 111 entities in component order for every row; the dimensions measure H, S and L; the
// arcs close on their lines; a wall thickness moves every x but the height text's.
void TestTab1Davit::everyRow()
{
    QFETCH(QString, key);
    const DavitSize &d = davit_row(key);
    // Three drawings of one davit: without wall thicknesses, with a shell thickness of 0, and with
    // 12. The other thicknesses are not 0 in the second one, so its equality with the first also
    // shows that they have no influence.
    Sheet bare, zero, walls;
    draw_david(*bare.ms, 600, d, std::nullopt);
    draw_david(*zero.ms, 600, d, WallThicknesses{0, 14, 14, 16});
    draw_david(*walls.ms, 600, d, WallThicknesses{12, 14, 14, 16});
    QCOMPARE(signature(*bare.ms), kDavitSignature);
    QCOMPARE(describe_all(*zero.ms), describe_all(*bare.ms));

    QList<double> measured;
    const double factor = bare.doc->ActiveDimStyle().linear_factor;
    // Measurement() includes the dimension style's linear factor, which is divided out to compare
    // with the table.
    for (Entity *e : *bare.ms)
        if (e->kind() == Kind::DimRotated)
            measured << static_cast<Dimension *>(e)->Measurement() / factor;
    // The order is that of drawing. In the row for W=500 S=800 the points give 1035 - 135 = 900
    // for H, 850 - 50 = 800 for S and 2115 + 1035 = 3150 for L.
    QCOMPARE(measured, (QList<double>{d.H, d.S, d.L}));

    // Closure: outline arcs end on lines at both ends; the bend's centre-line arc ends on
    // the post's centre line (its other end lies on the arm axis, where no line is drawn).
    int arcs = 0;
    for (Entity *e : *bare.ms) {
        if (e->kind() != Kind::Arc)
            continue;
        ++arcs;
        auto *a = static_cast<Arc *>(e);
        // The centre-line arc ends at the post, at (-850, 1375) in the worked row, and starts
        // straight above its own centre by R: 1375 + 740 = 2115, the height of the arm axis.
        if (e->Layer() == "中心线") {
            QVERIFY(vm_test::on_some_line_end(*bare.ms, a->EndPoint()));
            QVERIFY(vm_test::near(a->StartPoint(), {a->center.x, a->center.y + d.R}));
            continue;
        }
        // The outline bends have the radii R less and plus half the OD, 740 - 84 = 656 and 740 +
        // 84 = 824 in the worked row, and so meet the post's sides at -766 and -934.
        QVERIFY2(vm_test::on_some_line_end(*bare.ms, a->StartPoint()),
                 qPrintable(vm_test::describe(a)));
        QVERIFY2(vm_test::on_some_line_end(*bare.ms, a->EndPoint()),
                 qPrintable(vm_test::describe(a)));
    }
    // The count shows that the loop above met the arcs at all: three in the bend, two each in the
    // eye, the U loop and the top of the pin, and one at the pin's foot.
    QCOMPARE(arcs, 10);

    // This changes the bare drawing in place, so it has to follow the comparisons above that need
    // it unmoved. The davit stands to the left of the shell, so a wall of 12 moves it by -12.
    for (Entity *e : *bare.ms)
        shift_x(e, -12);
    // Takes the shift back for the height dimension's line alone. In the worked row it stays at
    // -1354 while its measured points move with the davit.
    static_cast<DimRotated *>(bare.ms->Item(kHeightDim))->line_point.x += 12;
    QCOMPARE(describe_all(*walls.ms), describe_all(*bare.ms));
}

void TestTab1Davit::workedRow()
{
    Sheet s;
    draw_david(*s.ms, 600, davit_row("常温吊柱W=500 S=800"), std::nullopt);
    const QStringList got = describe_all(*s.ms);
    // The sizes are compared first, so that the loop below cannot index past the shorter list.
    QCOMPARE(got.size(), kRow1.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(got[i] == kRow1[i],
                 qPrintable(QString("entity %1: %2, expected %3").arg(i).arg(got[i], kRow1[i])));
}

void TestTab1Davit::otherPipeSizes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("R");
    QTest::addColumn<double>("cylinder_th");  // < 0: no wall thickness
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    // The post axis lies at the shell radius plus e: 600 + 300 = 900 for the 219 pipe and 600 +
    // 350 = 950 for the 273 pipe, both on the negative side. Most expected x values below are
    // counted from there.
    const QString od219 = "常温吊柱W=500 S=2200", od273 = "常温吊柱W=1000 S=2000";
    // The gusset starts at the collar's side: half of A5 = 241 is 120.5, and -900 + 120.5 =
    // -779.5.
    QTest::newRow("219 gusset") << od219 << 600.0 << -1.0 << 3 << "L -779.5,-180 -620,-305";
    // The points are H = 1350 apart, and the dimension line lies 0.8 of the OD outside them: -1100
    // - 175.2 = -1275.2.
    QTest::newRow("219 dimension H")
        << od219 << 600.0 << -1.0 << 5 << "D -1100,-145 -1100,-1495 @-1275.2,-820 0.5π";
    QTest::newRow("219 collar top") << od219 << 600.0 << -1.0 << 10 << "L -779.5,-130 -1020.5,-130";
    QTest::newRow("219 post") << od219 << 600.0 << -1.0 << 15 << "L -1009.5,-180 -1009.5,-1330";
    QTest::newRow("219 centre line") << od219 << 600.0 << -1.0 << 44 << "L -900,2420 -900,-1530";
    // The bend's centre is R from the post axis, -900 + 935 = 35, and its inner radius is 935 -
    // 109.5 = 825.5.
    QTest::newRow("219 inner bend") << od219 << 600.0 << -1.0 << 45 << "A 35,2420 r825.5 0.5-1π";
    // The plate's outer face is S and l from the post axis, -900 + 2200 + 120 = 1420, and its
    // height is A20 = 346.
    QTest::newRow("219 end plate") << od219 << 600.0 << -1.0 << 50 << "L 1420,3229.5 1420,3575.5";
    QTest::newRow("219 pin foot") << od219 << 600.0 << -1.0 << 91 << "A -1060.25,-185 r10 1-0π";
    QTest::newRow("273 gusset") << od273 << 600.0 << -1.0 << 3 << "L -802.5,-190 -620,-355";
    QTest::newRow("273 dimension H")
        << od273 << 600.0 << -1.0 << 5 << "D -1175,-155 -1175,-1405 @-1393.4,-780 0.5π";
    QTest::newRow("273 centre line") << od273 << 600.0 << -1.0 << 44 << "L -950,1545 -950,-1440";
    // Here the outer radius is R plus half the OD: 1300 + 136.5 = 1436.5, about a centre at -950 +
    // 1300 = 350.
    QTest::newRow("273 outer bend") << od273 << 600.0 << -1.0 << 46 << "A 350,1545 r1436.5 0.5-1π";
    QTest::newRow("273 pin foot") << od273 << 600.0 << -1.0 << 91 << "A -1136.25,-195 r10 1-0π";
    // From the post's side at -950 - 136.5 = -1086.5 to the end of the upper support, A17 = 575
    // beyond the shell radius.
    QTest::newRow("273 lower lug") << od273 << 600.0 << -1.0 << 96 << "L -1086.5,-105 -1175,-105";
    QTest::newRow("273 handle end")
        << od273 << 600.0 << -1.0 << 110 << "L -1256.25,105 -1256.25,85";
    // The eye hangs at the reach S from the post axis, -900 + 1000 = 100. Its outer radius is 57
    // here and 55 in the worked row for W = 500.
    QTest::newRow("W 1000 eye") << "常温吊柱W=1000 S=1000" << 600.0 << -1.0 << 54
                                << "A 100,2095.5 r57 1-0π";
    QTest::newRow("W 1000 eye leg")
        << "常温吊柱W=1000 S=1000" << 600.0 << -1.0 << 60 << "L 43,2145.5 43,2364.5";
    QTest::newRow("OD 273 eye") << "常温吊柱W=500 S=3800" << 600.0 << -1.0 << 55
                                << "A 2850,4158.5 r35 1-0π";
    QTest::newRow("foot stub, D 2000 with walls")
        << "常温吊柱W=1000 S=3000" << 1000.0 << 12.0 << 29 << "L -1512.5,-1520 -1512.5,-1605";
    // The plate runs from 20 outside the wall, -1000 - 12 - 20 = -1032, to the post axis at -1000
    // - 12 - 350 = -1362.
    QTest::newRow("bottom plate, D 2000 with walls")
        << "常温吊柱W=1000 S=3000" << 1000.0 << 12.0 << 38 << "L -1032,-1905 -1362,-1905";
    // The measured points include the wall: -1362 - 136.5 = -1498.5 and -1362 + 3000 = 1638. The
    // dimension line does not: it lies 2.5 times the OD left of the post's side as it would be
    // without the wall, -1486.5 - 682.5 = -2169.
    QTest::newRow("height text, D 2000 with walls")
        << "常温吊柱W=1000 S=3000" << 1000.0 << 12.0 << kHeightDim
        << "D -1498.5,-1605 1638,3845 @-2169,3845 0.5π";
}

void TestTab1Davit::otherPipeSizes()
{
    QFETCH(QString, key);
    QFETCH(double, R);
    QFETCH(double, cylinder_th);
    QFETCH(int, index);
    QFETCH(QString, expected);
    Sheet s;
    std::optional<WallThicknesses> bhsj;
    // A negative thickness in the data means that no thicknesses are passed at all, while 0 would
    // still pass a set of them. The three other values can be 0 because everyRow shows that they
    // have no influence.
    if (cylinder_th >= 0)
        bhsj = WallThicknesses{cylinder_th, 0, 0, 0};
    draw_david(*s.ms, R, davit_row(key), bhsj);
    QCOMPARE(vm_test::describe(s.ms->Item(index)), expected);
}

// A layer the drawing lacks ends the davit at the first entity that needs it; what was
// drawn before stays for the job to discard.
void TestTab1Davit::missingLayerKeepsWhatWasDrawn()
{
    // The sheet starts without its usual layers and gets just the three that the first 60 entities
    // need.
    Sheet s(false);
    for (const char *name : {"设备轮廓线", "中心线", "标注"})
        s.doc->Layers().Add(QString::fromUtf8(name));
    QVERIFY_THROWS_EXCEPTION(
        CadError, draw_david(*s.ms, 600, davit_row("常温吊柱W=500 S=800"), std::nullopt));
    // The 61st entity, the first leg of the lifting eye between the arm's lower and upper lines,
    // needs another layer. It is already in the model space when the layer is refused, so it
    // remains at the end and shows as "?".
    QCOMPARE(signature(*s.ms), kDavitSignature.left(60) + "?");
}

QTEST_MAIN(TestTab1Davit)
#include "test_tab1_davit.moc"
