// The tab-5 handlers (members of IntegratedMainWindow): the input check on the display,
// the calculate and check actions, the live Gilliland coordinates and the report saving.
#include "tab5_shortcut/tab5_window.h"

#include "core/textnum.h"
#include "stages/stage_windows.h"
#include "tab5_shortcut/tab5_check.h"
#include "tab5_shortcut/tab5_job.h"
#include "widgets/seams.h"
#include "UI/idrt_way_caltheoN_form.h"

#include <QPlainTextEdit>

namespace vm::tab5 {

namespace {

const QString kDataChecked = QStringLiteral("\nℹ️数据检查完成，结果如下：\n");

}  // namespace

// Returns true when no problem was found. Mode 0 leaves the display untouched and skips the rules
// of the two Gilliland boxes; any other mode replaces the display text with the outcome.
bool IntegratedMainWindow::check_data(int mode)
{
    const bool report = mode != 0;
    // The values fill Tab5Inputs by position, and the first eight are all QString, so a swapped
    // pair would still compile and put the wrong field's name in the messages. Keep this order in
    // step with the struct.
    const vm::Problems problems = check_tab5(
        {ui->idc_lineEdit_XF_LK->text(), ui->idc_lineEdit_XD_LK->text(),
         ui->idc_lineEdit_XW_LK->text(), ui->idc_lineEdit_alpha->text(), ui->idc_lineEdit_q->text(),
         ui->idc_lineEdit_rvsrmin->text(), ui->idc_lineEdit_jllx->text(),
         ui->idc_lineEdit_jlly->text(), ui->checkBox->isChecked()},
        report);
    if (!report)
        return problems.empty();
    QPlainTextEdit *display = ui->idc_plainTextEdit_display;
    if (problems.empty()) {
        display->setPlainText(vm::asctime_now() + kDataChecked +
                              QStringLiteral("       ✅基本数据合理\n"));
        return true;
    }
    display->setPlainText(vm::asctime_now() + kDataChecked + problems.lines());
    display->appendPlainText(vm::asctime_now() +
                             QStringLiteral("\n......❌数据检查不通过，无法计算......"));
    return false;
}

// Runs a waiting recompute at once instead of letting the timer fire later. With no timer active
// it does nothing, so callers may use it freely before reading the Gilliland boxes.
void IntegratedMainWindow::flush_pending_recompute()
{
    if (debounce_timer->isActive()) {
        debounce_timer->stop();
        update_jll_cood();
    }
}

void IntegratedMainWindow::on_idc_pushButton_check_clicked()
{
    // The check reads the Gilliland boxes: bring them up to the current inputs first.
    flush_pending_recompute();
    check_data();
}

void IntegratedMainWindow::on_idc_pushButton_cal_clicked()
{
    set_btn_is_disable(2);
    flush_pending_recompute();  // as the check button does
    // The result is kept in a variable so that the button state is set back to 0 before the early
    // return as well as on success.
    const bool passed = check_data();
    set_btn_is_disable(0);
    if (!passed)
        return;

    // Only after a passed check: the conversion of the six inputs does not test the texts again.
    load_solver_inputs();
    try {
        jllsol->cal_jll();
    } catch (const ShortcutStepError &e) {
        ui->idc_plainTextEdit_display->setPlainText(
            vm::asctime_now() + QStringLiteral("\n......❌计算失败，") + e.step() +
            QStringLiteral("时出错: ") + QString::fromUtf8(e.what()) + QStringLiteral("......"));
        return;
    }
    // The step-by-step text is built from the finished calculation, so it has to follow cal_jll
    // and precede the append of cal_text below.
    jllsol->create_cal_text();

    const JllSololution &s = *jllsol;
    const QString summary =
        QStringLiteral("理论板数NT(不包括再沸器)：") + int_digits(s.NT_round) +
        QStringLiteral("块，进料板位置NF：第") + int_digits(s.NF_round) +
        QStringLiteral("块，最小回流比Rmin：") + num_text(s.rmin) + QStringLiteral(";回流比R：") +
        num_text(s.R) + QStringLiteral("，最小理论板数Nmin：") + num_text(s.Nmin) +
        QStringLiteral("，吉利兰图X值：") + num_text(s.jll_X) + QStringLiteral("，吉利兰图Y值：") +
        num_text(s.jll_Y) + QStringLiteral("。");
    // This replaces the check's success message; the calculation steps are then appended beneath
    // the summary.
    ui->idc_plainTextEdit_display->setPlainText(
        vm::asctime_now() + QStringLiteral("\n......✅计算完成！......\n") + summary);
    append_line(QStringLiteral("\n计算过程如下：\n"));
    append_line(s.cal_text);
}

// Hands the checked form values to the solver (a manual Y is ignored in automatic mode).
void IntegratedMainWindow::load_solver_inputs()
{
    const auto value = [](QLineEdit *e) { return vm::to_float(e->text()); };
    const QString y_text = ui->idc_lineEdit_jlly->text();
    // The solver takes q, R/Rmin, alpha, while the check takes alpha, q, R/Rmin; all are plain
    // doubles, so a mix-up would compile. A Y text that is not a number is passed as -1, which can
    // happen because the silent check never looks at Y and the reporting check demands one only in
    // manual mode.
    jllsol->sec_init(value(ui->idc_lineEdit_XF_LK), value(ui->idc_lineEdit_XD_LK),
                     value(ui->idc_lineEdit_XW_LK), value(ui->idc_lineEdit_q),
                     value(ui->idc_lineEdit_rvsrmin), value(ui->idc_lineEdit_alpha),
                     is_number(y_text) ? vm::to_float(y_text) : -1, ui->checkBox->isChecked());
}

// Each change starts the wait afresh, so a burst of typing is recomputed after the input has
// rested for kDebounceMs rather than at every keystroke.
void IntegratedMainWindow::on_input_changed()
{
    debounce_timer->stop();
    debounce_timer->start(kDebounceMs);
}

void IntegratedMainWindow::update_jll_cood()
{
    // Mode 0 matters here: X, and in automatic mode Y, are results of this method, so an empty or
    // outdated box must not block the recompute that fills it. Unusable inputs remove the mark but
    // leave the box texts alone.
    if (!check_data(0)) {
        jililan_widget->clear_marked_point();
        return;
    }
    load_solver_inputs();
    try {
        jllsol->cal_jll();
    } catch (const vm::CalcError &) {
        return;  // the boxes and the mark keep the last good coordinates
    }
    ui->idc_lineEdit_jllx->setText(num_text(jllsol->jll_X));
    // In manual mode the Y box belongs to the user and is not overwritten.
    if (!ui->checkBox->isChecked())
        ui->idc_lineEdit_jlly->setText(num_text(jllsol->jll_Y));
    update_plot_marker();
}

void IntegratedMainWindow::on_jll_coordinates_changed() { update_plot_marker(); }

// Takes the point from the boxes and not from the solver, so a Y typed by hand is what gets
// marked. If either text is not a number the mark is removed.
void IntegratedMainWindow::update_plot_marker()
{
    const QString x_text = ui->idc_lineEdit_jllx->text();
    const QString y_text = ui->idc_lineEdit_jlly->text();
    if (is_number(x_text) && is_number(y_text))
        jililan_widget->mark_point(vm::to_float(x_text), vm::to_float(y_text));
    else
        jililan_widget->clear_marked_point();
}

// Ticking only opens the Y box and leaves its current value as a starting point. Unticking
// recomputes at once, without the debounce, so that the calculated Y replaces the manual one when
// the inputs allow it.
void IntegratedMainWindow::on_checkBox_clicked()
{
    if (ui->checkBox->isChecked()) {
        ui->idc_lineEdit_jlly->setEnabled(true);
        return;
    }
    ui->idc_lineEdit_jlly->setDisabled(true);
    update_jll_cood();
}

void IntegratedMainWindow::choose_docx_save_path()
{
    // The page lives in the main window; the dialog belongs to the window on screen.
    QWidget *owner = central_widget ? central_widget->window() : this;
    // After this call docx_path always holds a value; an empty string in it is treated as a
    // cancelled choice.
    docx_path = vm::dialogs::save_file_name(owner, QStringLiteral("选择文件保存位置"),
                                            QStringLiteral("简洁法计算过程.docx"),
                                            QStringLiteral("WORD文档 (*.docx)"));
    if (!docx_path->isEmpty())
        append_line(QStringLiteral("\n......ℹ️选择完成......"));
    else
        append_line(QStringLiteral("\n......ℹ️取消选择保存位置......"));
}

void IntegratedMainWindow::on_savedocx()
{
    choose_docx_save_path();
    // The solver pointer is tested before cal_text is read, so a missing solver counts as having
    // no result to save.
    if (!stages::ready_to_write(
            docx_path, jllsol && !jllsol->cal_text.isEmpty(), ui->idc_plainTextEdit_display,
            QStringLiteral("\n......ℹ️无计算结果可以保存......"), true))
        return;
    const ReportResult result = jllsol->write_to_docx(*docx_path);
    // The path serves one write only and is dropped whether or not that write succeeded.
    docx_path.reset();
    // Success and failure share the information frame; the message tells them apart.
    append_line(vm::asctime_now() + QStringLiteral("\n......ℹ️") + result.message +
                QStringLiteral("......"));
}

}  // namespace vm::tab5
