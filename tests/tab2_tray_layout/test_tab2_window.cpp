// The tray tab window: start-up state, derived fields, division and zone pictures, hole
// pattern fields, Ws', clearing, the input check, help labels, exit, picture choosers.
#include <QtTest>

#include <QMainWindow>
#include <QPainter>
#include <QStandardItemModel>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTabBar>

#include "widgets/help_hook.h"
#include "widgets/resources_manager.h"
#include "widgets/seams.h"
#include "support/seam_fixtures.h"
#include "tab2_fixture.h"
#include "tab2_tray_layout/tab2_window.h"

using namespace vm::tab2;

namespace {

// A main window that offers the help browser and records what it was asked for.
class FakeMain : public QMainWindow, public vm::HelpHost {
public:
    // Requests are kept in call order, so a test can check the count, the first request and, with
    // last(), the newest one.
    QList<QPair<QString, QString>> requests;
    // Stands in for opening the help browser: the pair is stored as it arrives, which lets a test
    // compare the section and anchor the window asked for.
    void show_help_window(const QString &section, const QString &anchor) override
    {
        requests.append({section, anchor});
    }
};

// QIcon has no comparison of its own, so icons are compared as pictures. The fixed size and pixel
// format matter: QImage equality also looks at size and format, so both sides of a comparison must
// come through here.
QImage icon_image(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// QtTest calls init() before and cleanup() after each test function and each data row, so every
// row starts from a newly built window and no typed text or ticked box carries over. The log
// session is opened once and shared by the rows.
class TestTab2Window : public QObject {
    Q_OBJECT

    std::unique_ptr<tbMainWindow> win;
    // Set once in initTestCase() and emptied in init(), so the lines a test finds here were
    // written by its own window.
    std::shared_ptr<tab2_test::CapturedLog> log;

    // The reference belongs to the window that win holds now. Take it again after make() or
    // win.reset(); one kept from before would dangle.
    Tab2Form &ui() { return win->ui; }

    // Replaces the current window, so a test that needs a parent can call it again after init(). A
    // failed QVERIFY in here returns from this helper alone: the failure is recorded, but a
    // calling test runs on.
    void make(QWidget *main = nullptr)
    {
        win = std::make_unique<tbMainWindow>(main);
        win->show();
        // show() only asks the window system for the window. Waiting for the exposure makes sure
        // that later clicks and mouse presses meet a window that is really up.
        QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    }

    // Reads the path each zone picture carries as a property, so a test can tell which file is
    // shown without comparing pixels. The order kkq, ylq, adq, wxq must stay that of zone_set(),
    // as the two lists are compared item by item.
    QStringList zone_paths()
    {
        QStringList p;
        for (QSvgWidget *s :
             {ui().tb_label_kkq, ui().tb_label_ylq, ui().tb_label_adq, ui().tb_label_wxq})
            p << s->property(kSvgPathProperty).toString();
        return p;
    }

    // The four pictures expected for a division, in the order of zone_paths(). Any number other
    // than 3, 4 or 5 gives the one-piece set, so a mistyped count in a test would be taken for one
    // piece.
    static QStringList zone_set(int pieces)
    {
        using P = vm::PicManager;
        switch (pieces) {
        case 3:
            return {P::tb_kkq_3, P::tb_ylq_3, P::tb_adq_3, P::tb_wxq_3};
        case 4:
            return {P::tb_kkq_4, P::tb_ylq_4, P::tb_adq_4, P::tb_wxq_4};
        case 5:
            return {P::tb_kkq_5, P::tb_ylq_5, P::tb_adq_5, P::tb_wxq_5};
        default:
            return {P::tb_kkq_1, P::tb_ylq_1, P::tb_adq_1, P::tb_wxq_1};
        }
    }

private slots:
    void initTestCase() { log = tab2_test::start_session(); }

    // The log is emptied before the window is built, not after, so that lines written during
    // construction count too; start_up_state() relies on this when it expects an empty log.
    void init()
    {
        log->clear();
        make();
    }

    // Runs after a failed test as well, so a broken row cannot leave its window to the next one.
    void cleanup() { win.reset(); }

    // ---------------------------------------------------------------- start-up

    void start_up_state()
    {
        // The diameter of 1000 is the base of the worked values further down: the Wd and lw rows,
        // the first automatic division and the limits of the input check assume it unless they set
        // another one.
        QCOMPARE(ui().tb_comboBox_D->currentText(), QStringLiteral("1000"));
        QCOMPARE(ui().tb_comboBox_sheetsize->currentText(), QStringLiteral("A4"));
        // Fields the user cannot type into at start: lw, since Wd is the given value; t' and h',
        // since the layout is not isosceles; Ws', since it follows Ws; and the ratio and hole
        // count, which are results.
        for (QLineEdit *e :
             {ui().tb_lineEdit_lw_BI_D, ui().tb_lineEdit_dysjx_di, ui().tb_lineEdit_dysjx_h,
              ui().tb_lineEdit_jky_behd_Ws, ui().tb_lineEdit_lw, ui().tb_lineEdit_real_holes})
            QVERIFY2(!e->isEnabled(), qPrintable(e->objectName()));
        for (QLineEdit *e :
             {ui().tb_lineEdit_Wd, ui().tb_lineEdit_hole_dstnce, ui().tb_lineEdit_hole_d0,
              ui().tb_lineEdit_yly_frt_Ws, ui().tb_lineEdit_Wc})
            QVERIFY2(e->isEnabled(), qPrintable(e->objectName()));
        // No handler ran: nothing derived, the division is not the automatic "3".
        QVERIFY(ui().tb_lineEdit_Wd->text().isEmpty());
        QVERIFY(ui().tb_lineEdit_lw->text().isEmpty());
        QVERIFY(ui().tb_lineEdit_lw_BI_D->text().isEmpty());
        // With D 1000 the automatic rule would give "3", so one piece here shows that the rule has
        // not been applied yet.
        QCOMPARE(ui().tb_comboBox_taban_fenkuai->currentText(), tab2_test::kExpectOnePiece);
        QCOMPARE(zone_paths(), zone_set(1));
        for (QSvgWidget *s :
             {ui().tb_label_kkq, ui().tb_label_ylq, ui().tb_label_adq, ui().tb_label_wxq})
            QVERIFY2(s->renderer()->isValid(), qPrintable(s->objectName()));
        QCOMPARE(ui().tb_tabWidget->tabBar()->styleSheet(), tab2_test::kExpectTabBarStyle);
        // The two labels below are compared with this same string, so a change to the string
        // itself would slip past them. The length check is what notices it.
        QCOMPARE(help_label_style.size(), 225);
        QCOMPARE(ui().label_yiliuqu->styleSheet(), help_label_style);
        QCOMPARE(ui().label_else->styleSheet(), help_label_style);
        QCOMPARE(ui().tb_comboBox_yxckp_ab->currentText(), QStringLiteral("A"));
        QCOMPARE(ui().tb_comboBox_hole_layout->currentText(), tab2_test::kExpectInLine);
        QCOMPARE(win->windowTitle(), QStringLiteral("MainWindow"));
        // Building and showing the window must not log anything, errors of its handlers included.
        QVERIFY(log->lines().isEmpty());
    }

    // ---------------------------------------------------------------- Wd and lw

    void chord_relation_data()
    {
        // The row says which of the two fields is typed; the other columns hold the whole state
        // expected afterwards. The typed field is listed too, because its text must stay just as
        // it was entered.
        QTest::addColumn<QString>("given");  // "Wd" or "lw"
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("wd");
        QTest::addColumn<QString>("lw");
        QTest::addColumn<QString>("ratio");
        const QString none = tab2_test::kExpectNoRealRoot;
        // With R = 500 the chord is lw = 2·√(R² − (R − Wd)²) = 2·√(250000 − 160000) = 600, and the
        // ratio is 600 / 1000 = 0.6.
        QTest::newRow("Wd 100") << "Wd"
                                << "100"
                                << "100"
                                << "600.0"
                                << "0.6";
        // 2·√(250000 − 350²) = 714.1428…, shown with three decimals as 714.143; divided by 1000
        // and cut to five decimals this gives 0.71414.
        QTest::newRow("Wd 150, ratio from rounded lw") << "Wd"
                                                       << "150"
                                                       << "150"
                                                       << "714.143"
                                                       << "0.71414";
        // Past the centre R − Wd is −200, and its square still gives a chord: 2·√210000 = 916.515.
        // The quotient 0.916515 looks like a tie at five decimals, but the double nearest to it
        // lies just below, so it rounds down to 0.91651.
        QTest::newRow("Wd 700, quotient below the half") << "Wd"
                                                         << "700"
                                                         << "700"
                                                         << "916.515"
                                                         << "0.91651";
        // At the rim the root is exactly zero. That is a real solution, so the fields show 0.0 and
        // not the message; Wd equal to D in the next row is the same case on the far side.
        QTest::newRow("Wd 0") << "Wd"
                              << "0"
                              << "0"
                              << "0.0"
                              << "0.0";
        QTest::newRow("Wd D") << "Wd"
                              << "1000"
                              << "1000"
                              << "0.0"
                              << "0.0";
        // 500 − 1200 = −700, whose square exceeds R², so the root has no real value. lw then shows
        // the message and the ratio is emptied, as there is no number to divide.
        QTest::newRow("Wd above D") << "Wd"
                                    << "1200"
                                    << "1200" << none << "";
        // A width below zero fails in the same way as one past D: 505² is larger than 500².
        QTest::newRow("Wd negative") << "Wd"
                                     << "-5"
                                     << "-5" << none << "";
        // Full-width digits are read as 150, yet the field keeps the characters the user typed.
        QTest::newRow("Wd full-width") << "Wd"
                                       << "１５０"
                                       << "１５０"
                                       << "714.143"
                                       << "0.71414";
        // Text that is not a number empties the derived fields. The no-root message is kept for
        // numbers that have no solution.
        QTest::newRow("Wd letters") << "Wd"
                                    << "12a"
                                    << "12a"
                                    << ""
                                    << "";
        // Many number parsers take "inf" and "nan" as valid. Here they count as text, so the
        // derived fields are empty just as they are for letters.
        QTest::newRow("Wd inf is not a number") << "Wd"
                                                << "inf"
                                                << "inf"
                                                << ""
                                                << "";
        QTest::newRow("Wd nan is not a number") << "Wd"
                                                << "nan"
                                                << "nan"
                                                << ""
                                                << "";
        // The relation the other way round: Wd = R − √(R² − (lw/2)²) = 500 − √(250000 − 90000) =
        // 100.
        QTest::newRow("lw 600") << "lw"
                                << "600"
                                << "100.0"
                                << "600"
                                << "0.6";
        // Blanks around the number are ignored when it is read, but they are not removed from the
        // field.
        QTest::newRow("lw with blanks") << "lw"
                                        << " 600 "
                                        << "100.0"
                                        << " 600 "
                                        << "0.6";
        QTest::newRow("lw D") << "lw"
                              << "1000"
                              << "500.0"
                              << "1000"
                              << "1.0";
        // Half of 1001 is 500.5, more than the radius, so Wd has no real value. The ratio needs
        // only a division and is still shown, unlike the case of a Wd above D, where lw itself is
        // missing.
        QTest::newRow("lw above D") << "lw"
                                    << "1001" << none << "1001"
                                    << "1.001";
        // Wd comes to less than a millionth and rounds to 0.0. The ratio 0.05 / 1000 is shown as
        // 5e-05, so code reading this field must cope with the exponent form.
        QTest::newRow("lw tiny, exponent form") << "lw"
                                                << "0.05"
                                                << "0.0"
                                                << "0.05"
                                                << "5e-05";
        // Only the square of lw enters the width, so the sign is lost there and Wd is 100.0 as for
        // 600; the ratio keeps the sign.
        QTest::newRow("lw negative") << "lw"
                                     << "-600"
                                     << "100.0"
                                     << "-600"
                                     << "-0.6";
        QTest::newRow("lw inf is not a number") << "lw"
                                                << "inf"
                                                << ""
                                                << "inf"
                                                << "";
        QTest::newRow("lw empty") << "lw"
                                  << ""
                                  << ""
                                  << ""
                                  << "";
    }

    void chord_relation()
    {
        QFETCH(QString, given);
        QFETCH(QString, input);
        QFETCH(QString, wd);
        QFETCH(QString, lw);
        QFETCH(QString, ratio);
        if (given == QLatin1String("lw")) {
            // The button comes before the text, so that lw is already the given value when its
            // text changes. The two checks after it show that the switch swapped which field can
            // be edited.
            ui().tb_radioButton_base_lw->click();
            QVERIFY(ui().tb_lineEdit_lw->isEnabled());
            QVERIFY(!ui().tb_lineEdit_Wd->isEnabled());
            ui().tb_lineEdit_lw->setText(input);
        } else {
            ui().tb_lineEdit_Wd->setText(input);
        }
        // All three fields are compared in every row, so a handler that rewrites the field it was
        // called from is noticed as well.
        QCOMPARE(ui().tb_lineEdit_Wd->text(), wd);
        QCOMPARE(ui().tb_lineEdit_lw->text(), lw);
        QCOMPARE(ui().tb_lineEdit_lw_BI_D->text(), ratio);
    }

    void lw_inf_replacing_a_number()
    {
        // Project rule: "inf" is not a number, so the derived fields empty instead of keeping
        // the values of the number it replaced.
        ui().tb_radioButton_base_lw->click();
        // A valid number first fills both derived fields. Without it they would be empty from the
        // start and the checks after "inf" would prove nothing.
        ui().tb_lineEdit_lw->setText(QStringLiteral("600"));
        QCOMPARE(ui().tb_lineEdit_Wd->text(), QStringLiteral("100.0"));
        ui().tb_lineEdit_lw->setText(QStringLiteral("inf"));
        QCOMPARE(ui().tb_lineEdit_lw_BI_D->text(), QString());
        QCOMPARE(ui().tb_lineEdit_Wd->text(), QString());
    }

    void square_out_of_range_changes_nothing()
    {
        ui().tb_radioButton_base_lw->click();
        ui().tb_lineEdit_lw->setText(QStringLiteral("600"));
        // The ratio 1e200 / 1000 is written first and is in range. Squaring lw then gives about
        // 1e400, beyond the largest double of roughly 1.8e308, so the handler fails half way: the
        // ratio is new, Wd is the old one, and the log names the handler.
        ui().tb_lineEdit_lw->setText(QStringLiteral("1e200"));
        QCOMPARE(ui().tb_lineEdit_lw_BI_D->text(), QStringLiteral("1e+197"));
        QCOMPARE(ui().tb_lineEdit_Wd->text(), QStringLiteral("100.0"));  // left as it was
        QVERIFY(!log->lines().isEmpty());
        QVERIFY2(log->lines().last().contains(QStringLiteral("塔板布置图：on_lw_chanded 出错")),
                 qPrintable(log->lines().last()));
    }

    void diameter_change_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("D");
        QTest::addColumn<QString>("wd");
        QTest::addColumn<QString>("lw");
        QTest::addColumn<QString>("ratio");
        // R = 400: 2·√(160000 − 90000) = 529.150, shown without the trailing zero. 529.15 / 800 =
        // 0.6614375, which becomes 0.66144.
        QTest::newRow("Wd 100, D 800, quotient above the half") << "Wd"
                                                                << "100"
                                                                << "800"
                                                                << "100"
                                                                << "529.15"
                                                                << "0.66144";
        // R = 350: 350 − √(122500 − 90000) = 169.722, and 600 / 700 = 0.85714.
        QTest::newRow("lw 600, D 700") << "lw"
                                       << "600"
                                       << "700"
                                       << "169.722"
                                       << "600"
                                       << "0.85714";
        // The same lw no longer fits: its half, 300, is more than the new radius of 250. Wd turns
        // into the message while the ratio still reads 1.2.
        QTest::newRow("lw 600, D 500") << "lw"
                                       << "600"
                                       << "500" << tab2_test::kExpectNoRealRoot << "600"
                                       << "1.2";
    }

    void diameter_change()
    {
        QFETCH(QString, given);
        QFETCH(QString, input);
        QFETCH(QString, D);
        QFETCH(QString, wd);
        QFETCH(QString, lw);
        QFETCH(QString, ratio);
        if (given == QLatin1String("lw")) {
            ui().tb_radioButton_base_lw->click();
            ui().tb_lineEdit_lw->setText(input);
        } else {
            ui().tb_lineEdit_Wd->setText(input);
        }
        // The diameter changes after the value was typed, so the window has to recompute from the
        // side that is given and leave that side's text alone.
        ui().tb_comboBox_D->setCurrentText(D);
        QCOMPARE(ui().tb_lineEdit_Wd->text(), wd);
        QCOMPARE(ui().tb_lineEdit_lw->text(), lw);
        QCOMPARE(ui().tb_lineEdit_lw_BI_D->text(), ratio);
    }

    void switching_the_given_value()
    {
        auto &u = ui();
        // Wd 700 → lw derived; choosing lw keeps lw and gives back the narrower width.
        u.tb_lineEdit_Wd->setText(QStringLiteral("700"));
        // A chord belongs to two widths that add up to D, here 700 and 300, and the relation from
        // lw gives the smaller one. Going from Wd to lw is therefore not a round trip for widths
        // past the centre.
        u.tb_radioButton_base_lw->click();
        QCOMPARE(u.tb_lineEdit_Wd->text(), QStringLiteral("300.0"));
        QCOMPARE(u.tb_lineEdit_lw->text(), QStringLiteral("916.515"));
        QCOMPARE(u.tb_lineEdit_lw_BI_D->text(), QStringLiteral("0.91651"));

        // Re-clicking the checked button recomputes to the same state.
        u.tb_radioButton_base_lw->click();
        QCOMPARE(u.tb_lineEdit_Wd->text(), QStringLiteral("300.0"));

        // lw 1200 → no real root; choosing Wd empties everything and leaves Wd editable.
        u.tb_lineEdit_lw->setText(QStringLiteral("1200"));
        QCOMPARE(u.tb_lineEdit_Wd->text(), tab2_test::kExpectNoRealRoot);
        // Wd holds the message, not a number, so nothing can be derived from it. It is cleared
        // with the rest, and the user finds an empty field to type into.
        u.tb_radioButton_base_wd->click();
        QVERIFY(u.tb_lineEdit_Wd->isEnabled());
        QVERIFY(!u.tb_lineEdit_lw->isEnabled());
        QCOMPARE(u.tb_lineEdit_Wd->text(), QString());
        QCOMPARE(u.tb_lineEdit_lw->text(), QString());
        QCOMPARE(u.tb_lineEdit_lw_BI_D->text(), QString());

        // Wd 1200 → lw "无实数解"; choosing lw keeps the message in the now editable lw.
        u.tb_lineEdit_Wd->setText(QStringLiteral("1200"));
        u.tb_radioButton_base_lw->click();
        // The two directions differ: switching to Wd cleared the message, switching to lw leaves
        // it in place. Whoever reads lw must therefore expect text that is not a number, even when
        // lw is the given value.
        QCOMPARE(u.tb_lineEdit_lw->text(), tab2_test::kExpectNoRealRoot);
        QVERIFY(u.tb_lineEdit_lw->isEnabled());
        QCOMPARE(u.tb_lineEdit_Wd->text(), QString());
        QVERIFY(!u.tb_lineEdit_Wd->isEnabled());
    }

    // ---------------------------------------------------------------- division and pictures

    void automatic_division_data()
    {
        QTest::addColumn<QString>("D");
        QTest::addColumn<QString>("division");
        QTest::addColumn<int>("pieces");
        // The diameters stand on either side of each step of the rule: one piece up to 800, three
        // up to 1200, four up to 1600 and five above. The upper limits belong to the smaller
        // division.
        QTest::newRow("300") << "300" << tab2_test::kExpectOnePiece << 1;
        QTest::newRow("800") << "800" << tab2_test::kExpectOnePiece << 1;
        QTest::newRow("900") << "900"
                             << "3" << 3;
        QTest::newRow("1200") << "1200"
                              << "3" << 3;
        QTest::newRow("1300") << "1300"
                              << "4" << 4;
        QTest::newRow("1600") << "1600"
                              << "4" << 4;
        QTest::newRow("1700") << "1700"
                              << "5" << 5;
        QTest::newRow("4000") << "4000"
                              << "5" << 5;
    }

    void automatic_division()
    {
        QFETCH(QString, D);
        QFETCH(QString, division);
        QFETCH(int, pieces);
        // Ticking applies the rule at once to the present diameter and locks the box; it does not
        // wait for the next change of D.
        ui().tb_checkBox_IF_auto_tbfk->click();
        QVERIFY(!ui().tb_comboBox_taban_fenkuai->isEnabled());
        QCOMPARE(ui().tb_comboBox_taban_fenkuai->currentText(), QStringLiteral("3"));  // D 1000
        ui().tb_comboBox_D->setCurrentText(D);
        QCOMPARE(ui().tb_comboBox_taban_fenkuai->currentText(), division);
        // The pictures have to follow a division set by the rule just as they follow one picked by
        // hand.
        QCOMPARE(zone_paths(), zone_set(pieces));
    }

    void manual_division()
    {
        auto &u = ui();
        // With the automatic division off, a new diameter must not touch the choice; the rule
        // would give "5" for 2000.
        u.tb_comboBox_D->setCurrentText(QStringLiteral("2000"));
        QCOMPARE(u.tb_comboBox_taban_fenkuai->currentText(), tab2_test::kExpectOnePiece);
        QCOMPARE(zone_paths(), zone_set(1));
        u.tb_comboBox_taban_fenkuai->setCurrentText(QStringLiteral("5"));
        QCOMPARE(zone_paths(), zone_set(5));
        u.tb_comboBox_taban_fenkuai->setCurrentText(kOnePiece);
        QCOMPARE(zone_paths(), zone_set(1));

        // Ticking when the rule agrees only disables; unticking keeps the value.
        u.tb_comboBox_D->setCurrentText(QStringLiteral("300"));
        u.tb_checkBox_IF_auto_tbfk->click();
        QVERIFY(!u.tb_comboBox_taban_fenkuai->isEnabled());
        QCOMPARE(u.tb_comboBox_taban_fenkuai->currentText(), tab2_test::kExpectOnePiece);
        // The diameter now calls for five plates, which shows that the ticked box keeps acting on
        // later changes and not just at the moment of the click.
        u.tb_comboBox_D->setCurrentText(QStringLiteral("1700"));
        QCOMPARE(u.tb_comboBox_taban_fenkuai->currentText(), QStringLiteral("5"));
        u.tb_checkBox_IF_auto_tbfk->click();
        QVERIFY(u.tb_comboBox_taban_fenkuai->isEnabled());
        // The rule would give one piece for 500. That the box stays at "5" shows that unticking
        // really cut the link to the diameter.
        u.tb_comboBox_D->setCurrentText(QStringLiteral("500"));
        QCOMPARE(u.tb_comboBox_taban_fenkuai->currentText(), QStringLiteral("5"));
        QCOMPARE(zone_paths(), zone_set(5));
    }

    void tab_bar_style_is_reapplied()
    {
        // The style is blanked before each change, so finding it again means that the change put
        // it back. QTabWidget signals only a real change of index, hence neighbouring numbers in
        // this list must differ.
        for (int i : {2, 4, 0}) {
            ui().tb_tabWidget->tabBar()->setStyleSheet(QString());
            ui().tb_tabWidget->setCurrentIndex(i);
            QCOMPARE(ui().tb_tabWidget->tabBar()->styleSheet(), tab2_test::kExpectTabBarStyle);
        }
    }

    // ---------------------------------------------------------------- hole pattern fields

    void hole_layout_fields_data()
    {
        // t belongs to both equilateral layouts, t' and h' to the isosceles one. The rows check
        // that a value survives where the new layout still uses it and is erased where it does
        // not; t_on tells whether t can be edited under the new layout.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("values");  // t, t', h' typed under `from`
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("after");  // t, t', h' afterwards
        QTest::addColumn<bool>("t_on");
        QTest::newRow("in line to staggered keeps t")
            << kLayoutInLine << QStringList{"5", "", ""} << kLayoutStaggered
            << QStringList{"5", "", ""} << true;
        QTest::newRow("staggered to isosceles")
            << kLayoutStaggered << QStringList{"5", "", ""} << kLayoutIsosceles
            << QStringList{"", "", ""} << false;
        QTest::newRow("isosceles to in line") << kLayoutIsosceles << QStringList{"", "10", "8"}
                                              << kLayoutInLine << QStringList{"", "", ""} << true;
        QTest::newRow("isosceles to staggered")
            << kLayoutIsosceles << QStringList{"", "10", "8"} << kLayoutStaggered
            << QStringList{"", "", ""} << true;
    }

    void hole_layout_fields()
    {
        QFETCH(QString, from);
        QFETCH(QStringList, values);
        QFETCH(QString, to);
        QFETCH(QStringList, after);
        QFETCH(bool, t_on);
        auto &u = ui();
        // The starting layout is set before the values are typed, because changing the layout can
        // itself erase fields.
        u.tb_comboBox_hole_layout->setCurrentText(from);
        QLineEdit *fields[] = {u.tb_lineEdit_hole_dstnce, u.tb_lineEdit_dysjx_di,
                               u.tb_lineEdit_dysjx_h};
        for (int i = 0; i < 3; ++i)
            if (!values[i].isEmpty())
                fields[i]->setText(values[i]);
        u.tb_comboBox_hole_layout->setCurrentText(to);
        QCOMPARE(u.tb_comboBox_hole_layout->currentText(), to);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(fields[i]->text(), after[i]);
        // t on one side and t' with h' on the other are never enabled together: one flag decides
        // for all three fields.
        QCOMPARE(u.tb_lineEdit_hole_dstnce->isEnabled(), t_on);
        QCOMPARE(u.tb_lineEdit_dysjx_di->isEnabled(), !t_on);
        QCOMPARE(u.tb_lineEdit_dysjx_h->isEnabled(), !t_on);
    }

    // ---------------------------------------------------------------- Ws'

    void second_calming_width_follows()
    {
        auto &u = ui();
        // The copy is made as text, without reading it as a number, so invalid and empty input
        // reach Ws' as well and are left for the input check to report.
        u.tb_lineEdit_yly_frt_Ws->setText(QStringLiteral("12a"));
        QCOMPARE(u.tb_lineEdit_jky_behd_Ws->text(), QStringLiteral("12a"));
        u.tb_lineEdit_yly_frt_Ws->setText(QString());
        QCOMPARE(u.tb_lineEdit_jky_behd_Ws->text(), QString());
        u.tb_lineEdit_yly_frt_Ws->setText(QStringLiteral("70"));

        // Unticking opens the field with the last copied value still in it, as a starting point.
        // The change to 80 below must then leave that 70 alone.
        u.checkBox_IF_auto_ws_same->click();  // unticked
        QVERIFY(u.tb_lineEdit_jky_behd_Ws->isEnabled());
        QCOMPARE(u.tb_lineEdit_jky_behd_Ws->text(), QStringLiteral("70"));
        u.tb_lineEdit_yly_frt_Ws->setText(QStringLiteral("80"));
        QCOMPARE(u.tb_lineEdit_jky_behd_Ws->text(), QStringLiteral("70"));

        // Ws is emptied first, so that the tick has something different from the 70 in Ws' to
        // copy.
        u.tb_lineEdit_yly_frt_Ws->setText(QString());
        u.checkBox_IF_auto_ws_same->click();  // ticked again: overwritten, even with empty
        QVERIFY(!u.tb_lineEdit_jky_behd_Ws->isEnabled());
        QCOMPARE(u.tb_lineEdit_jky_behd_Ws->text(), QString());
    }

    // ---------------------------------------------------------------- clearing

    void clearing_data()
    {
        QTest::addColumn<bool>("lw_given");
        QTest::addColumn<bool>("same_width");
        QTest::addColumn<QString>("layout");
        // Eight rows, one for each combination of given value, coupling of the two calming widths
        // and layout, since each of these decides which fields are enabled after clearing.
        for (bool lw : {false, true})
            for (bool same : {true, false})
                for (const QString &layout : {kLayoutStaggered, kLayoutIsosceles})
                    QTest::addRow("%s %s %s", lw ? "lw" : "Wd", same ? "same" : "apart",
                                  layout == kLayoutIsosceles ? "isosceles" : "equilateral")
                        << lw << same << layout;
    }

    void clearing()
    {
        QFETCH(bool, lw_given);
        QFETCH(bool, same_width);
        QFETCH(QString, layout);
        auto &u = ui();
        // The box is unticked before the form is filled, so that the filling takes place in the
        // state the row describes.
        if (!same_width)
            u.checkBox_IF_auto_ws_same->click();
        tab2_test::fill(u, layout);
        if (lw_given)
            u.tb_radioButton_base_lw->click();
        // No check or drawing has run here, so the hole count and the message are put in by hand.
        // Clearing must remove the first and keep the second.
        u.tb_lineEdit_real_holes->setText(QStringLiteral("321"));
        u.tb_plainTextEdit_messageboard->setPlainText(QStringLiteral("board"));
        // Four is neither the start value nor what the automatic rule gives for D 1000, so a reset
        // of the box to either would show.
        u.tb_comboBox_taban_fenkuai->setCurrentText(QStringLiteral("4"));

        u.tb_pushButton_clean_input->click();
        for (QLineEdit *e :
             {u.tb_lineEdit_Wd, u.tb_lineEdit_lw, u.tb_lineEdit_lw_BI_D, u.tb_lineEdit_hole_d0,
              u.tb_lineEdit_hole_dstnce, u.tb_lineEdit_dysjx_di, u.tb_lineEdit_dysjx_h,
              u.tb_lineEdit_yly_frt_Ws, u.tb_lineEdit_jky_behd_Ws, u.tb_lineEdit_Wc,
              u.tb_lineEdit_real_holes})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        // Clearing empties texts but keeps the modes: the enabled fields must still be those of
        // the chosen layout, given value and coupling.
        const bool iso = layout == kLayoutIsosceles;
        QCOMPARE(u.tb_lineEdit_hole_dstnce->isEnabled(), !iso);
        QCOMPARE(u.tb_lineEdit_dysjx_di->isEnabled(), iso);
        QCOMPARE(u.tb_lineEdit_jky_behd_Ws->isEnabled(), !same_width);
        QCOMPARE(u.tb_lineEdit_lw->isEnabled(), lw_given);
        QCOMPARE(u.tb_plainTextEdit_messageboard->toPlainText(), QStringLiteral("board"));
        QCOMPARE(u.tb_comboBox_D->currentText(), QStringLiteral("1000"));
        QCOMPARE(u.tb_comboBox_taban_fenkuai->currentText(), QStringLiteral("4"));
        QCOMPARE(u.tb_comboBox_hole_layout->currentText(), layout);
    }

    // ---------------------------------------------------------------- input check

    void check_data()
    {
        // The fields column holds only what differs from a consistent tray. The last column lists
        // the tab pages, counted from 0, that must show the error icon, one digit for each page.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("error_pages");
        const auto f = tab2_test::texts;
        const QString S = kLayoutStaggered, L = kLayoutInLine, I = kLayoutIsosceles;
        // Sets all the number fields to empty text explicitly; a field left out of the map would
        // keep its consistent value.
        const QVariantMap empty = f({{"Wd", ""},
                                     {"lw", ""},
                                     {"Ws", ""},
                                     {"Ws'", ""},
                                     {"Wc", ""},
                                     {"d0", ""},
                                     {"t", ""},
                                     {"t'", ""},
                                     {"h'", ""}});
        // The messages in the order in which the check reports them. Where a row names several,
        // they must stand in ascending order, because check() numbers them by position and
        // compares the whole report.
        const QString r1 = "【开孔区】孔径d0中含有非数字(或空)",
                      r2 = "【开孔区】孔心距t中含有非数字(或空)",
                      r3 = "【开孔区】等腰三角形底边长t'中含有非数字(或空)",
                      r4 = "【开孔区】等腰三角形高h'中含有非数字(或空)",
                      r5 = "【无效区】无效区宽度Wc中含有非数字(或空)",
                      r6 = "【无效区】无效区宽度Wc过小，注：软件中长度单位均为mm",
                      r7 = "【无效区】无效区宽度Wc不能大于等于塔板半径",
                      r8 = "【安定区】溢流堰前安定区宽度Ws中含有非数字(或空)",
                      r9 = "【安定区】安定区宽度Ws过小，注：软件中长度单位均为mm",
                      r10 = "【安定区】安定区宽度Ws不能大于等于塔板半径",
                      r11 = "【安定区】进口堰后安定区宽度Ws'中含有非数字(或空)",
                      r12 = "【安定区】安定区宽度Ws'过小，注：软件中长度单位均为mm",
                      r13 = "【安定区】安定区宽度Ws'不能大于等于塔板半径",
                      r14 = "【溢流区】堰长lw中含有非数字(或空)",
                      r15 = "【溢流区】堰长lw不能大于等于塔板直径",
                      r16 = "【溢流区】堰长lw过小，注：软件中长度单位均为mm",
                      r17 = "【溢流区】降液管宽度Wd中含有非数字(或空)",
                      r18 = "【溢流区】降液管宽度Wd不能大于等于塔板半径",
                      r19 = "【溢流区】降液管宽度Wd过小，注：软件中长度单位均为mm",
                      r20 = "【开孔区】孔中心距t不能小于等于孔直径d0",
                      r21 = "【开孔区】等腰三角形底边长t'不能小于等于孔直径d0",
                      r22 = "【开孔区】等腰三角形高h'过小，注：软件中长度单位均为mm",
                      r23 = "【开孔区】等腰三角形底边长t'过小，注：软件中长度单位均为mm",
                      r24 = "【开孔区】孔中心距t过小，注：软件中长度单位均为mm",
                      r25 = "【开孔区】孔径d0过小，注：软件中长度单位均为mm";

        // No overrides at all: this row and the next show that the base values pass for both kinds
        // of layout, without which a message in another row could not be put down to its override.
        QTest::newRow("consistent tray") << S << QVariantMap() << QStringList() << "";
        QTest::newRow("consistent isosceles tray") << I << QVariantMap() << QStringList() << "";
        QTest::newRow("all empty, equilateral")
            << L << empty << QStringList{r1, r2, r5, r8, r11, r14, r17} << "0123";
        QTest::newRow("all empty, isosceles")
            << I << empty << QStringList{r1, r3, r4, r5, r8, r11, r14, r17} << "0123";
        // The lower limit is exclusive: 1 is refused and 1.01, in the next row, passes.
        QTest::newRow("Wc 1") << S << f({{"Wc", "1"}}) << QStringList{r6} << "3";
        QTest::newRow("Wc 1.01") << S << f({{"Wc", "1.01"}}) << QStringList() << "";
        // The upper limit is exclusive too: a width equal to the radius, 500, leaves no circle to
        // perforate.
        QTest::newRow("Wc radius") << S << f({{"Wc", "500"}}) << QStringList{r7} << "3";
        // Passes its own rules; the calming-zone lines then miss the tiny perforable circle.
        QTest::newRow("Wc 499.9")
            << S << f({{"Wc", "499.9"}})
            << QStringList{"【安定区】溢流堰前安定区边线超出开孔区，须满足Wc<Wd+Ws<D-Wc",
                           "【安定区】进口堰后安定区边线超出开孔区，须满足Wc<Wd+Ws'<D-Wc"}
            << "2";
        // Once a text is not a number, the range rules for it are skipped, so one bad entry gives
        // one message and not three.
        QTest::newRow("Wc letters: number rule only")
            << S << f({{"Wc", "abc"}}) << QStringList{r5} << "3";
        QTest::newRow("Wc nan") << S << f({{"Wc", "nan"}}) << QStringList{r5} << "3";
        QTest::newRow("Wc inf") << S << f({{"Wc", "inf"}}) << QStringList{r5} << "3";
        QTest::newRow("Wc -Infinity") << S << f({{"Wc", "-Infinity"}}) << QStringList{r5} << "3";
        // Written correctly as a number but too large for a double, so it has a message of its
        // own, apart from the one for text that is no number.
        QTest::newRow("Wc overflowing literal")
            << S << f({{"Wc", "1e400"}}) << QStringList{"【无效区】无效区宽度Wc数值过大"} << "3";
        QTest::newRow("Wc full-width") << S << f({{"Wc", "５０"}}) << QStringList() << "";
        QTest::newRow("Wc with unit") << S << f({{"Wc", "50mm"}}) << QStringList{r5} << "3";
        QTest::newRow("Ws 1") << S << f({{"Ws", "1"}}) << QStringList{r9} << "2";
        QTest::newRow("Ws radius") << S << f({{"Ws", "500"}}) << QStringList{r10} << "2";
        QTest::newRow("Ws' empty") << S << f({{"Ws'", ""}}) << QStringList{r11} << "2";
        QTest::newRow("Ws' 0.5") << S << f({{"Ws'", "0.5"}}) << QStringList{r12} << "2";
        QTest::newRow("Ws' 600") << S << f({{"Ws'", "600"}}) << QStringList{r13} << "2";
        // lw is measured against the diameter, while Wd, Wc and both calming widths are measured
        // against the radius; 999 would still be below this limit.
        QTest::newRow("lw D") << S << f({{"lw", "1000"}}) << QStringList{r15} << "0";
        QTest::newRow("lw 1") << S << f({{"lw", "1"}}) << QStringList{r16} << "0";
        // The message the window writes into a derived field reaches the check as ordinary text
        // and is reported as not a number.
        QTest::newRow("lw no real root") << S << f({{"lw", "无实数解"}}) << QStringList{r14} << "0";
        QTest::newRow("Wd radius") << S << f({{"Wd", "500"}}) << QStringList{r18} << "0";
        QTest::newRow("Wd 1") << S << f({{"Wd", "1"}}) << QStringList{r19} << "0";
        QTest::newRow("Wd no real root") << S << f({{"Wd", "无实数解"}}) << QStringList{r17} << "0";
        // Wd typed, lw derived: a width past the diameter leaves lw without a value.
        QTest::newRow("Wd 1e9, lw derived")
            << S << f({{"Wd", "1000000000"}, {"lw", "无实数解"}})
            << QStringList{"【溢流区】降液管宽度Wd过大，无法由其算出堰长lw", r18} << "0";
        QTest::newRow("t equals d0") << S << f({{"t", "5"}}) << QStringList{r20} << "1";
        QTest::newRow("t 0.5, d0 0.8")
            << S << f({{"t", "0.5"}, {"d0", "0.8"}}) << QStringList{r20, r24} << "1";
        // The hole diameter has a smaller lower limit than the other lengths: 0.1 is refused and
        // 0.11 passes, where widths and pitches must exceed 1.
        QTest::newRow("d0 0.1") << S << f({{"d0", "0.1"}}) << QStringList{r25} << "1";
        QTest::newRow("d0 0.11") << S << f({{"d0", "0.11"}}) << QStringList() << "";
        QTest::newRow("t' equals d0") << I << f({{"t'", "5"}}) << QStringList{r21} << "1";
        QTest::newRow("h' 1") << I << f({{"h'", "1"}}) << QStringList{r22} << "1";
        // d0 is lowered to 0.5 so that t' = 1 is still larger than the hole. That leaves the rule
        // on too small a base to speak alone; in the row after it, 0.8 with a hole of 1 breaks
        // both rules.
        QTest::newRow("t' 1, d0 0.5")
            << I << f({{"t'", "1"}, {"d0", "0.5"}}) << QStringList{r23} << "1";
        QTest::newRow("t' 0.8, d0 1")
            << I << f({{"t'", "0.8"}, {"d0", "1"}}) << QStringList{r21, r23} << "1";
        // A number left in a field of the other layout is still held to its limits. Only the
        // complaint about missing input depends on the layout, as the two rows with empty fields
        // show.
        QTest::newRow("t rules whatever the layout")
            << I << f({{"t", "0.5"}}) << QStringList{r20, r24} << "1";
        QTest::newRow("t' and h' rules whatever the layout")
            << S << f({{"t'", "0.8"}, {"h'", "0.5"}}) << QStringList{r21, r22, r23} << "1";
        // The order is that of the rules and not of the tabs: d0, on page 1, comes first and the
        // two widths of page 0 come last. With "x" as the hole diameter, the comparison of the
        // pitch with it is skipped.
        QTest::newRow("several zones, numbered in rule order")
            << S << f({{"d0", "x"}, {"Wc", "0"}, {"Ws", "600"}, {"lw", "1000"}, {"Wd", "0.5"}})
            << QStringList{r1, r6, r10, r15, r19} << "0123";
    }

    void check()
    {
        QFETCH(QString, layout);
        QFETCH(QVariantMap, fields);
        QFETCH(QStringList, messages);
        QFETCH(QString, error_pages);
        QMap<QString, QString> overrides = tab2_test::overrides(fields);
        tab2_test::fill(ui(), layout, overrides);
        ui().tb_pushButton_check->click();

        // The report is rebuilt in full and compared as one text, so an extra line, a missing one
        // or a changed order fails. This works because the report's time line is expected to be
        // the constant kTime.
        QString expected =
            tab2_test::kTime + QStringLiteral("\nℹ️数据检查完成,结果如下：\n");
        for (int i = 0; i < messages.size(); ++i)
            expected += QStringLiteral("    ❌%1.%2\n").arg(i + 1).arg(messages[i]);
        if (messages.isEmpty())
            expected += QStringLiteral("       ✅数据合理\n");
        QCOMPARE(ui().tb_plainTextEdit_messageboard->toPlainText(), expected);
        // The flag must agree with the report: true exactly when there is no message.
        QCOMPARE(ui().tb_is_data_right, messages.isEmpty());

        const QImage err = icon_image(vm::PicManager::get_icon(vm::PicManager::setup_err));
        const QImage ok = icon_image(vm::PicManager::get_icon(vm::PicManager::setup_right));
        // If both icons came out blank, the comparisons below would pass whatever the tabs showed;
        // this makes sure that the two can be told apart.
        QVERIFY(err != ok);
        // Pages without a mistake are checked too, since they must get the "right" icon and not
        // simply keep none. Page 4 is in no row's error list, so it is expected to be right
        // throughout.
        for (int page = 0; page < 5; ++page) {
            const bool bad = error_pages.contains(QString::number(page));
            const QString want = bad ? vm::PicManager::setup_err : vm::PicManager::setup_right;
            QCOMPARE(ui().tb_tabWidget->widget(page)->property(kStatusIconProperty).toString(),
                     want);
            // The property only says which icon was meant. Comparing pixels confirms that this
            // icon is the one on the tab.
            QVERIFY(icon_image(ui().tb_tabWidget->tabIcon(page)) == (bad ? err : ok));
        }
        // The operation panel is left as it was.
        QVERIFY(ui().tb_pushButton_check->isEnabled());
        QVERIFY(ui().tb_pushButton_draw->isEnabled());
    }

    void second_check_replaces_report_and_icons()
    {
        // The first check has to fail, so that there is an error icon, a false flag and a report
        // for the second check to replace.
        tab2_test::fill(ui(), kLayoutStaggered, {{"Wc", ""}, {"d0", ""}});
        ui().tb_pushButton_check->click();
        QCOMPARE(ui().tb_tab_4->property(kStatusIconProperty).toString(),
                 vm::PicManager::setup_err);
        QVERIFY(!ui().tb_is_data_right);
        tab2_test::fill(ui(), kLayoutStaggered);
        ui().tb_pushButton_check->click();
        QVERIFY(ui().tb_is_data_right);
        for (int page = 0; page < 5; ++page)
            QCOMPARE(ui().tb_tabWidget->widget(page)->property(kStatusIconProperty).toString(),
                     vm::PicManager::setup_right);
        // One heading means that the new report took the place of the old one and was not appended
        // below it.
        QCOMPARE(
            ui().tb_plainTextEdit_messageboard->toPlainText().count(QStringLiteral("数据检查完成")),
            1);
    }

    // ---------------------------------------------------------------- help labels, exit

    void help_labels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("anchor");
        // Each label is tried with three mouse buttons, because the help is expected to open
        // whichever of them is pressed. The button travels as an int and is cast back in the test.
        for (auto [b, name] : {std::pair{Qt::LeftButton, "left"},
                               {Qt::RightButton, "right"},
                               {Qt::MiddleButton, "middle"}}) {
            QTest::addRow("overflow zone, %s", name) << "label_yiliuqu" << int(b) << "_1";
            QTest::addRow("drawing settings, %s", name) << "label_else" << int(b) << "_5";
        }
    }

    void help_labels()
    {
        QFETCH(QString, label);
        QFETCH(int, button);
        QFETCH(QString, anchor);
        FakeMain main;
        // Replaces the window that init() made without a parent by one that can reach a help host.
        make(&main);
        QLabel *l = label == QLatin1String("label_yiliuqu") ? ui().label_yiliuqu : ui().label_else;
        // The label's page is brought to the front first, so that the press lands on a visible
        // widget.
        ui().tb_tabWidget->setCurrentWidget(
            label == QLatin1String("label_yiliuqu") ? ui().tb_tab_1 : ui().tb_tab_5);
        // A press without a release is enough: the request must already be there when the button
        // goes down.
        QTest::mousePress(l, Qt::MouseButton(button));
        QCOMPARE(main.requests.size(), 1);
        QCOMPARE(main.requests[0].first, QStringLiteral("4.2"));
        QCOMPARE(main.requests[0].second, anchor);
        // A label name the window does not know still opens the section, with an empty anchor.
        win->on_help_label_clicked(QStringLiteral("other"));
        QCOMPARE(main.requests.last(), qMakePair(QStringLiteral("4.2"), QString()));
        // main is local to this test and is gone by the time cleanup() runs, so the window made
        // for it has to be destroyed here.
        win.reset();
    }

    void help_without_a_help_host()
    {
        // The capture must exist before the press, so that the message box is recorded for the
        // checks below. The window from init() has no main window and hence no help host.
        vm_test::MessageBoxCapture capture;
        const QList<vm::dialogs::MessageRequest> &boxes = capture.boxes;
        QTest::mousePress(ui().label_yiliuqu, Qt::LeftButton);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, QMessageBox::Information);
        QCOMPARE(boxes[0].title, QStringLiteral("提示"));
        QCOMPARE(boxes[0].text, QStringLiteral("帮助功能暂不可用"));
        QCOMPARE(boxes[0].parent, static_cast<QWidget *>(win.get()));
    }

    void exit_button()
    {
        QList<int> codes;
        // Puts a recorder in place of the exit, so that the click does not end the test program.
        // It holds a reference to the local list and is therefore taken out again right after the
        // click.
        set_exit_function([&](int code) { codes << code; });
        ui().tb_pushButton_exit->click();
        set_exit_function({});
        QCOMPARE(codes, QList<int>{0});
    }

    // ---------------------------------------------------------------- picture choosers

    void picture_choosers_data()
    {
        // The offset is the delegate's size, the distance from the left edge of a row at which its
        // text starts.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("offset");
        QTest::newRow("row offset") << "tb_comboBox_yxckp_ab" << QStringList{"A", "B"} << 70;
        QTest::newRow("hole layout")
            << "tb_comboBox_hole_layout" << QStringList{"正三角顺排", "正三角叉排", "等腰三角叉排"}
            << 50;
    }

    void picture_choosers()
    {
        QFETCH(QString, box);
        QFETCH(QStringList, texts);
        QFETCH(int, offset);
        auto *combo = ui().centralwidget->findChild<QComboBox *>(box);
        // The test needs the items themselves: each one carries its text in the display role and
        // its picture, as SVG source, in the user role.
        auto *model = qobject_cast<QStandardItemModel *>(combo->model());
        QVERIFY(model);
        QCOMPARE(model->rowCount(), texts.size());
        auto *delegate = qobject_cast<SvgDelegate *>(combo->itemDelegate());
        QVERIFY(delegate);
        QCOMPARE(delegate->size, offset);
        for (int i = 0; i < texts.size(); ++i) {
            const QModelIndex idx = model->index(i, 0);
            QCOMPARE(idx.data(Qt::DisplayRole).toString(), texts[i]);
            const QString svg = idx.data(Qt::UserRole).toString();
            // The pictures are looked up by the displayed text, so a renamed entry without a
            // matching key would lose its picture.
            QCOMPARE(svg, tb_svg_data().value(texts[i]));
            QSvgRenderer r(svg.toUtf8());
            QVERIFY2(r.isValid(), qPrintable(texts[i]));
            // The row size is the same for both choosers; the text offset does not enter it.
            QCOMPARE(delegate->sizeHint(QStyleOptionViewItem(), idx), QSize(180, 70));
            combo->setCurrentIndex(i);
            QCOMPARE(combo->currentText(), texts[i]);  // never the picture data
        }
    }

    void delegate_paint_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("svg");
        QTest::addColumn<bool>("box_filled");
        // A plain black square fills the whole picture box, so a few sampled pixels are enough to
        // tell where the box begins and ends.
        const QString black = QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
            "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#000\"/></svg>");
        QTest::newRow("70, picture") << 70 << black << true;
        QTest::newRow("50, picture") << 50 << black << true;
        QTest::newRow("70, no picture") << 70 << QString() << false;
        // Broken SVG must be treated like a missing picture: the box stays empty and the text is
        // still drawn.
        QTest::newRow("50, unreadable picture") << 50 << QStringLiteral("<svg") << false;
    }

    void delegate_paint()
    {
        QFETCH(int, size);
        QFETCH(QString, svg);
        QFETCH(bool, box_filled);
        QStandardItemModel model;
        // The letters have upright stems at their left edge, so the first dark column lies close
        // to where the text starts.
        auto *item = new QStandardItem(QStringLiteral("HH"));
        item->setData(svg, Qt::UserRole);
        model.appendRow(item);
        SvgDelegate d(size);
        QImage img(180, 70, QImage::Format_ARGB32);
        img.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read.
            QPainter p(&img);
            p.setPen(Qt::black);
            QStyleOptionViewItem opt;
            opt.rect = QRect(0, 0, 180, 70);
            opt.state = QStyle::State_Enabled;
            opt.palette = QApplication::palette();
            d.paint(&p, opt, model.index(0, 0));
        }
        const auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
        // Samples along the diagonal: 6, 35 and 63 must lie in the picture box, while 3 and 67
        // must stay light in every row. This places the edges of the box between 3 and 6 and
        // between 63 and 67.
        QCOMPARE(dark(6, 6), box_filled);
        QCOMPARE(dark(63, 63), box_filled);
        QCOMPARE(dark(35, 35), box_filled);
        QVERIFY(!dark(3, 3));
        QVERIFY(!dark(67, 67));
        // The text: left edge at `size` (visible only where no picture lies under it),
        // vertically centred, on one line. Columns 0..65 belong to the picture box.
        const int first = box_filled ? 66 : 0;
        int left = -1, top = 70, bottom = -1;
        // Columns form the outer loop, so the first dark pixel met gives the left edge of the
        // text; top and bottom then widen over all later ones.
        for (int x = first; x < 180; ++x)
            for (int y = 0; y < 70; ++y)
                if (dark(x, y)) {
                    if (left < 0)
                        left = x;
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
        // With a picture and an offset of 50 the text starts under the picture box, where the scan
        // from column 66 cannot see its edge, so the check is skipped. An offset of 70 lies right
        // of the box and can be measured. The 3 pixels allow for the blank in front of a letter.
        if (!box_filled || size >= first)
            QVERIFY2(left >= size && left <= size + 3, qPrintable(QString::number(left)));
        // A second line of text would push the dark area out of this band; the middle of the row
        // is at 35, half of its height of 70.
        QVERIFY(top > 20 && bottom < 50);
        QVERIFY(qAbs((top + bottom) / 2 - 35) <= 3);
    }

    void layout_pictures_leave_room_for_text()
    {
        // The isosceles picture ends about 46 px in, left of the hole-layout text at 50.
        QStandardItemModel model;
        // The item has no text, so whatever is painted comes from the picture and its right edge
        // can be measured.
        auto *item = new QStandardItem(QString());
        item->setData(tb_svg_data().value(kLayoutIsosceles), Qt::UserRole);
        model.appendRow(item);
        SvgDelegate d(50);
        QImage img(180, 70, QImage::Format_ARGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            QStyleOptionViewItem opt;
            opt.rect = QRect(0, 0, 180, 70);
            opt.palette = QApplication::palette();
            d.paint(&p, opt, model.index(0, 0));
        }
        int rightmost = -1;
        for (int x = 0; x < 180; ++x)
            for (int y = 0; y < 70; ++y)
                if (img.pixel(x, y) != qRgb(255, 255, 255))
                    rightmost = qMax(rightmost, x);
        // The lower bound shows that a picture was drawn at all, since an empty image would leave
        // −1; the upper bound is the text offset of this chooser.
        QVERIFY2(rightmost > 30 && rightmost < 50, qPrintable(QString::number(rightmost)));
    }

    void delegate_highlight_under_picture()
    {
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("A")));
        SvgDelegate d(70);
        QImage img(180, 70, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QComboBox host;  // a widget whose style and palette the panel follows
        {
            QPainter p(&img);
            QStyleOptionViewItem opt;
            opt.rect = QRect(0, 0, 180, 70);
            // The item is marked as selected and has no picture, so the corner of the row shows
            // the selection panel alone.
            opt.state = QStyle::State_Enabled | QStyle::State_Selected;
            opt.palette = host.palette();
            opt.showDecorationSelected = true;
            opt.widget = &host;
            d.paint(&p, opt, model.index(0, 0));
        }
        // The pixel lies at the far left, where a picture would go. Finding the highlight colour
        // there means that the panel covers the whole row and does not begin at the text.
        QCOMPARE(QColor(img.pixel(2, 2)),
                 host.palette().color(QPalette::Active, QPalette::Highlight));
    }
};

// Supplies main() with the application object that the widgets of these tests need before the
// first window is built.
QTEST_MAIN(TestTab2Window)
#include "test_tab2_window.moc"
