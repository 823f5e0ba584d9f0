// Saving through vm::AtomicFile: the target changes only when everything was written; a
// write that fails half-way (a file-size limit, as on a full disk), a place that cannot be
// written, a cancel or a forgotten commit leave an earlier file as it was and nothing beside
// it, and the reason is the system's. A target that is no regular file (a FIFO, a device, a
// loop of symbolic links, a chain longer than the system follows) is refused as it stands
// and as it stands when the file is committed; a link to a file is saved through. Names of
// every legal length are saved, permissions and the set-group-ID bit kept; hard links,
// extended attributes, the ACL and the owner are kept too; a folder that forbids the save
// says why; only our own temporary file is ever removed, and one a killed save left goes at
// the next save.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "core/atomic_file.h"
#include "support/file_limit.h"

using vm::AtomicFile;

namespace {

const QByteArray kEarlier = "earlier drawing\n";

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every entry of a folder, hidden ones too: a temporary file left behind shows here.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Writes `total` bytes in pieces of `piece` (the last one shorter); the index of the first
// write that failed, or -1.
int write_pieces(AtomicFile &f, qint64 total, qint64 piece, QByteArray *written = nullptr)
{
    int first_failure = -1;
    int i = 0;
    for (qint64 done = 0; done < total; done += piece, ++i) {
        QByteArray bytes(int(std::min(piece, total - done)), char('a' + i % 26));
        if (f.write(bytes) != bytes.size()) {
            if (first_failure < 0)
                first_failure = i;
        } else if (written) {
            *written += bytes;
        }
    }
    return first_failure;
}

constexpr qint64 kMiB = 1 << 20;

// A scratch folder and a target in it, with an earlier file there or none.
struct Target {
    QTemporaryDir dir;
    QString path;
    explicit Target(bool earlier, const QString &name = QStringLiteral("a.dxf"))
        : path(dir.filePath(name))
    {
        if (earlier && !vm::save_bytes(path, kEarlier))
            qFatal("cannot write the earlier file");
    }
    QByteArray before() const
    {
        return QFileInfo::exists(path) ? kEarlier : QByteArray("<missing>");
    }
};

}  // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT
private slots:
    void commits_data();
    void commits();
    void failsHalfWay_data();
    void failsHalfWay();
    void refusesToOpen_data();
    void refusesToOpen();
    void leftUncommitted_data();
    void leftUncommitted();
    void specialTargets_data();
    void specialTargets();
    void commitWithoutOpen();
    void saveBytes_data();
    void saveBytes();
    void longNames_data();
    void longNames();
    void keepsPermissions_data();
    void keepsPermissions();
    void swappedBeforeCommit_data();
    void swappedBeforeCommit();
    void hardLinks_data();
    void hardLinks();
    void keepsAttributes_data();
    void keepsAttributes();
    void folderRefuses_data();
    void folderRefuses();
    void staleTemporaries_data();
    void staleTemporaries();
    void swappedDuringCommit_data();
    void swappedDuringCommit();
    void interruptedSaves();
};

void TestAtomicFile::commits_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("piece");
    QTest::addColumn<bool>("earlier");  // a file is at the target before
    QTest::newRow("one write") << qint64(16) << qint64(16) << true;
    QTest::newRow("nothing written") << qint64(0) << qint64(1) << true;
    QTest::newRow("new file") << qint64(100) << qint64(7) << false;
    // Writers write a few bytes at a time; the bytes pass the buffer in order.
    QTest::newRow("small writes past the buffer") << 3 * kMiB + 5 << qint64(1000) << true;
    QTest::newRow("writes larger than the buffer") << 5 * kMiB << 2 * kMiB + 3 << true;
}

void TestAtomicFile::commits()
{
    QFETCH(qint64, total);
    QFETCH(qint64, piece);
    QFETCH(bool, earlier);
    const Target t(earlier, QStringLiteral("图.dxf"));
    const QByteArray before = t.before();
    AtomicFile f(t.path);
    QVERIFY(f.open());
    QVERIFY(f.isWritable());
    QByteArray written;
    QCOMPARE(write_pieces(f, total, piece, &written), -1);
    QCOMPARE(contents(t.path), before);  // until the commit the target is what it was
    QVERIFY(f.commit());
    QVERIFY(!f.failed());
    QCOMPARE(f.reason(), QString());
    QVERIFY(!f.isOpen());
    QCOMPARE(contents(t.path).size(), written.size());
    QVERIFY(contents(t.path) == written);
    QCOMPARE(entries(t.dir.path()), QStringList{QStringLiteral("图.dxf")});
}

void TestAtomicFile::failsHalfWay_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("piece");
    QTest::addColumn<int>("failing_write");  // the first write that fails; -1: only the commit
    QTest::newRow("one write past the limit") << 64 * 1024LL << 2 * kMiB << 2 * kMiB << 0;
    // The buffer fills at 1 MiB, so the write that fills it is the first to fail.
    QTest::newRow("small writes past the limit") << 64 * 1024LL << 2 * kMiB << 4096LL << 255;
    QTest::newRow("the rest at the commit") << 1024LL << 100 * 1024LL << 100 * 1024LL << -1;
}

void TestAtomicFile::failsHalfWay()
{
    QFETCH(qint64, limit);
    QFETCH(qint64, total);
    QFETCH(qint64, piece);
    QFETCH(int, failing_write);
    const Target t(true);
    AtomicFile f(t.path);
    QVERIFY(f.open());
    bool committed = true;
    {
        vm_test::FileSizeLimit small{rlim_t(limit)};
        QCOMPARE(write_pieces(f, total, piece), failing_write);
        if (failing_write >= 0) {
            QVERIFY(f.failed());
            QCOMPARE(f.reason(), QStringLiteral("File too large"));
            // A writer that ignores a failed write cannot get bytes through after it.
            QCOMPARE(f.write("more", 4), qint64(-1));
        }
        committed = f.commit();
    }
    QVERIFY(!committed);
    QCOMPARE(f.reason(),
             QStringLiteral("File too large"));  // the first failure, as the system told it
    QCOMPARE(contents(t.path), kEarlier);
    QCOMPARE(entries(t.dir.path()), QStringList{QStringLiteral("a.dxf")});
}

void TestAtomicFile::refusesToOpen_data()
{
    QTest::addColumn<QString>("place");  // below the scratch folder
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder missing") << "no/such/x.dxf"
                                    << "No such file or directory";
    QTest::newRow("a file where the folder is") << "blocker/x.dxf"
                                                << "Not a directory";
    QTest::newRow("a folder at the target") << "folder"
                                            << "Filename refers to a directory";
}

void TestAtomicFile::refusesToOpen()
{
    QFETCH(QString, place);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(vm_test::block_folder(dir.filePath(QStringLiteral("blocker"))));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QStringList before = entries(dir.path());
    AtomicFile f(dir.filePath(place));
    QVERIFY(!f.open());
    QVERIFY(f.failed());
    QCOMPARE(f.reason(), reason);
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QIODevice): device not open");
    QCOMPARE(f.write("x", 1), qint64(-1));
    QVERIFY(!f.commit());
    QCOMPARE(f.reason(), reason);
    QCOMPARE(entries(dir.path()), before);
    QVERIFY(QDir(dir.filePath(QStringLiteral("folder"))).isEmpty());
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("blocker"))).size(), qint64(0));
}

void TestAtomicFile::leftUncommitted_data()
{
    QTest::addColumn<bool>("cancel");  // else the file is destroyed without a commit
    QTest::addColumn<bool>("earlier");
    QTest::newRow("cancelled") << true << true;
    QTest::newRow("cancelled, new file") << true << false;
    QTest::newRow("destroyed") << false << true;
    QTest::newRow("destroyed, new file") << false << false;
}

void TestAtomicFile::leftUncommitted()
{
    QFETCH(bool, cancel);
    QFETCH(bool, earlier);
    const Target t(earlier);
    const QByteArray before = t.before();
    {
        AtomicFile f(t.path);
        QVERIFY(f.open());
        QCOMPARE(write_pieces(f, 2 * kMiB, 4096), -1);  // partly on disk already
        if (cancel) {
            f.cancel();
            QVERIFY(!f.isOpen());
            QVERIFY(!f.commit());  // nothing left to commit
        }
    }
    QCOMPARE(contents(t.path), before);
    QCOMPARE(entries(t.dir.path()), earlier ? QStringList{QStringLiteral("a.dxf")} : QStringList{});
}

// What stands at a path, without following a link: its kind and, for a link, where it points.
QString entry_kind(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("nothing");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link to ") + QFile::symLinkTarget(path).section(u'/', -1);
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISCHR(st.st_mode))
        return QStringLiteral("device");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    return QStringLiteral("file");
}

void TestAtomicFile::specialTargets_data()
{
    // The target "t" and what it leads to, made in a scratch folder: "file" (the earlier
    // file), "fifo", "device", "folder", "link:NAME" (a symbolic link to NAME), one a line.
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("reason");    // "" when saved
    QTest::addColumn<QString>("saved_in");  // the file that then holds the new bytes
    QTest::newRow("a link to a file") << QStringList{"real=file", "t=link:real"} << ""
                                      << "real";
    QTest::newRow("links to a link to a file")
        << QStringList{"real=file", "mid=link:real", "t=link:mid"} << ""
        << "real";
    QTest::newRow("a link to itself")
        << QStringList{"t=link:t"}
        << "the target is a loop of symbolic links (Too many levels of symbolic links)"
        << "";
    QTest::newRow("two links to each other")
        << QStringList{"t=link:u", "u=link:t"}
        << "the target is a loop of symbolic links (Too many levels of symbolic links)"
        << "";
    // No reader waits at the FIFO: a save that opened it would hang here.
    QTest::newRow("a FIFO") << QStringList{"t=fifo"}
                            << "the target is a named pipe (FIFO), not a regular file"
                            << "";
    QTest::newRow("a link to a FIFO") << QStringList{"p=fifo", "t=link:p"}
                                      << "the target is a named pipe (FIFO), not a regular file"
                                      << "";
    QTest::newRow("a device") << QStringList{"t=device"}
                              << "the target is a device, not a regular file"
                              << "";
    QTest::newRow("a link to a folder")
        << QStringList{"d=folder", "t=link:d"} << "Filename refers to a directory"
        << "";
    // As many links as the system follows, and more.
    const auto chain = [](int links) {
        QStringList made{QStringLiteral("real=file")};
        for (int i = 1; i < links; ++i)
            made << QStringLiteral("c%1=link:%2")
                        .arg(i)
                        .arg(i + 1 < links ? QStringLiteral("c%1").arg(i + 1)
                                           : QStringLiteral("real"));
        made << QStringLiteral("t=link:c1");
        return made;
    };
    QTest::newRow("a chain of 40 links to a file") << chain(40) << ""
                                                   << "real";
    QTest::newRow("a chain of 45 links to a file")
        << chain(45)
        << "the target is a chain of more than 40 symbolic links, more than the system follows "
           "(Too many levels of symbolic links)"
        << "";
}

void TestAtomicFile::specialTargets()
{
    QFETCH(QStringList, made);
    QFETCH(QString, reason);
    QFETCH(QString, saved_in);
    QTemporaryDir dir;
    for (const QString &line : made) {
        const QString name = dir.filePath(line.section(u'=', 0, 0));
        const QString what = line.section(u'=', 1);
        const QByteArray native = QFile::encodeName(name);
        if (what == u"file") {
            QVERIFY(vm::save_bytes(name, kEarlier));
        } else if (what == u"fifo") {
            QCOMPARE(::mkfifo(native.constData(), 0644), 0);
        } else if (what == u"device") {
            // The null device's numbers, made here: nothing of the system's is at stake.
            if (::mknod(native.constData(), S_IFCHR | 0644, makedev(1, 3)) != 0)
                QSKIP("no device node can be made here");
        } else if (what == u"folder") {
            QVERIFY(QDir().mkdir(name));
        } else {
            QVERIFY(QFile::link(what.mid(5), name));
        }
    }
    QStringList before;
    for (const QString &e : entries(dir.path()))
        before << e + u' ' + entry_kind(dir.filePath(e));
    const QString target = dir.filePath(QStringLiteral("t"));
    QString why;
    const bool saved = vm::save_bytes(target, "new drawing\n", &why);
    QCOMPARE(why, reason);
    QCOMPARE(saved, reason.isEmpty());
    // Nothing is replaced, nothing is left beside the target; a link saved through stays a
    // link and its file has the new bytes.
    QStringList after;
    for (const QString &e : entries(dir.path()))
        after << e + u' ' + entry_kind(dir.filePath(e));
    QCOMPARE(after, before);
    if (!saved_in.isEmpty())
        QCOMPARE(contents(dir.filePath(saved_in)), QByteArray("new drawing\n"));
}

void TestAtomicFile::commitWithoutOpen()
{
    QTemporaryDir dir;
    AtomicFile f(dir.filePath(QStringLiteral("a.dxf")));
    QVERIFY(!f.commit());
    QCOMPARE(f.reason(), QStringLiteral("the file is not open"));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestAtomicFile::saveBytes_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<qint64>("limit");  // 0: none
    QTest::addColumn<QString>("why");   // "" when saved
    QTest::newRow("saved") << "a.docx" << qint64(0) << "";
    QTest::newRow("disk full half-way") << "a.docx" << qint64(4096) << "File too large";
    QTest::newRow("folder missing") << "no/a.docx" << qint64(0) << "No such file or directory";
}

void TestAtomicFile::saveBytes()
{
    QFETCH(QString, place);
    QFETCH(qint64, limit);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString path = dir.filePath(place);
    const QByteArray data(64 * 1024, 'r');
    QString told = QStringLiteral("untouched");
    bool saved = false;
    {
        std::optional<vm_test::FileSizeLimit> small;
        if (limit)
            small.emplace(rlim_t(limit));
        saved = vm::save_bytes(path, data, &told);
    }
    QCOMPARE(saved, why.isEmpty());
    QCOMPARE(told, why.isEmpty() ? QStringLiteral("untouched") : why);
    QCOMPARE(contents(path), why.isEmpty() ? data : QByteArray("<missing>"));
    QCOMPARE(entries(dir.path()),
             why.isEmpty() ? QStringList{QStringLiteral("a.docx")} : QStringList{});
}

// A target's name of any legal length is saved: the temporary file's name is its own.
void TestAtomicFile::longNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<QString>("reason");  // empty: saved
    const QString longest = QString(251, u'a') + QStringLiteral(".dxf");
    QTest::newRow("255 bytes") << longest << true << "";
    QTest::newRow("255 bytes, a new file") << longest << false << "";
    QTest::newRow("249 bytes") << QString(245, u'b') + QStringLiteral(".dxf") << true << "";
    QTest::newRow("82 Chinese characters")
        << QString(82, u'塔') + QStringLiteral(".dxf") << true << "";
    QTest::newRow("256 bytes, past what a folder holds")
        << QString(252, u'c') + QStringLiteral(".dxf") << false << "File name too long";
}

void TestAtomicFile::longNames()
{
    QFETCH(QString, name);
    QFETCH(bool, earlier);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (earlier)
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    QString why;
    QCOMPARE(vm::save_bytes(path, "new drawing\n", &why), reason.isEmpty());
    QCOMPARE(why, reason);
    QCOMPARE(entries(dir.path()), reason.isEmpty() ? QStringList{name} : QStringList{});
    if (reason.isEmpty())
        QCOMPARE(contents(path), QByteArray("new drawing\n"));
}

// A file replaced keeps its permission bits and its set-group-ID bit, not set-user-ID; a new
// one gets what the user's mask leaves of read and write for all.
void TestAtomicFile::keepsPermissions_data()
{
    QTest::addColumn<int>("before");  // -1: no file
    QTest::addColumn<int>("after");
    QTest::newRow("read and write for its owner") << 0600 << 0600;
    QTest::newRow("group may read") << 0640 << 0640;
    QTest::newRow("executable") << 0755 << 0755;
    QTest::newRow("set-group-ID") << 02664 << 02664;
    QTest::newRow("set-user-ID, dropped") << 04755 << 0755;
    QTest::newRow("a new file, under the mask 022") << -1 << 0644;
}

void TestAtomicFile::keepsPermissions()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.dxf"));
    const QByteArray native = QFile::encodeName(path);
    if (before >= 0) {
        QVERIFY(vm::save_bytes(path, kEarlier));
        QCOMPARE(::chmod(native.constData(), mode_t(before)), 0);
        struct stat st;
        QCOMPARE(::stat(native.constData(), &st), 0);
        if (int(st.st_mode & 07777) != before)
            QSKIP("the file system does not keep these bits");
    }
    const mode_t mask = ::umask(022);
    QString why;
    const bool saved = vm::save_bytes(path, "new drawing\n", &why);
    ::umask(mask);
    QVERIFY2(saved, qPrintable(why));
    struct stat st;
    QCOMPARE(::stat(native.constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), after);
    QCOMPARE(contents(path), QByteArray("new drawing\n"));
}

// What stands at the target when the file is committed is what counts: a FIFO or a folder
// put there while it was written stays and the save is refused; a file that went or came
// meanwhile is replaced or made.
void TestAtomicFile::swappedBeforeCommit_data()
{
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<QString>("swap");  // fifo, folder, nothing, file
    QTest::addColumn<QString>("reason");
    QTest::newRow("a FIFO for the file") << true << "fifo"
                                         << "the target is a named pipe (FIFO), not a regular file";
    QTest::newRow("a FIFO where nothing was")
        << false << "fifo"
        << "the target is a named pipe (FIFO), not a regular file";
    QTest::newRow("a folder for the file") << true << "folder"
                                           << "Filename refers to a directory";
    QTest::newRow("the file gone") << true << "nothing"
                                   << "";
    // Someone else's save came meanwhile: it is not replaced unseen.
    QTest::newRow("a file where nothing was") << false << "file"
                                              << "the file changed while it was saved";
}

void TestAtomicFile::swappedBeforeCommit()
{
    QFETCH(bool, earlier);
    QFETCH(QString, swap);
    QFETCH(QString, reason);
    const Target t(earlier);
    const QByteArray native = QFile::encodeName(t.path);
    AtomicFile f(t.path);
    QVERIFY(f.open());
    QCOMPARE(write_pieces(f, 100, 10), -1);
    if (earlier)
        QVERIFY(QFile::remove(t.path));
    if (swap == u"fifo")
        QCOMPARE(::mkfifo(native.constData(), 0644), 0);
    if (swap == u"folder")
        QVERIFY(QDir().mkdir(t.path));
    if (swap == u"file")
        QVERIFY(vm::save_bytes(t.path, kEarlier));
    QCOMPARE(f.commit(), reason.isEmpty());
    QCOMPARE(f.reason(), reason);
    QCOMPARE(entries(t.dir.path()), QStringList{QStringLiteral("a.dxf")});
    if (reason.isEmpty())
        QCOMPARE(contents(t.path).size(), 100);
    else
        QCOMPARE(entry_kind(t.path), swap);
}

namespace {
QByteArray native(const QString &path) { return QFile::encodeName(path); }

struct stat stat_of(const QString &path)
{
    struct stat st {};
    ::lstat(native(path).constData(), &st);
    return st;
}

// The temporary-file names in a folder.
QStringList temporaries(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".velmora-*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::System);
}

// The saver as another user while in scope (the tests run as root, which every folder lets
// write): the process takes the effective user nobody and goes back.
class AsNobody {
public:
    AsNobody() : m_was(::geteuid())
    {
        m_switched = m_was == 0 && ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~AsNobody()
    {
        if (m_was == 0 && ::seteuid(0) == 0 && ::setegid(0) == 0) {}
    }
    // False when root could not become another user: the folder's mode would not bind.
    bool binds() const { return m_was != 0 || m_switched; }
    AsNobody(const AsNobody &) = delete;
    AsNobody &operator=(const AsNobody &) = delete;

private:
    uid_t m_was;
    bool m_switched = false;
};

// Sets a file's times back by `seconds`, as if nothing had written it since.
bool set_back(const QString &path, int seconds)
{
    const time_t then = ::time(nullptr) - seconds;
    const struct timespec when[2] = {{then, 0}, {then, 0}};
    return ::utimensat(AT_FDCWD, native(path).constData(), when, AT_SYMLINK_NOFOLLOW) == 0;
}

// A hook for the steps of a commit, removed when it goes out of scope.
struct Hook {
    explicit Hook(std::function<void(const char *, const QString &)> f)
    {
        vm::set_atomic_file_hook(std::move(f));
    }
    ~Hook() { vm::set_atomic_file_hook({}); }
    Hook(const Hook &) = delete;
    Hook &operator=(const Hook &) = delete;
};
}  // namespace

// Every link of a file sees the new bytes, shorter or longer than the old ones, whichever
// link is saved; the file stays the one it was.
void TestAtomicFile::hardLinks_data()
{
    QTest::addColumn<int>("links");
    QTest::addColumn<int>("through");  // the link saved
    QTest::addColumn<qint64>("size");
    QTest::newRow("shorter, through the first") << 2 << 0 << qint64(5);
    QTest::newRow("longer, through the second") << 2 << 1 << 2 * kMiB + 3;
    QTest::newRow("three links, emptied") << 3 << 2 << qint64(0);
}

void TestAtomicFile::hardLinks()
{
    QFETCH(int, links);
    QFETCH(int, through);
    QFETCH(qint64, size);
    const Target t(true);
    QStringList names{t.path};
    for (int i = 1; i < links; ++i) {
        names << t.dir.filePath(QStringLiteral("link%1.dxf").arg(i));
        QCOMPARE(::link(native(t.path).constData(), native(names.last()).constData()), 0);
    }
    const ino_t ino = stat_of(t.path).st_ino;
    const QByteArray bytes(int(size), 'n');
    QString why;
    QVERIFY2(vm::save_bytes(names[through], bytes, &why), qPrintable(why));
    for (const QString &name : names) {
        QCOMPARE(contents(name), bytes);
        QCOMPARE(stat_of(name).st_ino, ino);
        QCOMPARE(int(stat_of(name).st_nlink), links);
    }
    QCOMPARE(temporaries(t.dir.path()), QStringList{});
}

// A file replaced keeps its extended attributes, its ACL and its owner and group.
void TestAtomicFile::keepsAttributes_data()
{
    QTest::addColumn<QString>("what");  // user, acl, owner
    QTest::newRow("a user attribute") << "user";
    QTest::newRow("an ACL") << "acl";
    QTest::newRow("another user's file") << "owner";
}

void TestAtomicFile::keepsAttributes()
{
    QFETCH(QString, what);
    const Target t(true);
    const QByteArray path = native(t.path);
    // user::rw- user:12345:r-- group::r-- mask::r-- other::---, as the system stores an ACL
    const QByteArray acl = QByteArray::fromHex("02000000"
                                               "01000600ffffffff"
                                               "0200040039300000"
                                               "04000400ffffffff"
                                               "10000400ffffffff"
                                               "20000000ffffffff");
    QByteArray name, value;
    if (what == u"user") {
        name = "user.velmora.note";
        value = "kept, as it was";
    } else if (what == u"acl") {
        name = "system.posix_acl_access";
        value = acl;
    }
    if (!name.isEmpty() && ::setxattr(path.constData(), name.constData(), value.constData(),
                                      size_t(value.size()), 0) != 0)
        QSKIP(qPrintable(QStringLiteral("the file system keeps no %1 here (%2)")
                             .arg(QString::fromLatin1(name), qt_error_string(errno))));
    if (what == u"owner") {
        if (::geteuid() != 0)
            QSKIP("only root may give a file to another user");
        QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
    }
    const struct stat before = stat_of(t.path);
    QString why;
    QVERIFY2(vm::save_bytes(t.path, "new drawing\n", &why), qPrintable(why));
    QCOMPARE(contents(t.path), QByteArray("new drawing\n"));
    const struct stat after = stat_of(t.path);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    if (!name.isEmpty()) {
        QByteArray got(256, '\0');
        const ssize_t n =
            ::getxattr(path.constData(), name.constData(), got.data(), size_t(got.size()));
        QVERIFY2(n >= 0, qPrintable(qt_error_string(errno)));
        got.truncate(qsizetype(n));
        QCOMPARE(got, value);
    }
    QCOMPARE(temporaries(t.dir.path()), QStringList{});
}

// A folder that forbids the save says so, and the file and the folder stay as they were.
void TestAtomicFile::folderRefuses_data()
{
    QTest::addColumn<int>("folder_mode");
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<bool>("other_user");  // the saver is not the file's nor the folder's owner
    QTest::addColumn<QString>("reason");
    QTest::newRow("a write-protected folder")
        << 0555 << true << false << "the file's folder is write-protected (Permission denied)";
    QTest::newRow("a write-protected folder, a new file")
        << 0555 << false << false << "the file's folder is write-protected (Permission denied)";
    QTest::newRow("a sticky folder, another user's file")
        << 01777 << true << true
        << "the folder does not allow replacing another user's file: it is sticky (Operation "
           "not permitted)";
}

void TestAtomicFile::folderRefuses()
{
    QFETCH(int, folder_mode);
    QFETCH(bool, earlier);
    QFETCH(bool, other_user);
    QFETCH(QString, reason);
    if (other_user && ::geteuid() != 0)
        QSKIP("needs a file of another user: run as root");
    QTemporaryDir dir;
    QCOMPARE(::chmod(native(dir.path()).constData(), 0755), 0);  // nobody may pass
    const QString folder = dir.filePath(QStringLiteral("f"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/a.dxf");
    if (earlier) {
        QVERIFY(vm::save_bytes(path, kEarlier));
        QCOMPARE(::chmod(native(path).constData(), 0666), 0);
    }
    QCOMPARE(::chmod(native(folder).constData(), mode_t(folder_mode)), 0);
    QString why;
    bool saved = false, bound = false;
    {
        AsNobody saver;  // as root, a saver the folder's mode binds
        bound = saver.binds();
        if (bound)
            saved = vm::save_bytes(path, "new drawing\n", &why);
    }
    QCOMPARE(::chmod(native(folder).constData(), 0755), 0);
    if (!bound)
        QSKIP("root could not take another user's identity, and root may write anywhere");
    QVERIFY(!saved);
    QCOMPARE(why, reason);
    QCOMPARE(entries(folder), earlier ? QStringList{QStringLiteral("a.dxf")} : QStringList{});
    if (earlier)
        QCOMPARE(contents(path), kEarlier);
}

// A temporary file that a killed save left is removed by the next save to its folder; one a
// running save holds, a fresh one, and anything else of that name are left.
void TestAtomicFile::staleTemporaries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");  // file, fifo, link, linked (a file of two links)
    QTest::addColumn<int>("age");       // seconds since it was written
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("other_user");
    QTest::addColumn<bool>("removed");
    const QString ours = QStringLiteral(".velmora-0123456789uv.tmp");
    QTest::newRow("left by a killed save") << ours << "file" << 3600 << false << false << true;
    QTest::newRow("held by a running save") << ours << "file" << 3600 << true << false << false;
    QTest::newRow("just made") << ours << "file" << 0 << false << false << false;
    QTest::newRow("a FIFO of that name") << ours << "fifo" << 3600 << false << false << false;
    QTest::newRow("a symbolic link of that name")
        << ours << "link" << 3600 << false << false << false;
    QTest::newRow("a file of two links") << ours << "linked" << 3600 << false << false << false;
    QTest::newRow("another user's") << ours << "file" << 3600 << false << true << false;
    QTest::newRow("a name of another shape") << ".velmora-abc.tmp"
                                             << "file" << 3600 << false << false << false;
}

void TestAtomicFile::staleTemporaries()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(int, age);
    QFETCH(bool, locked);
    QFETCH(bool, other_user);
    QFETCH(bool, removed);
    if (other_user && ::geteuid() != 0)
        QSKIP("needs a file of another user: run as root");
    const Target t(true);
    const QString left = t.dir.filePath(name);
    const QString elsewhere = t.dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(vm::save_bytes(elsewhere, "not a temporary file\n"));
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(native(left).constData(), 0644), 0);
    else if (kind == u"link")
        QVERIFY(QFile::link(QStringLiteral("elsewhere"), left));
    else if (kind == u"linked")
        QCOMPARE(::link(native(elsewhere).constData(), native(left).constData()), 0);
    else
        QVERIFY(QFile(left).open(QIODevice::WriteOnly));
    if (other_user)
        QCOMPARE(::lchown(native(left).constData(), 65534, 65534), 0);
    QVERIFY(set_back(left, age));
    int held = -1;
    if (locked) {
        held = ::open(native(left).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
    }
    QString why;
    const bool saved = vm::save_bytes(t.path, "new drawing\n", &why);
    if (held >= 0)
        ::close(held);
    QVERIFY2(saved, qPrintable(why));
    QCOMPARE(QFileInfo::exists(left) || QFileInfo(left).isSymLink(), !removed);
    QCOMPARE(contents(elsewhere), QByteArray("not a temporary file\n"));
    QCOMPARE(temporaries(t.dir.path()), removed ? QStringList{} : QStringList{name});
}

// Another program changes the folder between the steps of a commit: what it put at the
// temporary name or at the target is never removed; a file swapped for the one opened is
// not replaced.
void TestAtomicFile::swappedDuringCommit_data()
{
    QTest::addColumn<int>("links");
    // "step:what", what: fifo, file (put at that name), link (a second link made to it)
    QTest::addColumn<QStringList>("swaps");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("at_target");  // file (the new bytes), other, fifo, earlier
    QTest::newRow("a FIFO where the old file is about to go")
        << 1 << QStringList{"unlinking:fifo"} << ""
        << "file";
    QTest::newRow("a FIFO where the copy written in place is about to go")
        << 2 << QStringList{"unlinking:fifo"} << ""
        << "file";
    QTest::newRow("a FIFO at the target, another where the file goes back")
        << 1 << QStringList{"written:fifo", "unlinking:fifo"}
        << "the target is a named pipe (FIFO), not a regular file"
        << "fifo";
    QTest::newRow("another file at the target")
        << 1 << QStringList{"written:file"} << "the file changed while it was saved"
        << "other";
    QTest::newRow("a second link made meanwhile")
        << 1 << QStringList{"written:link"} << "the file changed while it was saved"
        << "earlier";
    QTest::newRow("another file at the target of two links")
        << 2 << QStringList{"written:file"} << "the file changed while it was saved"
        << "other";
}

void TestAtomicFile::swappedDuringCommit()
{
    QFETCH(int, links);
    QFETCH(QStringList, swaps);
    QFETCH(QString, reason);
    QFETCH(QString, at_target);
    const Target t(true);
    const QString second = t.dir.filePath(QStringLiteral("second.dxf"));
    if (links > 1)
        QCOMPARE(::link(native(t.path).constData(), native(second).constData()), 0);
    QStringList fifos;  // where each FIFO was put
    int made = 0;
    const Hook hook([&](const char *step, const QString &temp) {
        if (swaps.isEmpty() || swaps.first().section(u':', 0, 0) != QLatin1String(step))
            return;
        const QString what = swaps.takeFirst().section(u':', 1);
        // "written" changes the target, "unlinking" the name about to be removed.
        const QString at = QLatin1String(step) == u"written" ? t.path : temp;
        const QString made_here = t.dir.filePath(QStringLiteral("made%1").arg(made++));
        if (what == u"link") {
            ::link(native(at).constData(), native(second).constData());
            return;
        }
        if (what == u"fifo") {
            ::mkfifo(native(made_here).constData(), 0644);
            fifos << at;
        } else {
            QFile f(made_here);
            if (f.open(QIODevice::WriteOnly))
                f.write("other\n");
        }
        ::rename(native(made_here).constData(), native(at).constData());
    });
    QString why;
    const bool saved = vm::save_bytes(t.path, "new drawing\n", &why);
    QCOMPARE(why, reason);
    QCOMPARE(saved, reason.isEmpty());
    QVERIFY2(swaps.isEmpty(), qPrintable(swaps.join(u' ')));
    for (const QString &fifo : fifos)
        QCOMPARE(entry_kind(fifo), QStringLiteral("fifo"));
    if (at_target == u"file")
        QCOMPARE(contents(t.path), QByteArray("new drawing\n"));
    else if (at_target == u"other")
        QCOMPARE(contents(t.path), QByteArray("other\n"));
    else if (at_target == u"earlier")
        QCOMPARE(contents(t.path), kEarlier);
    else
        QCOMPARE(entry_kind(t.path), at_target);
    if (QFileInfo::exists(second))  // a second link to the file opened
        QCOMPARE(contents(second), saved ? QByteArray("new drawing\n") : kEarlier);
    // Beside them, only the FIFOs put at the temporary name.
    QCOMPARE(temporaries(t.dir.path()).size(),
             int(std::count_if(fifos.begin(), fifos.end(),
                               [&](const QString &f) { return f != t.path; })));
}

// A save killed midway leaves its temporary file, which the next save to the folder
// removes; a save still running there keeps its own and commits it.
void TestAtomicFile::interruptedSaves()
{
    const Target t(true);
    AtomicFile running(t.dir.filePath(QStringLiteral("b.dxf")));
    QVERIFY(running.open());
    QCOMPARE(running.write("running\n", 8), qint64(8));
    const QStringList own = temporaries(t.dir.path());
    QCOMPARE(own.size(), 1);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        AtomicFile f(t.path);
        if (f.open())
            f.write(QByteArray(3 * kMiB, 'k'));
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const QStringList both = temporaries(t.dir.path());
    QCOMPARE(both.size(), 2);
    for (const QString &name : both)  // as if both had been left long ago
        QVERIFY(set_back(t.dir.filePath(name), 3600));

    QString why;
    QVERIFY2(vm::save_bytes(t.path, "new drawing\n", &why), qPrintable(why));
    QCOMPARE(temporaries(t.dir.path()), own);  // the killed save's went, the running one's stays
    QCOMPARE(contents(t.path), QByteArray("new drawing\n"));
    QVERIFY2(running.commit(), qPrintable(running.reason()));
    QCOMPARE(contents(t.dir.filePath(QStringLiteral("b.dxf"))), QByteArray("running\n"));
    QCOMPARE(temporaries(t.dir.path()), QStringList{});
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "test_atomic_file.moc"
