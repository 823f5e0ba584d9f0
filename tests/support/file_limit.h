#pragma once
// Places where writing fails. FileSizeLimit makes writes fail half-way, as on a full disk:
// while in scope, no file of this process may grow past the given size (the write then
// fails with "File too large"). block_folder puts a plain file where a folder is expected,
// so nothing can be made below it (the tests run as root, so a read-only folder would not
// stop them).
#include <QFile>
#include <QString>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace vm_test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_prev = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = m_old;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_prev);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // The reason the system gives for such a failure.
    static QString reason() { return qt_error_string(EFBIG); }

private:
    struct rlimit m_old;
    void (*m_prev)(int);
};

// A plain file at path, in the way of a folder of that name; false when it cannot be made.
inline bool block_folder(const QString &path)
{
    QFile blocker(path);
    return blocker.open(QIODevice::WriteOnly);
}

}  // namespace vm_test
