#pragma once
// Word reports of the calculation tabs: the whole text as one paragraph in one run,
// set in 宋体 (also as East-Asian font), with line breaks and tabs as Word keeps them.
#include <QByteArray>
#include <QString>

namespace vm::office {

// The font every report run carries (w:ascii, w:hAnsi and w:eastAsia).
inline constexpr const char16_t *report_font = u"宋体";

// The text as a report keeps it: every character XML 1.0 cannot carry (an unpaired
// surrogate, a C0 control other than tab, line feed and carriage return, U+FFFE, U+FFFF)
// becomes U+FFFD, so the markup stays well formed whatever the text holds.
QString xml_safe_text(const QString &text);

// The WordprocessingML part (word/document.xml) for one paragraph holding text.
// Throws std::runtime_error when the XML writer fails.
QByteArray document_xml(const QString &text);

// Writes a complete .docx package holding text at path. The package is built in memory,
// written beside the target and renamed over it, so an existing file is replaced only
// by a complete one. Throws std::runtime_error with a readable reason on failure.
void write_docx(const QString &path, const QString &text);

}  // namespace vm::office
