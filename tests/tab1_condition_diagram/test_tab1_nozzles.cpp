// The flange and pipe tables and the nozzle drawing, on fresh CAD-layer documents.
#include <QtTest>
#include <cmath>

#include "tab1_condition_diagram/tab1_fittings.h"
#include "tab1_condition_diagram/tab1_flange_table.h"
#include "tab1_condition_diagram/tab1_tables.h"
#include "tab1_condition_diagram/tab1_tube_table.h"
#include "core/textnum.h"
#include "support/cad_probe.h"

using namespace vm::cad;
using vm::tab1::draw_tube_fl;
using vm::tab1::falan_PN_db;
using vm::tab1::FlangedNozzle;
using vm_test::describe_all;
using vm_test::Sheet;
using vm_test::signature;

// Checks the flange size table, the pipe size lookup and the nozzle drawing that is built on them.
// Each slot ending in _data fills a table of cases, and QtTest runs the slot of the same name once
// per case; FlangedNozzle and Point are registered as metatypes so that they can travel in those
// columns. The drawing checks call draw_tube_fl on a fresh Sheet and read the entities back as
// short text, so the order in which entities are drawn is part of what they fix. The size table is
// shared and only read, which lets the checks run in any order.
Q_DECLARE_METATYPE(FlangedNozzle)
Q_DECLARE_METATYPE(vm::cad::Point)

namespace {

// The default pipe, 108 outside with a 4 wall, gives the outer lines at 54 and the bore lines at
// 50 from the axis that the DN 100 cases expect. A case for another size passes its own pipe,
// since nothing here looks it up from dn.
FlangedNozzle tube(const char *type, const char *pn, double dn, const char *face, double DO = 108,
                   double Th = 4)
{
    FlangedNozzle t;
    t.DN = dn;
    t.DO = DO;
    t.Th = Th;
    t.PN = QString::fromLatin1(pn);
    t.flange_type = QString::fromLatin1(type);
    // The face code goes through UTF-8, unlike the type and PN, because one case in faces_data()
    // passes full-width brackets, which Latin-1 would garble.
    t.mfm_type = QString::fromUtf8(face);
    return t;
}

// The directions that draw something; directionsAndOffset() holds that other spellings draw
// nothing.
const QStringList kDirections = {"right", "left", "up"};

// Mirroring across a vertical turns the angle a into π - a: 1.5π becomes -0.5π, which normalises
// to the same direction as 1.5π, and 0 becomes π. Mirroring also reverses the sweep, so a caller
// has to swap the start and end of an arc.
double mirror_angle(double a) { return normalize_angle(kPi - a); }

}  // namespace

// QtTest finds the checks by their declaration as private slots, so a new check runs only once it
// is listed here, and a data slot must carry the name of its check plus _data.
class TestTab1Nozzles : public QObject {
    Q_OBJECT
private slots:
    void flangeRows_data();
    void flangeRows();
    void tubeLookup_data();
    void tubeLookup();
    void misses_data();
    void misses();
    void dnKeysFollowTheForm();
    void clearances();
    void faces_data();
    void faces();
    void workedSequences_data();
    void workedSequences();
    void equalCodesDrawEqualEntities();
    void filletsCloseOnHubAndBackFace();
    void directionsAndOffset();
    void missingLayerKeepsWhatWasDrawn();
};

// A row is a bare list of numbers whose meaning lies in its order. The first four are the outside
// diameter, the plate thickness, the raised face's diameter and its height; clearances() unpacks
// them in that order.
void TestTab1Nozzles::flangeRows_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("pn");
    QTest::addColumn<double>("dn");
    QTest::addColumn<QList<double>>("row");
    QTest::newRow("PL 2.5 1200 parts from PN 6")
        << "PL"
        << "2.5" << 1200.0 << QList<double>{1375, 60, 1280, 5};
    QTest::newRow("PL 6 1200") << "PL"
                               << "6" << 1200.0 << QList<double>{1405, 60, 1295, 5};
    // At DN 1000 the PN 2.5 and PN 6 rows are equal, while at DN 1200 they differ (1375 against
    // 1405 outside). Both sizes are listed because a mix-up of the two pressures shows only at the
    // larger one.
    QTest::newRow("PL 2.5 1000") << "PL"
                                 << "2.5" << 1000.0 << QList<double>{1175, 52, 1080, 5};
    QTest::newRow("PL 6 1000") << "PL"
                               << "6" << 1000.0 << QList<double>{1175, 52, 1080, 5};
    QTest::newRow("PL 25 800, last") << "PL"
                                     << "25" << 800.0 << QList<double>{1085, 95, 930, 5};
    QTest::newRow("PL 16 2000, last") << "PL"
                                      << "16" << 2000.0 << QList<double>{2345, 138, 2150, 5};
    QTest::newRow("PL 25 65") << "PL"
                              << "25" << 65.0 << QList<double>{185, 22, 122, 3};
    // A slip-on row goes on after the first four values with the hub's height 20, its width 25 and
    // the fillet radius 4, then two pairs of boss height and width: 4.5 by 34 and 2 by 23.
    QTest::newRow("SO 6 10, first")
        << "SO"
        << "6" << 10.0 << QList<double>{75, 12, 35, 2, 20, 25, 4, 4.5, 34, 2, 23};
    QTest::newRow("SO 10 250") << "SO"
                               << "10" << 250.0
                               << QList<double>{395, 26, 320, 3, 46, 298, 12, 5, 312, 2.5, 291};
    // This row differs from the PN 10 row above in the outside diameter alone, 405 against 395, so
    // it catches a lookup that ignores the pressure.
    QTest::newRow("SO 16 250") << "SO"
                               << "16" << 250.0
                               << QList<double>{405, 26, 320, 3, 46, 298, 12, 5, 312, 2.5, 291};
    QTest::newRow("SO 16 100") << "SO"
                               << "16" << 100.0
                               << QList<double>{220, 20, 158, 3, 40, 140, 8, 5, 149, 2.5, 128};
    QTest::newRow("SO 16 1000, the only r 16")
        << "SO"
        << "16" << 1000.0 << QList<double>{1255, 59, 1115, 5, 100, 1072, 16, 6.5, 1092, 4, 1060};
    QTest::newRow("SO 25 600, last")
        << "SO"
        << "25" << 600.0 << QList<double>{845, 48, 720, 5, 100, 684, 12, 5.5, 675, 3, 648};
}

void TestTab1Nozzles::flangeRows()
{
    QFETCH(QString, type);
    QFETCH(QString, pn);
    QFETCH(double, dn);
    QFETCH(QList<double>, row);
    const vm::tab1::FlangeRow &r = falan_PN_db().row(type, pn, dn);
    // The sizes are compared first, because the loop below indexes the expected list by the table
    // row's own length.
    QCOMPARE(r.size(), int(row.size()));
    for (int i = 0; i < r.size(); ++i)
        QCOMPARE(r.at(i), row[i]);
    // Reading one past the end must throw. A plate row has no index 4, where a slip-on row keeps
    // its hub height, so code that confuses the two types fails instead of drawing with a stray
    // number.
    QVERIFY_THROWS_EXCEPTION(vm::CalcError, r.at(r.size()));
}

// The sizes are compared as text, not as numbers, so "73.0" and "457" must keep their own
// spelling. A case with nothing in its outside column expects no row.
void TestTab1Nozzles::tubeLookup_data()
{
    QTest::addColumn<double>("dn");
    QTest::addColumn<QString>("outside");
    QTest::addColumn<QString>("wall");
    QTest::newRow("10") << 10.0 << "17.2"
                        << "2.3";
    QTest::newRow("65 keeps .0") << 65.0 << "73.0"
                                 << "5.0";
    QTest::newRow("250") << 250.0 << "273.0"
                         << "8.8";
    QTest::newRow("450 without point") << 450.0 << "457"
                                       << "11.0";
    QTest::newRow("1600") << 1600.0 << "1626"
                          << "16";
    QTest::newRow("2000") << 2000.0 << "2032"
                          << "16";
    QTest::newRow("no row") << 11.0 << ""
                            << "";
    // 300 has a pipe size, so 300.5 shows that the lookup neither rounds nor cuts off the
    // fraction.
    QTest::newRow("fraction") << 300.5 << ""
                              << "";
}

void TestTab1Nozzles::tubeLookup()
{
    QFETCH(double, dn);
    QFETCH(QString, outside);
    QFETCH(QString, wall);
    const vm::tab1::PipeSize *row = vm::tab1::pipe_size(dn);
    // This compares found with expected in both directions: a missing row and an unexpected one
    // fail alike. The guard below then skips the cases that rightly have no row.
    QCOMPARE(row != nullptr, !outside.isEmpty());
    if (row) {
        QCOMPARE(row->outside_diameter, outside);
        QCOMPARE(row->wall_thickness, wall);
    }
}

// The message carries the key as it was asked for: the PN text unchanged and the DN written as a
// decimal, so 350 appears as 350.0.
void TestTab1Nozzles::misses_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("pn");
    QTest::addColumn<double>("dn");
    QTest::addColumn<QString>("message");
    QTest::newRow("SO 6 stops at 300") << "SO"
                                       << "6" << 350.0 << "法兰尺寸表中没有该法兰: SO PN6 DN350.0";
    QTest::newRow("SO has no PN 2.5")
        << "SO"
        << "2.5" << 100.0 << "法兰尺寸表中没有该法兰: SO PN2.5 DN100.0";
    QTest::newRow("PL 25 stops at 800")
        << "PL"
        << "25" << 900.0 << "法兰尺寸表中没有该法兰: PL PN25 DN900.0";
    QTest::newRow("no nearest DN") << "PL"
                                   << "16" << 100.5 << "法兰尺寸表中没有该法兰: PL PN16 DN100.5";
    // The PN key is text, so "16.0" misses although it equals 16 as a number. Callers have to pass
    // the spelling that pns() lists.
    QTest::newRow("PN by exact text")
        << "PL"
        << "16.0" << 100.0 << "法兰尺寸表中没有该法兰: PL PN16.0 DN100.0";
    QTest::newRow("type by exact text")
        << "so"
        << "16" << 100.0 << "法兰尺寸表中没有该法兰: so PN16 DN100.0";
    QTest::newRow("unknown type") << "WN"
                                  << "16" << 100.0 << "法兰尺寸表中没有该法兰: WN PN16 DN100.0";
    // NaN is equal to nothing and neither less nor greater than any number, so a lookup that goes
    // by ordering alone could take some entry for it. It must end as an ordinary miss.
    QTest::newRow("DN not a number")
        << "PL"
        << "16" << double(NAN) << "法兰尺寸表中没有该法兰: PL PN16 DNnan";
}

// A miss fails before the first entity, in every direction, unknown ones included.
void TestTab1Nozzles::misses()
{
    QFETCH(QString, type);
    QFETCH(QString, pn);
    QFETCH(double, dn);
    QFETCH(QString, message);
    try {
        falan_PN_db().row(type, pn, dn);
        QFAIL("found a row");
    } catch (const vm::CalcError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    // "down" draws nothing for a nozzle the table knows, yet it must fail here too. This fixes
    // that the row is looked up before the direction is considered.
    for (const QString dir : {"right", "left", "up", "down"}) {
        Sheet s;
        FlangedNozzle t = tube("PL", "16", 100, "RF");
        t.flange_type = type;
        t.PN = pn;
        t.DN = dn;
        try {
            draw_tube_fl(*s.ms, t, {600, -400}, dir, "N1", 10);
            QFAIL("drew a nozzle the table cannot serve");
        } catch (const std::exception &e) {
            // The drawing passes on the table's own message unchanged, so the same text is
            // expected as from the direct lookup above.
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
        QCOMPARE(s.ms->Count(), 0);
    }
}

// The form offers per flange type and PN exactly the DN keys of the table.
void TestTab1Nozzles::dnKeysFollowTheForm()
{
    // The lists are compared in order as well as content, so the table has to keep its pressures
    // in rising order.
    QCOMPARE(falan_PN_db().pns("PL"), (QStringList{"2.5", "6", "10", "16", "25"}));
    QCOMPARE(falan_PN_db().pns("SO"), (QStringList{"6", "10", "16", "25"}));
    for (const QString type : {"PL", "SO"})
        for (const QString &pn : falan_PN_db().pns(type)) {
            QStringList keys;
            // The table keeps DN as a number and the form as text, so a key of 100.0 goes through
            // a whole number to be compared as "100".
            for (double dn : falan_PN_db().dns(type, pn))
                keys << vm::int_text((long long)dn);
            QCOMPARE(keys, vm::tab1::dn_list(type, pn));
            QVERIFY(vm::tab1::pn_list().contains(pn));
        }
    // The table has no PN 2.5 for slip-on flanges, but the limit must still answer for that pair.
    QCOMPARE(vm::tab1::dn_limit("SO", "2.5"), QString("2000"));
}

// Every row leaves room for the outlines: plate behind a raised face, rims forward of the
// back face, hub lines and fillets inside the plate, and the pipe of the same DN inside.
void TestTab1Nozzles::clearances()
{
    // Some rows lie right on a bound. The slip-on DN 10 hub of 25 over a pipe of 17.2 leaves 7.8,
    // which has no exact binary form, so without this slack rounding could fail a good row.
    const double eps = 1e-9;
    int rows = 0;
    for (const auto &type : falan_PN_db().types())
        for (const auto &p : type.pns)
            for (const auto &[dn, r] : p.rows) {
                ++rows;
                const QString where = type.type + " " + p.pn + " " + vm::float_text(dn);
                const vm::tab1::PipeSize *pipe = vm::tab1::pipe_size(dn);
                // Each DN in the flange table must also have a pipe size, checked here before the
                // pointer is used. filletsCloseOnHubAndBackFace() relies on the same rule.
                QVERIFY2(pipe, qPrintable(where));
                const double DO = vm::to_float(pipe->outside_diameter);
                const double D = r.at(0), C = r.at(1), d = r.at(2), f1 = r.at(3);
                // The plate left behind the raised face: for slip-on PN 6 DN 10 it is 12 - 2 = 10,
                // exactly the least allowed.
                QVERIFY2(C - f1 >= 10 - eps, qPrintable(where));
                if (type.type == "PL") {
                    QCOMPARE(r.size(), 4);
                    // The raised face slopes outward by its own height, so its foot lies at d / 2
                    // + f1. For plate PN 10 DN 100 that is 79 + 3 = 82, well inside the rim at
                    // 110.
                    QVERIFY2(D / 2 - (d / 2 + f1) >= 18 - eps, qPrintable(where));
                    QVERIFY2(d - DO >= 17.8 - eps, qPrintable(where));
                    // A plate row ends here; reading index 4 below would throw.
                    continue;
                }
                QCOMPARE(r.size(), 11);
                const double H = r.at(4), N = r.at(5), rf = r.at(6);
                QVERIFY2(d + 2 * f1 <= D - 36 + eps, qPrintable(where));
                // The straight part of the hub line, from the hub's rear end to the start of the
                // fillet. For slip-on PN 16 DN 100 it is 40 - 20 - 8 = 12; at zero or less the
                // line would vanish or run backwards.
                QVERIFY2(H - C - rf >= 2 - eps, qPrintable(where));
                QVERIFY2(H - C >= 6 - eps, qPrintable(where));
                // The fillet ends on the back face at N / 2 + rf from the axis. With 70 + 8 = 78
                // and the rim at 110, the back-face line keeps a length of 32.
                QVERIFY2(D / 2 - (N / 2 + rf) >= 21 - eps, qPrintable(where));
                QVERIFY2(rf >= 4 && rf <= 16, qPrintable(where));
                QVERIFY2(N - DO >= 7.8 - eps, qPrintable(where));
                // The two boss sizes as height and width. The first pair belongs to "MF(M)" and
                // "TG(T)", the second to "OSG(OG)".
                for (const auto &[h, w] :
                     {std::pair{r.at(7), r.at(8)}, std::pair{r.at(9), r.at(10)}}) {
                    QVERIFY2(h <= C - 7.5 + eps, qPrintable(where));
                    QVERIFY2(w <= D - 40 + eps, qPrintable(where));
                }
            }
    // The sum is 213. Without it the loops would pass just as well on an empty or shortened table.
    QCOMPARE(rows, 25 + 3 * 29 + 22 + 15 + 20 + 24 + 20);
}

// A signature has one letter per entity in drawing order: o for a line on the outline layer, a for
// an arc and t for the mark. The leading stub is the pipe, two outer lines and two bore lines.
void TestTab1Nozzles::faces_data()
{
    QTest::addColumn<FlangedNozzle>("t");
    QTest::addColumn<QString>("sideways");  // right and left
    QTest::addColumn<QString>("upwards");
    const QString stub = "oooo";
    QTest::newRow("PL FF") << tube("PL", "10", 100, "FF") << stub + "oooo" + "t"
                           << stub + "oooo" + "t";
    QTest::newRow("PL RF") << tube("PL", "10", 100, "RF") << stub + "ooooooo" + "t"
                           << stub + "ooooooo" + "t";
    // A plate flange has outlines for "FF" and "RF" alone. Another code is no error: the pipe and
    // the mark are still drawn, without a flange between them.
    QTest::newRow("PL MF(M)") << tube("PL", "10", 100, "MF(M)") << stub + "t" << stub + "t";
    QTest::newRow("PL ff") << tube("PL", "10", 100, "ff") << stub + "t" << stub + "t";
    QTest::newRow("SO FF") << tube("SO", "6", 100, "FF") << stub + "oooooooo" + "aa" + "t"
                           << stub + "ooo" + "aa" + "ooooo" + "t";
    // Both directions draw the same number of lines and arcs, but sideways the fillets come after
    // all lines, while upward they come before the last five. Reordering the drawing code breaks
    // one of these strings.
    const QString step = stub + "ooooooooooo" + "aa" + "t",
                  step_up = stub + "oooooo" + "aa" + "ooooo" + "t";
    for (const char *face : {"RF", "MF(F)", "TG(G)", "OSG(OS)", "MF(M)", "TG(T)", "OSG(OG)"})
        QTest::addRow("SO %s", face) << tube("SO", "16", 100, face) << step << step_up;
    // Face codes match by exact text, so a trailing blank is enough to lose the flange outline.
    QTest::newRow("SO RF with a blank") << tube("SO", "16", 100, "RF ") << stub + "t" << stub + "t";
    QTest::newRow("SO full-width brackets")
        << tube("SO", "16", 100, "MF（M）") << stub + "t" << stub + "t";
    QTest::newRow("SO empty face") << tube("SO", "16", 100, "") << stub + "t" << stub + "t";
}

// Kinds, layers and order per direction; "left" is "right" mirrored across the vertical
// through the insertion point, arcs included.
void TestTab1Nozzles::faces()
{
    QFETCH(FlangedNozzle, t);
    QFETCH(QString, sideways);
    QFETCH(QString, upwards);
    Sheet right, left, up;
    draw_tube_fl(*right.ms, t, {600, -400}, "right", "N2", 10);
    draw_tube_fl(*left.ms, t, {-600, -400}, "left", "N2", 10);
    // The bore offset given here moves points only, so the upward signature has to stay the same
    // with it.
    draw_tube_fl(*up.ms, t, {0, 1000}, "up", "N2", 12, 2.5);
    QCOMPARE(signature(*right.ms), sideways);
    QCOMPARE(signature(*left.ms), sideways);
    QCOMPARE(signature(*up.ms), upwards);
    for (Sheet *s : {&right, &left, &up}) {
        // The cast relies on the signatures compared above: each ends in t, so the last entity is
        // the mark.
        auto *mark = static_cast<MText *>(s->ms->Item(s->ms->Count() - 1));
        QCOMPARE(mark->TextString(), QString("N2"));
        QCOMPARE(mark->Height(), 130.0);
        QCOMPARE(mark->AttachmentPoint(), 1);
        QCOMPARE(mark->Rotation(), 0.0);
    }
    // Entities are paired by index, which works because both directions draw the same pieces in
    // the same order.
    for (int i = 0; i < right.ms->Count(); ++i) {
        const Entity *r = right.ms->Item(i), *l = left.ms->Item(i);
        QCOMPARE(int(l->kind()), int(r->kind()));
        // The two nozzles were inserted at x 600 and x -600 with the same y, so changing the sign
        // of x maps one drawing onto the other.
        const auto flip = [](const Point &p) { return Point(-p.x, p.y); };
        if (r->kind() == Kind::Line) {
            QCOMPARE(static_cast<const Line *>(l)->start,
                     flip(static_cast<const Line *>(r)->start));
            QCOMPARE(static_cast<const Line *>(l)->end, flip(static_cast<const Line *>(r)->end));
        } else if (r->kind() == Kind::Arc) {
            auto *ra = static_cast<const Arc *>(r);
            auto *la = static_cast<const Arc *>(l);
            QCOMPARE(la->center, flip(ra->center));
            QCOMPARE(la->radius, ra->radius);
            // Start and end change places under the mirror. A right-hand fillet from 1.5π to 0
            // becomes a left-hand one from π to 1.5π. The angles are wrapped as points so that
            // near() can compare them within a tolerance.
            QVERIFY(vm_test::near({la->start_angle, 0}, {mirror_angle(ra->end_angle), 0}, 1e-12));
            QVERIFY(vm_test::near({la->end_angle, 0}, {mirror_angle(ra->start_angle), 0}, 1e-12));
        } else {
            QCOMPARE(static_cast<const MText *>(l)->insertion,
                     flip(static_cast<const MText *>(r)->insertion));
        }
    }
}

void TestTab1Nozzles::workedSequences_data()
{
    QTest::addColumn<FlangedNozzle>("t");
    QTest::addColumn<Point>("pos");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<double>("ktbh");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QStringList>("expected");  // "*": not checked

    // Positions count from the insertion point at x 600. The pipe starts 8 further, at 608, the
    // mating face lies 150 beyond that, at 758, and the mark another 150 on, at 908. The plate is
    // 18 thick, so its back is at 740.
    QTest::newRow("PL 6 FF right")
        << tube("PL", "6", 100, "FF") << Point(600, -400) << "right" << 8.0 << 0.0 << "N1"
        << QStringList{"L 608,-346 740,-346", "L 608,-454 740,-454", "L 608,-350 740,-350",
                       "L 608,-450 740,-450", "L 740,-295 740,-505", "L 758,-295 758,-505",
                       "L 740,-295 758,-295", "L 740,-505 758,-505", "T 908,-400 h130 N1"};
    QTest::newRow("PL 6 FF left") << tube("PL", "6", 100, "FF") << Point(-600, -400) << "left"
                                  << 8.0 << 0.0 << "N1"
                                  << QStringList{"L -608,-346 -740,-346", "L -608,-454 -740,-454",
                                                 "L -608,-350 -740,-350", "L -608,-450 -740,-450",
                                                 "L -740,-295 -740,-505", "L -758,-295 -758,-505",
                                                 "L -740,-295 -758,-295", "L -740,-505 -758,-505",
                                                 "T -908,-400 h130 N1"};
    // With no wall allowance the pipe starts at the insertion point and the mating face stands at
    // 150. The raised face is 79 to each side and slopes out to 82 over its height of 3, so the
    // rim stops at 147.
    QTest::newRow("PL 10 RF up, no wall")
        << tube("PL", "10", 100, "RF") << Point(0, 0) << "up" << 0.0 << 0.0 << "N2"
        << QStringList{"L -54,0 -54,128",   "L 54,0 54,128",       "L -50,0 -50,128",
                       "L 50,0 50,128",     "L 110,128 -110,128",  "L 79,150 -79,150",
                       "L 79,150 82,147",   "L -79,150 -82,147",   "L 110,147 -110,147",
                       "L 110,128 110,147", "L -110,128 -110,147", "T -200,350 h130 N2"};
    // The outer pipe lines start at 1000 + 10 = 1010, while the offset of 3 lifts the start of the
    // bore lines to 1013. Both pairs end at 1120, the rear of the hub.
    QTest::newRow("SO 16 FF up, bore offset")
        << tube("SO", "16", 100, "FF") << Point(0, 1000) << "up" << 10.0 << 3.0 << "N4"
        << QStringList{"L -54,1010 -54,1120",  "L 54,1010 54,1120",    "L -50,1013 -50,1120",
                       "L 50,1013 50,1120",    "L 70,1120 -70,1120",   "L 70,1120 70,1132",
                       "L -70,1120 -70,1132",  "A -78,1132 r8 0-0.5π", "A 78,1132 r8 0.5-1π",
                       "L 110,1160 -110,1160", "L 110,1140 110,1160",  "L -110,1140 -110,1160",
                       "L -110,1140 -78,1140", "L 110,1140 78,1140",   "T -200,1360 h130 N4"};
    // The upper fillet has its centre at 132,78 and radius 8. At 1.5π it meets the hub line's end
    // at 132,70 and at 0 the back-face line's end at 140,78, the closure that
    // filletsCloseOnHubAndBackFace() checks for other sizes.
    QTest::newRow("SO 16 RF right")
        << tube("SO", "16", 100, "RF") << Point(0, 0) << "right" << 10.0 << 0.0 << "N3"
        << QStringList{"L 10,54 120,54",      "L 10,-54 120,-54",    "L 10,50 120,50",
                       "L 10,-50 120,-50",    "L 120,70 120,-70",    "L 120,70 132,70",
                       "L 120,-70 132,-70",   "L 160,79 160,-79",    "L 157,110 157,-110",
                       "L 160,79 157,82",     "L 160,-79 157,-82",   "L 140,110 157,110",
                       "L 140,-110 157,-110", "L 140,110 140,78",    "L 140,-110 140,-78",
                       "A 132,78 r8 1.5-0π",  "A 132,-78 r8 0-0.5π", "T 310,0 h130 N3"};
    QTest::newRow("SO 16 RF left")
        << tube("SO", "16", 100, "RF") << Point(0, 0) << "left" << 10.0 << 0.0 << "N3"
        << QStringList{"L -10,54 -120,54",      "L -10,-54 -120,-54",   "L -10,50 -120,50",
                       "L -10,-50 -120,-50",    "L -120,70 -120,-70",   "L -120,70 -132,70",
                       "L -120,-70 -132,-70",   "L -160,79 -160,-79",   "L -157,110 -157,-110",
                       "L -160,79 -157,82",     "L -160,-79 -157,-82",  "L -140,110 -157,110",
                       "L -140,-110 -157,-110", "L -140,110 -140,78",   "L -140,-110 -140,-78",
                       "A -132,78 r8 1-1.5π",   "A -132,-78 r8 0.5-1π", "T -310,0 h130 N3"};
    QTest::newRow("SO 16 RF up")
        << tube("SO", "16", 100, "RF") << Point(0, 0) << "up" << 10.0 << 0.0 << "N3"
        << QStringList{"L -54,10 -54,120",   "L 54,10 54,120",      "L -50,10 -50,120",
                       "L 50,10 50,120",     "L 70,120 -70,120",    "L 79,160 -79,160",
                       "L 79,160 82,157",    "L -79,160 -82,157",   "L 70,120 70,132",
                       "L -70,120 -70,132",  "A -78,132 r8 0-0.5π", "A 78,132 r8 0.5-1π",
                       "L 110,140 110,157",  "L -110,140 -110,157", "L -110,157 110,157",
                       "L -110,140 -78,140", "L 110,140 78,140",    "T -200,360 h130 N3"};
    // The four pipe lines do not depend on the face code and are spelled out in the cases above,
    // so the boss cases leave them open.
    const QStringList stub = {"*", "*", "*", "*"};
    // The mating face is at 100 + 10 + 150 = 260. The boss is 149 wide, so it reaches 74.5 to each
    // side of y 200, and it is 5 high, which sets the plate's front back to 255.
    QTest::newRow("SO 16 MF(M) right")
        << tube("SO", "16", 100, "MF(M)") << Point(100, 200) << "right" << 10.0 << 0.0 << "N5"
        << stub + QStringList{"L 220,270 220,130",     "L 220,270 232,270", "L 220,130 232,130",
                              "L 260,274.5 260,125.5", "L 255,310 255,90",  "L 260,274.5 255,274.5",
                              "L 260,125.5 255,125.5", "L 240,310 255,310", "L 240,90 255,90",
                              "L 240,310 240,278",     "L 240,90 240,122",  "A 232,278 r8 1.5-0π",
                              "A 232,122 r8 0-0.5π",   "T 410,200 h130 N5"};
    QTest::newRow("SO 16 MF(M) left")
        << tube("SO", "16", 100, "MF(M)") << Point(100, 200) << "left" << 10.0 << 0.0 << "N5"
        << stub + QStringList{"L -20,270 -20,130",     "L -20,270 -32,270", "L -20,130 -32,130",
                              "L -60,274.5 -60,125.5", "L -55,310 -55,90",  "L -60,274.5 -55,274.5",
                              "L -60,125.5 -55,125.5", "L -40,310 -55,310", "L -40,90 -55,90",
                              "L -40,310 -40,278",     "L -40,90 -40,122",  "A -32,278 r8 1-1.5π",
                              "A -32,122 r8 0.5-1π",   "T -210,200 h130 N5"};
    QTest::newRow("SO 16 MF(M) up")
        << tube("SO", "16", 100, "MF(M)") << Point(100, 200) << "up" << 10.0 << 0.0 << "N5"
        << stub +
               QStringList{"L 170,320 30,320",    "L 174.5,360 25.5,360", "L 174.5,360 174.5,355",
                           "L 25.5,360 25.5,355", "L 170,320 170,332",    "L 30,320 30,332",
                           "A 22,332 r8 0-0.5π",  "A 178,332 r8 0.5-1π",  "L 210,340 210,355",
                           "L -10,340 -10,355",   "L -10,355 210,355",    "L -10,340 22,340",
                           "L 210,340 178,340",   "T -100,560 h130 N5"};
    // This code takes the second pair of the row, 2.5 by 128: the boss reaches 64 to each side and
    // the plate's front lies at 157.5.
    QTest::newRow("SO 16 OSG(OG) right")
        << tube("SO", "16", 100, "OSG(OG)") << Point(0, 0) << "right" << 10.0 << 0.0 << "L1"
        << stub +
               QStringList{"L 120,70 120,-70",    "L 120,70 132,70",        "L 120,-70 132,-70",
                           "L 160,64 160,-64",    "L 157.5,110 157.5,-110", "L 160,64 157.5,64",
                           "L 160,-64 157.5,-64", "L 140,110 157.5,110",    "L 140,-110 157.5,-110",
                           "L 140,110 140,78",    "L 140,-110 140,-78",     "A 132,78 r8 1.5-0π",
                           "A 132,-78 r8 0-0.5π", "T 310,0 h130 L1"};
}

void TestTab1Nozzles::workedSequences()
{
    QFETCH(FlangedNozzle, t);
    QFETCH(Point, pos);
    QFETCH(QString, dir);
    QFETCH(double, ktbh);
    QFETCH(double, offset);
    QFETCH(QString, mark);
    QFETCH(QStringList, expected);
    Sheet s;
    draw_tube_fl(*s.ms, t, pos, dir, mark, ktbh, offset);
    QStringList got = describe_all(*s.ms);
    // A length mismatch ends the check here, before the loop uses one index for both lists.
    QCOMPARE(got.size(), expected.size());
    // Copying the star into the result blanks the open places, so that one list comparison still
    // covers the rest and shows the first difference.
    for (int i = 0; i < got.size(); ++i)
        if (expected[i] == "*")
            got[i] = "*";
    QCOMPARE(got, expected);
    for (Entity *e : *s.ms)
        QCOMPARE(e->Layer(), QString(e->kind() == Kind::MText ? "文本" : "设备轮廓线"));
}

// The raised-ring codes draw one outline, and so do the two boss codes sharing their fields.
void TestTab1Nozzles::equalCodesDrawEqualEntities()
{
    const QList<QStringList> groups = {{"RF", "MF(F)", "TG(G)", "OSG(OS)"}, {"MF(M)", "TG(T)"}};
    for (const QString &dir : kDirections)
        for (const QStringList &codes : groups) {
            // The first code of a group sets the drawing that the others must repeat, compared
            // anew for each direction.
            QStringList first;
            for (const QString &code : codes) {
                Sheet s;
                draw_tube_fl(*s.ms, tube("SO", "25", 300, qPrintable(code), 323.9, 7.1),
                             {1000, -2500}, dir, "N5", 12);
                const QStringList got = describe_all(*s.ms);
                if (first.isEmpty())
                    first = got;
                QCOMPARE(got, first);
            }
        }
    // The boss of "OSG(OG)" is its own: lower and narrower than that of "MF(M)".
    Sheet a, b;
    draw_tube_fl(*a.ms, tube("SO", "25", 300, "MF(M)"), {0, 0}, "right", "N5", 12);
    draw_tube_fl(*b.ms, tube("SO", "25", 300, "OSG(OG)"), {0, 0}, "right", "N5", 12);
    QVERIFY(describe_all(*a.ms) != describe_all(*b.ms));
}

// Each fillet is a quarter circle from the front end of a hub line to the inner end of a
// back-face line, for every slip-on row and direction.
void TestTab1Nozzles::filletsCloseOnHubAndBackFace()
{
    for (const auto &type : falan_PN_db().types()) {
        // Plate flanges have neither hub nor fillets, so they are left out.
        if (type.type != "SO")
            continue;
        for (const auto &p : type.pns)
            for (const auto &[dn, r] : p.rows)
                for (const QString &dir : kDirections) {
                    Sheet s;
                    const vm::tab1::PipeSize *pipe = vm::tab1::pipe_size(dn);
                    FlangedNozzle t =
                        tube("SO", qPrintable(p.pn), dn, "RF", vm::to_float(pipe->outside_diameter),
                             vm::to_float(pipe->wall_thickness));
                    draw_tube_fl(*s.ms, t, {700, -3000}, dir, "N1", 14);
                    const QString where = p.pn + " " + vm::float_text(dn) + " " + dir;
                    int arcs = 0;
                    for (Entity *e : *s.ms) {
                        if (e->kind() != Kind::Arc)
                            continue;
                        ++arcs;
                        auto *a = static_cast<Arc *>(e);
                        QVERIFY2(std::fabs(a->TotalAngle() - kPi / 2) < 1e-9, qPrintable(where));
                        // An arc's end must coincide with the end of some drawn line. A wrong
                        // centre, radius or angle range would leave a gap in the outline that the
                        // quarter-circle test above does not see.
                        QVERIFY2(vm_test::on_some_line_end(*s.ms, a->StartPoint()),
                                 qPrintable(where));
                        QVERIFY2(vm_test::on_some_line_end(*s.ms, a->EndPoint()),
                                 qPrintable(where));
                    }
                    // The count matters, since a drawing without arcs would pass the loop above
                    // untested.
                    QCOMPARE(arcs, 2);
                }
    }
}

void TestTab1Nozzles::directionsAndOffset()
{
    const FlangedNozzle t = tube("SO", "10", 80, "TG(T)", 88.9, 5.6);
    // No branch for the direction: nothing drawn, no failure.
    for (const QString dir : {"down", "Right", "", "up "}) {
        Sheet s;
        draw_tube_fl(*s.ms, t, {600, -400}, dir, "N2", 10);
        QCOMPARE(s.ms->Count(), 0);
    }
    // The offset moves the bore lines of a top nozzle only.
    for (const QString dir : {"right", "left"}) {
        Sheet plain, shifted;
        draw_tube_fl(*plain.ms, t, {600, -400}, dir, "N2", 10);
        draw_tube_fl(*shifted.ms, t, {600, -400}, dir, "N2", 10, 7);
        QCOMPARE(describe_all(*shifted.ms), describe_all(*plain.ms));
    }
    Sheet plain, shifted;
    draw_tube_fl(*plain.ms, t, {0, 900}, "up", "N4", 10);
    draw_tube_fl(*shifted.ms, t, {0, 900}, "up", "N4", 10, 7);
    QStringList a = describe_all(*plain.ms), b = describe_all(*shifted.ms);
    // The first two entries are the outer pipe lines, which stay where they were; only the two
    // bore lines that follow may move.
    QCOMPARE(b.mid(0, 2), a.mid(0, 2));
    // The half bore is 88.9 / 2 - 5.6 = 38.85, and the lines start at 900 + 10 + 7 = 917.
    QCOMPARE(b[2], QString("L -38.85,917 -38.85,1026"));
    QCOMPARE(b[3], QString("L 38.85,917 38.85,1026"));
    QCOMPARE(b.mid(4), a.mid(4));
}

// Nothing creates a layer: a missing one ends the call with its error, and what was drawn
// before stays.
void TestTab1Nozzles::missingLayerKeepsWhatWasDrawn()
{
    Sheet s(false);
    // Only the outline layer is added, so the pipe and the flange can be drawn and the mark is the
    // first entity to ask for a missing layer.
    s.doc->Layers().Add("设备轮廓线");
    QVERIFY_THROWS_EXCEPTION(
        CadError, draw_tube_fl(*s.ms, tube("SO", "16", 100, "RF"), {600, -400}, "right", "N3", 10));
    // The question mark is the mark itself: it was already in model space when its layer could not
    // be set, and it stays there along with the finished outline.
    QCOMPARE(signature(*s.ms), QString("ooooooooooooooo") + "aa" + "?");
}

// The guiless main starts a core application only, so these checks need no display. The moc file
// is included because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestTab1Nozzles)
#include "test_tab1_nozzles.moc"
