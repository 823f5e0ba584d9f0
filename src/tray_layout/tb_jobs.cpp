/*
 * Runs two background jobs for the tray form, drawing the tray and reopening the saved drawing,
 * and reports both on the message board. For a drawing, tb_check_before_draw checks the data and
 * asks for a path; tb_start_cad_thread then reads the fields, gets a worker from the installed
 * factory and starts it. Both jobs share taban_path. Their start handlers put the controls in mode
 * 2, and the handlers for each outcome put them back to 0.
 */
#include "tray_layout/tb_jobs.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QPlainTextEdit>

#include <stdexcept>

#include "widgets/progress_dialog.h"
#include "widgets/seams.h"
#include "core/textnum.h"
#include "tray_layout/module_tb.h"

namespace vm::tray {

namespace {

// Empty until set_cad_thread_factory installs one; tb_start_cad_thread throws without it.
CadThreadFactory g_factory;

// The latest worker of each kind. The workers belong to vm::jobs, which keeps a replaced
// worker alive until its thread has finished.
QPointer<tbCADThread> g_cad_thread;
// A QPointer turns null when its worker is deleted, so a late reader does not get a dangling
// pointer.
QPointer<tbOPENDRAWPIC> g_opendrawpic;

void append(TbForm &ui, const QString &text)
{
    ui.tb_plainTextEdit_messageboard->appendPlainText(text);
}

}  // namespace

// ------------------------------------------------------------------ parameter set

TrayDrawParams tb_read_params(const TbForm &ui)
{
    TrayDrawParams p;
    // These fields have no fallback for an empty text, unlike the hole fields below.
    p.taban.D = vm::to_float(ui.tb_comboBox_D->currentText());
    p.taban.Wc = vm::to_float(ui.tb_lineEdit_Wc->text());
    p.taban.Wd = vm::to_float(ui.tb_lineEdit_Wd->text());
    p.taban.Ws1 = vm::to_float(ui.tb_lineEdit_yly_frt_Ws->text());
    p.taban.Ws2 = vm::to_float(ui.tb_lineEdit_jky_behd_Ws->text());
    const QString pieces = ui.tb_comboBox_taban_fenkuai->currentText();
    // The one-piece entry is recognised by its text and never goes through the number conversion.
    p.taban.taban_kuaishu = pieces == kOnePiece ? 1 : int(vm::to_int(pieces));

    // Hole fields: an empty text stands for 0, anything else must be a number.
    const auto hole = [](const QString &s) { return s.isEmpty() ? 0.0 : vm::to_float(s); };
    p.holes.arrangement = ui.tb_comboBox_hole_layout->currentText();
    const QString cat = ui.tb_comboBox_yxckp_ab->currentText();
    // Records for all three layouts are filled whichever one is selected; p.holes.arrangement
    // holds the selection. These two share the same spacing and diameter.
    for (const QString &name : {kLayoutStaggered, kLayoutInLine}) {
        HoleRecord r;
        r.hole_space = hole(ui.tb_lineEdit_hole_dstnce->text());
        r.hole_diameter = hole(ui.tb_lineEdit_hole_d0->text());
        r.hole_cat = cat;
        p.holes.records.insert(name, r);
    }
    // This layout is described by row and column spacing, so hole_space keeps its default.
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

// Runs on the worker thread and touches no widget. Each path ends in a success or failure signal,
// because the controls are reset by the handlers of those signals.
void tbCADThread::run()
{
    try {
        const auto [saved, holes] = draw_taban();
        // Stored before the success signal, which carries no count; its handler reads this field.
        holes_total = holes;
        if (!saved) {
            emit draw_failed_signal();
            return;
        }
        // The drawing is already saved, so an error while closing is only logged and the job still
        // counts as a success.
        try {
            close_cad();
        } catch (const std::exception &e) {
            logger().error(QStringLiteral("塔板布置图：关闭cad时出错: ") + QString::fromUtf8(e.what()));
        }
        emit draw_successed_signal();
    } catch (const std::exception &e) {
        logger().error(QStringLiteral("塔板布置图：绘制出错: ") + QString::fromUtf8(e.what()));
        emit draw_failed_signal();
    } catch (...) {
        // Catches whatever is not a std::exception too, since an exception leaving a thread would
        // end the program.
        logger().error(QStringLiteral("塔板布置图：绘制出错: 未知错误"));
        emit draw_failed_signal();
    }
}

CadThreadFactory set_cad_thread_factory(CadThreadFactory factory)
{
    // After the swap the parameter holds the previous factory, which the caller can keep and put
    // back later.
    std::swap(g_factory, factory);
    return factory;
}

tbOPENDRAWPIC::tbOPENDRAWPIC(QString p) : QThread(nullptr), path(std::move(p)) {}

void tbOPENDRAWPIC::run()
{
    // Sent before the file is checked, so the start handler's fresh board comes first and the
    // result line lands below it.
    emit open_drawpic_start();
    const QFileInfo info(path);
    // The path is empty when no save location has been chosen or the last choice was cancelled.
    if (path.isEmpty() || !info.exists()) {
        emit open_drawpic_nofile();
        return;
    }
    try {
        if (vm::desktop::open_file(info.absoluteFilePath()))
            emit open_drawpic_sucessed();
        else
            emit open_drawpic_failed();
    } catch (...) {
        // An exception while opening is reported in the same way as a plain refusal.
        emit open_drawpic_failed();
    }
}

// Null before the first job and again once the worker has been deleted.
tbCADThread *tb_cad_thread() { return g_cad_thread.data(); }
tbOPENDRAWPIC *tb_opendrawpic() { return g_opendrawpic.data(); }

// ------------------------------------------------------------------ preflight

bool tb_check_before_draw(TbForm &ui)
{
    // The check leaves its verdict in tb_is_data_right, so it must run just before the flag is
    // read.
    tb_check_data(ui);
    if (!tb_is_data_right) {
        append(ui, board_time() + QStringLiteral("\n......❌数据检查不通过，不可以绘制......"));
        return false;
    }
    tb_choose_savepath(ui);
    if (taban_path.isEmpty()) {
        append(ui, QStringLiteral("\n......ℹ️取消绘制......"));
        return false;
    }
    append(ui, board_time()
                   + QStringLiteral("\n......✅数据检查通过，正在绘制塔板布置图（约75s，")
                   + QStringLiteral("请勿进行其他操作）......"));
    return true;
}

void tb_choose_savepath(TbForm &ui)
{
    // setPlainText wipes the board, including anything the data check wrote; the later messages
    // are appended.
    ui.tb_plainTextEdit_messageboard->setPlainText(board_time()
                                                   + QStringLiteral("\n......ℹ️选择保存位置......"));
    // A cancelled dialog overwrites an earlier path with an empty one, so reopening afterwards
    // reports a missing file.
    taban_path = vm::dialogs::save_file_name(ui.centralwidget->window(),
                                             QStringLiteral("选择文件保存位置"),
                                             QStringLiteral("塔板布置图.dxf"),
                                             QStringLiteral("图形文件 (*.dxf)"));
    if (!taban_path.isEmpty())
        append(ui, QStringLiteral("\n......✅选择完成......"));
    else
        append(ui, QStringLiteral("\n......ℹ️取消选择保存位置......"));
}

// ------------------------------------------------------------------ the drawing job

void tb_start_cad_thread(TbForm &ui)
{
    // The fields are read here, before the thread exists, so the worker has its own set of values
    // and later edits do not affect it.
    TrayDrawParams params = tb_read_params(ui);
    params.savepath = taban_path;
    // This check and the one on the worker come before any connection or dialog is made, so a
    // failed start leaves no half-built job behind.
    if (!g_factory)
        throw std::runtime_error("塔板绘图功能尚未接入");
    tbCADThread *worker = g_factory(params);
    if (!worker)
        throw std::runtime_error("未能创建绘图线程");

    g_cad_thread = worker;
    TbForm *form = &ui;
    // Signals sent from run() are queued to the thread this object lives in, so the handlers can
    // safely use widgets there.
    QObject *context = &ui.context;
    QObject::connect(worker, &tbCADThread::start_signal, context,
                     [form] { tb_on_cad_thread_start(*form, g_cad_thread.data()); });
    // The count is fetched from the latest worker; if that is already gone, 0 is shown.
    QObject::connect(worker, &tbCADThread::draw_successed_signal, context, [form] {
        tb_on_cad_thread_draw_successed_signal(*form, g_cad_thread ? g_cad_thread->holes_total.load() : 0);
    });
    QObject::connect(worker, &tbCADThread::draw_failed_signal, context,
                     [form] { tb_on_cad_thread_draw_failed_signal(*form); });

    // Made before the worker starts, so the dialog follows it from its first signal on.
    if (ui.progress_dialog)
        ui.progress_dialog->deleteLater();
    ui.progress_dialog = new vm::ProgressDialog(worker);
    // Started last: a signal sent before the connections exist would be lost, and the controls
    // could stay in mode 2.
    vm::jobs::start(worker);
}

void tb_on_cad_thread_start(TbForm &ui, tbCADThread *)
{
    tb_set_control_ifdisabled(ui, 2);
    append(ui, QStringLiteral("\n......⏳正在打开AutoCAD绘制......\n"));
    // The pointer is null if the dialog has been deleted in the meantime.
    if (ui.progress_dialog)
        ui.progress_dialog->show();
}

void tb_on_cad_thread_draw_successed_signal(TbForm &ui, int holes)
{
    const QString count = vm::int_text(holes);
    ui.tb_lineEdit_real_holes->setText(count);
    append(ui, board_time() + QStringLiteral("\n......✅绘制完成，实际孔数为") + count
                   + QStringLiteral("个......"));
    tb_set_control_ifdisabled(ui, 0);
}

void tb_on_cad_thread_draw_failed_signal(TbForm &ui)
{
    append(ui, board_time() + QStringLiteral("\n......❌绘制失败：绘制过程中可能有其他操作")
                   + QStringLiteral("，请稍后或重启应用并关闭CAD后再次绘制") + QStringLiteral("......"));
    // The same mode as after a success, so a failed drawing does not leave the controls in mode 2.
    tb_set_control_ifdisabled(ui, 0);
}

// For a drawing that never got going: no worker signal will follow, so the message and the control
// reset happen here.
void tb_report_draw_start_failure(TbForm &ui, const QString &error)
{
    logger().error(QStringLiteral("塔板布置图：启动绘图失败: ") + error);
    append(ui, board_time() + QStringLiteral("\n......❌绘制失败：") + error + QStringLiteral("......"));
    tb_set_control_ifdisabled(ui, 0);
}

// ------------------------------------------------------------------ reopening

void tb_start_opendrawpic(TbForm &ui)
{
    // The worker holds its own copy of the path, so choosing another one meanwhile does not change
    // what it opens.
    auto *worker = new tbOPENDRAWPIC(taban_path);
    g_opendrawpic = worker;
    TbForm *form = &ui;
    QObject *context = &ui.context;
    QObject::connect(worker, &tbOPENDRAWPIC::open_drawpic_start, context,
                     [form] { tb_on_open_drawpic_start(*form); });
    QObject::connect(worker, &tbOPENDRAWPIC::open_drawpic_nofile, context,
                     [form] { tb_on_open_drawpic_open_drawpic_nofile(*form); });
    QObject::connect(worker, &tbOPENDRAWPIC::open_drawpic_sucessed, context,
                     [form] { tb_on_open_drawpic_sucessed(*form); });
    QObject::connect(worker, &tbOPENDRAWPIC::open_drawpic_failed, context,
                     [form] { tb_on_open_drawpic_failed(*form); });
    vm::jobs::start(worker);
}

void tb_on_open_drawpic_start(TbForm &ui)
{
    tb_set_control_ifdisabled(ui, 2);
    // Replaces the board's content, so the result of this opening stands directly below this line.
    ui.tb_plainTextEdit_messageboard->setPlainText(
        board_time() + QStringLiteral("\n......⏳正在打开绘图结果(请勿进行其他操作)......"));
}

void tb_on_open_drawpic_open_drawpic_nofile(TbForm &ui)
{
    // The start signal has already set mode 2 by now, so this early end has to reset it as well.
    append(ui, board_time() + QStringLiteral("\n......❌打开失败:未找到该文件......"));
    tb_set_control_ifdisabled(ui, 0);
}

void tb_on_open_drawpic_sucessed(TbForm &ui)
{
    append(ui, board_time() + QStringLiteral("\n......✅打开成功......"));
    tb_set_control_ifdisabled(ui, 0);
}

void tb_on_open_drawpic_failed(TbForm &ui)
{
    // Reached both when the desktop refuses the file and when opening it throws, hence the broad
    // wording.
    append(ui, board_time()
                   + QStringLiteral("\n......❌打开失败:可能有其他操作或文件不存在，请稍后或重启应用后再次绘制......"));
    tb_set_control_ifdisabled(ui, 0);
}

}  // namespace vm::tray
