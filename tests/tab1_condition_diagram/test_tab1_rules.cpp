// The widget-free rules of tab 1: head, automatic manhole trays, total height, the chord
// relation, the davit choice and the nozzle DN lists.
#include <QtTest>

#include "tab1_condition_diagram/tab1_derived.h"
#include "tab1_condition_diagram/tab1_tables.h"
#include "core/textnum.h"

using namespace vm::tab1;

namespace {
// What the total height and the chord fields show instead of a number.
const QString kIncompleteText = QStringLiteral("输入不完整");
// The rules report a missing real root as this text, while input they cannot evaluate raises
// vm::CalcError instead; chord() checks the first outcome and chordNotEvaluated() the second.
const QString kNoRootText = QStringLiteral("无实数解");

// Compares tray lists as comma-joined text, so a failing row prints the trays themselves and an
// empty list is simply "".
QString ints(const std::vector<int> &v) { return tray_list_text(v); }

// The input every height row starts from. Its total is 15625: 1200 + 1500 + 3000 + 325 = 6025
// outside the trays, then 19 spacings between 20 trays, three of them 800 for the openings and 16
// of them 450, together 9600. Changing a value here shifts nearly all the expected totals below.
TotalHeightInput base_height()
{
    TotalHeightInput in;
    in.HT1 = "450";
    in.HT2 = "450";
    in.HD = "1200";
    in.HB = "1500";
    in.H2 = "3000";
    // 325 is the head height standard_head() gives for D 1200: 1200/4 + 25. It already holds the
    // 25 of h1, which is why h1 adds nothing more to the worked total, though it must still be a
    // number.
    in.H1 = "325";
    in.h1 = "25";
    in.manholes = "2,10,18";
    in.NP = 20;
    in.NF = 10;
    // Has to equal the number of items in the manhole list, otherwise the total reads as
    // incomplete.
    in.NR = 3;
    in.HF = "800";
    in.HR = "800";
    return in;
}
}  // namespace

// Qt Test runs the private slots in the order declared here and calls each one once per row of the
// slot with the same name plus _data. The pairing is by name alone, so a slot and its _data
// function must be renamed together.
class TestTab1Rules : public QObject {
    Q_OBJECT
private slots:
    void manholeItems_data();
    void manholeItems();
    void head_data();
    void head();
    void manholeTrays_data();
    void manholeTrays();
    void totalHeight_data();
    void totalHeight();
    void totalHeightNotWhole();
    void plainDecimal_data();
    void plainDecimal();
    void chord_data();
    void chord();
    void chordNotEvaluated_data();
    void chordNotEvaluated();
    void davit_data();
    void davit();
    void davitTable();
    void dnLists_data();
    void dnLists();
};

void TestTab1Rules::manholeItems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("plain") << "3,10,17" << QStringList{"3", "10", "17"};
    // Full-width commas separate like ASCII ones, and commas at either end add no items. Only
    // commas between items can leave an empty item, as the "2,,10" row shows.
    QTest::newRow("commas around, full-width inside")
        << ",3,10，17，" << QStringList{"3", "10", "17"};
    // Blanks stay in the item, which lets the height rule refuse a list such as "2, 10,18" later
    // on.
    QTest::newRow("blank kept") << "3, 10" << QStringList{"3", " 10"};
    QTest::newRow("adjacent commas") << "2,,10" << QStringList{"2", "", "10"};
    QTest::newRow("empty text is one empty item") << "" << QStringList{""};
    // Once the end commas are gone the text is empty, and empty text splits into one empty item,
    // not into none.
    QTest::newRow("commas only") << ",，," << QStringList{""};
}

void TestTab1Rules::manholeItems()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(manhole_items(text), items);
}

void TestTab1Rules::head_data()
{
    // H1 is a quarter of D plus h1, and h1 steps from 25 to 40 between D 2000 and 2100: 2000/4 +
    // 25 = 525, but 2100/4 + 40 = 565.
    QTest::addColumn<int>("D");
    QTest::addColumn<int>("h1");
    QTest::addColumn<int>("H1");
    QTest::newRow("400") << 400 << 25 << 125;
    QTest::newRow("1200") << 1200 << 25 << 325;
    QTest::newRow("2000") << 2000 << 25 << 525;
    QTest::newRow("2100") << 2100 << 40 << 565;
    QTest::newRow("5000") << 5000 << 40 << 1290;
    QTest::newRow("fraction of D/4 dropped") << 1300 << 25 << 350;
}

void TestTab1Rules::head()
{
    QFETCH(int, D);
    QFETCH(int, h1);
    QFETCH(int, H1);
    const HeadSize h = standard_head(D);
    QCOMPARE(h.h1, h1);
    QCOMPARE(h.H1, H1);
}

void TestTab1Rules::manholeTrays_data()
{
    QTest::addColumn<int>("NP");
    QTest::addColumn<int>("NF");
    QTest::addColumn<QString>("list");
    // The list runs from the feed tray in steps of 8 both ways: 10 - 8 = 2 and 10 + 8 = 18, with
    // 26 past the last tray.
    QTest::newRow("20,10") << 20 << 10 << "2,10,18";
    // 9 - 8 lands on tray 1, which is moved to 2; upwards come 17 and 25, and 33 is past 30.
    QTest::newRow("30,9") << 30 << 9 << "2,9,17,25";
    QTest::newRow("20,1 tray 1 moves to 2") << 20 << 1 << "2,9,17";
    QTest::newRow("2,1") << 2 << 1 << "2";
    // With a single tray there is no tray 2 to move to, so tray 1 is kept.
    QTest::newRow("1,1 stays") << 1 << 1 << "1";
    // Without a feed tray the steps count from 0, giving 8 and 16; a column of 7 trays therefore
    // gets no opening in the next row.
    QTest::newRow("20,0") << 20 << 0 << "8,16";
    QTest::newRow("7,0 empty") << 7 << 0 << "";
    // The feed tray is not cut back to NP: 25 stays in the list although there are only 20 trays,
    // and the steps down give 17, 9 and 1, the last moved to 2.
    QTest::newRow("feed beyond NP") << 20 << 25 << "2,9,17,25";
}

void TestTab1Rules::manholeTrays()
{
    QFETCH(int, NP);
    QFETCH(int, NF);
    QFETCH(QString, list);
    QCOMPARE(ints(cal_manhole_trays(NP, NF)), list);
}

void TestTab1Rules::totalHeight_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("NF");
    QTest::addColumn<int>("NR");
    QTest::addColumn<QString>("expected");
    // field "" leaves the base input as it is; "RK" is the manhole list.
    QTest::newRow("feed tray carries a manhole") << ""
                                                 << "" << 10 << 3 << "15625.0";
    // The feed tray now takes an 800 spacing of its own beside the three openings, so 4 · 800 + 15
    // · 450 = 9950, and 6025 more makes 15975.
    QTest::newRow("feed tray without manhole") << "RK"
                                               << "2,11,18" << 10 << 3 << "15975.0";
    // Nine of the 16 plain spacings are at HT2 and seven at HT1, so 50 less on HT2 takes 9 · 50 =
    // 450 off 15625.
    QTest::newRow("HT2 400") << "HT2"
                             << "400" << 10 << 3 << "15175.0";
    QTest::newRow("NF 1") << "RK"
                          << "2,9,17" << 1 << 3 << "15975.0";
    QTest::newRow("full-width commas") << "RK"
                                       << "2，10，18" << 10 << 3 << "15625.0";
    QTest::newRow("commas at both ends") << "RK"
                                         << ",2,10,18," << 10 << 3 << "15625.0";
    // Tray numbers count by value, as the drawing reads them, whatever digits they are
    // written in: the feed tray 10 carries the opening.
    QTest::newRow("leading zero") << "RK"
                                  << "2,010,18" << 10 << 3 << "15625.0";
    QTest::newRow("full-width digits") << "RK"
                                       << "2,１０,18" << 10 << 3 << "15625.0";
    QTest::newRow("underscore between digits") << "RK"
                                               << "2,1_0,18" << 10 << 3 << "15625.0";
    QTest::newRow("Arabic-Indic digits") << "RK"
                                         << "2,١٠,18" << 10 << 3 << "15625.0";
    // Tray 1 is refused by value as well, so writing it as "01" or in full-width digits does not
    // get it past the test.
    QTest::newRow("tray 1 with a leading zero") << "RK"
                                                << "01,10,18" << 10 << 3 << kIncompleteText;
    QTest::newRow("tray 1 in full-width digits") << "RK"
                                                 << "１,10,18" << 10 << 3 << kIncompleteText;
    QTest::newRow("blank before a comma") << "RK"
                                          << "2,10 ,18" << 10 << 3 << kIncompleteText;
    QTest::newRow("empty list") << "RK"
                                << "" << 10 << 3 << kIncompleteText;
    QTest::newRow("count differs from NR") << ""
                                           << "" << 10 << 2 << kIncompleteText;
    QTest::newRow("holds tray 1") << "RK"
                                  << "1,10,18" << 10 << 3 << kIncompleteText;
    QTest::newRow("blank after comma") << "RK"
                                       << "2, 10,18" << 10 << 3 << kIncompleteText;
    QTest::newRow("letter in list") << "RK"
                                    << "2,a,18" << 10 << 3 << kIncompleteText;
    // The empty item counts, so this list has three items against an NR of 2 and reads as
    // incomplete. With NR 3 the same list passes the count and throws, as totalHeightNotWhole()
    // checks.
    QTest::newRow("2,,18 with NR 2") << "RK"
                                     << "2,,18" << 10 << 2 << kIncompleteText;
    // Its digits together pass the double range; the list is whole numbers all the same.
    QTest::newRow("an opening on every tray of 199") << "RK199"
                                                     << "" << 10 << 198 << "164425.0";
    QTest::newRow("HD empty") << "HD"
                              << "" << 10 << 3 << kIncompleteText;
    QTest::newRow("h1 not a number") << "h1"
                                     << "x" << 10 << 3 << kIncompleteText;
    // inf and nan count as no number here, so the field shows the incomplete text and not a total
    // of inf or nan.
    QTest::newRow("HT1 inf") << "HT1"
                             << "inf" << 10 << 3 << kIncompleteText;
    QTest::newRow("H2 nan") << "H2"
                            << "nan" << 10 << 3 << kIncompleteText;
}

void TestTab1Rules::totalHeight()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, NF);
    QFETCH(int, NR);
    QFETCH(QString, expected);
    TotalHeightInput in = base_height();
    in.NF = NF;
    in.NR = NR;
    // Maps the row's field name to one member of the input. A name with no branch here leaves the
    // base input unchanged without any failure, so a new field needs its own branch.
    if (field == "RK") {
        in.manholes = value;
    } else if (field == "RK199") {
        // NP has to grow with the list, which opens every tray from 2 to 199; the row supplies the
        // matching NR of 198.
        in.NP = 199;
        QStringList trays;
        for (int t = 2; t <= 199; ++t)
            trays << vm::int_text(t);
        in.manholes = trays.join(',');
    } else if (field == "HT2")
        in.HT2 = value;
    else if (field == "HT1")
        in.HT1 = value;
    else if (field == "HD")
        in.HD = value;
    else if (field == "h1")
        in.h1 = value;
    else if (field == "H2")
        in.H2 = value;
    QCOMPARE(cal_total_h(in), expected);

    // A second check that hangs on the row's tag, so renaming that row would drop it silently.
    // With the feed on tray 1, HT1 enters the sum once with a minus sign: 50 more on HT1 lowers
    // 15975 to 15925.
    if (QByteArray(QTest::currentDataTag()) == "NF 1") {
        in.HT1 = "500";
        QCOMPARE(cal_total_h(in), QString("15925.0"));
    }
}

// Items that pass the completeness test but are no whole numbers stop the update.
void TestTab1Rules::totalHeightNotWhole()
{
    // The base NR of 3 matches the three items of "2,,18", which is what carries the empty item
    // past the count test and on to the conversion that throws.
    TotalHeightInput in = base_height();
    in.manholes = "2,,18";
    QVERIFY_THROWS_EXCEPTION(vm::CalcError, cal_total_h(in));
    // NR is lowered to match the two items of the next list; otherwise the count test would answer
    // first and nothing would be thrown.
    in.NR = 2;
    in.manholes = "2.5,10";
    QVERIFY_THROWS_EXCEPTION(vm::CalcError, cal_total_h(in));
}

void TestTab1Rules::plainDecimal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << "150" << true << 150.0;
    QTest::newRow("fraction") << "100.5" << true << 100.5;
    QTest::newRow("zero") << "0" << true << 0.0;
    // A number made of zeros alone is accepted, while a whole number with a zero in front, such as
    // "080", is not. A decimal point lifts that limit: "080.5" reads as 80.5.
    QTest::newRow("zeros") << "00" << true << 0.0;
    QTest::newRow("signed") << "-10" << true << -10.0;
    QTest::newRow("plus") << "+10" << true << 10.0;
    QTest::newRow("blanks and tabs") << " \t150 " << true << 150.0;
    QTest::newRow("exponent") << "1.5e2" << true << 150.0;
    QTest::newRow("underscore") << "1_000" << true << 1000.0;
    QTest::newRow("leading zero float") << "080.5" << true << 80.5;
    QTest::newRow("leading zero whole") << "080" << false << 0.0;
    QTest::newRow("leading zero with underscore") << "0_80" << false << 0.0;
    // Stricter than the manhole list, which reads full-width digits by value.
    QTest::newRow("full-width digits") << "１５０" << false << 0.0;
    QTest::newRow("ideographic space") << "\u3000150" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestTab1Rules::plainDecimal()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const auto v = plain_decimal(text);
    // A mismatch here returns from the slot, so the value below is read only when there is one.
    // For refused rows the value column is just a filler.
    QCOMPARE(v.has_value(), ok);
    if (ok)
        QCOMPARE(*v, value);
}

void TestTab1Rules::chord_data()
{
    QTest::addColumn<QString>("base");  // the typed quantity
    QTest::addColumn<double>("D");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("derived");
    // The derived value is lw = 2·√(Wd·(D − Wd)): 150 · 1050 = 157500, whose root doubled is
    // 793.725. Results are rounded to three decimals and drop trailing zeros but keep one decimal,
    // as in "1200.0".
    QTest::newRow("Wd 150") << "Wd" << 1200.0 << "150"
                            << "793.725";
    QTest::newRow("Wd 100.5") << "Wd" << 1200.0 << "100.5"
                              << "664.83";
    QTest::newRow("Wd 600") << "Wd" << 1200.0 << "600"
                            << "1200.0";
    QTest::newRow("Wd 0") << "Wd" << 1200.0 << "0"
                          << "0.0";
    QTest::newRow("Wd D") << "Wd" << 1200.0 << "1200"
                          << "0.0";
    // Beyond D, or below 0, the product Wd·(D − Wd) is negative and has no real root.
    QTest::newRow("Wd 1300") << "Wd" << 1200.0 << "1300" << kNoRootText;
    QTest::newRow("Wd -10") << "Wd" << 1200.0 << "-10" << kNoRootText;
    QTest::newRow("Wd 1e100") << "Wd" << 1200.0 << "1e100" << kNoRootText;
    QTest::newRow("lw 800") << "lw" << 1200.0 << "800"
                            << "152.786";
    // The other way round, Wd = D/2 − √(D²/4 − lw²/4): 600 − √(360000 − 129600) = 600 − 480 = 120.
    // Of the two roots, 120 and 1080, the smaller is given.
    QTest::newRow("lw 720") << "lw" << 1200.0 << "720"
                            << "120.0";
    QTest::newRow("lw 1200") << "lw" << 1200.0 << "1200"
                             << "600.0";
    // lw enters only as its square, so the sign has no effect.
    QTest::newRow("lw -800") << "lw" << 1200.0 << "-800"
                             << "152.786";
    QTest::newRow("lw 1300") << "lw" << 1200.0 << "1300" << kNoRootText;
    QTest::newRow("D 2000 Wd 250") << "Wd" << 2000.0 << "250"
                                   << "1322.876";
    QTest::newRow("D 1200 Wd 250") << "Wd" << 1200.0 << "250"
                                   << "974.679";
    QTest::newRow("D 2000 lw 1400") << "lw" << 2000.0 << "1400"
                                    << "285.857";
}

void TestTab1Rules::chord()
{
    QFETCH(QString, base);
    QFETCH(double, D);
    QFETCH(QString, typed);
    QFETCH(QString, derived);
    QCOMPARE(base == "Wd" ? chord_lw_text(D, typed) : chord_wd_text(D, typed), derived);
}

void TestTab1Rules::chordNotEvaluated_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("leading zero") << "080";
    QTest::newRow("full-width digits") << "１５０";
    // 1e200 squared is beyond the range of a double, so the rule throws, whereas 1e100 squared
    // still fits and merely has no real root.
    QTest::newRow("square overflows") << "1e200";
}

void TestTab1Rules::chordNotEvaluated()
{
    QFETCH(QString, typed);
    QVERIFY_THROWS_EXCEPTION(vm::CalcError, chord_lw_text(1200, typed));
    QVERIFY_THROWS_EXCEPTION(vm::CalcError, chord_wd_text(1200, typed));
}

void TestTab1Rules::davit_data()
{
    QTest::addColumn<int>("D");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("S");
    // Every diameter the form offers, against the selection's published outcome.
    struct Band {
        int from, to, W, S;
    };
    // Both ends of a band are inclusive and the bands follow one another without a gap, so steps
    // of 100 from 400 to 5000 give 47 rows. W changes from 500 to 1000 at D 2000.
    const Band bands[] = {
        {400, 1100, 500, 800},    {1200, 1300, 500, 900},   {1400, 1500, 500, 1000},
        {1600, 1700, 500, 1100},  {1800, 1900, 500, 1200},  {2000, 2100, 1000, 1400},
        {2200, 2300, 1000, 1500}, {2400, 2700, 1000, 1600}, {2800, 2900, 1000, 1800},
        {3000, 3300, 1000, 2000}, {3400, 3700, 1000, 2200}, {3800, 4000, 1000, 2400},
        {4100, 4400, 1000, 2600}, {4500, 4800, 1000, 2800}, {4900, 5000, 1000, 3000}};
    for (const Band &b : bands)
        for (int D = b.from; D <= b.to; D += 100)
            QTest::addRow("D %d", D) << D << b.W << b.S;
}

void TestTab1Rules::davit()
{
    QFETCH(int, D);
    QFETCH(int, W);
    QFETCH(int, S);
    const DavitChoice c = auto_davit(D);
    QCOMPARE(c.W, W);
    QCOMPARE(c.S, S);
}

void TestTab1Rules::davitTable()
{
    const auto &rows = davit_table();
    // Checked first because a failure leaves the slot before the fixed indexes below are used.
    QCOMPARE(int(rows.size()), 40);
    QCOMPARE(rows.front().key, QString("常温吊柱W=500 S=800"));
    QCOMPARE(rows[10].e, 250);  // W 500 S 2000
    QCOMPARE(rows[11].e, 300);  // W 500 S 2200
    QCOMPARE(rows[19].e, 350);  // W 500 S 3800
    // The first 26 rows belong to W 500 and the 14 from here on to W 1000; a row inserted earlier
    // shifts every index used here.
    QCOMPARE(rows[26].key, QString("常温吊柱W=1000 S=1000"));
    QCOMPARE(rows[26].e, 300);
    QCOMPARE(rows[34].e, 350);  // W 1000 S 2000
    QCOMPARE(rows.back().key, QString("常温吊柱W=1000 S=3000"));
    // Every pair the two boxes can show names a row.
    for (const QString W : {"500", "1000"})
        for (const QString &S : davit_reach_list(W)) {
            // The key is matched as exact text, so its wording and its single blank must agree
            // with the table's.
            const QString key = "常温吊柱W=" + W + " S=" + S;
            QVERIFY2(std::any_of(rows.begin(), rows.end(),
                                 [&](const DavitRow &r) { return r.key == key; }),
                     qPrintable(key));
        }
    // Together with the loop above this works in both directions: each pair finds a row, and as
    // many pairs as rows means that, with no repeats, no row is out of reach of the boxes.
    QCOMPARE(davit_reach_list("500").size() + davit_reach_list("1000").size(), 40);
}

void TestTab1Rules::dnLists_data()
{
    QTest::addColumn<QString>("fllx");
    QTest::addColumn<QString>("pn");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("count");
    // The counts fit one common list starting at 10 and cut off at the largest DN: 20 entries
    // reach 600, 22 reach 800, 25 reach 1200 and 29 reach 2000.
    QTest::newRow("PL 2.5") << "PL"
                            << "2.5"
                            << "1200" << 25;
    QTest::newRow("PL 6") << "PL"
                          << "6"
                          << "2000" << 29;
    QTest::newRow("PL 10") << "PL"
                           << "10"
                           << "2000" << 29;
    QTest::newRow("PL 16") << "PL"
                           << "16"
                           << "2000" << 29;
    QTest::newRow("PL 25") << "PL"
                           << "25"
                           << "800" << 22;
    QTest::newRow("SO 6") << "SO"
                          << "6"
                          << "300" << 15;
    QTest::newRow("SO 10") << "SO"
                           << "10"
                           << "600" << 20;
    QTest::newRow("SO 16") << "SO"
                           << "16"
                           << "1000" << 24;
    QTest::newRow("SO 25") << "SO"
                           << "25"
                           << "600" << 20;
    QTest::newRow("SO 2.5") << "SO"
                            << "2.5"
                            << "2000" << 29;
    // Without a PN the list runs on to 2000, so the box is never left empty.
    QTest::newRow("empty PN") << "PL"
                              << ""
                              << "2000" << 29;
}

void TestTab1Rules::dnLists()
{
    QFETCH(QString, fllx);
    QFETCH(QString, pn);
    QFETCH(QString, last);
    QFETCH(int, count);
    const QStringList l = dn_list(fllx, pn);
    // Compared before first() and last(), which must not be called on an empty list.
    QCOMPARE(l.size(), count);
    QCOMPARE(l.first(), QString("10"));
    QCOMPARE(l.last(), last);
}

// Runs the slots without creating an application object, which these rules can do without since
// they use no widgets or event loop.
QTEST_APPLESS_MAIN(TestTab1Rules)
#include "test_tab1_rules.moc"
