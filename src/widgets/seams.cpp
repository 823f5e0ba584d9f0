/*
 * Sends each request to an installed std::function and falls back to Qt when there is none. Both
 * file functions pass the proposal through start_path first, so a replacement gets the same start
 * path as the real dialog. Each setter returns the function it displaced, for the caller to put
 * back later. A mutex guards the opener alone; the dialog and message functions have no lock, so
 * install and use them on one thread.
 */
#include "widgets/seams.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFileDialog>
#include <mutex>

namespace vm::desktop {
namespace {
std::mutex g_mutex;
Opener g_opener;
}  // namespace

bool open_url(const QUrl &url)
{
    // Copied under the lock but called after its release: the mutex is not recursive, so an opener
    // that itself calls open_url or set_opener would otherwise deadlock.
    Opener o;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        o = g_opener;
    }
    return o ? o(url) : QDesktopServices::openUrl(url);
}

bool open_file(const QString &path) { return open_url(QUrl::fromLocalFile(path)); }

Opener set_opener(Opener opener)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The swap leaves the former opener in the parameter, which is then returned.
    std::swap(g_opener, opener);
    return opener;
}
}  // namespace vm::desktop

namespace vm::dialogs {
namespace {
FileDialog g_save, g_open;
MessageBoxFn g_box;
}  // namespace

QString start_path(const QString &proposed)
{
    if (!proposed.isEmpty() && QDir::isAbsolutePath(proposed))
        return proposed;
    // Reached for an empty or relative proposal: "a/b.dxf" becomes a/b.dxf under the documents
    // folder, and no folder is created.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return proposed.isEmpty() ? folder : QDir(folder).filePath(proposed);
}

QString save_file_name(QWidget *parent, const QString &caption, const QString &path,
                       const QString &filter)
{
    const QString start = start_path(path);
    if (g_save)
        return g_save({parent, caption, start, filter});
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
}

QString open_file_name(QWidget *parent, const QString &caption, const QString &path,
                       const QString &filter)
{
    const QString start = start_path(path);
    if (g_open)
        return g_open({parent, caption, start, filter});
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

FileDialog set_save_dialog(FileDialog d)
{
    std::swap(g_save, d);
    return d;
}

FileDialog set_open_dialog(FileDialog d)
{
    std::swap(g_open, d);
    return d;
}

QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                    const QString &text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton default_button)
{
    if (g_box)
        return g_box({parent, icon, title, text, buttons, default_button});
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(default_button);
    return QMessageBox::StandardButton(box.exec());
}

MessageBoxFn set_message_box(MessageBoxFn fn)
{
    std::swap(g_box, fn);
    return fn;
}
}  // namespace vm::dialogs
