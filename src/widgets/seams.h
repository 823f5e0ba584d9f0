#pragma once
// The few places where the program reaches outside itself: the desktop's default
// application, modal file dialogs and message boxes. Each is one function with a
// replaceable implementation so tests can capture or answer it.
#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace vm::desktop {
// Opens a URL (web address or local file) with the desktop's default application.
bool open_url(const QUrl &url);
bool open_file(const QString &path);
using Opener = std::function<bool(const QUrl &)>;
// Replaces the opener; an empty function restores QDesktopServices. Returns the previous one.
Opener set_opener(Opener opener);
}  // namespace vm::desktop

namespace vm::dialogs {
struct FileRequest {
    QWidget *parent;
    QString caption;
    QString path;  // where the dialog starts: start_path() of the caller's proposal
    QString filter;
};
using FileDialog = std::function<QString(const FileRequest &)>;
// Where a dialog starts for a proposed name: a bare or relative name is taken in the user's
// documents folder (the home folder when there is none), never in the program's run folder;
// no name gives the folder itself; an absolute path stays as it is.
QString start_path(const QString &proposed);
// Save and open dialogs, started at start_path(path); "" means the user cancelled.
QString save_file_name(QWidget *parent, const QString &caption, const QString &path,
                       const QString &filter);
QString open_file_name(QWidget *parent, const QString &caption, const QString &path,
                       const QString &filter);
FileDialog set_save_dialog(FileDialog d);  // empty restores the real dialog
FileDialog set_open_dialog(FileDialog d);

struct MessageRequest {
    QWidget *parent;
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton default_button;
};
using MessageBoxFn = std::function<QMessageBox::StandardButton(const MessageRequest &)>;
QMessageBox::StandardButton
message(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton default_button = QMessageBox::NoButton);
inline QMessageBox::StandardButton information(QWidget *p, const QString &t, const QString &m)
{
    return message(p, QMessageBox::Information, t, m);
}
inline QMessageBox::StandardButton warning(QWidget *p, const QString &t, const QString &m)
{
    return message(p, QMessageBox::Warning, t, m);
}
inline QMessageBox::StandardButton critical(QWidget *p, const QString &t, const QString &m)
{
    return message(p, QMessageBox::Critical, t, m);
}
inline QMessageBox::StandardButton question(QWidget *p, const QString &t, const QString &m,
                                            QMessageBox::StandardButtons b = QMessageBox::Yes |
                                                                             QMessageBox::No,
                                            QMessageBox::StandardButton def = QMessageBox::NoButton)
{
    return message(p, QMessageBox::Question, t, m, b, def);
}
MessageBoxFn set_message_box(MessageBoxFn fn);  // empty restores the real message box
}  // namespace vm::dialogs
