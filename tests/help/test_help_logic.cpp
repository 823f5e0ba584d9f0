// The help browser's decisions, driven without a web view: titles, the folder scan,
// file reading, history, excerpts and highlighting, the page text cache, the searches
// and their merge, link routing, templates and the escaping of outside text.
#include "help/help_content.h"
#include "help/help_navigation.h"
#include "help/help_routing.h"
#include "help/help_text.h"
#include "help_test_util.h"

#include <QCoreApplication>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

using namespace vm::help;
using helptest::CaptureLog;

namespace {

// "chapter[title=path;title=path]|chapter[]" with paths relative to the scanned folder.
QString describe(const DocStructure &s, const QString &root)
{
    QStringList chapters;
    for (const auto &c : s) {
        QStringList docs;
        for (const auto &d : c.docs) {
            QString p = d.path;
            // A path that does not start with the root is kept whole, so a scan that changed the
            // prefix shows up in the comparison instead of being trimmed to something that looks
            // right.
            if (p.startsWith(root + u'/'))
                p = p.mid(root.size() + 1);
            docs << d.title + u'=' + p;
        }
        chapters << c.name + u'[' + docs.join(u';') + u']';
    }
    return chapters.join(u'|');
}

// Builds the title-to-path list in the order given. The order is part of the fixture: lookups such
// as find_section_document and title_for_path are expected to answer with the earliest entry that
// fits. The literals are decoded as UTF-8 so that Chinese titles survive.
DocPaths paths_of(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    DocPaths p;
    for (const auto &[t, v] : entries)
        p.set(QString::fromUtf8(t), QString::fromUtf8(v));
    return p;
}

// A host that records what the router asks of the window.
class FakeHost : public HelpHost {
public:
    // Handed out by reference, so entries inserted here are what the router sees when it asks. The
    // routing test fills it with search_result_key names before any request is made.
    QHash<QString, QString> map;
    // Paths in the order they were asked for. An empty list joins to an empty string, which is how
    // the routing rows say that no page was opened.
    QStringList opened;
    const QHash<QString, QString> &search_result_paths() const override { return map; }
    void open_linked_page(const QString &p) override { opened << p; }
};

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot named like a test plus
// _data supplies the rows for it. The tests write their fixtures under relative paths, so they
// depend on the current folder; a test that changes it has to put it back.
class TestHelpLogic : public QObject {
    Q_OBJECT
private slots:
    void titles_data();
    void titles();
    void scan_data();
    void scan();
    void scan_missing_folder_and_file();
    void scan_undecodable_name();
    void read_file_data();
    void read_file();
    void history_data();
    void history();
    void excerpts_data();
    void excerpts();
    void highlighting_data();
    void highlighting();
    void page_text_strips_tags_and_decodes();
    void cache_eviction();
    void content_search_through_cache();
    void title_search_and_merge();
    void result_paths_and_page();
    void tree_selection_data();
    void tree_selection();
    void title_by_path();
    void routing_data();
    void routing();
    void local_requests_data();
    void local_requests();
    void templates_data();
    void templates();
    void escaping_hostile_text();
    void page_frame_and_fonts();
    void scroll_scripts();
    void section_lookup_data();
    void section_lookup();
    void help_log_setup();
};

void TestHelpLogic::titles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    // The rows fix one rule: when a name starts with a digit and has an ASCII dot in it, one space
    // goes after the leading run of digits and dots, provided something follows that run. So
    // "2a.b" has the run "2" and becomes "2 a.b", while "3.1" has nothing after its run and stays.
    // "3.1 概述" gains a second space because an existing one is not looked for. Full-width and
    // circled digits and superscripts count as digits, the Roman numeral Ⅲ does not, and a
    // full-width dot is not a dot.
    const char *rows[][2] = {
        {"3.1概述", "3.1 概述"},
        {"3.1.2安装说明", "3.1.2 安装说明"},
        {"10.2版本说明", "10.2 版本说明"},
        {"3.概述", "3. 概述"},
        {"1..2概述", "1..2 概述"},
        {"3.1-概述", "3.1 -概述"},
        {"2a.b", "2 a.b"},
        {"３.１概述", "３.１ 概述"},
        {"①.概述", "①. 概述"},
        {"3.1 概述", "3.1  概述"},
        {"3.1", "3.1"},
        {"3.1.", "3.1."},
        {"12", "12"},
        {"3概述", "3概述"},
        {"3 概述", "3 概述"},
        {"３．１概述", "３．１概述"},
        {"概述3.1", "概述3.1"},
        {".3概述", ".3概述"},
        {"一.概述", "一.概述"},
        {"", ""},
        {".html", ".html"},
        {"5逐板计算理论板", "5逐板计算理论板"},
        {"².x", "². x"},
        {"Ⅲ.x", "Ⅲ.x"},
    };
    // The row name comes from the input, except for the empty input, whose first character is the
    // terminator; it is given the name "empty" so that a failure can be told apart.
    for (const auto &r : rows)
        QTest::newRow(r[0][0] ? r[0] : "empty")
            << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1]);
}

void TestHelpLogic::titles()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QCOMPARE(format_document_title(name), title);
}

void TestHelpLogic::scan_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");
    // A page whose base name equals its folder's name takes that name as its title untouched. That
    // is why 3.1x below stays "3.1x", where the general formatting would give "3.1 x".
    QTest::newRow("single-page chapter keeps its name")
        << QStringList{"A/A.html", "A/a.png"} << "A[A=A/A.html]";
    QTest::newRow("single-page name is not formatted")
        << QStringList{"3.1x/3.1x.html"} << "3.1x[3.1x=3.1x/3.1x.html]";
    // Order follows the file names, not the formatted titles: "3.1A" comes before "B" because the
    // digit sorts first. The space is added after that.
    QTest::newRow("two pages are formatted, name order")
        << QStringList{"A/B.html", "A/3.1A.html"} << "A[3.1 A=A/3.1A.html;B=A/B.html]";
    QTest::newRow("case differs: no single page") << QStringList{"A/a.html"} << "A[a=A/a.html]";
    QTest::newRow("chapter without documents") << QStringList{"A/notes.txt", "A/pic.png"} << "A[]";
    QTest::newRow("nested folders are flat chapters, pre-order")
        << QStringList{"A/B/x.html", "A/y.html", "C/z.html"}
        << "A[y=A/y.html]|B[x=A/B/x.html]|C[z=C/z.html]";
    // Chapters are keyed by the bare folder name and stand where the name was first met. Walking A
    // meets img before B is reached, so img comes second and later takes in b.html from B/img as
    // well.
    QTest::newRow("same folder name twice joins one chapter")
        << QStringList{"A/img/a.html", "B/img/b.html", "B/q.html"}
        << "A[]|img[a=A/img/a.html;b=B/img/b.html]|B[q=B/q.html]";
    // The folder name is compared with its case, so "equations" is an ordinary chapter. Leaving
    // out Equations itself does not stop the walk, and D below it still becomes a chapter.
    QTest::newRow("Equations: no chapter, files skipped, sub-folders kept")
        << QStringList{"Equations/e.html", "Equations/D/d.html", "equations/f.html"}
        << "D[d=Equations/D/d.html]|equations[f=equations/f.html]";
    // Just the last suffix is removed, so X.html.html has the title "X.html". A file called .html
    // keeps its whole name as the title instead of ending up with an empty one. It sorts first
    // because a dot comes before X.
    QTest::newRow("only .html counts, exactly")
        << QStringList{"A/X.HTML", "A/X.htm", "A/X.html.bak", "A/X.html.html", "A/.html"}
        << "A[.html=A/.html;X.html=A/X.html.html]";
    QTest::newRow("files in the help folder are ignored") << QStringList{"top.html", "A/"} << "A[]";
    QTest::newRow("only top files: empty") << QStringList{"top.html"} << "";
    // A DocStructure can hold the same title twice under different chapters. A DocPaths list is
    // looked up by title, so code that turns one into the other has to be aware of such pairs.
    QTest::newRow("duplicate titles both stay")
        << QStringList{"A/1.1x.html", "B/1.1x.html"} << "A[1.1 x=A/1.1x.html]|B[1.1 x=B/1.1x.html]";
}

void TestHelpLogic::scan()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    // The tree is created under the single-slash spelling and scanned under the doubled one. Both
    // name the same folder on disk, so a scan that tidied its paths would still find the files but
    // would break the prefix check below.
    const QString root = QStringLiteral("scan_fixture//HELPContent");
    helptest::build_tree(QStringLiteral("scan_fixture/HELPContent"), files);
    CaptureLog log;
    const DocStructure s = scan_help_directory(root);
    QCOMPARE(describe(s, root), expected);
    // Paths keep the folder as passed, doubled separator included.
    for (const auto &c : s)
        for (const auto &d : c.docs)
            QVERIFY(d.path.startsWith(root + u'/'));
    // A successful scan logs exactly one line, however many chapters it found. The duration in the
    // middle differs between runs, so just the head and the tail of the line are compared.
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.lines()[0].startsWith(QStringLiteral("INFO|扫描完成，耗时: ")));
    QVERIFY(log.lines()[0].endsWith(QStringLiteral("秒")));
}

void TestHelpLogic::scan_missing_folder_and_file()
{
    CaptureLog log;
    // Removes what an earlier run may have left, since the case needs the folder to be truly
    // absent.
    QDir(QStringLiteral("nowhere")).removeRecursively();
    QVERIFY(scan_help_directory(QStringLiteral("nowhere//HELPContent")).empty());
    QCOMPARE(log.lines(),
             QStringList{QStringLiteral("ERROR|错误: 帮助文档目录 nowhere//HELPContent 不存在")});
    log.clear();
    // A plain file at the path passes the existence check. The scan then finds nothing inside it
    // and ends with the normal closing line, not with the error used for a missing path.
    helptest::write_file(QStringLiteral("a_file"), "x");
    QVERIFY(scan_help_directory(QStringLiteral("a_file")).empty());
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.lines()[0].startsWith(QStringLiteral("INFO|扫描完成")));
}

void TestHelpLogic::scan_undecodable_name()
{
    // A file name that is not UTF-8 cannot be named in the program's text; the scan
    // leaves it out and goes on with the rest.
    helptest::build_tree(QStringLiteral("odd/HELPContent"), {"A/ok.html"});
    // The bytes 0xFF and 0xFE cannot occur in valid UTF-8. The name is put together as raw bytes
    // and created with open(), because a QString could not carry these bytes through to the file
    // system.
    const QByteArray raw =
        QFile::encodeName(QStringLiteral("odd/HELPContent/A/")) + QByteArray("\xff\xfe.html");
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    // Some file systems refuse such a name. QVERIFY then ends the test here, before the scan could
    // pass without having met the odd file.
    QVERIFY(fd >= 0);
    ::close(fd);
    CaptureLog log;
    const DocStructure s = scan_help_directory(QStringLiteral("odd/HELPContent"));
    QCOMPARE(describe(s, QStringLiteral("odd/HELPContent")), QStringLiteral("A[ok=A/ok.html]"));
}

void TestHelpLogic::read_file_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    // Holds the fixed head of the message; the test appends the path to it. For rows that succeed
    // it is empty and not used.
    QTest::addColumn<QString>("log");
    // An empty file gives a value that holds an empty string. That is different from the empty
    // optional of a failed read, and callers have to test has_value() and not the text.
    QTest::newRow("empty file is text") << QByteArray() << true << QString() << QString();
    QTest::newRow("BOM kept") << QByteArray("\xEF\xBB\xBFok") << true << QStringLiteral("\uFEFFok")
                              << QString();
    // The pair CR LF turns into one line feed, not two: the 7 bytes here become the 6 characters
    // "a\nb\nc\n".
    QTest::newRow("CRLF and CR become LF")
        << QByteArray("a\r\nb\rc\n") << true << QStringLiteral("a\nb\nc\n") << QString();
    QTest::newRow("Chinese") << QByteArray("塔板") << true << QStringLiteral("塔板") << QString();
    // A hex escape takes in as many hex digits as follow it. It ends after FF here because "g" is
    // not one; a following text that began with a letter from a to f would be swallowed into the
    // escape.
    QTest::newRow("one bad byte") << QByteArray("good\xFFgood") << false << QString()
                                  << QStringLiteral("ERROR|文件编码错误: ");
    // E5 A1 are the first two of the three bytes that encode 塔. The unfinished character at the
    // end fails the whole read, and the readable "ab" is not returned.
    QTest::newRow("cut sequence at end")
        << QByteArray("ab\xE5\xA1") << false << QString() << QStringLiteral("ERROR|文件编码错误: ");
}

void TestHelpLogic::read_file()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QString, log);
    const QString path = QStringLiteral("read_fixture.html");
    QFile::remove(path);
    helptest::write_file(path, bytes);
    CaptureLog capture;
    const auto result = read_file_content(path);
    // This has to come before the dereference below. QCOMPARE leaves the test when it fails, so
    // *result is not reached on an empty optional.
    QCOMPARE(result.has_value(), ok);
    if (ok) {
        QCOMPARE(*result, text);
        QVERIFY(capture.lines().isEmpty());
    } else {
        QCOMPARE(capture.lines(), QStringList{log + path});
    }
}

void TestHelpLogic::history_data()
{
    // Steps: "v:X" visit, "b" back, "f" forward. Then entries, index, Back, Forward.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("forward");
    // The index is -1 while there are no entries and otherwise a position in the list. Back is
    // possible above 0, forward below the last position.
    QTest::newRow("empty") << ""
                           << "" << -1 << false << false;
    QTest::newRow("single page") << "v:A"
                                 << "A" << 0 << false << false;
    QTest::newRow("at the end") << "v:A v:B"
                                << "A,B" << 1 << true << false;
    QTest::newRow("back to the start") << "v:A v:B b"
                                       << "A,B" << 0 << false << true;
    QTest::newRow("back and forward") << "v:A v:B b f"
                                      << "A,B" << 1 << true << false;
    QTest::newRow("middle") << "v:A v:B v:C b"
                            << "A,B,C" << 1 << true << true;
    // Three visits put the index at 2 and two steps back bring it to 0. The visit to D then drops
    // B and C, appends D and moves the index to 1.
    QTest::newRow("visit from the start cuts") << "v:A v:B v:C b b v:D"
                                               << "A,D" << 1 << true << false;
    // Visiting the page that is already next is not treated as a step forward: B and C are dropped
    // and B is appended again, so C can no longer be reached.
    QTest::newRow("visit of the next entry still cuts") << "v:A v:B v:C b b v:B"
                                                        << "A,B" << 1 << true << false;
    QTest::newRow("same page twice stands twice") << "v:A v:B v:B"
                                                  << "A,B,B" << 2 << true << false;
    QTest::newRow("back at start and forward at end do nothing") << "v:A b b f f"
                                                                 << "A" << 0 << false << false;
}

void TestHelpLogic::history()
{
    QFETCH(QString, steps);
    QFETCH(QString, entries);
    QFETCH(int, index);
    QFETCH(bool, back);
    QFETCH(bool, forward);
    NavigationHistory h;
    // Skipping empty parts matters for the "empty" row. A plain split of an empty string gives one
    // empty step, which would fall into the last branch and call forward().
    for (const QString &s : steps.split(u' ', Qt::SkipEmptyParts)) {
        if (s.startsWith(QLatin1String("v:")))
            h.add(s.mid(2));
        else if (s == QLatin1String("b"))
            h.back();
        else
            h.forward();
    }
    QCOMPARE(QStringList(h.entries().begin(), h.entries().end()).join(u','), entries);
    QCOMPARE(h.index(), index);
    QCOMPARE(h.can_go_back(), back);
    QCOMPARE(h.can_go_forward(), forward);
}

void TestHelpLogic::excerpts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("expected");
    // Character i of the filler is the digit i % 10, so a window that is off by one gives
    // different text and the comparison notices it.
    auto filler = [](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + i % 10);
        return s;
    };
    // Overwrites four characters instead of inserting them, so the text keeps its length. The
    // capitals make each of these rows check as well that the lower-case term is found whatever
    // its case.
    auto with_term_at = [&](int len, int pos) {
        QString s = filler(len);
        s.replace(pos, 4, QStringLiteral("WXYZ"));
        return s;
    };
    const QString t10 = with_term_at(1000, 10), t500 = with_term_at(1000, 500),
                  t996 = with_term_at(1000, 996);
    // The window is the hit plus 75 characters on each side, cut at the ends of the text. With the
    // hit at 10 it runs from 0 to 10 + 4 + 75 = 89, and dots are added just on the side where text
    // was left out.
    QTest::newRow("near the start") << t10 << "wxyz" << t10.left(89) + "...";
    // The window starts at 500 - 75 = 425 and is 75 + 4 + 75 = 154 characters long.
    QTest::newRow("in the middle") << t500 << "wxyz"
                                   << "..." + t500.mid(425, 154) + "...";
    // The window starts at 996 - 75 = 921 and runs to the end of the text, so no dots follow it.
    QTest::newRow("at the end") << t996 << "wxyz"
                                << "..." + t996.mid(921);
    const QString t100 = with_term_at(100, 50);
    // The window would run from -25 to 129 and is cut to the whole 100 characters, which leaves
    // nothing to mark with dots.
    QTest::newRow("short text whole") << t100 << "wxyz" << t100;
    // Without a hit the excerpt is the first 150 characters. Dots follow when the text is longer
    // than that, so the rows with 150 and 151 characters stand on either side of the limit.
    QTest::newRow("no hit, long") << filler(200) << "@@" << filler(200).left(150) + "...";
    QTest::newRow("no hit, exactly 150") << filler(150) << "@@" << filler(150);
    QTest::newRow("no hit, 151") << filler(151) << "@@" << filler(150) + "...";
    QTest::newRow("own case kept")
        << QStringLiteral("The Reflux Ratio") << "reflux" << QStringLiteral("The Reflux Ratio");
    // Code points, not UTF-16 units: a character outside the BMP counts once.
    const QString astral =
        QString(80, u'x') + QString::fromUcs4(U"\U0001F600") + QStringLiteral("hit");
    // The hit starts at code point 81, so the window starts at 6 and holds 75 + 3 = 78 code
    // points. The emoji takes two UTF-16 units, hence right(79). Counting in units would start one
    // character later and lose an x.
    QTest::newRow("astral characters count once") << astral << "hit"
                                                  << "..." + astral.right(79);
}

void TestHelpLogic::excerpts()
{
    QFETCH(QString, text);
    QFETCH(QString, term);
    QFETCH(QString, expected);
    QCOMPARE(extract_context(text, term), expected);
}

void TestHelpLogic::highlighting_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("expected");
    // The rows are built from the same constants as the code under test, so a change to the
    // highlight markup does not touch them.
    const QString o = HIGHLIGHT_OPEN, c = HIGHLIGHT_CLOSE;
    QTest::newRow("both cases, each kept")
        << "abc"
        << "ABC and abc" << o + "ABC" + c + " and " + o + "abc" + c;
    QTest::newRow("capital term") << "REFLUX"
                                  << "reflux Reflux" << o + "reflux" + c + " " + o + "Reflux" + c;
    QTest::newRow("dot is literal") << "1.2"
                                    << "132 1.2"
                                    << "132 " + o + "1.2" + c;
    QTest::newRow("brackets literal") << "(a)"
                                      << "a (a)"
                                      << "a " + o + "(a)" + c;
    // After a hit the search goes on behind it: "aaaa" gives hits at 0 and 2, and "aaa" gives one
    // at 0 with a single "a" left over.
    QTest::newRow("no overlap aaaa") << "aa"
                                     << "aaaa" << o + "aa" + c + o + "aa" + c;
    QTest::newRow("no overlap aaa") << "aa"
                                    << "aaa" << o + "aa" + c + "a";
    QTest::newRow("no hit unchanged") << "x"
                                      << "abc"
                                      << "abc";
    // The context is escaped as well as marked, so the two highlight markers are the only real
    // markup in the result.
    QTest::newRow("context escaped") << "b"
                                     << "a<b>&c"
                                     << "a&lt;" + o + "b" + c + "&gt;&amp;c";
    // The term has to be matched in its escaped form too. A raw "<b>" would not be found in text
    // that already reads "&lt;b&gt;".
    QTest::newRow("term with markup over escaped text") << "<b>"
                                                        << "x <b> y"
                                                        << "x " + o + "&lt;b&gt;" + c + " y";
    // The apostrophes of the sentence made by the title search come out as &#x27;, while the term
    // between them is still found and marked.
    QTest::newRow("title-hit sentence")
        << "塔板" << QStringLiteral("在文档标题中找到关键词 '塔板'")
        << QStringLiteral("在文档标题中找到关键词 &#x27;") + o + "塔板" + c + "&#x27;";
}

void TestHelpLogic::highlighting()
{
    QFETCH(QString, term);
    QFETCH(QString, context);
    QFETCH(QString, expected);
    QCOMPARE(highlight_search_text(term, context), expected);
}

void TestHelpLogic::page_text_strips_tags_and_decodes()
{
    // Tags vanish without leaving a space, so a word broken up by inline markup can be found as
    // one word.
    QCOMPARE(page_text(QStringLiteral("<p>R<b>e</b>flux</p>")), QStringLiteral("Reflux"));
    // The hexadecimal 3b1 and the decimal 945 are the same number and both give α. &nbsp; becomes
    // U+00A0, not an ordinary space, and an unknown entity stays as it was written.
    QCOMPARE(
        page_text(QStringLiteral("<p a=\"x\">x &lt; 1 &amp;&nbsp;y &#x3b1; &#945; &bogus;</p>")),
        QStringLiteral("x < 1 &\u00A0y α α &bogus;"));
    // A line break inside a tag is still part of the tag.
    QCOMPARE(page_text(QStringLiteral("a<span\nclass=q>b</span>")), QStringLiteral("ab"));
}

void TestHelpLogic::cache_eviction()
{
    CaptureLog log;
    ContentCache cache;
    QVERIFY(!cache.get(QStringLiteral("p")).has_value());
    cache.put(QStringLiteral("p0"), QString());
    QVERIFY(cache.get(QStringLiteral("p0")).has_value());  // an empty text is held
    // Together with p0 this makes exactly 100 entries, the limit, and none has been removed yet.
    for (int i = 1; i < 100; ++i)
        cache.put(QStringLiteral("p%1").arg(i), QStringLiteral("t"));
    QCOMPARE(cache.size(), 100);
    QVERIFY(cache.get(QStringLiteral("p0")).has_value());  // a lookup does not protect it
    // A store into the full map removes the oldest first, whatever path it stores,
    // even one that is held; the held path keeps its place.
    cache.put(QStringLiteral("p1"), QStringLiteral("new"));
    QVERIFY(!cache.get(QStringLiteral("p0")).has_value());
    QCOMPARE(cache.size(), 99);
    QCOMPARE(*cache.get(QStringLiteral("p1")), QStringLiteral("new"));
    QCOMPARE(cache.keys().front(), QStringLiteral("p1"));
    // The store before left 99 entries, so there is room for this one and nothing is removed. It
    // goes to the end as the newest.
    cache.put(QStringLiteral("P1"),
              QStringLiteral("other case"));  // letter case makes another entry
    QCOMPARE(cache.size(), 100);
    QCOMPARE(cache.keys().back(), QStringLiteral("P1"));
    // The order is now p1, p2 and so on up to p99, then P1. Although p1 was rewritten a moment
    // ago, it is still the oldest by first store and is the one to go, which leaves p2 in front.
    cache.put(QStringLiteral("p100"), QString());  // a new path at 100: the oldest goes
    QCOMPARE(cache.size(), 100);
    QCOMPARE(cache.keys().front(), QStringLiteral("p2"));
    QVERIFY(log.lines().isEmpty());  // debug lines are dropped at INFO

    // Below the limit, storing a held path again changes its text but neither its place nor the
    // number of entries.
    ContentCache small;
    small.put(QStringLiteral("a"), QStringLiteral("1"));
    small.put(QStringLiteral("b"), QStringLiteral("2"));
    small.put(QStringLiteral("a"), QStringLiteral("3"));
    QCOMPARE(small.size(), 2);
    QCOMPARE(small.keys(), (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    small.clear();
    QCOMPARE(small.size(), 0);
}

void TestHelpLogic::content_search_through_cache()
{
    CaptureLog log;
    DocPaths docs;
    for (int i = 0; i < 101; ++i)
        docs.set(QStringLiteral("T%1").arg(i), QStringLiteral("p%1").arg(i));
    int reads = 0;
    FileReader reader = [&](const QString &p) -> std::optional<QString> {
        ++reads;
        return QStringLiteral("<p>page ") + p + QStringLiteral(" body</p>");
    };
    ContentCache cache;
    SearchStats st;
    // More than 100 pages: every lookup misses, every search reads every file.
    for (int round = 0; round < 2; ++round) {
        // The statistics are set anew by each call, not added up: the second round also expects
        // 101 misses, not 202.
        search_html_content(docs, cache, reader, QStringLiteral("BODY"), &st);
        QCOMPARE(st.cache_hits, 0);
        QCOMPARE(st.cache_misses, 101);
        QCOMPARE(cache.size(), 100);
    }
    QVERIFY(log.lines().last().startsWith(QStringLiteral(
        "INFO|搜索完成，关键词: 'BODY'，找到 101 个结果，缓存命中: 0，缓存未命中: 101，耗时: ")));

    // At most 100 pages: the second search takes all from memory. Unreadable and
    // failing pages are skipped, counted as neither, and logged.
    DocPaths few = paths_of({{"A", "a"}, {"Bad", "bad"}, {"Gone", "gone"}, {"C", "c"}});
    // Covers the two ways a read can fail: an empty optional for a file that cannot be read, and
    // an exception from the reader. Neither may stop the search, so C, which comes after both,
    // must still be found.
    FileReader reader2 = [&](const QString &p) -> std::optional<QString> {
        if (p == QLatin1String("gone"))
            return std::nullopt;
        if (p == QLatin1String("bad"))
            throw std::runtime_error("boom");
        return QStringLiteral("<b>R</b>eflux in ") + p;
    };
    ContentCache c2;
    log.clear();
    SearchResults r = search_html_content(few, c2, reader2, QStringLiteral("reflux"), &st);
    QCOMPARE(int(r.size()), 2);
    QCOMPARE(r[0].title, QStringLiteral("A"));
    // The term is matched against the page text without its tags. In the source "<b>R</b>eflux"
    // the word is split, yet it is a hit and the excerpt is clean text.
    QCOMPARE(r[0].context, QStringLiteral("Reflux in a"));
    QCOMPARE(st.cache_misses, 2);
    QVERIFY(log.lines().contains(QStringLiteral("ERROR|搜索文件 bad 时出错: boom")));
    r = search_html_content(few, c2, reader2, QStringLiteral("reflux"), &st);
    // A and C come from memory this time. The two failing pages count as neither hit nor miss
    // again, so the totals are 2 and 0 and do not add up to the four documents.
    QCOMPARE(st.cache_hits, 2);
    QCOMPARE(st.cache_misses, 0);
    // Text only inside a tag is no hit.
    QVERIFY(search_html_content(few, c2, reader2, QStringLiteral("<b>"), &st).empty());
}

void TestHelpLogic::title_search_and_merge()
{
    // "1.1 Reflux" stands in two chapters, but a title leads to one path in docs. Both title hits
    // therefore carry b/r.html, which gives the merge below a duplicate to remove.
    Contents contents{
        {QStringLiteral("回流比章"), {QStringLiteral("1.1 Reflux"), QStringLiteral("1.2 x.y*")}},
        {QStringLiteral("B"), {QStringLiteral("1.1 Reflux"), QStringLiteral("2.1 other")}},
        {QStringLiteral("Empty"), {}}};
    DocPaths docs =
        paths_of({{"1.1 Reflux", "b/r.html"}, {"1.2 x.y*", "a/x.html"}, {"2.1 other", "b/o.html"}});
    // A term only in a chapter name gives no title hit.
    QVERIFY(search_tree_nodes(contents, docs, QStringLiteral("回流比")).empty());
    const SearchResults t = search_tree_nodes(contents, docs, QStringLiteral("REFLUX"));
    QCOMPARE(int(t.size()), 2);  // both items with the shared title
    QCOMPARE(t[0].title, QStringLiteral("1.1 Reflux"));
    QCOMPARE(t[0].path, QStringLiteral("b/r.html"));
    QCOMPARE(t[0].context, QStringLiteral("在文档标题中找到关键词 'REFLUX'"));
    QCOMPARE(t[0].type, QStringLiteral("title_match"));
    // The term is plain text, not a pattern: the dot and the star have to be there literally, and
    // "xy" does not match.
    QCOMPARE(int(search_tree_nodes(contents, docs, QStringLiteral("x.y*")).size()), 1);
    QVERIFY(search_tree_nodes(contents, docs, QStringLiteral("xy")).empty());

    const SearchResults content{{"2.1 other", "b/o.html", "text", ""},
                                {"1.1 Reflux", "b/r.html", "text", ""},
                                {"9 z", "z.html", "z", ""}};
    // Results are joined by path. The two title hits for b/r.html become one, the content hit for
    // the same path is dropped, and b/o.html and z.html follow in their own order: five results
    // in, three out.
    const SearchResults merged = merge_search_results(t, content);
    QCOMPARE(int(merged.size()), 3);
    QCOMPARE(merged[0].path, QStringLiteral("b/r.html"));
    QCOMPARE(merged[0].type, QStringLiteral("title_match"));  // title hit wins
    QCOMPARE(merged[1].path, QStringLiteral("b/o.html"));     // content hits after all title hits
    QCOMPARE(merged[2].path, QStringLiteral("z.html"));
    QVERIFY(merge_search_results({}, {}).empty());
}

void TestHelpLogic::result_paths_and_page()
{
    SearchResults results;
    for (int i = 0; i < 300; ++i)
        results.push_back(
            {QStringLiteral("T%1").arg(i), QStringLiteral("p%1").arg(i), QStringLiteral("c"), ""});
    // The keys count from 0 by position, and a long result list is not cut short.
    QHash<QString, QString> map = search_result_paths_for(results);
    QCOMPARE(map.size(), 300);
    QCOMPARE(map.value(QStringLiteral("search_result_0")), QStringLiteral("p0"));
    QCOMPARE(map.value(QStringLiteral("search_result_299")), QStringLiteral("p299"));
    // The position is that of the list passed in, not a lasting number of the page: the old
    // results 5 and 6 now have the keys 0 and 1. A map therefore has to come from the same list as
    // the page whose links use it.
    map = search_result_paths_for({results[5], results[6]});
    QCOMPARE(map.keys().size(), 2);
    QCOMPARE(map.value(QStringLiteral("search_result_1")), QStringLiteral("p6"));

    const QString body =
        build_search_results_content(QStringLiteral("c"), {results[0], results[1]});
    QVERIFY(body.startsWith(QStringLiteral(
        "\n<h1>搜索结果</h1>\n<p>您的搜索 <strong>\"c\"</strong> 返回了 2 个结果。</p>\n<hr>\n")));
    // The number in each link is the result's position, the same count that
    // search_result_paths_for puts into its keys. If one of the two started at 1, the links would
    // open the wrong pages.
    QVERIFY(body.contains(QStringLiteral("onclick=\"loadSearchResult(0)\"")));
    QVERIFY(body.contains(QStringLiteral("onclick=\"loadSearchResult(1)\"")));
    QVERIFY(!body.contains(QStringLiteral("loadSearchResult(2)")));
    QVERIFY(body.endsWith(QStringLiteral("</div>\n")));
    const QString page = search_results_page(QStringLiteral("c"), {results[0]});
    QVERIFY(page.contains(QStringLiteral(".search-highlight {")));
    QVERIFY(page.contains(QStringLiteral("window.location.href = target;")));
    QCOMPARE(page.count(QStringLiteral("qrc:///qtwebchannel/qwebchannel.js")), 2);
}

void TestHelpLogic::tree_selection_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("chapter");
    QTest::addColumn<int>("doc");
    // "Reflux Ratio" in the first chapter contains the title too. The exact comparison must run
    // through all the chapters before containment is tried at all, or that page would be chosen.
    QTest::newRow("exact in a later chapter beats containment earlier") << "Reflux" << 1 << 0;
    QTest::newRow("case differs: containment pass") << "reflux ratio" << 0 << 0;
    // Containment works in both directions and ignores case. A title here that contained an x
    // would match the document "x" of the first chapter, so new rows need to avoid that letter
    // unless they mean it.
    QTest::newRow("title contains a document title") << "2.1 Other and more" << 1 << 1;
    QTest::newRow("chapter names never match") << "Chapter A" << -1 << -1;
    // No document has an empty title, so the exact pass finds nothing; an empty string is
    // contained in any title, so the first document is the answer.
    QTest::newRow("empty title: first document") << "" << 0 << 0;
}

void TestHelpLogic::tree_selection()
{
    QFETCH(QString, title);
    QFETCH(int, chapter);
    QFETCH(int, doc);
    Contents contents{
        {QStringLiteral("Chapter A"), {QStringLiteral("Reflux Ratio"), QStringLiteral("x")}},
        {QStringLiteral("Chapter B"), {QStringLiteral("Reflux"), QStringLiteral("2.1 Other")}},
        {QStringLiteral("Chapter C"), {}}};
    const auto pos = find_tree_item(contents, title);
    // A chapter of -1 stands for "no answer expected", and the doc column is then not looked at.
    if (chapter < 0) {
        QVERIFY(!pos.has_value());
    } else {
        QVERIFY(pos.has_value());
        QCOMPARE(pos->chapter, chapter);
        QCOMPARE(pos->doc, doc);
    }
}

void TestHelpLogic::title_by_path()
{
    helptest::build_tree(QStringLiteral("paths/HELPContent"), {"A/x.html", "A/y.html"});
    // The stored paths have the doubled separator that the scan keeps. A link brings a single one,
    // so comparing the plain strings would miss; both sides have to be brought to one form first.
    DocPaths docs = paths_of({{"X", "paths//HELPContent/A/x.html"},
                              {"Y", "paths//HELPContent/A/y.html"},
                              {"X again", "paths//HELPContent/A/x.html"}});
    // The stored relative form, the absolute form a clicked link brings, and other
    // spellings of the same file all find the title first stored for it.
    QCOMPARE(title_for_path(docs, QStringLiteral("paths//HELPContent/A/x.html")),
             QStringLiteral("X"));
    QCOMPARE(title_for_path(docs, QDir::current().absoluteFilePath(
                                      QStringLiteral("paths/HELPContent/A/x.html"))),
             QStringLiteral("X"));
    // There is no folder B in the fixture, so the ".." has to be worked out in the text of the
    // path.
    QCOMPARE(title_for_path(docs, QStringLiteral("./paths/HELPContent/B/../A/y.html")),
             QStringLiteral("Y"));
    // Letter case still counts after the paths are brought to one form: X.html is not x.html.
    QVERIFY(title_for_path(docs, QStringLiteral("paths/HELPContent/A/X.html")).isEmpty());
    QVERIFY(title_for_path(docs, QString()).isEmpty());
}

void TestHelpLogic::routing_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("user_click");
    QTest::addColumn<bool>("window");
    // True lets the view navigate by itself. False stops it, either because the window or the
    // desktop took the link or because it is refused.
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("opened");    // page the window was asked to open
    QTest::addColumn<QString>("external");  // address handed to the desktop
    QTest::addColumn<QString>("log");

    // Just the address is worked out here. The files are created by the test itself, before the
    // router is asked.
    const QString page = QDir::current().absoluteFilePath(QStringLiteral("route/A/page.html"));
    const QString web = QStringLiteral("https://example.org/a");
    QTest::newRow("clicked web link goes to the desktop")
        << web << true << true << false << "" << web << "";
    QTest::newRow("script or frame to the web is refused, nothing opened")
        << web << false << true << false << ""
        << ""
        << "";
    // The missing window changes nothing for web addresses: the clicked link still goes to the
    // desktop and the view still stays where it is.
    QTest::newRow("web link without window still refused")
        << "http://example.org" << true << false << false << ""
        << "http://example.org"
        << "";
    QTest::newRow("existing .html is taken over")
        << QUrl::fromLocalFile(page).toString() << true << true << false << page << ""
        << "";
    QTest::newRow("fragment is not part of the path")
        << QUrl::fromLocalFile(page).toString() + "#_1" << true << true << false << page << ""
        << "";
    QTest::newRow("no window: view navigates")
        << QUrl::fromLocalFile(page).toString() << true << false << true << ""
        << ""
        << "";
    // PAGE.HTML exists in the fixture, so it is the suffix check, which respects case, that leaves
    // it to the view.
    QTest::newRow("capital suffix: view navigates")
        << QUrl::fromLocalFile(QDir::current().absoluteFilePath("route/A/PAGE.HTML")).toString()
        << true << true << true << ""
        << ""
        << "";
    QTest::newRow("missing page: view navigates")
        << QUrl::fromLocalFile(QDir::current().absoluteFilePath("route/A/none.html")).toString()
        << true << true << true << ""
        << ""
        << "";
    QTest::newRow("result link of position 2")
        << "file://search_result_2" << false << true << false << "p2"
        << ""
        << "";
    // The digits are read as a number and the key is made anew from it: 007 becomes 7 and so
    // "search_result_7". The text as written is not a key in the map.
    QTest::newRow("leading zeros rebuilt")
        << "file://search_result_007" << false << true << false << "p7"
        << ""
        << "";
    QTest::newRow("trailing slash cut")
        << "file://search_result_2/" << false << true << false << "p2"
        << ""
        << "";
    // The test stores the keys 0 to 7. A well-formed number without an entry is left to the view
    // and is not logged, unlike the unreadable number in the next row.
    QTest::newRow("key not stored") << "file://search_result_9" << false << true << true << ""
                                    << ""
                                    << "";
    QTest::newRow("letters: logged, view navigates")
        << "file://search_result_x" << false << true << true << ""
        << ""
        << "ERROR|解析搜索结果索引失败: invalid literal for int() with base 10: 'x'";
    // This page exists and ends in .html, but the test for a result link comes before the one for
    // a page. What follows the marker, "notes.html", is not a number, so an error is logged and
    // the window is not asked to open it.
    QTest::newRow("result-like file name is a result link")
        << QUrl::fromLocalFile(QDir::current().absoluteFilePath("route/A/search_result_notes.html"))
               .toString()
        << true << true << true << ""
        << ""
        << "ERROR|解析搜索结果索引失败: invalid literal for int() with base 10: 'notes.html'";
    QTest::newRow("no window: result link is a plain file link")
        << "file://search_result_2" << false << false << true << ""
        << ""
        << "";
    QTest::newRow("data always allowed") << "data:text/html,<p>x</p>" << false << true << true << ""
                                         << ""
                                         << "";
    // An address without any scheme can equal a stored key as a whole, and then it opens that
    // result's page.
    QTest::newRow("other scheme equal to a key")
        << "search_result_3" << false << true << false << "p3"
        << ""
        << "";
    QTest::newRow("other scheme otherwise allowed")
        << "qrc:///x.html" << false << true << true << ""
        << ""
        << "";
}

void TestHelpLogic::routing()
{
    QFETCH(QString, url);
    QFETCH(bool, user_click);
    QFETCH(bool, window);
    QFETCH(bool, answer);
    QFETCH(QString, opened);
    QFETCH(QString, external);
    QFETCH(QString, log);
    helptest::build_tree(QStringLiteral("route"),
                         {"A/page.html", "A/PAGE.HTML", "A/search_result_notes.html"});
    // Declared before the router, as are the recorded addresses, and so destroyed after it. The
    // router is given their addresses and must not outlive them.
    FakeHost host;
    for (int i = 0; i < 8; ++i)
        host.map.insert(search_result_key(i), QStringLiteral("p%1").arg(i));
    QStringList externals;
    // Stands in for the desktop, so no browser starts during the tests. It reports success for
    // each address it records.
    LinkRouter router([&](const QUrl &u) {
        externals << u.toString();
        return true;
    });
    // Without this call the router has no window, the state in which file and result links are
    // left to the view.
    if (window)
        router.setHelpWindow(&host);
    CaptureLog capture;
    QCOMPARE(router.accept_navigation_request(QUrl(url), user_click), answer);
    QCOMPARE(host.opened.join(u','), opened);
    QCOMPARE(externals.join(u','), external);
    QCOMPARE(capture.lines().join(u'\n'), log);
}

void TestHelpLogic::local_requests_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("local");
    QTest::newRow("file") << "file:///tmp/a.png" << true;
    QTest::newRow("qrc") << "qrc:///qtwebchannel/qwebchannel.js" << true;
    QTest::newRow("data") << "data:image/png;base64,AA" << true;
    QTest::newRow("loopback v4") << "http://127.0.0.1:8080/x" << true;
    QTest::newRow("loopback v6") << "http://[::1]/x" << true;
    QTest::newRow("localhost") << "https://localhost/x" << true;
    QTest::newRow("web") << "https://example.org/x" << false;
    // An address in the local network is not local in this sense: what counts is this machine, by
    // loopback address or by the name localhost.
    QTest::newRow("lan") << "http://192.168.1.1/" << false;
    QTest::newRow("websocket") << "wss://example.org/" << false;
}

void TestHelpLogic::local_requests()
{
    QFETCH(QString, url);
    QFETCH(bool, local);
    QCOMPARE(is_local_request(QUrl(url)), local);
}

void TestHelpLogic::templates_data()
{
    QTest::addColumn<QString>("tpl");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("fails");
    QTest::newRow("doubled braces") << "a {{b}} {content}"
                                    << "x"
                                    << "a {b} x" << false;
    // Values are put in during a single pass and not read again, so braces inside page text cannot
    // be taken for fields. Filling in repeated passes would put the value into itself.
    QTest::newRow("value with a field name stays") << "<{content}>"
                                                   << "{content}"
                                                   << "<{content}>" << false;
    QTest::newRow("value with doubled braces stays") << "{content}"
                                                     << "{{x}}"
                                                     << "{{x}}" << false;
    QTest::newRow("field twice") << "{content}-{content}"
                                 << "v"
                                 << "v-v" << false;
    // A field without a value is an error and is not left standing in the page. In the failing
    // rows the expected text is empty and not used.
    QTest::newRow("unknown field") << "{nope}"
                                   << "v"
                                   << "" << true;
    QTest::newRow("single open brace") << "a { b"
                                       << "v"
                                       << "" << true;
    QTest::newRow("single close brace") << "a } b"
                                        << "v"
                                        << "" << true;
}

void TestHelpLogic::templates()
{
    QFETCH(QString, tpl);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(bool, fails);
    // Failing rows end here. A call outside the macro would let the exception leave the test
    // function.
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(TemplateError,
                                 fill_template(tpl, {{QStringLiteral("content"), value}}));
        return;
    }
    QCOMPARE(fill_template(tpl, {{QStringLiteral("content"), value}}), expected);
}

void TestHelpLogic::escaping_hostile_text()
{
    // Has markup, quotes and a field name in one string, so each page is checked both for escaping
    // and for leaving {content} alone.
    const QString hostile = QStringLiteral("<img src=x onerror=\"alert(1)\">{content}");
    const QString escaped =
        QStringLiteral("&lt;img src=x onerror=&quot;alert(1)&quot;&gt;{content}");
    for (const QString &page :
         {no_result_page(hostile), category_page(hostile), load_error_page(hostile, hostile),
          system_error_page(hostile), display_error_page(hostile, hostile)}) {
        // The message prints the whole page on failure; the loop has no row name that would tell
        // which page it was.
        QVERIFY2(!page.contains(QStringLiteral("<img")), qPrintable(page));
        QVERIFY(page.contains(escaped));
    }
    QVERIFY(system_error_page(QStringLiteral("m"))
                .contains(QStringLiteral("Velmora HELP//HELPContent 文件夹不存在")));
    // A title from a file name and the query on the results page.
    const SearchResults r{
        {QStringLiteral("1.1 <b>x</b>"), QStringLiteral("p"), QStringLiteral("a <b>x</b> b"), ""}};
    const QString page = search_results_page(QStringLiteral("<b>x"), r);
    // Holds for the complete page, so its fixed parts may not use a plain <b> tag either.
    QVERIFY(!page.contains(QStringLiteral("<b>")));
    // The title contains the search term, yet there is no highlighting in it: it is escaped and
    // nothing more. Highlighting belongs to the excerpt.
    QVERIFY(page.contains(QStringLiteral(">1.1 &lt;b&gt;x&lt;/b&gt;</a>")));
    QVERIFY(page.contains(QStringLiteral("<strong>\"&lt;b&gt;x\"</strong>")));
    QVERIFY(page.contains(HIGHLIGHT_OPEN + QStringLiteral("&lt;b&gt;x") + HIGHLIGHT_CLOSE));
}

void TestHelpLogic::page_frame_and_fonts()
{
    // The provider is shared by the whole process. The earlier one is kept and put back at the
    // end, so that other tests do not get the font set here.
    auto previous = set_font_family_provider({});
    const QString fallback =
        QStringLiteral("font-family: \"Source Han Sans SC\", \"Microsoft YaHei\", sans-serif;");
    QCOMPARE(font_css(), fallback);
    // Braces in a font name must come through the style templates unchanged, which shows that the
    // name goes in as a value and is not part of the template text.
    set_font_family_provider([] { return QStringLiteral("Noto {Sans}"); });
    const QString rule =
        QStringLiteral("font-family: \"Noto {Sans}\", \"Microsoft YaHei\", sans-serif;");
    QCOMPARE(get_search_results_css().count(rule), 2);
    QCOMPARE(get_display_error_css().count(rule), 1);
    const QString page = framed_page(QString(), QStringLiteral("<p>{}</p>"));
    // The page begins with a line break, so lines[0] is empty and the other positions are one
    // higher than one might count. Indentation is compared as well: re-indenting the frame
    // template fails this test.
    const QStringList lines = page.split(u'\n');
    QCOMPARE(lines[0], QString());
    QCOMPARE(lines[6], QStringLiteral("        body {"));
    QCOMPARE(lines[7], QStringLiteral("            ") + rule);
    QCOMPARE(lines[9], QStringLiteral("        }"));
    QCOMPARE(lines[11], QStringLiteral("    "));
    QCOMPARE(lines[14], QStringLiteral("    <p>{}</p>"));
    // A provider that answers with an empty name is treated like no provider at all, so the style
    // sheet cannot end up with an empty font name.
    set_font_family_provider([] { return QString(); });
    QCOMPARE(font_css(), fallback);
    set_font_family_provider(previous);
}

void TestHelpLogic::scroll_scripts()
{
    const QString s = scroll_to_anchor_script(QStringLiteral("_1.4"));
    QVERIFY(s.startsWith(
        QStringLiteral("\n            const element = document.getElementById('_1.4');\n")));
    QVERIFY(s.endsWith(QStringLiteral("}\n            ")));
    QCOMPARE(s.count(u'\n'), 14);
    // An id cannot end the script string.
    QVERIFY(scroll_to_anchor_script(QStringLiteral("x');alert(1);//"))
                .contains(QStringLiteral("'x\\');alert(1);//')")));
    QVERIFY(
        scroll_to_bottom_script().startsWith(QStringLiteral("\n            window.scrollTo({\n")));
}

void TestHelpLogic::section_lookup_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("found");
    // The section is looked for anywhere in the title, and "13.2 a" contains "3.2". Since it was
    // stored first, it is returned ahead of "3.2 x".
    QTest::newRow("13.2 earlier wins") << "3.2"
                                       << "13.2 a";
    QTest::newRow("case-sensitive") << "Intro"
                                    << "";
    QTest::newRow("exact substring") << "4.2"
                                     << "4.2 b";
    QTest::newRow("missing") << "9.9"
                             << "";
}

void TestHelpLogic::section_lookup()
{
    QFETCH(QString, section);
    QFETCH(QString, found);
    const DocPaths docs =
        paths_of({{"intro", "i"}, {"13.2 a", "a"}, {"3.2 x", "x"}, {"4.2 b", "b"}});
    const auto *e = find_section_document(docs, section);
    // A null result is shown as an empty string, which the rows use for "not found".
    QCOMPARE(e ? e->first : QString(), found);
    // The tab fallback ignores case and falls back to the first document.
    QCOMPARE(find_help_document(docs, QStringLiteral("INTRO page"))->first,
             QStringLiteral("intro"));
    // Differs from find_section_document here: when nothing fits, the first document is returned,
    // and null is left for an empty list alone.
    QCOMPARE(find_help_document(docs, QStringLiteral("zzz"))->first, QStringLiteral("intro"));
    QVERIFY(find_help_document(DocPaths(), QStringLiteral("x")) == nullptr);
    // This title has no dot, so format_document_title leaves it as it is, as a row of the titles
    // test shows. The tab's title and the scanned one can therefore be equal.
    QCOMPARE(tab_help_title(2), QStringLiteral("5逐板计算理论板"));
    QVERIFY(tab_help_title(5).isEmpty());
}

void TestHelpLogic::help_log_setup()
{
    // Run in a folder of its own: the set-up creates Log/ there.
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("logsetup"));
    // An old log file here would add its lines to the count below.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir);
    vm::log::Logger &l = setup_logging();
    // A second file output would write the one message twice, and the line count below would be 2.
    setup_logging();  // twice: still one file output
    l.info(QStringLiteral("一行"));
    l.debug(QStringLiteral("不写"));
    // Put back before the checks, which can leave the function early. The file is opened by its
    // absolute path, so it no longer depends on the current folder.
    QDir::setCurrent(old);
    QFile f(dir + QStringLiteral("/Log/help_system.log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    // The start of the line is left out of the comparison; logger name, level and message are what
    // is fixed.
    QVERIFY(lines[0].endsWith(QStringLiteral(" - help_system - INFO - 一行")));
    // The logger is shared under its name within the process. Its file output is taken off so that
    // later messages do not go on landing in this test's file.
    vm::log::Logger::get(LOGGER_NAME).clear_handlers();
}

// Creates a core application without any GUI, so the tests run without a display. The moc include
// that follows is needed because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestHelpLogic)
#include "test_help_logic.moc"
