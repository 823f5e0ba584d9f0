/*
 * Runs tab 2's drawing and reopening through the form's vm::DrawingJob. Starting a drawing reads
 * the form, adds the save path, has the factory make a worker and hands it to the job with
 * callbacks for start, success and failure. The handlers behind them pass the event back to the
 * job, success first writing the hole count into the form. Apart from the worker factory, state
 * lives in the Tab2Form, which the lambdas hold by reference or raw pointer, so the form must
 * outlive them.
 */
#include "tab2_tray_layout/tab2_job.h"

#include <QPlainTextEdit>

#include "core/textnum.h"
#include "tab2_tray_layout/tab2_log.h"
#include "tab2_tray_layout/tab2_params.h"

namespace vm::tab2 {

namespace {

tbCADThread *tray_drawing_job(const TrayDrawParams &params) { return new TrayDrawingJob(params); }

// Built on the first call and kept for the whole run, so a maker put in by set_cad_thread_factory
// is the one tb_start_cad_thread later uses.
vm::JobFactory<tbCADThread, const TrayDrawParams &> &factory()
{
    static vm::JobFactory<tbCADThread, const TrayDrawParams &> f(tray_drawing_job);
    return f;
}

}  // namespace

// ------------------------------------------------------------------ what the road is given

vm::DrawingJobTexts job_texts()
{
    vm::DrawingJobTexts t;
    t.default_name = QStringLiteral("塔板布置图.dxf");
    t.filter = QStringLiteral("图形文件 (*.dxf)");
    t.template_path = taban_cc_path;
    t.draw_start_line =
        QStringLiteral("\n......✅数据检查通过，正在绘制塔板布置图（请勿进行其他操作）......");
    t.failed_line = QStringLiteral(
        "\n......❌绘制失败：绘制过程中可能有其他操作，请稍后或重启应用并关闭CAD后再次绘制......");
    return t;
}

vm::DrawingJobControls job_controls(Tab2Form &ui)
{
    // Each entry looks its part up when called, not now; the last one lets the road lock and
    // unlock the panel without knowing its widgets.
    return {[&ui] { return ui.centralwidget->window(); }, [&ui] { return &ui.context; },
            [&ui] { return ui.tb_plainTextEdit_messageboard; },
            [&ui](int mode) { tb_set_control_ifdisabled(ui, mode); }};
}

// ------------------------------------------------------------------ panel lock

void tb_set_control_ifdisabled(Tab2Form &ui, int mode)
{
    const bool disabled = mode != 0;
    ui.tb_pushButton_check->setDisabled(disabled);
    ui.tb_pushButton_opendrawpic->setDisabled(disabled);
    ui.tb_pushButton_draw->setDisabled(disabled);
    ui.tb_pushButton_exit->setDisabled(disabled);
    ui.tb_comboBox_sheetsize->setDisabled(disabled);
    ui.tb_pushButton_clean_input->setDisabled(disabled);
}

// ------------------------------------------------------------------ workers

CadThreadFactory set_cad_thread_factory(CadThreadFactory f) { return factory().set(std::move(f)); }

tbCADThread *tb_cad_thread(const Tab2Form &ui)
{
    // Null when there is no worker, or when the job's thread is not a tbCADThread, so callers must
    // test the result.
    return qobject_cast<tbCADThread *>(ui.job.thread.data());
}
tbOPENDRAWPIC *tb_opendrawpic(const Tab2Form &ui) { return ui.job.reopen_thread.data(); }

// ------------------------------------------------------------------ the drawing job

void tb_start_cad_thread(Tab2Form &ui)
{
    TrayDrawParams params = read_tab2_params(ui);
    // read_tab2_params leaves savepath empty, so it has to be set before the parameters go to the
    // maker.
    params.savepath = ui.taban_path;
    tbCADThread *worker = factory().make(params);
    Tab2Form *form = &ui;
    // The worker is held by QPointer because it may be deleted before the success handler runs;
    // the count then falls back to 0 instead of reading a dead object.
    ui.job.start(worker, {[form] { tb_on_cad_thread_start(*form); },
                          [form, w = QPointer<tbCADThread>(worker)] {
                              tb_on_cad_thread_draw_successed_signal(*form,
                                                                     w ? w->holes_total.load() : 0);
                          },
                          [form] { tb_on_cad_thread_draw_failed_signal(*form); }});
}

void tb_on_cad_thread_start(Tab2Form &ui) { ui.job.on_started(); }

void tb_on_cad_thread_draw_successed_signal(Tab2Form &ui, int holes)
{
    // One text serves both the field and the board line, so the two show the same number.
    const QString count = vm::int_text(holes);
    ui.tb_lineEdit_real_holes->setText(count);
    ui.job.on_succeeded(QStringLiteral("\n......✅绘制完成，实际孔数为") + count +
                        QStringLiteral("个......"));
}

void tb_on_cad_thread_draw_failed_signal(Tab2Form &ui)
{
    ui.job.on_failed(ui.job.texts.failed_line);
}

void report_draw_start_failure(Tab2Form &ui, const QString &error)
{
    logger().error(QStringLiteral("塔板布置图：启动绘图失败: ") + error);
    // Shows the caller's error text, where a failure signalled by a running worker shows the fixed
    // failed_line.
    ui.job.on_launch_failed(QStringLiteral("\n......❌绘制失败：") + error +
                            QStringLiteral("......"));
}

// ------------------------------------------------------------------ reopening

void tb_start_opendrawpic(Tab2Form &ui)
{
    Tab2Form *form = &ui;
    // The callbacks are positional: start, no file, success, failure; swapping two would still
    // compile but report the wrong outcome.
    ui.job.reopen({[form] { tb_on_open_drawpic_start(*form); },
                   [form] { tb_on_open_drawpic_open_drawpic_nofile(*form); },
                   [form] { tb_on_open_drawpic_sucessed(*form); },
                   [form] { tb_on_open_drawpic_failed(*form); }});
}

void tb_on_open_drawpic_start(Tab2Form &ui) { ui.job.on_reopen_start(); }
void tb_on_open_drawpic_open_drawpic_nofile(Tab2Form &ui) { ui.job.on_reopen_nofile(); }
void tb_on_open_drawpic_sucessed(Tab2Form &ui) { ui.job.on_reopen_succeeded(); }
void tb_on_open_drawpic_failed(Tab2Form &ui) { ui.job.on_reopen_failed(); }

}  // namespace vm::tab2
