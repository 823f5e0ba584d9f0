/*
 * Produces one saved condition diagram from a parameter set: it opens the template in the CAD
 * session, derives the working values, settles the sheet factor, has the sheet drawn and saves the
 * result. The steps run inside one try block, so an exception that escapes one of them ends in a
 * logged cause, a discarded session and a false result. On success the document is closed, but the
 * session is not ended here.
 */
#include "tab1_condition_diagram/tab1_drawing.h"

#include <QDir>
#include <QFileInfo>

#include "cad/cad.h"
#include "core/textnum.h"
#include "tab1_condition_diagram/tab1_sheet.h"
#include "tab1_condition_diagram/tab1_log.h"
#include "tab1_condition_diagram/tab1_vessel_primitives.h"

namespace vm::tab1 {

using vm::cad::Document;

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
    SheetChoice c;
    c.SCfactor = chosen;
    return draw_conditiondiagram(p, save_path, progress, cause, c);
}

bool draw_conditiondiagram(const Tab1Params &p, const QString &save_path, DrawProgress &progress,
                           QString *cause, const SheetChoice &chosen, std::vector<QString> *by_hand)
{
    try {
        progress.drawing_started();
        // The session of this thread: the job's own, nobody else's drawings.
        std::shared_ptr<vm::cad::Application> acad = vm::cad::Application::attach_or_start();
        acad->Visible(true);
        // The reported values keep rising across the stages: 5 to 13 here, then 20 to 23, and 24
        // to 28 before the drawing itself starts.
        progress.progress_in_time(8, 5);
        progress.progress(20);
        if (acad->Documents().Count() > 0) {
            // A leftover document that will not close is only logged; the drawing still goes on to
            // open the template.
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

        const WorkingValues w = working_values(p);
        // The factor the sheet rule takes, tried on drawings of its own unless the check found
        // it for this set.
        SheetChoice c = chosen;
        if (!c.SCfactor) {
            c = choose_sheet(condition_template(), p, w);
            if (!c.SCfactor)
                throw std::runtime_error(c.refusal.value_or(QString()).toStdString());
        }
        // The arrangement is passed as a raw pointer held by c, so c must outlive this call; it is
        // null when the choice carries none.
        draw_on_sheet(*doc, p, w, *c.SCfactor, progress, c.arranged.get());
        // Filled before saving, so the list can be set even when SaveAs then fails and the result
        // is false.
        if (by_hand)
            *by_hand = c.by_hand;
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
