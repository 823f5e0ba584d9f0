// The tray drawing job, measured. Run it from the run folder (the drawing template is read
// from kovex/ below the working directory).
//
//   bench_tray
//       One child process per arrangement on a tray of about 422,000 holes (D 4000, Wc 100,
//       Wd 560, Ws 120/120, one piece, d0 3, t 5 or t' 5 / h' 4.33, A, A1), and two on trays
//       near the hole bound (t 2.4 and t 2.3, d0 1). Each prints its hole count, the time of every step,
//       the file size and its peak memory.
//   bench_tray D Wc Wd Ws Ws' pieces arrangement t t' h' d0 cat sheet out.dxf
//       Fills tab 2 with these texts as a user would ('' for an empty field), checks it and
//       draws it, saving at out.dxf. Exit 0 when the drawing was saved; otherwise nothing is
//       written, the refusal is printed and the exit status is 1 (2 for unusable arguments).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>

#include <cstdio>
#include <mutex>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cad/pacing.h"
#include "core/logging.h"
#include "widgets/seams.h"
#include "core/textnum.h"
#include "core/worker.h"
#include "tab2_tray_layout/tab2_job.h"
#include "tab2_tray_layout/tab2_worker.h"
#include "tab2_tray_layout/tab2_drawing.h"
#include "tab2_tray_layout/tab2_window.h"
#include "core/atomic_file.h"

using namespace vm::tab2;

namespace {

double peak_mb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

void out(const QString &s)
{
    std::fputs(s.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Keeps the error lines of the log, to tell why a drawing was refused.
class ErrorLines : public vm::log::Handler {
public:
    QStringList lines()
    {
        std::lock_guard<std::mutex> l(m);
        return got;
    }

protected:
    void emit_line(const QString &line) override
    {
        std::lock_guard<std::mutex> l(m);
        got << line;
    }

private:
    std::mutex m;
    QStringList got;
};

// Moments of the job, in milliseconds since the draw button was pressed.
struct Timeline {
    QElapsedTimer clock;
    std::mutex m;
    double start = -1, done = -1;
    QMap<int, double> progress;  // first time each value was emitted
    QList<double> paces;         // every pause, in order
    void at_progress(int v)
    {
        std::lock_guard<std::mutex> l(m);
        if (!progress.contains(v))
            progress.insert(v, clock.nsecsElapsed() / 1e6);
    }
    void at_pace()
    {
        std::lock_guard<std::mutex> l(m);
        paces << clock.nsecsElapsed() / 1e6;
    }
};

bool choose(QComboBox *box, const QString &text, const char *what)
{
    if (box->findText(text) < 0) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        out(QStringLiteral("%1 \"%2\" is not one of: %3")
                .arg(QLatin1String(what), text, items.join(' ')));
        return false;
    }
    box->setCurrentText(text);
    return true;
}

// Types into a field only when a user could: disabled fields keep what the form put there.
void type(QLineEdit *edit, const QString &text)
{
    if (edit->isEnabled())
        edit->setText(text);
}

// One tray from the form's texts, as a user would draw it. Answers the exit status.
int draw_one(const QStringList &a, bool figures)
{
    const QString D = a[0], Wc = a[1], Wd = a[2], Ws = a[3], Ws2 = a[4], pieces = a[5],
                  arrangement = a[6], t = a[7], t1 = a[8], h1 = a[9], d0 = a[10], cat = a[11],
                  sheet = a[12], path = a[13];
    if (path.isEmpty()) {
        out(QStringLiteral("no output path given"));
        return 2;
    }
    auto errors = std::make_shared<ErrorLines>();
    vm::log::Logger::root().set_level(vm::log::Level::Info);
    vm::log::Logger::root().add_handler(errors);

    tbMainWindow win;
    Tab2Form &ui = win.ui;
    if (!choose(ui.tb_comboBox_D, D, "D") ||
        !choose(ui.tb_comboBox_taban_fenkuai, pieces, "pieces") ||
        !choose(ui.tb_comboBox_hole_layout, arrangement, "arrangement") ||
        !choose(ui.tb_comboBox_yxckp_ab, cat, "cat") ||
        !choose(ui.tb_comboBox_sheetsize, sheet, "sheet"))
        return 2;
    type(ui.tb_lineEdit_Wd, Wd);  // the weir length follows
    type(ui.tb_lineEdit_Wc, Wc);
    type(ui.tb_lineEdit_yly_frt_Ws, Ws);  // Ws' follows while the two are kept equal
    if (Ws2 != ui.tb_lineEdit_jky_behd_Ws->text()) {
        ui.checkBox_IF_auto_ws_same->click();
        type(ui.tb_lineEdit_jky_behd_Ws, Ws2);
    }
    type(ui.tb_lineEdit_hole_dstnce, t);
    type(ui.tb_lineEdit_dysjx_di, t1);
    type(ui.tb_lineEdit_dysjx_h, h1);
    type(ui.tb_lineEdit_hole_d0, d0);

    // The counting pass of the check, on its own.
    if (figures && vm::is_number(Wc) && vm::is_number(Wd) && vm::is_number(Ws) &&
        vm::is_number(Ws2) && vm::is_number(d0)) {
        const TrayDrawParams p = read_tab2_params(ui);
        const HoleValues h = read_hole_values(p.holes);
        const auto g = outline_lines(p.taban.D, p.taban.Wc, p.taban.Wd, p.taban.Ws1, p.taban.Ws2);
        if (g.left_radicand > 0) {
            const OutlinePair pair = outline_pair(p.taban.D, p.taban.Wc, p.taban.Wd, p.taban.Ws1);
            QElapsedTimer c;
            c.start();
            HoleCounter counter;
            lay_out_holes(counter, p.taban.D, p.taban.Wc, p.taban.Wd, p.taban.Ws1, p.taban.Ws2,
                          p.taban.taban_kuaishu, h, pair.yy, pair.jiange);
            out(QStringLiteral("  counting pass: %1 holes%2 in %3 ms")
                    .arg(counter.count)
                    .arg(counter.over ? QStringLiteral(" (bound reached)") : QString())
                    .arg(c.nsecsElapsed() / 1e6, 0, 'f', 1));
        }
    }

    Timeline tl;
    bool finished = false, saved = false;
    vm::dialogs::set_save_dialog([&](const vm::dialogs::FileRequest &) { return path; });
    vm::cad::set_pacer([&](double) { tl.at_pace(); });
    set_cad_thread_factory([&](const TrayDrawParams &p) {
        auto *job = new TrayDrawingJob(p);
        QObject::connect(
            job, &tbCADThread::start_signal, job, [&] { tl.start = tl.clock.nsecsElapsed() / 1e6; },
            Qt::DirectConnection);
        QObject::connect(
            job, &tbCADThread::progress_signal, job, [&](int v) { tl.at_progress(v); },
            Qt::DirectConnection);
        QObject::connect(job, &tbCADThread::draw_successed_signal, &win, [&] {
            tl.done = tl.clock.nsecsElapsed() / 1e6;
            finished = saved = true;
        });
        QObject::connect(job, &tbCADThread::draw_failed_signal, &win, [&] {
            tl.done = tl.clock.nsecsElapsed() / 1e6;
            finished = true;
        });
        return job;
    });

    tl.clock.start();
    ui.tb_pushButton_draw->click();
    if (!tb_cad_thread(ui)) {
        // Refused before any job: the check's report or the reason the start failed.
        out(QStringLiteral("refused:"));
        for (const QString &line : ui.tb_plainTextEdit_messageboard->toPlainText().split('\n'))
            if (line.contains(QStringLiteral("❌")))
                out(QStringLiteral("  ") + line.trimmed());
        return 1;
    }
    while (!finished || vm::jobs::running() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    vm::jobs::wait_all();
    if (!saved) {
        out(QStringLiteral("refused:"));
        for (const QString &line : errors->lines())
            out(QStringLiteral("  ") + line.section(QStringLiteral(" - "), 3));
        return 1;
    }

    const QString holes = ui.tb_lineEdit_real_holes->text();
    if (!figures) {
        out(QStringLiteral("%1 holes, saved to %2").arg(holes, path));
        return 0;
    }
    std::lock_guard<std::mutex> l(tl.m);
    const auto pace_at = [&](int i) { return i < tl.paces.size() ? tl.paces[i] : -1.0; };
    // Pauses: 18 of the progress steps (0-based 0..17), the outline's (18), the title
    // block's two (19, 20), the pattern's (21), and the one after the save (22).
    const double open = tl.progress.value(33) - pace_at(12);
    const double outline_title = pace_at(21) - pace_at(17);
    const double hole_ms = tl.progress.value(80) - pace_at(21);
    const double save_ms = pace_at(22) - tl.progress.value(90);
    const double job = tl.done - tl.start;
    out(QStringLiteral(
            "  %1 holes; template open %2 ms, outline+reduction+title %3 ms, holes %4 ms, "
            "SaveAs %5 ms; job %6 ms (check and start %7 ms before it)")
            .arg(holes)
            .arg(open, 0, 'f', 1)
            .arg(outline_title, 0, 'f', 1)
            .arg(hole_ms, 0, 'f', 1)
            .arg(save_ms, 0, 'f', 1)
            .arg(job, 0, 'f', 1)
            .arg(tl.start, 0, 'f', 1));
    out(QStringLiteral("  file %1 MB, peak memory %2 MB")
            .arg(QFileInfo(path).size() / 1048576.0, 0, 'f', 1)
            .arg(peak_mb(), 0, 'f', 1));
    return 0;
}

int run_child(const char *self, const QStringList &args)
{
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<QByteArray> keep;
        keep.push_back(QByteArray(self));
        keep.push_back(QByteArray("--figures"));
        for (const QString &a : args)
            keep.push_back(a.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &k : keep)
            argv.push_back(k.data());
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace

int main(int argc, char **argv)
{
    vm::ignore_file_size_signal();  // a save past ulimit -f fails with its reason
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const bool figures = !args.isEmpty() && args.first() == QLatin1String("--figures");
    if (figures)
        args.removeFirst();

    if (args.size() == 14) {
        QApplication app(argc, argv);
        return draw_one(args, figures);
    }
    if (!args.isEmpty()) {
        std::fputs(
            "usage: bench_tray [D Wc Wd Ws Ws' pieces arrangement t t' h' d0 cat sheet out.dxf]\n",
            stderr);
        return 2;
    }
    if (!QFileInfo::exists(QStringLiteral("kovex/c-tb.dxf"))) {
        std::fputs(
            "run bench_tray from the run folder: kovex/c-tb.dxf is not below the working directory\n",
            stderr);
        return 2;
    }

    const QString dir = QDir::temp().filePath(QStringLiteral("velmora_bench_tray"));
    QDir().mkpath(dir);
    struct Tray {
        const char *title;
        QStringList texts;
    };
    const QString base[] = {"4000", "100", "560", "120", "120", "整块式"};
    const auto tray = [&](const QString &arrangement, const QString &t, const QString &t1,
                          const QString &h1, const QString &d0, const QString &file) {
        return QStringList{
            base[0], base[1], base[2], base[3], base[4], base[5], arrangement,
            t,       t1,      h1,      d0,      "A",     "A1",    dir + QLatin1Char('/') + file};
    };
    const Tray trays[] = {
        {"正三角叉排, t 5", tray(kLayoutStaggered, "5", "", "", "3", "staggered.dxf")},
        {"正三角顺排, t 5", tray(kLayoutInLine, "5", "", "", "3", "in_line.dxf")},
        {"等腰三角叉排, t' 5, h' 4.33",
         tray(kLayoutIsosceles, "", "5", "4.33", "3", "isosceles.dxf")},
        {"near the bound: 正三角叉排, t 2.4, d0 1",
         tray(kLayoutStaggered, "2.4", "", "", "1", "near_bound.dxf")},
        {"just under the bound: 正三角叉排, t 2.3, d0 1",
         tray(kLayoutStaggered, "2.3", "", "", "1", "bound.dxf")},
    };
    out(QStringLiteral("tray drawing job, D 4000, Wc 100, Wd 560, Ws 120/120, one piece, A, A1"));
    int failed = 0;
    for (const Tray &t : trays) {
        out(QString::fromUtf8(t.title));
        QElapsedTimer wall;
        wall.start();
        const int rc = run_child(argv[0], t.texts);
        out(QStringLiteral("  child process %1 ms, exit %2")
                .arg(wall.nsecsElapsed() / 1e6, 0, 'f', 0)
                .arg(rc));
        failed += rc != 0;
        QFile::remove(t.texts.last());
    }
    QDir().rmdir(dir);
    return failed ? 1 : 0;
}
