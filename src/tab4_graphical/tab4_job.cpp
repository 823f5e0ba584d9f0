/*
 * Carries a solved FigCalSolution into the drawing worker and reports the outcome on the display.
 * start_figcadthread has the factory build the worker, connects the two PDF signals and hands it
 * to the job runner with three callbacks for start, success and failure. The solution is shared
 * between window and worker, so calsloution must be set before the start. Both end handlers finish
 * by resetting the buttons.
 */
#include "tab4_graphical/tab4_job.h"

#include "core/textnum.h"
#include "core/worker.h"
#include "stages/reports.h"
#include "tab4_graphical/tab4_window.h"
#include "tab4_graphical/tab4_worker.h"

namespace vm::tab4 {

namespace {

// One factory for the process, built at first use. A builder set through set_cad_thread_factory
// therefore applies to the jobs started after it, whichever window starts them.
vm::JobFactory<FigCADThread, std::shared_ptr<const FigCalSolution>, QString, bool> &factory()
{
    static vm::JobFactory<FigCADThread, std::shared_ptr<const FigCalSolution>, QString, bool> f(
        [](std::shared_ptr<const FigCalSolution> s, QString path, bool print) {
            // The worker is given shared ownership of the solution, so the window can replace its
            // own pointer without ending the object's life.
            return new FigCADThread(std::move(s), std::move(path), print);
        });
    return f;
}

}  // namespace

QString fig_board_line(const char16_t *marker, const QString &text)
{
    return QStringLiteral("\n......") + QString::fromUtf16(marker) + text +
           QStringLiteral("......");
}

vm::DrawingJobTexts fig_job_texts()
{
    vm::DrawingJobTexts t;
    t.default_name = QStringLiteral("图解理论板数.dxf");
    t.filter = QStringLiteral("图形文件(*.dxf)");
    t.template_path = kFigTemplate;
    t.choose_line.clear();  // the board keeps what the check and the solve wrote
    t.chosen_line = QStringLiteral("\n......ℹ️选择完成......");
    t.check_failed_line.clear();  // the check writes its own report
    t.check_passed_line = QStringLiteral("\n......✅数据检查通过......");
    t.progress_dialog = false;  // the board tells the job's progress
    return t;
}

// ------------------------------------------------------------------ the job's start

void FigMainWindow::start_figcadthread(const QString &pdf_path, bool if_print)
{
    FigCADThread *worker = factory().make(calsloution, pdf_path, if_print);
    // The two PDF notices are tab 4's own; start and end go through the runner, which
    // follows fig_start, fig_successed and fig_failed.
    connect(worker, &FigCADThread::pdf_start, this, [this] { on_pdf_start(); });
    // Connected before job.start so that no early signal is lost. With the window as context
    // object, the handlers run in its thread and are disconnected when it is destroyed.
    connect(worker, &FigCADThread::pdf_timeout, this, [this] { on_pdf_timeout(); });
    job.start(worker, {[this] { on_fig_start(); }, [this] { on_figcad_success(); },
                       [this] { on_figcad_failed(); }});
}

FigCADThread *FigMainWindow::fig_cad_thread() const
{
    // Null when there is no job thread or when it is not a FigCADThread.
    return qobject_cast<FigCADThread *>(job.thread.data());
}

FigMainWindow::CadThreadFactory FigMainWindow::set_cad_thread_factory(CadThreadFactory f)
{
    return factory().set(std::move(f));
}

// ------------------------------------------------------------------ the job's messages

void FigMainWindow::on_fig_start()
{
    append(vm::asctime_now() +
           fig_board_line(u"ℹ️", QStringLiteral("开始图解，请勿进行其他操作")));
}

void FigMainWindow::on_pdf_start()
{
    append(fig_board_line(u"ℹ️", QStringLiteral("开始输出PDF，请勿进行其他操作")));
}

void FigMainWindow::on_pdf_timeout()
{
    append(fig_board_line(u"ℹ️", QStringLiteral("PDF输出超时，可能未成功生成，请稍后再试")));
}

// The feed plate is the first plate of the stripping section, hence d + 1. With 4 rectifying and 5
// stripping stages the display tells 9 plates with the feed on plate 5.
void FigMainWindow::on_figcad_success()
{
    if (calsloution) {
        const int d = calsloution->distill_stages;
        const int s = calsloution->strip_stages;
        append(vm::asctime_now() + QStringLiteral("\n......✅图解完成！......\n") +
               "理论板数(不包括再沸器)：" + vm::int_text(d + s) + "块,其中精馏段：" +
               vm::int_text(d) + "块,提馏段(包括进料板、不包括再沸器)：" + vm::int_text(s) +
               "块;进料板在第" + vm::int_text(d + 1) + "块");
        append(QStringLiteral("\n塔板分布如下：\n"));
        // Added to the solution itself, not just displayed: on_savedocx refuses to write while
        // distribution is empty, and the report is made from this same text.
        calsloution->distribution += calsloution->distribution_text();
        append(calsloution->distribution);
    }
    // Outside the test for a solution, so the buttons are reset even without one.
    set_btn_is_disable(0);
}

void FigMainWindow::on_figcad_failed()
{
    append(QStringLiteral("......❌图解失败：可能有其他操作，请稍后重试......"));
    set_btn_is_disable(0);
}

// ------------------------------------------------------------------ the Word report

QString FigCalSolution::fig_write_to_docx(const QString &file_path) const
{
    // Writes distribution as it stands; on_savedocx makes sure beforehand that it isn't empty, and
    // puts the returned message on the display.
    return vm::stages::save_docx_report(file_path, distribution,
                                        QStringLiteral("塔板分布成功保存"));
}

}  // namespace vm::tab4
