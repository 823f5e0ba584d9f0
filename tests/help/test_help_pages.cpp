// The help pages the program ships: the titles and anchors that the tabs open exist,
// the section lookups land on the intended pages, every page reads as UTF-8 and every
// local link, picture and anchor it names exists. Nothing points outside the folder.
#include "help/help_content.h"
#include "help/help_navigation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QUrl>

using namespace vm::help;

namespace {
// The macro and the literal are joined at compile time, so the pages are read from the source tree
// and not from the working directory.
const QString kShipped =
    QStringLiteral(VELMORA_SOURCE_DIR "/assets/files/Velmora HELP/HELPContent");

QSet<QString> ids_of(const QString &html)
{
    // Takes double-quoted, non-empty values only: id="_1.4" yields _1.4. The set folds repeated
    // ids into one.
    static const QRegularExpression re(QStringLiteral("\\bid=\"([^\"]+)\""));
    QSet<QString> ids;
    for (auto it = re.globalMatch(html); it.hasNext();)
        ids.insert(it.next().captured(1));
    return ids;
}
}  // namespace

class TestHelpPages : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot first and skips the tests if it fails, so they can rely on the
    // members it fills. Each slot ending in _data supplies the rows for the test of the same name.
    void initTestCase();
    void tab_chapters_exist_data();
    void tab_chapters_exist();
    void sections_land_on_their_pages_data();
    void sections_land_on_their_pages();
    void pages_are_sound();

private:
    DocStructure m_structure;
    Contents m_contents;
    DocPaths m_docs;
};

void TestHelpPages::initTestCase()
{
    m_structure = scan_help_directory(kShipped);
    build_contents(m_structure, m_contents, m_docs);
    // A floor on the page count, since the loops over chapters and pages would pass without
    // checking anything if the scan came back empty.
    QVERIFY(m_docs.size() >= 15);
    // Chapters in number order, each with at least one page.
    QStringList names;
    for (const auto &c : m_structure) {
        names << c.name;
        QVERIFY2(!c.docs.empty(), qPrintable(c.name));
    }
    QCOMPARE(names.first(), QStringLiteral("1软件简介"));
    // mid(2, 5) takes indices 2 to 6, the chapters numbered 3 to 7 that the tabs refer to.
    QCOMPARE(names.mid(2, 5), (QStringList{"3板式塔工艺条件图", "4板式塔塔板布置图",
                                           "5逐板计算理论板", "6图解求理论板", "7简洁计算理论板"}));
}

void TestHelpPages::tab_chapters_exist_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("chapter");
    QTest::newRow("condition diagram") << 0 << "3板式塔工艺条件图";
    QTest::newRow("tray layout") << 1 << "4板式塔塔板布置图";
    QTest::newRow("plate by plate") << 2 << "5逐板计算理论板";
    QTest::newRow("graphical") << 3 << "6图解求理论板";
    QTest::newRow("shortcut") << 4 << "7简洁计算理论板";
}

void TestHelpPages::tab_chapters_exist()
{
    QFETCH(int, tab);
    QFETCH(QString, chapter);
    // The help button's lookup is exact: each tab's title is a page of its own chapter.
    const QString *path = m_docs.find(tab_help_title(tab));
    QVERIFY2(path, qPrintable(tab_help_title(tab)));
    // The name of the folder holding the page is its chapter, so a page with the right title in
    // another chapter still fails.
    QCOMPARE(QFileInfo(*path).dir().dirName(), chapter);
}

void TestHelpPages::sections_land_on_their_pages_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("anchors");
    QTest::newRow("3.2") << "3.2"
                         << "3.2 输入参数说明" << QStringList{"_1.4", "_2", "_3"};
    QTest::newRow("3.3") << "3.3"
                         << "3.3 塔总高与操作面板" << QStringList{"_1"};
    QTest::newRow("4.2") << "4.2"
                         << "4.2 输入参数说明" << QStringList{"_1", "_5"};
}

void TestHelpPages::sections_land_on_their_pages()
{
    QFETCH(QString, section);
    QFETCH(QString, title);
    QFETCH(QStringList, anchors);
    const auto *entry = find_section_document(m_docs, section);
    QVERIFY(entry);
    // The titles of 3.2 and 4.2 differ only in their number, so the whole title is compared.
    QCOMPARE(entry->first, title);
    const auto html = read_file_content(entry->second);
    QVERIFY(html.has_value());
    const QSet<QString> ids = ids_of(*html);
    for (const QString &a : anchors)
        QVERIFY2(ids.contains(a), qPrintable(a));
}

void TestHelpPages::pages_are_sound()
{
    // Unlike the id pattern this accepts an empty value, which then counts as a link to the page
    // itself.
    static const QRegularExpression ref(QStringLiteral("\\b(?:href|src)=\"([^\"]*)\""));
    int links = 0;
    for (const auto &[title, path] : m_docs.entries()) {
        const auto html = read_file_content(path);
        QVERIFY2(html.has_value(), qPrintable(path));
        QVERIFY2(html->contains(QStringLiteral("<title>") + title + QStringLiteral("</title>")),
                 qPrintable(path));
        QVERIFY2(html->contains(QStringLiteral("href=\"../styles.css\"")), qPrintable(path));
        QVERIFY2(!html->contains(QStringLiteral("<script")), qPrintable(path));
        const QSet<QString> ids = ids_of(*html);
        const QDir folder = QFileInfo(path).dir();
        for (auto it = ref.globalMatch(*html); it.hasNext();) {
            const QUrl url(it.next().captured(1));
            ++links;
            QVERIFY2(url.scheme().isEmpty(), qPrintable(path + u' ' + url.toString()));
            // A bare "#_5" has no path and means the current page; "../styles.css" is resolved
            // from the page's chapter folder.
            const QString target =
                url.path().isEmpty() ? path : folder.absoluteFilePath(url.path());
            QVERIFY2(QFileInfo::exists(target), qPrintable(path + u' ' + url.toString()));
            // cleanPath folds the ".." parts first. Unfolded, a path climbing out of the help
            // folder would still begin with that folder's name and pass.
            QVERIFY2(QDir::cleanPath(QFileInfo(target).absoluteFilePath())
                         .startsWith(QFileInfo(kShipped).absoluteFilePath()),
                     qPrintable(url.toString()));
            if (url.hasFragment()) {
                // Links within the page reuse the ids already collected; other targets are read
                // again for each link.
                const QSet<QString> target_ids =
                    target == path ? ids : ids_of(*read_file_content(target));
                QVERIFY2(target_ids.contains(url.fragment()),
                         qPrintable(path + u' ' + url.toString()));
            }
        }
    }
    // Counts every href and src, repeats included, so a pattern that stopped matching cannot let
    // the loop pass unnoticed.
    QVERIFY(links > 100);
}

QTEST_GUILESS_MAIN(TestHelpPages)
#include "test_help_pages.moc"
