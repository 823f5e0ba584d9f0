/*
 * Checks that the embedded SVG pictures, themed icons and font families can be loaded, and that
 * repeated requests reuse what was loaded before. Reuse is shown in several ways: equal icon cache
 * keys, a count of renderer loads, identical renderer pointers, and font answers that outlive
 * their files. Pixel comparisons with freshly made objects guard against a cache that returns the
 * wrong picture. The font test rewrites files under the working directory and depends on resetting
 * the font manager before and after each row.
 */
#include <QtTest>
#include <QPainter>
#include <QStandardItemModel>
#include <QSvgRenderer>
#include <QSvgWidget>

#include "widgets/picture_entry.h"
#include "widgets/resources_manager.h"

using vm::FontManager;
using vm::PicManager;

class TestResources : public QObject {
    Q_OBJECT
private slots:
    void everyPictureLoads();
    void resourceTreeHoldsExactlyThePictures();
    void themeIcons();
    void iconMadeOncePerPath();
    void pictureBoxLoadsEachPictureOnce();
    void entryPictureParsedOnce();
    void fontModes_data();
    void fontModes();
};

void TestResources::everyPictureLoads()
{
    for (const QString &path : PicManager::all()) {
        // Must come before the renderer below, which opens the same resource path directly.
        const QIcon icon = PicManager::get_icon(path);  // registers the resources
        QSvgRenderer svg(path);
        QVERIFY2(svg.isValid(), qPrintable(path));
        QVERIFY2(!svg.defaultSize().isEmpty(), qPrintable(path));
        QVERIFY2(!icon.isNull(), qPrintable(path));
        // A QIcon made from a file name is not null even when the file cannot be read, so only a
        // rendered pixmap proves that the picture draws.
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
    // Comparing sorted lists catches both a file without a name in the list and a listed name
    // without a file; a path listed twice fails too.
    QStringList named = PicManager::all();
    tree.sort();
    named.sort();
    QCOMPARE(tree, named);
    QCOMPARE(named.size(), 25);
}

void TestResources::themeIcons()
{
    vm::setup_icon_theme();
    // Without a fallback argument, fromTheme gives a null icon for a name the theme lacks.
    for (const char *name : {"system-search", "media-playback-start", "document-open",
                             "edit-delete", "system-log-out", "edit-find"})
        QVERIFY2(!QIcon::fromTheme(QString::fromLatin1(name)).isNull(), name);
}

void TestResources::iconMadeOncePerPath()
{
    for (const QString &path : {PicManager::setup_right, PicManager::setup_err}) {
        const QIcon first = PicManager::get_icon(path);
        const QIcon again = PicManager::get_icon(path);
        QCOMPARE(again.cacheKey(), first.cacheKey());  // one icon: the file parsed once
        const QIcon fresh(path);
        // An equal key alone could hide a wrongly built icon, so its pixels are compared with an
        // uncached one at three sizes.
        for (int side : {16, 24, 48})
            QCOMPARE(again.pixmap(side, side).toImage(), fresh.pixmap(side, side).toImage());
    }
    // Fails if the cache hands out one icon whatever the path.
    QVERIFY(PicManager::get_icon(PicManager::setup_right).cacheKey() !=
            PicManager::get_icon(PicManager::setup_err).cacheKey());
}

void TestResources::pictureBoxLoadsEachPictureOnce()
{
    QSvgWidget box;
    int loads = 0;  // a renderer announces every document it loads
    QObject::connect(box.renderer(), &QSvgRenderer::repaintNeeded, &box, [&loads] { ++loads; });
    const auto show = [&box](const QString &path) {
        vm::show_svg(&box, path);
        return box.property(vm::kSvgPathProperty).toString();
    };
    QCOMPARE(show(PicManager::taban_jyg1), PicManager::taban_jyg1);
    QCOMPARE(loads, 1);
    QCOMPARE(show(PicManager::taban_jyg1), PicManager::taban_jyg1);
    QCOMPARE(loads, 1);
    QCOMPARE(show(PicManager::taban_jyg3), PicManager::taban_jyg3);
    QCOMPARE(loads, 2);
    QCOMPARE(box.renderer()->defaultSize(), QSize(212, 106));
    // The box remembers just its current picture: going 1, 1, 3, 1 loads three times, because the
    // return to the first is a change again.
    QCOMPARE(show(PicManager::taban_jyg1), PicManager::taban_jyg1);
    QCOMPARE(loads, 3);
    QCOMPARE(box.renderer()->defaultSize(), QSvgRenderer(PicManager::taban_jyg1).defaultSize());
}

void TestResources::entryPictureParsedOnce()
{
    const QString svg = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" viewBox=\"0 0 20 20\">"
        "<circle cx=\"10\" cy=\"10\" r=\"8\" fill=\"#c03\" stroke=\"#036\"/></svg>");
    const std::shared_ptr<QSvgRenderer> first = vm::svg_picture(svg);
    QVERIFY(first->isValid());
    QCOMPARE(vm::svg_picture(svg).get(), first.get());
    // One trailing space draws the same picture but is a different key, so it gets its own
    // renderer.
    QVERIFY(vm::svg_picture(svg + QLatin1Char(' ')).get() != first.get());  // by its text

    // An entry paints, each time, the pixels of a renderer made afresh.
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("A"));
    item->setData(svg, Qt::UserRole);
    model.appendRow(item);
    vm::SvgDelegate delegate(70);
    const auto entry = [&] {
        QImage img(180, 70, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        QStyleOptionViewItem opt;
        opt.rect = QRect(0, 0, 180, 70);
        opt.state = QStyle::State_Enabled;
        opt.palette = QApplication::palette();
        delegate.paint(&p, opt, model.index(0, 0));
        return img;
    };
    QImage fresh(180, 70, QImage::Format_ARGB32);
    fresh.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read.
        QPainter p(&fresh);
        // A margin of 5 on each side of the 70-high entry leaves a 60 by 60 picture.
        QSvgRenderer(svg.toUtf8()).render(&p, QRectF(5, 5, 60, 60));
    }
    const QImage once = entry(), twice = entry();
    QCOMPARE(twice, once);
    // The picture ends at x = 5 + 60 = 65, so the first 66 columns hold it and leave out the
    // entry's text further right.
    QCOMPARE(once.copy(0, 0, 66, 70), fresh.copy(0, 0, 66, 70));
}

static QString font_source(const QString &face)
{
    const QStringList candidates = {
        QStringLiteral(VELMORA_RUN_DIR "/fonts/SourceHanSansSC-%1.otf").arg(face),
        QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-%1.ttc").arg(face),
    };
    // The size is 0 for a missing file as well as an empty one, so both fall through to the next
    // candidate.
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
    // Skips only rows that need a font this machine lacks; the row with no files can run anywhere.
    if ((regular && reg_src.isEmpty()) || (bold && bold_src.isEmpty()))
        QSKIP("no font file to stand in for the program's fonts");

    QDir().mkpath(QStringLiteral("fonts"));
    // QFile::copy refuses to overwrite, so files left by an earlier row must go first.
    QFile::remove(FontManager::regular_file);
    QFile::remove(FontManager::bold_file);
    if (regular)
        QVERIFY(QFile::copy(reg_src, FontManager::regular_file));
    if (bold)
        QVERIFY(QFile::copy(bold_src, FontManager::bold_file));
    // Drops the answers of the previous row, so the lookups below see the files just laid out.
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
    // Reverses the row's layout where a source exists: for "bold missing", the regular file goes
    // and a bold one appears, yet r must stay filled and b empty.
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
