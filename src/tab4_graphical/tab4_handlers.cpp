// The tab-4 handlers (members of FigMainWindow): the two data buttons, the input check on
// the display, the solve that steps the stages and starts the diagram job, the Word report.
#include "tab4_graphical/tab4_window.h"

#include <QScreen>

#include <algorithm>

#include "core/guard.h"
#include "core/textnum.h"
#include "stages/stage_windows.h"
#include "tab4_graphical/tab4_check.h"
#include "tab4_graphical/tab4_job.h"
#include "tab4_graphical/tab4_log.h"
#include "widgets/seams.h"
#include "ui_fig_stage_ui.h"

namespace vm::tab4 {

namespace {

// Places a window not yet shown over the middle of `over`, kept on over's screen. Only at
// the first show: later shows keep where the user moved it.
void centre_over(QWidget *window, const QWidget *over)
{
    QRect r(QPoint(0, 0), window->size());
    r.moveCenter(over->frameGeometry().center());
    if (const QScreen *screen = over->screen()) {
        const QRect area = screen->availableGeometry();
        r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
        r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    }
    window->move(r.topLeft());
}

}  // namespace

// ------------------------------------------------------------------ the two data windows

void FigMainWindow::open_data_window(QPointer<QMainWindow> &slot, VleWindowFactory factory)
{
    vm::guarded(
        [&] {
            if (!slot) {
                slot = factory(this);
                if (!slot)
                    return;
                // This window is never on screen itself; the page's window is.
                centre_over(slot, ui->centralwidget->window());
            }
            slot->show();
        },
        [](const QString &reason) {
            logger().error(QStringLiteral("打开VLE数据窗口时出错: ") + reason);
        },
        [] {});
}

void FigMainWindow::on_upload_vle_by_xlsx()
{
    open_data_window(vle_import_window, vle_importer_factory());
}

void FigMainWindow::on_choose_crt_vle()
{
    open_data_window(vle_system_select_window, vle_chooser_factory());
}

// ------------------------------------------------------------------ the input check

bool FigMainWindow::check_data()
{
    const Tab4Check checked =
        check_tab4({ui->fig_lineEdit_XD_LK->text(), ui->fig_lineEdit_XW_LK->text(),
                    ui->fig_lineEdit_distill_k->text(), ui->fig_lineEdit_distill_b->text(),
                    ui->fig_lineEdit_stripping_k->text(), ui->fig_lineEdit_stripping_b->text(),
                    get_table_raw_data()});
    if (checked.equilibrium)
        equalibru_data = *checked.equilibrium;
    if (checked.problems.empty())
        return true;
    ui->fig_plainTextEdit_display->setPlainText(
        vm::asctime_now() + QStringLiteral("\nℹ️数据检查完成，存在以下问题：\n") +
        checked.problems.lines());
    append(vm::asctime_now() + QStringLiteral("\n......❌数据检查不通过，无法计算......"));
    return false;
}

// ------------------------------------------------------------------ the solve road

void FigMainWindow::on_pushButton_fig_solve_clicked() { on_cal_start(); }

void FigMainWindow::choose_fig_save_path() { job.choose_savepath(); }

void FigMainWindow::solve_failed(const QString &reason)
{
    job.on_launch_failed(fig_board_line(u"❌", QStringLiteral("图解失败：") + reason));
}

void FigMainWindow::on_cal_start()
{
    job.lock();
    vm::guarded(
        [this] {
            // The check writes its own report; the runner the pass line, the dialog and its outcome.
            if (!job.check_before_draw(check_data())) {
                job.unlock();
                return;
            }
            calsloution = std::make_shared<FigCalSolution>(
                fig_params_from_form(*ui, equalibru_data.value_or(EquilData())));
            calsloution->fig_cal();
            start_figcadthread(fig_path, ui->fig_checkBox_output_pdf->isChecked());
        },
        [this](const QString &reason) { solve_failed(reason); });
}

// ------------------------------------------------------------------ the Word report

void FigMainWindow::choose_docx_save_path()
{
    docx_path = vm::dialogs::save_file_name(
        ui->centralwidget->window(), QStringLiteral("选择文件保存位置"),
        QStringLiteral("塔板组成分布.docx"), QStringLiteral("WORD文档 (*.docx)"));
    append(docx_path->isEmpty() ? fig_board_line(u"ℹ️", QStringLiteral("取消选择保存位置"))
                                : fig_board_line(u"ℹ️", QStringLiteral("选择完成")));
}

void FigMainWindow::on_savedocx()
{
    vm::guarded(
        [this] {
            choose_docx_save_path();
            if (!stages::ready_to_write(
                    docx_path, calsloution && !calsloution->distribution.isEmpty(),
                    ui->fig_plainTextEdit_display,
                    fig_board_line(u"ℹ️", QStringLiteral("无计算结果可以保存")), false))
                return;
            const QString mes = calsloution->fig_write_to_docx(*docx_path);
            docx_path.reset();
            append(fig_board_line(u"ℹ️", mes));
        },
        // fig_write_to_docx reports its own failures; nothing else here can fail.
        [](const QString &) {});
}

}  // namespace vm::tab4
