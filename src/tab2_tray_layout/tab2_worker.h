#pragma once
// The tray drawing job itself: a worker that opens the tray template in a CAD session of its
// own, draws the outline full size, reduces it to the sheet, fills the title block, lays out
// the holes, saves the drawing and reports the hole count.
#include "tab2_tray_layout/tab2_holes.h"
#include "tab2_tray_layout/tab2_job.h"

namespace vm::tray {

// What the hole layout reads of the hole record: the equilateral staggered record first,
// whatever the arrangement, then the record of the chosen one.
HoleValues tb_read_hole_values(const HolesParams &holes);

class TrayDrawingJob : public tbCADThread
{
    Q_OBJECT
public:
    explicit TrayDrawingJob(TrayDrawParams params);

    // The template, relative to the working directory.
    static const QString taban_cc_path;

protected:
    std::pair<bool, int> draw_taban() override;
    // Ends the job's CAD session; what is still open there is the template, never saved.
    void close_cad() override;
    // Emits progress_cur_value … progress_cur_value + secs, one value per paced second.
    void progress_in_time(int secs, int progress_cur_value);
};

}  // namespace vm::tray
