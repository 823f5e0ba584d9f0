#pragma once
// Tab 4, "图解求理论板": the window that owns the form, its two-row equilibrium table with
// its editing, the last solver and the drawing job. Its handlers (the data buttons, the input
// check, the solve, the Word report) are defined in tab4_handlers.cpp, the job's start and
// result handlers in tab4_job.cpp; the check itself is tab4_check.h.
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tab4_graphical/tab4_check.h"
#include "tab4_graphical/tab4_solver.h"
#include "tab4_graphical/tab4_vle_table.h"
#include "widgets/drawing_job.h"

class QTableWidgetItem;

namespace fig_stage_ui {
class Ui_MainWindow;
}

namespace vm::tab4 {

class FigCADThread;

class FigMainWindow : public QMainWindow, public VleTableOwner {
    Q_OBJECT
public:
    FigMainWindow();
    ~FigMainWindow() override;

    QTableWidget *vle_table() override;

    void ui_init();
    void check_and_add_column(QTableWidgetItem *item);
    void copy_selected_cells();
    void bind_signal();
    void on_pushButton_fig_solve_clicked();
    void on_upload_vle_by_xlsx();
    void on_choose_crt_vle();
    TextMatrix get_table_raw_data() const;
    // The table's steps of the input check (tab4_check.h), under the window's names.
    static TextMatrix process_table_data(const TextMatrix &raw_data);
    void set_btn_is_disable(int mode);
    static bool has_duplicates_except(const QStringList &lst,
                                      const QString &exclude_element = QString());
    static TextMatrix standard_process(TextMatrix vle_data_processed);
    static EquilData convert_to_equilibrium_format(const TextMatrix &vle_data_standard);
    bool check_data();
    void on_cal_start();
    void on_fig_start();
    void on_pdf_start();
    void on_pdf_timeout();
    void on_figcad_success();
    void on_figcad_failed();
    void choose_fig_save_path();
    void choose_docx_save_path();
    void on_savedocx();
    static bool is_number(const QString &s);
    void show_context_menu(const QPoint &pos);
    bool eventFilter(QObject *obj, QEvent *event) override;
    void setup_shortcuts();
    void paste_from_clipboard();
    void clear_selected_cells();
    void handle_backspace();

    // Starts the diagram job of the stepped solver through the drawing-job runner; its
    // signals reach this window.
    void start_figcadthread(const QString &pdf_path, bool if_print);
    // The worker of the latest job while it exists (it deletes itself once finished).
    FigCADThread *fig_cad_thread() const;

    // Makes the diagram worker of one job; tests replace it (empty restores the real one).
    using CadThreadFactory = std::function<FigCADThread *(std::shared_ptr<const FigCalSolution>,
                                                          QString pdf_path, bool if_print)>;
    static CadThreadFactory set_cad_thread_factory(CadThreadFactory factory);

    std::shared_ptr<FigCalSolution> calsloution;
    std::optional<QString> docx_path;
    QString fig_path;  // "" until a drawing path is chosen, and after a cancelled dialog
    std::optional<EquilData> equalibru_data;
    QPointer<QMainWindow> vle_import_window;
    QPointer<QMainWindow> vle_system_select_window;
    std::unique_ptr<fig_stage_ui::Ui_MainWindow> ui;
    // The shared road of the drawing tabs: check outcome, save dialog, lock, worker, unlock.
    vm::DrawingJob job;

private:
    void append(const QString &text);
    void solve_failed(const QString &reason);
    void open_data_window(QPointer<QMainWindow> &slot, VleWindowFactory factory);
};

}  // namespace vm::tab4
