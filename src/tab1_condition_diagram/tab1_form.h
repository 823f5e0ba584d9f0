#pragma once
#include <QtCore/QString>

#include <array>

#include "UI/main_draw_form.h"
#include "widgets/drawing_job.h"

class QComboBox;
class QLineEdit;
class QMainWindow;

namespace vm {

// The widgets of one main-nozzle row (N1 to N5) of the form.
struct NozzleRow {
    QComboBox *fllx, *pn, *mfmlx, *dn;
    QLineEdit *outside, *wall;
};

// The tab-1 form object: the generated widgets of MAIN_DRAW.ui under their object names,
// plus the tab's state, which every handler reaches through it.
class Tab1Form : public MAIN_DRAW::Ui_MainWindow
{
public:
    // Registers the compiled pictures, so the page icon resolves in setupUi.
    Tab1Form();

    // Builds the form on `window` (a plain host window) and returns the form object,
    // which lives exactly as long as the window.
    static Tab1Form *setup_on(QMainWindow *window);

    // The five main-nozzle rows, N1 first.
    std::array<NozzleRow, 5> nozzle_rows() const;

    // Outcome of the latest input check; false until the first one.
    bool is_data_right = false;
    // The drawing the next job saves and the open button opens; "" when none was chosen.
    QString conditiondiagram_path;
    // The draw and reopen road, with the latest worker and its progress dialog.
    DrawingJob job;
};

} // namespace vm
