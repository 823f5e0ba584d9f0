// One tab-1 drawing job from the draw button to the result line, on the worked column
// (D 1200, 20 trays, A1 1:25), a tall one (120 trays, A1 1:100) and a 200-tray one. Pacing is off, as in
// the program with its in-process drawing layer. Run it in the run folder (it needs kovex/).
// Usage: bench_tab1 [folder]   (the drawings and a picture of each are kept there when given)
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cstdio>

#include "cad/cad.h"
#include "tab1_condition_diagram/tab1_handlers.h"
#include "tab1_condition_diagram/tab1_job.h"
#include "tab1_condition_diagram/tab1_sheet.h"
#include "widgets/seams.h"
#include "core/worker.h"
#include "core/atomic_file.h"

namespace {

struct Column {
    const char *name;
    int NP;
    const char *HD;  // the top space: at 1:100 the tall column's top marks need 1500
};

// The time from the click to the result line; `drawn` false when the sheet check refused it,
// `why` then its first line.
double run_once(vm::tab1::Tab1Form &ui, const QString &path, bool *drawn, QString *why)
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
    while (!done() || vm::jobs::running() > 0)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = t.nsecsElapsed() / 1e6;
    const QString board = ui.plainTextEdit_messageboard->toPlainText();
    *drawn = board.contains(QStringLiteral("绘制完成"));
    if (!*drawn && !board.contains(QStringLiteral("❌")))
        std::fprintf(stderr, "the drawing failed:\n%s\n", qPrintable(board));
    why->clear();
    for (const QString &line : board.split(QLatin1Char('\n')))
        if (!*drawn && line.contains(QStringLiteral("❌"))) {
            *why = line.trimmed();
            break;
        }
    return ms;
}

}  // namespace

int main(int argc, char **argv)
{
    vm::ignore_file_size_signal();  // a save past ulimit -f fails with its reason
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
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

    const Column columns[] = {{"fixture (NP 20, A1 1:25)", 20, "1200"},
                              {"tall (NP 120, HD 1500, A1 1:100)", 120, "1500"},
                              {"taller (NP 200, HT 290, A1 1:100)", 200, "1500"}};
    const int rounds = 5;
    for (const Column &c : columns) {
        ui->spinBox_NP->setValue(c.NP);
        ui->lineEdit_HD->setText(QString::fromLatin1(c.HD));
        const QString spacing = c.NP > 120 ? QStringLiteral("290") : QStringLiteral("450");
        ui->lineEdit_HT_1->setText(spacing);
        ui->lineEdit_HT_2->setText(spacing);
        ui->lineEdit_RK_FBU->setText(QStringLiteral("2,10,18"));
        const QString path = QDir(out).filePath(QStringLiteral("tab1_NP%1.dxf").arg(c.NP));
        // A click on a changed form makes the sheet choice (its trial drawings); a click again
        // on the same form hands the choice on.
        double best = 1e30, total = 0, again = 1e30;
        bool drawn = true;
        QString why;
        for (int i = 0; i < rounds; ++i) {
            *ui->sheet_memo = vm::tab1::SheetMemo();
            const double ms = run_once(*ui, path, &drawn, &why);
            best = std::min(best, ms);
            total += ms;
            again = std::min(again, run_once(*ui, path, &drawn, &why));
        }
        std::printf("%-34s  %s: best %6.1f ms  mean %6.1f ms, clicked again %6.1f ms (%d runs)\n",
                    c.name, drawn ? "drawn" : "refused", best, total / rounds, again, rounds);
        if (!drawn)  // what the user reads
            std::printf("    %s\n", qPrintable(why));
        if (argc > 1 && drawn) {  // a picture beside the kept drawing, for a look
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
