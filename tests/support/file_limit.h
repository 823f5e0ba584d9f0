#pragma once
// Makes writes fail half-way, as on a full disk: while in scope, no file of this process
// may grow past the given size (the write then fails with "File too large").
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

}  // namespace vm_test
