/*
 * Installs translation catalogues on the application and reports which ones took. Each translator
 * is a child of the application object under one fixed object name; a repeated call finds the
 * earlier set by that name and removes it before loading again.
 */
#include "shell/qt_translations.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

namespace vm::shell {

namespace {
const char kTranslatorName[] = "vm_qt_translation";
const char kLanguage[] = "_zh_CN";
}  // namespace

QStringList qt_catalogues() { return {QStringLiteral("qtbase"), QStringLiteral("qtwebengine")}; }

QStringList install_qt_translations(QCoreApplication &app, const QString &dir)
{
    // A second call (tests, a restart of the start-up) must not stack catalogues.
    for (QTranslator *old : app.findChildren<QTranslator *>(QString::fromLatin1(kTranslatorName),
                                                            Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        // findChildren returned a separate list, so deleting children here does not disturb the
        // loop.
        delete old;
    }
    QStringList loaded;
    for (const QString &catalogue : qt_catalogues()) {
        const QString file = catalogue + QLatin1String(kLanguage);
        auto *translator = new QTranslator(&app);
        translator->setObjectName(QString::fromLatin1(kTranslatorName));
        // QTranslator::load adds ".qm" itself: "qtbase" is asked for as "qtbase_zh_CN", and only
        // the log line spells out the suffix.
        if (translator->load(file, dir) && QCoreApplication::installTranslator(translator)) {
            loaded << catalogue;
            continue;
        }
        delete translator;
        log::Logger::get(QStringLiteral("module"))
            .warning(QStringLiteral("未能加载Qt中文翻译: ") +
                     QDir(dir).filePath(file + QStringLiteral(".qm")));
    }
    return loaded;
}

}  // namespace vm::shell
