#include <QtTest>
#include <QSvgRenderer>

#include "widgets/resources_manager.h"

using vm::FontManager;
using vm::PicManager;

class TestResources : public QObject {
    Q_OBJECT
private slots:
    void everyPictureLoads();
    void resourceTreeHoldsExactlyThePictures();
    void themeIcons();
    void fontModes_data();
    void fontModes();
};

void TestResources::everyPictureLoads()
{
    for (const QString &path : PicManager::all()) {
        const QIcon icon = PicManager::get_icon(path);  // registers the resources
        QSvgRenderer svg(path);
        QVERIFY2(svg.isValid(), qPrintable(path));
        QVERIFY2(!svg.defaultSize().isEmpty(), qPrintable(path));
        QVERIFY2(!icon.isNull(), qPrintable(path));
        QVERIFY2(!icon.pixmap(16, 16).isNull(), qPrintable(path));
    }
    QCOMPARE(QSvgRenderer(PicManager::setup_right).viewBox(), QRect(0, 0, 16, 16));
    QCOMPARE(QSvgRenderer(PicManager::tb_kkq_5).defaultSize(), QSize(314, 314));
    QCOMPARE(QSvgRenderer(PicManager::taban_jyg3).defaultSize(), QSize(212, 106));
}

void TestResources::resourceTreeHoldsExactlyThePictures()
{
    PicManager::init_resources();
    QStringList tree;
    for (const QString &f : QDir(QStringLiteral(":/icon/icons")).entryList(QDir::Files))
        tree << QStringLiteral(":/icon/icons/") + f;
    QStringList named = PicManager::all();
    tree.sort();
    named.sort();
    QCOMPARE(tree, named);
    QCOMPARE(named.size(), 25);
}

void TestResources::themeIcons()
{
    vm::setup_icon_theme();
    for (const char *name : {"system-search", "media-playback-start", "document-open",
                             "edit-delete", "system-log-out", "edit-find"})
        QVERIFY2(!QIcon::fromTheme(QString::fromLatin1(name)).isNull(), name);
}

static QString font_source(const QString &face)
{
    const QStringList candidates = {
        QStringLiteral(VELMORA_RUN_DIR "/fonts/SourceHanSansSC-%1.otf").arg(face),
        QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-%1.ttc").arg(face),
    };
    for (const QString &c : candidates)
        if (QFileInfo(c).size() > 0)
            return c;
    return QString();
}

void TestResources::fontModes_data()
{
    QTest::addColumn<bool>("regular");
    QTest::addColumn<bool>("bold");
    QTest::newRow("both files") << true << true;
    QTest::newRow("bold missing") << true << false;
    QTest::newRow("regular missing") << false << true;
    QTest::newRow("no files") << false << false;
}

void TestResources::fontModes()
{
    QFETCH(bool, regular);
    QFETCH(bool, bold);
    const QString reg_src = font_source(QStringLiteral("Regular"));
    const QString bold_src = font_source(QStringLiteral("Bold"));
    if ((regular && reg_src.isEmpty()) || (bold && bold_src.isEmpty()))
        QSKIP("no font file to stand in for the program's fonts");

    QDir().mkpath(QStringLiteral("fonts"));
    QFile::remove(FontManager::regular_file);
    QFile::remove(FontManager::bold_file);
    if (regular)
        QVERIFY(QFile::copy(reg_src, FontManager::regular_file));
    if (bold)
        QVERIFY(QFile::copy(bold_src, FontManager::bold_file));
    FontManager::reset();

    const QString r = FontManager::get_font_family(QStringLiteral("r"));
    const QString b = FontManager::get_font_family(QStringLiteral("b"));
    QCOMPARE(!r.isEmpty(), regular);
    QCOMPARE(!b.isEmpty(), bold);
    QCOMPARE(FontManager::get_font_family(QStringLiteral("R")), r);
    QCOMPARE(FontManager::get_font_family(QStringLiteral("B")), b);
    QVERIFY(FontManager::get_font_family(QStringLiteral("x")).isEmpty());
    QVERIFY(FontManager::get_font_family(QString()).isEmpty());

    // Loaded once: changing the files afterwards changes no answer.
    QFile::remove(FontManager::regular_file);
    QFile::remove(FontManager::bold_file);
    if (!regular && !reg_src.isEmpty())
        QFile::copy(reg_src, FontManager::regular_file);
    if (!bold && !bold_src.isEmpty())
        QFile::copy(bold_src, FontManager::bold_file);
    QCOMPARE(FontManager::get_font_family(QStringLiteral("r")), r);
    QCOMPARE(FontManager::get_font_family(QStringLiteral("b")), b);
    FontManager::reset();
}

QTEST_MAIN(TestResources)
#include "test_resources.moc"
