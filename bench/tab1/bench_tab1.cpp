// The tab-1 check (a click on 检查数据 to its report, the sheet rule's trial drawings with it)
// and one drawing job from the draw button to the result line, on the worked column (D 1200,
// 20 trays, A1 1:25), tall and crowded ones, and a slim column with hand holes. Pacing is off,
// as in the program with its in-process drawing layer. Run it in the run folder (it needs
// kovex/).
// Usage: bench_tab1 [-n columns] [-r rounds] [folder]
//        (the drawings, a picture of each and the check's report are kept in the folder when
//        given; -n measures the first columns only, -r sets the rounds, default all and 5).
// Under valgrind's callgrind every check and click is dumped on its own ("check", "first
// click", "second click"), so each count holds that click alone.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_DUMP(what) CALLGRIND_DUMP_STATS_AT(what)
#else
#define BENCH_DUMP(what) ((void)0)
#endif

#include "cad/cad.h"
#include "tab1_condition_diagram/tab1_handlers.h"
#include "tab1_condition_diagram/tab1_job.h"
#include "tab1_condition_diagram/tab1_params.h"
#include "tab1_condition_diagram/tab1_sheet.h"
#include "widgets/seams.h"
#include "core/worker.h"
#include "core/atomic_file.h"

namespace {

struct Column {
    const char *name;
    const char *file;  // the kept drawing's name
    const char *D;
    int NP;
    const char *HT;
    const char *HD;  // the top space: at 1:100 the tall column's top marks need 1500
    const char *openings;
    const char *hand_hole = nullptr;  // its diameter, none: manholes of 450
    const char *HR = "800";
};

// Waits for the board to say it is done, the GUI thread turning meanwhile. It sleeps until
// the next event (a tick wakes it now and then), so that the waiting adds next to nothing to
// a count of the click's instructions.
void wait_for(vm::tab1::Tab1Form &ui, const std::function<bool(const QString &)> &done)
{
    QTimer tick;
    tick.start(5);
    while (!done(ui.plainTextEdit_messageboard->toPlainText()) || vm::jobs::running() > 0)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// The time from a click on 检查数据 to its report, with no choice kept; the longest the GUI
// thread was held at once meanwhile in *held.
double check_once(vm::tab1::Tab1Form &ui, double *held)
{
    *ui.sheet_memo = vm::tab1::SheetMemo();
    ui.plainTextEdit_messageboard->clear();
    QElapsedTimer t;
    t.start();
    ui.pushButton_check->click();
    *held = t.nsecsElapsed() / 1e6;
    wait_for(ui, [](const QString &b) { return b.contains(QStringLiteral("结果如下")); });
    return t.nsecsElapsed() / 1e6;
}

// The time from the click to the result line; `drawn` false when the sheet check refused it.
double run_once(vm::tab1::Tab1Form &ui, const QString &path, bool *drawn)
{
    vm::dialogs::set_save_dialog([path](const vm::dialogs::FileRequest &) { return path; });
    ui.plainTextEdit_messageboard->clear();
    QElapsedTimer t;
    t.start();
    ui.pushButton_draw->click();
    const auto done = [&ui] {
        const QString b = ui.plainTextEdit_messageboard->toPlainText();
        // Done, failed, or refused by the check (its lines start with the cross).
        return b.contains(QStringLiteral("绘制完成")) || b.contains(QStringLiteral("绘制失败")) ||
               b.contains(QStringLiteral("❌"));
    };
    wait_for(ui, [&done](const QString &) { return done(); });
    const double ms = t.nsecsElapsed() / 1e6;
    const QString board = ui.plainTextEdit_messageboard->toPlainText();
    *drawn = board.contains(QStringLiteral("绘制完成"));
    if (!*drawn && !board.contains(QStringLiteral("❌")))
        std::fprintf(stderr, "the drawing failed:\n%s\n", qPrintable(board));
    return ms;
}

}  // namespace

int main(int argc, char **argv)
{
    vm::ignore_file_size_signal();  // a save past ulimit -f fails with its reason
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int shown_columns = 1000, rounds = 5;
    QString kept;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc)
            shown_columns = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            kept = QString::fromLocal8Bit(argv[i]);
    }
    QTemporaryDir tmp;
    const QString out = !kept.isEmpty() ? kept : tmp.path();
    QDir().mkpath(out);
    if (!QFileInfo::exists(QStringLiteral("kovex/c - COPY.dxf"))) {
        std::fprintf(stderr,
                     "bench_tab1: run it in the run folder (kovex/c - COPY.dxf not found)\n");
        return 2;
    }

    QMainWindow window;
    vm::tab1::Tab1Form *ui = vm::tab1::Tab1Form::setup_on(&window);
    vm::tab1::init_main_ui(*ui);
    vm::tab1::bind_control(*ui);
    ui->lineEdit_HT_1->setText(QStringLiteral("450"));
    ui->lineEdit_HT_2->setText(QStringLiteral("450"));
    ui->lineEdit_HD->setText(QStringLiteral("1200"));
    ui->lineEdit_HB->setText(QStringLiteral("1500"));
    ui->lineEdit_H2->setText(QStringLiteral("3000"));
    ui->spinBox_NF->setValue(10);
    ui->spinBox_NR->setValue(3);
    ui->lineEdit_RK_FBU->setText(QStringLiteral("2,10,18"));
    for (QComboBox *c : {ui->comboBox_tubeN1_DN, ui->comboBox_tubeN2_DN, ui->comboBox_tubeN3_DN,
                         ui->comboBox_tubeN4_DN, ui->comboBox_tubeN5_DN})
        c->setCurrentText(QStringLiteral("50"));
    for (QLineEdit *e : {ui->lineEdit_tubeN1_DO, ui->lineEdit_tubeN2_DO, ui->lineEdit_tubeN3_DO,
                         ui->lineEdit_tubeN4_DO, ui->lineEdit_tubeN5_DO})
        e->setText(QStringLiteral("60.3"));
    for (QLineEdit *e : {ui->lineEdit_tubeN1_Th, ui->lineEdit_tubeN2_Th, ui->lineEdit_tubeN3_Th,
                         ui->lineEdit_tubeN4_Th, ui->lineEdit_tubeN5_Th})
        e->setText(QStringLiteral("4.0"));
    ui->lineEdit_Wd1->setText(QStringLiteral("150"));
    ui->lineEdit_Wd2->setText(QStringLiteral("150"));
    ui->lineEdit_hw1->setText(QStringLiteral("50"));
    ui->lineEdit_hw2->setText(QStringLiteral("50"));
    ui->lineEdit_h01->setText(QStringLiteral("40"));
    ui->lineEdit_h02->setText(QStringLiteral("40"));
    ui->lineEdit_cylinder_th->setText(QStringLiteral("10"));
    ui->comboBox_sheetsize->setCurrentText(QStringLiteral("A1"));

    const Column columns[] = {
        {"worked (D1200 NP 20, A1)", "tab1_NP20", "1200", 20, "450", "1200", "2,10,18"},
        {"tall (NP 120, HD 1500, A1)", "tab1_NP120", "1200", 120, "450", "1500", "2,10,18"},
        {"200 trays at 290 (HD 1500, A1)", "tab1_NP200", "1200", 200, "290", "1500", "2,10,18"},
        {"crowded (NP 150, HT 320, A1)", "tab1_NP150_HT320", "1200", 150, "320", "1200", "2,10,18"},
        {"D600 65 trays, hand holes 200/8 at 450", "tab1_D600_NP65", "600", 65, "450", "1200",
         "8,16,24,32,40,48,56,64", "200", "450"},
        {"D1200 120 trays HT450 HD1200, A1", "tab1_NP120_HD1200", "1200", 120, "450", "1200",
         "2,10,18"},
    };
    std::printf("%-40s  %-30s %s\n", "column", "check: best/mean (GUI held)",
                "draw: fresh click best/mean, clicked again");
    for (const Column &c : columns) {
        if (shown_columns-- <= 0)
            break;
        ui->comboBox_D->setCurrentText(QString::fromLatin1(c.D));
        ui->spinBox_NP->setValue(c.NP);
        ui->spinBox_NF->setValue(10);
        ui->lineEdit_HD->setText(QString::fromLatin1(c.HD));
        ui->lineEdit_HT_1->setText(QString::fromLatin1(c.HT));
        ui->lineEdit_HT_2->setText(QString::fromLatin1(c.HT));
        (c.hand_hole ? ui->radioButton_handhole : ui->radioButton_manhole)->setChecked(true);
        ui->comboBox_DR->setCurrentText(QString::fromLatin1(c.hand_hole ? c.hand_hole : "450"));
        ui->comboBox_HR->setCurrentText(QString::fromLatin1(c.HR));
        const QString openings = QString::fromLatin1(c.openings);
        ui->spinBox_NR->setValue(int(openings.count(u',')) + 1);
        ui->lineEdit_RK_FBU->setText(openings);
        const QString path = QDir(out).filePath(QString::fromLatin1(c.file) + ".dxf");

        double check_best = 1e30, check_total = 0, held = 0;
        for (int i = 0; i < rounds; ++i) {
            double h = 0;
            BENCH_DUMP("before the check");
            const double ms = check_once(*ui, &h);
            BENCH_DUMP("check");
            check_best = std::min(check_best, ms);
            check_total += ms;
            held = std::max(held, h);
        }
        const QString report = ui->plainTextEdit_messageboard->toPlainText();
        if (!kept.isEmpty()) {  // the report, to compare between builds
            QFile f(QDir(out).filePath(QString::fromLatin1(c.file) + "_check.txt"));
            if (f.open(QIODevice::WriteOnly))
                f.write(report.toUtf8());
        }
        const auto choice =
            ui->sheet_memo->known(vm::tab1::condition_template(), vm::tab1::read_tab1_params(*ui));
        QString outcome = QStringLiteral("not checked");
        if (choice && choice->refusal)
            outcome = QStringLiteral("refused: ") + *choice->refusal;
        else if (choice && choice->SCfactor)
            outcome =
                QStringLiteral("1:%1, %2 trials%3")
                    .arg(*choice->SCfactor)
                    .arg(choice->trials)
                    .arg(choice->by_hand.empty()
                             ? QString()
                             : QStringLiteral(", %1 texts by hand").arg(choice->by_hand.size()));
        else if (!report.contains(QStringLiteral("数据合理")))
            outcome = QStringLiteral("the form's check refused it");

        // A click on a changed form makes the sheet choice (its trial drawings); a click again
        // on the same form hands the choice on.
        double best = 1e30, total = 0, again = 1e30;
        bool drawn = true;
        for (int i = 0; i < rounds; ++i) {
            *ui->sheet_memo = vm::tab1::SheetMemo();
            BENCH_DUMP("before the first click");
            const double ms = run_once(*ui, path, &drawn);
            BENCH_DUMP("first click");
            best = std::min(best, ms);
            total += ms;
            again = std::min(again, run_once(*ui, path, &drawn));
            BENCH_DUMP("second click");
        }
        std::printf("%-40s  check %6.1f/%6.1f ms (%5.1f)  %s %6.1f/%6.1f ms, again %6.1f ms\n"
                    "    %s\n",
                    c.name, check_best, check_total / rounds, held, drawn ? "drawn" : "refused",
                    best, total / rounds, again, qPrintable(outcome));
        if (!kept.isEmpty() && drawn) {  // a picture beside the kept drawing, for a look
            auto cad = vm::cad::Application::attach_or_start();
            auto doc = cad->Documents().Open(path);
            vm::cad::save_png(*doc,
                              QString(path).replace(QStringLiteral(".dxf"), QStringLiteral(".png")),
                              QSize(1400, 2000));
            cad->Quit();
        }
    }
    vm::jobs::wait_all();
    return 0;
}
