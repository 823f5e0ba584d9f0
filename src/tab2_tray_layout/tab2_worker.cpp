/*
 * Draws the tray on a worker thread and reports the outcome by signals. The run calls the job's
 * drawing step, which opens a CAD session, refuses bad input, draws the outline, reduces it,
 * places its texts, adds the holes and saves. A failure inside that step is kept as text in a
 * member and returned as a false flag, which the run turns into its failure report. After a
 * success the run closes the session, while a failed drawing tries to discard its documents and
 * quit by itself.
 */
#include "tab2_tray_layout/tab2_worker.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

#include "cad/document.h"
#include "cad/pacing.h"
#include "core/textnum.h"
#include "tab2_tray_layout/tab2_drawing.h"
#include "tab2_tray_layout/tab2_log.h"
#include "tab2_tray_layout/tab2_sheet.h"

namespace vm::tab2 {

namespace {

// An absent arrangement throws instead of yielding zeros that would be drawn. The reference points
// into the map, so it holds only while the records stay unchanged.
const HoleRecord &record(const HolesParams &holes, const QString &name)
{
    const auto it = holes.records.constFind(name);
    if (it == holes.records.constEnd())
        throw std::runtime_error(
            QStringLiteral("the hole record has no arrangement \"%1\"").arg(name).toStdString());
    return it.value();
}

// A path against the working directory; an empty one stays empty and is refused by the save.
QString absolute(const QString &path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

// Matches toStdString, which writes UTF-8, so Chinese problem texts survive the trip through an
// exception.
QString error_text(const std::exception &e) { return QString::fromUtf8(e.what()); }

}  // namespace

// Starts from the staggered record and lays the chosen arrangement's values over it, so the
// staggered record must exist whatever is chosen.
HoleValues read_hole_values(const HolesParams &holes)
{
    HoleValues v;
    v.arrangement = holes.arrangement;
    const auto take = [&v](const HoleRecord &r) {
        v.hole_space = r.hole_space;
        v.hole_diameter = r.hole_diameter;
        v.hole_cat = r.hole_cat;
        v.r_hole = v.hole_diameter / 2;
    };
    take(record(holes, kLayoutStaggered));
    if (v.arrangement == kLayoutStaggered || v.arrangement == kLayoutInLine) {
        take(record(holes, v.arrangement));
    } else if (v.arrangement == kLayoutIsosceles) {
        // hole_space stays the staggered one here. The radius is worked out again because the
        // diameter changed: with 8 staggered and 10 isosceles, r_hole goes from 4 to 5.
        const HoleRecord &r = record(holes, kLayoutIsosceles);
        v.row_space = r.row_space;
        v.col_space = r.col_space;
        v.hole_diameter = r.hole_diameter;
        v.hole_cat = r.hole_cat;
        v.r_hole = v.hole_diameter / 2;
    }
    return v;
}

// ------------------------------------------------------------------ the worker

tbCADThread::tbCADThread(TrayDrawParams p) : vm::DrawThread(nullptr), params(std::move(p)) {}

// No exception may leave a thread's run, as that would end the program; hence the catch-all after
// the std::exception case.
void tbCADThread::run()
{
    try {
        const auto [saved, holes] = draw_taban();
        // Stored before a signal goes out, so a receiver already finds the count.
        holes_total = holes;
        if (!saved) {
            fail(failure);
            return;
        }
        try {
            // The drawing is already saved at this point, so trouble with closing is only logged
            // and the run still counts as a success.
            close_cad();
        } catch (const std::exception &e) {
            logger().error(QStringLiteral("塔板布置图：关闭cad时出错: ") +
                           QString::fromUtf8(e.what()));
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

// ------------------------------------------------------------------ the drawing

TrayDrawingJob::TrayDrawingJob(TrayDrawParams p) : tbCADThread(std::move(p)) {}

// Both ends are included, so there is one step more than secs: (8, 5) emits 5 to 13, nine values
// with a pause after each. The start values in draw_taban are spaced so that the bar never runs
// backwards.
void TrayDrawingJob::progress_in_time(int secs, int progress_cur_value)
{
    for (int value = progress_cur_value; value <= progress_cur_value + secs; ++value) {
        emit progress_signal(value);
        vm::cad::pace(1.0);
    }
}

// Answers whether the drawing was saved and how many holes it has. On false the reason is in
// failure, and the count is still 0 unless lay_out_holes had returned.
std::pair<bool, int> TrayDrawingJob::draw_taban()
{
    int total = 0;
    try {
        emit start_signal();
        const auto acad = vm::cad::Application::attach_or_start();
        acad->Visible(true);
        progress_in_time(8, 5);
        emit progress_signal(20);
        // The session is the job's own, so this closes nothing of anybody else's.
        try {
            if (acad->Documents().Count() > 0)
                for (const auto &d : acad->Documents().all())
                    d->Close(false);
        } catch (const std::exception &e) {
            logger().error(QStringLiteral("塔板布置图：关闭cad默认文档时出错: ") + error_text(e));
        }
        progress_in_time(3, 25);

        const TrayGeometry &taban = params.taban;
        const double D = taban.D;
        const double Wc = taban.Wc, Wd = taban.Wd, Ws1 = taban.Ws1, Ws2 = taban.Ws2;
        const int taban_kuaishu = taban.taban_kuaishu;
        // Read before the template is opened, so a missing record also stops the job early.
        const HoleValues holes = read_hole_values(params.holes);
        // What the check refuses is refused here too, before the template is opened.
        const QStringList problems =
            tray_drawing_problems(D, Wc, Wd, Ws1, Ws2, taban_kuaishu, holes, false);
        // Only the first problem reaches the user; the throw goes to the catch below and so
        // through the same clean-up as other failures.
        if (!problems.isEmpty())
            throw std::runtime_error(problems.first().toStdString());

        const auto doc = acad->Documents().Open(absolute(taban_cc_path));
        progress_in_time(4, 33);
        vm::cad::Block &model_space = doc->ModelSpace();
        const int SCfactor = tb_choose_scfactor(params.sheetsize, 1.25 * D);
        // The style is picked by the factor, for example "tb1-10" for 10, so the template has to
        // provide one for the factor chosen.
        vm::cad::DimStyle &style =
            doc->DimStyles().Item(QStringLiteral("tb1-") + vm::int_text(SCfactor));
        doc->ActiveDimStyle(style);
        // Texts never under what a print needs; the style's gap and arrows grow with them.
        const double text_height = legible_text_height(params.sheetsize);
        // Has to come before draw_tb_base, which draws with the style made active above.
        follow_text_height(style, tb_choose_text_height(params.sheetsize), text_height);
        const vm::cad::Point center_array(params.center[0], params.center[1], params.center[2]);
        const OutlinePair pair = draw_tb_base(D, Wc, Wd, model_space, center_array, *doc,
                                              taban_kuaishu, Ws1, Ws2, text_height);
        emit progress_signal(56);
        // Reduces what is in the model space so far, about the origin. The holes come later from a
        // drawer that is given SCfactor itself; scaling after them would shrink them too.
        tb_cad_scaling(model_space, SCfactor, {0, 0, 0});
        tb_set_tukuang_rep(*doc, model_space, params.sheetsize, SCfactor);
        // The texts of the reduced outline moved where they read, before any hole is drawn.
        arrange_texts(model_space, tray_sheet(*doc, params.sheetsize, SCfactor),
                      tray_zones(D, Wc, Wd, Ws1, Ws2, SCfactor));

        // The callback lets the drawer ask whether the thread has been told to stop.
        HoleDrawer drawer(model_space, SCfactor, kMaxHoles,
                          [this] { return isInterruptionRequested(); });
        total = int(
            lay_out_holes(drawer, D, Wc, Wd, Ws1, Ws2, taban_kuaishu, holes, pair.yy, pair.jiange));
        emit progress_signal(80);
        emit progress_signal(90);
        doc->SaveAs(absolute(params.savepath));
        vm::cad::pace(0.5);
        emit progress_signal(100);
        doc->Close();
        // The session is still running here; run ends it through close_cad.
        return {true, total};
    } catch (const std::exception &e) {
        failure = error_text(e);
        logger().error(QStringLiteral("绘制塔板时出错: ") + failure);
    } catch (...) {
        failure = QStringLiteral("未知错误");
        logger().error(QStringLiteral("绘制塔板时出错: ") + failure);
    }
    // Nothing of a failed drawing is saved: the session ends with its documents discarded.
    try {
        // Attaches without starting, so no new session is launched just to be quit. Errors in here
        // are swallowed to keep the first reason in failure.
        const auto acad = vm::cad::Application::attach();
        if (acad->Documents().Count() > 0)
            for (const auto &d : acad->Documents().all())
                d->Close(false);
        acad->Quit();
    } catch (...) {}
    return {false, total};
}

void TrayDrawingJob::close_cad() { vm::cad::Application::attach()->Quit(); }

}  // namespace vm::tab2
