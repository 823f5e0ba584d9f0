#pragma once
// Qt's own texts (file dialogs, message-box buttons, context menus) in the program's
// language. The forms keep their own texts; only the toolkit's contexts are translated.
#include <QLibraryInfo>
#include <QString>
#include <QStringList>

class QCoreApplication;

namespace vm::shell {

// The catalogues of the Qt modules the program shows texts of: widgets, dialogs and
// menus come from qtbase, the help view's context menu from qtwebengine.
QStringList qt_catalogues();

// Loads "<catalogue>_zh_CN.qm" of every catalogue from `dir` into `app`, in place of the
// ones an earlier call loaded. A catalogue that is missing or unreadable is logged in one
// line and left out; the program goes on in the toolkit's English. Returns the loaded ones.
QStringList
install_qt_translations(QCoreApplication &app,
                        const QString &dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

}  // namespace vm::shell
