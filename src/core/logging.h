#pragma once
// Named loggers in the style the program's logs have always had:
//   "2026-12-21 11:37:40,123 - module - INFO - message"
// Records go to the logger's own handlers and, unless propagation is off, to the
// root logger's handlers. Thread-safe: workers log from their own threads.
#include <QString>
#include <memory>
#include <vector>

namespace vm::log {

enum class Level { Debug = 10, Info = 20, Warning = 30, Error = 40 };

struct Record {
    QString name;
    Level level;
    QString message;
};

class Handler {
public:
    // format uses %(asctime)s %(name)s %(levelname)s %(message)s; date_format, when
    // given, uses %Y %m %d %H %M %S (no milliseconds then).
    explicit Handler(QString format = QString(), QString date_format = QString());
    virtual ~Handler();
    void handle(const Record &r);
    QString format(const Record &r) const;

protected:
    virtual void emit_line(const QString &line) = 0;

private:
    QString m_format;
    QString m_date_format;
};

// Writes to the standard error stream.
class ConsoleHandler : public Handler {
public:
    using Handler::Handler;

protected:
    void emit_line(const QString &line) override;
};

// Appends UTF-8 lines to a file. open() fails (returns nullptr) when the file
// cannot be created.
class FileHandler : public Handler {
public:
    static std::shared_ptr<FileHandler> open(const QString &path, QString format = QString(),
                                             QString date_format = QString());
    ~FileHandler() override;
    QString path() const { return m_path; }

protected:
    void emit_line(const QString &line) override;

private:
    FileHandler(const QString &path, QString format, QString date_format);
    QString m_path;
    struct Impl;
    std::unique_ptr<Impl> d;
};

class Logger {
public:
    // The logger of that name, created on first use; "" or "root" is the root logger.
    static Logger &get(const QString &name);
    static Logger &root() { return get(QString()); }

    void debug(const QString &m) { log(Level::Debug, m); }
    void info(const QString &m) { log(Level::Info, m); }
    void warning(const QString &m) { log(Level::Warning, m); }
    void error(const QString &m) { log(Level::Error, m); }
    void log(Level level, const QString &message);

    void set_level(Level level);
    void set_propagate(bool on);
    void add_handler(std::shared_ptr<Handler> h);
    void clear_handlers();
    bool has_handlers() const;
    QString name() const { return m_name; }

private:
    explicit Logger(QString name) : m_name(std::move(name)) {}
    QString m_name;
    Level m_level = Level::Debug;  // named loggers defer to the root's level unless set
    bool m_level_set = false;
    bool m_propagate = true;
    std::vector<std::shared_ptr<Handler>> m_handlers;
    friend struct Registry;
};

inline constexpr const char *kDefaultFormat =
    "%(asctime)s - %(name)s - %(levelname)s - %(message)s";

// Configures the root logger once (only while it has no handler): level INFO, the
// default format, console first, then the UTF-8 file in append mode. When the folder
// or the file cannot be created, logging goes on to the console only and false is returned.
bool basic_config(const QString &file_path);

}  // namespace vm::log
