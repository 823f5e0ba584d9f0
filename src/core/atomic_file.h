#pragma once
// Every file the program saves is written completely or not at all: the bytes go to a
// temporary file beside the target (a short name of its own, so that any name the target
// may have can be saved), which replaces the target only when every byte has been written
// and synced. A failure gives the system's reason ("No space left on device", "File too
// large"), never "Unknown error", and leaves an existing target as it was. Only a regular
// file is replaced: a FIFO, a device, a socket, a folder, a loop of symbolic links or a
// chain longer than the system follows at the target is refused before anything is
// written, and so is one swapped in while the file was written; a symbolic link to a file
// is saved through (the link stays, the file it leads to gets the bytes). A file replaced
// keeps what it was: its permissions and set-group-ID bit, its owner and group as far as the
// saver may give them, its ACL and extended attributes; a file of several hard links is
// written in place once the whole new file stands complete beside it, so every link sees
// the new bytes (room is claimed first; should the disk still fail midway, the whole new
// file stays beside it, named in the reason). A file that changes while it is saved is left alone and said so.
// Only our own temporary file is ever removed, and one that a save ended midway (killed)
// left behind goes at the next save to that folder: a running save holds a lock on its own.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>
#include <string>
#include <sys/types.h>

namespace vm {

// A write-only device for any writer (QPdfWriter, QImageWriter, QXmlStreamWriter, …).
// After the first failed write every further write fails too, so a writer that ignores
// write results still cannot commit a truncated file: commit() reports the first failure.
class AtomicFile : public QIODevice {
public:
    explicit AtomicFile(const QString &path);
    ~AtomicFile() override;  // discards the temporary file unless committed
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    QString path() const { return m_path; }
    bool open();    // false: reason() says why
    bool commit();  // true when the target now holds everything written
    void cancel();  // discards what was written; the target stays as it was
    bool failed() const { return !m_reason.isEmpty(); }
    // Why open, a write or commit failed (empty while nothing failed).
    QString reason() const { return m_reason; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool open(OpenMode) override { return open(); }
    bool flush_buffer();
    bool write_through(const char *p, qint64 size);
    void start_writeback(qint64 n);
    void fail_with(int saved_errno);
    bool sync_temporary();
    bool replace_target();
    bool write_in_place();
    bool keep_attributes(int original);
    bool unlink_ours(const QByteArray &name, dev_t dev, ino_t ino);
    void close_folder();

    QString m_path;
    int m_dir = -1;        // the folder of the file the target leads to
    QByteArray m_folder;   // its path
    QByteArray m_name;     // that file's name in it
    QByteArray m_temp;     // the temporary file's
    int m_fd = -1;         // the temporary file, while open (locked against clean-ups)
    dev_t m_temp_dev = 0;  // the temporary file's identity, so only it is ever removed
    ino_t m_temp_ino = 0;
    bool m_had_file = false;  // a file stood at the target on open, of this identity
    dev_t m_target_dev = 0;
    ino_t m_target_ino = 0;
    bool m_in_place = false;  // several hard links: the bytes are copied into the file
    std::string m_buffer;     // writers often write a few bytes at a time
    qint64 m_written = 0;     // bytes handed to the system
    QString m_reason;
};

// Writes data to path through AtomicFile; false with the reason in *why.
bool save_bytes(const QString &path, const QByteArray &data, QString *why = nullptr);

// Lets a write past the file-size limit (ulimit -f) fail with "File too large", where the
// system would otherwise end the process by SIGXFSZ. Every program that saves calls it
// first thing in main.
void ignore_file_size_signal();

// For tests: called between the steps of a save with the step's name ("written": the
// temporary file is complete and synced; "unlinking": a file is about to be removed) and
// the temporary file's path, so that a test can change the folder as another program
// could. Empty: nothing is called.
void set_atomic_file_hook(std::function<void(const char *step, const QString &temp)> hook);

}  // namespace vm
