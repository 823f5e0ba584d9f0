#pragma once
// Tab 3, "逐板计算理论板": the window that owns the form and the last accepted calculation.
// Its handlers (the input check, the calculate run, the two outputs) are defined in
// tab3_handlers.cpp, the check itself in tab3_check.h, the outputs in tab3_job.h.
#include "tab3_plate_by_plate/tab3_solver.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

namespace theo_stage_ui {
class Ui_MainWindow;
}

namespace vm::tab3 {

class caltnMainWindow : public QMainWindow {
    Q_OBJECT
public:
    caltnMainWindow();
    ~caltnMainWindow() override;

    void ui_init();
    void bind_signal();
    void set_btn_is_disable(int mode);
    bool check_data();
    void on_cal_start();
    void choose_jieti_save_path();
    void choose_docx_save_path();
    void on_savedocx();
    void on_plot();
    static bool is_number(const QString &s);

    std::unique_ptr<CalSolution> calsloution;
    std::optional<QString> docx_path;
    std::optional<QString> jieti_path;
    std::unique_ptr<theo_stage_ui::Ui_MainWindow> ui;

private:
    void calculate();
    void calculation_failed(const QString &reason);
    void save_report();
    void save_picture();
    bool has_result() const;
    void append(const QString &text);
};

// The tab unit's one-time set-up (the chart font default); the window runs it when built.
void setup_tab3_unit();

}  // namespace vm::tab3
