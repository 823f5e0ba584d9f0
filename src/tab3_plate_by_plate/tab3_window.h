#pragma once
// Tab 3, "逐板计算理论板": the input check, the calculate run and the two outputs
// (staircase picture, Word report) of the last accepted calculation.
#include "tab3_plate_by_plate/tab3_solver.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

namespace theo_stage_ui {
class Ui_MainWindow;
}

namespace vm::stages {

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
    bool has_result() const;
    void append(const QString &text);
};

// The tab unit's one-time set-up (the chart font default); the window runs it when built.
void setup_tab3_unit();

}  // namespace vm::stages
