// The pictures of tabs 1 and 2 sit among the form's labels and fields at the form's own
// geometry: they must leave every label's text and every field visible. A picture may
// overlap them only where its canvas is transparent.
#include <QtTest>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTabWidget>

#include "widgets/resources_manager.h"
#include "shell/main_window.h"

using vm::PicManager;
using namespace vm::shell;

namespace {

// The part of a widget a picture must not cover: a label's text, any other field whole.
QRect guarded_rect(const QWidget *w)
{
    // The result is in the widget's own coordinates; an empty rectangle means there is nothing to
    // guard.
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->text().isEmpty())
            return QRect();
        // Markup can't be measured as plain text below, since its tags would count as characters.
        if (Qt::mightBeRichText(l->text()))  // a link: the whole label
            return l->rect();
        // Asks the style where the text falls under the label's alignment, so a short text in a
        // wide label leaves the rest of the label free for a picture.
        return l->style()->itemTextRect(l->fontMetrics(), l->contentsRect(), int(l->alignment()),
                                        l->isEnabled(), l->text());
    }
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
        qobject_cast<const QAbstractButton *>(w))
        return w->rect();
    // Containers land here. They may enclose the picture itself, and guarding them would turn its
    // own opaque pixels into failures.
    return QRect();
}

}  // namespace

class TestFormPictures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void picturesLeaveLabelsVisible_data();
    void picturesLeaveLabelsVisible();

private:
    std::unique_ptr<MainWindow> m_host;
};

void TestFormPictures::initTestCase()
{
    PicManager::init_resources();
    m_host = std::make_unique<MainWindow>();
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
}

// Tabs and pages count from 0, so tab 2's edge zone is 1 and 3. A picture that the tab swaps into
// the same widget needs its place in the list, or it goes unchecked.
void TestFormPictures::picturesLeaveLabelsVisible_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QStringList>("pictures");  // every picture the tab loads into it
    using P = PicManager;
    QTest::newRow("tab 1 tray plan") << 0 << 2 << "label_tbsvg" << QStringList{P::taban_lw_wd};
    QTest::newRow("tab 1 downcomer")
        << 0 << 2 << "label_jygsvg" << QStringList{P::taban_jyg1, P::taban_jyg2, P::taban_jyg3};
    QTest::newRow("tab 2 overflow zone")
        << 1 << 0 << "tb_label_ylq"
        << QStringList{P::tb_ylq_1, P::tb_ylq_3, P::tb_ylq_4, P::tb_ylq_5};
    QTest::newRow("tab 2 perforated zone")
        << 1 << 1 << "tb_label_kkq"
        << QStringList{P::tb_kkq_1, P::tb_kkq_3, P::tb_kkq_4, P::tb_kkq_5};
    QTest::newRow("tab 2 calming zone")
        << 1 << 2 << "tb_label_adq"
        << QStringList{P::tb_adq_1, P::tb_adq_3, P::tb_adq_4, P::tb_adq_5};
    QTest::newRow("tab 2 edge zone")
        << 1 << 3 << "tb_label_wxq"
        << QStringList{P::tb_wxq_1, P::tb_wxq_3, P::tb_wxq_4, P::tb_wxq_5};
}

// Works in two stages: first it collects the guarded rectangles in the picture widget's
// coordinates, then it draws each picture off screen at the widget's size and reads the alpha of
// the pixels inside them.
void TestFormPictures::picturesLeaveLabelsVisible()
{
    QFETCH(int, tab);
    QFETCH(int, page);
    QFETCH(QString, widget);
    QFETCH(QStringList, pictures);
    m_host->tabs->setCurrentIndex(tab);
    QWidget *tab_page = m_host->tab_windows[size_t(tab)].page;
    auto *inner = tab == 0 ? m_host->tab_windows[0].inner_tabs
                           : tab_page->findChild<QTabWidget *>(QStringLiteral("tb_tabWidget"));
    QVERIFY(inner);
    inner->setCurrentIndex(page);
    QApplication::processEvents();
    auto *svg = tab_page->findChild<QSvgWidget *>(widget);
    QVERIFY(svg && svg->isVisible());

    // Every label text and field of the page that the picture's rectangle reaches.
    QList<QPair<QString, QRect>> guarded;
    for (QWidget *w : inner->currentWidget()->findChildren<QWidget *>()) {
        if (w == svg || !w->isVisible() || qobject_cast<QSvgWidget *>(w))
            continue;
        const QRect r = guarded_rect(w);
        if (r.isEmpty())
            continue;
        // The tab page is an ancestor of both widgets, so the mapping goes up to it and down
        // again: text at (5,3) in a label at (100,40), with the picture at (90,30), lands at
        // (15,13).
        const QRect in_svg(svg->mapFrom(tab_page, w->mapTo(tab_page, r.topLeft())), r.size());
        // Clipping also keeps the pixel reads below inside the image, which has the widget's size.
        const QRect overlap = in_svg & svg->rect();
        if (!overlap.isEmpty())
            guarded.append({w->objectName(), overlap});
    }

    for (const QString &path : pictures) {
        QSvgRenderer renderer(path);
        // A picture that failed to load would draw nothing and pass unnoticed.
        QVERIFY2(renderer.isValid(), qPrintable(path));
        QImage img(svg->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            // The painter has to end before the pixels are read, hence the block.
            QPainter p(&img);
            renderer.render(&p,
                            QRectF(QPointF(0, 0), QSizeF(svg->size())));  // as the widget draws it
        }
        // QRect's bottom and right are inclusive, so top 10 with height 5 runs from 10 to 14. An
        // alpha of up to 15 out of 255 still counts as transparent.
        for (const auto &[name, rect] : guarded)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    QVERIFY2(
                        qAlpha(img.pixel(x, y)) < 16,
                        qPrintable(
                            QStringLiteral("%1 covers %2 at %3,%4").arg(path, name).arg(x).arg(y)));
    }
}

QTEST_MAIN(TestFormPictures)
#include "test_form_pictures.moc"
