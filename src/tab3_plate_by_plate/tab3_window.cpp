/*
 * Builds the tab-3 form and ties its buttons to the handlers, which read the form and keep the
 * last result in calsloution for the two outputs.
 */
#include "tab3_plate_by_plate/tab3_window.h"

#include "stages/offscreen_figure.h"
#include "stages/stage_windows.h"
#include "core/textnum.h"
#include "ui_theo_stage_ui.h"

#include <mutex>

namespace vm::tab3 {

void setup_tab3_unit()
{
    static std::once_flag once;
    // The chart font is set once per process, however many windows are made.
    std::call_once(once, [] { stages::set_chart_sans_serif({QStringLiteral("SimHei")}); });
}

caltnMainWindow::caltnMainWindow() : QMainWindow(nullptr)
{
    setup_tab3_unit();
    ui = std::make_unique<theo_stage_ui::Ui_MainWindow>();
    // Creates the buttons, so it must run before bind_signal() connects them.
    ui->setupUi(this);
    ui_init();
    bind_signal();
}

// Defined here, where Ui_MainWindow is complete, as its unique_ptr needs to delete it.
caltnMainWindow::~caltnMainWindow() = default;

void caltnMainWindow::ui_init() {}

void caltnMainWindow::bind_signal()
{
    connect(ui->pushButton_cal, &QPushButton::clicked, this, [this] { on_cal_start(); });
    connect(ui->pushButton_savedocx, &QPushButton::clicked, this, [this] { on_savedocx(); });
    connect(ui->pushButton_savecurve, &QPushButton::clicked, this, [this] { on_plot(); });
    connect(ui->pushButton_exit, &QPushButton::clicked, this, [] { stages::exit_with(0); });
}

void caltnMainWindow::set_btn_is_disable(int mode)
{
    stages::set_btn_is_disable({ui->pushButton_cal, ui->pushButton_savedocx,
                                ui->pushButton_savecurve, ui->pushButton_exit},
                               mode);
}

bool caltnMainWindow::is_number(const QString &s) { return vm::is_number(s); }

// The null test must come first; an empty cal_text counts as no result.
bool caltnMainWindow::has_result() const { return calsloution && !calsloution->cal_text.isEmpty(); }

void caltnMainWindow::append(const QString &text)
{
    ui->plainTextEdit_display->appendPlainText(text);
}

}  // namespace vm::tab3
