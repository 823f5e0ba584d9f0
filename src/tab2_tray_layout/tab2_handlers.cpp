/*
 * Keeps the tab's fields consistent with each other and leads from the input check to the drawing.
 * Of Wd and lw one is typed and the other derived from the chord of the tray circle. Two radio
 * buttons decide which, and update_wd and update_lw each return unless their own is checked, so a
 * derived value does not write back to its source. Drawing repeats the check, which leaves its
 * outcome in tb_is_data_right, and then hands over to the job.
 */
#include "tab2_tray_layout/tab2_handlers.h"

#include <QSvgWidget>
#include <QTabBar>

#include <array>

#include "core/guard.h"
#include "core/textnum.h"
#include "tab2_tray_layout/tab2_check.h"
#include "tab2_tray_layout/tab2_holes.h"
#include "tab2_tray_layout/tab2_job.h"
#include "tab2_tray_layout/tab2_params.h"
#include "widgets/resources_manager.h"

namespace vm::tab2 {

QString board_time() { return vm::asctime_now(); }

namespace {

double diameter(const Tab2Form &ui) { return vm::to_float(ui.tb_comboBox_D->currentText()); }

// The text of a computed length: rounded to n places, written as the float's repr.
QString number_text(double value, int places)
{
    return vm::float_text(vm::round_to(value, places));
}

}  // namespace

// ------------------------------------------------------------------ input check

void tb_check_data(Tab2Form &ui)
{
    Tab2Inputs in;
    in.D = ui.tb_comboBox_D->currentText();
    in.d0 = ui.tb_lineEdit_hole_d0->text();
    in.t = ui.tb_lineEdit_hole_dstnce->text();
    in.t1 = ui.tb_lineEdit_dysjx_di->text();
    in.h1 = ui.tb_lineEdit_dysjx_h->text();
    in.Wc = ui.tb_lineEdit_Wc->text();
    in.Ws = ui.tb_lineEdit_yly_frt_Ws->text();
    in.Ws2 = ui.tb_lineEdit_jky_behd_Ws->text();
    in.lw = ui.tb_lineEdit_lw->text();
    in.Wd = ui.tb_lineEdit_Wd->text();
    // The roles cross over: with Wd as the base lw is the derived length, and the reverse.
    in.lw_derived = ui.tb_radioButton_base_wd->isChecked();
    in.wd_derived = ui.tb_radioButton_base_lw->isChecked();
    in.layout = ui.tb_comboBox_hole_layout->currentText();
    in.cat = ui.tb_comboBox_yxckp_ab->currentText();
    in.pieces = ui.tb_comboBox_taban_fenkuai->currentText();
    const vm::Problems problems = check_tab2(in);

    ui.tb_is_data_right = problems.empty();
    const QString report =
        problems.empty() ? QStringLiteral("       ✅数据合理\n") : problems.lines();

    // The position of a tag is the index of its page in tb_tabWidget, so the two orders must
    // agree.
    static const std::array<QString, 5> tags = {
        QStringLiteral("【溢流区】"), QStringLiteral("【开孔区】"), QStringLiteral("【安定区】"),
        QStringLiteral("【无效区】"), QStringLiteral("【绘图设置】")};
    // A page is marked wrong when its tag occurs anywhere in the report. The passing report holds
    // no tag, so it also clears the marks of an earlier check.
    for (int page = 0; page < int(tags.size()); ++page) {
        const QString &path =
            report.contains(tags[page]) ? PicManager::setup_err : PicManager::setup_right;
        ui.tb_tabWidget->setTabIcon(page, PicManager::get_icon(path));
        ui.tb_tabWidget->widget(page)->setProperty(kStatusIconProperty, path);
    }

    ui.tb_plainTextEdit_messageboard->setPlainText(
        board_time() + QStringLiteral("\nℹ️数据检查完成,结果如下：\n") + report);
}

void tb_pushbutton_check_on_clicked(Tab2Form &ui) { tb_check_data(ui); }

// ------------------------------------------------------------------ Wd and lw

void update_tb_lineEdit_lw_BI_D(Tab2Form &ui)
{
    const QString lw = ui.tb_lineEdit_lw->text();
    // For lw 1200 and D 2000 the ratio is 0.6. Text that is no number, kNoRealRoot included,
    // empties the field instead of leaving an old ratio.
    if (vm::is_number(lw))
        ui.tb_lineEdit_lw_BI_D->setText(
            number_text(vm::checked_div(vm::to_float(lw), diameter(ui)), 5));
    else
        ui.tb_lineEdit_lw_BI_D->setText(QString());
}

// Wd is the height of the segment that a chord of length lw cuts off the tray circle, R - sqrt(R²
// - (lw/2)²). For D 2000 and lw 1200 that is 1000 - sqrt(640000) = 200.
void update_wd(Tab2Form &ui)
{
    if (!ui.tb_radioButton_base_lw->isChecked())
        return;
    const QString lw_text = ui.tb_lineEdit_lw->text();
    if (!vm::is_number(lw_text)) {
        ui.tb_lineEdit_Wd->setText(QString());
        return;
    }
    const double lw = vm::to_float(lw_text);
    const double R = diameter(ui) / 2;
    // Squares that leave the range of a double raise here and leave Wd as it was.
    const double q = vm::checked_pow(R, 2) - vm::checked_pow(lw / 2, 2);
    // Negative when lw is longer than the diameter. At lw equal to D the root is 0 and Wd equals
    // R.
    if (q < 0) {
        ui.tb_lineEdit_Wd->setText(kNoRealRoot);
        return;
    }
    const double wd_old = R - vm::checked_sqrt(q);
    ui.tb_lineEdit_Wd->setText(number_text(wd_old, 3));
}

// The inverse of update_wd: lw = 2 * sqrt(R² - (R - Wd)²). For D 2000 and Wd 200 the radicand is
// 1000² - 800² = 360000 and lw is 1200.
void update_lw(Tab2Form &ui)
{
    if (!ui.tb_radioButton_base_wd->isChecked())
        return;
    const QString wd_text = ui.tb_lineEdit_Wd->text();
    if (!vm::is_number(wd_text)) {
        ui.tb_lineEdit_lw->setText(QString());
        return;
    }
    const double wd = vm::to_float(wd_text);
    const double R = diameter(ui) / 2;
    const double q = vm::checked_pow(R, 2) - vm::checked_pow(R - wd, 2);
    // Negative for a Wd below 0 or above D, where no chord exists.
    if (q < 0) {
        ui.tb_lineEdit_lw->setText(kNoRealRoot);
        return;
    }
    const double lw_old = 2 * vm::checked_sqrt(q);
    ui.tb_lineEdit_lw->setText(number_text(lw_old, 3));
}

void on_D_changed(Tab2Form &ui)
{
    update_tb_fenkuaishu(ui);
    update_tb_lineEdit_lw_BI_D(ui);
    // Both can be called in a row because each returns unless its own radio button is checked.
    update_wd(ui);
    update_lw(ui);
}

void on_lw_chanded(Tab2Form &ui)
{
    update_tb_lineEdit_lw_BI_D(ui);
    update_wd(ui);
}

void on_wd_chanded(Tab2Form &ui) { update_lw(ui); }

void on_base_lw_clicked(Tab2Form &ui)
{
    if (!ui.tb_radioButton_base_lw->isChecked())
        return;
    ui.tb_lineEdit_lw->setDisabled(false);
    ui.tb_lineEdit_Wd->setDisabled(true);
    // Emptied before the update, so that no old value remains if the squares in update_wd raise.
    ui.tb_lineEdit_Wd->setText(QString());
    update_wd(ui);
}

void on_base_wd_clicked(Tab2Form &ui)
{
    if (!ui.tb_radioButton_base_wd->isChecked())
        return;
    ui.tb_lineEdit_lw->setDisabled(true);
    ui.tb_lineEdit_Wd->setDisabled(false);
    ui.tb_lineEdit_lw->setText(QString());
    update_lw(ui);
    // Wd may still show kNoRealRoot from the time it was the derived field. It is an input now, so
    // that text is cleared; any other text stays, because lw has just been derived from it.
    if (ui.tb_lineEdit_Wd->text() == kNoRealRoot)
        ui.tb_lineEdit_Wd->setText(QString());
}

// ------------------------------------------------------------------ division and pictures

void on_if_auto_tbfk_clicked(Tab2Form &ui)
{
    // Switching on locks the box and sets the division at once. Switching off just unlocks it, so
    // the last automatic value stays as the starting choice.
    if (ui.tb_checkBox_IF_auto_tbfk->isChecked()) {
        ui.tb_comboBox_taban_fenkuai->setDisabled(true);
        update_tb_fenkuaishu(ui);
    } else {
        ui.tb_comboBox_taban_fenkuai->setDisabled(false);
    }
}

void update_tb_fenkuaishu(Tab2Form &ui)
{
    // A limit belongs to the smaller division: 800 is one piece, 1200 gives 3, 1600 gives 4 and
    // anything larger 5.
    const long long D = vm::to_int(ui.tb_comboBox_D->currentText());
    QString division;
    if (D <= 800)
        division = kOnePiece;
    else if (D <= 1200)
        division = QStringLiteral("3");
    else if (D <= 1600)
        division = QStringLiteral("4");
    else
        division = QStringLiteral("5");
    // The division is worked out in either mode but written only in the automatic one, so a manual
    // choice survives a change of D.
    if (ui.tb_checkBox_IF_auto_tbfk->isChecked())
        ui.tb_comboBox_taban_fenkuai->setCurrentText(division);
}

void update_tb_svg(Tab2Form &ui)
{
    // The pictures of the perforated (kkq), overflow (ylq), calming (adq) and edge (wxq) zones.
    struct Set {
        // Pointers and references, not copies: the table names the pictures that PicManager holds
        // at the time of the call.
        const QString *division_text;
        const QString &perforated, &overflow, &calming, &edge;
    };
    static const QString three = QStringLiteral("3"), four = QStringLiteral("4"),
                         five = QStringLiteral("5");
    const Set sets[] = {
        {&kOnePiece, PicManager::tb_kkq_1, PicManager::tb_ylq_1, PicManager::tb_adq_1,
         PicManager::tb_wxq_1},
        {&three, PicManager::tb_kkq_3, PicManager::tb_ylq_3, PicManager::tb_adq_3,
         PicManager::tb_wxq_3},
        {&four, PicManager::tb_kkq_4, PicManager::tb_ylq_4, PicManager::tb_adq_4,
         PicManager::tb_wxq_4},
        {&five, PicManager::tb_kkq_5, PicManager::tb_ylq_5, PicManager::tb_adq_5,
         PicManager::tb_wxq_5},
    };
    const QString division = ui.tb_comboBox_taban_fenkuai->currentText();
    // The first match ends the search; a text that matches no entry leaves the pictures as they
    // are.
    for (const Set &s : sets) {
        if (division == *s.division_text) {
            vm::show_svg(ui.tb_label_kkq, s.perforated);
            vm::show_svg(ui.tb_label_ylq, s.overflow);
            vm::show_svg(ui.tb_label_adq, s.calming);
            vm::show_svg(ui.tb_label_wxq, s.edge);
            return;
        }
    }
}

void update_tb_tabWidget_font(Tab2Form &ui)
{
    ui.tb_tabWidget->tabBar()->setStyleSheet(kTabBarStyle);
}

// ------------------------------------------------------------------ hole pattern, Ws', clearing

void on_hole_layout_changed(Tab2Form &ui)
{
    // The two regular patterns need just the hole spacing; any other choice needs the two triangle
    // fields. Fields out of use are emptied as well as locked, so tb_check_data cannot read an old
    // value from them.
    const QString layout = ui.tb_comboBox_hole_layout->currentText();
    if (layout == kLayoutStaggered || layout == kLayoutInLine) {
        ui.tb_lineEdit_dysjx_di->setDisabled(true);
        ui.tb_lineEdit_dysjx_h->setDisabled(true);
        ui.tb_lineEdit_dysjx_di->setText(QString());
        ui.tb_lineEdit_dysjx_h->setText(QString());
        ui.tb_lineEdit_hole_dstnce->setDisabled(false);
    } else {
        ui.tb_lineEdit_dysjx_di->setDisabled(false);
        ui.tb_lineEdit_dysjx_h->setDisabled(false);
        ui.tb_lineEdit_hole_dstnce->setDisabled(true);
        ui.tb_lineEdit_hole_dstnce->setText(QString());
    }
}

void on_if_auto_ws_same_clicked(Tab2Form &ui)
{
    // The width is copied once here, and on_yly_frt_Ws_changed keeps it following while the box is
    // checked. Unchecking unlocks the field with the last copied value in it.
    if (ui.checkBox_IF_auto_ws_same->isChecked()) {
        ui.tb_lineEdit_jky_behd_Ws->setDisabled(true);
        ui.tb_lineEdit_jky_behd_Ws->setText(ui.tb_lineEdit_yly_frt_Ws->text());
    } else {
        ui.tb_lineEdit_jky_behd_Ws->setDisabled(false);
    }
}

void on_yly_frt_Ws_changed(Tab2Form &ui)
{
    if (ui.checkBox_IF_auto_ws_same->isChecked())
        ui.tb_lineEdit_jky_behd_Ws->setText(ui.tb_lineEdit_yly_frt_Ws->text());
}

void tb_clean_input(Tab2Form &ui)
{
    // Text fields only: combo boxes, radio buttons and check boxes keep their state.
    for (QLineEdit *e : {ui.tb_lineEdit_Wd, ui.tb_lineEdit_lw, ui.tb_lineEdit_lw_BI_D,
                         ui.tb_lineEdit_hole_d0, ui.tb_lineEdit_hole_dstnce,
                         ui.tb_lineEdit_dysjx_di, ui.tb_lineEdit_dysjx_h, ui.tb_lineEdit_yly_frt_Ws,
                         ui.tb_lineEdit_jky_behd_Ws, ui.tb_lineEdit_Wc, ui.tb_lineEdit_real_holes})
        e->setText(QString());
}

// ------------------------------------------------------------------ preflight, operation panel

bool tb_check_before_draw(Tab2Form &ui)
{
    // Repeated here so that the flag belongs to the fields as they stand now and not to an earlier
    // click.
    tb_check_data(ui);
    return ui.job.check_before_draw(ui.tb_is_data_right);
}

void tb_choose_savepath(Tab2Form &ui) { ui.job.choose_savepath(); }

void tb_pushbutton_draw_on_clicked(Tab2Form &ui)
{
    // The panel changes state before the check and the save dialog run, and goes back to 0 when
    // the preflight says no. An error from the preflight or the start goes to
    // report_draw_start_failure. Once the drawing has started, this handler does not reset the
    // panel.
    tb_set_control_ifdisabled(ui, 2);
    vm::guarded(
        [&ui] {
            if (tb_check_before_draw(ui))
                tb_start_cad_thread(ui);
            else
                tb_set_control_ifdisabled(ui, 0);
        },
        [&ui](const QString &error) { report_draw_start_failure(ui, error); });
}

void tb_pushbutton_opendrawpic_on_clicked(Tab2Form &ui) { tb_start_opendrawpic(ui); }

}  // namespace vm::tab2
