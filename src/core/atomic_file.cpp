#include "core/atomic_file.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vm {

namespace {
constexpr size_t kBufferSize = size_t(1) << 20;
// As many links as the system follows in one path.
constexpr int kMostLinks = 40;

QString loop_text()
{
    return QStringLiteral("the target is a loop of symbolic links (%1)")
        .arg(qt_error_string(ELOOP));
}

// Why what stands at the target, of that mode, must not be replaced; empty for a regular file.
QString not_a_file(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("Filename refers to a directory");
    if (S_ISFIFO(mode))
        return QStringLiteral("the target is a named pipe (FIFO), not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("the target is a device, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("the target is a socket, not a regular file");
    if (S_ISLNK(mode))
        return QStringLiteral("the target became a symbolic link while it was saved, not a "
                              "regular file");
    return QStringLiteral("the target is not a regular file");
}

QByteArray folder_of(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The file a path names, its links followed (only looked at, never opened: opening a FIFO
// could wait for a reader); *st holds what stands there, st_mode 0 when nothing does.
// Empty with the reason in *why when the path leads nowhere a file can be saved.
QByteArray final_target(QByteArray path, struct stat *st, QString *why)
{
    std::vector<std::pair<dev_t, ino_t>> links;
    for (;;) {
        if (::lstat(path.constData(), st) != 0) {
            const int e = errno;
            if (e == ENOENT) {  // a new file (or a folder missing, which the folder's open says)
                st->st_mode = 0;
                return path;
            }
            *why = e == ELOOP ? loop_text() : qt_error_string(e);
            return {};
        }
        if (!S_ISLNK(st->st_mode))
            return path;
        for (const auto &seen : links)
            if (seen.first == st->st_dev && seen.second == st->st_ino) {
                *why = loop_text();
                return {};
            }
        if (links.size() == size_t(kMostLinks)) {
            *why = QStringLiteral("the target is a chain of more than %1 symbolic links, more "
                                  "than the system follows (%2)")
                       .arg(kMostLinks)
                       .arg(qt_error_string(ELOOP));
            return {};
        }
        links.emplace_back(st->st_dev, st->st_ino);
        QByteArray to(qsizetype(st->st_size > 0 ? st->st_size : 255) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), to.data(), size_t(to.size()));
        if (n < 0) {
            *why = qt_error_string(errno);
            return {};
        }
        to.truncate(qsizetype(n));
        path = to.startsWith('/') ? to : folder_of(path) + '/' + to;
    }
}

// A name for the temporary file that fits in any folder whatever the target's is.
QByteArray temporary_name()
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuv";
    QByteArray name = QByteArrayLiteral(".velmora-");
    quint64 r = QRandomGenerator::global()->generate64();
    for (int i = 0; i < 12; ++i, r >>= 5)
        name += digits[r & 31];
    return name + QByteArrayLiteral(".tmp");
}

ssize_t write_some(int fd, const char *p, size_t n)
{
    ssize_t w;
    do
        w = ::write(fd, p, n);
    while (w < 0 && errno == EINTR);
    return w;
}
}  // namespace

AtomicFile::AtomicFile(const QString &path) : m_path(path) {}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0)
        cancel();
    close_folder();
}

void AtomicFile::close_folder()
{
    if (m_dir >= 0)
        ::close(m_dir);
    m_dir = -1;
}

bool AtomicFile::open()
{
    m_reason.clear();
    if (m_fd >= 0)
        cancel();
    close_folder();
    struct stat st;
    const QByteArray target = final_target(QFile::encodeName(m_path), &st, &m_reason);
    if (target.isEmpty())
        return false;
    const bool had_file = st.st_mode != 0;
    m_reason = had_file ? not_a_file(st.st_mode) : QString();
    if (!m_reason.isEmpty())
        return false;
    if (had_file && ::access(target.constData(), W_OK) != 0) {
        m_reason = QStringLiteral("Existing file %1 is not writable").arg(m_path);
        return false;
    }
    m_dir = ::open(folder_of(target).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_dir < 0) {
        fail_with(errno);
        return false;
    }
    m_name = target.mid(target.lastIndexOf('/') + 1);
    // New files get what the user's mask leaves of read and write for all, as any program
    // gives them; a file replaced keeps its permissions, its group as far as the user may
    // give it, and its set-group-ID bit (not set-user-ID: the file is no longer the one it
    // was set on).
    for (int tries = 0; m_fd < 0 && tries < 100; ++tries) {
        m_temp = temporary_name();
        m_fd = ::openat(m_dir, m_temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST) {
            fail_with(errno);
            close_folder();
            return false;
        }
    }
    if (m_fd < 0) {
        fail_with(EEXIST);
        close_folder();
        return false;
    }
    if (had_file) {
        struct stat mine;
        if (::fstat(m_fd, &mine) == 0 && mine.st_gid != st.st_gid &&
            ::fchown(m_fd, uid_t(-1), st.st_gid) != 0) {
            // not allowed: it keeps the user's group
        }
        if (::fchmod(m_fd, st.st_mode & (S_ISGID | 0777)) != 0) {
            // a file system without permissions
        }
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
    m_reason = saved_errno != 0 ? qt_error_string(saved_errno)
                                : QStringLiteral("the file could not be written");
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
        const ssize_t n = write_some(m_fd, p, size_t(left));
        if (n <= 0) {
            fail_with(n < 0 ? errno : ENOSPC);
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
    ::sync_file_range(m_fd, m_written, n, SYNC_FILE_RANGE_WRITE);
#endif
    m_written += n;
}

qint64 AtomicFile::writeData(const char *data, qint64 size)
{
    if (failed() || m_fd < 0)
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
    if (m_fd < 0) {
        if (m_reason.isEmpty())
            m_reason = QStringLiteral("the file is not open");
        return false;
    }
    if (failed() || !flush_buffer() || !sync_and_close()) {
        cancel();
        return false;
    }
    const bool ok = replace_target();
    if (!ok && !m_temp.isEmpty())
        ::unlinkat(m_dir, m_temp.constData(), 0);
    close_folder();
    QIODevice::close();
    return ok;
}

bool AtomicFile::sync_and_close()
{
    int e = ::fdatasync(m_fd) == 0 ? 0 : errno;
    if (::close(m_fd) != 0 && e == 0)
        e = errno;
    m_fd = -1;
    if (e != 0)
        fail_with(e);
    return e == 0;
}

// Only a regular file is replaced, even one swapped in for the target while the file was
// written: the temporary file and whatever stands at the target change places in one step,
// and what came out is looked at. Not a regular file, it goes back; nothing stood there, the
// temporary file is moved in only if nothing has come meanwhile. Where the folder's file
// system cannot swap, what stands there is looked at just before the move, which leaves a
// moment in which a FIFO put there would be replaced.
bool AtomicFile::replace_target()
{
    const char *temp = m_temp.constData(), *name = m_name.constData();
    for (int tries = 0; tries < 16; ++tries) {
#ifdef __linux__
        if (::renameat2(m_dir, temp, m_dir, name, RENAME_EXCHANGE) == 0) {
            struct stat out;
            const bool looked = ::fstatat(m_dir, temp, &out, AT_SYMLINK_NOFOLLOW) == 0;
            if (looked && S_ISREG(out.st_mode)) {
                ::unlinkat(m_dir, temp, 0);
                return true;
            }
            const QString why = looked ? not_a_file(out.st_mode) : qt_error_string(errno);
            if (::renameat2(m_dir, temp, m_dir, name, RENAME_EXCHANGE) != 0) {
                // It cannot go back: the drawing stays saved, what was there keeps the
                // temporary name.
                m_reason = why + QStringLiteral("; it now stands beside the target as %1 (%2)")
                                     .arg(QFile::decodeName(m_temp), qt_error_string(errno));
                m_temp.clear();
                return false;
            }
            m_reason = why;
            return false;
        }
        if (errno == ENOENT) {
            if (::renameat2(m_dir, temp, m_dir, name, RENAME_NOREPLACE) == 0)
                return true;
            if (errno == EEXIST)
                continue;  // something came meanwhile: look at it
        }
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            fail_with(errno);
            return false;
        }
#endif
        struct stat st;
        if (::fstatat(m_dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            m_reason = not_a_file(st.st_mode);
            if (!m_reason.isEmpty())
                return false;
        }
        if (::renameat(m_dir, temp, m_dir, name) == 0)
            return true;
        fail_with(errno);
        return false;
    }
    fail_with(EEXIST);
    return false;
}

void AtomicFile::cancel()
{
    m_buffer.clear();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        ::unlinkat(m_dir, m_temp.constData(), 0);  // the target is not touched
    }
    close_folder();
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
