#pragma once
// Collects log lines in memory so tests can read what was logged.
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

#include "core/logging.h"

namespace vm_test {

// A handler that keeps every formatted line; workers log from their own threads.
class CapturedLog : public vm::log::Handler {
public:
    explicit CapturedLog(const QString &format = QString()) : Handler(format) {}
    QStringList lines() const
    {
        std::lock_guard<std::mutex> l(m);
        return got;
    }
    void clear()
    {
        std::lock_guard<std::mutex> l(m);
        got.clear();
    }

protected:
    void emit_line(const QString &line) override
    {
        std::lock_guard<std::mutex> l(m);
        got << line;
    }

private:
    mutable std::mutex m;
    QStringList got;
};

// Attaches a CapturedLog to one named logger while in scope; on leaving, that logger's
// handlers are cleared.
struct LogCapture {
    std::shared_ptr<CapturedLog> handler;
    explicit LogCapture(const QString &logger, const QString &format = QString())
        : handler(std::make_shared<CapturedLog>(format)), name(logger)
    {
        vm::log::Logger::get(name).add_handler(handler);
    }
    ~LogCapture() { vm::log::Logger::get(name).clear_handlers(); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

private:
    QString name;
};

}  // namespace vm_test
