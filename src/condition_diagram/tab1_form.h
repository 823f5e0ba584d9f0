#pragma once
#include <QtCore/QPointer>

#include "UI/main_draw_form.h"
#include "widgets/progress_dialog.h"

class QMainWindow;

namespace vm {

// The tab-1 form object: the generated widgets of MAIN_DRAW.ui under their object names,
// plus the progress dialog of the latest tab-1 drawing job.
class Tab1Form : public MAIN_DRAW::Ui_MainWindow
{
public:
    // Registers the compiled pictures, so the page icon resolves in setupUi.
    Tab1Form();

    // Builds the form on `window` (a plain host window) and returns the form object,
    // which lives exactly as long as the window.
    static Tab1Form *setup_on(QMainWindow *window);

    // Null until the first drawing job starts; afterwards that job's dialog (closed once
    // the job ends). Not owning: the dialog belongs to its Qt parent.
    QPointer<ProgressDialog> progress_dialog;
};

} // namespace vm
