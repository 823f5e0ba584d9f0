#pragma once
// What tab 4 hands the drawing-job runner: its board lines and save dialog, and (members of
// FigMainWindow, defined in tab4_job.cpp) the start of the diagram job with its worker
// factory and the handlers of the worker's five signals; and the Word report of a finished
// solve (FigCalSolution::fig_write_to_docx).
#include <QString>

#include "widgets/drawing_job.h"

namespace vm::tab4 {

// The board lines and save dialog of the tab-4 drawing road.
vm::DrawingJobTexts fig_job_texts();

// A line of the display: "\n......" + marker + text + "......".
QString fig_board_line(const char16_t *marker, const QString &text);

}  // namespace vm::tab4
