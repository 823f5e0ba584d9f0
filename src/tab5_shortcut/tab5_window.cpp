#include "tab5_shortcut/tab5_window.h"

#include "stages/stage_windows.h"
#include "widgets/seams.h"
#include "core/textnum.h"
#include "UI/idrt_way_caltheoN_form.h"

#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>

#include <exception>
#include <utility>

namespace vm::jll {

namespace {

const QString kDataChecked = QStringLiteral("\nℹ️数据检查完成，结果如下：\n");

}  // namespace

IntegratedMainWindow::IntegratedMainWindow(QWidget *parent) : QMainWindow(parent)
{
    docx_path.reset();
    jllsol = std::make_unique<JllSololution>();
    init_window();
    ui = std::make_unique<idrt_way_caltheoN::Ui_MainWindow>();
    ui->setupUi(this);
    setGeometry(100, 100, 1050, 500);
    setFixedSize(1050, 500);
    setup_layout();
    jllcal_n_initui();
    bind_signal();
}

IntegratedMainWindow::~IntegratedMainWindow()
{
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
    left_layout->addWidget(ui->layoutWidget);
    jililan_widget = new JililanPlotWidget();
    jililan_widget->setObjectName(QStringLiteral("jililan_widget"));
    main_layout->addWidget(left_widget, 1);
    main_layout->addWidget(jililan_widget, 2);
}

void IntegratedMainWindow::jllcal_n_initui()
{
    ui->idc_lineEdit_jlly->setDisabled(true);
    ui->idc_lineEdit_jllx->setDisabled(true);
}

template <typename F>
void IntegratedMainWindow::guarded(F &&f) noexcept
{
    try {
        f();
    } catch (const std::exception &) {
        // Tab 5 reports only what its handlers report themselves; the window stays usable.
    } catch (...) {
    }
}

void IntegratedMainWindow::bind_signal()
{
    connect(ui->idc_pushButton_savedocx, &QPushButton::clicked, this, [this] { guarded([this] { on_savedocx(); }); });
    connect(ui->idc_pushButton_cal, &QPushButton::clicked, this,
            [this] { guarded([this] { on_idc_pushButton_cal_clicked(); }); });
    connect(ui->idc_pushButton_check, &QPushButton::clicked, this,
            [this] { guarded([this] { on_idc_pushButton_check_clicked(); }); });
    connect(ui->idc_pushButton_exit, &QPushButton::clicked, this, [] { stages::exit_with(0); });
    connect(ui->checkBox, &QCheckBox::clicked, this, [this] { guarded([this] { on_checkBox_clicked(); }); });

    debounce_timer = std::make_unique<QTimer>();
    debounce_timer->setSingleShot(true);
    connect(debounce_timer.get(), &QTimer::timeout, this, [this] { guarded([this] { update_jll_cood(); }); });

    for (QLineEdit *edit : {ui->idc_lineEdit_XF_LK, ui->idc_lineEdit_XD_LK, ui->idc_lineEdit_XW_LK,
                            ui->idc_lineEdit_q, ui->idc_lineEdit_rvsrmin, ui->idc_lineEdit_alpha})
        connect(edit, &QLineEdit::textChanged, this, [this] { guarded([this] { on_input_changed(); }); });
    for (QLineEdit *edit : {ui->idc_lineEdit_jllx, ui->idc_lineEdit_jlly})
        connect(edit, &QLineEdit::textChanged, this, [this] { guarded([this] { on_jll_coordinates_changed(); }); });
}

bool IntegratedMainWindow::is_number(const QString &s) { return vm::is_number(s); }

void IntegratedMainWindow::append_line(const QString &text) { ui->idc_plainTextEdit_display->appendPlainText(text); }

void IntegratedMainWindow::set_btn_is_disable(int mode)
{
    stages::set_btn_is_disable({ui->idc_pushButton_check, ui->idc_pushButton_savedocx, ui->idc_pushButton_cal,
                                ui->idc_pushButton_exit},
                               mode);
}

bool IntegratedMainWindow::check_data(int mode)
{
    const bool report = mode != 0;
    int err_count = 0;
    QMap<int, QString> checked_result;
    auto add = [&](const QString &message) { checked_result.insert(++err_count, message); };

    const QString xf_t = ui->idc_lineEdit_XF_LK->text();
    const QString xd_t = ui->idc_lineEdit_XD_LK->text();
    const QString xw_t = ui->idc_lineEdit_XW_LK->text();
    const QString alpha_t = ui->idc_lineEdit_alpha->text();
    const QString q_t = ui->idc_lineEdit_q->text();
    const QString r_t = ui->idc_lineEdit_rvsrmin->text();
    const QString x_t = ui->idc_lineEdit_jllx->text();
    const QString y_t = ui->idc_lineEdit_jlly->text();
    const bool manual = ui->checkBox->isChecked();

    const std::pair<QString, QString> input_fields[] = {
        {xf_t, QStringLiteral("进料组成")},     {xd_t, QStringLiteral("塔顶组成")},
        {xw_t, QStringLiteral("塔底组成")},     {alpha_t, QStringLiteral("平均相对挥发度")},
        {q_t, QStringLiteral("进料热状态")},   {r_t, QStringLiteral("R/Rmin")},
    };
    for (const auto &[text, name] : input_fields)                                       // rules 1-6
        if (!is_number(text))
            add(name + QStringLiteral("中含有非数字(或空)"));
    if (report && manual && !is_number(y_t))                                             // rule 7
        add(QStringLiteral("自定义吉利兰Y值中含有非数字(或空)"));
    if (report && !is_number(x_t))                                                       // rule 8
        add(QStringLiteral("吉利兰X值中含有非数字(或空)"));

    const bool compositions = is_number(xf_t) && is_number(xd_t) && is_number(xw_t);
    const auto value = [](const QString &t) { return vm::to_float(t); };
    if (compositions) {
        const double xf = value(xf_t), xd = value(xd_t), xw = value(xw_t);
        if (xf <= xw)                                                                    // rule 9
            add(QStringLiteral("轻组分xf不能小于等于xw"));
        if (xf >= xd)                                                                    // rule 10
            add(QStringLiteral("轻组分xf不能大于等于xd"));
        if (xw >= xd)                                                                    // rule 11
            add(QStringLiteral("轻组分xw不能大于等于xd"));
    }
    const auto outside_unit = [&](const QString &t) {
        const double v = value(t);
        return !(0 < v && v < 1);
    };
    if (is_number(xf_t) && outside_unit(xf_t))                                           // rule 12
        add(QStringLiteral("进料组成要大于0小于1"));
    if (is_number(xd_t) && outside_unit(xd_t))                                           // rule 13
        add(QStringLiteral("塔顶组成要大于0小于1"));
    if (is_number(xw_t) && outside_unit(xw_t))                                           // rule 14
        add(QStringLiteral("塔底组成要大于0小于1"));
    if (is_number(r_t) && value(r_t) <= 1)                                               // rule 15
        add(QStringLiteral("R/Rmin要大于1"));
    if (is_number(alpha_t) && value(alpha_t) <= 1)                                       // rule 16
        add(QStringLiteral("相对挥发度要大于1"));
    if (report) {
        // A manual Y of 1 would divide by 1 - Y = 0 in the stage count: refused here.
        if (manual && is_number(y_t) && !(0.01 <= value(y_t) && value(y_t) < 1))         // rule 17
            add(QStringLiteral("自定义吉利兰Y值超出范围，请检查参数设置"));
        if (!manual && is_number(y_t) && !(0.01 <= value(y_t) && value(y_t) <= 1))       // rule 18
            add(QStringLiteral("计算出的吉利兰Y值超出范围，请检查参数设置"));
        if (is_number(x_t) && !(0.01 <= value(x_t) && value(x_t) <= 1))                  // rule 19
            add(QStringLiteral("计算出的吉利兰X值超出范围，请检查参数设置"));
    }
    if (is_number(q_t) && value(q_t) >= 100)                                             // rule 20
        add(QStringLiteral("进料热状态q过大"));
    if (is_number(q_t) && value(q_t) <= -100)                                            // rule 21
        add(QStringLiteral("进料热状态q过小"));

    if (!report)
        return checked_result.isEmpty();
    QPlainTextEdit *display = ui->idc_plainTextEdit_display;
    if (checked_result.isEmpty()) {
        display->setPlainText(vm::asctime_now() + kDataChecked + QStringLiteral("       ✅基本数据合理\n"));
        return true;
    }
    QString checked_message;
    for (auto it = checked_result.cbegin(); it != checked_result.cend(); ++it)
        checked_message += QStringLiteral("    ❌") + vm::int_text(it.key()) + QStringLiteral(".") + it.value()
                           + QStringLiteral("\n");
    display->setPlainText(vm::asctime_now() + kDataChecked + checked_message);
    display->appendPlainText(vm::asctime_now() + QStringLiteral("\n......❌数据检查不通过，无法计算......"));
    return false;
}

void IntegratedMainWindow::flush_pending_recompute()
{
    if (debounce_timer->isActive()) {
        debounce_timer->stop();
        update_jll_cood();
    }
}

void IntegratedMainWindow::on_idc_pushButton_check_clicked()
{
    // The check reads the Gilliland boxes: bring them up to the current inputs first.
    flush_pending_recompute();
    check_data();
}

void IntegratedMainWindow::on_idc_pushButton_cal_clicked()
{
    set_btn_is_disable(2);
    flush_pending_recompute();  // as the check button does
    const bool passed = check_data();
    set_btn_is_disable(0);
    if (!passed)
        return;

    load_solver_inputs();
    try {
        jllsol->cal_jll();
    } catch (const JllStepError &e) {
        ui->idc_plainTextEdit_display->setPlainText(vm::asctime_now() + QStringLiteral("\n......❌计算失败，")
                                                    + e.step() + QStringLiteral("时出错: ")
                                                    + QString::fromUtf8(e.what()) + QStringLiteral("......"));
        return;
    }
    jllsol->create_cal_text();

    const JllSololution &s = *jllsol;
    const QString summary = QStringLiteral("理论板数NT(不包括再沸器)：") + int_digits(s.NT_round)
                            + QStringLiteral("块，进料板位置NF：第") + int_digits(s.NF_round)
                            + QStringLiteral("块，最小回流比Rmin：") + num_text(s.rmin) + QStringLiteral(";回流比R：")
                            + num_text(s.R) + QStringLiteral("，最小理论板数Nmin：") + num_text(s.Nmin)
                            + QStringLiteral("，吉利兰图X值：") + num_text(s.jll_X)
                            + QStringLiteral("，吉利兰图Y值：") + num_text(s.jll_Y) + QStringLiteral("。");
    ui->idc_plainTextEdit_display->setPlainText(vm::asctime_now() + QStringLiteral("\n......✅计算完成！......\n")
                                                + summary);
    append_line(QStringLiteral("\n计算过程如下：\n"));
    append_line(s.cal_text);
}

// Hands the checked form values to the solver (a manual Y is ignored in automatic mode).
void IntegratedMainWindow::load_solver_inputs()
{
    const auto value = [](QLineEdit *e) { return vm::to_float(e->text()); };
    const QString y_text = ui->idc_lineEdit_jlly->text();
    jllsol->sec_init(value(ui->idc_lineEdit_XF_LK), value(ui->idc_lineEdit_XD_LK), value(ui->idc_lineEdit_XW_LK),
                     value(ui->idc_lineEdit_q), value(ui->idc_lineEdit_rvsrmin), value(ui->idc_lineEdit_alpha),
                     is_number(y_text) ? vm::to_float(y_text) : -1, ui->checkBox->isChecked());
}

void IntegratedMainWindow::on_input_changed()
{
    debounce_timer->stop();
    debounce_timer->start(kDebounceMs);
}

void IntegratedMainWindow::update_jll_cood()
{
    if (!check_data(0)) {
        jililan_widget->clear_marked_point();
        return;
    }
    load_solver_inputs();
    try {
        jllsol->cal_jll();
    } catch (const vm::CalcError &) {
        return;  // the boxes and the mark keep the last good coordinates
    }
    ui->idc_lineEdit_jllx->setText(num_text(jllsol->jll_X));
    if (!ui->checkBox->isChecked())
        ui->idc_lineEdit_jlly->setText(num_text(jllsol->jll_Y));
    update_plot_marker();
}

void IntegratedMainWindow::on_jll_coordinates_changed() { update_plot_marker(); }

void IntegratedMainWindow::update_plot_marker()
{
    const QString x_text = ui->idc_lineEdit_jllx->text();
    const QString y_text = ui->idc_lineEdit_jlly->text();
    if (is_number(x_text) && is_number(y_text))
        jililan_widget->mark_point(vm::to_float(x_text), vm::to_float(y_text));
    else
        jililan_widget->clear_marked_point();
}

void IntegratedMainWindow::on_checkBox_clicked()
{
    if (ui->checkBox->isChecked()) {
        ui->idc_lineEdit_jlly->setEnabled(true);
        return;
    }
    ui->idc_lineEdit_jlly->setDisabled(true);
    update_jll_cood();
}

void IntegratedMainWindow::choose_docx_save_path()
{
    // The page lives in the main window; the dialog belongs to the window on screen.
    QWidget *owner = central_widget ? central_widget->window() : this;
    docx_path = vm::dialogs::save_file_name(owner, QStringLiteral("选择文件保存位置"),
                                            QStringLiteral("简洁法计算过程.docx"),
                                            QStringLiteral("WORD文档 (*.docx)"));
    if (!docx_path->isEmpty())
        append_line(QStringLiteral("\n......ℹ️选择完成......"));
    else
        append_line(QStringLiteral("\n......ℹ️取消选择保存位置......"));
}

void IntegratedMainWindow::on_savedocx()
{
    choose_docx_save_path();
    if (!docx_path || docx_path->isEmpty())
        return;
    if (jllsol && !jllsol->cal_text.isEmpty()) {
        const ReportResult result = jllsol->write_to_docx(*docx_path);
        docx_path.reset();
        // Success and failure share the information frame; the message tells them apart.
        append_line(vm::asctime_now() + QStringLiteral("\n......ℹ️") + result.message + QStringLiteral("......"));
    } else {
        append_line(vm::asctime_now() + QStringLiteral("\n......ℹ️无计算结果可以保存......"));
    }
}

}  // namespace vm::jll
