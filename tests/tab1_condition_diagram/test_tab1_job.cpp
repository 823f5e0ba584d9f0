// The tab-1 drawing job as a user runs it: draw button, check, save dialog, worker, board,
// panel lock, progress, the saved drawing read back by our reader and by ezdxf; the failures
// of a run; reopening the drawing with a fake opener.
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>

#include "cad/cad.h"
#include "cad/sample.h"
#include "tab1_condition_diagram/tab1_worker.h"
#include "tab1_condition_diagram/tab1_handlers.h"
#include "tab1_condition_diagram/tab1_job.h"
#include "tab1_condition_diagram/tab1_params.h"
#include "tab1_condition_diagram/tab1_sheet.h"
#include "support/log_capture.h"
#include "widgets/resources_manager.h"
#include "support/seam_fixtures.h"
#include "tab1_fixture.h"

using namespace vm::tab1;
using namespace vm::cad;
using tab1_test::good_input;

namespace {

// What the nozzle and davit drawings add to the saved diagram, kept in one place.
struct FittingExpectations {
    QStringList nozzle_marks;  // multiline texts of the nozzle marks
    int davit_rotated_dims;    // rotated dimensions of the davit, when it is drawn
};
const FittingExpectations kFittings{{"N1", "N2", "N3", "N4", "N5", "T1", "T2", "L1"}, 3};

const QString kTime = vm_test::kFixedTimeText;
// The board lines of the draw road, as the user reads them.
const QString kChooseLine = QStringLiteral("\n......ℹ️选择保存位置......");
const QString kChosenLine = QStringLiteral("\n......✅选择完成......");
const QString kStartLine =
    QStringLiteral("\n......✅数据检查通过，正在绘制工艺条件图（请勿进行其他操作）......");
const QString kWorkLine = QStringLiteral("\n......⏳正在绘制......\n");
const QString kDoneLine = QStringLiteral("\n......✅绘制完成......");
const QString kFailedLine = QStringLiteral(
    "\n......❌绘制失败：可能有其他操作干扰了绘图，请稍后再试，或重启应用并按下方原因处理后再次绘制......");
const QString kCheckFailedLine = QStringLiteral("\n......❌数据检查不通过，不可以绘制......");
const QString kOpenStart = QStringLiteral("\n......⏳正在打开绘图结果(请勿进行其他操作)......");
const QString kOpenNoFile = QStringLiteral("\n......❌打开失败:未找到该文件......");
const QString kOpenDone = QStringLiteral("\n......✅打开成功......");
const QString kOpenFailed = QStringLiteral(
    "\n......❌打开失败:可能有其他操作或文件不存在，请稍后或重启应用后再次绘制......");

// Progress of a run in the order of its report, with its three waits of one-second steps.
QList<int> expected_progress()
{
    QList<int> p;
    for (int v = 5; v <= 13; ++v)
        p << v;
    p << 20;
    for (int v = 20; v <= 23; ++v)
        p << v;
    for (int v = 24; v <= 28; ++v)
        p << v;
    p << 35 << 45 << 50 << 65 << 80 << 90 << 95 << 100;
    return p;
}

// Records what a run reports: each progress value and whether the panel was locked then.
struct Recorder : QObject {
    QList<int> values;
    bool locked_throughout = true;
    std::optional<int> factor;     // the factor the launch handed the worker
    std::vector<QString> by_hand;  // and the texts it leaves to place by hand
};

// The saved diagram as our reader sees it, sorted by what the test asks of it.
struct Diagram {
    QStringList marks;      // multiline texts of the column (height 130 at full size)
    QStringList all_texts;  // every text and multiline text
    QStringList dims;       // aligned dimensions as they read
    int rotated_dims = 0;
    QStringList balloons;
    double overall_dim_length = 0;  // between the definition points of the overall height
    Box column, frame, tables;
};

bool near(double a, double b) { return std::fabs(a - b) < 1e-6 * std::max(1.0, std::fabs(b)); }

Diagram read_diagram(const QString &path, int factor)
{
    Diagram d;
    auto app = Application::attach_or_start();
    auto doc = app->Documents().Open(path);
    double longest = 0;
    for (Entity *e : doc->ModelSpace()) {
        const QString layer = e->Layer();
        switch (e->kind()) {
        case Kind::MText: {
            d.all_texts << e->TextString();
            if (near(e->Height(), 130.0 / factor)) {
                d.marks << e->TextString();
                d.column.add(e->bbox());
            } else {
                d.tables.add(e->bbox());
            }
            break;
        }
        case Kind::Text:
            d.all_texts << e->TextString();
            d.tables.add(e->bbox());
            break;
        case Kind::DimAligned: {
            auto *dim = static_cast<DimAligned *>(e);
            d.dims << dim->DimensionText();
            longest = std::max(longest, distance(dim->ext1, dim->ext2));
            d.column.add(e->bbox());
            break;
        }
        case Kind::DimRotated:
            ++d.rotated_dims;
            d.column.add(e->bbox());
            break;
        case Kind::MLeader:
            d.balloons << e->TextString();
            d.column.add(e->bbox());
            break;
        default:
            if (layer == u"图框") {
                if (e->Lineweight() == 70)
                    d.frame.add(e->bbox());
            } else {
                d.column.add(e->bbox());
            }
        }
    }
    d.overall_dim_length = longest;
    app->Quit();
    return d;
}

QStringList sorted(QStringList l)
{
    std::sort(l.begin(), l.end());
    return l;
}

QStringList numbers(int from, int to, int skip = -1)
{
    QStringList l;
    for (int i = from; i <= to; ++i)
        if (i != skip)
            l << QString::number(i);
    return l;
}

}  // namespace

class TestTab1Job : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wholeJob_data();
    void wholeJob();
    void failures_data();
    void failures();
    void textsLeftByHand();
    void refusedByTheCheck_data();
    void refusedByTheCheck();
    void reopen_data();
    void reopen();
    void progressInTime_data();
    void progressInTime();

private:
    // Types the fixture column into a fresh form with the given choices.
    void make_form(const QString &sheet, bool walls, const QString &pan, bool davit);
    // Draw button; waits for the run's result line and for its worker to end.
    void click_draw();
    QString board() const { return form->ui->plainTextEdit_messageboard->toPlainText(); }
    bool panel_enabled() const;

    QTemporaryDir dir;
    QString work;  // run folder of the jobs, with its kovex/
    std::unique_ptr<tab1_test::Form> form;
    std::unique_ptr<vm_test::SaveDialog> save;
    Recorder recorder;
    CadThreadFactory real_factory;
};

void TestTab1Job::initTestCase()
{
    vm_test::fix_clock();
    work = dir.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(work + QStringLiteral("/kovex")));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_RUN_DIR "/kovex/c - COPY.dxf"),
                        work + QStringLiteral("/kovex/c - COPY.dxf")));
    QVERIFY(QDir::setCurrent(work));
    // The real factory, wrapped so the test hears the worker from its first report on.
    real_factory = set_cad_thread_factory({});
    set_cad_thread_factory([this](vm::tab1::Tab1Form &ui) -> vm::DrawThread * {
        vm::DrawThread *w = real_factory(ui);
        recorder.factor = static_cast<CADThread *>(w)->SCfactor;
        recorder.by_hand = static_cast<CADThread *>(w)->choice.by_hand;
        QObject::connect(w, &vm::DrawThread::progress_signal, &recorder, [this](int v) {
            recorder.values << v;
            if (panel_enabled())
                recorder.locked_throughout = false;
        });
        return w;
    });
}

void TestTab1Job::init()
{
    recorder.values.clear();
    recorder.locked_throughout = true;
    save = std::make_unique<vm_test::SaveDialog>();
}

void TestTab1Job::cleanup()
{
    vm::jobs::wait_all();
    vm::ProgressDialog::close_all();
    form.reset();
    save.reset();
    QDir::setCurrent(work);
}

void TestTab1Job::make_form(const QString &sheet, bool walls, const QString &pan, bool davit)
{
    form = std::make_unique<tab1_test::Form>();
    vm::tab1::Tab1Form &ui = *form->ui;
    tab1_test::fill(ui, good_input());
    ui.comboBox_sheetsize->setCurrentText(sheet);
    ui.checkBox_IF_no_th->setChecked(!walls);
    ui.checkBox_IF_no_tbcc->setChecked(pan.isEmpty());
    if (!pan.isEmpty())
        ui.comboBox_syplx->setCurrentText(pan);
    if (!davit)
        ui.checkBox_IF_noDZ->click();
    QCOMPARE(ui.comboBox_sheetsize->currentText(), sheet);
}

bool TestTab1Job::panel_enabled() const
{
    const vm::tab1::Tab1Form &ui = *form->ui;
    return ui.pushButton_draw->isEnabled() && ui.pushButton_check->isEnabled() &&
           ui.pushButton_opendrawpic->isEnabled() && ui.comboBox_sheetsize->isEnabled();
}

void TestTab1Job::click_draw()
{
    form->ui->pushButton_draw->click();
    QTRY_VERIFY_WITH_TIMEOUT(board().contains(QStringLiteral("绘制完成")) ||
                                 board().contains(QStringLiteral("绘制失败")),
                             60000);
    QTRY_COMPARE(vm::jobs::running(), 0);
}

// ------------------------------------------------------------------ the whole job

void TestTab1Job::wholeJob_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("walls");
    QTest::addColumn<QString>("pan");  // "" draws the trays from the template blocks
    QTest::addColumn<bool>("davit");
    QTest::addColumn<int>("factor");
    QTest::newRow("A1, walls, flat pans, davit") << "A1" << true << "平形" << true << 25;
    QTest::newRow("A2, no walls, recessed pans, davit") << "A2" << false << "凹形" << true << 35;
    QTest::newRow("A3, walls, tray blocks, no davit") << "A3" << true << "" << false << 50;
    QTest::newRow("A1, no walls, tray blocks, no davit") << "A1" << false << "" << false << 25;
    QTest::newRow("A2, walls, recessed pans, no davit") << "A2" << true << "凹形" << false << 35;
}

void TestTab1Job::wholeJob()
{
    QFETCH(QString, sheet);
    QFETCH(bool, walls);
    QFETCH(QString, pan);
    QFETCH(bool, davit);
    QFETCH(int, factor);
    make_form(sheet, walls, pan, davit);
    save->answer =
        dir.filePath(QStringLiteral("out/工艺条件图 %1.dxf").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));

    click_draw();

    QCOMPARE(board(), kTime + kChooseLine + "\n" + kChosenLine + "\n" + kTime + kStartLine + "\n" +
                          kWorkLine + "\n" + kTime + kDoneLine);
    QCOMPARE(recorder.values, expected_progress());
    QVERIFY(recorder.locked_throughout);
    QVERIFY(panel_enabled());
    QCOMPARE(form->ui->conditiondiagram_path, save->answer);
    // The check's choice of the sheet went on to the worker: one choice for the click, and
    // none more for a second click while the form is unchanged.
    QCOMPARE(recorder.factor, std::optional<int>(factor));
    QCOMPARE(form->ui->sheet_memo->made(), 1);
    click_draw();
    QCOMPARE(form->ui->sheet_memo->made(), 1);

    // The independent reader: no audit errors, the title block filled.
    QString err;
    const QJsonObject ez = sample::ezdxf_read(save->answer, &err);
    QVERIFY2(!ez.isEmpty(), qPrintable(err));
    QVERIFY2(ez.value("errors").toArray().isEmpty(),
             qPrintable(QJsonDocument(ez.value("errors").toArray()).toJson()));
    QVERIFY(ez.value("texts").toArray().contains(QStringLiteral("1:%1").arg(factor)));
    QVERIFY(!ez.value("counts").toObject().contains(QStringLiteral("INSERT")) || pan.isEmpty());
    // Every dimension reads its full-size value, also where the style's factor is ignored.
    QVERIFY(ez.value("dimensions").toArray().size() >= 32);
    QVERIFY2(vm_test::untrue_dimension(ez).isEmpty(), qPrintable(vm_test::untrue_dimension(ez)));

    const Diagram d = read_diagram(save->answer, factor);
    static const char *const kPlaceholders[] = {
        "jxklx",      "jxkbzh",     "fllxn",      "fllxt12",    "fllxl1",     "mfmlxn",
        "mfmlxt12",   "mfmlxl1",    "第三十六个", "第三十七个", "第三十八个", "第三十五个",
        "第二十五个", "第二十六个", "第二十七个", "第二十八个", "第二十九个", "第十九个",
        "第二十个",   "第二十一个", "第二十二个", "第二十三个", "第三十个",   "第三十一个",
        "第三十二个", "第三十三个", "第三十四个", "第二十四个", "第四个",     "第五个"};
    for (const QString &t : d.all_texts)
        for (const char *ph : kPlaceholders)
            QVERIFY2(!t.contains(QString::fromUtf8(ph)), qPrintable(t));
    QCOMPARE(d.all_texts.count(QStringLiteral("1:%1").arg(factor)), 1);
    QCOMPARE(d.all_texts.count(QStringLiteral("M1-6")), 2);
    QCOMPARE(d.all_texts.count(QStringLiteral("椭圆封头DN1200")), 1);

    // Openings M1–M6, trays 1–20 and the nozzle marks, each once, all 130 high at full size.
    QStringList marks = numbers(1, 20) + kFittings.nozzle_marks;
    for (int m = 1; m <= 6; ++m)
        marks << QStringLiteral("M%1").arg(m);
    QCOMPARE(sorted(d.marks), sorted(marks));

    // Spacing dimensions (16 of 450, 3 of 800), the six opening diameters and the seven
    // overall dimensions, each reading full-size millimetres.
    QStringList dims;
    for (int i = 0; i < 22; ++i)
        dims << "450";
    dims << "800"
         << "800"
         << "800"
         << "325"
         << "1200"
         << "1500"
         << "325"
         << "3000"
         << "1200"
         << "15625";
    QCOMPARE(sorted(d.dims), sorted(dims));
    QCOMPARE(d.rotated_dims, davit ? kFittings.davit_rotated_dims : 0);
    QVERIFY(near(d.overall_dim_length, 15625.0 / factor));

    // Balloons 1–16; without a davit its number 8 is left out.
    QCOMPARE(sorted(d.balloons), sorted(numbers(1, 16, davit ? -1 : 8)));

    // The column stands inside the border and left of the tables; the frame is sheet size.
    const double border_w = sheet == u"A1" ? 559 : (sheet == u"A2" ? 385 : 267);
    QVERIFY(near(d.frame.width(), border_w));
    const auto box = [](const Box &b) {
        return QStringLiteral("%1..%2 × %3..%4").arg(b.x0).arg(b.x1).arg(b.y0).arg(b.y1);
    };
    QVERIFY2(d.column.x0 > d.frame.x0 && d.column.x1 < d.frame.x1 && d.column.y0 > d.frame.y0 &&
                 d.column.y1 < d.frame.y1,
             qPrintable("column " + box(d.column) + ", border " + box(d.frame)));
    QVERIFY2(d.column.x1 < d.tables.x0,
             qPrintable("column " + box(d.column) + ", tables " + box(d.tables)));
}

// ------------------------------------------------------------------ failures

void TestTab1Job::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");   // the board's last line, up to the cause
    QTest::addColumn<QString>("cause");  // on the board after the line, and in the log
    const QString failed = kFailedLine + "\n原因：";
    QTest::newRow("template missing") << "template" << failed << "c - COPY.dxf";
    QTest::newRow("no dimension style for the factor") << "style" << failed << "qz1-25";
    // The sheets insert the notes block; a template without it is damaged, not drawn.
    QTest::newRow("template without the notes block")
        << "block" << failed << "the drawing has no block \"qzt\"";
    QTest::newRow("folder not writable") << "folder" << failed << "cannot save";
}

void TestTab1Job::failures()
{
    QFETCH(QString, kind);
    QFETCH(QString, line);
    QFETCH(QString, cause);
    vm_test::LogCapture log(QStringLiteral("module"));
    make_form(QStringLiteral("A1"), true, QStringLiteral("平形"), true);
    const QString folder = dir.filePath(QStringLiteral("fail/") + kind);
    const QString out = folder + QStringLiteral("/工艺条件图.dxf");
    QVERIFY(QDir().mkpath(folder));
    save->answer = out;
    QTemporaryDir elsewhere;
    if (kind == u"template") {
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        // An earlier drawing at the chosen path stays as it was.
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    } else if (kind == u"style") {
        QVERIFY(QDir().mkpath(elsewhere.filePath(QStringLiteral("kovex"))));
        auto app = Application::attach_or_start();
        auto doc = app->Documents().Open(work + QStringLiteral("/kovex/c - COPY.dxf"));
        doc->DimStyles().Item(QStringLiteral("qz1-25")).name = QStringLiteral("qz1-25 old");
        doc->SaveAs(elsewhere.filePath(QStringLiteral("kovex/c - COPY.dxf")));
        app->Quit();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
    } else if (kind == u"block") {
        QFile in(work + QStringLiteral("/kovex/c - COPY.dxf"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray dxf = in.readAll();
        QCOMPARE(dxf.count("AcDbBlockBegin\n  2\nqzt\n"), 1);
        dxf.replace("AcDbBlockBegin\n  2\nqzt\n", "AcDbBlockBegin\n  2\nqzt old\n");
        QVERIFY(QDir().mkpath(elsewhere.filePath(QStringLiteral("kovex"))));
        QFile f(elsewhere.filePath(QStringLiteral("kovex/c - COPY.dxf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dxf);
        f.close();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
    } else if (kind == u"folder") {
        // The chosen folder is a file.
        QFile f(folder + QStringLiteral("/plain"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        save->answer = folder + QStringLiteral("/plain/x.dxf");
    }

    click_draw();

    const QString last = board().mid(board().lastIndexOf(kTime));
    QVERIFY2(last.startsWith(kTime + line), qPrintable(board()));
    QCOMPARE(board().count(QStringLiteral("绘制失败")), 1);
    QVERIFY(panel_enabled());
    const QStringList lines = log.handler->lines();
    QVERIFY2(std::any_of(lines.begin(), lines.end(),
                         [&](const QString &l) { return l.contains(cause); }),
             qPrintable(lines.join('\n')));
    QVERIFY2(last.contains(cause), qPrintable(last));
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString &l) {
        return l.contains(QStringLiteral("工艺条件图：绘制过程出错: "));
    }));
    if (kind == u"template") {
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier"));
    } else {
        QVERIFY(!QFileInfo::exists(save->answer));
    }
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.dxf")}, QDir::Files),
             kind == u"template" ? QStringList{QStringLiteral("工艺条件图.dxf")} : QStringList{});
}

// A column no factor of any sheet draws with every text clear is drawn all the same: the
// check's choice (its factor and the texts left to place by hand) goes to the worker, the
// board names those texts under the choose line while the save dialog is open and again after
// the drawing's success line, and the drawing is saved at that factor.
void TestTab1Job::textsLeftByHand()
{
    make_form(QStringLiteral("A1"), true, QStringLiteral("平形"), true);
    tab1_test::fill(*form->ui, tab1_test::crowded_input());
    save->answer = dir.filePath(QStringLiteral("out/by hand.dxf"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));
    QString at_dialog;
    vm::dialogs::set_save_dialog([&](const vm::dialogs::FileRequest &) {
        at_dialog = board();
        return save->answer;
    });

    click_draw();

    const auto choice =
        form->ui->sheet_memo->known(condition_template(), read_tab1_params(*form->ui));
    QVERIFY(choice && choice->SCfactor);
    QVERIFY(!choice->by_hand.empty());
    const QString warning =
        "\n......⚠️注意：以下文字无处清楚标注，请在图中手工调整：" +
        QStringList(choice->by_hand.begin(), choice->by_hand.end()).join("、") + "......";
    QCOMPARE(at_dialog, kTime + kChooseLine + "\n" + warning);
    QCOMPARE(board(), kTime + kChooseLine + "\n" + warning + "\n" + kChosenLine + "\n" + kTime +
                          kStartLine + "\n" + kWorkLine + "\n" + kTime + kDoneLine + warning);
    QCOMPARE(recorder.factor, choice->SCfactor);
    QCOMPARE(recorder.by_hand, choice->by_hand);
    QCOMPARE(form->ui->sheet_memo->made(), 1);
    QVERIFY(panel_enabled());
    QString err;
    const QJsonObject ez = sample::ezdxf_read(save->answer, &err);
    QVERIFY2(!ez.isEmpty(), qPrintable(err));
    QVERIFY(ez.value("errors").toArray().isEmpty());
    QVERIFY(ez.value("texts").toArray().contains(QStringLiteral("1:%1").arg(*choice->SCfactor)));
}

// A column too tall for its sheet: the check refuses it with the sheet rule's words and the
// sheet page's error icon, before any save dialog or worker.
void TestTab1Job::refusedByTheCheck_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("NP");
    QTest::addColumn<QString>("HB");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("A3 too small, A2 holds it")
        << "A3" << 60 << "1500"
        << "塔总高33625.0mm，A3图纸按最小比例1:100仍放不下，请改用A2图纸";
    QTest::newRow("taller than any sheet")
        << "A1" << 140 << "1875"
        << "塔总高70000.0mm超过A1图纸按1:100可绘的最大高度65680mm，请核对塔高";
}

void TestTab1Job::refusedByTheCheck()
{
    QFETCH(QString, sheet);
    QFETCH(int, NP);
    QFETCH(QString, HB);
    QFETCH(QString, refusal);
    make_form(sheet, true, QStringLiteral("平形"), true);
    vm::tab1::Tab1Form &ui = *form->ui;
    ui.spinBox_NP->setValue(NP);
    ui.lineEdit_HB->setText(HB);
    save->answer = dir.filePath(QStringLiteral("refused.dxf"));

    ui.pushButton_draw->click();

    // A2 and A1 both hold it: the check tries A2 first, which may take longer than it waits.
    QTRY_COMPARE_WITH_TIMEOUT(
        board(),
        kTime +
            QStringLiteral(
                "\nℹ️数据检查完成,结果如下：\n    ❌1.【绘图设置】") +
            refusal + "\n\n" + kTime + kCheckFailedLine,
        30000);
    QVERIFY(save->asked.isEmpty());
    QVERIFY(recorder.values.isEmpty());
    QCOMPARE(vm::jobs::running(), 0);
    QVERIFY(panel_enabled());
    QCOMPARE(ui.tabWidget->widget(5)->property(kStatusIconProperty).toString(),
             QString(":/icon/icons/2_setup_err.svg"));
    QCOMPARE(ui.tabWidget->widget(0)->property(kStatusIconProperty).toString(),
             QString(":/icon/icons/1_setup_right.svg"));
    QVERIFY(!QFileInfo::exists(save->answer));
}

// ------------------------------------------------------------------ reopening

void TestTab1Job::reopen_data()
{
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<double>>("pauses");
    // One case for each of tab 1's reopen handlers, with the tab's pauses before the open and
    // after it; the road's other outcomes are tested on its floor (test_drawing_job).
    QTest::newRow("no drawing yet") << "none" << kOpenNoFile << QList<double>{};
    QTest::newRow("opened") << "true" << kOpenDone << QList<double>{6, 3};
    // The file is there and nothing opened it: the cause names the file ("@").
    QTest::newRow("no program for it")
        << "false" << kOpenFailed + "\n原因：系统中没有可以打开该文件的程序: @" << QList<double>{6};
}

void TestTab1Job::reopen()
{
    QFETCH(QString, case_);
    QFETCH(QString, line);
    QFETCH(QList<double>, pauses);
    make_form(QStringLiteral("A1"), true, QStringLiteral("平形"), true);
    const QString path = dir.filePath(QStringLiteral("reopen.dxf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    if (case_ != u"none")
        form->ui->conditiondiagram_path = path;
    QList<QUrl> opened;
    QMutex m;
    vm::desktop::set_opener([&](const QUrl &u) -> bool {
        QMutexLocker l(&m);
        opened << u;
        return case_ == u"true";
    });
    QList<double> paced;
    vm::cad::set_pacer([&](double s) {
        QMutexLocker l(&m);
        paced << s;
    });
    form->ui->plainTextEdit_messageboard->setPlainText(QStringLiteral("earlier"));

    form->ui->pushButton_opendrawpic->click();
    QTRY_VERIFY(board().count('\n') >= 2);
    QTRY_COMPARE(vm::jobs::running(), 0);
    vm::cad::set_pacer({});
    vm::desktop::set_opener({});

    QCOMPARE(board(), kTime + kOpenStart + "\n" + kTime +
                          line.replace('@', QFileInfo(path).absoluteFilePath()));
    QVERIFY(panel_enabled());
    QCOMPARE(paced, pauses);
    const bool asked = case_ != u"none";
    QCOMPARE(opened, asked ? QList<QUrl>{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())}
                           : QList<QUrl>{});
}

// ------------------------------------------------------------------ timed progress

void TestTab1Job::progressInTime_data()
{
    QTest::addColumn<int>("secs");
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("8 from 5") << 8 << 5 << QList<int>{5, 6, 7, 8, 9, 10, 11, 12, 13};
    QTest::newRow("0 from 20") << 0 << 20 << QList<int>{20};
    QTest::newRow("negative") << -1 << 20 << QList<int>{};
}

void TestTab1Job::progressInTime()
{
    QFETCH(int, secs);
    QFETCH(int, from);
    QFETCH(QList<int>, values);
    CADThread worker(Tab1Params{}, QString());
    QList<int> got;
    QList<double> paced;
    connect(
        &worker, &vm::DrawThread::progress_signal, this, [&](int v) { got << v; },
        Qt::DirectConnection);
    vm::cad::set_pacer([&](double s) { paced << s; });
    worker.progress_in_time(secs, from);
    vm::cad::set_pacer({});
    QCOMPARE(got, values);
    QCOMPARE(paced, QList<double>(values.size(), 1.0));  // one second after each value
}

QTEST_MAIN(TestTab1Job)
#include "test_tab1_job.moc"
