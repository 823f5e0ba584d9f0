#include "core/atomic_file.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

#ifdef __linux__
#include <fcntl.h>
#endif

namespace vm {

namespace {
constexpr size_t kBufferSize = size_t(1) << 20;

// Why a save must not replace what stands at the path, or empty when it may: nothing, a
// regular file (the file a link leads to is saved through), or a folder (refused by
// QSaveFile itself). Only looked at, never opened: opening a FIFO could wait for a reader.
QString not_replaceable(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const QString loop = QStringLiteral("the target is a loop of symbolic links (%1)");
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return errno == ELOOP ? loop.arg(qt_error_string(ELOOP)) : QString();
    if (S_ISLNK(st.st_mode) && ::stat(name.constData(), &st) != 0)
        return errno == ELOOP ? loop.arg(qt_error_string(ELOOP)) : QString();
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return {};
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("the target is a named pipe (FIFO), not a regular file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("the target is a device, not a regular file");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("the target is a socket, not a regular file");
    return QStringLiteral("the target is not a regular file");
}
}  // namespace

AtomicFile::AtomicFile(const QString &path) : m_path(path), m_file(path) {}

AtomicFile::~AtomicFile()
{
    if (m_file.isOpen())
        cancel();
}

bool AtomicFile::open()
{
    m_reason.clear();
    // QSaveFile would rename its file over a FIFO, a device or a loop of links.
    m_reason = not_replaceable(m_path);
    if (!m_reason.isEmpty())
        return false;
    // Unbuffered: every write reaches the system here, so its failure is seen here.
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail_with(errno);
        return false;
    }
    m_buffer.clear();
    m_written = 0;
    m_buffer.reserve(kBufferSize);
    return QIODevice::open(QIODevice::WriteOnly);
}

void AtomicFile::fail_with(int saved_errno)
{
    if (!m_reason.isEmpty())
        return;  // the first failure is the one to tell
    const QString told = m_file.errorString();
    if (m_file.error() != QFileDevice::NoError && !told.isEmpty() &&
        told != QLatin1String("Unknown error"))
        m_reason = told;
    else if (saved_errno != 0)
        m_reason = qt_error_string(saved_errno);
    else
        m_reason = QStringLiteral("the file could not be written");
}

bool AtomicFile::flush_buffer()
{
    const bool ok = write_through(m_buffer.data(), qint64(m_buffer.size()));
    m_buffer.clear();
    return ok;
}

bool AtomicFile::write_through(const char *p, qint64 left)
{
    // A short count is no error of its own (a file-size limit or a full disk lets part of
    // a write through); writing the rest then fails with the reason.
    while (left > 0) {
        errno = 0;
        const qint64 n = m_file.write(p, left);
        if (n <= 0) {
            fail_with(errno);
            return false;
        }
        p += n;
        left -= n;
        start_writeback(n);
    }
    return true;
}

void AtomicFile::start_writeback(qint64 n)
{
#ifdef __linux__
    // The disk starts on what is written while the rest is still being made, so that the
    // sync in commit() waits for little more than the last block. Only a hint: any
    // failure shows at the sync.
    const int fd = m_file.handle();
    if (fd >= 0)
        ::sync_file_range(fd, m_written, n, SYNC_FILE_RANGE_WRITE);
#endif
    m_written += n;
}

qint64 AtomicFile::writeData(const char *data, qint64 size)
{
    if (failed() || !m_file.isOpen())
        return -1;
    if (m_buffer.size() + size_t(size) > kBufferSize && !flush_buffer())
        return -1;
    // A block as large as the buffer goes out as it is: copying it first gains nothing.
    if (size_t(size) >= kBufferSize)
        return write_through(data, size) ? size : -1;
    m_buffer.append(data, size_t(size));
    if (m_buffer.size() >= kBufferSize && !flush_buffer())
        return -1;
    return size;
}

bool AtomicFile::commit()
{
    if (!m_file.isOpen()) {
        if (m_reason.isEmpty())
            m_reason = QStringLiteral("the file is not open");
        return false;
    }
    if (failed() || !flush_buffer()) {
        cancel();
        return false;
    }
    errno = 0;
    const bool ok = m_file.commit();
    if (!ok)
        fail_with(errno);
    QIODevice::close();
    return ok;
}

void AtomicFile::cancel()
{
    m_buffer.clear();
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        m_file.commit();  // removes the temporary file; the target is not touched
    }
    QIODevice::close();
}

bool save_bytes(const QString &path, const QByteArray &data, QString *why)
{
    AtomicFile f(path);
    if (f.open() && f.write(data) == data.size() && f.commit())
        return true;
    if (why)
        *why = f.reason();
    return false;
}

void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace vm
