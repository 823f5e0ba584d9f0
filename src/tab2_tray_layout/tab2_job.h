#pragma once
// Tab 2: the road from the draw button to a running tray drawing job, the job's result
// messages, and the reopening of the saved drawing. The workers report through their
// signals only; every handler here runs on the GUI thread.
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <array>
#include <atomic>
#include <functional>
#include <utility>

#include "core/worker.h"
#include "widgets/drawing_job.h"
#include "tab2_tray_layout/tab2_form.h"

namespace vm::tray {

// ---- the tray drawing parameter set, read from the form when a job starts

struct TabanParams {
    double D = 0, Wc = 0, Wd = 0, Ws1 = 0, Ws2 = 0;
    int taban_kuaishu = 1;
};

// One arrangement record; the equilateral records use hole_space, the isosceles one
// row_space (t') and col_space (h').
struct HoleRecord {
    double hole_space = 0, hole_diameter = 0, row_space = 0, col_space = 0;
    QString hole_cat;
};

struct HolesParams {
    QString arrangement;
    QMap<QString, HoleRecord> records;  // all three arrangements, by their texts
};

struct TrayDrawParams {
    TabanParams taban;
    HolesParams holes;
    QString sheetsize = QStringLiteral("A1");
    std::array<double, 3> center{0, 0, 0};
    QString savepath;  // the output file, copied from taban_path when the job is made
};

// Reads the form; throws vm::CalcError when a field that is converted is not a number.
TrayDrawParams tb_read_params(const TbForm &ui);

// ---- workers

// The worker of one tray drawing. The drawing itself is draw_taban(); the parameter
// set is handed over by value and never read from the GUI again.
class tbCADThread : public vm::DrawThread
{
    Q_OBJECT
public:
    explicit tbCADThread(TrayDrawParams params);

    const TrayDrawParams params;
    // Holes drawn by the last draw_taban(); stored before the outcome signal is emitted.
    std::atomic<int> holes_total{0};

protected:
    void run() override;
    // One drawing: emits start_signal first and progress_signal on the way; answers
    // whether the drawing was saved and how many holes were drawn.
    virtual std::pair<bool, int> draw_taban() = 0;
    // After a saved drawing: closes what the drawing left open. Failures are logged only.
    virtual void close_cad() {}
    // Why the last draw_taban() failed, when it knows: shown under the failure line.
    QString failure;
};

// Creates the drawing worker of one job: the tray drawing job (TrayDrawingJob) unless a
// test has put another maker in its place.
using CadThreadFactory = std::function<tbCADThread *(const TrayDrawParams &)>;
CadThreadFactory set_cad_thread_factory(CadThreadFactory factory);  // empty restores the default

// Reopens the saved drawing with the desktop's default application.
using tbOPENDRAWPIC = vm::OpenDrawingThread;

// The workers of the latest jobs, while they exist: a worker is handed to vm::jobs, which
// deletes it once its thread has finished.
tbCADThread *tb_cad_thread(const TbForm &ui);
tbOPENDRAWPIC *tb_opendrawpic(const TbForm &ui);

// The texts tab 2 gives the drawing-job road.
vm::DrawingJobTexts tb_job_texts();

// ---- draw preflight and output path
bool tb_check_before_draw(TbForm &ui);
void tb_choose_savepath(TbForm &ui);

// ---- the drawing job
void tb_start_cad_thread(TbForm &ui);
void tb_on_cad_thread_start(TbForm &ui);
void tb_on_cad_thread_draw_successed_signal(TbForm &ui, int holes);
void tb_on_cad_thread_draw_failed_signal(TbForm &ui);
// The draw road ended with an error instead of an answer: board line, log, idle.
void tb_report_draw_start_failure(TbForm &ui, const QString &error);

// ---- reopening the drawing
void tb_start_opendrawpic(TbForm &ui);
void tb_on_open_drawpic_start(TbForm &ui);
void tb_on_open_drawpic_open_drawpic_nofile(TbForm &ui);
void tb_on_open_drawpic_sucessed(TbForm &ui);
void tb_on_open_drawpic_failed(TbForm &ui);

}  // namespace vm::tray
