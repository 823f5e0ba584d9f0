#pragma once
// The tab-4 diagram job, the whole of it on the worker thread: the equilibrium curve, both
// operating lines and the staircase of stages drawn (tab4_drawing.h) into the template
// "kovex//fig.dxf", saved as DXF and, when asked, plotted to a PDF beside it. The worker
// takes the stepped solver by value and reports through its signals only.
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/worker.h"
#include "tab4_graphical/tab4_solver.h"

namespace vm::cad {
class Document;
}  // namespace vm::cad

namespace vm::tab4 {

// Where the PDF of a drawing goes: a trailing ".dxf" (any case) becomes ".pdf", any other
// name gets ".pdf" appended, so the plot never replaces the drawing itself.
QString pdf_path_for(const QString &drawing_path);

// The one template of the diagram (drawn into, never saved over).
inline const QString kFigTemplate = QStringLiteral("kovex//fig.dxf");

class FigCADThread : public vm::DrawThread {
    Q_OBJECT
public:
    // The stepped solver is handed over by value; pdf_path is the drawing's path.
    FigCADThread(std::shared_ptr<const FigCalSolution> solution, QString pdf_path, bool if_print);

    const std::shared_ptr<const FigCalSolution> solution;
    const QString pdf_path;
    const bool if_print;

    // The job: true after fig_successed, false after fig_failed; never throws.
    bool fig_draw(const FigCalSolution &fig_solution, const QString &fig_path, bool if_print);

    // Seams of the PDF stage for tests: the plot call and the wall clock (seconds since
    // the epoch, with fractions). Empty functions restore the real ones; set them only
    // while no job runs. Each returns the previous one.
    using Plotter = std::function<bool(vm::cad::Document &doc, const QString &pdf_abs_path)>;
    static Plotter set_plotter(Plotter plotter);
    using WallClock = std::function<double()>;
    static WallClock set_wall_clock(WallClock clock);

signals:
    void fig_start();
    void pdf_start();
    void pdf_timeout();
    void fig_successed();
    void fig_failed();

protected:
    void run() override;

private:
    void signal_start();
    void signal_success();
    void signal_failure(const QString &reason = QString());
    void pdf_stage(vm::cad::Document &doc, const QString &fig_path);
    void plot_pdf(vm::cad::Document &doc, const QString &pdf);
    bool fail_early(const QString &log_line);
    bool fail_and_clean_up();
};

}  // namespace vm::tab4
