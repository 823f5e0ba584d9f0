#pragma once
// The output of a finished tab-5 calculation: the Word report of its calculation text
// (JllSololution::write_to_docx) and what writing it came to.
#include <QString>

#include "tab5_shortcut/tab5_solver.h"

namespace vm::tab5 {

// What writing the Word report came to. The file can be written and still not open.
struct ReportResult {
    enum class Status { Saved, WriteFailed, OpenFailed };
    Status status = Status::Saved;
    QString message;
};

}  // namespace vm::tab5
