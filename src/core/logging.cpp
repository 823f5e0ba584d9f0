/*
 * Turns each log call into lines of text and writes them to the console or a file. Logger::log
 * checks the level, builds one Record and passes it to the handlers; Handler::handle lays it out
 * by that handler's own format, and the subclass's emit_line writes the result. One process-wide
 * recursive mutex covers the registry, changes to loggers and the writing itself. Handlers take no
 * lock of their own, so they count on being called through a Logger.
 */
#include "core/logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cstdio>
#include <mutex>

namespace vm::log {

namespace {
// Recursive because basic_config holds it while calling root(), has_handlers, set_level and
// add_handler, which each lock it again on the same thread.
std::recursive_mutex &mutex()
{
    static std::recursive_mutex m;
    return m;
}

QString level_name(Level l)
{
    switch (l) {
    case Level::Debug:
        return QStringLiteral("DEBUG");
    case Level::Info:
        return QStringLiteral("INFO");
    case Level::Warning:
        return QStringLiteral("WARNING");
    case Level::Error:
        return QStringLiteral("ERROR");
    }
    // Reached only by a value outside the four enumerators, such as one cast from an int.
    return QStringLiteral("LEVEL");
}

QString strftime_like(const QDateTime &t, const QString &fmt)
{
    QString out;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        // A percent sign that ends the format has no letter after it and is copied as it stands.
        if (fmt[i] != QLatin1Char('%') || i + 1 >= fmt.size()) {
            out += fmt[i];
            continue;
        }
        const QChar c = fmt[++i];
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        switch (c.unicode()) {
        case 'Y':
            out += QString::number(t.date().year());
            break;
        case 'm':
            out += two(t.date().month());
            break;
        case 'd':
            out += two(t.date().day());
            break;
        case 'H':
            out += two(t.time().hour());
            break;
        case 'M':
            out += two(t.time().minute());
            break;
        case 'S':
            out += two(t.time().second());
            break;
        case '%':
            out += QLatin1Char('%');
            break;
        default:
            // An unknown letter stays in the text with its percent sign: "%Q" gives "%Q".
            out += QLatin1Char('%');
            out += c;
            break;
        }
    }
    return out;
}
}  // namespace

Handler::Handler(QString format, QString date_format)
    : m_format(format.isEmpty() ? QString::fromLatin1(kDefaultFormat) : std::move(format)),
      m_date_format(std::move(date_format))
{}

Handler::~Handler() = default;

// The time is read here and not carried in the Record, so two handlers may stamp the same record a
// millisecond apart.
QString Handler::format(const Record &r) const
{
    const QDateTime t = QDateTime::currentDateTime();
    QString asctime;
    if (m_date_format.isEmpty()) {
        asctime = t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz"));
    } else {
        asctime = strftime_like(t, m_date_format);
    }
    QString line = m_format;
    line.replace(QStringLiteral("%(asctime)s"), asctime);
    line.replace(QStringLiteral("%(name)s"), r.name.isEmpty() ? QStringLiteral("root") : r.name);
    line.replace(QStringLiteral("%(levelname)s"), level_name(r.level));
    // The message goes in last so that its own text is never treated as a placeholder.
    const qsizetype at = line.indexOf(QStringLiteral("%(message)s"));
    // 11 is the length of "%(message)s". Only the first one is filled in, and a format without it
    // yields a line without the message.
    if (at >= 0)
        line.replace(at, 11, r.message);
    return line;
}

void Handler::handle(const Record &r) { emit_line(format(r)); }

void ConsoleHandler::emit_line(const QString &line)
{
    // The line break is joined on first, so that a line goes out in one write.
    const QByteArray b = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    std::fflush(stderr);
}

struct FileHandler::Impl {
    QFile file;
};

FileHandler::FileHandler(const QString &path, QString format, QString date_format)
    : Handler(std::move(format), std::move(date_format)), m_path(path), d(std::make_unique<Impl>())
{}

// Defined here because unique_ptr can delete Impl only where the type is complete.
FileHandler::~FileHandler() = default;

std::shared_ptr<FileHandler> FileHandler::open(const QString &path, QString format,
                                               QString date_format)
{
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<FileHandler> h(
        new FileHandler(path, std::move(format), std::move(date_format)));
    h->d->file.setFileName(path);
    if (!h->d->file.open(QIODevice::WriteOnly | QIODevice::Append))
        return nullptr;
    return h;
}

void FileHandler::emit_line(const QString &line)
{
    d->file.write((line + QLatin1Char('\n')).toUtf8());
    // Hands each line to the system at once, so a process that dies later does not take it along
    // in QFile's buffer.
    d->file.flush();
}

struct Registry {
    QHash<QString, Logger *> loggers;
    Logger *root = nullptr;
    Registry()
    {
        // Made directly, as a friend may: Logger::get would call registry() again while its static
        // is still being initialised.
        root = new Logger(QString());
        root->m_level = Level::Warning;  // unconfigured root: warnings and errors only
        root->m_level_set = true;
    }
};

static Registry &registry()
{
    static Registry *r = new Registry;  // never destroyed: workers may log during exit
    return *r;
}

Logger &Logger::get(const QString &name)
{
    // Held over both lookup and insertion, so two threads asking for a new name get the same
    // logger. Loggers are not deleted here, which keeps the returned reference valid.
    std::lock_guard<std::recursive_mutex> lock(mutex());
    Registry &reg = registry();
    if (name.isEmpty() || name == QLatin1String("root"))
        return *reg.root;
    auto it = reg.loggers.find(name);
    if (it == reg.loggers.end())
        it = reg.loggers.insert(name, new Logger(name));
    return **it;
}

void Logger::log(Level level, const QString &message)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    Registry &reg = registry();
    // With the root at Warning, an Info record from a logger without a level of its own is dropped
    // (20 < 30). Once such a logger is set to Debug, its records reach the root's handlers too,
    // whose logger's level is not asked again.
    const Level threshold = m_level_set ? m_level : reg.root->m_level;
    if (int(level) < int(threshold))
        return;
    const Record r{m_name, level, message};
    for (auto &h : m_handlers)
        h->handle(r);
    // The root is left out here, since its handlers have just run and would write the line twice.
    if (m_propagate && this != reg.root)
        for (auto &h : reg.root->m_handlers)
            h->handle(r);
}

void Logger::set_level(Level level)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    m_level = level;
    m_level_set = true;
}

void Logger::set_propagate(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    m_propagate = on;
}

void Logger::add_handler(std::shared_ptr<Handler> h)
{
    if (!h)
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex());
    m_handlers.push_back(std::move(h));
}

void Logger::clear_handlers()
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    // A file handler owned by nobody else is destroyed here, which closes its file.
    m_handlers.clear();
}

bool Logger::has_handlers() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    return !m_handlers.empty();
}

bool basic_config(const QString &file_path)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    Logger &root = Logger::root();
    // Any handler on the root counts as configured; the path is then not looked at.
    if (root.has_handlers())
        return true;
    root.set_level(Level::Info);
    root.add_handler(std::make_shared<ConsoleHandler>());
    // A bare file name gives ".", so the log goes to the current folder.
    const QString dir = QFileInfo(file_path).path();
    if (!dir.isEmpty() && !QDir().mkpath(dir))
        return false;
    auto file = FileHandler::open(file_path);
    if (!file)
        return false;
    root.add_handler(file);
    return true;
}

}  // namespace vm::log
