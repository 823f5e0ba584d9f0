/*
 * Builds a window with the input form on the left and the chart on the right, and connects its
 * controls to the member handlers. The constructor's order matters: setupUi creates the widgets,
 * setup_layout moves them, and bind_signal comes last because it needs both the widgets and the
 * solver-side state in place. Edits reach their handlers through textChanged, while the timer's
 * timeout leads to update_jll_cood.
 */
#include "tab5_shortcut/tab5_window.h"

#include "core/guard.h"
#include "core/textnum.h"
#include "stages/stage_windows.h"
#include "UI/idrt_way_caltheoN_form.h"

#include <QPushButton>

namespace vm::tab5 {

namespace {

// Tab 5 reports only what its handlers report themselves; the window stays usable.
void quietly(const QString &) {}

}  // namespace

IntegratedMainWindow::IntegratedMainWindow(QWidget *parent) : QMainWindow(parent)
{
    docx_path.reset();
    jllsol = std::make_unique<JllSololution>();
    init_window();
    ui = std::make_unique<idrt_way_caltheoN::Ui_MainWindow>();
    ui->setupUi(this);
    // setupUi can apply the form's own size, so the fixed size is set again after it.
    setGeometry(100, 100, 1050, 500);
    setFixedSize(1050, 500);
    setup_layout();
    jllcal_n_initui();
    bind_signal();
}

IntegratedMainWindow::~IntegratedMainWindow()
{
    // Stopped before the members are destroyed, so no timeout reaches a half-destroyed window.
    if (debounce_timer)
        debounce_timer->stop();
}

void IntegratedMainWindow::init_window()
{
    setWindowTitle(QStringLiteral("逐板计算理论板 - 集成吉利兰图"));
    setGeometry(100, 100, 1050, 500);
    setFixedSize(1050, 500);
}

void IntegratedMainWindow::setup_layout()
{
    central_widget = new QWidget;
    central_widget->setObjectName(QStringLiteral("central_widget"));
    setCentralWidget(central_widget);  // the form's own central widget goes (deleted later)
    main_layout = new QHBoxLayout(central_widget);
    left_widget = new QWidget;
    left_widget->setObjectName(QStringLiteral("left_widget"));
    left_layout = new QVBoxLayout(left_widget);
    // Adding the form's block here makes left_widget its parent, so it outlives the old central
    // widget.
    left_layout->addWidget(ui->layoutWidget);
    jililan_widget = new JililanPlotWidget();
    jililan_widget->setObjectName(QStringLiteral("jililan_widget"));
    // The stretch factors 1 and 2 give the chart twice the form's share of the width.
    main_layout->addWidget(left_widget, 1);
    main_layout->addWidget(jililan_widget, 2);
}

void IntegratedMainWindow::jllcal_n_initui()
{
    // Disabling blocks typing only; setText from code still emits textChanged.
    ui->idc_lineEdit_jlly->setDisabled(true);
    ui->idc_lineEdit_jllx->setDisabled(true);
}

void IntegratedMainWindow::bind_signal()
{
    // Every handler runs inside the boundary; each reports for itself.
    const auto quiet = [this](void (IntegratedMainWindow::*handler)()) {
        // Turns a member function into a slot whose errors end in quietly instead of escaping into
        // Qt's event loop.
        return [this, handler] { vm::guarded([this, handler] { (this->*handler)(); }, quietly); };
    };
    connect(ui->idc_pushButton_savedocx, &QPushButton::clicked, this,
            quiet(&IntegratedMainWindow::on_savedocx));
    connect(ui->idc_pushButton_cal, &QPushButton::clicked, this,
            quiet(&IntegratedMainWindow::on_idc_pushButton_cal_clicked));
    connect(ui->idc_pushButton_check, &QPushButton::clicked, this,
            quiet(&IntegratedMainWindow::on_idc_pushButton_check_clicked));
    connect(ui->idc_pushButton_exit, &QPushButton::clicked, this, [] { stages::exit_with(0); });
    connect(ui->checkBox, &QCheckBox::clicked, this,
            quiet(&IntegratedMainWindow::on_checkBox_clicked));

    debounce_timer = std::make_unique<QTimer>();
    // Starting a running timer begins its wait anew, so a burst of restarts ends in a single
    // timeout.
    debounce_timer->setSingleShot(true);
    connect(debounce_timer.get(), &QTimer::timeout, this,
            quiet(&IntegratedMainWindow::update_jll_cood));

    for (QLineEdit *edit : {ui->idc_lineEdit_XF_LK, ui->idc_lineEdit_XD_LK, ui->idc_lineEdit_XW_LK,
                            ui->idc_lineEdit_q, ui->idc_lineEdit_rvsrmin, ui->idc_lineEdit_alpha})
        connect(edit, &QLineEdit::textChanged, this,
                quiet(&IntegratedMainWindow::on_input_changed));
    for (QLineEdit *edit : {ui->idc_lineEdit_jllx, ui->idc_lineEdit_jlly})
        connect(edit, &QLineEdit::textChanged, this,
                quiet(&IntegratedMainWindow::on_jll_coordinates_changed));
}

bool IntegratedMainWindow::is_number(const QString &s) { return vm::is_number(s); }

void IntegratedMainWindow::append_line(const QString &text)
{
    ui->idc_plainTextEdit_display->appendPlainText(text);
}

void IntegratedMainWindow::set_btn_is_disable(int mode)
{
    stages::set_btn_is_disable({ui->idc_pushButton_check, ui->idc_pushButton_savedocx,
                                ui->idc_pushButton_cal, ui->idc_pushButton_exit},
                               mode);
}

}  // namespace vm::tab5
