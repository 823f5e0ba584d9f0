#pragma once
// Word reports of the calculation tabs: the whole text as one paragraph in one run,
// set in 宋体 (also as East-Asian font), with line breaks and tabs as Word keeps them.
#include <QByteArray>
#include <QString>

namespace office {

// The font every report run carries (w:ascii, w:hAnsi and w:eastAsia).
inline constexpr const char16_t *report_font = u"宋体";

// The WordprocessingML part (word/document.xml) for one paragraph holding text.
QByteArray document_xml(const QString &text);

// Writes a complete .docx package holding text at path. The package is built in memory,
// written beside the target and renamed over it, so an existing file is replaced only
// by a complete one. Throws std::runtime_error with a readable reason on failure.
void write_docx(const QString &path, const QString &text);

// Writes the report and opens it with the desktop's default application. Returns
// success_text, or "保存docx文件时出错: " followed by the reason when any step failed
// (an open failure leaves the written file in place). Never throws.
QString save_docx_report(const QString &path, const QString &text, const QString &success_text);

// Opens a written file with the desktop's default application (absolute path);
// throws std::runtime_error when the desktop refuses.
void open_with_desktop(const QString &path);

}  // namespace office
