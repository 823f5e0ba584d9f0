#include "tab2_tray_layout/tab2_job.h"

#include <QtWidgets/QPlainTextEdit>

#include <stdexcept>

#include "core/textnum.h"
#include "tab2_tray_layout/tab2_handlers.h"
#include "tab2_tray_layout/tab2_worker.h"

namespace vm::tray {

namespace {

tbCADThread *tray_drawing_job(const TrayDrawParams &params)
{
    return new TrayDrawingJob(params);
}

vm::JobFactory<tbCADThread, const TrayDrawParams &> &factory()
{
    static vm::JobFactory<tbCADThread, const TrayDrawParams &> f(tray_drawing_job);
    return f;
}

}  // namespace

// ------------------------------------------------------------------ parameter set

TrayDrawParams tb_read_params(const TbForm &ui)
{
    TrayDrawParams p;
    p.taban.D = vm::to_float(ui.tb_comboBox_D->currentText());
    p.taban.Wc = vm::to_float(ui.tb_lineEdit_Wc->text());
    p.taban.Wd = vm::to_float(ui.tb_lineEdit_Wd->text());
    p.taban.Ws1 = vm::to_float(ui.tb_lineEdit_yly_frt_Ws->text());
    p.taban.Ws2 = vm::to_float(ui.tb_lineEdit_jky_behd_Ws->text());
    const QString pieces = ui.tb_comboBox_taban_fenkuai->currentText();
    p.taban.taban_kuaishu = pieces == kOnePiece ? 1 : int(vm::to_int(pieces));

    // Hole fields: an empty text stands for 0, anything else must be a number.
    const auto hole = [](const QString &s) { return s.isEmpty() ? 0.0 : vm::to_float(s); };
    p.holes.arrangement = ui.tb_comboBox_hole_layout->currentText();
    const QString cat = ui.tb_comboBox_yxckp_ab->currentText();
    for (const QString &name : {kLayoutStaggered, kLayoutInLine}) {
        HoleRecord r;
        r.hole_space = hole(ui.tb_lineEdit_hole_dstnce->text());
        r.hole_diameter = hole(ui.tb_lineEdit_hole_d0->text());
        r.hole_cat = cat;
        p.holes.records.insert(name, r);
    }
    HoleRecord iso;
    iso.hole_diameter = hole(ui.tb_lineEdit_hole_d0->text());
    iso.row_space = hole(ui.tb_lineEdit_dysjx_di->text());
    iso.col_space = hole(ui.tb_lineEdit_dysjx_h->text());
    iso.hole_cat = cat;
    p.holes.records.insert(kLayoutIsosceles, iso);

    p.sheetsize = ui.tb_comboBox_sheetsize->currentText();
    p.center = {0, 0, 0};
    return p;
}

// ------------------------------------------------------------------ workers

tbCADThread::tbCADThread(TrayDrawParams p) : vm::DrawThread(nullptr), params(std::move(p)) {}

void tbCADThread::run()
{
    try {
        const auto [saved, holes] = draw_taban();
        holes_total = holes;
        if (!saved) {
            fail(failure);
            return;
        }
        try {
            close_cad();
        } catch (const std::exception &e) {
            logger().error(QStringLiteral("塔板布置图：关闭cad时出错: ") + QString::fromUtf8(e.what()));
        }
        emit draw_successed_signal();
    } catch (const std::exception &e) {
        logger().error(QStringLiteral("塔板布置图：绘制出错: ") + QString::fromUtf8(e.what()));
        fail(QString::fromUtf8(e.what()));
    } catch (...) {
        logger().error(QStringLiteral("塔板布置图：绘制出错: 未知错误"));
        fail(QStringLiteral("未知错误"));
    }
}

CadThreadFactory set_cad_thread_factory(CadThreadFactory f) { return factory().set(std::move(f)); }

tbCADThread *tb_cad_thread(const TbForm &ui) { return qobject_cast<tbCADThread *>(ui.job.thread.data()); }
tbOPENDRAWPIC *tb_opendrawpic(const TbForm &ui) { return ui.job.reopen_thread.data(); }

vm::DrawingJobTexts tb_job_texts()
{
    vm::DrawingJobTexts t;
    t.default_name = QStringLiteral("塔板布置图.dxf");
    t.filter = QStringLiteral("图形文件 (*.dxf)");
    t.template_path = QStringLiteral("kovex//c-tb.dxf");
    t.draw_start_line = QStringLiteral("\n......✅数据检查通过，正在绘制塔板布置图（约75s，请勿进行其他操作）......");
    t.failed_line = QStringLiteral("\n......❌绘制失败：绘制过程中可能有其他操作，请稍后或重启应用并关闭CAD后再次绘制......");
    return t;
}

// ------------------------------------------------------------------ preflight

bool tb_check_before_draw(TbForm &ui)
{
    tb_check_data(ui);
    return ui.job.check_before_draw(ui.tb_is_data_right);
}

void tb_choose_savepath(TbForm &ui) { ui.job.choose_savepath(); }

// ------------------------------------------------------------------ the drawing job

void tb_start_cad_thread(TbForm &ui)
{
    TrayDrawParams params = tb_read_params(ui);
    params.savepath = ui.taban_path;
    tbCADThread *worker = factory().make(params);
    TbForm *form = &ui;
    ui.job.start(worker, {[form] { tb_on_cad_thread_start(*form); },
                          [form, w = QPointer<tbCADThread>(worker)] {
                              tb_on_cad_thread_draw_successed_signal(*form, w ? w->holes_total.load() : 0);
                          },
                          [form] { tb_on_cad_thread_draw_failed_signal(*form); }});
}

void tb_on_cad_thread_start(TbForm &ui) { ui.job.on_started(); }

void tb_on_cad_thread_draw_successed_signal(TbForm &ui, int holes)
{
    const QString count = vm::int_text(holes);
    ui.tb_lineEdit_real_holes->setText(count);
    ui.job.on_succeeded(QStringLiteral("\n......✅绘制完成，实际孔数为") + count + QStringLiteral("个......"));
}

void tb_on_cad_thread_draw_failed_signal(TbForm &ui) { ui.job.on_failed(ui.job.texts.failed_line); }

void tb_report_draw_start_failure(TbForm &ui, const QString &error)
{
    logger().error(QStringLiteral("塔板布置图：启动绘图失败: ") + error);
    ui.job.on_launch_failed(QStringLiteral("\n......❌绘制失败：") + error + QStringLiteral("......"));
}

// ------------------------------------------------------------------ reopening

void tb_start_opendrawpic(TbForm &ui)
{
    TbForm *form = &ui;
    ui.job.reopen({[form] { tb_on_open_drawpic_start(*form); },
                   [form] { tb_on_open_drawpic_open_drawpic_nofile(*form); },
                   [form] { tb_on_open_drawpic_sucessed(*form); }, [form] { tb_on_open_drawpic_failed(*form); }});
}

void tb_on_open_drawpic_start(TbForm &ui) { ui.job.on_reopen_start(); }
void tb_on_open_drawpic_open_drawpic_nofile(TbForm &ui) { ui.job.on_reopen_nofile(); }
void tb_on_open_drawpic_sucessed(TbForm &ui) { ui.job.on_reopen_succeeded(); }
void tb_on_open_drawpic_failed(TbForm &ui) { ui.job.on_reopen_failed(); }

}  // namespace vm::tray
