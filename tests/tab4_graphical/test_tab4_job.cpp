// The tab-4 diagram job on the real drawing layer, offscreen: the signals of a run with and
// without PDF, the saved drawing as ezdxf reads it, the PDF as poppler renders it, the
// failure paths, the pauses, and the wait for the PDF file through the job's seams.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "cad/cad.h"
#include "tab4_graphical/tab4_worker.h"
#include "support/python.h"
#include "support/log_capture.h"
#include "tab4_fixture.h"

using vm::tab4::FigCADThread;
using vm::tab4::FigCalSolution;

namespace {

// Runs the diagram job in its own thread on a solved example and judges it from outside: by its
// signals, its log lines, its pauses and the files it leaves. A test enters a RunFolder, installs
// whatever seams it needs, calls run_job(), which blocks until the thread has ended, and then
// inspects the results. The pacer, the plotter, the wall clock and the current folder are shared
// by the whole process, so each must be set before the job starts and put back afterwards. The
// saved drawing and plot are read by separate programs, not by the code that wrote them.
std::shared_ptr<const FigCalSolution> worked_solution()
{
    auto s = std::make_shared<FigCalSolution>(tab4_test::worked());
    // The calculation runs while the object is still writable; callers get it as const, so the job
    // and the test can share it without changing it.
    s->fig_cal();
    return s;
}

// A scratch working folder holding the template where the job looks for it.
struct RunFolder {
    // Members are initialised in this order, before the constructor body, so `previous` holds the
    // folder in use before the switch.
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    explicit RunFolder(bool with_template = true)
    {
        if (with_template) {
            // QFile::copy() does not create folders, so the target folder has to exist first.
            QDir(dir.path()).mkpath(QStringLiteral("kovex"));
            QFile::copy(QStringLiteral(VELMORA_RUN_DIR "/kovex/fig.dxf"),
                        dir.filePath(QStringLiteral("kovex/fig.dxf")));
        }
        QDir::setCurrent(dir.path());
    }
    // The destructor body runs before the members are destroyed, so the process has left the
    // scratch folder by the time QTemporaryDir removes it.
    ~RunFolder() { QDir::setCurrent(previous); }
    QString path(const QString &name) const { return dir.filePath(name); }
};

// Runs one job to its end and answers the signals it sent, in order, as the GUI saw them.
QStringList run_job(const QString &path, bool pdf,
                    std::shared_ptr<const FigCalSolution> s = worked_solution())
{
    auto worker = std::make_unique<FigCADThread>(std::move(s), path, pdf);
    QStringList got;
    // This receiver lives in the test's thread. Signals sent from the job's thread are therefore
    // queued for it, and `got` is changed in one thread only, in the order of sending.
    QObject gui;
    const struct {
        void (FigCADThread::*sig)();
        const char *name;
    } sigs[] = {{&FigCADThread::fig_start, "fig_start"},
                {&FigCADThread::pdf_start, "pdf_start"},
                {&FigCADThread::pdf_timeout, "pdf_timeout"},
                {&FigCADThread::fig_successed, "fig_successed"},
                {&FigCADThread::fig_failed, "fig_failed"}};
    for (const auto &s : sigs) {
        // The name is copied into the lambda, since it is used long after this loop step has
        // ended.
        const QString name = QString::fromLatin1(s.name);
        QObject::connect(worker.get(), s.sig, &gui, [&got, name] { got << name; });
    }
    // The shared job contract follows the job's own signals.
    QObject::connect(worker.get(), &vm::DrawThread::start_signal, &gui,
                     [&got] { got << "start_signal"; });
    QObject::connect(worker.get(), &vm::DrawThread::draw_successed_signal, &gui,
                     [&got] { got << "draw_successed"; });
    QObject::connect(worker.get(), &vm::DrawThread::draw_failed_signal, &gui,
                     [&got] { got << "draw_failed"; });
    worker->start();
    // However long the job takes on a loaded machine: the test's own time limit ends a hang,
    // and a thread still running is never destroyed.
    worker->wait();
    // Delivers the queued signals. Without this call `got` would stay empty, and calling it before
    // wait() could miss the last ones.
    QCoreApplication::processEvents();
    return got;
}

QJsonArray pt(double x, double y) { return QJsonArray{x, y}; }

// Records every pause; `act` may change the world during one (the job's sleeps are where
// the CAD application would work).
struct Pauses {
    // Filled from inside the job's pauses, so a test reads it after run_job() has returned. The
    // recorder itself does not sleep, which lets a wait of 60 s pass at once.
    QList<double> seen;
    std::function<void(double, int)> act;
    Pauses()
    {
        // The pacer keeps a pointer to this object, so the object must outlive the job and must
        // not be moved. The count given to `act` includes the current pause: the first one gets 1.
        vm::cad::set_pacer([this](double s) {
            seen << s;
            if (act)
                act(s, int(seen.size()));
        });
    }
    // Takes the pacer out again, so that no later pause calls into a destroyed object.
    ~Pauses() { vm::cad::set_pacer({}); }
};

}  // namespace

class TestTab4Job : public QObject {
    Q_OBJECT
private slots:
    // As after the program's logging set-up: INFO lines are written.
    void initTestCase() { vm::log::Logger::root().set_level(vm::log::Level::Info); }
    void wholeJob_data();
    void wholeJob();
    void failures_data();
    void failures();
    void pauses_data();
    void pauses();
    void pdfWait_data();
    void pdfWait();
    void pdfPaths_data();
    void pdfPaths();
};

// The order counts: fig_start comes before start_signal, and the plot has no success signal of its
// own, so fig_successed follows pdf_start once the plot is done.
void TestTab4Job::wholeJob_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<QStringList>("signals_seen");
    QTest::newRow("drawing only") << false
                                  << QStringList{"fig_start", "start_signal", "fig_successed",
                                                 "draw_successed"};
    QTest::newRow("with PDF") << true
                              << QStringList{"fig_start", "start_signal", "pdf_start",
                                             "fig_successed", "draw_successed"};
}

void TestTab4Job::wholeJob()
{
    QFETCH(bool, pdf);
    QFETCH(QStringList, signals_seen);
    RunFolder run;
    // The upper-case suffix and the Chinese name are part of the test: the plot is expected
    // further down under the same name with a lower-case .pdf.
    const QString dxf = run.path(QStringLiteral("图解理论板数.DXF"));
    QCOMPARE(run_job(dxf, pdf), signals_seen);

    const vm_test::PythonRun read =
        vm_test::run_python(QStringLiteral("tests/cad/ezdxf_check.py"), {dxf});
    QVERIFY2(read.ok, qPrintable(read.error));
    const QJsonObject d = QJsonDocument::fromJson(read.out).object();
    QCOMPARE(d["errors"].toArray(), QJsonArray());
    QCOMPARE(d["counts"].toObject()["POLYLINE"].toInt(), 1);

    // A second solution from the same inputs serves as the expected drawing. Coordinates are
    // compared as exact doubles, so the saved file must not round them.
    const auto s = worked_solution();
    const QJsonArray polys = d["polylines"].toArray();
    QCOMPARE(polys.size(), 1);
    QCOMPARE(polys[0].toObject()["layer"].toString(), QStringLiteral("图线"));
    QJsonArray curve;
    for (const auto &[x, y] : s->equil_data)
        curve << pt(x, y);
    QCOMPARE(polys[0].toObject()["points"].toArray(), curve);

    // On the current layer: the two operating lines, then the staircase.
    QList<QJsonObject> drawn;
    // Lines on other layers are left out, so the indices below count this layer's lines alone, in
    // file order.
    for (const auto &l : d["lines"].toArray())
        if (l.toObject()["layer"].toString() == QStringLiteral("图线"))
            drawn << l.toObject();
    // Two operating lines and 16 staircase segments.
    QCOMPARE(drawn.size(), 18);
    auto line = [](QJsonArray a, QJsonArray b, int color) {
        return QJsonObject{
            {"layer", QStringLiteral("图线")}, {"color", color}, {"start", a}, {"end", b}};
    };
    // Both lines end at their crossing: 1.5 * 0.45 - 0.025 = 0.65 and 0.6 * 0.45 + 0.38 = 0.65.
    QCOMPARE(drawn[0], line(pt(0.05, 0.05), pt(0.45, 0.65), 4));
    QCOMPARE(drawn[1], line(pt(0.95, 0.95), pt(0.45, 0.65), 3));
    // The corners: at height xd across to the first stage, then up and across per stage,
    // last down to the diagonal.
    const auto &st = s->theoretical_steps;
    QList<QJsonArray> corners{pt(0.95, 0.95), pt(st[0].first, 0.95)};
    for (size_t i = 1; i < st.size(); ++i) {
        corners << pt(st[i - 1].first, st[i].second) << pt(st[i].first, st[i].second);
    }
    corners << pt(st.back().first, st.back().first);
    // For n stages there are 2 + 2(n - 1) + 1 corners, so 17 corners mean 8 stages, and
    // neighbouring corners make the 16 segments.
    QCOMPARE(corners.size(), 17);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(drawn[2 + i], line(corners[i], corners[i + 1], 2));

    const QString pdf_file = run.path(QStringLiteral("图解理论板数.pdf"));
    QCOMPARE(QFile::exists(pdf_file), pdf);
    if (!pdf)
        return;
    // poppler-utils (tools/packages.txt) reads the plot.
    const vm_test::ProgramRun info = vm_test::run_program(QStringLiteral("pdfinfo"), {pdf_file});
    QVERIFY2(info.ok, qPrintable(info.error));
    // The line break in the pattern ends the number, so a count such as 12 does not pass as 1.
    QVERIFY(QString::fromUtf8(info.out).contains(QRegularExpression("Pages:\\s+1\\n")));
    // With -singlefile the picture is named page.png, without a page number, which is the name
    // loaded below.
    const vm_test::ProgramRun ppm =
        vm_test::run_program(QStringLiteral("pdftoppm"),
                             {"-png", "-r", "60", "-singlefile", pdf_file, run.path("page")});
    QVERIFY2(ppm.ok, qPrintable(ppm.error));
    QImage page(run.path("page.png"));
    QVERIFY(!page.isNull());
    // Monochrome plot: the lines are dark and nothing is coloured.
    int dark = 0, coloured = 0;
    // Each true comparison adds 1. Saturation alone would mislead for near-black pixels: (10, 0,
    // 0) is fully saturated, but its value of 10 keeps it out of the coloured count.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            dark += c.lightness() < 80;
            coloured += c.hsvSaturation() > 60 && c.value() > 60;
        }
    // A blank page would also have no coloured pixels, so a minimum of dark ones shows that
    // something was plotted.
    QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
    QCOMPARE(coloured, 0);
}

// A failure before the drawing is saved ends in fig_failed. A failed plot does not: the drawing is
// already there, so the job still reports fig_successed and leaves just an error line.
void TestTab4Job::failures_data()
{
    QTest::addColumn<bool>("with_template");
    QTest::addColumn<QString>("drawing");  // relative to the run folder
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<QStringList>("signals_seen");
    QTest::addColumn<QString>("logged");  // "" when nothing of the job is logged
    QTest::newRow("template missing")
        << false << "a.dxf" << true << QStringList{"fig_start", "fig_failed"}
        << QStringLiteral("错误: 模板文件不存在: %1/kovex/fig.dxf");
    QTest::newRow("folder missing") << true << "no/such/folder/a.dxf" << true
                                    << QStringList{"fig_start", "fig_failed"} << QString();
    QTest::newRow("PDF path is a folder")
        << true << "taken.dxf" << true << QStringList{"fig_start", "pdf_start", "fig_successed"}
        << QStringLiteral("PDF导出失败: 打印命令返回False");
}

void TestTab4Job::failures()
{
    QFETCH(bool, with_template);
    QFETCH(QString, drawing);
    QFETCH(bool, pdf);
    QFETCH(QStringList, signals_seen);
    QFETCH(QString, logged);
    RunFolder run(with_template);
    // Made for every row, but it is in the way only of taken.dxf, whose plot would be taken.pdf.
    QDir(run.dir.path()).mkpath(QStringLiteral("taken.pdf"));
    vm_test::LogCapture log(QStringLiteral("moudule_fig"));
    QStringList got = run_job(run.path(drawing), pdf);
    // The shared contract's signals are dropped, so the expected lists hold the job's own signals
    // alone.
    got.removeAll("start_signal");
    got.removeAll("draw_successed");
    got.removeAll("draw_failed");
    QCOMPARE(got, signals_seen);
    const QStringList lines = log.handler->lines();
    if (logged.isEmpty()) {
        QCOMPARE(lines, QStringList());
    } else {
        QCOMPARE(lines.size(), 1);
        // The canonical path resolves links, since the temporary folder may be reached through one
        // while the logged path is the resolved one.
        QVERIFY2(lines[0].endsWith(logged.contains("%1")
                                       ? logged.arg(QDir(run.dir.path()).canonicalPath())
                                       : logged),
                 qPrintable(lines[0]));
        QVERIFY(lines[0].contains(QStringLiteral(" - moudule_fig - ERROR - ")));
    }
    // The drawing must exist exactly when success was reported, so a failed run may not leave one
    // behind.
    const bool saved = signals_seen.contains("fig_successed");
    QCOMPARE(QFile::exists(run.path(drawing)), saved);
}

void TestTab4Job::pauses_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("drawing only") << false << QList<double>{8, 5, 4, 0.15, 0.15, 2, 2};
    // The plot is complete at the first probe: one settling pause, then the final pause.
    QTest::newRow("with PDF") << true << QList<double>{8, 5, 4, 0.15, 0.15, 2, 8, 2, 2};
}

void TestTab4Job::pauses()
{
    QFETCH(bool, pdf);
    QFETCH(QList<double>, expected);
    RunFolder run;
    Pauses pauses;
    run_job(run.path("a.dxf"), pdf);
    QCOMPARE(pauses.seen, expected);
}

namespace {
// What happens to the PDF file after the plot command. The fake plotter acts out the first part of
// each scenario and the pause callback the changes that come later.
enum class Wait { NeverWritten, OlderFile, Growing, PlotFalse, Vanishes, Empty, LateFile };
}
// QTest keeps column values in QVariant, which needs the type declared, and the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Wait)

void TestTab4Job::pdfWait_data()
{
    QTest::addColumn<Wait>("scenario");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<bool>("timeout");
    QTest::addColumn<QList<double>>("pdf_pauses");  // the pauses between the zoom and the closing
    QStringList waiting, older;
    QList<double> twelve;
    // Twelve rounds of 5 s make up the 60 s limit. Each message gives the time waited before its
    // pause, so they run from 0 to 55.
    for (int t = 0; t < 60; t += 5) {
        waiting << QStringLiteral("INFO - 等待PDF文件生成... (%1/60秒)").arg(t);
        older << QStringLiteral("INFO - 检测到已存在的PDF文件，等待新文件生成... (%1/60秒)").arg(t);
        twelve << 5;
    }
    // All twelve waits pass, the timeout is signalled, and the final 8 s pause still follows.
    QTest::newRow("never written")
        << Wait::NeverWritten << waiting << true << (twelve + QList<double>{8});
    QTest::newRow("an older file")
        << Wait::OlderFile << older << true << (twelve + QList<double>{8});
    // The file grows during the first 2 s pause, so the job waits 5 s and checks again; the second
    // 2 s pause sees no change and the 8 s pause ends the wait.
    QTest::newRow("still growing once")
        << Wait::Growing << QStringList() << false << QList<double>{2, 5, 2, 8};
    QTest::newRow("plot answers false")
        << Wait::PlotFalse << QStringList{"ERROR - PDF导出失败: 打印命令返回False"} << false
        << QList<double>();
    // The file is removed during the settling pause, so the error ends the wait without the 8 s
    // pause. Just the start of the message is given, as lines are compared by their beginning.
    QTest::newRow("file vanishes")
        << Wait::Vanishes << QStringList{"ERROR - PDF导出错误: "} << false << QList<double>{2};
    // An unchanged size is enough to end the wait, even when that size is 0.
    QTest::newRow("empty file stays empty")
        << Wait::Empty << QStringList() << false << QList<double>{2, 8};
    // The file appears during the second waiting pause, after the messages for 0 and 5 s; then it
    // settles like a file found at once.
    QTest::newRow("written during the wait")
        << Wait::LateFile << waiting.mid(0, 2) << false << QList<double>{5, 5, 2, 8};
}

void TestTab4Job::pdfWait()
{
    QFETCH(Wait, scenario);
    QFETCH(QStringList, logged);
    QFETCH(bool, timeout);
    QFETCH(QList<double>, pdf_pauses);
    RunFolder run;
    const QString pdf = run.path("w.pdf");
    auto write = [&](const QByteArray &bytes, bool append = false) {
        QFile f(pdf);
        f.open(append ? QIODevice::Append : QIODevice::WriteOnly);
        f.write(bytes);
    };
    // Called in the job's thread with references to this function's locals, which stay valid
    // because run_job() waits for the thread. The former plotter is kept so that it can be put
    // back.
    const auto old_plotter =
        FigCADThread::set_plotter([&](vm::cad::Document &, const QString &path) {
            // Any other path answers false, which would add an error line and so show up in the
            // log comparison.
            if (path != pdf)
                return false;
            switch (scenario) {
            case Wait::OlderFile:
            case Wait::Growing:
            case Wait::Vanishes:
                write("%PDF-1.4 plotted");
                break;
            case Wait::Empty:
                write("");
                break;
            default:
                break;
            }
            return scenario != Wait::PlotFalse;
        });
    // The older file: the clock reads far past the file's time.
    const auto old_clock = FigCADThread::set_wall_clock(
        scenario == Wait::OlderFile ? FigCADThread::WallClock([] { return 4.0e9; })
                                    : FigCADThread::WallClock());
    Pauses pauses;
    int settles = 0, intervals = 0;
    pauses.act = [&](double s, int) {
        // The drawing part has no 2 s pause, so the first one is the settling pause whenever the
        // plot left a file. The counter goes up on 2 s pauses only, since && stops at the first
        // false part.
        if (s == 2 && ++settles == 1) {
            if (scenario == Wait::Growing)
                write(" more", true);
            if (scenario == Wait::Vanishes)
                QFile::remove(pdf);
        }
        // The first 5 s pause is the job's own, after closing the documents found open.
        if (s == 5 && ++intervals == 3 && scenario == Wait::LateFile)
            write("%PDF-1.4 late");
    };
    // The format leaves out time and logger name, so each line starts with its level and can be
    // compared from its first character.
    vm_test::LogCapture log(QStringLiteral("moudule_fig"),
                            QStringLiteral("%(levelname)s - %(message)s"));
    QStringList got = run_job(run.path("w.dxf"), true);
    // Put back before the first check: a failing QCOMPARE returns at once and would leave a
    // plotter that refers to locals already gone.
    FigCADThread::set_plotter(old_plotter);
    FigCADThread::set_wall_clock(old_clock);

    QCOMPARE(got.contains("pdf_timeout"), timeout);
    // Holds for every scenario, including the timeout and both errors: trouble with the PDF does
    // not make the drawing fail.
    QCOMPARE(got.last(), QStringLiteral("draw_successed"));
    const QStringList lines = log.handler->lines();
    // Checked first, so that the loop below cannot read past the end of the expected list.
    QCOMPARE(lines.size(), logged.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines[i].startsWith(logged[i]), qPrintable(lines[i]));
    // Pauses of the drawing before, the closing after.
    QCOMPARE(pauses.seen.mid(0, 5), (QList<double>{8, 5, 4, 0.15, 0.15}));
    // The 7 are the five pauses before and the two after. The scenario that is never written has
    // 20 in all, which leaves 13: twelve of 5 s and one of 8 s.
    QCOMPARE(pauses.seen.mid(5, pauses.seen.size() - 7), pdf_pauses);
    QCOMPARE(pauses.seen.mid(pauses.seen.size() - 2), (QList<double>{2, 2}));
}

void TestTab4Job::pdfPaths_data()
{
    QTest::addColumn<QString>("drawing");
    QTest::addColumn<QString>("pdf");
    QTest::newRow("suffix") << "/a/图解理论板数.dxf"
                            << "/a/图解理论板数.pdf";
    QTest::newRow("upper case") << "/a/B.DXF"
                                << "/a/B.pdf";
    QTest::newRow("folder with .dxf") << "/x.dxf/b.dxf"
                                      << "/x.dxf/b.pdf";
    QTest::newRow("other suffix") << "/a/b.dwg"
                                  << "/a/b.dwg.pdf";
    QTest::newRow("no suffix") << "/a/b"
                               << "/a/b.pdf";
}

void TestTab4Job::pdfPaths()
{
    QFETCH(QString, drawing);
    QFETCH(QString, pdf);
    QCOMPARE(vm::tab4::pdf_path_for(drawing), pdf);
}

QTEST_MAIN(TestTab4Job)
#include "test_tab4_job.moc"
