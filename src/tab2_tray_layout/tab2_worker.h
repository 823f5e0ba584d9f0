#pragma once
// The tray drawing job, the whole of it on the worker thread: tbCADThread runs one drawing
// and reports its outcome; TrayDrawingJob is the drawing itself, in a CAD session of its own:
// the tray template opened, the outline drawn full size and reduced to the sheet, the title
// block filled, the holes laid out, the drawing saved and the hole count answered. The worker
// takes the parameter set by value and reports through its signals only.
#include <QString>

#include <atomic>
#include <utility>

#include "core/worker.h"
#include "tab2_tray_layout/tab2_holes.h"
#include "tab2_tray_layout/tab2_params.h"

namespace vm::tab2 {

// The tray template, relative to the working directory (drawn into, never saved over).
inline const QString taban_cc_path = QStringLiteral("kovex//c-tb.dxf");

// What the hole layout reads of the hole record: the equilateral staggered record first,
// whatever the arrangement, then the record of the chosen one.
HoleValues read_hole_values(const HolesParams &holes);

// The worker of one tray drawing. The drawing itself is draw_taban(); the parameter
// set is handed over by value and never read from the GUI again.
class tbCADThread : public vm::DrawThread {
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

class TrayDrawingJob : public tbCADThread {
    Q_OBJECT
public:
    explicit TrayDrawingJob(TrayDrawParams params);

protected:
    std::pair<bool, int> draw_taban() override;
    // Ends the job's CAD session; what is still open there is the template, never saved.
    void close_cad() override;
    // Emits progress_cur_value … progress_cur_value + secs, one value per paced second.
    void progress_in_time(int secs, int progress_cur_value);
};

}  // namespace vm::tab2
