#pragma once
// Small helpers shared by the help tests: a log catcher and a fixture folder builder.
#include "core/logging.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>

namespace helptest {

// Collects the lines one logger writes, formatted as "LEVEL|message".
class LogCatcher : public vm::log::Handler {
public:
    LogCatcher() : vm::log::Handler(QStringLiteral("%(levelname)s|%(message)s")) {}
    QStringList lines;

protected:
    void emit_line(const QString &line) override { lines << line; }
};

// Replaces the handlers of `name` with a catcher for the life of the object.
class CaptureLog {
public:
    explicit CaptureLog(const QString &name = QStringLiteral("help_system"))
        : m_logger(vm::log::Logger::get(name)), m_catcher(std::make_shared<LogCatcher>())
    {
        m_logger.clear_handlers();
        m_logger.set_level(vm::log::Level::Info);
        m_logger.set_propagate(false);
        m_logger.add_handler(m_catcher);
    }
    ~CaptureLog() { m_logger.clear_handlers(); }
    QStringList lines() const { return m_catcher->lines; }
    void clear() { m_catcher->lines.clear(); }

private:
    vm::log::Logger &m_logger;
    std::shared_ptr<LogCatcher> m_catcher;
};

inline void write_file(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Builds a folder from relative paths; a path ending in "/" is an empty folder.
inline void build_tree(const QString &root, const QStringList &paths)
{
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    for (const QString &p : paths) {
        if (p.endsWith(u'/'))
            QDir().mkpath(root + u'/' + p);
        else
            write_file(root + u'/' + p, "<html><body>" + p.toUtf8() + "</body></html>");
    }
}

// Copies a folder tree.
inline bool copy_tree(const QString &from, const QString &to)
{
    QDir src(from);
    if (!src.exists())
        return false;
    QDir().mkpath(to);
    for (const QFileInfo &fi :
         src.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + u'/' + fi.fileName();
        if (fi.isDir()) {
            if (!copy_tree(fi.filePath(), target))
                return false;
        } else {
            QFile::remove(target);
            if (!QFile::copy(fi.filePath(), target))
                return false;
        }
    }
    return true;
}

// Lets the event loop run until cond holds or ms have passed; true when it holds.
inline bool wait_for(const std::function<bool()> &cond, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        QTest::qWait(20);
    return cond();
}

}  // namespace helptest
