// Saving through vm::AtomicFile: the target changes only when everything was written; a
// write that fails half-way (a file-size limit, as on a full disk), a place that cannot be
// written, a cancel or a forgotten commit leave an earlier file as it was and nothing beside
// it, and the reason is the system's. A target that is no regular file (a FIFO, a device, a
// loop of symbolic links, a chain longer than the system follows) is refused as it stands
// and as it stands when the file is committed; a link to a file is saved through. Names of
// every legal length are saved, permissions and the set-group-ID bit kept.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
    QTest::newRow("a file where nothing was") << false << "file"
                                              << "";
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

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "test_atomic_file.moc"
