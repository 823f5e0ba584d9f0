#pragma once
// The tab-4 diagram job: the equilibrium curve, both operating lines and the staircase of
// stages drawn into the template "kovex//fig.dxf" on a worker thread, saved as DXF and,
// when asked, plotted to a PDF beside it. The worker reports through its signals only.
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cad/geom.h"
#include "core/worker.h"
#include "tab4_graphical/tab4_solver.h"

namespace vm::cad {
class Application;
class Block;
class Document;
class Line;
class Polyline;
}  // namespace vm::cad

namespace vm::stages {

// ---- drawing primitives (worker thread)

// One point exactly as given (three numbers: x, y, z).
vm::cad::Point fig_to_point_variant(const std::vector<double> &pt);
// x, y, z of every point in turn; only items 0 and 1 of a point are read.
std::vector<double> fig_to_points_variant(const std::vector<EquilPoint> &points, double z = 0);
// One open polyline through the points; a colour of 0 or none keeps the default.
vm::cad::Polyline *fig_draw_polyline(vm::cad::Document &doc, const std::vector<EquilPoint> &points,
                                     std::optional<int> color = std::nullopt);
vm::cad::Line *fig_draw_line(vm::cad::Document &doc, const EquilPoint &pt1, const EquilPoint &pt2,
                             std::optional<int> color = std::nullopt);
// Scales every entity of a model space about the base point (x, y, z). Nothing calls it:
// the diagram keeps the coordinates it was drawn with.
void cad_scaling(vm::cad::Block &model_space, double SCfactor, const std::vector<double> &base_point);
// ZoomExtents of the application, else the ZOOM command; fails only when both fail.
void zoom_extents(vm::cad::Application &acad, vm::cad::Document &doc);

// The corners of the staircase: (xd, xd), (x0, xd), then per further stage (x of the last
// corner, yi), (xi, yi), and last (x(N-1), x(N-1)): 2N + 1 corners. Throws without a stage.
std::vector<EquilPoint> staircase_corners(const FigCalSolution &s);

// Where the PDF of a drawing goes: a trailing ".dxf" (any case) becomes ".pdf", any other
// name gets ".pdf" appended, so the plot never replaces the drawing itself.
QString pdf_path_for(const QString &drawing_path);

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
    bool fail_early(const QString &log_line);
    bool fail_and_clean_up();
};

}  // namespace vm::stages
