#include "tab3_plate_by_plate/tab3_window.h"

#include "stages/offscreen_figure.h"
#include "stages/stage_windows.h"
#include "widgets/seams.h"
#include "core/textnum.h"
#include "ui_theo_stage_ui.h"

#include <mutex>
#include <vector>

namespace vm::stages {
namespace {

QString framed_info(const QString &m) { return QStringLiteral("\n......ℹ️") + m + "......"; }

// Why a stepping stopped, for the ❌ line of the display.
QString stepping_failure(const vm::CalcError &e)
{
    switch (e.kind()) {
    case vm::CalcError::Kind::Index:
        return QStringLiteral("逐板计算超过100块塔板(包括再沸器)仍未达到塔底组成xw");
    case vm::CalcError::Kind::ZeroDivision:
        return QStringLiteral("相平衡方程分母为零(") + QString::fromUtf8(e.what()) + ")";
    default:
        return QString::fromUtf8(e.what());
    }
}

}  // namespace

void setup_tab3_unit()
{
    static std::once_flag once;
    std::call_once(once, [] { set_chart_sans_serif({QStringLiteral("SimHei")}); });
}

caltnMainWindow::caltnMainWindow() : QMainWindow(nullptr)
{
    setup_tab3_unit();
    ui = std::make_unique<theo_stage_ui::Ui_MainWindow>();
    ui->setupUi(this);
    ui_init();
    bind_signal();
}

caltnMainWindow::~caltnMainWindow() = default;

void caltnMainWindow::ui_init() {}

void caltnMainWindow::bind_signal()
{
    connect(ui->pushButton_cal, &QPushButton::clicked, this, [this] { on_cal_start(); });
    connect(ui->pushButton_savedocx, &QPushButton::clicked, this, [this] { on_savedocx(); });
    connect(ui->pushButton_savecurve, &QPushButton::clicked, this, [this] { on_plot(); });
    connect(ui->pushButton_exit, &QPushButton::clicked, this, [] { exit_with(0); });
}

void caltnMainWindow::set_btn_is_disable(int mode)
{
    stages::set_btn_is_disable({ui->pushButton_cal, ui->pushButton_savedocx, ui->pushButton_savecurve,
                                ui->pushButton_exit},
                               mode);
}

bool caltnMainWindow::is_number(const QString &s) { return vm::is_number(s); }

bool caltnMainWindow::check_data()
{
    std::vector<QString> checked_result;
    auto record = [&](const QString &m) { checked_result.push_back(m); };
    auto num = [](QLineEdit *e) { return is_number(e->text()); };
    auto val = [](QLineEdit *e) { return vm::to_float(e->text()); };

    const struct {
        QLineEdit *edit;
        const char16_t *message;
    } fields[] = {
        {ui->lineEdit_XF_LK, u"进料组成中含有非数字(或空)"},
        {ui->lineEdit_XD_LK, u"塔顶组成中含有非数字(或空)"},
        {ui->lineEdit_XW_LK, u"塔底组成中含有非数字(或空)"},
        {ui->lineEdit_alpha, u"平均相对挥发度中含有非数字(或空)"},
        {ui->lineEdit_distill_k, u"精馏线斜率中含有非数字(或空)"},
        {ui->lineEdit_distill_b, u"精馏线截距中含有非数字(或空)"},
        {ui->lineEdit_stripping_k, u"提馏线斜率中含有非数字(或空)"},
        {ui->lineEdit_stripping_b, u"提馏线截距中含有非数字(或空)"},
    };
    for (const auto &field : fields) {
        if (!num(field.edit))
            record(QString::fromUtf16(field.message));
    }

    // Mole fractions lie in 0..1; each composition that is a number is tested on its own.
    const struct {
        QLineEdit *edit;
        const char16_t *message;
    } compositions[] = {
        {ui->lineEdit_XF_LK, u"进料组成xf必须在0到1之间"},
        {ui->lineEdit_XD_LK, u"塔顶组成xd必须在0到1之间"},
        {ui->lineEdit_XW_LK, u"塔底组成xw必须在0到1之间"},
    };
    for (const auto &c : compositions) {
        if (num(c.edit) && !(val(c.edit) >= 0.0 && val(c.edit) <= 1.0))
            record(QString::fromUtf16(c.message));
    }

    if (num(ui->lineEdit_XF_LK) && num(ui->lineEdit_XD_LK) && num(ui->lineEdit_XW_LK)) {
        if (val(ui->lineEdit_XF_LK) <= val(ui->lineEdit_XW_LK))
            record(QStringLiteral("轻组分xf不能小于等于xw"));
        if (val(ui->lineEdit_XF_LK) >= val(ui->lineEdit_XD_LK))
            record(QStringLiteral("轻组分xf不能大于等于xd"));
        if (val(ui->lineEdit_XW_LK) >= val(ui->lineEdit_XD_LK))
            record(QStringLiteral("轻组分xw不能大于等于xd"));
    }

    if (num(ui->lineEdit_distill_k) && num(ui->lineEdit_distill_b) && num(ui->lineEdit_stripping_k) &&
        num(ui->lineEdit_stripping_b) && num(ui->lineEdit_alpha)) {
        const double k_d = val(ui->lineEdit_distill_k);
        const double b_d = val(ui->lineEdit_distill_b);
        const double k_s = val(ui->lineEdit_stripping_k);
        const double b_s = val(ui->lineEdit_stripping_b);
        const double alpha = val(ui->lineEdit_alpha);
        if (k_s - k_d == 0.0) {
            record(QStringLiteral("操作线斜率不能相等"));
        } else {
            const double xe = vm::round_to((b_d - b_s) / (k_s - k_d), 4);
            const double ye = vm::round_to(k_d * xe + b_d, 4);
            const double d = 1 + (alpha - 1) * xe;
            if (d == 0.0) {
                record(QStringLiteral("相对挥发度使相平衡方程在操作线交点处分母为零"));
            } else {
                const double y_eq = vm::round_to((alpha * xe) / d, 3);
                if (ye >= y_eq)
                    record(QStringLiteral("操作线与相平衡线相交（R≤Rmin）"));
            }
            // The stepping changes lines at xe: outside xw..xd a section would count negative.
            if (num(ui->lineEdit_XD_LK) && num(ui->lineEdit_XW_LK) &&
                (xe < val(ui->lineEdit_XW_LK) || xe > val(ui->lineEdit_XD_LK)))
                record(QStringLiteral("操作线交点xe必须在xw与xd之间"));
        }
    }

    if (checked_result.empty())
        return true;
    QString checked_message;
    for (size_t i = 0; i < checked_result.size(); ++i)
        checked_message += QStringLiteral("    ❌") + vm::int_text(static_cast<long long>(i + 1)) + "." +
                           checked_result[i] + "\n";
    ui->plainTextEdit_display->setPlainText(vm::asctime_now() + QStringLiteral("\nℹ️数据检查完成，存在以下问题：\n") +
                                            checked_message);
    ui->plainTextEdit_display->appendPlainText(vm::asctime_now() +
                                               QStringLiteral("\n......❌数据检查不通过，无法计算......"));
    return false;
}

void caltnMainWindow::on_cal_start()
{
    set_btn_is_disable(2);
    try {
        if (check_data()) {
            auto solver = std::make_unique<CalSolution>(
                vm::to_float(ui->lineEdit_XF_LK->text()), vm::to_float(ui->lineEdit_XD_LK->text()),
                vm::to_float(ui->lineEdit_XW_LK->text()), vm::to_float(ui->lineEdit_alpha->text()),
                vm::to_float(ui->lineEdit_distill_k->text()), vm::to_float(ui->lineEdit_distill_b->text()),
                vm::to_float(ui->lineEdit_stripping_k->text()), vm::to_float(ui->lineEdit_stripping_b->text()));
            // This run replaces the previous result; a stepping that stops keeps nothing.
            calsloution.reset();
            const QString t = vm::asctime_now();
            const int n = solver->cal();
            const int d = solver->distill_stages;
            const int s = solver->strip_stages;
            calsloution = std::move(solver);
            ui->plainTextEdit_display->setPlainText(
                t + QStringLiteral("\n......✅计算完成！......\n") + "理论板数(不包括再沸器)：" + vm::int_text(n) +
                "块,其中精馏段：" + vm::int_text(d) + "块,提馏段(包括进料板、不包括再沸器)：" + vm::int_text(s) +
                "块;进料板在第" + vm::int_text(d + 1) + "块");
            ui->plainTextEdit_display->appendPlainText(QStringLiteral("\n计算过程如下：\n"));
            ui->plainTextEdit_display->appendPlainText(calsloution->cal_text);
        }
    } catch (const vm::CalcError &e) {
        calsloution.reset();
        append(vm::asctime_now() + QStringLiteral("\n......❌计算失败：") + stepping_failure(e) + "......");
    } catch (const std::exception &e) {
        calsloution.reset();
        append(vm::asctime_now() + QStringLiteral("\n......❌计算失败：") + QString::fromUtf8(e.what()) + "......");
    } catch (...) {
        calsloution.reset();
        append(vm::asctime_now() + QStringLiteral("\n......❌计算失败......"));
    }
    set_btn_is_disable(0);
}

void caltnMainWindow::choose_jieti_save_path()
{
    jieti_path = vm::dialogs::save_file_name(ui->centralwidget->window(), QStringLiteral("选择文件保存位置"),
                                             QStringLiteral("阶梯图.png"), QStringLiteral("图形文件 (*.png)"));
    append(jieti_path->isEmpty() ? QStringLiteral("\n......ℹ️取消选择保存位置......")
                                 : QStringLiteral("\n......ℹ️选择完成......"));
}

void caltnMainWindow::choose_docx_save_path()
{
    docx_path = vm::dialogs::save_file_name(ui->centralwidget->window(), QStringLiteral("选择文件保存位置"),
                                            QStringLiteral("逐板计算过程.docx"), QStringLiteral("WORD文档 (*.docx)"));
    append(docx_path->isEmpty() ? QStringLiteral("\n......ℹ️取消选择保存位置......")
                                : QStringLiteral("\n......ℹ️选择完成......"));
}

bool caltnMainWindow::has_result() const { return calsloution && !calsloution->cal_text.isEmpty(); }

void caltnMainWindow::append(const QString &text) { ui->plainTextEdit_display->appendPlainText(text); }

void caltnMainWindow::on_savedocx()
{
    try {
        choose_docx_save_path();
        if (!docx_path || docx_path->isEmpty())
            return;
        if (!has_result()) {
            append(vm::asctime_now() + QStringLiteral("\n......ℹ️无计算结果可以保存......"));
            return;
        }
        const QString mes = calsloution->write_to_docx(*docx_path);
        docx_path.reset();
        append(vm::asctime_now() + framed_info(mes));
    } catch (...) {
        // write_to_docx reports its own failures; nothing else here can fail.
    }
}

void caltnMainWindow::on_plot()
{
    try {
        choose_jieti_save_path();
        if (!jieti_path || jieti_path->isEmpty())
            return;
        if (!has_result()) {
            append(vm::asctime_now() + QStringLiteral("\n......ℹ️无法绘制：无计算结果......"));
            return;
        }
        QString mes;
        try {
            mes = calsloution->plot_curve(*jieti_path);
        } catch (const std::exception &e) {
            append(vm::asctime_now() + QStringLiteral("\n......❌绘制失败：") + QString::fromUtf8(e.what()) + "......");
            return;
        }
        jieti_path.reset();
        append(vm::asctime_now() + QStringLiteral("\n......✅绘制完成......"));
        append(framed_info(mes));
    } catch (...) {
        append(vm::asctime_now() + QStringLiteral("\n......❌绘制失败......"));
    }
}

}  // namespace vm::stages
