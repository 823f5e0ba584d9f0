// The tab-3 handlers (members of caltnMainWindow): the input check on the display, the
// calculate run and the two outputs of the last accepted calculation.
#include "tab3_plate_by_plate/tab3_window.h"

#include "core/guard.h"
#include "core/textnum.h"
#include "stages/stage_windows.h"
#include "tab3_plate_by_plate/tab3_check.h"
#include "widgets/seams.h"
#include "ui_theo_stage_ui.h"

namespace vm::tab3 {
namespace {

QString framed_info(const QString &m) { return QStringLiteral("\n......ℹ️") + m + "......"; }

// Why a stepping stopped, for the ❌ line of the display.
QString stepping_failure(const vm::CalcError &e)
{
    // Index comes from plate_subscript(), which cal() calls before it stores a plate, so a 101st
    // plate ends up here; ZeroDivision comes from checked_div() in the solver.
    switch (e.kind()) {
    case vm::CalcError::Kind::Index:
        return QStringLiteral("逐板计算超过100块塔板(包括再沸器)仍未达到塔底组成xw");
    case vm::CalcError::Kind::ZeroDivision:
        return QStringLiteral("相平衡方程分母为零(") + QString::fromUtf8(e.what()) + ")";
    default:
        return QString::fromUtf8(e.what());
    }
}

}  // namespace

// Gates calculate(): with no problems the display stays untouched; otherwise the problem list
// replaces its text and the refusal line goes below.
bool caltnMainWindow::check_data()
{
    const vm::Problems problems = check_tab3(
        {ui->lineEdit_XF_LK->text(), ui->lineEdit_XD_LK->text(), ui->lineEdit_XW_LK->text(),
         ui->lineEdit_alpha->text(), ui->lineEdit_distill_k->text(), ui->lineEdit_distill_b->text(),
         ui->lineEdit_stripping_k->text(), ui->lineEdit_stripping_b->text()});
    if (problems.empty())
        return true;
    ui->plainTextEdit_display->setPlainText(
        vm::asctime_now() + QStringLiteral("\nℹ️数据检查完成，存在以下问题：\n") +
        problems.lines());
    append(vm::asctime_now() + QStringLiteral("\n......❌数据检查不通过，无法计算......"));
    return false;
}

void caltnMainWindow::on_cal_start()
{
    // Mode 2 holds for the run and mode 0 returns after it, also when the input check refuses,
    // since calculate() then just returns.
    set_btn_is_disable(2);
    vm::guarded(
        [this] {
            // A CalcError is caught inside the guarded body because its kind selects the message;
            // other exceptions go on to vm::guarded().
            try {
                calculate();
            } catch (const vm::CalcError &e) {
                calculation_failed(stepping_failure(e));
            }
        },
        [this](const QString &reason) { calculation_failed(reason); },
        [this] {
            calsloution.reset();
            append(vm::asctime_now() + QStringLiteral("\n......❌计算失败......"));
        });
    set_btn_is_disable(0);
}

void caltnMainWindow::calculate()
{
    // A refused check returns before calsloution is touched, so the last accepted result can still
    // be saved or plotted.
    if (!check_data())
        return;
    // The solver stays local until cal() has finished, so a run that throws never leaves a
    // half-stepped result in calsloution. The conversions rely on check_data() having accepted all
    // eight texts as numbers.
    auto solver = std::make_unique<CalSolution>(
        vm::to_float(ui->lineEdit_XF_LK->text()), vm::to_float(ui->lineEdit_XD_LK->text()),
        vm::to_float(ui->lineEdit_XW_LK->text()), vm::to_float(ui->lineEdit_alpha->text()),
        vm::to_float(ui->lineEdit_distill_k->text()), vm::to_float(ui->lineEdit_distill_b->text()),
        vm::to_float(ui->lineEdit_stripping_k->text()),
        vm::to_float(ui->lineEdit_stripping_b->text()));
    // This run replaces the previous result; a stepping that stops keeps nothing.
    calsloution.reset();
    // Taken before the stepping, so the time shown is the start of the calculation.
    const QString t = vm::asctime_now();
    const int n = solver->cal();
    const int d = solver->distill_stages;
    const int s = solver->strip_stages;
    calsloution = std::move(solver);
    // The feed plate follows the rectifying plates, hence d + 1: with d = 3 and s = 3 the text
    // gives 6 plates and feed plate 4.
    ui->plainTextEdit_display->setPlainText(
        t + QStringLiteral("\n......✅计算完成！......\n") + "理论板数(不包括再沸器)：" +
        vm::int_text(n) + "块,其中精馏段：" + vm::int_text(d) +
        "块,提馏段(包括进料板、不包括再沸器)：" + vm::int_text(s) + "块;进料板在第" +
        vm::int_text(d + 1) + "块");
    ui->plainTextEdit_display->appendPlainText(QStringLiteral("\n计算过程如下：\n"));
    ui->plainTextEdit_display->appendPlainText(calsloution->cal_text);
    if (calsloution->line_misses_top())
        append(QStringLiteral("\n......ℹ️精馏线不经过点(xd,xd)，第1块板按y₁=") +
               vm::float_text(calsloution->theoretical_steps.front().second) + "计算......");
}

void caltnMainWindow::calculation_failed(const QString &reason)
{
    // Makes has_result() false, so neither output can use an older calculation after this failure.
    calsloution.reset();
    append(vm::asctime_now() + QStringLiteral("\n......❌计算失败：") + reason + "......");
}

void caltnMainWindow::choose_jieti_save_path()
{
    // A cancelled dialog shows up as an empty path, not as an unset one, so the dereference below
    // holds in both cases.
    jieti_path = vm::dialogs::save_file_name(
        ui->centralwidget->window(), QStringLiteral("选择文件保存位置"),
        QStringLiteral("阶梯图.png"), QStringLiteral("图形文件 (*.png)"));
    append(jieti_path->isEmpty() ? QStringLiteral("\n......ℹ️取消选择保存位置......")
                                 : QStringLiteral("\n......ℹ️选择完成......"));
}

void caltnMainWindow::choose_docx_save_path()
{
    docx_path = vm::dialogs::save_file_name(
        ui->centralwidget->window(), QStringLiteral("选择文件保存位置"),
        QStringLiteral("逐板计算过程.docx"), QStringLiteral("WORD文档 (*.docx)"));
    append(docx_path->isEmpty() ? QStringLiteral("\n......ℹ️取消选择保存位置......")
                                : QStringLiteral("\n......ℹ️选择完成......"));
}

void caltnMainWindow::on_savedocx()
{
    // write_to_docx reports its own failures; nothing else here can fail.
    vm::guarded([this] { save_report(); }, [](const QString &) {});
}

void caltnMainWindow::save_report()
{
    choose_docx_save_path();
    // The dialog comes before this test, so a path is asked for even without a result. The test
    // must pass before calsloution and docx_path are used.
    if (!stages::ready_to_write(docx_path, has_result(), ui->plainTextEdit_display,
                                QStringLiteral("\n......ℹ️无计算结果可以保存......"),
                                true))
        return;
    // The returned text covers success and failure alike, so the path is dropped and the text
    // shown either way.
    const QString mes = calsloution->write_to_docx(*docx_path);
    docx_path.reset();
    append(vm::asctime_now() + framed_info(mes));
}

void caltnMainWindow::on_plot()
{
    vm::guarded([this] { save_picture(); },
                [this](const QString &) {
                    append(vm::asctime_now() + QStringLiteral("\n......❌绘制失败......"));
                });
}

void caltnMainWindow::save_picture()
{
    choose_jieti_save_path();
    if (!stages::ready_to_write(
            jieti_path, has_result(), ui->plainTextEdit_display,
            QStringLiteral("\n......ℹ️无法绘制：无计算结果......"), true))
        return;
    QString mes;
    // A picture that cannot be drawn or written throws and skips the completion line; one that was
    // written but cannot be opened comes back as text, so completion is still reported and that
    // text follows it.
    try {
        mes = calsloution->plot_curve(*jieti_path);
    } catch (const std::exception &e) {
        // The picture could not be drawn or written: the reason, and no completion line.
        append(vm::asctime_now() + QStringLiteral("\n......❌绘制失败：") +
               QString::fromUtf8(e.what()) + "......");
        return;
    }
    jieti_path.reset();
    append(vm::asctime_now() + QStringLiteral("\n......✅绘制完成......"));
    append(framed_info(mes));
}

}  // namespace vm::tab3
