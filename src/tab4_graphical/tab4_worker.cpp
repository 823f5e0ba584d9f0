/*
 * Runs one diagram job on a worker thread. run() passes the stored solution to fig_draw(), which
 * takes a CAD session, opens the template, draws the curve, the operating lines and the stages,
 * saves the result under the chosen path and, on request, sends it through pdf_stage(). Failures
 * while opening the template leave through fail_early() with a message; exceptions later on reach
 * fail_and_clean_up(), which also tries to quit CAD. The plot call and the clock are process-wide
 * and replaceable.
 */
#include "tab4_graphical/tab4_worker.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <stdexcept>

#include "cad/cad.h"
#include "core/guard.h"
#include "core/textnum.h"
#include "tab4_graphical/tab4_colors.h"
#include "tab4_graphical/tab4_drawing.h"
#include "tab4_graphical/tab4_log.h"

namespace vm::tab4 {

using vm::cad::Application;
using vm::cad::Document;

namespace {

QString what(const std::exception &e) { return QString::fromUtf8(e.what()); }

// An empty function stands for the real plot call. The static is shared by every job in the
// process and has no lock, hence the rule that it changes only between jobs.
FigCADThread::Plotter &plotter()
{
    static FigCADThread::Plotter p;
    return p;
}

FigCADThread::WallClock &wall_clock()
{
    static FigCADThread::WallClock c;
    return c;
}

double now_seconds()
{
    if (const auto &c = wall_clock())
        return c();
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

bool plot_to_file(Document &doc, const QString &path)
{
    if (const auto &p = plotter())
        return p(doc, path);
    return doc.Plot().PlotToFile(path);
}

// Reading a file that vanished between two probes is an error, as it is for the platform.
QFileInfo existing(const QString &path)
{
    // QFileInfo does not fail on a missing file: size() would return 0, and two such zeros in
    // plot_pdf() would pass for a finished PDF.
    QFileInfo info(path);
    if (!info.exists())
        throw std::runtime_error(
            ("[Errno 2] No such file or directory: '" + path + "'").toStdString());
    return info;
}

double mtime_of(const QString &path)
{
    return double(existing(path).lastModified().toMSecsSinceEpoch()) / 1000.0;
}

qint64 size_of(const QString &path) { return existing(path).size(); }

QString absolute(const QString &path)
{
    // Relative paths resolve against the process's current directory, and cleanPath() folds
    // doubled slashes: "kovex//fig.dxf" ends in "/kovex/fig.dxf".
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

QString pdf_path_for(const QString &drawing_path)
{
    if (drawing_path.endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive))
        return drawing_path.left(drawing_path.size() - 4) + QStringLiteral(".pdf");
    return drawing_path + QStringLiteral(".pdf");
}

// ------------------------------------------------------------------ the worker

FigCADThread::FigCADThread(std::shared_ptr<const FigCalSolution> s, QString path, bool print)
    : vm::DrawThread(nullptr), solution(std::move(s)), pdf_path(std::move(path)), if_print(print)
{}

// The shared drawing-job signals follow the job's own, so that what the window makes of a
// signal is on the board before anything the job runner does with it.
void FigCADThread::signal_start()
{
    emit fig_start();
    emit start_signal();
}

void FigCADThread::signal_success()
{
    emit fig_successed();
    emit draw_successed_signal();
}

void FigCADThread::signal_failure(const QString &reason)
{
    emit fig_failed();
    fail(reason);
}

FigCADThread::Plotter FigCADThread::set_plotter(Plotter p)
{
    std::swap(plotter(), p);
    return p;
}

FigCADThread::WallClock FigCADThread::set_wall_clock(WallClock c)
{
    std::swap(wall_clock(), c);
    return c;
}

void FigCADThread::run()
{
    signal_start();
    // fig_draw reports every failure itself; this only keeps the thread alive.
    vm::guarded(
        [this] {
            if (!solution)
                throw std::logic_error("no solution to draw");
            fig_draw(*solution, pdf_path, if_print);
        },
        [this](const QString &) { signal_failure(); });
}

bool FigCADThread::fail_early(const QString &log_line)
{
    logger().error(log_line);
    signal_failure(log_line);
    return false;
}

bool FigCADThread::fail_and_clean_up()
{
    try {
        std::shared_ptr<Application> acad = Application::attach();
        if (acad->Documents().Count() > 0) {
            for (const auto &d : acad->Documents().all())
                d->Close(false);
        }
        acad->Quit();
    } catch (...) {
        // The remaining clean-up steps are skipped; the job still ends in one failure.
    }
    // Outside the try block, so the failure is signalled even when attaching, closing or quitting
    // throws.
    signal_failure();
    return false;
}

bool FigCADThread::fig_draw(const FigCalSolution &fig_solution, const QString &fig_path, bool print)
{
    try {
        // A session of this thread's own: documents of other jobs are never touched.
        std::shared_ptr<Application> acad = Application::attach_or_start();
        acad->Visible(true);
        vm::cad::pace(8);
        if (acad->Documents().Count() >= 1) {
            for (const auto &d : acad->Documents().all())
                d->Close(false);
        }
        vm::cad::pace(5);

        const QString c_fig_abs_path = absolute(kFigTemplate);
        if (!QFileInfo::exists(c_fig_abs_path))
            return fail_early(QStringLiteral("错误: 模板文件不存在: ") + c_fig_abs_path);

        std::shared_ptr<Document> doc;
        try {
            doc = acad->Documents().Open(c_fig_abs_path);
            vm::cad::pace(4);
            if (!doc)
                return fail_early(QStringLiteral("错误: 无法打开CAD文档"));
            try {
                // Called only to see whether it throws; the inner catch gives this case its own
                // message instead of the general one for a failed open.
                doc->ModelSpace();
            } catch (const std::exception &e) {
                return fail_early(QStringLiteral("错误: CAD文档打开但ModelSpace不可访问: ") +
                                  what(e));
            }
        } catch (const std::exception &e) {
            return fail_early(QStringLiteral("错误: 打开CAD文档失败: ") + what(e));
        }

        FigColorManager &colors = fig_color_manager();
        fig_draw_polyline(*doc, fig_solution.equil_data);
        // Both outer ends lie on the diagonal y = x: xw = 0.05 starts its line at (0.05, 0.05).
        // The two lines meet at (xe, ye).
        const EquilPoint strip_pt1{fig_solution.xw, fig_solution.xw};
        const EquilPoint dist_pt1{fig_solution.xd, fig_solution.xd};
        const EquilPoint jiaodian{fig_solution.xe, fig_solution.ye};
        fig_draw_line(*doc, strip_pt1, jiaodian, colors.get_color(QStringLiteral("strip_line")));
        fig_draw_line(*doc, dist_pt1, jiaodian, colors.get_color(QStringLiteral("distill_line")));
        const std::vector<EquilPoint> jieti_points = staircase_corners(fig_solution);
        // Five corners give four segments. Writing i + 1 < size() rather than i < size() - 1
        // matters for an empty list, where the unsigned subtraction would wrap round to a huge
        // count.
        for (size_t i = 0; i + 1 < jieti_points.size(); ++i)
            fig_draw_line(*doc, jieti_points[i], jieti_points[i + 1],
                          colors.get_color(QStringLiteral("step_lines")));

        zoom_extents(*acad, *doc);
        doc->SaveAs(absolute(fig_path));
        if (print)
            pdf_stage(*doc, fig_path);

        vm::cad::pace(2);
        doc->Close();
        vm::cad::pace(2);
        if (acad->Documents().Count() > 0) {
            for (const auto &d : acad->Documents().all())
                d->Close(true);
        }
        // Success is signalled only after CAD has quit; an exception from closing or quitting
        // still turns the job into a failure.
        acad->Quit();
        signal_success();
        return true;
    } catch (...) {
        return fail_and_clean_up();
    }
}

void FigCADThread::pdf_stage(Document &doc, const QString &fig_path)
{
    emit pdf_start();
    const QString pdf = pdf_path_for(fig_path);
    if (pdf.isEmpty())
        return;
    // A failed PDF is logged; the job goes on to its end.
    vm::guarded(
        [&] { plot_pdf(doc, pdf); },
        [](const QString &reason) { logger().error(QStringLiteral("PDF导出错误: ") + reason); });
}

void FigCADThread::plot_pdf(Document &doc, const QString &pdf)
{
    vm::cad::Layout &layout = doc.ActiveLayout();
    layout.ConfigName(QStringLiteral("DWG To PDF.pc3"));
    layout.StyleSheet(QStringLiteral("monochrome.ctb"));
    layout.PlotWithLineweights(true);
    layout.PlotRotation(0);
    try {
        layout.PlotRotation(0);
    } catch (const std::exception &e) {
        logger().error(QStringLiteral("设置打印参数失败: ") + what(e));
    }
    // If either call throws, plot type 2 is set instead. That call sits outside the try, so an
    // exception from it ends the PDF stage through the guard in pdf_stage().
    try {
        layout.PlotType(1);
        layout.CenterPlot(true);
    } catch (const std::exception &e) {
        logger().error(QStringLiteral("设置打印范围失败: ") + what(e));
        layout.PlotType(2);
    }
    const QString pdf_abs_path = absolute(pdf);
    // Taken before the plot, less the coarseness of file times, so that a file the plot
    // writes at once still counts as new.
    const double start_time = now_seconds() - 2.0;
    if (!plot_to_file(doc, pdf_abs_path)) {
        logger().error(QStringLiteral("PDF导出失败: 打印命令返回False"));
        return;
    }
    const int max_wait_time = 60;
    const int wait_interval = 5;
    int waited_time = 0;
    auto progress = [&] {
        return vm::int_text(waited_time) + "/" + vm::int_text(max_wait_time) + "秒)";
    };
    // At most 60 / 5 = 12 passes. A file dated before start_time is left from earlier and is
    // waited out; with the clock at 100.0 before the plot, the limit is 98.0. waited_time adds up
    // only the pauses of 5, not the one between the two size readings.
    while (waited_time < max_wait_time) {
        if (!QFileInfo::exists(pdf_abs_path)) {
            logger().info(QStringLiteral("等待PDF文件生成... (") + progress());
        } else if (mtime_of(pdf_abs_path) < start_time) {
            logger().info(QStringLiteral("检测到已存在的PDF文件，等待新文件生成... (") +
                          progress());
        } else {
            // Equal sizes on both sides of a pause are taken to mean that writing has stopped;
            // 120000 then 180000 bytes sends the loop round again.
            const qint64 initial_size = size_of(pdf_abs_path);
            vm::cad::pace(2);
            const qint64 final_size = size_of(pdf_abs_path);
            if (initial_size == final_size)
                break;
        }
        vm::cad::pace(wait_interval);
        waited_time += wait_interval;
    }
    // A break leaves waited_time at 55 or less, so this holds only when every pass was used up.
    // The timeout is merely reported: fig_draw() still goes on to close the drawing.
    if (waited_time >= max_wait_time)
        emit pdf_timeout();
    vm::cad::pace(8);
}

}  // namespace vm::tab4
