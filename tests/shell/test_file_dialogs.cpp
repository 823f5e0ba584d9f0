// Where every save and open dialog of the program starts: in the user's documents folder
// with the name the dialog proposes, never in the run folder the program works in.
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include "tab1_condition_diagram/tab1_form.h"
#include "tab1_condition_diagram/tab1_handlers.h"
#include "tab3_plate_by_plate/tab3_window.h"
#include "tab4_graphical/tab4_window.h"
#include "tab5_shortcut/tab5_window.h"
#include "tab4_graphical/tab4_vle_windows.h"
#include "support/seam_fixtures.h"
#include "tab2_tray_layout/tab2_handlers.h"
#include "tab2_tray_layout/tab2_window.h"

namespace {

// One dialog of the program, opened the way its tab opens it.
using Trigger = std::function<void()>;

// The windows the dialogs are opened from, built once and shared by all rows. Declaration order
// matters: the form in tab1 is set up on tab1_host, and import takes the address of tab4.
// Destruction runs the other way, so import goes before the window it points at.
struct Windows {
    QMainWindow tab1_host;
    vm::tab1::Tab1Form *tab1 = vm::tab1::Tab1Form::setup_on(&tab1_host);
    vm::tab2::tbMainWindow tab2;
    vm::tab3::caltnMainWindow tab3;
    vm::tab4::FigMainWindow tab4;
    vm::tab5::IntegratedMainWindow tab5;
    vm::tab4::VLEImportWindow import{&tab4};
};

}  // namespace

// Lets addColumn and QFETCH carry a Trigger through QVariant. The macro specialises a Qt template,
// so it stands outside the unnamed namespace and ahead of the first use of the type.
Q_DECLARE_METATYPE(Trigger)

class TestFileDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    // Null until initTestCase has redirected the home folder. The rows of everyDialog keep the raw
    // pointer, so it must live until the last of them has run.
    std::unique_ptr<Windows> windows;

    QString documents() const { return home.filePath(QStringLiteral("Documents")); }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        // A home of the test's own, without a folder-names file: documents is ~/Documents.
        qputenv("HOME", home.path().toLocal8Bit());
        // A value inherited from the session would take precedence over the .config folder of the
        // new home and could bring in the real user's folder names.
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
        // The folder must exist, because start_path falls back to the bare home without it, as a
        // row of startPath shows.
        QVERIFY(QDir().mkpath(documents()));
        windows = std::make_unique<Windows>();
    }

    void cleanupTestCase() { windows.reset(); }

    void everyDialog_data()
    {
        QTest::addColumn<Trigger>("open");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("name");  // proposed; "" for none
        Windows *w = windows.get();
        QTest::newRow("tab 1 drawing") << Trigger([w] { vm::tab1::choose_savepath(*w->tab1); })
                                       << true << QStringLiteral("工艺条件图.dxf");
        QTest::newRow("tab 2 drawing") << Trigger([w] { vm::tab2::tb_choose_savepath(w->tab2.ui); })
                                       << true << QStringLiteral("塔板布置图.dxf");
        QTest::newRow("tab 3 picture") << Trigger([w] { w->tab3.choose_jieti_save_path(); }) << true
                                       << QStringLiteral("阶梯图.png");
        QTest::newRow("tab 3 report") << Trigger([w] { w->tab3.choose_docx_save_path(); }) << true
                                      << QStringLiteral("逐板计算过程.docx");
        QTest::newRow("tab 4 drawing") << Trigger([w] { w->tab4.choose_fig_save_path(); }) << true
                                       << QStringLiteral("图解理论板数.dxf");
        QTest::newRow("tab 4 report") << Trigger([w] { w->tab4.choose_docx_save_path(); }) << true
                                      << QStringLiteral("塔板组成分布.docx");
        // The one row that opens a file instead of saving. It proposes no name, so the dialog is
        // expected to start at the documents folder itself.
        QTest::newRow("tab 4 workbook")
            << Trigger([w] { w->import.on_select_excel_file(); }) << false << QString();
        QTest::newRow("tab 5 report") << Trigger([w] { w->tab5.choose_docx_save_path(); }) << true
                                      << QStringLiteral("简洁法计算过程.docx");
        QTest::newRow("tab 5 chart")
            << Trigger([w] { w->tab5.jililan_widget->toolbar->save_figure(); }) << true
            << QStringLiteral("吉利兰图.png");
    }

    void everyDialog()
    {
        QFETCH(Trigger, open);
        QFETCH(bool, save);
        QFETCH(QString, name);
        vm_test::SaveDialog save_dialog;  // both answer "", a cancel
        vm_test::OpenDialog open_dialog;
        open();
        // Both counts are checked, so a row fails on the wrong kind of dialog as well as on a
        // second one: a save row needs 1 and 0, the workbook row 0 and 1.
        QCOMPARE(save_dialog.asked.size(), save ? 1 : 0);
        QCOMPARE(open_dialog.asked.size(), save ? 0 : 1);
        const QString expected =
            name.isEmpty() ? documents() : documents() + QLatin1Char('/') + name;
        QCOMPARE(save ? save_dialog.last().path : open_dialog.last().path, expected);
    }

    // The folder the dialogs start in, and what a proposal becomes there.
    void startPath_data()
    {
        QTest::addColumn<QString>("user_dirs");  // the folder-names file; "" for none
        QTest::addColumn<bool>("make_documents");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("expected");  // "~" is the test's home
        QTest::newRow("documents")
            << QString() << true << QStringLiteral("a.dxf") << QStringLiteral("~/Documents/a.dxf");
        QTest::newRow("no documents folder: home")
            << QString() << false << QStringLiteral("a.dxf") << QStringLiteral("~/a.dxf");
        // Documents exists here too, so the result shows that the folder-names file wins over the
        // default name.
        QTest::newRow("the desktop's own documents folder")
            << QStringLiteral("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n") << true
            << QStringLiteral("a.dxf") << QStringLiteral("~/Dokumente/a.dxf");
        QTest::newRow("no name") << QString() << true << QString() << QStringLiteral("~/Documents");
        // The test creates no "out" folder: the sub-folder has to stay in the path although it
        // doesn't exist.
        QTest::newRow("a sub-folder") << QString() << true << QStringLiteral("out/a.dxf")
                                      << QStringLiteral("~/Documents/out/a.dxf");
        QTest::newRow("absolute stays")
            << QString() << true << QStringLiteral("/srv/a.dxf") << QStringLiteral("/srv/a.dxf");
    }

    // Gives every row a home of its own, since the shared one already has a Documents folder and
    // would spoil the row without it.
    void startPath()
    {
        QFETCH(QString, user_dirs);
        QFETCH(bool, make_documents);
        QFETCH(QString, proposed);
        QFETCH(QString, expected);
        QTemporaryDir own;
        const QByteArray old_home = qgetenv("HOME"), old_config = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", own.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", own.filePath(QStringLiteral(".config")).toLocal8Bit());
        if (!user_dirs.isEmpty()) {
            QVERIFY(QDir().mkpath(own.filePath(QStringLiteral(".config"))));
            // The file object ends with this block, which flushes and closes it before start_path
            // reads the folder names.
            QFile f(own.filePath(QStringLiteral(".config/user-dirs.dirs")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(user_dirs.toUtf8());
        }
        if (make_documents) {
            QVERIFY(QDir().mkpath(own.filePath(QStringLiteral("Documents"))));
            QVERIFY(QDir().mkpath(own.filePath(QStringLiteral("Dokumente"))));
        }
        const QString got = vm::dialogs::start_path(proposed);
        // Restored ahead of the comparison, because a failing QCOMPARE returns from the function
        // at once and later rows would inherit the temporary home.
        qputenv("HOME", old_home);
        qputenv("XDG_CONFIG_HOME", old_config);
        // With a home of /tmp/x, ~/Dokumente/a.dxf becomes /tmp/x/Dokumente/a.dxf; the absolute
        // proposal has no ~ and is compared as written.
        QCOMPARE(got, expected.replace(QLatin1Char('~'), own.path()));
    }
};

QTEST_MAIN(TestFileDialogs)
#include "test_file_dialogs.moc"
