#include "tab1_condition_diagram/tab1_form.h"

#include "tab1_condition_diagram/tab1_handlers.h"
#include "tab1_condition_diagram/tab1_job.h"
#include "widgets/resources_manager.h"

#include <QMainWindow>

namespace vm {

namespace {
// Ties a form object to its host window: deleted with the window's children. The form
// object only holds pointers, so the order against the widgets does not matter.
class FormKeeper : public QObject
{
public:
    explicit FormKeeper(QObject *parent) : QObject(parent) {}
    Tab1Form form;
};
} // namespace

Tab1Form::Tab1Form()
    : job(tab1::job_texts(),
          DrawingJobControls{[this] { return centralwidget->window(); },
                             [this] { return static_cast<QObject *>(centralwidget); },
                             [this] { return plainTextEdit_messageboard; },
                             [this](int mode) { tab1::set_control_ifdisabled(*this, mode); }},
          conditiondiagram_path)
{
    PicManager::init_resources();
}

std::array<NozzleRow, 5> Tab1Form::nozzle_rows() const
{
    return {{{comboBox_tubeN1_fllx, comboBox_tubeN1_PN, comboBox_tubeN1_mfmlx, comboBox_tubeN1_DN,
              lineEdit_tubeN1_DO, lineEdit_tubeN1_Th},
             {comboBox_tubeN2_fllx, comboBox_tubeN2_PN, comboBox_tubeN2_mfmlx, comboBox_tubeN2_DN,
              lineEdit_tubeN2_DO, lineEdit_tubeN2_Th},
             {comboBox_tubeN3_fllx, comboBox_tubeN3_PN, comboBox_tubeN3_mfmlx, comboBox_tubeN3_DN,
              lineEdit_tubeN3_DO, lineEdit_tubeN3_Th},
             {comboBox_tubeN4_fllx, comboBox_tubeN4_PN, comboBox_tubeN4_mfmlx, comboBox_tubeN4_DN,
              lineEdit_tubeN4_DO, lineEdit_tubeN4_Th},
             {comboBox_tubeN5_fllx, comboBox_tubeN5_PN, comboBox_tubeN5_mfmlx, comboBox_tubeN5_DN,
              lineEdit_tubeN5_DO, lineEdit_tubeN5_Th}}};
}

Tab1Form *Tab1Form::setup_on(QMainWindow *window)
{
    auto *keeper = new FormKeeper(window);
    keeper->form.setupUi(window);
    return &keeper->form;
}

} // namespace vm
