#include "tab2_tray_layout/tab2_handlers.h"

#include <QtCore/QStringList>
#include <QtSvgWidgets/QSvgWidget>
#include <QtWidgets/QTabBar>

#include <array>
#include <vector>

#include "core/textnum.h"
#include "tab2_tray_layout/tab2_drawing.h"
#include "tab2_tray_layout/tab2_job.h"
#include "widgets/resources_manager.h"

namespace vm::tray {

vm::log::Logger &logger()
{
    return vm::log::Logger::get(QStringLiteral("module_tb"));
}

QString board_time()
{
    return vm::asctime_now();
}

namespace {

double diameter(const TbForm &ui)
{
    return vm::to_float(ui.tb_comboBox_D->currentText());
}

// The text of a computed length: rounded to n places, written as the float's repr.
QString number_text(double value, int places)
{
    return vm::float_text(vm::round_to(value, places));
}

}  // namespace

// ------------------------------------------------------------------ input check

void tb_check_data(TbForm &ui)
{
    const QString d0 = ui.tb_lineEdit_hole_d0->text();
    const QString t = ui.tb_lineEdit_hole_dstnce->text();
    const QString t1 = ui.tb_lineEdit_dysjx_di->text();
    const QString h1 = ui.tb_lineEdit_dysjx_h->text();
    const QString wc = ui.tb_lineEdit_Wc->text();
    const QString ws = ui.tb_lineEdit_yly_frt_Ws->text();
    const QString ws2 = ui.tb_lineEdit_jky_behd_Ws->text();
    const QString lw = ui.tb_lineEdit_lw->text();
    const QString wd = ui.tb_lineEdit_Wd->text();
    const QString layout = ui.tb_comboBox_hole_layout->currentText();
    const double D = diameter(ui);
    const double R = D / 2;
    const bool equilateral = layout == kLayoutStaggered || layout == kLayoutInLine;
    const bool isosceles = layout == kLayoutIsosceles;

    std::vector<QString> problems;
    auto add = [&](const char *message) { problems.push_back(QString::fromUtf8(message)); };
    const auto num = [](const QString &s) { return vm::is_number(s); };
    const auto val = [](const QString &s) { return vm::to_float(s); };

    if (!num(d0))
        add("【开孔区】孔径d0中含有非数字(或空)");
    if (!num(t) && equilateral)
        add("【开孔区】孔心距t中含有非数字(或空)");
    if (!num(t1) && isosceles)
        add("【开孔区】等腰三角形底边长t'中含有非数字(或空)");
    if (!num(h1) && isosceles)
        add("【开孔区】等腰三角形高h'中含有非数字(或空)");

    if (!num(wc))
        add("【无效区】无效区宽度Wc中含有非数字(或空)");
    else {
        if (val(wc) <= 1)
            add("【无效区】无效区宽度Wc过小，注：软件中长度单位均为mm");
        if (val(wc) >= R)
            add("【无效区】无效区宽度Wc不能大于等于塔板半径");
    }

    if (!num(ws))
        add("【安定区】溢流堰前安定区宽度Ws中含有非数字(或空)");
    else {
        if (val(ws) <= 1)
            add("【安定区】安定区宽度Ws过小，注：软件中长度单位均为mm");
        if (val(ws) >= R)
            add("【安定区】安定区宽度Ws不能大于等于塔板半径");
    }

    if (!num(ws2))
        add("【安定区】进口堰后安定区宽度Ws'中含有非数字(或空)");
    else {
        if (val(ws2) <= 1)
            add("【安定区】安定区宽度Ws'过小，注：软件中长度单位均为mm");
        if (val(ws2) >= R)
            add("【安定区】安定区宽度Ws'不能大于等于塔板半径");
    }

    if (!num(lw))
        add("【溢流区】堰长lw中含有非数字(或空)");
    else {
        if (val(lw) >= D)
            add("【溢流区】堰长lw不能大于等于塔板直径");
        if (val(lw) <= 1)
            add("【溢流区】堰长lw过小，注：软件中长度单位均为mm");
    }

    if (!num(wd))
        add("【溢流区】降液管宽度Wd中含有非数字(或空)");
    else {
        if (val(wd) >= R)
            add("【溢流区】降液管宽度Wd不能大于等于塔板半径");
        if (val(wd) <= 1)
            add("【溢流区】降液管宽度Wd过小，注：软件中长度单位均为mm");
    }

    if (num(d0) && num(t) && val(t) <= val(d0))
        add("【开孔区】孔中心距t不能小于等于孔直径d0");
    if (num(d0) && num(t1) && val(t1) <= val(d0))
        add("【开孔区】等腰三角形底边长t'不能小于等于孔直径d0");
    if (num(h1) && val(h1) <= 1)
        add("【开孔区】等腰三角形高h'过小，注：软件中长度单位均为mm");
    if (num(t1) && val(t1) <= 1)
        add("【开孔区】等腰三角形底边长t'过小，注：软件中长度单位均为mm");
    if (num(t) && val(t) <= 1)
        add("【开孔区】孔中心距t过小，注：软件中长度单位均为mm");
    if (num(d0) && val(d0) <= 0.1)
        add("【开孔区】孔径d0过小，注：软件中长度单位均为mm");

    // Numbers that pass every rule above can still make a tray that cannot be drawn.
    if (problems.empty()) {
        HoleValues holes;
        holes.arrangement = layout;
        holes.hole_diameter = val(d0);
        holes.r_hole = holes.hole_diameter / 2;
        holes.hole_cat = ui.tb_comboBox_yxckp_ab->currentText();
        if (equilateral)
            holes.hole_space = val(t);
        if (isosceles) {
            holes.row_space = val(t1);
            holes.col_space = val(h1);
        }
        const QString pieces = ui.tb_comboBox_taban_fenkuai->currentText();
        const int taban_kuaishu = pieces == kOnePiece ? 1 : int(vm::to_int(pieces));
        for (const QString &p : tray_drawing_problems(D, val(wc), val(wd), val(ws), val(ws2),
                                                       taban_kuaishu, holes, true))
            problems.push_back(p);
    }

    ui.tb_is_data_right = problems.empty();

    QString report;
    for (std::size_t i = 0; i < problems.size(); ++i)
        report += QStringLiteral("    ❌") + vm::int_text(static_cast<long long>(i + 1))
                  + QLatin1Char('.') + problems[i] + QLatin1Char('\n');
    if (problems.empty())
        report = QStringLiteral("       ✅数据合理\n");

    static const std::array<QString, 5> tags = {
        QStringLiteral("【溢流区】"), QStringLiteral("【开孔区】"), QStringLiteral("【安定区】"),
        QStringLiteral("【无效区】"), QStringLiteral("【绘图设置】")};
    for (int page = 0; page < int(tags.size()); ++page) {
        const QString &path = report.contains(tags[page]) ? PicManager::setup_err : PicManager::setup_right;
        ui.tb_tabWidget->setTabIcon(page, PicManager::get_icon(path));
        ui.tb_tabWidget->widget(page)->setProperty(kStatusIconProperty, path);
    }

    ui.tb_plainTextEdit_messageboard->setPlainText(board_time()
                                                   + QStringLiteral("\nℹ️数据检查完成,结果如下：\n")
                                                   + report);
}

void tb_pushbutton_check_on_clicked(TbForm &ui)
{
    tb_check_data(ui);
}

// ------------------------------------------------------------------ Wd and lw

void update_tb_lineEdit_lw_BI_D(TbForm &ui)
{
    const QString lw = ui.tb_lineEdit_lw->text();
    if (vm::is_number(lw))
        ui.tb_lineEdit_lw_BI_D->setText(number_text(vm::checked_div(vm::to_float(lw), diameter(ui)), 5));
    else
        ui.tb_lineEdit_lw_BI_D->setText(QString());
}

void update_wd(TbForm &ui)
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
    if (q < 0) {
        ui.tb_lineEdit_Wd->setText(kNoRealRoot);
        return;
    }
    const double wd_old = R - vm::checked_sqrt(q);
    ui.tb_lineEdit_Wd->setText(number_text(wd_old, 3));
}

void update_lw(TbForm &ui)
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
    if (q < 0) {
        ui.tb_lineEdit_lw->setText(kNoRealRoot);
        return;
    }
    const double lw_old = 2 * vm::checked_sqrt(q);
    ui.tb_lineEdit_lw->setText(number_text(lw_old, 3));
}

void on_D_changed(TbForm &ui)
{
    update_tb_fenkuaishu(ui);
    update_tb_lineEdit_lw_BI_D(ui);
    update_wd(ui);
    update_lw(ui);
}

void on_lw_chanded(TbForm &ui)
{
    update_tb_lineEdit_lw_BI_D(ui);
    update_wd(ui);
}

void on_wd_chanded(TbForm &ui)
{
    update_lw(ui);
}

void on_base_lw_clicked(TbForm &ui)
{
    if (!ui.tb_radioButton_base_lw->isChecked())
        return;
    ui.tb_lineEdit_lw->setDisabled(false);
    ui.tb_lineEdit_Wd->setDisabled(true);
    ui.tb_lineEdit_Wd->setText(QString());
    update_wd(ui);
}

void on_base_wd_clicked(TbForm &ui)
{
    if (!ui.tb_radioButton_base_wd->isChecked())
        return;
    ui.tb_lineEdit_lw->setDisabled(true);
    ui.tb_lineEdit_Wd->setDisabled(false);
    ui.tb_lineEdit_lw->setText(QString());
    update_lw(ui);
    if (ui.tb_lineEdit_Wd->text() == kNoRealRoot)
        ui.tb_lineEdit_Wd->setText(QString());
}

// ------------------------------------------------------------------ division and pictures

void on_if_auto_tbfk_clicked(TbForm &ui)
{
    if (ui.tb_checkBox_IF_auto_tbfk->isChecked()) {
        ui.tb_comboBox_taban_fenkuai->setDisabled(true);
        update_tb_fenkuaishu(ui);
    } else {
        ui.tb_comboBox_taban_fenkuai->setDisabled(false);
    }
}

void update_tb_fenkuaishu(TbForm &ui)
{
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
    if (ui.tb_checkBox_IF_auto_tbfk->isChecked())
        ui.tb_comboBox_taban_fenkuai->setCurrentText(division);
}

namespace {

void load_svg(QSvgWidget *widget, const QString &path)
{
    widget->load(path);
    widget->setProperty(kSvgPathProperty, path);
}

}  // namespace

void update_tb_svg(TbForm &ui)
{
    struct Set {
        const QString *division_text;
        const QString &kkq, &ylq, &adq, &wxq;
    };
    static const QString three = QStringLiteral("3"), four = QStringLiteral("4"),
                         five = QStringLiteral("5");
    const Set sets[] = {
        {&kOnePiece, PicManager::tb_kkq_1, PicManager::tb_ylq_1, PicManager::tb_adq_1, PicManager::tb_wxq_1},
        {&three, PicManager::tb_kkq_3, PicManager::tb_ylq_3, PicManager::tb_adq_3, PicManager::tb_wxq_3},
        {&four, PicManager::tb_kkq_4, PicManager::tb_ylq_4, PicManager::tb_adq_4, PicManager::tb_wxq_4},
        {&five, PicManager::tb_kkq_5, PicManager::tb_ylq_5, PicManager::tb_adq_5, PicManager::tb_wxq_5},
    };
    const QString division = ui.tb_comboBox_taban_fenkuai->currentText();
    for (const Set &s : sets) {
        if (division == *s.division_text) {
            load_svg(ui.tb_label_kkq, s.kkq);
            load_svg(ui.tb_label_ylq, s.ylq);
            load_svg(ui.tb_label_adq, s.adq);
            load_svg(ui.tb_label_wxq, s.wxq);
            return;
        }
    }
}

void update_tb_tabWidget_font(TbForm &ui)
{
    ui.tb_tabWidget->tabBar()->setStyleSheet(kTabBarStyle);
}

// ------------------------------------------------------------------ hole pattern, Ws', clearing

void on_hole_layout_changed(TbForm &ui)
{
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

void on_if_auto_ws_same_clicked(TbForm &ui)
{
    if (ui.checkBox_IF_auto_ws_same->isChecked()) {
        ui.tb_lineEdit_jky_behd_Ws->setDisabled(true);
        ui.tb_lineEdit_jky_behd_Ws->setText(ui.tb_lineEdit_yly_frt_Ws->text());
    } else {
        ui.tb_lineEdit_jky_behd_Ws->setDisabled(false);
    }
}

void on_yly_frt_Ws_changed(TbForm &ui)
{
    if (ui.checkBox_IF_auto_ws_same->isChecked())
        ui.tb_lineEdit_jky_behd_Ws->setText(ui.tb_lineEdit_yly_frt_Ws->text());
}

void tb_clean_input(TbForm &ui)
{
    for (QLineEdit *e : {ui.tb_lineEdit_Wd, ui.tb_lineEdit_lw, ui.tb_lineEdit_lw_BI_D,
                         ui.tb_lineEdit_hole_d0, ui.tb_lineEdit_hole_dstnce, ui.tb_lineEdit_dysjx_di,
                         ui.tb_lineEdit_dysjx_h, ui.tb_lineEdit_yly_frt_Ws,
                         ui.tb_lineEdit_jky_behd_Ws, ui.tb_lineEdit_Wc, ui.tb_lineEdit_real_holes})
        e->setText(QString());
}

// ------------------------------------------------------------------ operation panel

void tb_set_control_ifdisabled(TbForm &ui, int mode)
{
    const bool disabled = mode != 0;
    ui.tb_pushButton_check->setDisabled(disabled);
    ui.tb_pushButton_opendrawpic->setDisabled(disabled);
    ui.tb_pushButton_draw->setDisabled(disabled);
    ui.tb_pushButton_exit->setDisabled(disabled);
    ui.tb_comboBox_sheetsize->setDisabled(disabled);
    ui.tb_pushButton_clean_input->setDisabled(disabled);
}

void tb_pushbutton_draw_on_clicked(TbForm &ui)
{
    tb_set_control_ifdisabled(ui, 2);
    try {
        if (tb_check_before_draw(ui))
            tb_start_cad_thread(ui);
        else
            tb_set_control_ifdisabled(ui, 0);
    } catch (const std::exception &e) {
        tb_report_draw_start_failure(ui, QString::fromUtf8(e.what()));
    } catch (...) {
        tb_report_draw_start_failure(ui, QStringLiteral("未知错误"));
    }
}

void tb_pushbutton_opendrawpic_on_clicked(TbForm &ui)
{
    tb_start_opendrawpic(ui);
}

}  // namespace vm::tray
