#pragma once
// The tab-1 form object: the generated widgets and the state the handlers share.
#include <QString>

#include <array>
#include <memory>

#include "UI/main_draw_form.h"
#include "widgets/drawing_job.h"

class QComboBox;
class QLineEdit;
class QMainWindow;

namespace vm::tab1 {

class SheetMemo;

// The widgets of one main-nozzle row (N1 to N5) of the form.
struct NozzleRow {
    QComboBox *fllx, *pn, *mfmlx, *dn;
    QLineEdit *outside, *wall;
};

// The tab-1 form object: the generated widgets of MAIN_DRAW.ui under their object names,
// plus the tab's state, which every handler reaches through it.
class Tab1Form : public MAIN_DRAW::Ui_MainWindow {
public:
    // Registers the compiled pictures, so the page icon resolves in setupUi.
    Tab1Form();
    ~Tab1Form();

    // Builds the form on `window` (a plain host window) and returns the form object,
    // which lives exactly as long as the window.
    static Tab1Form *setup_on(QMainWindow *window);

    // The five main-nozzle rows, N1 first.
    std::array<NozzleRow, 5> nozzle_rows() const
    {
        return {{{comboBox_tubeN1_fllx, comboBox_tubeN1_PN, comboBox_tubeN1_mfmlx,
                  comboBox_tubeN1_DN, lineEdit_tubeN1_DO, lineEdit_tubeN1_Th},
                 {comboBox_tubeN2_fllx, comboBox_tubeN2_PN, comboBox_tubeN2_mfmlx,
                  comboBox_tubeN2_DN, lineEdit_tubeN2_DO, lineEdit_tubeN2_Th},
                 {comboBox_tubeN3_fllx, comboBox_tubeN3_PN, comboBox_tubeN3_mfmlx,
                  comboBox_tubeN3_DN, lineEdit_tubeN3_DO, lineEdit_tubeN3_Th},
                 {comboBox_tubeN4_fllx, comboBox_tubeN4_PN, comboBox_tubeN4_mfmlx,
                  comboBox_tubeN4_DN, lineEdit_tubeN4_DO, lineEdit_tubeN4_Th},
                 {comboBox_tubeN5_fllx, comboBox_tubeN5_PN, comboBox_tubeN5_mfmlx,
                  comboBox_tubeN5_DN, lineEdit_tubeN5_DO, lineEdit_tubeN5_Th}}};
    }

    // Outcome of the latest input check; false until the first one.
    bool is_data_right = false;
    // The drawing the next job saves and the open button opens; "" when none was chosen.
    QString conditiondiagram_path;
    // The draw and reopen road, with the latest worker and its progress dialog.
    DrawingJob job;
    // The sheet rule's latest choice, so that the check, the launch and the worker of one
    // click draw the trials once (tab1_sheet.h; never null).
    std::unique_ptr<SheetMemo> sheet_memo;
};

}  // namespace vm::tab1
