/*
 * Writes a report and opens it in one guarded sequence, so that a caller gets every outcome,
 * failures included, as a returned string.
 */
#include "stages/reports.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

#include "office/docx_writer.h"
#include "widgets/seams.h"

namespace vm::stages {

void open_with_desktop(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The message leaves as UTF-8 through toStdString, which is why save_docx_report reads what()
    // back with fromUtf8.
    if (!desktop::open_file(absolute))
        throw std::runtime_error(QStringLiteral("没有应用程序与此操作的指定文件有关联: '%1'")
                                     .arg(QDir::toNativeSeparators(absolute))
                                     .toStdString());
}

QString save_docx_report(const QString &path, const QString &text, const QString &success_text)
{
    try {
        office::write_docx(path, text);
        open_with_desktop(path);
        return success_text;
    } catch (const std::exception &e) {
        return QStringLiteral("保存docx文件时出错: ") + QString::fromUtf8(e.what());
    } catch (...) {
        // Something not derived from std::exception carries no reason to append.
        return QStringLiteral("保存docx文件时出错: ");
    }
}

}  // namespace vm::stages
