#include "core/atomic_file.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

// The file a path names, its links followed (only looked at, never opened for reading or
// writing: opening a FIFO could wait for a reader); *st holds what stands there, st_mode 0
// when nothing does. Each link is read through a handle on that very link, so one swapped
// for a file meanwhile is not misread. Empty with the reason in *why when the path leads
// nowhere a file can be saved.
QByteArray final_target(QByteArray path, struct stat *st, QString *why)
{
    std::vector<std::pair<dev_t, ino_t>> links;
    for (;;) {
        const int fd = ::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int e = errno;
            if (e == ENOENT) {  // a new file (or a folder missing, which the folder's open says)
                st->st_mode = 0;
                return path;
            }
            *why = e == ELOOP ? loop_text() : qt_error_string(e);
            return {};
        }
        if (::fstat(fd, st) != 0) {
            *why = qt_error_string(errno);
            ::close(fd);
            return {};
        }
        if (!S_ISLNK(st->st_mode)) {
            ::close(fd);
            return path;
        }
        for (const auto &seen : links)
            if (seen.first == st->st_dev && seen.second == st->st_ino) {
                ::close(fd);
                *why = loop_text();
                return {};
            }
        if (links.size() == size_t(kMostLinks)) {
            ::close(fd);
            *why = QStringLiteral("the target is a chain of more than %1 symbolic links, more "
                                  "than the system follows (%2)")
                       .arg(kMostLinks)
                       .arg(qt_error_string(ELOOP));
            return {};
        }
        links.emplace_back(st->st_dev, st->st_ino);
        QByteArray to(qsizetype(st->st_size > 0 ? st->st_size : 255) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlinkat(fd, "", to.data(), size_t(to.size()));
        const int e = errno;
        ::close(fd);
        if (n < 0) {
            *why = qt_error_string(e);
            return {};
        }
        to.truncate(qsizetype(n));
        path = to.startsWith('/') ? to : folder_of(path) + '/' + to;
    }
}

QString changed_text() { return QStringLiteral("the file changed while it was saved"); }

bool same_file(const struct stat &st, dev_t dev, ino_t ino)
{
    return st.st_dev == dev && st.st_ino == ino;
}

std::function<void(const char *, const QString &)> &step_hook()
{
    static std::function<void(const char *, const QString &)> hook;
    return hook;
}

constexpr char kTempDigits[] = "0123456789abcdefghijklmnopqrstuv";
constexpr int kTempDigitCount = 12;

// A name for the temporary file that fits in any folder whatever the target's is.
QByteArray temporary_name()
{
    QByteArray name = QByteArrayLiteral(".velmora-");
    quint64 r = QRandomGenerator::global()->generate64();
    for (int i = 0; i < kTempDigitCount; ++i, r >>= 5)
        name += kTempDigits[r & 31];
    return name + QByteArrayLiteral(".tmp");
}

bool is_temporary_name(const char *name)
{
    const QByteArray n(name);
    if (n.size() != 9 + kTempDigitCount + 4 || !n.startsWith(".velmora-") || !n.endsWith(".tmp"))
        return false;
    for (int i = 9; i < 9 + kTempDigitCount; ++i)
        if (n[i] == 0 || !std::strchr(kTempDigits, n[i]))
            return false;
    return true;
}

// A temporary file younger than this is left alone even unlocked: it may be one that a save
// has just made and not yet locked.
constexpr time_t kStaleSeconds = 10;

// Removes the temporary files that saves ended midway left in the folder: only names of our
// own pattern, only regular files of the saver with no other link, untouched for a while and
// with no save holding their lock. Nothing here stops the save.
void remove_stale_temporaries(int dir)
{
    const int list_fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list_fd < 0)
        return;
    DIR *d = ::fdopendir(list_fd);
    if (!d) {
        ::close(list_fd);
        return;
    }
    std::vector<QByteArray> names;
    while (const struct dirent *e = ::readdir(d))
        if (is_temporary_name(e->d_name))
            names.emplace_back(e->d_name);
    ::closedir(d);
    const time_t now = ::time(nullptr);
    for (const QByteArray &name : names) {
        struct stat st;
        if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1 ||
            now - st.st_mtim.tv_sec < kStaleSeconds)
            continue;
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = ::openat(dir, name.constData(), O_RDONLY | flags);
        if (fd < 0)
            fd = ::openat(dir, name.constData(), O_WRONLY | flags);
        if (fd < 0)
            continue;
        struct stat held, now_there;
        if (::fstat(fd, &held) == 0 && same_file(held, st.st_dev, st.st_ino) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dir, name.constData(), &now_there, AT_SYMLINK_NOFOLLOW) == 0 &&
            same_file(now_there, st.st_dev, st.st_ino))
            ::unlinkat(dir, name.constData(), 0);
        ::close(fd);
    }
}

// Copies every extended attribute of the file at `from` (not followed) to the file `to`, the
// ACL among them, except file capabilities (like the set-user-ID bit, they belong to the
// file they were set on). Those the saver may not set (security.*, trusted.*) are left;
// empty, or why a user attribute or the ACL could not be kept.
QString copy_attributes(const QByteArray &from, int to)
{
    QByteArray names(4096, Qt::Uninitialized);
    ssize_t n;
    for (;;) {
        n = ::llistxattr(from.constData(), names.data(), size_t(names.size()));
        if (n >= 0)
            break;
        if (errno == ENOTSUP)
            return {};  // a file system without them
        if (errno != ERANGE)
            return QStringLiteral("the file's extended attributes could not be read (%1)")
                .arg(qt_error_string(errno));
        const ssize_t need = ::llistxattr(from.constData(), nullptr, 0);
        names.resize(need > names.size() ? qsizetype(need) : names.size() * 2);
    }
    QByteArray value;
    for (ssize_t at = 0; at < n;) {
        const char *name = names.constData() + at;
        at += ssize_t(std::strlen(name)) + 1;
        const QByteArray key(name);
        if (key == "security.capability" || key == "system.posix_acl_default")
            continue;
        const bool must = key.startsWith("user.") || key == "system.posix_acl_access";
        ssize_t size = ::lgetxattr(from.constData(), name, nullptr, 0);
        if (size >= 0) {
            value.resize(qsizetype(size));
            size = ::lgetxattr(from.constData(), name, value.data(), size_t(value.size()));
        }
        int e = size < 0 ? errno : 0;
        if (e == 0 && ::fsetxattr(to, name, value.constData(), size_t(size), 0) != 0)
            e = errno;
        if (e != 0 && must)
            return QStringLiteral("the file's extended attribute %1 could not be kept (%2)")
                .arg(QString::fromUtf8(key), qt_error_string(e));
    }
    return {};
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
    m_had_file = st.st_mode != 0;
    m_reason = m_had_file ? not_a_file(st.st_mode) : QString();
    if (!m_reason.isEmpty())
        return false;
    m_target_dev = st.st_dev;
    m_target_ino = st.st_ino;
    m_in_place = m_had_file && st.st_nlink > 1;
    m_folder = folder_of(target);
    m_dir = ::open(m_folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_dir < 0) {
        fail_with(errno);
        return false;
    }
    m_name = target.mid(target.lastIndexOf('/') + 1);
    // The file as it stands in the folder now: the one looked at, or the save stops.
    int original = -1;
    if (m_had_file) {
        original = ::openat(m_dir, m_name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat now;
        if (original < 0 || ::fstat(original, &now) != 0 ||
            !same_file(now, m_target_dev, m_target_ino)) {
            if (original >= 0)
                ::close(original);
            m_reason = changed_text();
            close_folder();
            return false;
        }
        if (::faccessat(m_dir, m_name.constData(), W_OK, AT_EACCESS) != 0) {
            ::close(original);
            close_folder();
            m_reason = QStringLiteral("Existing file %1 is not writable").arg(m_path);
            return false;
        }
    }
    remove_stale_temporaries(m_dir);
    // New files get what the user's mask leaves of read and write for all, as any program
    // gives them.
    for (int tries = 0; m_fd < 0 && tries < 100; ++tries) {
        m_temp = temporary_name();
        m_fd = ::openat(m_dir, m_temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        const int e = errno;
        if (original >= 0)
            ::close(original);
        if ((e == EACCES || e == EPERM) && ::faccessat(m_dir, ".", W_OK, AT_EACCESS) != 0)
            m_reason = QStringLiteral("the file's folder is write-protected (%1)")
                           .arg(qt_error_string(EACCES));
        else
            fail_with(e);
        close_folder();
        return false;
    }
    // Held until the save ends: a save to this folder meanwhile leaves the file alone.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    struct stat mine;
    if (::fstat(m_fd, &mine) == 0) {
        m_temp_dev = mine.st_dev;
        m_temp_ino = mine.st_ino;
    }
    if (m_had_file && !m_in_place && !keep_attributes(original)) {
        ::close(original);
        cancel();
        return false;
    }
    if (original >= 0)
        ::close(original);
    m_buffer.clear();
    m_written = 0;
    m_buffer.reserve(kBufferSize);
    return QIODevice::open(QIODevice::WriteOnly);
}

// The file replaced keeps its owner and group as far as the saver may give them, its
// extended attributes and ACL, its permissions and its set-group-ID bit (not set-user-ID:
// the file is no longer the one it was set on). The mode goes last: a new ACL or owner
// would change it.
bool AtomicFile::keep_attributes(int original)
{
    struct stat st, mine;
    if (::fstat(original, &st) != 0 || ::fstat(m_fd, &mine) != 0) {
        fail_with(errno);
        return false;
    }
    if ((mine.st_uid != st.st_uid || mine.st_gid != st.st_gid) &&
        ::fchown(m_fd, st.st_uid, st.st_gid) != 0 && mine.st_gid != st.st_gid &&
        ::fchown(m_fd, uid_t(-1), st.st_gid) != 0) {
        // not allowed: it keeps the saver's owner or group
    }
    // Read by name: a file swapped in meanwhile is refused at the commit anyway.
    const QString why = copy_attributes(m_folder + '/' + m_name, m_fd);
    if (!why.isEmpty()) {
        m_reason = why;
        return false;
    }
    if (::fchmod(m_fd, st.st_mode & (S_ISGID | 0777)) != 0) {
        // a file system without permissions
    }
    return true;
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
    if (failed() || !flush_buffer() || !sync_temporary()) {
        cancel();
        return false;
    }
    if (step_hook())
        step_hook()("written", QFile::decodeName(m_folder + '/' + m_temp));
    const bool ok = m_in_place ? write_in_place() : replace_target();
    if (!ok && !m_temp.isEmpty())
        unlink_ours(m_temp, m_temp_dev, m_temp_ino);
    ::close(m_fd);  // and with it the lock
    m_fd = -1;
    close_folder();
    QIODevice::close();
    return ok;
}

// Syncs the temporary file; it stays open, and locked, until the save ends.
bool AtomicFile::sync_temporary()
{
    if (::fsync(m_fd) == 0)
        return true;
    fail_with(errno);
    return false;
}

// Removes the file at name only while it is the one of that identity: whatever else another
// program put there meanwhile stays.
bool AtomicFile::unlink_ours(const QByteArray &name, dev_t dev, ino_t ino)
{
    if (step_hook())
        step_hook()("unlinking", QFile::decodeName(m_folder + '/' + name));
    struct stat st;
    if (::fstatat(m_dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !same_file(st, dev, ino))
        return false;
    return ::unlinkat(m_dir, name.constData(), 0) == 0;
}

// Only a regular file is replaced, even one swapped in for the target while the file was
// written: the temporary file and whatever stands at the target change places in one step,
// and what came out is looked at. Not the file that was opened, it goes back; nothing stood
// there, the temporary file is moved in only if nothing has come meanwhile. Where the
// folder's file system cannot swap, what stands there is looked at just before the move,
// which leaves a moment in which a FIFO put there would be replaced.
bool AtomicFile::replace_target()
{
    const char *temp = m_temp.constData(), *name = m_name.constData();
    for (int tries = 0; tries < 16; ++tries) {
#ifdef __linux__
        if (::renameat2(m_dir, temp, m_dir, name, RENAME_EXCHANGE) == 0) {
            struct stat out;
            const bool looked = ::fstatat(m_dir, temp, &out, AT_SYMLINK_NOFOLLOW) == 0;
            if (!looked && errno == ENOENT) {
                m_temp.clear();  // what came out went meanwhile: the drawing stands saved
                return true;
            }
            // The file opened, with no link made to it meanwhile (which the swap would break).
            if (looked && S_ISREG(out.st_mode) && out.st_nlink == 1 && m_had_file &&
                same_file(out, m_target_dev, m_target_ino)) {
                unlink_ours(m_temp, m_target_dev, m_target_ino);
                m_temp.clear();
                return true;
            }
            const QString why = !looked                ? qt_error_string(errno)
                                : S_ISREG(out.st_mode) ? changed_text()
                                                       : not_a_file(out.st_mode);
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
            if (::renameat2(m_dir, temp, m_dir, name, RENAME_NOREPLACE) == 0) {
                m_temp.clear();
                return true;
            }
            if (errno == EEXIST)
                continue;  // something came meanwhile: look at it
        }
        if (errno == EPERM) {
            // A sticky folder lets only the owner of a file, or of the folder, replace it.
            const int e = errno;
            struct stat folder, there;
            if (::fstat(m_dir, &folder) == 0 && (folder.st_mode & S_ISVTX) &&
                folder.st_uid != ::geteuid() &&
                ::fstatat(m_dir, name, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                there.st_uid != ::geteuid()) {
                m_reason = QStringLiteral("the folder does not allow replacing another user's "
                                          "file: it is sticky (%1)")
                               .arg(qt_error_string(e));
                return false;
            }
            fail_with(e);
            return false;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            fail_with(errno);
            return false;
        }
#endif
        struct stat st;
        if (::fstatat(m_dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            m_reason = not_a_file(st.st_mode);
            if (m_reason.isEmpty() && !(m_had_file && same_file(st, m_target_dev, m_target_ino)))
                m_reason = changed_text();
            if (!m_reason.isEmpty())
                return false;
        }
        if (::renameat(m_dir, temp, m_dir, name) == 0) {
            m_temp.clear();
            return true;
        }
        fail_with(errno);
        return false;
    }
    fail_with(EEXIST);
    return false;
}

// A file of several hard links keeps its identity: the complete, synced temporary file is
// copied into it, so every link sees the new bytes. Room is claimed first where the file
// system can, so that a full disk stops the save before the file is touched.
bool AtomicFile::write_in_place()
{
    const char *name = m_name.constData();
    struct stat st;
    if (::fstatat(m_dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !same_file(st, m_target_dev, m_target_ino)) {
        m_reason = changed_text();
        return false;
    }
    const int out =
        ::openat(m_dir, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (out < 0 || ::fstat(out, &st) != 0 || !same_file(st, m_target_dev, m_target_ino)) {
        const int e = errno;
        if (out >= 0)
            ::close(out);
        m_reason = out < 0 && e != ELOOP && e != ENXIO && e != ENOENT ? qt_error_string(e)
                                                                      : changed_text();
        return false;
    }
    const off_t size = off_t(m_written);
    if (size > st.st_size &&
        ::fallocate(out, FALLOC_FL_KEEP_SIZE, st.st_size, size - st.st_size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        m_reason = qt_error_string(errno);
        ::close(out);
        return false;
    }
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        rlim_t(size) > limit.rlim_cur) {
        m_reason = qt_error_string(EFBIG);
        ::close(out);
        return false;
    }
    std::vector<char> block(kBufferSize);
    int e = 0;
    for (off_t at = 0; at < size && e == 0;) {
        const ssize_t n = ::pread(m_fd, block.data(), block.size(), at);
        if (n <= 0) {
            e = n < 0 ? errno : EIO;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(out, block.data() + done, size_t(n - done), at + done);
            if (w <= 0) {
                e = w < 0 ? errno : ENOSPC;
                break;
            }
            done += w;
        }
        at += n;
    }
    if (e == 0 && ::ftruncate(out, size) != 0)
        e = errno;
    if (e == 0 && ::fsync(out) != 0)
        e = errno;
    if (::close(out) != 0 && e == 0)
        e = errno;
    if (e != 0) {
        // The file is partly written: the whole new one stays beside it under a name that no
        // clean-up takes.
        QByteArray kept = m_temp;
        kept.chop(4);
        kept += ".kept";
        m_reason = qt_error_string(e);
        if (::renameat2(m_dir, m_temp.constData(), m_dir, kept.constData(), RENAME_NOREPLACE) ==
            0) {
            m_reason += QStringLiteral("; the file is left partly written, the whole new file "
                                       "stands beside it as %1")
                            .arg(QFile::decodeName(kept));
            m_temp.clear();
        }
        return false;
    }
    unlink_ours(m_temp, m_temp_dev, m_temp_ino);
    m_temp.clear();
    return true;
}

void AtomicFile::cancel()
{
    m_buffer.clear();
    if (m_fd >= 0) {
        if (!m_temp.isEmpty())
            unlink_ours(m_temp, m_temp_dev, m_temp_ino);  // the target is not touched
        ::close(m_fd);
        m_fd = -1;
    }
    close_folder();
    QIODevice::close();
}

void set_atomic_file_hook(std::function<void(const char *, const QString &)> hook)
{
    step_hook() = std::move(hook);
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
