#pragma once
// Tab 5 "简洁计算理论板": the shortcut-method form beside the live Gilliland chart.
// The window itself is never shown; the main window takes central_widget as its page.
// Its handlers are defined in tab5_handlers.cpp, the input check in tab5_check.h.
#include "tab5_shortcut/tab5_chart.h"
#include "tab5_shortcut/tab5_solver.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>

namespace idrt_way_caltheoN {
class Ui_MainWindow;
}

namespace vm::tab5 {

class IntegratedMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit IntegratedMainWindow(QWidget *parent = nullptr);
    ~IntegratedMainWindow() override;

    void init_window();
    void setup_layout();
    void jllcal_n_initui();
    void bind_signal();

    // Handlers. None of them is a Qt slot, so the form's connection by object name
    // leaves them alone and bind_signal's connections are the only ones.
    void on_idc_pushButton_cal_clicked();
    void on_checkBox_clicked();
    void set_btn_is_disable(int mode);
    void on_idc_pushButton_check_clicked();
    // A recompute still waiting for its debounce runs now, so a check sees the Gilliland
    // X and Y of the current inputs.
    void flush_pending_recompute();
    bool check_data(int mode = 1);
    void on_input_changed();
    void on_jll_coordinates_changed();
    void choose_docx_save_path();
    void on_savedocx();
    void update_jll_cood();
    void update_plot_marker();
    static bool is_number(const QString &s);

    std::unique_ptr<idrt_way_caltheoN::Ui_MainWindow> ui;
    std::unique_ptr<JllSololution> jllsol;
    std::optional<QString> docx_path;
    QWidget *central_widget = nullptr;
    QHBoxLayout *main_layout = nullptr;
    QWidget *left_widget = nullptr;
    QVBoxLayout *left_layout = nullptr;
    JililanPlotWidget *jililan_widget = nullptr;
    std::unique_ptr<QTimer> debounce_timer;

    static constexpr int kDebounceMs = 500;

private:
    void append_line(const QString &text);
    void load_solver_inputs();
};

}  // namespace vm::tab5
