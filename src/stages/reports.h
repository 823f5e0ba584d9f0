#pragma once
// Saving a calculation tab's Word report and handing a written file to the desktop.
#include <QString>

namespace vm::stages {

// Opens a written file with the desktop's default application, by its absolute path;
// throws std::runtime_error when the desktop refuses.
void open_with_desktop(const QString &path);

// Writes the report (vm::office::write_docx) and opens it. Returns success_text, or
// "保存docx文件时出错: " followed by the reason when any step failed (an open failure leaves
// the written file in place). Never throws.
QString save_docx_report(const QString &path, const QString &text, const QString &success_text);

}  // namespace vm::stages
