#pragma once
// One drawing of the process condition diagram: the template opened in the calling
// thread's own CAD session, scale, dimension style and title block, the whole elevation
// drawn full size, reduced by 1/SCfactor, its texts arranged on the sheet, and saved. Runs
// on the drawing worker's thread.
#include <QString>
#include <optional>

#include "tab1_condition_diagram/tab1_elevation.h"
#include "tab1_condition_diagram/tab1_params.h"
#include "tab1_condition_diagram/tab1_sheet.h"

namespace vm::tab1 {

// Draws and saves the diagram at `save_path` (a file there is replaced only by a complete
// drawing). False after any failure: the cause is logged ("工艺条件图：绘制过程出错: …") and
// handed back in *cause, the session's documents are closed unsaved and the session ends.
// chosen: the factor found beforehand for this same set (the form's check found it); none:
// the drawing finds it itself.
bool draw_conditiondiagram(const Tab1Params &p, const QString &save_path, DrawProgress &progress,
                           QString *cause = nullptr, std::optional<int> chosen = std::nullopt);
// The same with the sheet rule's whole choice for this set: its factor, and the arrangement
// its trial drawing found there, which the drawing takes over. *by_hand: the texts the
// drawing left to place by hand (the choice's, or those of the choice it made itself).
bool draw_conditiondiagram(const Tab1Params &p, const QString &save_path, DrawProgress &progress,
                           QString *cause, const SheetChoice &chosen,
                           std::vector<QString> *by_hand = nullptr);

}  // namespace vm::tab1
