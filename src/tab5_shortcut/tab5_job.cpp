/*
 * Saves the finished calculation text as a docx file and then opens it, folding a failure of
 * either step into the returned result.
 */
#include "tab5_shortcut/tab5_job.h"

#include "core/guard.h"
#include "office/docx_writer.h"
#include "stages/reports.h"

namespace vm::tab5 {

ReportResult JllSololution::write_to_docx(const QString &file_path) const
{
    ReportResult result;
    // Runs one step of the report; a failure ends the report with its status and reason.
    auto step = [&result](ReportResult::Status failed_as, auto &&f) {
        bool done = false;
        vm::guarded(
            [&] {
                f();
                // Reached only when f returned normally, so an error leaves done false and ends
                // the report.
                done = true;
            },
            [&](const QString &reason) {
                result.status = failed_as;
                result.message = QStringLiteral("保存docx文件时出错: ") + reason;
            });
        return done;
    };
    if (!step(ReportResult::Status::WriteFailed, [&] { office::write_docx(file_path, cal_text); }))
        return result;
    // The file is already written here, so this failure gets a status of its own.
    if (!step(ReportResult::Status::OpenFailed, [&] { vm::stages::open_with_desktop(file_path); }))
        return result;
    result.message = QStringLiteral("计算过程成功保存");
    return result;
}

}  // namespace vm::tab5
