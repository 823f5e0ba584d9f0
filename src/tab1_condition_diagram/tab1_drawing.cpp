#include "tab1_condition_diagram/tab1_drawing.h"

#include <QDir>
#include <QFileInfo>

#include "cad/cad.h"
#include "core/textnum.h"
#include "tab1_condition_diagram/tab1_layout.h"
#include "tab1_condition_diagram/tab1_log.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"

namespace vm::tab1 {

using vm::cad::Block;
using vm::cad::Document;
using vm::cad::Point;

namespace {

// Closes what the session still holds, unsaved, and ends it; nothing here may fail the caller.
void discard_session()
{
    try {
        auto acad = vm::cad::Application::attach();
        if (acad->Documents().Count() > 0)
            for (const auto &d : acad->Documents().all())
                d->Close(false);
        acad->Quit();
    } catch (...) {}
}

}  // namespace

bool draw_conditiondiagram(const Tab1Params &p, const QString &save_path, DrawProgress &progress,
                           QString *cause, std::optional<int> chosen)
{
    try {
        progress.drawing_started();
        // The session of this thread: the job's own, nobody else's drawings.
        std::shared_ptr<vm::cad::Application> acad = vm::cad::Application::attach_or_start();
        acad->Visible(true);
        progress.progress_in_time(8, 5);
        progress.progress(20);
        if (acad->Documents().Count() > 0) {
            try {
                for (const auto &d : acad->Documents().all())
                    d->Close(false);
            } catch (const std::exception &e) {
                logger().error(QStringLiteral("工艺条件图：关闭cad现有文档时出错: ") +
                               QString::fromUtf8(e.what()));
            }
        }
        progress.progress_in_time(3, 20);
        std::shared_ptr<Document> doc =
            acad->Documents().Open(QFileInfo(kConditionTemplate).absoluteFilePath());
        progress.progress_in_time(4, 24);
        Block &ms = doc->ModelSpace();

        const WorkingValues w = working_values(p);
        // The factor at which the whole elevation fits the sheet, tried on drawings of its own.
        std::optional<int> fitting = chosen;
        if (!fitting) {
            const QByteArray template_dxf = condition_template();
            fitting = fitting_scfactor(template_dxf, p, w);
            if (!fitting)
                throw std::runtime_error(
                    layout_refusal(template_dxf, p, w).value_or(QString()).toStdString());
        }
        const int SCfactor = *fitting;
        doc->ActiveDimStyle(doc->DimStyles().Item(QStringLiteral("qz1-") + int_text(SCfactor)));
        set_tukuang_rep(SCfactor, w.H_Cylinder, p.Ha, p.H1, ms, *doc, p.sheet_size, w.H_TOTAL,
                        p.N_RENKONG, p.is_manhole_checked, p.main_tube_flange, p.D);
        progress.progress(35);

        const Elevation elevation = draw_elevation(*doc, p, w, SCfactor, progress);
        progress.progress(80);

        cad_scaling(ms, SCfactor, Point(0, 0, 0));
        arrange_labels(ms, elevation, sheet_room(*doc, p, w, SCfactor));
        progress.progress(90);
        zoom_extents(*acad, *doc);
        progress.progress(95);
        doc->SaveAs(
            QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(save_path).absoluteFilePath())));
        vm::cad::pace(0.5);
        doc->Close();
        progress.progress(100);
        return true;
    } catch (const std::exception &e) {
        const QString why = QString::fromUtf8(e.what());
        logger().error(QStringLiteral("工艺条件图：绘制过程出错: ") + why);
        if (cause)
            *cause = why;
    } catch (...) {
        logger().error(QStringLiteral("工艺条件图：绘制过程出错: 未知错误"));
        if (cause)
            *cause = QStringLiteral("未知错误");
    }
    discard_session();
    return false;
}

}  // namespace vm::tab1
