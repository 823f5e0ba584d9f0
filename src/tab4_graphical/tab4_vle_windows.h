#pragma once
// The two windows that fill tab 4's equilibrium table without typing: the chooser of the
// built-in binary systems and the .xlsx import. Both are application-modal, created once
// by the tab-4 window as its children, and reach its table through that parent.
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

#include "office/xlsx_reader.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace vm::vle_import_ui {
class Ui_VLEImportWindow;
}

namespace vm::tab4 {

// Equilibrium points (x, y): light-component mole fractions in the liquid and the vapour.
using EquilibriumPoints = std::vector<std::pair<double, double>>;

struct BuiltinVleSystem {
    QString name;
    EquilibriumPoints points;
    QString source;
};
// The built-in systems, in the chooser's order.
const std::vector<BuiltinVleSystem> &builtin_vle_systems();

class VLESystemSelectWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit VLESystemSelectWindow(QWidget *parent = nullptr);

    void setup_ui();
    void bind_signals();
    // Handlers; deliberately no Qt slots named after a widget and a signal.
    void on_confirm_clicked();
    void on_system_changed(const QString &text);
    void update_source_display();
    QString get_selected_system() const;
    // Writes the points into the parent's table; a parent without one is left alone.
    // Failures are logged, never thrown.
    void set_vle_data_to_main_table(const EquilibriumPoints &equilibrium_data);

    QLabel *label = nullptr;
    QComboBox *combobox_system = nullptr;
    QTextEdit *lineedit_source = nullptr;
    QPushButton *pushbutton_confirm = nullptr;
    QPushButton *pushbutton_cancel = nullptr;
    QMap<QString, std::pair<EquilibriumPoints, QString>> vle_data;
};

// Rows of non-empty cell values, in the worksheet's own orientation.
using DataMatrix = QList<QList<vm::office::XlsxValue>>;

class VLEImportWindow : public QMainWindow {
    Q_OBJECT
public:
    // More points than this are refused; reading stops one past it.
    static constexpr int kMaxPoints = 1000;
    // What one import may read in texts together (UTF-16 units): far more than the points
    // and their headers need, and little enough for the table to lay out and paint at once.
    static constexpr int kMaxTextChars = 1 << 18;

    explicit VLEImportWindow(QWidget *parent = nullptr);
    ~VLEImportWindow() override;

    void bind_signals();
    void on_select_excel_file();
    // The leading values of the first worksheet in the chosen arrangement; throws with
    // "读取Excel文件失败: " and the reason when the workbook cannot be read.
    DataMatrix read_excel_to_matrix(const QString &file_path);
    // Throws (after logging) at the first rule the matrix breaks.
    void validate_data_matrix(const DataMatrix &data_matrix);
    QString get_data_arrangement() const;
    // Writes rows x and y into the parent's table, then closes the window; failures are
    // logged and shown, never thrown.
    void set_data_to_tablewidget_matrix(const DataMatrix &data_matrix);

    std::unique_ptr<vm::vle_import_ui::Ui_VLEImportWindow> ui;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void show_failure(const QString &line);
};

}  // namespace vm::tab4
