#pragma once
// One drawing of the process condition diagram: the template opened in the calling
// thread's own CAD session, scale, dimension style and title block, the whole elevation
// drawn full size, reduced by 1/SCfactor and saved. Runs on the drawing worker's thread.
#include <QString>
#include <vector>

#include "cad/document.h"
#include "condition_diagram/tab1_params.h"

namespace vm::tab1 {

// The tab-1 template, beside the program.
inline const QString kConditionTemplate = QStringLiteral("kovex//c - COPY.dxf");

// Where a drawing reports its way; the worker thread turns these into its signals.
class DrawProgress {
public:
    virtual ~DrawProgress() = default;
    virtual void drawing_started() = 0;
    virtual void progress(int value) = 0;
    // Emits value, value + 1, …, value + secs, pausing one second after each.
    virtual void progress_in_time(int secs, int value) = 0;
};

// Values of one drawing derived from the set before anything is drawn.
struct WorkingValues {
    double R = 0;
    long long N1 = 0, N2 = 0;                   // trays above the feed tray; from it down
    std::vector<long long> N_RENKONG_int;       // opening trays, ascending
    std::vector<long long> N_RENKONG_minus1;    // the trays directly above an opening
    long long SR1 = 0, SR2 = 0;                 // openings above the feed tray; the others
    double H_Cylinder = 0, H_TOTAL = 0;
};
// Throws vm::CalcError when an opening tray is no integer.
WorkingValues working_values(const Tab1Params &p);

// A text of the elevation that gives way when it would stand on another: what it labels
// and how it may move (tab1_layout.h arranges them).
struct Label {
    enum class Role { TrayNumber, OpeningMark, NozzleMark, Balloon, StackedBalloon, Dimension };
    Role role;
    vm::cad::Entity *text;  // a multiline text, the balloon's multileader, a dimension alone on its line
    const vm::cad::Circle *opening = nullptr;  // an opening mark's opening
    vm::cad::Point along{1, 0, 0};             // a nozzle mark's nozzle direction
    int partner = -1;                          // a stacked balloon's first balloon (label index)
};
// What one elevation drew: its first slot in the model space, and its texts in drawing order.
struct Elevation {
    size_t first = 0;
    std::vector<Label> labels;
};

// The elevation at full size into a document opened from the template, after its title
// block: shell, top manhole, tray stack, heads, skirt, nozzles, bottom fittings, foundation,
// davit, overall dimensions and item balloons. Reports 45, 50 and 65 on the way.
Elevation draw_elevation(vm::cad::Document &doc, const Tab1Params &p, const WorkingValues &w, int SCfactor,
                         DrawProgress &progress);

// Draws and saves the diagram at `save_path` (a file there is replaced only by a complete
// drawing). False after any failure: the cause is logged ("工艺条件图：绘制过程出错: …") and
// handed back in *cause, the session's documents are closed unsaved and the session ends.
bool draw_conditiondiagram(const Tab1Params &p, const QString &save_path, DrawProgress &progress,
                           QString *cause = nullptr);

}  // namespace vm::tab1
